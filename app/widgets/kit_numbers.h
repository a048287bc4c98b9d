#pragma once

// How the kit writes and reads the numbers people count and weigh: quantities, prices, costs.

#include <QString>

#include <optional>

namespace velto::kit {

// `value` with exactly `decimals` digits after the point, rounded half away from zero on the exact
// stored value, without grouping ("12.50", "3", "-0.13"). Negative zero prints without its sign.
QString fixed(double value, int decimals);
// No decimals when the number is whole, else two ("12", "12.50").
QString wholeOrTwo(double value);
// The shortest decimal that reads back as the same number, with ".0" on whole numbers ("3.0", "2.5").
QString plainNumber(double value);
// A decimal number as typed: optional sign, digits with at most one point (".5" and "5." too),
// white space around it; none for anything else (letters, a comma, an exponent, inf, nan).
std::optional<double> parseDecimal(const QString& text);

// The largest quantity an entry takes (a line, a package's content, what one packaging or unit of an
// item holds) and the largest cost (the server keeps costs in a 32-bit field), with what a field says
// when either is passed.
inline constexpr double kMaxQuantity = 1e9;
inline constexpr qint64 kMaxCost = 2147483647;
inline const QString kQuantityLimitMessage = QStringLiteral("Enter at most 1,000,000,000");
inline const QString kCostLimitMessage = QStringLiteral("Enter at most 2,147,483,647");

}  // namespace velto::kit
