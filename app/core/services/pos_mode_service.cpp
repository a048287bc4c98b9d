/*
 * Keeps the mode flag and the signed-in staff member in memory, signals changes to both, and hands
 * a changed flag to a writer that runs on its own.
 */
#include "core/services/pos_mode_service.h"

#include "core/logging/log_categories.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"

namespace velto {

PosModeService::PosModeService(QObject* parent) : QObject(parent) {}

PosModeService& PosModeService::instance() {
  // Never destroyed: it lives until the process ends.
  static auto* service = new PosModeService();
  return *service;
}

namespace {
QCoro::Task<> storePosModeFlag(PosModeService::FlagWriter writer, bool on) {
  try {
    // Nothing awaits this detached write, so its failure has to end here, in the log.
    co_await writer(on);
  } catch (const std::exception& error) {
    qCWarning(lcPosSession).noquote() << "the POS-mode flag could not be stored:" << ErrorHandler::forLog(error);
  }
}
}  // namespace

void PosModeService::togglePosMode(bool on) {
  const bool changed = m_isPosMode != on;
  m_isPosMode = on;
  if (changed && m_flagWriter) {
    detach(storePosModeFlag(m_flagWriter, on), QStringLiteral("PosModeService.togglePosMode"));
  }
  // Runs even if the mode was already off, and before isPosModeChanged, so that signal's listeners
  // find no staff member.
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
