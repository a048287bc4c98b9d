/*
 * Records each snackbar as it is shown, by filtering the events of the whole application. The
 * application object must exist before the recorder is built and still exist when it is destroyed.
 */
#include "support/shown_messages.h"

#include <QCoreApplication>
#include <QEvent>

namespace velto::test {

ShownMessages::ShownMessages() { QCoreApplication::instance()->installEventFilter(this); }

ShownMessages::~ShownMessages() { QCoreApplication::instance()->removeEventFilter(this); }

QStringList ShownMessages::of(SnackbarType type) const {
  QStringList texts;
  for (const auto& [kind, text] : m_shown) {
    if (kind == type) {
      texts << text;
    }
  }
  return texts;
}

// Gives the messages in the order shown, such as "success: Saved | error: Offline".
QString ShownMessages::all() const {
  QStringList texts;
  for (const auto& [kind, text] : m_shown) {
    const char* name = kind == SnackbarType::success ? "success" : kind == SnackbarType::error ? "error" : "info";
    texts << QLatin1String(name) + QStringLiteral(": ") + text;
  }
  return texts.join(QStringLiteral(" | "));
}

bool ShownMessages::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (const auto* bar = qobject_cast<CustomSnackbar*>(watched)) {
      m_shown.append({bar->type(), bar->message()});
    }
  }
  // Returning false lets the event go on to its receiver.
  return false;
}

}  // namespace velto::test
