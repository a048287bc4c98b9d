#pragma once

#include "support/accessible_tree.h"
#include "support/picture.h"
#include "widgets/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace velto::test {

// Presses Tab (on whatever has the focus, as the keyboard does) until the focus comes back where
// it first landed; gives the names of the widgets it visited, in order.
inline QStringList tabCycle(QWidget* window, int limit = 120) {
  QList<QWidget*> visited;
  QStringList names;
  for (int i = 0; i < limit; ++i) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (!now || visited.contains(now)) {
      break;
    }
    visited << now;
    names << focusedName();
  }
  return names;
}

// `cycle` turned to start where `expected` starts (Tab may begin anywhere in the cycle).
inline QStringList rotatedTo(QStringList cycle, const QString& first) {
  const qsizetype at = cycle.indexOf(first);
  if (at > 0) {
    cycle = cycle.mid(at) + cycle.mid(0, at);
  }
  return cycle;
}

inline void activate(QWidget& window) {
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

inline QString a11yOutputDir() {
  QString root = qEnvironmentVariable("VELTO_TEST_OUTPUT");
  if (root.isEmpty()) {
    root = QDir::temp().filePath(QStringLiteral("velto-test-output"));
  }
  QDir dir(root);
  dir.mkpath(QStringLiteral("a11y"));
  return dir.filePath(QStringLiteral("a11y"));
}

inline void savePicture(QWidget& window, const QString& name) {
  QApplication::processEvents();
  const QPixmap picture = window.grab();
  QVERIFY(!picture.isNull());
  if (test::picturesWanted()) {
    QVERIFY(picture.save(QDir(a11yOutputDir()).filePath(name)));
  }
}

// Collects the accessibility events the kit sends while it lives.
class AccessibilityEvents {
 public:
  struct Seen {
    QAccessible::Event type;
    QPointer<QObject> object;
    QString name;
  };
  AccessibilityEvents() {
    m_previous = a11y::setEventListener([this](QAccessibleEvent* event) {
      QAccessibleInterface* node = event->accessibleInterface();
      seen << Seen{event->type(), event->object(), node ? node->text(QAccessible::Name) : QString()};
    });
  }
  ~AccessibilityEvents() { a11y::setEventListener(std::move(m_previous)); }
  AccessibilityEvents(const AccessibilityEvents&) = delete;
  AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;
  QList<Seen> seen;

  bool has(QAccessible::Event type, QObject* object, const QString& name) const {
    for (const Seen& event : seen) {
      if (event.type == type && event.object == object && event.name == name) {
        return true;
      }
    }
    return false;
  }

 private:
  a11y::EventListener m_previous;
};

}  // namespace velto::test
