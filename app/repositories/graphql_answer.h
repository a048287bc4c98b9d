#pragma once

#include "core/json/json_fields.h"
#include "core/utils/app_exception.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// The root field `field` of a GraphQL answer's data; undefined when there is no data.
inline QJsonValue answerField(const std::optional<QJsonObject>& data, const QString& field) {
  return data ? data->value(field) : QJsonValue();
}

// The root field `field` of a GraphQL answer's data as an object. Anything else (no data, the
// field absent or null or of another kind) fails with AppException(failure), the operation's own
// message.
inline QJsonObject answerObject(const std::optional<QJsonObject>& data, const QString& field, const QString& failure) {
  const QJsonValue value = answerField(data, field);
  if (!value.isObject()) {
    throw AppException(failure);
  }
  return value.toObject();
}

// The root field `field` of a GraphQL answer's data read as T. No data, or the field absent or null,
// fails with AppException(failure), the operation's own message; a value T cannot read fails as the
// JSON readers do (json::JsonTypeError).
template <typename T>
T answerValue(const std::optional<QJsonObject>& data, const QString& field, const QString& failure) {
  const QJsonValue value = answerField(data, field);
  if (value.isUndefined() || value.isNull()) {
    throw AppException(failure);
  }
  return json::readValue<T>(value, field);
}

// The root field `field` of a GraphQL answer's data read as a list of T. No data, or the field absent
// or null, reads as empty; anything but a list of values T can read fails as the JSON readers do
// (json::JsonTypeError).
template <typename T>
QList<T> answerList(const std::optional<QJsonObject>& data, const QString& field) {
  return json::readList<T>(answerField(data, field), field);
}

// The records of a list answer read leniently: the object elements of the root field `field`'s
// array, in order, each read by T::fromJson; elements of another kind are skipped. No data, or the
// field absent or not an array, reads as empty. A record T::fromJson cannot read fails as it does.
template <typename T>
QList<T> answerRecords(const std::optional<QJsonObject>& data, const QString& field) {
  QList<T> records;
  const QJsonValue list = answerField(data, field);
  if (!list.isArray()) {
    return records;
  }
  for (const QJsonValue& element : list.toArray()) {
    if (element.isObject()) {
      records.append(T::fromJson(element.toObject()));
    }
  }
  return records;
}

}  // namespace velto
