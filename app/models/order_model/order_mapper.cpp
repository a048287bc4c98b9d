/*
 * Turns loose order texts into statuses, instants, times, ids and names, and flattens detail
 * records into list records and editable lines. For the remaining time, remainingTimeOf() parses
 * the creation text, adds the duration and subtracts the clock, or else reads the server's own
 * text; computeDelayStatus() then grades the signed result. Unreadable input ends in a default or
 * in no value, not in an error. The class keeps no state, but the time functions depend on
 * Clock::current().
 */
#include "models/order_model/order_mapper.h"

#include "core/json/json_fields.h"
#include "core/utils/clock.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Durations are held to ±1,000,000 hours: far beyond any preparation time, and small enough that
// the sum in seconds, its microseconds and a date plus it never overflow 64 bits.
constexpr qint64 kMaxDurationSeconds = 1'000'000LL * 3600;

// A decimal integer with surrounding blanks and an optional sign, read as 64 bits and held to the
// duration bound; 0 when it is not one.
qint64 orderMapperInt(const QString& part) {
  bool ok = false;
  const qint64 value = part.trimmed().toLongLong(&ok);
  // A number too large for 64 bits also clears `ok`, so it reads as 0 and is not held to the
  // bound.
  if (!ok) {
    return 0;
  }
  return std::clamp(value, -kMaxDurationSeconds, kMaxDurationSeconds);
}

// Only the number of parts is checked, not their ranges: "1:30" gives none, "0:90:0" gives 5400
// seconds, and "1:x:30" gives 3600 + 0 + 30 = 3630 seconds. Each part carries its own sign, so
// "-1:30:0" is -3600 + 1800 = -1800 seconds; callers that mean one sign for the whole text must
// take it off first.
std::optional<OrderMapper::Duration> orderMapperHms(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 3) {
    return std::nullopt;
  }
  // Each part is bounded before it is scaled, so no step can overflow.
  const qint64 seconds =
      std::clamp(orderMapperInt(parts[0]) * 3600 + orderMapperInt(parts[1]) * 60 + orderMapperInt(parts[2]),
                 -kMaxDurationSeconds, kMaxDurationSeconds);
  return std::chrono::duration_cast<OrderMapper::Duration>(std::chrono::seconds(seconds));
}

// A plus sign counts anywhere, but a minus only as a trailing "-hh:mm", because the date itself
// contains dashes: "2024-05-01" has no zone, "2024-05-01T10:00:00-05:00" has one.
bool orderTextHasZone(const QString& text) {
  static const QRegularExpression trailingOffset(QStringLiteral("-\\d{2}:\\d{2}$"));
  return text.endsWith(QLatin1Char('Z')) || text.endsWith(QLatin1Char('z')) || text.contains(QLatin1Char('+')) ||
         trailingOffset.match(text).hasMatch();
}

}  // namespace

OrderStatus OrderMapper::mapStatusString(const QString& status) {
  const QString lower = status.toLower();
  // Exact wire values are tried before the word search, so a wire value that happens to contain
  // one of the words below still maps to its own status.
  for (const auto& entry : EnumTraits<OrderStatus>::entries) {
    if (lower == QLatin1String(entry.wire)) {
      return entry.value;
    }
  }
  // The order of these tests decides texts with two of the words: "payment completed" is
  // paymentPending, because "payment" is looked for before "complete".
  if (lower.contains(QLatin1String("payment"))) {
    return OrderStatus::paymentPending;
  }
  if (lower.contains(QLatin1String("confirm"))) {
    return OrderStatus::confirmed;
  }
  if (lower.contains(QLatin1String("progress"))) {
    return OrderStatus::inProgress;
  }
  if (lower.contains(QLatin1String("complete"))) {
    return OrderStatus::completed;
  }
  if (lower.contains(QLatin1String("cancel"))) {
    return OrderStatus::cancelled;
  }
  return OrderStatus::pending;
}

QString OrderMapper::fallbackOrderTypeName(qint64 orderTypeId) {
  switch (orderTypeId) {
    case 1:
      return QStringLiteral("Dine in");
    case 2:
      return QStringLiteral("Delivery");
    case 3:
      return QStringLiteral("Pickup");
    default:
      return QStringLiteral("Order type %1").arg(orderTypeId);
  }
}

