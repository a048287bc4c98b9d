#pragma once

#include "engine/messenger.h"
#include "engine/whole_number.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <optional>

// Reading of a method's argument map, shared by the plugins. Every reader throws a ChannelError with
// the code "bad-arguments" naming the offending key, so a caller learns what it sent wrong.
namespace velto::plugins::args {

inline engine::ChannelError badArguments(const QString& message) {
  return engine::ChannelError(QStringLiteral("bad-arguments"), message);
}

// The argument map; an absent argument (null) reads as an empty map.
inline QVariantMap map(const QVariant& arguments) {
  if (arguments.isNull() || !arguments.isValid()) {
    return {};
  }
  if (arguments.typeId() != QMetaType::QVariantMap) {
    throw badArguments(QStringLiteral("The arguments must be a map."));
  }
  return arguments.toMap();
}

inline bool isAbsent(const QVariant& value) { return !value.isValid() || value.isNull(); }

inline bool isText(const QVariant& value) {
  return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// A text value; absent or null gives std::nullopt.
inline std::optional<QString> optionalString(const QVariantMap& arguments, const QString& key) {
  const QVariant value = arguments.value(key);
  if (isAbsent(value)) {
    return std::nullopt;
  }
  if (value.typeId() != QMetaType::QString) {
    throw badArguments(QStringLiteral("The argument \"%1\" must be a text.").arg(key));
  }
  return value.toString();
}

inline QString requireString(const QVariantMap& arguments, const QString& key) {
  const std::optional<QString> value = optionalString(arguments, key);
  if (!value) {
    throw badArguments(QStringLiteral("The argument \"%1\" is required.").arg(key));
  }
  return *value;
}

// A whole number (integers, or a double without a fraction); absent gives std::nullopt.
inline std::optional<qint64> optionalInteger(const QVariantMap& arguments, const QString& key) {
  const QVariant value = arguments.value(key);
  if (isAbsent(value)) {
    return std::nullopt;
  }
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
      return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      if (value.toULongLong() <= static_cast<quint64>(std::numeric_limits<qint64>::max())) {
        return value.toLongLong();
      }
      break;
    case QMetaType::Double:
      if (const std::optional<qint64> whole = numbers::wholeNumber<qint64>(value.toDouble())) {
        return whole;
      }
      break;
    default:
      break;
  }
  throw badArguments(QStringLiteral("The argument \"%1\" must be a whole number.").arg(key));
}

inline std::optional<bool> optionalBool(const QVariantMap& arguments, const QString& key) {
  const QVariant value = arguments.value(key);
  if (isAbsent(value)) {
    return std::nullopt;
  }
  if (value.typeId() != QMetaType::Bool) {
    throw badArguments(QStringLiteral("The argument \"%1\" must be true or false.").arg(key));
  }
  return value.toBool();
}

// A list of texts; absent gives an empty list.
inline QStringList stringList(const QVariantMap& arguments, const QString& key) {
  const QVariant value = arguments.value(key);
  if (isAbsent(value)) {
    return {};
  }
  if (value.typeId() == QMetaType::QStringList) {
    return value.toStringList();
  }
  if (value.typeId() != QMetaType::QVariantList) {
    throw badArguments(QStringLiteral("The argument \"%1\" must be a list of texts.").arg(key));
  }
  QStringList result;
  for (const QVariant& item : value.toList()) {
    if (item.typeId() != QMetaType::QString) {
      throw badArguments(QStringLiteral("The argument \"%1\" must be a list of texts.").arg(key));
    }
    result.append(item.toString());
  }
  return result;
}

}  // namespace velto::plugins::args
