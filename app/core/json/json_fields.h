#pragma once

// Field tables for the billing records: each record lists its fields once (JSON key, member and
// reading rule) and reads, writes and prints itself through them, so the key of a field and its
// reading rule cannot drift apart between fromJson, toJson and toString.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>

namespace velto::json {

// A decoded JSON value that does not fit the record: a required key missing or null, or a value of
// the wrong JSON kind. Nothing partial is returned.
class JsonTypeError : public std::runtime_error {
 public:
  explicit JsonTypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum class Rule {
  Required,   // missing or null fails the parse
  Defaulted,  // missing or null keeps the member's default value
  Optional,   // std::optional member: missing or null reads as absent
};

template <typename R, typename T>
struct Field {
  const char* key;
  T R::*member;
  Rule rule;
};

template <typename R, typename T>
constexpr Field<R, T> required(const char* key, T R::*member) {
  return {key, member, Rule::Required};
}
template <typename R, typename T>
constexpr Field<R, T> defaulted(const char* key, T R::*member) {
  return {key, member, Rule::Defaulted};
}
template <typename R, typename T>
constexpr Field<R, std::optional<T>> optional(const char* key, std::optional<T> R::*member) {
  return {key, member, Rule::Optional};
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline QString where(const char* record, const char* key) {
  return QStringLiteral("%1.%2").arg(QLatin1String(record), QLatin1String(key));
}

inline QString kindOf(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null:
      return QStringLiteral("null");
    case QJsonValue::Bool:
      return QStringLiteral("a boolean");
    case QJsonValue::Double:
      return QStringLiteral("a number");
    case QJsonValue::String:
      return QStringLiteral("a string");
    case QJsonValue::Array:
      return QStringLiteral("an array");
    case QJsonValue::Object:
      return QStringLiteral("an object");
    case QJsonValue::Undefined:
      break;
  }
  return QStringLiteral("nothing");
}

[[noreturn]] inline void wrongKind(const QString& where, const char* expected, const QJsonValue& value) {
  throw JsonTypeError(
      QStringLiteral("type error at %1: expected %2, got %3").arg(where, QLatin1String(expected), kindOf(value)));
}

// How one value type is read, written and printed. Records provide fromJson/toJson/toString.
template <typename T>
struct Codec {
  static T read(const QJsonValue& value, const QString& at) {
    if (!value.isObject()) {
      wrongKind(at, "an object", value);
    }
    return T::fromJson(value.toObject());
  }
  static QJsonValue write(const T& value) { return value.toJson(); }
  static QString text(const T& value) { return value.toString(); }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct Codec<T> {
  // Any JSON number; the integer part is kept (truncation toward zero).
  static T read(const QJsonValue& value, const QString& at) {
    if (!value.isDouble()) {
      wrongKind(at, "a number", value);
    }
    const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
    if (exact != std::numeric_limits<qint64>::min()) {
      return static_cast<T>(exact);
    }
    const double truncated = std::trunc(value.toDouble());
    if (!(truncated >= static_cast<double>(std::numeric_limits<T>::min()) &&
          truncated <= static_cast<double>(std::numeric_limits<T>::max()))) {
      throw JsonTypeError(QStringLiteral("type error at %1: number out of range").arg(at));
    }
    return static_cast<T>(truncated);
  }
  static QJsonValue write(T value) { return QJsonValue(static_cast<qint64>(value)); }
  static QString text(T value) { return QString::number(value); }
};

template <>
struct Codec<double> {
  static double read(const QJsonValue& value, const QString& at) {
    if (!value.isDouble()) {
      wrongKind(at, "a number", value);
    }
    return value.toDouble();
  }
  static QJsonValue write(double value) { return QJsonValue(value); }
  static QString text(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }
};

template <>
struct Codec<bool> {
  static bool read(const QJsonValue& value, const QString& at) {
    if (!value.isBool()) {
      wrongKind(at, "a boolean", value);
    }
    return value.toBool();
  }
  static QJsonValue write(bool value) { return QJsonValue(value); }
  static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
};

template <>
struct Codec<QString> {
  static QString read(const QJsonValue& value, const QString& at) {
    if (!value.isString()) {
      wrongKind(at, "a string", value);
    }
    return value.toString();
  }
  static QJsonValue write(const QString& value) { return QJsonValue(value); }
  static QString text(const QString& value) { return value; }
};

template <typename T>
struct Codec<QList<T>> {
  static QList<T> read(const QJsonValue& value, const QString& at) {
    if (!value.isArray()) {
      wrongKind(at, "an array", value);
    }
    const QJsonArray array = value.toArray();
    QList<T> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
      result.append(Codec<T>::read(array.at(i), QStringLiteral("%1[%2]").arg(at).arg(i)));
    }
    return result;
  }
  static QJsonValue write(const QList<T>& value) {
    QJsonArray array;
    for (const T& element : value) {
      array.append(Codec<T>::write(element));
    }
    return array;
  }
  static QString text(const QList<T>& value) {
    QStringList parts;
    for (const T& element : value) {
      parts.append(Codec<T>::text(element));
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
  }
};

template <typename R, typename T>
void readField(const char* record, const QJsonObject& object, R& out, const Field<R, T>& field) {
  const QJsonValue value = object.value(QLatin1String(field.key));
  const bool missing = value.isUndefined() || value.isNull();
  if constexpr (IsOptional<T>::value) {
    if (missing) {
      out.*field.member = std::nullopt;
    } else {
      out.*field.member = Codec<typename T::value_type>::read(value, where(record, field.key));
    }
  } else {
    if (missing) {
      if (field.rule == Rule::Required) {
        throw JsonTypeError(
            QStringLiteral("type error at %1: required value is %2")
                .arg(where(record, field.key), value.isNull() ? QStringLiteral("null") : QStringLiteral("missing")));
      }
      return;  // keeps the member's default
    }
    out.*field.member = Codec<T>::read(value, where(record, field.key));
  }
}

template <typename R, typename... F>
R readRecord(const char* record, const QJsonObject& object, const std::tuple<F...>& fields) {
  R out{};
  std::apply([&](const auto&... field) { (readField(record, object, out, field), ...); }, fields);
  return out;
}

enum class Absent { WriteNull, Skip };

template <typename R, typename T>
void writeField(QJsonObject& object, const R& in, const Field<R, T>& field, Absent absent) {
  const T& value = in.*field.member;
  if constexpr (IsOptional<T>::value) {
    if (value) {
      object.insert(QLatin1String(field.key), Codec<typename T::value_type>::write(*value));
    } else if (absent == Absent::WriteNull) {
      object.insert(QLatin1String(field.key), QJsonValue(QJsonValue::Null));
    }
  } else {
    object.insert(QLatin1String(field.key), Codec<T>::write(value));
  }
}

template <typename R, typename... F>
QJsonObject writeRecord(const R& in, const std::tuple<F...>& fields, Absent absent = Absent::WriteNull) {
  QJsonObject object;
  std::apply([&](const auto&... field) { (writeField(object, in, field, absent), ...); }, fields);
  return object;
}

template <typename R, typename T>
QString fieldText(const R& in, const Field<R, T>& field) {
  const T& value = in.*field.member;
  QString text;
  if constexpr (IsOptional<T>::value) {
    text = value ? Codec<typename T::value_type>::text(*value) : QStringLiteral("null");
  } else {
    text = Codec<T>::text(value);
  }
  return QLatin1String(field.key) + QStringLiteral(": ") + text;
}

// "Name(field: value, other: null)", every field in declared order.
template <typename R, typename... F>
QString recordText(const char* record, const R& in, const std::tuple<F...>& fields) {
  QStringList parts;
  std::apply([&](const auto&... field) { (parts.append(fieldText(in, field)), ...); }, fields);
  return QLatin1String(record) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A hash that agrees with value equality: equal records write equal JSON.
inline size_t hashOf(const char* record, const QJsonObject& json, size_t seed) {
  return qHashMulti(seed, QLatin1String(record), QJsonDocument(json).toJson(QJsonDocument::Compact));
}

}  // namespace velto::json
