#include "blocs/collection_bloc/collection_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/collection_repo/collection_repo.h"

#include <QPointer>

namespace velto {

CollectionBloc::CollectionBloc(CollectionRepo& repo, QObject* parent)
    : Bloc(CollectionInitial{}, parent), m_repo(repo) {
  on<FetchCollections>(&CollectionBloc::onFetch);
  on<CreateCollection>(&CollectionBloc::onCreate);
  on<UpdateCollection>(&CollectionBloc::onUpdate);
}

QCoro::Task<> CollectionBloc::onFetch(FetchCollections event) {
  QPointer self(this);
  if (const auto* held = std::get_if<CollectionLoaded>(&state())) {
    emit(CollectionLoaded{held->collections, true});
  } else {
    emit(CollectionLoading{});
  }
  std::exception_ptr failure;
  QList<CollectionModel> collections;
  try {
    collections = co_await m_repo.searchCollections(event.branchId, event.query);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    co_return;
  }
  if (failure) {
    emit(CollectionError{ErrorHandler::formatError(failure, kFetchFailed)});
  } else {
    emit(CollectionLoaded{std::move(collections), false});
  }
}

QCoro::Task<> CollectionBloc::onCreate(CreateCollection event) {
  QPointer self(this);
  emit(CollectionLoading{});
  std::exception_ptr failure;
  try {
    co_await m_repo.createCollection(event.branchId, event.name, event.description, event.imagePath, event.productIds);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    co_return;
  }
  if (failure) {
    emit(CollectionError{ErrorHandler::formatError(failure, kCreateFailed)});
    co_return;
  }
  emit(CollectionSuccess{kCreated});
  add(FetchCollections{event.branchId, std::nullopt});
}

QCoro::Task<> CollectionBloc::onUpdate(UpdateCollection event) {
  QPointer self(this);
  emit(CollectionLoading{});
  std::exception_ptr failure;
  try {
    co_await m_repo.updateCollection(event.collectionId, event.name, event.description, event.isActive, event.imagePath,
                                     event.productIds);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    co_return;
  }
  if (failure) {
    emit(CollectionError{ErrorHandler::formatError(failure, kUpdateFailed)});
    co_return;
  }
  emit(CollectionSuccess{kUpdated});
  add(FetchCollections{event.branchId, std::nullopt});
}

}  // namespace velto
