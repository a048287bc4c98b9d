#pragma once

// Reading and writing enumerations by their exact wire values. Each enumeration lists its values once
// (value, wire text, name) and gets its JSON codec for the record field tables from that list.

#include "core/json/json_fields.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>
#include <type_traits>

namespace velto {

// A text that is not one of an enumeration's wire values.
class EnumValueError : public std::invalid_argument {
 public:
  explicit EnumValueError(const QString& message) : std::invalid_argument(message.toStdString()) {}
};

template <typename E>
struct EnumEntry {
  E value;
  const char* wire;
  const char* name;
};

// The values of an enumeration read and written by their wire values: each such enumeration
// specialises it with `static constexpr const char* enumName` and `static constexpr std::array
// entries` (one EnumEntry a value), and so gets its codec, its JSON reading and writing in the
// record field tables, and its text form (enumText) from that one list.
template <typename E>
struct EnumTraits;

template <typename E>
concept ListedEnum = std::is_enum_v<E> && requires {
  EnumTraits<E>::entries;
};

template <typename E, typename Traits = EnumTraits<E>>
struct EnumCodec {
  static QString wireValue(E value) {
    for (const auto& entry : Traits::entries) {
      if (entry.value == value) {
        return QString::fromLatin1(entry.wire);
      }
    }
    return {};
  }
  static QString text(E value) {
    for (const auto& entry : Traits::entries) {
      if (entry.value == value) {
        return QLatin1String(Traits::enumName) + QLatin1Char('.') + QLatin1String(entry.name);
      }
    }
    return QLatin1String(Traits::enumName) + QStringLiteral(".?");
  }
  // The value whose wire text is exactly `wire`; fails with EnumValueError naming the text and the
  // supported values.
  static E parse(const QString& wire) {
    QStringList supported;
    for (const auto& entry : Traits::entries) {
      if (wire == QLatin1String(entry.wire)) {
        return entry.value;
      }
      supported << QLatin1String(entry.wire);
    }
    throw EnumValueError(QStringLiteral("Invalid argument: \"%1\" is not a %2 value; supported values: %3")
                             .arg(wire, QLatin1String(Traits::enumName), supported.join(QStringLiteral(", "))));
  }
  static E read(const QJsonValue& value, const QString& at) {
    if (!value.isString()) {
      json::wrongKind(at, "a string", value);
    }
    return parse(value.toString());
  }
  static QJsonValue write(E value) { return QJsonValue(wireValue(value)); }
};

// "OrderStatus.paymentPending".
template <ListedEnum E>
QString enumText(E value) {
  return EnumCodec<E>::text(value);
}

}  // namespace velto

namespace velto::json {
template <ListedEnum E>
struct Codec<E> : EnumCodec<E> {};
}  // namespace velto::json
