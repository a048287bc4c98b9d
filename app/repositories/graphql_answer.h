#pragma once

#include "core/json/json_fields.h"
#include "core/utils/app_exception.h"

#include <QJsonObject>
#include <QJsonValue>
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

}  // namespace velto
