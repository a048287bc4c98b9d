/*
 * Defines the requests, states and bloc for a branch's tables. A request enters as one alternative
 * of the event variant, its handler awaits the repository, and the outcome leaves as one
 * alternative of the state variant. Success and error states carry only a message, so the bloc
 * keeps its own copy of the last lists and can show them again afterwards. The last requested
 * branch is remembered as well, because writes do not name one.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "models/property_model/property_model.h"
#include "models/property_type_model/property_type_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

class PropertyRepo;

struct FetchProperties {
  qint64 branchId = 0;
  // Comparing two variants with == needs it on each alternative, so a new event or state struct
  // has to provide it too.
  bool operator==(const FetchProperties&) const = default;
};
using FetchPropertyTypes = Marker<"PropertyEvent.fetchPropertyTypes">;
struct CreateProperty {
  // Handed to the repository as it is; the bloc does not check its fields.
  QJsonObject input;
  bool operator==(const CreateProperty&) const = default;
};
struct UpdateProperty {
  qint64 id = 0;
  QString name;
  qint64 capacity = 0;
  bool operator==(const UpdateProperty&) const = default;
};
struct DeleteProperty {
  qint64 id = 0;
  bool operator==(const DeleteProperty&) const = default;
};
using PropertyEvent = std::variant<FetchProperties, FetchPropertyTypes, CreateProperty, UpdateProperty, DeleteProperty>;

using PropertyInitial = Marker<"PropertyState.initial">;
using PropertyLoading = Marker<"PropertyState.loading">;
// The only state that carries lists. Both travel together, so whoever emits it has to supply the
// tables and the kinds even when just one of them changed.
struct PropertyLoaded {
  QList<PropertyModel> properties;
  QList<PropertyTypeModel> propertyTypes;
  // True while a table fetch runs over lists already shown. Writes do not use it; they switch to
  // the loading state.
  bool isRefreshing = false;
  bool operator==(const PropertyLoaded&) const = default;
};
using PropertySuccess = MessageState<"PropertyState.success">;
using PropertyError = MessageState<"PropertyState.error">;
using PropertyState = std::variant<PropertyInitial, PropertyLoading, PropertyLoaded, PropertySuccess, PropertyError>;
// Writes the event with its fields as text.
QString toString(const PropertyEvent& event);
QString toString(const PropertyState& state);

// `success(message)` for PropertySuccess, `error(message)` for PropertyError, `orElse()` otherwise.
template <typename R, typename OnSuccess, typename OnError, typename OrElse>
R maybeWhen(const PropertyState& state, OnSuccess success, OnError error, OrElse orElse) {
  // The result type is named explicitly as R, so the three callbacks need not return the same
  // type, only ones that convert to it.
  return messageWhen<PropertySuccess, PropertyError, R>(state, success, error, orElse);
}

// A branch's dining tables and their kinds, and the table writes.
class PropertyBloc : public Bloc<PropertyEvent, PropertyState> {
  Q_OBJECT
 public:
  // Messages carried by the success state, one for each kind of write.
  static inline const QString kCreated = QStringLiteral("Property created successfully");
  static inline const QString kUpdated = QStringLiteral("Property updated successfully");
  static inline const QString kDeleted = QStringLiteral("Property deleted successfully");
  // Fallback texts passed to the error formatter with the caught failure of a write; a failed
  // table fetch passes none.
  static inline const QString kCreateFailed = QStringLiteral("Failed to create property");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update property");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete property");

  explicit PropertyBloc(PropertyRepo& repo, QObject* parent = nullptr);

 private:
  // Handlers take their event by value: the copy lives in the coroutine and stays valid across
  // awaits, where a reference could dangle.
  QCoro::Task<> onFetch(FetchProperties event);
  QCoro::Task<> onFetchTypes(FetchPropertyTypes event);
  QCoro::Task<> onCreate(CreateProperty event);
  QCoro::Task<> onUpdate(UpdateProperty event);
  QCoro::Task<> onDelete(DeleteProperty event);
  // Selects the repository call and the messages inside the shared write.
  enum class Write { Create, Update, Delete };
  QCoro::Task<> write(Write kind, QJsonObject input, qint64 id, QString name, qint64 capacity);

  // Held by reference, so the repository has to outlive the bloc.
  PropertyRepo& m_repo;
  // Tables of the last successful fetch. Failed fetches and writes leave them unchanged.
  QList<PropertyModel> m_keptTables;
  // Kinds of the last successful fetch of kinds, independent of the branch and of the current
  // state.
  QList<PropertyTypeModel> m_keptTypes;
  // Branch of the latest fetch request, whether or not it succeeded. Optional, so that no request
  // yet differs from a branch id of 0.
  std::optional<qint64> m_lastBranchId;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
