#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace velto::json {

// A record could not be read from JSON: a required field is missing or of another kind. The
// message is technical; state holders show their own sentence instead.
class ReadError : public std::runtime_error {
 public:
  explicit ReadError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Any JSON number, truncated to an integer (12.0 reads as 12).
inline qint64 requireInt(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isDouble()) {
    throw ReadError(QStringLiteral("Expected a number for \"%1\"").arg(key));
  }
  return static_cast<qint64>(value.toDouble());
}

inline std::optional<qint64> optionalInt(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  if (!value.isDouble()) {
    throw ReadError(QStringLiteral("Expected a number or null for \"%1\"").arg(key));
  }
  return static_cast<qint64>(value.toDouble());
}

inline std::optional<double> optionalDouble(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  if (!value.isDouble()) {
    throw ReadError(QStringLiteral("Expected a number or null for \"%1\"").arg(key));
  }
  return value.toDouble();
}

inline QString requireString(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isString()) {
    throw ReadError(QStringLiteral("Expected a text for \"%1\"").arg(key));
  }
  return value.toString();
}

inline std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  if (!value.isString()) {
    throw ReadError(QStringLiteral("Expected a text or null for \"%1\"").arg(key));
  }
  return value.toString();
}

inline bool requireBool(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isBool()) {
    throw ReadError(QStringLiteral("Expected a boolean for \"%1\"").arg(key));
  }
  return value.toBool();
}

// A list of texts; absent or null gives an empty list; every element must be text.
inline QStringList stringList(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isUndefined() || value.isNull()) {
    return {};
  }
  if (!value.isArray()) {
    throw ReadError(QStringLiteral("Expected a list for \"%1\"").arg(key));
  }
  QStringList result;
  for (const QJsonValue& element : value.toArray()) {
    if (!element.isString()) {
      throw ReadError(QStringLiteral("Expected only texts in \"%1\"").arg(key));
    }
    result.append(element.toString());
  }
  return result;
}

inline QJsonValue orNull(const std::optional<QString>& value) { return value ? QJsonValue(*value) : QJsonValue(); }
inline QJsonValue orNull(const std::optional<qint64>& value) {
  return value ? QJsonValue(static_cast<double>(*value)) : QJsonValue();
}
inline QJsonValue orNull(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

// Text form helper: the value or "null".
inline QString show(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
inline QString show(const std::optional<qint64>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}
inline QString show(const std::optional<double>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

// The records of a JSON list, each read with T::fromJson; an element that is not an object fails
// with `notObject`.
template <typename T>
QList<T> readObjects(const QJsonArray& array, const QString& notObject) {
  QList<T> result;
  result.reserve(array.size());
  for (const QJsonValue& element : array) {
    if (!element.isObject()) {
      throw ReadError(notObject);
    }
    result.append(T::fromJson(element.toObject()));
  }
  return result;
}

}  // namespace velto::json
