#pragma once

#include <QString>
#include "blocs/marker_states.h"

#include <variant>

namespace velto {

// Load or refresh the branch list and settle the current branch.
using FetchBranches = Marker<"BranchEvent.fetchBranches">;

// Make the branch with this id current.
struct SelectBranch {
  qint64 branchId = 0;
  bool operator==(const SelectBranch&) const = default;
};

// Forget the branches: at sign-out also the chosen branch (outside POS mode); at a change of person
// on this terminal only the list, so the next person starts on the terminal's branch.
struct ResetBranches {
  bool forgetSelection = true;
  bool operator==(const ResetBranches&) const = default;
};

using BranchEvent = std::variant<FetchBranches, SelectBranch, ResetBranches>;

}  // namespace velto
