#pragma once

#include <QObject>

namespace velto {

// The application's lifecycle as observers see it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// Where lifecycle observers listen. The window layer feeds it from the platform's application
// state; state holders connect to `stateChanged` and disconnect when they close.
class AppLifecycle : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  AppLifecycleState state() const { return m_state; }
  void setState(AppLifecycleState state) {
    if (state == m_state) {
      return;
    }
    m_state = state;
    Q_EMIT stateChanged(state);
  }

 Q_SIGNALS:
  void stateChanged(velto::AppLifecycleState state);

 private:
  AppLifecycleState m_state = AppLifecycleState::resumed;
};

}  // namespace velto
