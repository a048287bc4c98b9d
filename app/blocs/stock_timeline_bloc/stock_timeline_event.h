#pragma once

#include "core/bloc/bloc_text.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Load the branch's activity timeline; `refresh` forces the loading state.
struct FetchStockTimeline {
  qint64 branchId = 0;
  bool refresh = false;
  std::optional<qint64> perPage;

  bool operator==(const FetchStockTimeline&) const = default;
  QString toString() const {
    return textForm("StockTimelineEvent.fetchStockTimeline",
                    {{"branchId", branchId}, {"refresh", refresh}, {"perPage", perPage}});
  }
};

using StockTimelineEvent = std::variant<FetchStockTimeline>;

// Diagnostics text such as "StockTimelineEvent.fetchStockTimeline()".
inline QString toString(const StockTimelineEvent& value) { return alternativeText(value); }

}  // namespace velto
