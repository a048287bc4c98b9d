#pragma once

// The one JSON reading family of the application. Each record lists its fields once (JSON key,
// member and reading rule) and reads, writes and prints itself through them, so the key of a field
// and its reading rule cannot drift apart between fromJson, toJson and toString. Every reader fails
// with one error type, JsonTypeError; nothing partial is returned.
//
// Numbers: an integer member accepts only a whole JSON number that fits it. The test is made on the
// number as a double, the form every JSON peer of ours (the servers are JavaScript) gives it: a
// value of 2^63 or more (9223372036854775807 is 2^63 as a double), below -2^63, not finite, or with
// a fraction is refused, and no out-of-range double is ever converted to an integer. Every other
// conversion of an outside number to an integer goes through the same test (engine/whole_number.h).
#include "core/json/record.h"
#include "engine/whole_number.h"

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
  Lenient,    // missing, null or of the wrong kind keeps the member's default value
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
constexpr Field<R, T> lenient(const char* key, T R::*member) {
  return {key, member, Rule::Lenient};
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

// A required value that is missing or null (`value` as the object gave it).
[[noreturn]] inline void missingRequired(const QString& where, const QJsonValue& value) {
  throw JsonTypeError(QStringLiteral("type error at %1: required value is %2")
                          .arg(where, value.isNull() ? QStringLiteral("null") : QStringLiteral("missing")));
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

// The integer a JSON number stands for, or nothing when it is not a number, not whole, or outside
// T's range (numbers::wholeNumber). Integers the parser kept exactly are returned exactly.
template <std::integral T>
std::optional<T> wholeNumber(const QJsonValue& value) {
  if (!value.isDouble()) {
    return std::nullopt;
  }
  const double number = value.toDouble();
  const std::optional<T> whole = numbers::wholeNumber<T>(number);
  if (!whole) {
    return std::nullopt;
  }
  // A number the parser kept as an exact 64-bit integer keeps its last digits; for T narrower
  // than 64 bits the range test above already holds it inside T.
  const qint64 exact = value.toInteger(0);
  if (static_cast<double>(exact) == number) {
    if constexpr (std::numeric_limits<T>::is_signed) {
      if (exact >= static_cast<qint64>(std::numeric_limits<T>::min()) &&
          exact <= static_cast<qint64>(std::numeric_limits<T>::max())) {
        return static_cast<T>(exact);
      }
    } else if (exact >= 0 && static_cast<quint64>(exact) <= std::numeric_limits<T>::max()) {
      return static_cast<T>(exact);
    }
  }
  return whole;
}

// A JSON number with its fraction dropped toward zero, or nothing when it is not a number or the
// result is outside T's range (numbers::truncated).
template <std::integral T>
std::optional<T> truncatedNumber(const QJsonValue& value) {
  return value.isDouble() ? numbers::truncated<T>(value.toDouble()) : std::nullopt;
}

template <std::integral T>
requires(!std::same_as<T, bool>) struct Codec<T> {
  // A whole JSON number inside T's range (12.0 reads as 12); anything else is refused.
  static T read(const QJsonValue& value, const QString& at) {
    if (!value.isDouble()) {
      wrongKind(at, "a number", value);
    }
    if (const std::optional<T> whole = wholeNumber<T>(value)) {
      return *whole;
    }
    throw JsonTypeError(QStringLiteral("type error at %1: not a whole number in range").arg(at));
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

// A value written as one of a fixed set of texts: `toText` gives its text, `fromText` the value a text
// stands for (none for any other text). `what` names the kind in the failure: "type error at
// printer.connectionType: unknown connection type".
template <typename T, std::optional<T> (*fromText)(const QString&), QString (*toText)(T), const char* what>
struct TextCodec {
  static T read(const QJsonValue& value, const QString& at) {
    if (!value.isString()) {
      wrongKind(at, "a string", value);
    }
    if (const std::optional<T> known = fromText(value.toString())) {
      return *known;
    }
    throw JsonTypeError(QStringLiteral("type error at %1: unknown %2").arg(at, QLatin1String(what)));
  }
  static QJsonValue write(T value) { return toText(value); }
  static QString text(T value) { return toText(value); }
};

// A nested object kept as it is (its reader is elsewhere).
template <>
struct Codec<QJsonObject> {
  static QJsonObject read(const QJsonValue& value, const QString& at) {
    if (!value.isObject()) {
      wrongKind(at, "an object", value);
    }
    return value.toObject();
  }
  static QJsonValue write(const QJsonObject& value) { return value; }
  static QString text(const QJsonObject& value) {
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
  }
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
        missingRequired(where(record, field.key), value);
      }
      return;  // keeps the member's default
    }
    if (field.rule == Rule::Lenient) {
      try {
        out.*field.member = Codec<T>::read(value, where(record, field.key));
      } catch (const JsonTypeError&) {
        // keeps the member's default
      }
      return;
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

// One value read by the rules of a member of type T; `at` names it in the error.
template <typename T>
T readValue(const QJsonValue& value, const QString& at) {
  return Codec<T>::read(value, at);
}

// Missing or null reads as absent; anything else by the rules of T.
template <typename T>
std::optional<T> readOptional(const QJsonValue& value, const QString& at) {
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  return Codec<T>::read(value, at);
}

// A list of records or values; a list left out (missing or null) reads as empty.
template <typename T>
QList<T> readList(const QJsonValue& value, const QString& at) {
  if (value.isUndefined() || value.isNull()) {
    return {};
  }
  return Codec<QList<T>>::read(value, at);
}

// The object a stored JSON text holds; a text that is not one JSON object fails.
inline QJsonObject parseObject(const QByteArray& text, const QString& what) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
  if (!document.isObject()) {
    throw JsonTypeError(QStringLiteral("%1 is not readable: %2")
                            .arg(what, parseError.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                                                    : parseError.errorString()));
  }
  return document.object();
}

// The text form of one value as the record texts print it ("null" when absent).
template <typename T>
QString show(const T& value) {
  if constexpr (IsOptional<T>::value) {
    return value ? Codec<typename T::value_type>::text(*value) : QStringLiteral("null");
  } else {
    return Codec<T>::text(value);
  }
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
  return QLatin1String(field.key) + QStringLiteral(": ") + show(in.*field.member);
}

// "Name(field: value, other: null)", every field in declared order.
template <typename R, typename... F>
QString recordText(const char* record, const R& in, const std::tuple<F...>& fields) {
  QStringList parts;
  std::apply([&](const auto&... field) { (parts.append(fieldText(in, field)), ...); }, fields);
  return QLatin1String(record) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace velto::json

// Define, inside namespace velto, the functions VELTO_RECORD and VELTO_WRITTEN_RECORD declare
// (core/json/record.h) over a record's field table: read strictly, every key written (absent values
// as null), and the text "Name(key: value, …)".
#define VELTO_WRITTEN_RECORD_FIELDS(Name, fields)                                        \
  QJsonObject Name::toJson() const { return ::velto::json::writeRecord(*this, fields); } \
  QString Name::toString() const { return ::velto::json::recordText(#Name, *this, fields); }

#define VELTO_RECORD_FIELDS(Name, fields)                                                                       \
  Name Name::fromJson(const QJsonObject& json) { return ::velto::json::readRecord<Name>(#Name, json, fields); } \
  VELTO_WRITTEN_RECORD_FIELDS(Name, fields)
