#pragma once

#include "core/bloc/bloc_text.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Load one purchase or closing batch in full; `type` is the timeline entry's type.
struct FetchActivity {
  qint64 branchId = 0;
  QString type;
  qint64 id = 0;

  bool operator==(const FetchActivity&) const = default;
  QString toString() const {
    return textForm("StockActivityEvent.fetchActivity", {{"branchId", branchId}, {"type", type}, {"id", id}});
  }
};

using StockActivityEvent = std::variant<FetchActivity>;

// Diagnostics text such as "StockActivityEvent.fetchActivity()".
inline QString toString(const StockActivityEvent& value) { return alternativeText(value); }

}  // namespace velto
