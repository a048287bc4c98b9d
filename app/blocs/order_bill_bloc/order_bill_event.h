#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

namespace velto {

// Whether the order on screen has a bill (sent when its details are loaded).
struct FetchBillForOrder {
  QString orderUuid{};
  qint64 branchId = 0;
  bool operator==(const FetchBillForOrder&) const = default;
};

// Cancel the order's bill; `reason` is trimmed by the screen ("" when none was given). `orderUuid`
// is the order the bill belongs to, carried by the states this cancellation leads to.
struct CancelBill {
  qint64 billId = 0;
  QString reason;
  QString orderUuid{};
  bool operator==(const CancelBill&) const = default;
};

using OrderBillEvent = std::variant<FetchBillForOrder, CancelBill>;

}  // namespace velto
