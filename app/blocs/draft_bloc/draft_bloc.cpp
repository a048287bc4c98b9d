#include "blocs/draft_bloc/draft_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "core/utils/error_handler.h"
#include "repositories/product_repo/product_repo.h"

#include <QPointer>

namespace velto {

QString toString(const DraftEvent& event) {
  return std::visit(
      Overloaded{
          [](const FetchDrafts& e) {
            return textForm("DraftEvent.fetchDrafts", {{"branchId", e.branchId}});
          },
          [](const DeleteDraft& e) {
            return textForm("DraftEvent.deleteDraft", {{"productId", e.productId}, {"branchId", e.branchId}});
          },
      },
      event);
}

QString toString(const DraftState& state) {
  return familyText(state, [](const DraftLoaded& s) {
    return textForm("DraftState.loaded",
                    {{"drafts", QStringLiteral("[%1 drafts]").arg(s.drafts.size())}, {"isRefreshing", s.isRefreshing}});
  });
}

DraftBloc::DraftBloc(ProductRepo& repo, QObject* parent) : Bloc(DraftInitial{}, parent), m_repo(repo) {
  on<FetchDrafts>(&DraftBloc::onFetch);
  on<DeleteDraft>(&DraftBloc::onDelete);
}

QCoro::Task<> DraftBloc::onFetch(FetchDrafts event) {
  const AwaitGuard guard = m_awaits.guard();
  const DraftState start = state();
  const auto* held = std::get_if<DraftLoaded>(&start);
  if (held && m_lastBranchId == event.branchId) {
    emit(DraftLoaded{held->drafts, true});
  } else {
    emit(DraftLoading{});
  }
  m_lastBranchId = event.branchId;
  auto search = [this, branchId = event.branchId] { return m_repo.searchProductDrafts(branchId); };
  auto found = [this](QList<ProductModel> drafts) { emit(DraftLoaded{std::move(drafts), false}); };
  auto failed = failureAs<DraftError>(kFetchFailed);
  co_await guardedRequest(guard, std::move(search), std::move(found), std::move(failed));
}

QCoro::Task<> DraftBloc::onDelete(DeleteDraft event) { co_await deleteDraft(event.productId, event.branchId); }

// The server is asked whether or not a list is loaded: a draft made by the product editor must go
// also when no one has opened the drafts. A loaded list loses the draft only once it is gone.
QCoro::Task<std::optional<QString>> DraftBloc::deleteDraft(qint64 productId, qint64 branchId) {
  const AwaitGuard guard = m_awaits.guard();
  const DraftState start = state();
  std::exception_ptr failure;
  try {
    co_await m_repo.deleteProductDraft(productId);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure) {
    const QString message = ErrorHandler::formatError(failure, kDeleteFailed);
    if (guard) {
      emit(DraftError{message});
      add(FetchDrafts{branchId});
    }
    co_return message;
  }
  if (guard) {
    // The list shown now loses the draft: one that arrived while the deletion ran is newer than the
    // list shown when it began.
    const auto* current = std::get_if<DraftLoaded>(&state());
    if (const auto* held = current ? current : std::get_if<DraftLoaded>(&start)) {
      QList<ProductModel> remaining;
      for (const ProductModel& draft : held->drafts) {
        if (draft.id != productId) {
          remaining.append(draft);
        }
      }
      const bool refreshing = held->isRefreshing;
      emit(DraftLoaded{std::move(remaining), refreshing});
    }
  }
  co_return std::nullopt;
}

}  // namespace velto
