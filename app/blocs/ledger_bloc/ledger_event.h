#pragma once

#include "core/bloc/bloc_text.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Load one stock item's ledger.
struct FetchLedger {
  qint64 branchId = 0;
  qint64 stockId = 0;

  bool operator==(const FetchLedger&) const = default;
  QString toString() const {
    return textForm("LedgerEvent.fetchLedger", {{"branchId", branchId}, {"stockId", stockId}});
  }
};

using LedgerEvent = std::variant<FetchLedger>;

// Diagnostics text such as "LedgerEvent.fetchLedger()".
inline QString toString(const LedgerEvent& value) { return alternativeText(value); }

}  // namespace velto
