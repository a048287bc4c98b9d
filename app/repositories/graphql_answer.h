#pragma once

#include "core/utils/app_exception.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velto {

// The root field `field` of a GraphQL answer's data as an object. Anything else (no data, the
// field absent or null or of another kind) fails with AppException(failure), the operation's own
// message.
inline QJsonObject answerObject(const std::optional<QJsonObject>& data, const QString& field, const QString& failure) {
  const QJsonValue value = data ? data->value(field) : QJsonValue();
  if (!value.isObject()) {
    throw AppException(failure);
  }
  return value.toObject();
}

}  // namespace velto
