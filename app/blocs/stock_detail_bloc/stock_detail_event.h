#pragma once

#include "core/bloc/bloc_text.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Load one stock item's packagings, the unit names and its usage per closing date between two "yyyy-MM-dd" days.
struct FetchStockDetail {
  qint64 branchId = 0;
  qint64 stockId = 0;
  QString fromDate;
  QString toDate;

  bool operator==(const FetchStockDetail&) const = default;
  QString toString() const {
    return textForm("StockDetailEvent.fetchStockDetail",
                    {{"branchId", branchId}, {"stockId", stockId}, {"fromDate", fromDate}, {"toDate", toDate}});
  }
};

using StockDetailEvent = std::variant<FetchStockDetail>;

// Diagnostics text such as "StockDetailEvent.fetchStockDetail()".
inline QString toString(const StockDetailEvent& value) { return alternativeText(value); }

}  // namespace velto
