/*
 * Holds the rounding, range and display rules for rupee amounts kept as doubles. Price checks and
 * two-decimal texts share roundToCents, so a price is judged by the value that would be displayed,
 * while conversion to whole paisa goes through a checked cast.
 */
#include "core/utils/money.h"

#include "engine/whole_number.h"

#include <cmath>
#include <stdexcept>

namespace velto::money {

double roundToCents(double rupees) { return std::round(rupees * 100.0) / 100.0; }

std::optional<qint64> checkedPaisa(double rupees) { return numbers::rounded<qint64>(rupees * 100.0); }

qint64 toPaisa(double rupees) {
  const std::optional<qint64> paisa = checkedPaisa(rupees);
  if (!paisa) {
    throw std::range_error("amount out of range");
  }
  return *paisa;
}

PriceCheck checkPrice(double rupees) {
  if (!std::isfinite(rupees)) {
    // Positive infinity is too large; negative infinity and NaN, for which every comparison is
    // false, count as not positive.
    return rupees > 0 ? PriceCheck::TooLarge : PriceCheck::NotPositive;
  }
  // Rounding comes before both limits: 0.004 becomes 0 and is refused, while 10000000.004 becomes
  // 10000000 and passes.
  const double saved = roundToCents(rupees);
  if (saved <= 0) {
    return PriceCheck::NotPositive;
  }
  return saved > kMaxPrice ? PriceCheck::TooLarge : PriceCheck::Valid;
}

// The limit is written out here, so it must be changed together with kMaxPrice.
QString tooLargePriceMessage() { return QStringLiteral("Price must not exceed NPR 10000000"); }

QString wholeRupees(double rupees) {
  if (const std::optional<qint64> whole = numbers::rounded<qint64>(rupees)) {
    return QString::number(*whole);
  }
  return QString::number(std::round(rupees), 'f', 0);
}

QString formatAmount(double rupees) {
  // Formats the cent-rounded value, so the printed digits follow the one rounding rule; adding
  // positive zero turns -0.0 into 0.0 and leaves every other value unchanged.
  return QString::number(roundToCents(rupees) + 0.0, 'f', 2);
}

QString formatRupees(double rupees) { return QStringLiteral("Rs. ") + formatAmount(rupees); }

}  // namespace velto::money
