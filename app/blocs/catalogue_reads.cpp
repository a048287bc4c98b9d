/*
 * Answers the catalogue screens' questions by looking up the branch and rights holders in the
 * context's providers on each call, so nothing is cached here.
 */
#include "blocs/catalogue_reads.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"

namespace velto::catalogue_ui {

std::optional<qint64> currentBranchId(AppContext& context) {
  if (!context.providers.contains<BranchBloc>()) {
    return std::nullopt;
  }
  return context.providers.read<BranchBloc>().selectedBranchId();
}

bool isMart(AppContext& context) {
  return context.providers.contains<BranchBloc>() && context.providers.read<BranchBloc>().isMart();
}

std::optional<qint64> branchId(AppContext& context) { return context.providers.read<BranchBloc>().selectedBranchId(); }

std::optional<qint64> branchTypeId(AppContext& context) {
  const auto branch = context.providers.read<BranchBloc>().currentBranch();
  // currentBranch() may give nothing, and the branch it gives may have no type; the caller gets
  // none in both cases.
  return branch ? branch->branchTypeId : std::nullopt;
}

bool granted(AppContext& context, AppPermission permission) {
  return hasPermission(context.providers.read<RbacBloc>().state(), permission);
}

}  // namespace velto::catalogue_ui
