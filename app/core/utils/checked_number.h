#pragma once

#include <QtGlobal>

#include <optional>

// Range-checked conversions of a double (a JSON number, a typed amount) to a whole number. A double
// outside the target's range, or one that is not finite, has no whole-number value: casting it is
// undefined behaviour and in practice gives a wrapped or saturated number. These answer none
// instead, and every such conversion goes through them.
namespace velto::checked {

// `value` truncated toward zero, when the result fits in qint64.
std::optional<qint64> truncatedInt64(double value);
// `value` rounded to the nearest whole number (halfway cases away from zero), when it fits.
std::optional<qint64> roundedInt64(double value);
// `value` when it is a whole number that fits in qint64 exactly (an id sent as a JSON number).
std::optional<qint64> exactInt64(double value);

}  // namespace velto::checked
