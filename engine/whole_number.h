#pragma once

// The one way a number from outside (a server's JSON, a file on disk, a channel's arguments, text a
// user typed) becomes an integer. A double that is not finite, or lies outside the integer type, is
// refused rather than converted: converting it is undefined behaviour, and in practice 1e300 became
// -2^63. Both bounds of the test are powers of two and exact as doubles, so the test itself cannot
// round a value into range: [-2^digits, 2^digits) for a signed type, [0, 2^digits) for an unsigned
// one (9223372036854775807 as a double is 2^63, outside qint64).
#include <QtGlobal>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace velto::numbers {

template <std::integral T>
requires(!std::same_as<T, bool>) bool insideRange(double number) {
  const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
  const double lower = std::numeric_limits<T>::is_signed ? -upper : 0.0;
  return std::isfinite(number) && number >= lower && number < upper;
}

// The integer a whole number stands for; nothing for a fraction, a value out of T's range, NaN or
// an infinity.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> wholeNumber(double number) {
  if (!insideRange<T>(number) || std::trunc(number) != number) {
    return std::nullopt;
  }
  return static_cast<T>(number);
}

// The number with its fraction dropped (toward zero: 2.9 gives 2, -2.9 gives -2); nothing when the
// result is out of T's range or the number is not finite.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> truncated(double number) {
  return wholeNumber<T>(std::trunc(number));
}

// The nearest integer, halfway cases away from zero (2.5 gives 3, -2.5 gives -3); nothing when the
// result is out of T's range or the number is not finite.
template <std::integral T>
requires(!std::same_as<T, bool>) std::optional<T> rounded(double number) { return wholeNumber<T>(std::round(number)); }

}  // namespace velto::numbers
