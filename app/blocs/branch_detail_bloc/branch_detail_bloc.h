#pragma once

#include "blocs/branch_detail_bloc/branch_detail_event.h"
#include "blocs/branch_detail_bloc/branch_detail_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class BranchRepo;

// The branch form's choices (branch types, countries) and the three changes of a branch: create,
// edit (with an optional new logo uploaded first) and delete. Every event ends in
// BranchDetailInitial; a success or an error is emitted just before it. The current branch is
// not touched here: the screens ask BranchBloc for the list again after a success.
class BranchDetailBloc : public Bloc<BranchDetailEvent, BranchDetailState> {
 public:
  static inline const QString kCreated = QStringLiteral("Branch created successfully");
  static inline const QString kCreateFailed = QStringLiteral("Failed to create branch");
  static inline const QString kUpdated = QStringLiteral("Branch updated successfully");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update branch");
  static inline const QString kDeleted = QStringLiteral("Branch deleted successfully");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete branch");
  static inline const QString kLogoUploadFailed = QStringLiteral("The logo could not be uploaded. Please try again.");

  explicit BranchDetailBloc(BranchRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchMetadata(FetchMetadata event);
  QCoro::Task<> onCreateBranch(CreateBranch event);
  QCoro::Task<> onEditBranch(EditBranch event);
  QCoro::Task<> onDeleteBranch(DeleteBranch event);
  // Creates a branch with `fields` (no `id`) or edits the branch `id`, uploading a picked logo
  // first.
  QCoro::Task<> saveBranch(BranchFields fields, std::optional<qint64> id);

  BranchRepo& m_repo;
  // Ends the guards of handlers still awaiting when the holder goes.
  AwaitScope m_awaits;
};

}  // namespace velto
