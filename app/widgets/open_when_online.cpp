/*
 * Waits for the connectivity check, then pushes the location only if the screen still exists and
 * is visible.
 */
#include "widgets/open_when_online.h"

#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "widgets/catalogue_ui.h"

namespace velto::kit {

// `context` is held by reference, so it must outlive the wait.
QCoro::Task<> openWhenOnline(AppContext& context, QPointer<QWidget> screen, QString location, std::any extra) {
  const bool isOnline = co_await catalogue_ui::online(context, screen);
  if (!screen || !isOnline || !screen->isVisible()) {
    co_return;
  }
  context.router.push(location, std::move(extra));
}

}  // namespace velto::kit
