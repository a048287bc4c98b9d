#pragma once

#include "models/user_model/user_model.h"

#include <QObject>

#include <functional>
#include <optional>

namespace velto {

// The terminal's POS-mode flag and the staff member signed in on it. One instance lives for the
// whole process; the router's redirect, the drawer and the session-expired handling read it.
class PosModeService : public QObject {
  Q_OBJECT
 public:
  // Persists the flag; must only start the write and return at once.
  using FlagWriter = std::function<void(bool on)>;

  explicit PosModeService(QObject* parent = nullptr);

  // The process-wide instance, created at first access.
  static PosModeService& instance();

  bool isPosMode() const { return m_isPosMode; }
  const std::optional<UserModel>& currentStaff() const { return m_currentStaff; }

  // Sets the flag (listeners hear of it only when it changes), starts storing it, and when it is
  // switched off forgets the staff member.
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
