#pragma once

#include "enums/delay_status.h"
#include "enums/order_status.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_model/order_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace velto {

// The static operations on order records: the loose status parse of cached texts, the order-type
// name fallback, the time rules, and the conversions between the detail and list records. None of
// them fails.
class OrderMapper {
 public:
  using Duration = std::chrono::microseconds;

  // Lower-cased (not trimmed): an exact wire value, else the first of "payment", "confirm",
  // "progress", "complete", "cancel" it contains, else pending.
  static OrderStatus mapStatusString(const QString& status);
  // 1 "Dine in", 2 "Delivery", 3 "Pickup", else "Order type <id>".
  static QString fallbackOrderTypeName(qint64 orderTypeId);
  // An instant in UTC; a text without a zone is a UTC wall-clock time; empty or unreadable text is now.
  static QDateTime parseDateTimeUtc(const QString& text);
  // (created + duration "h:m:s") - now; none when the duration is absent or not three parts.
  static std::optional<Duration> computeRemainingTime(const QDateTime& createdAt,
                                                      const std::optional<QString>& duration);
  // The server's "h:m:s" with an optional leading "-"; none when absent, empty or not three parts.
  static std::optional<Duration> parseRemainingTimeRaw(const std::optional<QString>& remaining);
  static DelayStatus computeDelayStatus(const std::optional<Duration>& remaining);
  // An order's remaining time as the order cards work it out: from its creation and duration, else
  // from the server's remaining time.
  static std::optional<Duration> remainingTimeOf(const OrderModel& order);

  // One editable line per ordered line, in product, variant, line order; ids "<item>_<pricing>".
  static QList<OrderItemModel> mapToOrderItemModelsFromDetail(const OrderDetailModel& detail);
  static OrderModel mapToOrderModelFromDetail(const OrderDetailModel& detail);
  // The sum of the items' quantities (truncated); an item that is null or has no quantity counts 1.
  static qint64 extractItemCount(const QJsonObject& order);
  // "3, 5,,x,7" -> 3, 5, 7.
  static QList<qint64> parseCsvIds(const std::optional<QString>& text);
  // The text after the last " - "; the whole text without one; "Pricing" for empty text.
  static QString extractPricingName(const std::optional<QString>& variantName);
  // The text before the first " - "; empty without one.
  static QString extractVariantName(const std::optional<QString>& variantName);
};

}  // namespace velto
