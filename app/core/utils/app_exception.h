#pragma once

#include <QString>

#include <stdexcept>

namespace velto {

// A failure whose message is already fit to show the user.
class AppException : public std::runtime_error {
 public:
  explicit AppException(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

}  // namespace velto
