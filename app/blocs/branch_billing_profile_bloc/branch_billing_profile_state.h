#pragma once

#include "blocs/marker_states.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"

#include <QString>

#include <variant>

namespace velto {

// Nothing asked yet, or the last fetch found that the branch has no profile.
using BranchBillingProfileInitial = Marker<"BranchBillingProfileState.initial">;
using BranchBillingProfileLoading = Marker<"BranchBillingProfileState.loading">;

struct BranchBillingProfileSuccess {
  BranchBillingProfileModel profile;
  bool operator==(const BranchBillingProfileSuccess&) const = default;
};

using BranchBillingProfileError = MessageState<"BranchBillingProfileState.error">;

using BranchBillingProfileState = std::variant<BranchBillingProfileInitial, BranchBillingProfileLoading,
                                               BranchBillingProfileSuccess, BranchBillingProfileError>;

}  // namespace velto