QDateTime OrderMapper::parseDateTimeUtc(const QString& text) {
  const QDateTime now = Clock::current().now().toUTC();
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    return now;
  }
  QString normalized = trimmed;
  // Index 10 is the place right after "yyyy-MM-dd", so "2024-05-01 10:00:00" and its "T" form go
  // through the same ISO parse.
  if (normalized.size() > 10 && normalized.at(10) == QLatin1Char(' ')) {
    normalized[10] = QLatin1Char('T');
  }
  // QDateTime holds milliseconds, so further digits are cut off, not rounded: "10:00:00.123987Z"
  // becomes "10:00:00.123Z". The zone after the digits is kept for the check below.
  static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
  normalized.replace(longFraction, QStringLiteral("\\1"));
  if (orderTextHasZone(normalized)) {
    const QDateTime parsed = QDateTime::fromString(normalized, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toUTC() : now;
  }
  // No zone: the fields are UTC fields, not local time.
  QDateTime parsed = QDateTime::fromString(normalized, Qt::ISODateWithMs);
  if (!parsed.isValid()) {
    return now;
  }
  // Qt reads a zoneless ISO text as local time, and toUTC() would shift it by the machine's
  // offset. Rebuilding from the date and time fields keeps 10:00 as 10:00 UTC on every machine.
  return QDateTime(parsed.date(), parsed.time(), Qt::UTC);
}

std::optional<OrderMapper::Duration> OrderMapper::computeRemainingTime(const QDateTime& createdAt,
                                                                       const std::optional<QString>& duration) {
  if (!duration || duration->isEmpty()) {
    return std::nullopt;
  }
  const std::optional<Duration> length = orderMapperHms(*duration);
  if (!length) {
    return std::nullopt;
  }
  // Created at 12:00 with "0:30:00" and read at 12:20, this is 1,800,000 - 1,200,000 = 600,000 ms,
  // or ten minutes left. Past the due time the result is negative, which computeDelayStatus()
  // relies on.
  const qint64 dueMs =
      createdAt.toUTC().toMSecsSinceEpoch() + std::chrono::duration_cast<std::chrono::milliseconds>(*length).count();
  const qint64 nowMs = Clock::current().nowMs();
  return std::chrono::duration_cast<Duration>(std::chrono::milliseconds(dueMs - nowMs));
}

std::optional<OrderMapper::Duration> OrderMapper::parseRemainingTimeRaw(const std::optional<QString>& remaining) {
  if (!remaining || remaining->isEmpty()) {
    return std::nullopt;
  }
  QString text = *remaining;
  // The sign has to come off before the split, since it would otherwise bind to the hours alone:
  // in "-0:05:00" the hours read as 0 and the result would be +300 seconds. Removed here and
  // applied to the whole below, it gives -300.
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative) {
    text.remove(0, 1);
  }
  std::optional<Duration> value = orderMapperHms(text);
  if (value && negative) {
    *value = -*value;
  }
  return value;
}

DelayStatus OrderMapper::computeDelayStatus(const std::optional<Duration>& remaining) {
  if (!remaining) {
    return DelayStatus::none;
  }
  // Tested before the division, which truncates toward zero: 30 seconds late would come out as 0
  // minutes and pass for nearDelay. Exactly 0 is not yet delayed.
  if (remaining->count() < 0) {
    return DelayStatus::delayed;
  }
  // 60,000,000 microseconds make a minute, and whole minutes are compared: 9:59 left counts as 9
  // and is nearDelay, 10:00 counts as 10 and is none.
  const qint64 minutes = remaining->count() / 60'000'000;
  return minutes < 10 ? DelayStatus::nearDelay : DelayStatus::none;
}

std::optional<OrderMapper::Duration> OrderMapper::remainingTimeOf(const OrderModel& order) {
  // Only a duration that is absent, empty or not in three parts leads to the server's text. An
  // unreadable creation time does not, because parseDateTimeUtc() answers with now and the whole
  // duration then remains.
  if (auto computed = computeRemainingTime(parseDateTimeUtc(order.createdAt), order.duration)) {
    return computed;
  }
  return parseRemainingTimeRaw(order.remaningTime);
}

