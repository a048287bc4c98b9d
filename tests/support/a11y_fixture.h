#pragma once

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

// Roles of objects a user acts on. Scroll bars are left out: the keyboard scrolls by moving the
// focus, as on every desktop.
inline bool isControlRole(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::Link:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ListItem:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
      return true;
    default:
      return false;
  }
}

// What assistive technology finds in a window: every object on show, depth first, as the
// desktop's accessibility interface walks it.
struct AccessibleTree {
  QList<QAccessibleInterface*> nodes;

  explicit AccessibleTree(QWidget* window) { walk(QAccessible::queryAccessibleInterface(window)); }

  void walk(QAccessibleInterface* node) {
    if (!node || !node->isValid() || node->state().invisible) {
      return;
    }
    nodes << node;
    for (int i = 0; i < node->childCount(); ++i) {
      walk(node->child(i));
    }
  }

  // Objects a user can act on now: a control role, or keyboard focus; not disabled.
  QList<QAccessibleInterface*> interactive() const {
    QList<QAccessibleInterface*> result;
    for (QAccessibleInterface* node : nodes) {
      if (node->state().disabled) {
        continue;
      }
      if (isControlRole(node->role()) || (node->state().focusable && node->role() != QAccessible::ScrollBar)) {
        result << node;
      }
    }
    return result;
  }

  QAccessibleInterface* find(QAccessible::Role role, const QString& name) const {
    for (QAccessibleInterface* node : nodes) {
      if (node->role() == role && node->text(QAccessible::Name) == name) {
        return node;
      }
    }
    return nullptr;
  }
  QAccessibleInterface* find(const QString& name) const {
    for (QAccessibleInterface* node : nodes) {
      if (node->text(QAccessible::Name) == name) {
        return node;
      }
    }
    return nullptr;
  }
};

inline QString describe(QAccessibleInterface* node) {
  return QStringLiteral("%1 \"%2\" (%3 %4)")
      .arg(int(node->role()))
      .arg(node->text(QAccessible::Name),
           node->object() ? QString::fromLatin1(node->object()->metaObject()->className()) : QString(),
           node->object() ? node->object()->objectName() : QString());
}

// Every interactive object has a name, a role and at least one action; a control's action is
// "press" or "toggle" (a field's is taking the focus). Empty when all is well, else what is wrong.
inline QStringList accessibilityFaults(const AccessibleTree& tree) {
  QStringList faults;
  for (QAccessibleInterface* node : tree.interactive()) {
    if (node->text(QAccessible::Name).trimmed().isEmpty()) {
      faults << QStringLiteral("no name: ") + describe(node);
    }
    if (node->role() == QAccessible::NoRole || node->role() == QAccessible::Client) {
      faults << QStringLiteral("no role: ") + describe(node);
    }
    QAccessibleActionInterface* actions = node->actionInterface();
    const QStringList names = actions ? actions->actionNames() : QStringList();
    if (names.isEmpty()) {
      faults << QStringLiteral("no action: ") + describe(node);
    } else if (isControlRole(node->role()) && node->role() != QAccessible::EditableText &&
               !names.contains(QAccessibleActionInterface::pressAction()) &&
               !names.contains(QAccessibleActionInterface::toggleAction())) {
      faults << QStringLiteral("no press or toggle: ") + describe(node) + QStringLiteral(" ") + names.join(',');
    }
    if (!node->state().focusable) {
      faults << QStringLiteral("not focusable: ") + describe(node);
    }
  }
  return faults;
}

// The names of the interactive objects, in the order of the tree.
inline QStringList interactiveNames(const AccessibleTree& tree) {
  QStringList names;
  for (QAccessibleInterface* node : tree.interactive()) {
    names << node->text(QAccessible::Name);
  }
  return names;
}

// The accessible name of whatever has the keyboard focus.
inline QString focusedName() {
  QWidget* focused = QApplication::focusWidget();
  if (!focused) {
    return QStringLiteral("<nothing>");
  }
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(focused);
  return node ? node->text(QAccessible::Name) : focused->objectName();
}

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
