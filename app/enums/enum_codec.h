#pragma once

// Reading and writing enumerations by their exact wire values. Each enumeration lists its values once
// (value, wire text, name) and gets its JSON codec for the record field tables from that list.

#include "core/json/json_fields.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>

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

// `Traits` provides `static constexpr const char* enumName` and `static constexpr std::array entries`.
template <typename E, typename Traits>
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

}  // namespace velto
