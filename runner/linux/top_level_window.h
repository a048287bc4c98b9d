#pragma once

#include "common/window_geometry.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QAccessibleInterface;

namespace velto::runner {

// The runner's top-level window on Qt: the same life as the Windows one. It opens hidden at a
// position and size given in logical pixels, keeps one child filling its client area, applies the
// title-bar theme, and offers the virtual hooks the view host overrides.
class TopLevelWindow {
 public:
  TopLevelWindow();
  virtual ~TopLevelWindow();
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;

  // Opens the native window (hidden). True when it exists and AfterOpen succeeded.
  bool openWindow(const QString& title, QPoint origin, QSize size);
  bool showNormal();
  void destroyNativeWindow();
  void embedChild(QWidget* child);
  QRect clientRect() const;
  void setQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

  QWidget* nativeWindow() const { return m_window; }
  QWidget* childWindow() const { return m_child; }
  static int liveWindowCount();

 protected:
  // Every event of the native window passes here first; return true when handled.
  virtual bool handleWindowEvent(QEvent* event);
  virtual bool afterOpen() { return true; }
  virtual void beforeDestroy() {}

 private:
  class NativeWindow;
  static QAccessibleInterface* accessibleWindow(const QString& className, QObject* object);
  void onNativeDestroyed();

  bool m_quitOnDestroy = false;
  QPointer<QWidget> m_window;
  QPointer<QWidget> m_child;
};

// Reads the light-theme value from the environment variable VELTO_APPS_USE_LIGHT_THEME (a
// non-negative integer), this platform's stand-in for the user's app-theme setting.
std::optional<std::uint32_t> readAppsUseLightTheme();
// Applies the title-bar rule to a window (a dynamic property "darkTitleBar" and the palette
// hint the window manager reads).
void applyTitleBarTheme(QWidget* window);

}  // namespace velto::runner
