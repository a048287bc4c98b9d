#pragma once

#include <QString>

namespace velto {

// Replaces bearer tokens, token-like strings (JWTs) and credential fields ("password": …,
// accessToken=…) by "[redacted]". Every text that leaves the process or reaches the developer log
// from a failure passes through it (telemetry spans, unhandled-error reports).
QString redactSecrets(QString text);

}  // namespace velto
