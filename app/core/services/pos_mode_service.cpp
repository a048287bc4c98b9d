#include "core/services/pos_mode_service.h"

#include "core/utils/detach.h"

namespace velto {

PosModeService::PosModeService(QObject* parent) : QObject(parent) {}

PosModeService& PosModeService::instance() {
  // Never destroyed: it lives until the process ends.
  static auto* service = new PosModeService();
  return *service;
}

void PosModeService::togglePosMode(bool on) {
  const bool changed = m_isPosMode != on;
  m_isPosMode = on;
  if (m_flagWriter) {
    try {
      m_flagWriter(on);
    } catch (...) {
      reportCurrentException(QStringLiteral("PosModeService.togglePosMode"));
    }
  }
  if (!on) {
    setStaff(std::nullopt);
  }
  if (changed) {
    Q_EMIT isPosModeChanged(on);
  }
}

void PosModeService::setStaff(std::optional<UserModel> user) {
  if (m_currentStaff == user) {
    return;
  }
  m_currentStaff = std::move(user);
  Q_EMIT currentStaffChanged();
}

}  // namespace velto
