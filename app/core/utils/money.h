#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto::money {

// Rounds rupees to cents: x × 100 rounded to the nearest whole number (halfway cases away from
// zero), divided by 100. Works on the double product as computed, without decimal correction, so
// 1.005 gives 1.00 (1.005 × 100 is 100.49999999999999 in double precision).
double roundToCents(double rupees);

// The amount as a whole number of paisa (cents), rounded like roundToCents; nothing for an amount
// that is not finite or whose paisa lie outside qint64 (numbers::rounded).
std::optional<qint64> toPaisa(double rupees);

// The amount rounded to cents, with two decimals, a point as decimal separator and no grouping
// ("1130.00").
// A negative zero prints as "0.00".
QString formatAmount(double rupees);

// "Rs. " followed by formatAmount.
QString formatRupees(double rupees);

}  // namespace velto::money
