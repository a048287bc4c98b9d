/*
 * Gives the order screens their status labels, kept apart from the wire texts in the header's
 * entries.
 */
#include "enums/order_status.h"

namespace velto {

QString orderStatusLabel(OrderStatus status) {
  switch (status) {
    case OrderStatus::cancelled:
      return QStringLiteral("Cancelled");
    case OrderStatus::pending:
      return QStringLiteral("Pending");
    // Word order differs from the value's name; the wire text is "pending_payment".
    case OrderStatus::paymentPending:
      return QStringLiteral("Pending Payment");
    case OrderStatus::confirmed:
      return QStringLiteral("Confirmed");
    case OrderStatus::inProgress:
      return QStringLiteral("In Progress");
    case OrderStatus::completed:
      return QStringLiteral("Completed");
  }
  // A value outside the enumeration gets an empty label.
  return {};
}

}  // namespace velto
