/*
 * Describes the one request StockBloc accepts: a branch, optional filters and the choice of how
 * the wait is shown.
 */
#pragma once

#include "core/bloc/bloc_text.h"
#include "enums/stock_stock_type.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Load the branch's stock items; `refresh` forces the loading state.
struct FetchStocks {
  qint64 branchId = 0;
  // Unset filters are passed to the repository as they are, without a default being filled in by
  // StockBloc.
  std::optional<QString> query;
  std::optional<StockStockType> stockType;
  // When false, loaded rows stay visible; with none loaded, the loading state appears regardless.
  bool refresh = false;
  std::optional<qint64> perPage;

  bool operator==(const FetchStocks&) const = default;
  QString toString() const {
    return textForm("StockEvent.fetchStocks", {{"branchId", branchId},
                                               {"query", query},
                                               {"stockType", stockType},
                                               {"refresh", refresh},
                                               {"perPage", perPage}});
  }
};

using StockEvent = std::variant<FetchStocks>;

// Diagnostics text such as "StockEvent.fetchStocks()".
inline QString toString(const StockEvent& value) { return alternativeText(value); }

}  // namespace velto
