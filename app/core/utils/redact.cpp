#include "core/utils/redact.h"

#include <QRegularExpression>

namespace velto {

QString redactSecrets(QString text) {
  static const QRegularExpression bearer(QStringLiteral("(?i)(bearer\\s+)[^\\s\"',;]+"));
  static const QRegularExpression jwt(QStringLiteral("eyJ[A-Za-z0-9_-]*\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+"));
  // A credential field as JSON, JSON inside a JSON string (escaped quotes), a GraphQL argument or a
  // form/query pair. Names ending in a credential word count whatever their prefix ("newPassword",
  // "staff_password", "cbmsPassword"); one-time codes go by their exact names. A quoted value is
  // replaced whole, spaces and escaped quotes included.
  static const QRegularExpression field(QStringLiteral(
      "(?i)((?:\\\\?\")?\\b(?:[a-z0-9_]*(?:password|passwd|secret|token|authorization|api_?key)|otp|code|pin)"
      "(?:\\\\?\")?\\s*[:=]\\s*)"
      "(?!\\[redacted\\]|\\\\?\"\\[redacted\\])"
      "(?:\\\\\"(?:[^\"\\\\]|\\\\(?!\"))*\\\\\"|\"(?:[^\"\\\\]|\\\\.)*\"|[^\\s\",}&;\\\\]+)"));
  text.replace(bearer, QStringLiteral("\\1[redacted]"));
  text.replace(jwt, QStringLiteral("[redacted]"));
  text.replace(field, QStringLiteral("\\1[redacted]"));
  return text;
}

}  // namespace velto
