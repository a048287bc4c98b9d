/*
 * Defines the events, states and bloc for listing a branch's collections and for creating or
 * changing one. The state is a variant, so the list exists only while CollectionLoaded is current;
 * loading, success and error replace it. A successful create or update is therefore followed by a
 * fetch that brings the list back.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "models/collection_model/collection_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

class CollectionRepo;

struct FetchCollections {
  qint64 branchId = 0;
  // Passed to the search as it stands; the fetch after a create or update leaves it null.
  std::optional<QString> query;
  bool operator==(const FetchCollections&) const = default;
};
struct CreateCollection {
  qint64 branchId = 0;
  QString name;
  std::optional<QString> description;
  QString imagePath;
  QList<qint64> productIds;
  bool operator==(const CreateCollection&) const = default;
};
struct UpdateCollection {
  qint64 collectionId = 0;
  // Selects the list to fetch after the update; the change itself is addressed by collectionId.
  qint64 branchId = 0;
  QString name;
  std::optional<QString> description;
  std::optional<bool> isActive;
  std::optional<QString> imagePath;
  // Unlike the optional fields, this has no unset form: an empty list is passed on as an empty
  // list.
  QList<qint64> productIds;
  bool operator==(const UpdateCollection&) const = default;
};
using CollectionEvent = std::variant<FetchCollections, CreateCollection, UpdateCollection>;

using CollectionInitial = Marker<"CollectionState.initial">;
using CollectionLoading = Marker<"CollectionState.loading">;
struct CollectionLoaded {
  QList<CollectionModel> collections;
  // True while a refetch runs over a list already shown, false once the answer has arrived.
  bool isRefreshing = false;
  bool operator==(const CollectionLoaded&) const = default;
};
using CollectionSuccess = MessageState<"CollectionState.success">;
using CollectionError = MessageState<"CollectionState.error">;
using CollectionState =
    std::variant<CollectionInitial, CollectionLoading, CollectionLoaded, CollectionSuccess, CollectionError>;
QString toString(const CollectionEvent& event);
QString toString(const CollectionState& state);

// A branch's collections, and their creation and change.
class CollectionBloc : public Bloc<CollectionEvent, CollectionState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch collections");
  static inline const QString kCreateFailed = QStringLiteral("Failed to create collection");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update collection");
  static inline const QString kCreated = QStringLiteral("Collection created successfully");
  static inline const QString kUpdated = QStringLiteral("Collection updated successfully");

  explicit CollectionBloc(CollectionRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetch(FetchCollections event);
  QCoro::Task<> onCreate(CreateCollection event);
  QCoro::Task<> onUpdate(UpdateCollection event);

  // Held by reference and not owned, so the repository must outlive this bloc.
  CollectionRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
