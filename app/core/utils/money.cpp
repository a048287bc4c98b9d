#include "core/utils/money.h"

#include "engine/whole_number.h"

#include <cmath>

namespace velto::money {

double roundToCents(double rupees) { return std::round(rupees * 100.0) / 100.0; }

std::optional<qint64> toPaisa(double rupees) { return numbers::rounded<qint64>(rupees * 100.0); }

QString formatAmount(double rupees) {
  // Formats the cent-rounded value, so the printed digits follow the one rounding rule; adding
  // positive zero turns -0.0 into 0.0 and leaves every other value unchanged.
  return QString::number(roundToCents(rupees) + 0.0, 'f', 2);
}

QString formatRupees(double rupees) { return QStringLiteral("Rs. ") + formatAmount(rupees); }

}  // namespace velto::money
