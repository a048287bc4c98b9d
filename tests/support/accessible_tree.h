#pragma once

#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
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

// The accessible description of whatever has the keyboard focus: what a screen reader reads after
// its name (a field's error, say).
inline QString focusedDescription() {
  QWidget* focused = QApplication::focusWidget();
  QAccessibleInterface* node = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
  return node ? node->text(QAccessible::Description) : QString();
}

}  // namespace velto::test
