#include "top_level_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>

namespace velto::runner {

namespace {
int g_liveWindowCount = 0;
}

class TopLevelWindow::NativeWindow : public QWidget {
 public:
  explicit NativeWindow(TopLevelWindow* owner) : m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DontShowOnScreen, false);
  }
  void detach() { m_owner = nullptr; }

 protected:
  bool event(QEvent* e) override {
    if (m_owner && m_owner->handleWindowEvent(e)) {
      return true;
    }
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (m_owner && m_owner->m_child) {
      m_owner->m_child->setGeometry(rect());
    }
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    focusChild();
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
      focusChild();
    }
  }

 private:
  // The keyboard belongs to the hosted view: the control that had the focus keeps it (Qt gives it
  // back on activation), be it inside the view or beside it in this window (a sheet the application
  // opened over the whole window); with none, the view's first control gets it, never the view's
  // bare surface nor the window's (nothing a user can act on or have read).
  void focusChild() {
    if (!m_owner || !m_owner->m_child) {
      return;
    }
    QWidget* child = m_owner->m_child;
    QWidget* focused = focusWidget();
    if (focused && focused != this && focused != child && isAncestorOf(focused)) {
      return;
    }
    for (QWidget* at = child->nextInFocusChain(); at && at != child; at = at->nextInFocusChain()) {
      if (child->isAncestorOf(at) && at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) &&
          !at->focusProxy()) {
        at->setFocus(Qt::TabFocusReason);
        return;
      }
    }
    child->setFocus();
  }

 private:
  TopLevelWindow* m_owner;
};

// The application's window is read as a frame named by its title, as desktop windows are.
QAccessibleInterface* TopLevelWindow::accessibleWindow(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<NativeWindow*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  return nullptr;
}

TopLevelWindow::TopLevelWindow() { ++g_liveWindowCount; }

TopLevelWindow::~TopLevelWindow() {
  --g_liveWindowCount;
  destroyNativeWindow();
}

int TopLevelWindow::liveWindowCount() { return g_liveWindowCount; }

bool TopLevelWindow::openWindow(const QString& title, QPoint origin, QSize size) {
  destroyNativeWindow();
  static const bool accessibleWindows = (QAccessible::installFactory(accessibleWindow), true);
  Q_UNUSED(accessibleWindows);
  auto* window = new NativeWindow(this);
  window->setWindowTitle(title);
  // Qt places and sizes top-level windows in logical pixels and applies the monitor's scale
  // itself, so the logical rectangle is given as is (the physical one is scaleToDpi's result).
  window->setGeometry(QRect(origin, size));
  window->move(origin);
  QObject::connect(window, &QObject::destroyed, window, [this, window] {
    if (m_window == nullptr || m_window == window) {
      onNativeDestroyed();
    }
  });
  m_window = window;
  applyTitleBarTheme(window);
  return afterOpen();
}

bool TopLevelWindow::showNormal() {
  if (!m_window) {
    return false;
  }
  m_window->showNormal();
  // Shown, the window takes the keyboard, as a window manager gives it to a new window; without
  // one (a bare X server, a kiosk) nothing else would, and no key would reach a control.
  m_window->activateWindow();
  return true;
}

void TopLevelWindow::onNativeDestroyed() {
  m_window = nullptr;
  beforeDestroy();
  if (m_quitOnDestroy) {
    QCoreApplication::exit(0);
  }
}

void TopLevelWindow::destroyNativeWindow() {
  beforeDestroy();
  if (m_window) {
    QWidget* window = m_window;
    static_cast<NativeWindow*>(window)->detach();
    m_window = nullptr;
    delete window;
  }
}

void TopLevelWindow::embedChild(QWidget* child) {
  m_child = child;
  if (!m_window || !child) {
    return;
  }
  child->setParent(m_window);
  child->setGeometry(m_window->rect());
  child->show();
  child->setFocus();
}

QRect TopLevelWindow::clientRect() const { return m_window ? m_window->rect() : QRect(); }

bool TopLevelWindow::handleWindowEvent(QEvent* event) {
  if (event->type() == QEvent::Close) {
    // Closing destroys the window (WA_DeleteOnClose); the destroyed signal ends the loop.
    return false;
  }
  return false;
}

std::optional<std::uint32_t> readAppsUseLightTheme() {
  const char* raw = std::getenv("VELTO_APPS_USE_LIGHT_THEME");
  if (!raw || !*raw) {
    return std::nullopt;
  }
  bool ok = false;
  const uint value = QByteArray(raw).toUInt(&ok);
  if (!ok) {
    return std::nullopt;
  }
  return value;
}

void applyTitleBarTheme(QWidget* window) {
  const auto dark = darkTitleBarFor(readAppsUseLightTheme());
  if (!dark || !window) {
    return;
  }
  window->setProperty("darkTitleBar", *dark);
}

}  // namespace velto::runner
