#pragma once

#include <QString>
#include <QtGlobal>
#include "blocs/marker_states.h"

#include <variant>

namespace velto {

// Load a branch's orders of a date range; the two texts are passed on unchanged as the range.
struct FetchOrderHistory {
  qint64 branchId = 0;
  QString fromDate;
  QString toDate;
  bool operator==(const FetchOrderHistory&) const = default;
};

// The next page of the range last fetched, appended to the list (nothing when it is all shown).
using LoadMoreOrderHistory = Marker<"OrderHistoryEvent.loadMore">;

using OrderHistoryEvent = std::variant<FetchOrderHistory, LoadMoreOrderHistory>;

// "OrderHistoryEvent.fetch(branchId: 3, fromDate: ..., toDate: ...)".
QString toString(const OrderHistoryEvent& event);
size_t qHash(const OrderHistoryEvent& event, size_t seed = 0);

}  // namespace velto
