/*
 * Converts doubles to text and typed text back to doubles. Rounding to a set number of decimals
 * works by hand on printed digits, and wholeOrTwo just picks how many to ask for; plainNumber and
 * parseDecimal rely on Qt's conversions.
 */
#include "widgets/kit_numbers.h"

#include <QByteArray>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velto::kit {

QString fixed(double value, int decimals) {
  if (!std::isfinite(value)) {
    return QString::number(value);
  }
  // Must stay below 80, because the digit after the last kept one is read from an 80-digit
  // fraction.
  decimals = qMax(0, decimals);
  // The exact decimal expansion of the double (glibc prints every digit asked for exactly), so a
  // halfway case is judged on the value as stored.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.80f", std::fabs(value));
  const QByteArray exact(buffer);
  const qsizetype point = exact.indexOf('.');
  QByteArray digits = exact.left(point) + exact.mid(point + 1, decimals);
  if (exact.at(point + 1 + decimals) >= '5') {
    qsizetype at = digits.size() - 1;
    while (at >= 0 && digits[at] == '9') {
      digits[at] = '0';
      --at;
    }
    // Here the carry ran through every kept digit: 99.5 with no decimals goes from 99 to 00 to
    // 100.
    if (at < 0) {
      digits.prepend('1');
    } else {
      digits[at] = static_cast<char>(digits[at] + 1);
    }
  }
  QString whole = QString::fromLatin1(digits.left(digits.size() - decimals));
  while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
    whole.remove(0, 1);
  }
  QString result = whole;
  if (decimals > 0) {
    result += QLatin1Char('.') + QString::fromLatin1(digits.right(decimals));
  }
  // Judged after rounding, so -0.001 at two decimals prints 0.00.
  const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c == '0'; });
  return std::signbit(value) && !zero ? QLatin1Char('-') + result : result;
}

// Wholeness is tested before rounding, so 2.999 gives 3.00, not 3.
QString wholeOrTwo(double value) { return fixed(value, value == std::floor(value) ? 0 : 2); }

QString plainNumber(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
    text += QStringLiteral(".0");
  }
  return text;
}

std::optional<double> parseDecimal(const QString& text) {
  static const QRegularExpression decimal(QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)\s*$)"));
  if (!decimal.match(text).hasMatch()) {
    return std::nullopt;
  }
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // Hundreds of digits can match the pattern yet overflow a double.
  if (!ok || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace velto::kit
