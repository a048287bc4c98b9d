#pragma once

#include "core/utils/app_error.h"

#include <QString>

#include <stdexcept>

namespace velto {

// A failure whose message is already fit to show the user. It keeps the kind and code of the
// failure it was worded from (a network failure stays a network failure), or none.
class AppException : public std::runtime_error, public TypedError {
 public:
  explicit AppException(const QString& message, ErrorClass origin = {})
      : std::runtime_error(message.toStdString()), m_message(message), m_origin(std::move(origin)) {}
  const QString& message() const { return m_message; }
  ErrorKind kind() const override { return m_origin.kind; }
  QString code() const override { return m_origin.code; }

 private:
  QString m_message;
  ErrorClass m_origin;
};

}  // namespace velto
