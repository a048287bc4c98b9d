#include "core/services/notification_service.h"

namespace velto {

QCoro::Task<std::optional<QString>> NotificationService::getFCMToken() { co_return std::nullopt; }

}  // namespace velto
