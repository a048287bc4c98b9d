#pragma once

// Field rules of the inventory records on top of the one JSON family (core/json/json_fields.h).
//
// The inventory answers carry integers that may arrive with a fraction (a cost of 12.75 rupees): an
// integer field of these records reads any JSON number, truncated toward zero, and refuses a number
// whose whole part does not fit a 64-bit integer (or is not finite) through the family's checked
// reader, so no out-of-range double is ever converted. Everything else reads by the family's rules.

#include "core/json/json_fields.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

#include <cmath>
#include <optional>

namespace velto::json {

// An integer member (qint64 or std::optional<qint64>) read with truncation toward zero.
template <typename R, typename T>
struct TruncatedField {
  const char* key;
  T R::*member;
  Rule rule;
};

template <typename R>
constexpr TruncatedField<R, qint64> truncRequired(const char* key, qint64 R::*member) {
  return {key, member, Rule::Required};
}
template <typename R>
constexpr TruncatedField<R, qint64> truncDefaulted(const char* key, qint64 R::*member) {
  return {key, member, Rule::Defaulted};
}
template <typename R>
constexpr TruncatedField<R, std::optional<qint64>> truncOptional(const char* key, std::optional<qint64> R::*member) {
  return {key, member, Rule::Optional};
}

// A JSON number truncated toward zero (7.9 gives 7, -2.5 gives -2); anything else, or a number whose
// whole part is outside the 64-bit range, fails.
inline qint64 readTruncatedInteger(const QJsonValue& value, const QString& at) {
  if (!value.isDouble()) {
    wrongKind(at, "a number", value);
  }
  const double number = value.toDouble();
  if (std::trunc(number) == number) {
    return Codec<qint64>::read(value, at);  // exact integers keep their last digits
  }
  if (const std::optional<qint64> whole = wholeNumber<qint64>(QJsonValue(std::trunc(number)))) {
    return *whole;
  }
  throw JsonTypeError(QStringLiteral("type error at %1: not a number in the integer range").arg(at));
}

template <typename R, typename T>
void readField(const char* record, const QJsonObject& object, R& out, const TruncatedField<R, T>& field) {
  const QJsonValue value = object.value(QLatin1String(field.key));
  const bool missing = value.isUndefined() || value.isNull();
  if constexpr (IsOptional<T>::value) {
    out.*field.member =
        missing ? std::nullopt : std::optional<qint64>(readTruncatedInteger(value, where(record, field.key)));
  } else {
    if (missing) {
      if (field.rule == Rule::Required) {
        missingRequired(where(record, field.key), value);
      }
      return;
    }
    out.*field.member = readTruncatedInteger(value, where(record, field.key));
  }
}

template <typename R, typename T>
void writeField(QJsonObject& object, const R& in, const TruncatedField<R, T>& field, Absent absent) {
  writeField(object, in, Field<R, T>{field.key, field.member, field.rule}, absent);
}

template <typename R, typename T>
QString fieldText(const R& in, const TruncatedField<R, T>& field) {
  return fieldText(in, Field<R, T>{field.key, field.member, field.rule});
}

}  // namespace velto::json
