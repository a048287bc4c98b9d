#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include <optional>

namespace velto {

// Process-wide notification operations without instances.
class NotificationService {
 public:
  // The push-messaging token of this device. The desktop has no push messaging, so there is never
  // a token; live notifications arrive over the websocket instead. Never fails.
  static QCoro::Task<std::optional<QString>> getFCMToken();
};

}  // namespace velto
