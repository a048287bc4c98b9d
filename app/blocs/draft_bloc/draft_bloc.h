#pragma once

#include "blocs/draft_bloc/draft_event.h"
#include "blocs/draft_bloc/draft_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class ProductRepo;

// The product drafts of one branch (the branch of the last fetch), and the deletion of a draft.
class DraftBloc : public Bloc<DraftEvent, DraftState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch drafts");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete draft");

  explicit DraftBloc(ProductRepo& repo, QObject* parent = nullptr);

  // Sign-out: the next fetch shows a loading state even for the same branch.
  void clearLastBranchId() { m_lastBranchId.reset(); }
  std::optional<qint64> lastBranchId() const { return m_lastBranchId; }

  // Deletes a draft on the server, whatever list is loaded, and publishes the outcome as
  // `DeleteDraft` does; resumes with the failure's text, or none when the draft is gone. For
  // callers that must report the real outcome themselves (the product editor).
  QCoro::Task<std::optional<QString>> deleteDraft(qint64 productId, qint64 branchId);

 private:
  QCoro::Task<> onFetch(FetchDrafts event);
  QCoro::Task<> onDelete(DeleteDraft event);

  ProductRepo& m_repo;
  std::optional<qint64> m_lastBranchId;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
