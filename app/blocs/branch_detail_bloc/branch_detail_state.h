#pragma once

#include "blocs/marker_states.h"
#include "models/branch_model/branch_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

// At rest: the branch types and countries the form offers (both empty at creation).
struct BranchDetailInitial {
  QList<BranchTypeModel> branchTypes;
  QList<BranchSettingsModel> settings;
  bool operator==(const BranchDetailInitial&) const = default;
};

// Working; the lists held when the work began stay available to the form.
struct BranchDetailLoading {
  QList<BranchTypeModel> branchTypes;
  QList<BranchSettingsModel> settings;
  bool operator==(const BranchDetailLoading&) const = default;
};

using BranchDetailSuccess = MessageState<"BranchDetailState.success">;

struct BranchDetailError {
  QString error;
  bool operator==(const BranchDetailError&) const = default;
};

using BranchDetailState =
    std::variant<BranchDetailInitial, BranchDetailLoading, BranchDetailSuccess, BranchDetailError>;

// The branch types of an initial or loading state; empty in the other states.
QList<BranchTypeModel> heldBranchTypes(const BranchDetailState& state);
// The countries of an initial or loading state; empty in the other states.
QList<BranchSettingsModel> heldCountries(const BranchDetailState& state);

// Diagnostics text such as "BranchDetailState.initial(branchTypes: 2, settings: 2)".
QString toString(const BranchDetailState& state);

}  // namespace velto
