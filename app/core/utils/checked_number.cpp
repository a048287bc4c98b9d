#include "core/utils/checked_number.h"

#include <cmath>

namespace velto::checked {

namespace {
// 2^63 is exact in double; every double strictly below it and at or above -2^63 fits in qint64.
constexpr double kInt64Bound = 9223372036854775808.0;

std::optional<qint64> wholeInRange(double whole) {
  if (!std::isfinite(whole) || whole >= kInt64Bound || whole < -kInt64Bound) {
    return std::nullopt;
  }
  return static_cast<qint64>(whole);
}
}  // namespace

std::optional<qint64> truncatedInt64(double value) { return wholeInRange(std::trunc(value)); }

std::optional<qint64> roundedInt64(double value) { return wholeInRange(std::round(value)); }

std::optional<qint64> exactInt64(double value) {
  if (!std::isfinite(value) || std::trunc(value) != value) {
    return std::nullopt;
  }
  return wholeInRange(value);
}

}  // namespace velto::checked
