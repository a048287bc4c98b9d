/*
 * Reads one collection or deletes it, and reports the outcome as a state. Both handlers run their
 * repository call through a guarded request, with a callback for success and an error state for
 * failure. Nothing is fetched after a deletion: the delete success state stays until another event
 * changes it.
 */
#include "blocs/collection_detail_bloc/collection_detail_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include "core/utils/error_handler.h"
#include "repositories/collection_repo/collection_repo.h"

#include <QPointer>

namespace velto {

QString toString(const CollectionDetailEvent& event) {
  return std::visit(
      Overloaded{
          [](const FetchCollectionDetail& e) {
            return textForm("CollectionDetailEvent.fetchCollectionDetail", {{"collectionId", e.collectionId}});
          },
          [](const DeleteCollection& e) {
            return textForm("CollectionDetailEvent.deleteCollection", {{"collectionId", e.collectionId}});
          },
      },
      event);
}

QString toString(const CollectionDetailState& state) {
  return familyText(state, [](const collection_detail::Loaded& s) {
    return textForm("CollectionDetailState.loaded", {{"collection", s.collection}});
  });
}

CollectionDetailBloc::CollectionDetailBloc(CollectionRepo& repo, QObject* parent)
    : Bloc(collection_detail::Initial{}, parent), m_repo(repo) {
  on<FetchCollectionDetail>(&CollectionDetailBloc::onFetch);
  on<DeleteCollection>(&CollectionDetailBloc::onDelete);
}

QCoro::Task<> CollectionDetailBloc::onFetch(FetchCollectionDetail event) {
  const AwaitGuard guard = m_awaits.guard();
  // A collection already shown stays in place during a new read, with no sign of refreshing. The
  // test looks at the kind of state and not at the id, so fetching 7 while 5 is shown keeps 5
  // until the answer arrives.
  if (!std::holds_alternative<collection_detail::Loaded>(state())) {
    emit(collection_detail::Loading{});
  }
  auto read = [this, id = event.collectionId] { return m_repo.getCollectionById(id); };
  auto loaded = [this](CollectionModel collection) { emit(collection_detail::Loaded{std::move(collection)}); };
  auto failed = failureAs<collection_detail::Error>(kFetchFailed);
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

QCoro::Task<> CollectionDetailBloc::onDelete(DeleteCollection event) {
  const AwaitGuard guard = m_awaits.guard();
  // Unlike a fetch, a deletion drops the loaded collection at once, so after a failed delete a new
  // fetch is needed to show it again.
  emit(collection_detail::Loading{});
  auto remove = [this, id = event.collectionId] { return m_repo.deleteCollection(id); };
  auto removed = [this](bool) { emit(collection_detail::DeleteSuccess{}); };
  auto failed = failureAs<collection_detail::Error>(kDeleteFailed);
  co_await guardedRequest(guard, std::move(remove), std::move(removed), std::move(failed));
}

}  // namespace velto
