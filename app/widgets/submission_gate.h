#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

namespace velto {

class PrimaryButton;

// One submission at a time for a form that sends a mutation. A submission starts with begin(),
// which admits it only while none is under way, so a second Enter in the same turn, a second
// confirmation dialog or a second confirm is dropped there, before anything is opened or sent. The
// form ends the submission once its outcome is known: on a failure (or when the user backs out) it
// can be sent again; after a success the form closes and the submission is never ended. The buttons
// the gate drives show their spinner and ignore presses while one is under way.
class SubmissionGate : public QObject {
  Q_OBJECT
 public:
  // One attempt at submitting, for a handler with early returns (checks, a connectivity wait): it
  // ends the submission when it goes out of scope, unless kept once the request went out (the form
  // then ends it with the outcome). False when another submission is under way.
  class Attempt {
   public:
    explicit Attempt(SubmissionGate* gate) : m_gate(gate && gate->begin() ? gate : nullptr) {}
    ~Attempt() {
      if (m_gate) {
        m_gate->end();
      }
    }
    Attempt(Attempt&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;
    Attempt& operator=(Attempt&&) = delete;
    explicit operator bool() const { return !m_gate.isNull(); }
    void keep() { m_gate = nullptr; }

   private:
    QPointer<SubmissionGate> m_gate;
  };

  explicit SubmissionGate(QObject* parent = nullptr);

  // True, and under way from now on, when no submission is under way; false otherwise.
  bool begin();
  // The submission under way is over (nothing happens when none is).
  void end();
  bool busy() const { return m_busy; }
  // `button` shows the gate's state from now on (loading while busy).
  void drive(PrimaryButton* button);
  Attempt attempt() { return Attempt(this); }

 Q_SIGNALS:
  void busyChanged(bool busy);

 private:
  void show();

  bool m_busy = false;
  QList<QPointer<PrimaryButton>> m_buttons;
};

}  // namespace velto
