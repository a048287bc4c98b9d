#include "core/utils/redact.h"

#include <QRegularExpression>

namespace velto {

QString redactSecrets(QString text) {
  static const QRegularExpression bearer(QStringLiteral("(?i)(bearer\\s+)[^\\s\"',;]+"));
  static const QRegularExpression jwt(QStringLiteral("eyJ[A-Za-z0-9_-]*\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+"));
  static const QRegularExpression field(
      QStringLiteral("(?i)(\"?\\b(?:authorization|access_?token|refresh_?token|password|secret|device_?secret|api_?key|"
                     "cbms_?password)\"?\\s*[:=]\\s*\"?)(?!\\[redacted\\])[^\\s\",}]+"));
  text.replace(bearer, QStringLiteral("\\1[redacted]"));
  text.replace(jwt, QStringLiteral("[redacted]"));
  text.replace(field, QStringLiteral("\\1[redacted]"));
  return text;
}

}  // namespace velto
