#pragma once

#include "blocs/branch_bloc/branch_event.h"
#include "blocs/branch_bloc/branch_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class BranchRepo;

// The signed-in user's branches and the current branch, which every branch-scoped screen, state
// holder and repository reads.
class BranchBloc : public Bloc<BranchEvent, BranchState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch branches");

  explicit BranchBloc(BranchRepo& repo, QObject* parent = nullptr);

  // The selected branch of a loaded state, else none.
  std::optional<BranchModel> currentBranch() const;
  // The id of the current branch, else none.
  std::optional<qint64> selectedBranchId() const;
  // Whether the current branch is a retail mart (its type's short name, upper-cased, is "MART").
  bool isMart() const;

 private:
  QCoro::Task<> onFetchBranches(FetchBranches event);
  QCoro::Task<> onSelectBranch(SelectBranch event);
  QCoro::Task<> onResetBranches(ResetBranches event);

  BranchRepo& m_repo;
  // Counts the branches chosen; a fetch that was under way meanwhile keeps the choice.
  quint64 m_selections = 0;
  // Renewed by ResetBranches: handlers that started before drop their results.
  AwaitScope m_awaits;
};

}  // namespace velto
