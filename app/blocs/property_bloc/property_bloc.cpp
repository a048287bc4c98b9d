/*
 * Runs the table fetches and writes of one branch and turns each outcome into a state. A fetch
 * replaces the kept lists on success. A write shows loading, then its result, then the kept lists
 * if a loaded state was showing before, and finally adds a fetch of the last requested branch to
 * pick up the change. The kept lists live outside the state because the loading, success and error
 * states carry none. After each await that succeeds, the guard is tested before any member is
 * used.
 */
#include "blocs/property_bloc/property_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "core/logging/log_categories.h"

#include "core/utils/error_handler.h"
#include "repositories/property_repo/property_repo.h"

#include <QPointer>

namespace velto {

QString toString(const PropertyEvent& event) {
  // Only alternatives with fields to print have a lambda here; the fetch of the kinds carries none
  // and is left to familyText.
  return familyText(
      event,
      Overloaded{
          [](const FetchProperties& e) {
            return textForm("PropertyEvent.fetchProperties", {{"branchId", e.branchId}});
          },
          [](const CreateProperty& e) {
            return textForm("PropertyEvent.createProperty", {{"input", e.input}});
          },
          [](const UpdateProperty& e) {
            return textForm("PropertyEvent.updateProperty", {{"id", e.id}, {"name", e.name}, {"capacity", e.capacity}});
          },
          [](const DeleteProperty& e) {
            return textForm("PropertyEvent.deleteProperty", {{"id", e.id}});
          },
      });
}

QString toString(const PropertyState& state) {
  return familyText(state, [](const PropertyLoaded& s) {
    return textForm(
        "PropertyState.loaded",
        {{"properties", s.properties}, {"propertyTypes", s.propertyTypes}, {"isRefreshing", s.isRefreshing}});
  });
}

PropertyBloc::PropertyBloc(PropertyRepo& repo, QObject* parent) : Bloc(PropertyInitial{}, parent), m_repo(repo) {
  on<FetchProperties>(&PropertyBloc::onFetch);
  on<FetchPropertyTypes>(&PropertyBloc::onFetchTypes);
  on<CreateProperty>(&PropertyBloc::onCreate);
  on<UpdateProperty>(&PropertyBloc::onUpdate);
  on<DeleteProperty>(&PropertyBloc::onDelete);
}

QCoro::Task<> PropertyBloc::onFetch(FetchProperties event) {
  // A fetch that answers after a later one began leaves the state to that one.
  const AwaitGuard guard = m_awaits.newest();
  // Stored before the request is answered, so a write that follows a failed fetch still refetches
  // this branch.
  m_lastBranchId = event.branchId;
  // Read before the emit below, which replaces the state; on failure it decides whether the lists
  // come back after the error.
  const bool wasLoaded = std::holds_alternative<PropertyLoaded>(state());
  if (const auto* held = std::get_if<PropertyLoaded>(&state())) {
    // Shown lists stay visible during a refetch, marked as refreshing; only a state without lists
    // falls back to plain loading.
    emit(PropertyLoaded{held->properties, held->propertyTypes, true});
  } else {
    emit(PropertyLoading{});
  }
  std::exception_ptr failure;
  QList<PropertyModel> tables;
  try {
    tables = co_await m_repo.fetchTables(event.branchId);
  } catch (const std::exception&) {
    // Carried out of the handler so that success and failure pass the same guard test before the
    // state or a kept list is touched.
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (!failure) {
    m_keptTables = tables;
    // Uses the kept kinds rather than those shown when the fetch began, because onFetchTypes may
    // have replaced them during the await.
    emit(PropertyLoaded{std::move(tables), m_keptTypes, false});
    co_return;
  }
  emit(PropertyError{ErrorHandler::formatError(failure)});
  if (wasLoaded) {
    // The error is a passing state when lists were showing: refreshing, error, then loaded with
    // the kept tables. Without lists before, the error stays as the state.
    emit(PropertyLoaded{m_keptTables, m_keptTypes, false});
  }
}

QCoro::Task<> PropertyBloc::onFetchTypes(FetchPropertyTypes) {
  const AwaitGuard guard = m_awaits.guard();
  QList<PropertyTypeModel> types;
  try {
    types = co_await m_repo.fetchPropertyTypes();
  } catch (const std::exception& error) {
    // The kinds stay as they were; nothing is shown.
    qCInfo(lcBranch).noquote() << "the property kinds could not be fetched:" << ErrorHandler::forLog(error);
    co_return;
  }
  if (!guard) {
    co_return;
  }
  // Kept in whatever state the bloc is, so kinds that arrive during loading appear with the next
  // loaded state.
  m_keptTypes = types;
  if (const auto* held = std::get_if<PropertyLoaded>(&state())) {
    // Carries the refreshing flag over, since a table fetch may still be running and will clear it
    // itself.
    emit(PropertyLoaded{held->properties, m_keptTypes, held->isRefreshing});
  } else if (std::holds_alternative<PropertyInitial>(state()) || std::holds_alternative<PropertyError>(state())) {
    // With no fetch or write in progress the kinds are shown at once, with the kept tables, which
    // may be empty. Loading is left alone because the running operation ends it.
    emit(PropertyLoaded{m_keptTables, m_keptTypes, false});
  }
}

QCoro::Task<> PropertyBloc::onCreate(CreateProperty event) {
  co_await write(Write::Create, std::move(event.input), 0, QString(), 0);
}
QCoro::Task<> PropertyBloc::onUpdate(UpdateProperty event) {
  co_await write(Write::Update, QJsonObject(), event.id, std::move(event.name), event.capacity);
}
QCoro::Task<> PropertyBloc::onDelete(DeleteProperty event) {
  co_await write(Write::Delete, QJsonObject(), event.id, QString(), 0);
}

// Common path of the three writes. Each caller fills the arguments its kind does not use with
// empty values or 0, and the switch reads only those that belong to the kind.
QCoro::Task<> PropertyBloc::write(Write kind, QJsonObject input, qint64 id, QString name, qint64 capacity) {
  const AwaitGuard guard = m_awaits.guard();
  // Must come before the loading state is emitted, or it would always be false.
  const bool wasLoaded = std::holds_alternative<PropertyLoaded>(state());
  emit(PropertyLoading{});
  std::exception_ptr failure;
  try {
    switch (kind) {
      case Write::Create:
        co_await m_repo.createProperty(input);
        break;
      case Write::Update:
        co_await m_repo.updateProperty(id, name, capacity);
        break;
      case Write::Delete:
        co_await m_repo.deleteProperty(id);
        break;
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    // Both conditionals yield one of the static strings itself, not a temporary, so the reference
    // stays valid.
    const QString& fallback = kind == Write::Create   ? kCreateFailed
                              : kind == Write::Update ? kUpdateFailed
                                                      : kDeleteFailed;
    emit(PropertyError{ErrorHandler::formatError(failure, fallback)});
    if (wasLoaded) {
      emit(PropertyLoaded{m_keptTables, m_keptTypes, false});
    }
    co_return;
  }
  emit(PropertySuccess{kind == Write::Create ? kCreated : kind == Write::Update ? kUpdated : kDeleted});
  if (wasLoaded) {
    // These tables predate the write: after deleting the table with id 7 it is still listed until
    // the fetch added below answers. Showing them makes that fetch a refresh instead of a blank
    // loading state.
    emit(PropertyLoaded{m_keptTables, m_keptTypes, false});
  }
  // Empty until a first fetch was requested; there is then no branch to reload.
  if (m_lastBranchId) {
    add(FetchProperties{*m_lastBranchId});
  }
}

}  // namespace velto
