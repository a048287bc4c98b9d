/*
 * Defines the events, states and bloc for viewing and deleting a single collection. Both events
 * carry only the collection's id, and the collection itself is available only in the loaded state.
 * The state types sit in a namespace of their own, which lets short names such as Loaded and Error
 * be used without clashing with others in velto.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "models/collection_model/collection_model.h"

#include <QString>

#include <variant>

namespace velto {

class CollectionRepo;

struct FetchCollectionDetail {
  qint64 collectionId = 0;
  bool operator==(const FetchCollectionDetail&) const = default;
};
struct DeleteCollection {
  qint64 collectionId = 0;
  bool operator==(const DeleteCollection&) const = default;
};
using CollectionDetailEvent = std::variant<FetchCollectionDetail, DeleteCollection>;

namespace collection_detail {
using Initial = Marker<"CollectionDetailState.initial">;
using Loading = Marker<"CollectionDetailState.loading">;
// Has no refreshing flag, so a repeated fetch is not visible in the state until its result
// arrives.
struct Loaded {
  CollectionModel collection;
  bool operator==(const Loaded&) const = default;
};
using Error = MessageState<"CollectionDetailState.error">;
using DeleteSuccess = Marker<"CollectionDetailState.deleteSuccess">;
}  // namespace collection_detail

using CollectionDetailState =
    std::variant<collection_detail::Initial, collection_detail::Loading, collection_detail::Loaded,
                 collection_detail::Error, collection_detail::DeleteSuccess>;
QString toString(const CollectionDetailEvent& event);
QString toString(const CollectionDetailState& state);

// One collection with its products, and its deletion.
class CollectionDetailBloc : public Bloc<CollectionDetailEvent, CollectionDetailState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch collection details");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete collection");

  explicit CollectionDetailBloc(CollectionRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetch(FetchCollectionDetail event);
  QCoro::Task<> onDelete(DeleteCollection event);

  // A reference that the bloc does not own; the repository has to outlive it.
  CollectionRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
