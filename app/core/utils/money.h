#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto::money {

// Rounds rupees to cents: x × 100 rounded to the nearest whole number (halfway cases away from
// zero), divided by 100. Works on the double product as computed, without decimal correction, so
// 1.005 gives 1.00 (1.005 × 100 is 100.49999999999999 in double precision).
double roundToCents(double rupees);

// The amount as a whole number of paisa (cents), rounded like roundToCents; none when it is not
// finite or beyond the range of qint64.
std::optional<qint64> checkedPaisa(double rupees);
// The same, for amounts known to be in range (prices are capped at kMaxPrice): throws
// std::range_error instead of answering a wrapped number.
qint64 toPaisa(double rupees);

// The largest price a price line may have: NPR 1,00,00,000 (one crore).
inline constexpr double kMaxPrice = 10'000'000.0;
// What a price as it will be saved (rounded to the paisa) is short of: greater than 0 and at most
// kMaxPrice, a finite number.
enum class PriceCheck { Valid, NotPositive, TooLarge };
PriceCheck checkPrice(double rupees);
// The field message for a price above kMaxPrice.
QString tooLargePriceMessage();
// Whole rupees for display ("1,250" is not used: "1250"), rounded; an amount beyond the range of a
// whole number is printed from the double without a cast.
QString wholeRupees(double rupees);

// The amount rounded to cents, with two decimals, a point as decimal separator and no grouping
// ("1130.00").
// A negative zero prints as "0.00".
QString formatAmount(double rupees);

// "Rs. " followed by formatAmount.
QString formatRupees(double rupees);

}  // namespace velto::money
