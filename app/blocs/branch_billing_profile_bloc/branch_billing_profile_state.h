#pragma once

#include "models/branch_billing_profile_model/branch_billing_profile_model.h"

#include <QString>

#include <variant>

namespace velto {

// Nothing asked yet, or the last fetch found that the branch has no profile.
struct BranchBillingProfileInitial {
  bool operator==(const BranchBillingProfileInitial&) const = default;
};

struct BranchBillingProfileLoading {
  bool operator==(const BranchBillingProfileLoading&) const = default;
};

struct BranchBillingProfileSuccess {
  BranchBillingProfileModel profile;
  bool operator==(const BranchBillingProfileSuccess&) const = default;
};

struct BranchBillingProfileError {
  QString message;
  bool operator==(const BranchBillingProfileError&) const = default;
};

using BranchBillingProfileState = std::variant<BranchBillingProfileInitial, BranchBillingProfileLoading,
                                               BranchBillingProfileSuccess, BranchBillingProfileError>;

}  // namespace velto
