/*
 * Holds the states of the branch list, from initial through loading to loaded or error. Only the
 * loaded state carries data, and it also serves as the refreshing state.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/branch_model/branch_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

using BranchInitial = Marker<"BranchState.initial">;
using BranchLoading = Marker<"BranchState.loading">;

struct BranchLoaded {
  QList<BranchModel> branches;
  // Empty when no branch could be settled, even if the list has entries.
  std::optional<BranchModel> selectedBranch;
  QList<BranchTypeModel> branchTypes;
  QList<BranchSettingsModel> settings;
  bool isRefreshing = false;

  bool operator==(const BranchLoaded&) const = default;
  // Leaves this state untouched and returns a changed copy to emit.
  BranchLoaded copyWithRefreshing(bool refreshing) const {
    BranchLoaded copy = *this;
    copy.isRefreshing = refreshing;
    return copy;
  }
};

struct BranchError {
  QString error;
  bool operator==(const BranchError&) const = default;
};

using BranchState = std::variant<BranchInitial, BranchLoading, BranchLoaded, BranchError>;

// Diagnostics text such as "BranchState.initial()".
QString toString(const BranchState& state);

}  // namespace velto
