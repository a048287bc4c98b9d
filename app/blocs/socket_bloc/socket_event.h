#pragma once

#include <QString>

#include <variant>

namespace velto {

// The user signed in: start the websocket.
struct SocketConnect {
  bool operator==(const SocketConnect&) const = default;
  QString toString() const { return QStringLiteral("SocketEvent.connect()"); }
};

// The user signed out: stop the websocket.
struct SocketDisconnect {
  bool operator==(const SocketDisconnect&) const = default;
  QString toString() const { return QStringLiteral("SocketEvent.disconnect()"); }
};

// The application went to the background or came back.
struct SocketAppLifecycleChanged {
  bool isBackground = false;
  bool operator==(const SocketAppLifecycleChanged&) const = default;
  QString toString() const {
    return QStringLiteral("SocketEvent.appLifecycleChanged(isBackground: %1)")
        .arg(isBackground ? QStringLiteral("true") : QStringLiteral("false"));
  }
};

using SocketEvent = std::variant<SocketConnect, SocketDisconnect, SocketAppLifecycleChanged>;

inline QString toString(const SocketEvent& event) {
  return std::visit([](const auto& value) { return value.toString(); }, event);
}

}  // namespace velto
