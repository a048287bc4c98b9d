/*
 * Lists the outcomes SocketBloc reports for its last event. Only the error carries data, so two
 * values of any other alternative are equal. The free toString forwards to the held alternative,
 * which means that a new one must have its own toString to compile.
 */
#pragma once

#include <QString>

#include <variant>

namespace velto {

struct SocketInitial {
  bool operator==(const SocketInitial&) const = default;
  QString toString() const { return QStringLiteral("SocketState.initial()"); }
};

struct SocketConnecting {
  bool operator==(const SocketConnecting&) const = default;
  QString toString() const { return QStringLiteral("SocketState.connecting()"); }
};

// The service's start or restart finished (also offline, where no websocket exists yet).
struct SocketConnected {
  bool operator==(const SocketConnected&) const = default;
  QString toString() const { return QStringLiteral("SocketState.connected()"); }
};

struct SocketDisconnected {
  bool operator==(const SocketDisconnected&) const = default;
  QString toString() const { return QStringLiteral("SocketState.disconnected()"); }
};

struct SocketError {
  // Produced by SocketBloc::describe: the formatter's sentence, or the caller's fallback when no
  // formatter was given.
  QString message;
  bool operator==(const SocketError&) const = default;
  QString toString() const { return QStringLiteral("SocketState.error(message: %1)").arg(message); }
};

using SocketState = std::variant<SocketInitial, SocketConnecting, SocketConnected, SocketDisconnected, SocketError>;

inline QString toString(const SocketState& state) {
  return std::visit([](const auto& value) { return value.toString(); }, state);
}

}  // namespace velto