QList<OrderItemModel> OrderMapper::mapToOrderItemModelsFromDetail(const OrderDetailModel& detail) {
  QList<OrderItemModel> lines;
  for (const OrderedProductDetailModel& product : detail.orderedProducts) {
    for (const OrderedVariantDetailModel& variant : product.orderedVariants) {
      for (const OrderedItemDetailModel& item : variant.orderedItems) {
        OrderItemModel line;
        line.id = QStringLiteral("%1_%2").arg(item.id).arg(item.productVariantPriceId);
        line.productId = product.id;
        line.name = product.name;
        // " - " is the separator that extractVariantName() and extractPricingName() split on, so
        // the three must change together.
        line.variant = variant.name + QStringLiteral(" - ") + item.orderedProductPricing.name;
        line.price = item.orderedProductPricing.price;
        line.quantity = item.quantity;
        lines.append(line);
      }
    }
  }
  return lines;
}

// List fields that are not set here, such as `items`, `bookingId` and `completedAt`, stay absent
// in the result.
OrderModel OrderMapper::mapToOrderModelFromDetail(const OrderDetailModel& detail) {
  OrderModel order;
  order.id = detail.id;
  order.uuid = detail.uuid;
  order.trackId = detail.trackId;
  order.description = detail.description;
  order.address = detail.address;
  order.phoneNumber = detail.phoneNumber;
  order.customerName = detail.customerName;
  order.status = detail.status;
  order.totalPrice = detail.totalPrice;
  order.duration = detail.duration;
  order.branchId = detail.branchId;
  order.orderTypeId = detail.orderTypeId;
  order.paymentStatus = detail.paymentStatus;
  order.discount = detail.discount;
  order.orderType = detail.orderType;
  order.isArchived = false;
  // The list record keeps its creation time as text; written in UTC with its zone mark, it is read
  // back by parseDateTimeUtc() as the same instant to the millisecond.
  order.createdAt = detail.createdAt.toUTC().toString(Qt::ISODateWithMs);
  order.remaningTime = detail.duration;
  return order;
}

qint64 OrderMapper::extractItemCount(const QJsonObject& order) {
  const QJsonValue items = order.value(QStringLiteral("items"));
  if (!items.isArray()) {
    return 0;
  }
  qint64 count = 0;
  for (const QJsonValue& element : items.toArray()) {
    // A quantity is counted within 32 bits, so that no list the server can send overflows the sum;
    // one that is missing, not a number or out of that range counts as one item.
    const std::optional<qint32> quantity =
        json::truncatedNumber<qint32>(element.toObject().value(QStringLiteral("quantity")));
    // Quantities 2.9, a null item and an item without a quantity add 2 + 1 + 1 = 4. A quantity of
    // 0 is a valid number and adds nothing.
    count += element.isNull() ? 1 : quantity.value_or(1);
  }
  return count;
}

QList<qint64> OrderMapper::parseCsvIds(const std::optional<QString>& text) {
  QList<qint64> ids;
  if (!text || text->isEmpty()) {
    return ids;
  }
  for (const QString& part : text->split(QLatin1Char(','))) {
    bool ok = false;
    const qint64 value = part.trimmed().toLongLong(&ok);
    // Pieces that are not numbers are dropped without a trace, so positions in the result need not
    // match those in the text; duplicates, zeros and negative ids are kept.
    if (ok) {
      ids.append(value);
    }
  }
  return ids;
}

QString OrderMapper::extractPricingName(const std::optional<QString>& variantName) {
  if (!variantName || variantName->isEmpty()) {
    return QStringLiteral("Pricing");
  }
  // The separator is three characters long, hence the 3 below: in "Large - Regular" it is found at
  // 5 and the name starts at 8. With two separators, "A - B - C" gives "C" here and "A" in
  // extractVariantName(), and "B" is in neither.
  const qsizetype at = variantName->lastIndexOf(QStringLiteral(" - "));
  return at < 0 ? *variantName : variantName->mid(at + 3);
}

QString OrderMapper::extractVariantName(const std::optional<QString>& variantName) {
  if (!variantName) {
    return {};
  }
  const qsizetype at = variantName->indexOf(QStringLiteral(" - "));
  return at < 0 ? QString() : variantName->left(at);
}

}  // namespace velto
