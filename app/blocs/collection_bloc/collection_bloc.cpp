/*
 * Turns collection requests into repository calls and reports their progress as states. A fetch
 * ends in a loaded list. A create or update ends in a success message and then queues a fetch of
 * the same branch, so the list comes from the repository again instead of being patched locally.
 * The handlers take a guard before their first suspension and hand it to the guarded request with
 * the call, the success callback and the failure state.
 */
#include "blocs/collection_bloc/collection_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include "core/utils/error_handler.h"
#include "repositories/collection_repo/collection_repo.h"

#include <QPointer>

namespace velto {

// The visitor has one branch per event type, so a new alternative in CollectionEvent does not
// compile until it gets its text here.
QString toString(const CollectionEvent& event) {
  return std::visit(
      Overloaded{
          [](const FetchCollections& e) {
            return textForm("CollectionEvent.fetchCollections", {{"branchId", e.branchId}, {"query", e.query}});
          },
          [](const CreateCollection& e) {
            return textForm("CollectionEvent.createCollection", {{"branchId", e.branchId},
                                                                 {"name", e.name},
                                                                 {"description", e.description},
                                                                 {"imagePath", e.imagePath},
                                                                 {"productIds", e.productIds}});
          },
          [](const UpdateCollection& e) {
            return textForm("CollectionEvent.updateCollection", {{"collectionId", e.collectionId},
                                                                 {"branchId", e.branchId},
                                                                 {"name", e.name},
                                                                 {"description", e.description},
                                                                 {"isActive", e.isActive},
                                                                 {"imagePath", e.imagePath},
                                                                 {"productIds", e.productIds}});
          },
      },
      event);
}

// Only the loaded state needs its own formatter, since the other alternatives are markers or
// message states that familyText handles.
QString toString(const CollectionState& state) {
  return familyText(state, [](const CollectionLoaded& s) {
    return textForm("CollectionState.loaded", {{"collections", s.collections}, {"isRefreshing", s.isRefreshing}});
  });
}

CollectionBloc::CollectionBloc(CollectionRepo& repo, QObject* parent)
    : Bloc(CollectionInitial{}, parent), m_repo(repo) {
  on<FetchCollections>(&CollectionBloc::onFetch);
  on<CreateCollection>(&CollectionBloc::onCreate);
  on<UpdateCollection>(&CollectionBloc::onUpdate);
}

QCoro::Task<> CollectionBloc::onFetch(FetchCollections event) {
  const AwaitGuard guard = m_awaits.guard();
  // A list already held stays visible during the refetch: it is emitted again with isRefreshing
  // true. From a state without a list, such as a success or an error, CollectionLoading is emitted
  // instead.
  if (const auto* held = std::get_if<CollectionLoaded>(&state())) {
    emit(CollectionLoaded{held->collections, true});
  } else {
    emit(CollectionLoading{});
  }
  auto search = [this, event] { return m_repo.searchCollections(event.branchId, event.query); };
  auto found = [this](QList<CollectionModel> collections) { emit(CollectionLoaded{std::move(collections), false}); };
  // On failure the error state replaces the held list, so the next fetch starts from
  // CollectionLoading.
  auto failed = failureAs<CollectionError>(kFetchFailed);
  co_await guardedRequest(guard, std::move(search), std::move(found), std::move(failed));
}

QCoro::Task<> CollectionBloc::onCreate(CreateCollection event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(CollectionLoading{});
  auto create = [this, event] {
    return m_repo.createCollection(event.branchId, event.name, event.description, event.imagePath, event.productIds);
  };
  auto failed = failureAs<CollectionError>(kCreateFailed);
  auto created = [this, branchId = event.branchId] {
    emit(CollectionSuccess{kCreated});
    // Runs after the success state, which carries no list, so this fetch normally passes through
    // CollectionLoading. The null query asks for the branch without the search text of an earlier
    // fetch.
    add(FetchCollections{branchId, std::nullopt});
  };
  co_await guardedRequest(guard, std::move(create), std::move(created), std::move(failed));
}

QCoro::Task<> CollectionBloc::onUpdate(UpdateCollection event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(CollectionLoading{});
  auto update = [this, event] {
    // The branch id is not part of this call; it is kept only for the fetch that follows the
    // update.
    return m_repo.updateCollection(event.collectionId, event.name, event.description, event.isActive, event.imagePath,
                                   event.productIds);
  };
  auto failed = failureAs<CollectionError>(kUpdateFailed);
  auto updated = [this, branchId = event.branchId] {
    emit(CollectionSuccess{kUpdated});
    add(FetchCollections{branchId, std::nullopt});
  };
  co_await guardedRequest(guard, std::move(update), std::move(updated), std::move(failed));
}

}  // namespace velto
