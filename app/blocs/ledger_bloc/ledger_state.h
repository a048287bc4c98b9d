#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_ledger_item_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using LedgerInitial = Marker<"LedgerState.initial">;
using LedgerLoading = Marker<"LedgerState.loading">;

// `entries` newest first; `unitAbbreviation` that of the newest row.
struct LedgerLoaded {
  QList<StockLedgerItemModel> entries;
  std::optional<QString> unitAbbreviation;

  bool operator==(const LedgerLoaded&) const = default;
  QString toString() const {
    return textForm("LedgerState.loaded", {{"entries", entries}, {"unitAbbreviation", unitAbbreviation}});
  }
};

using LedgerFailure = MessageState<"LedgerState.failure">;

using LedgerState = std::variant<LedgerInitial, LedgerLoading, LedgerLoaded, LedgerFailure>;

// Diagnostics text such as "LedgerState.initial()".
inline QString toString(const LedgerState& value) { return alternativeText(value); }

}  // namespace velto
