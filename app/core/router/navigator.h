#pragma once

#include "core/router/app_context.h"
#include "core/router/route_state.h"
#include "core/router/routes.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <functional>
#include <memory>

class QWidget;

namespace velto {

// What screens and the kit navigate with: every navigation is by path with one optional argument
// and passes the access redirect first. The application's router implements it; a screen reaches
// it through its AppContext.
class Navigator : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Replaces the whole stack with the location.
  virtual void go(const QString& location, std::any extra = {}) = 0;
  // Puts the location on top of the current page (inside the shell for a shell route).
  virtual void push(const QString& location, std::any extra = {}) = 0;
  // Pushes, and completes with what the page is popped with (nothing when it is replaced).
  virtual QCoro::Task<std::any> pushForResult(QString location, std::any extra = {}) = 0;
  // Removes the top page, handing `result` to whoever pushed it. Nothing happens on the last page.
  virtual void pop(std::any result = {}) = 0;
  virtual bool canPop() const = 0;
  // Asks the exit guards of the pages that go(location) would remove, as go() asks them, without
  // going anywhere: true when every one lets its page leave. A guard that lets go has done its
  // leaving already, so the go() that follows leaves at once. For a screen that must know the
  // answer before it changes anything on the way.
  virtual QCoro::Task<bool> confirmGo(QString location) = 0;
  // The location of the page on top.
  virtual QString location() const = 0;
  // Whether a screen is attached to the route of `path`: a destination without one is not offered.
  virtual bool hasScreen(const QString& path) const = 0;

  // The widget that shows the current page, and where full-window dialogs are parented.
  virtual QWidget* view() const = 0;
  virtual QWidget* navigatorWidget() const = 0;

 Q_SIGNALS:
  void locationChanged(const QString& location);
};

}  // namespace velto
