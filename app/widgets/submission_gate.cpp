/*
 * Keeps one busy flag that begin() raises and end() lowers, each updating the driven buttons
 * before it announces the change.
 */
#include "widgets/submission_gate.h"

#include "widgets/primary_button.h"

namespace velto {

SubmissionGate::SubmissionGate(QObject* parent) : QObject(parent) {}

bool SubmissionGate::begin() {
  if (m_busy) {
    return false;
  }
  m_busy = true;
  show();
  Q_EMIT busyChanged(true);
  return true;
}

void SubmissionGate::end() {
  if (!m_busy) {
    return;
  }
  m_busy = false;
  show();
  Q_EMIT busyChanged(false);
}

void SubmissionGate::drive(PrimaryButton* button) {
  // Buttons destroyed since the last call have turned into null pointers; they are dropped here.
  m_buttons.removeAll(nullptr);
  if (button && !m_buttons.contains(button)) {
    m_buttons.append(button);
  }
  show();
}

void SubmissionGate::show() {
  for (const QPointer<PrimaryButton>& button : m_buttons) {
    if (button) {
      button->setLoading(m_busy);
    }
  }
}

}  // namespace velto
