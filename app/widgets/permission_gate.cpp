/*
 * Disables a control for input without changing how it looks. `update` turns the source's answer
 * into `m_granted`, and the rest follows from that flag. Pointer input is caught by a `Shield`
 * laid over the control, which opens the dialog on release, while the event filter swallows
 * keyboard input and focus for the control and its descendants.
 */
#include "widgets/permission_gate.h"

#include "widgets/permission_dialog.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velto {

namespace {
// Catches every click over the refused control, transparent parts included.
class Shield : public QWidget {
 public:
  explicit Shield(PermissionGate* gate) : QWidget(gate), m_gate(gate) {
    setObjectName(QStringLiteral("permissionShield"));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::ForbiddenCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  // Having accepted the press, the shield gets the release even when the pointer has left it, so
  // dragging off cancels. The mouse button is not checked: a right click is explained too.
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (rect().contains(event->position().toPoint())) {
      PermissionDialog::show(m_gate);
      Q_EMIT m_gate->refused();
    }
  }
  // Accepted so that a scrolling parent does not move while the pointer is over the refused
  // control.
  void wheelEvent(QWheelEvent* event) override { event->accept(); }

 private:
  PermissionGate* m_gate;
};

bool isInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}
}  // namespace

PermissionGate::PermissionGate(PermissionSource& source, AppPermission permission, QWidget* child, QWidget* parent)
    : QWidget(parent),
      m_source(&source),
      m_changes(&source.permissionChanges()),
      m_permission(permission),
      m_child(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  watch(child);
  m_shield = new Shield(this);
  // The shield has to exist before `update` can run, since `update` uses it unconditionally.
  connect(m_changes.data(), &BlocBase::stateChanged, this, &PermissionGate::update);
  update();
}

// Event filters are not inherited by children, so each descendant gets its own. Installing the
// same filter again only moves it, so watching a widget twice does not filter it twice.
void PermissionGate::watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* descendant : widget->findChildren<QWidget*>()) {
    descendant->installEventFilter(this);
  }
}

// Hides `QWidget::update()`: calling it on a gate re-evaluates the permission and does not just
// request a repaint.
void PermissionGate::update() {
  // `m_changes` is tested first, so `m_source` is not used once its state holder is gone.
  m_granted = m_changes && m_source->grants(m_permission);
  if (m_child) {
    // Pointer input goes past the control to the shield; keyboard input is filtered below.
    m_child->setAttribute(Qt::WA_TransparentForMouseEvents, !m_granted);
    if (!m_granted && m_child->isAncestorOf(QApplication::focusWidget())) {
      m_child->clearFocus();
      if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
      }
    }
  }
  // The shield is outside the layout, so its geometry is set here and again on each resize.
  m_shield->setGeometry(rect());
  m_shield->setVisible(!m_granted);
  if (!m_granted) {
    m_shield->raise();
  }
}

bool PermissionGate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    // Widgets added to the control later would otherwise escape the filter.
    if (auto* added = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
      watch(added);
    }
  }
  if (!m_granted && isInputEvent(event->type())) {
    // A refused control takes no input at all, keyboard included.
    return true;
  }
  if (!m_granted && event->type() == QEvent::FocusIn) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
      widget->clearFocus();
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void PermissionGate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_shield->setGeometry(rect());
}

}  // namespace velto
