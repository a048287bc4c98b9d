#pragma once

#include "models/user_model/user_model.h"

#include <qcoro/qcorotask.h>
#include <QObject>

#include <functional>
#include <optional>

namespace velto {

// The terminal's POS-mode flag and the staff member signed in on it. One instance lives for the
// whole process; the router's redirect, the drawer and the session-expired handling read it.
class PosModeService : public QObject {
  Q_OBJECT
 public:
  // Stores the flag; the service starts the write and does not wait for it.
  using FlagWriter = std::function<QCoro::Task<>(bool on)>;

  explicit PosModeService(QObject* parent = nullptr);

  // The process-wide instance, created at first access.
  static PosModeService& instance();

  bool isPosMode() const { return m_isPosMode; }
  const std::optional<UserModel>& currentStaff() const { return m_currentStaff; }

  // Sets the flag and, when it changes, tells the listeners and starts storing it (a value that did
  // not change was read from the store or written there by the step that set it); switched off, it
  // forgets the staff member. A failed write is logged: for this run the flag in memory holds, the
  // steps that must not lose the stored flag (switching the mode on, a staff log-in, leaving the
  // mode) write it themselves and wait for it, and the next start reads the flag as stored.
  void togglePosMode(bool on);
  void setStaff(std::optional<UserModel> user);

  // Start-up points this at the secure store's POS flag.
  void setFlagWriter(FlagWriter writer) { m_flagWriter = std::move(writer); }

 Q_SIGNALS:
  void isPosModeChanged(bool on);
  void currentStaffChanged();

 private:
  bool m_isPosMode = false;
  std::optional<UserModel> m_currentStaff;
  FlagWriter m_flagWriter;
};

}  // namespace velto
