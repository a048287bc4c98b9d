#pragma once

#include <QString>

#include <variant>

namespace velto {

// Load or refresh the branch list and settle the current branch.
struct FetchBranches {
  bool operator==(const FetchBranches&) const = default;
};

// Make the branch with this id current.
struct SelectBranch {
  qint64 branchId = 0;
  bool operator==(const SelectBranch&) const = default;
};

// Forget the branches (sign-out).
struct ResetBranches {
  bool operator==(const ResetBranches&) const = default;
};

using BranchEvent = std::variant<FetchBranches, SelectBranch, ResetBranches>;

}  // namespace velto
