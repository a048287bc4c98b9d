#include "shell/router/app_router.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/bloc/bloc_base.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/page_result.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "shell/router/access_binding.h"
#include "shell/router/not_found_page.h"
#include "widgets/custom_error_widget.h"
#include "widgets/deferred_call.h"
#include "widgets/focus_keys.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/responsive_modal_util.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace velto {

namespace {
QPointer<AppRouter> g_router;

// The path of a location: query and fragment are not part of any route.
QString pathOf(const QString& location) {
  QString path = location;
  const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  if (cut >= 0) {
    path.truncate(cut);
  }
  return path.isEmpty() ? QStringLiteral("/") : path;
}
}  // namespace

struct AppRouter::Target {
  RouteState state;
  const RouteDefinition* route = nullptr;
  QString error;  // set: the location cannot be shown and the not-found page takes its place
};

struct AppRouter::GoPlan {
  std::size_t keepRoot = 0;        // root entries that stay, from the bottom
  std::size_t keepShellPages = 0;  // pages that stay in the kept shell page
  bool intoKeptShell = false;      // the target goes into the shell page at the bottom
};

// One page on a stack: the route's state, its own scope of providers and context, and the screen.
class AppRouter::RoutePage : public QWidget {
 public:
  RoutePage() : result(std::make_shared<PageResult>()) { kit::flushColumn(this); }
  // The screen goes before the scope and context it was given.
  ~RoutePage() override { delete body.data(); }

  void setBody(QWidget* widget) {
    body = widget;
    layout()->addWidget(widget);
  }

  RouteState state;
  const RouteDefinition* route = nullptr;
  bool failed = false;
  std::unique_ptr<Providers> scope;
  std::unique_ptr<AppContext> context;
  QPointer<QWidget> body;
  std::shared_ptr<PageResult> result;
  // What had the keyboard when the page was pushed: it has it again when the page is popped. Its
  // focus key finds the control built in its place when its list was drawn again meanwhile.
  QPointer<QWidget> opener;
  QString openerKey;
  AppRouter* router = nullptr;

 protected:
  // Escape on a pushed page goes back, as its Back button does (a control or a sheet that uses
  // Escape itself takes it first).
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && router && router->topPage() == this &&
        router->canPop()) {
      event->accept();
      router->pop();
      return;
    }
    QWidget::keyPressEvent(event);
  }
};

// The shell page: the shell layout around a stack of shell routes.
class AppRouter::ShellPage : public QWidget {
 public:
  ShellPage() : stack(new QStackedWidget()) { kit::flushColumn(this); }
  ~ShellPage() override {
    delete frame.data();
    delete stack.data();
  }

  void setFrame(QWidget* widget) {
    frame = widget;
    layout()->addWidget(widget);
  }

  QPointer<QStackedWidget> stack;
  QPointer<QWidget> frame;
  std::vector<RoutePage*> pages;
};

AppRouter::AppRouter(Providers& providers, QWidget& snackbarHost, QObject* parent)
    : Navigator(parent),
      m_providers(providers),
      m_snackbarHost(snackbarHost),
      m_rootContext(std::make_unique<AppContext>(AppContext{providers, *this, snackbarHost})),
      m_view(new QStackedWidget()) {
  m_view->setObjectName(QStringLiteral("RouterView"));
}

AppRouter::~AppRouter() { delete m_view.data(); }

AppRouter& AppRouter::createRouter(AuthBloc& authBloc, PosModeService& posModeService, PosSessionBloc& posSessionBloc,
                                   Providers& providers, QWidget& snackbarHost, QObject* owner,
                                   const std::function<void(AppRouter&)>& configure) {
  if (g_router) {
    return *g_router;
  }
  auto* router = new AppRouter(providers, snackbarHost, owner);
  router->setRedirect(bindAccessRedirect(authBloc, posModeService, posSessionBloc));
  connect(&authBloc, &BlocBase::stateChanged, router, &AppRouter::refresh);
  connect(&posModeService, &PosModeService::isPosModeChanged, router, &AppRouter::refresh);
  connect(&posSessionBloc, &BlocBase::stateChanged, router, &AppRouter::refresh);
  g_router = router;
  if (configure) {
    configure(*router);
  }
  router->go(QStringLiteral("/"));
  return *router;
}

QWidget* AppRouter::view() const { return m_view; }
QWidget* AppRouter::navigatorWidget() const { return m_view; }

QWidget* AppRouter::shellNavigatorWidget() const {
  for (auto it = m_root.rbegin(); it != m_root.rend(); ++it) {
    if (auto* shell = dynamic_cast<ShellPage*>(*it)) {
      return shell->stack;
    }
  }
  return nullptr;
}

void AppRouter::setScreen(const QString& path, ScreenFactory factory) {
  const RouteDefinition* route = matchRoute(path);
  if (!route || route->path != path) {
    throw std::logic_error("no route " + path.toStdString());
  }
  m_screens.insert(path, std::move(factory));
}

void AppRouter::setExitGuard(const QString& path, ExitGuard guard) {
  const RouteDefinition* route = matchRoute(path);
  if (!route || route->path != path) {
    throw std::logic_error("no route " + path.toStdString());
  }
  m_exitGuards.insert(path, std::move(guard));
}

void AppRouter::setRouteProviders(const QString& path, RouteProviders providers) {
  const RouteDefinition* route = matchRoute(path);
  if (!route || route->path != path) {
    throw std::logic_error("no route " + path.toStdString());
  }
  m_routeProviders.insert(path, std::move(providers));
}

AppRouter::Target AppRouter::resolve(const QString& location, std::any extra) const {
  const QString requested = pathOf(location);
  const RedirectOutcome outcome = resolveRedirects(requested, m_redirect);
  Target target;
  target.state.extra = std::move(extra);
  if (outcome.error) {
    qCWarning(lcRouter).noquote() << *outcome.error;
    target.state.location = requested;
    target.error = *outcome.error;
    return target;
  }
  target.state.location = outcome.location;
  target.route = matchRoute(outcome.location, &target.state.pathParameters);
  if (!target.route) {
    target.error = QStringLiteral("no routes for location: ") + outcome.location;
    return target;
  }
  target.state.path = target.route->path;
  return target;
}

AppRouter::GoPlan AppRouter::planGo(const Target& target) const {
  const auto reusable = [&target](const RoutePage* page) {
    return target.error.isEmpty() && !page->failed && page->route == target.route &&
           page->state.location == target.state.location && !page->state.extra.has_value() &&
           !target.state.extra.has_value();
  };
  GoPlan plan;
  if (m_root.empty() || !target.error.isEmpty()) {
    return plan;
  }
  if (target.route->placement == RoutePlacement::Shell) {
    if (auto* shell = dynamic_cast<ShellPage*>(m_root.front())) {
      plan.keepRoot = 1;
      plan.intoKeptShell = true;
      plan.keepShellPages = !shell->pages.empty() && reusable(shell->pages.front()) ? 1 : 0;
    }
  } else if (auto* page = dynamic_cast<RoutePage*>(m_root.front()); page && reusable(page)) {
    plan.keepRoot = 1;
  }
  return plan;
}

std::vector<AppRouter::RoutePage*> AppRouter::pagesRemovedBy(const GoPlan& plan) const {
  std::vector<RoutePage*> pages;  // top first
  for (std::size_t i = m_root.size(); i-- > plan.keepRoot;) {
    if (auto* shell = dynamic_cast<ShellPage*>(m_root[i])) {
      pages.insert(pages.end(), shell->pages.rbegin(), shell->pages.rend());
    } else {
      pages.push_back(static_cast<RoutePage*>(m_root[i]));
    }
  }
  if (plan.intoKeptShell) {
    const auto& kept = static_cast<ShellPage*>(m_root.front())->pages;
    for (std::size_t i = kept.size(); i-- > plan.keepShellPages;) {
      pages.push_back(kept[i]);
    }
  }
  return pages;
}

AppRouter::RoutePage* AppRouter::topPage() const {
  if (m_root.empty()) {
    return nullptr;
  }
  if (auto* shell = dynamic_cast<ShellPage*>(m_root.back())) {
    return shell->pages.empty() ? nullptr : shell->pages.back();
  }
  return static_cast<RoutePage*>(m_root.back());
}

bool AppRouter::deferIfBusy(std::function<void()> action) {
  if (!m_busy) {
    return false;
  }
  // A screen navigated while pages were being built: go on once they are in place.
  QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
  return true;
}

void AppRouter::go(const QString& location, std::any extra) {
  if (deferIfBusy([this, location, extra] { go(location, extra); })) {
    return;
  }
  Target target = resolve(location, std::move(extra));
  const GoPlan plan = planGo(target);
  runGuarded(pagesRemovedBy(plan), [this, target] { applyGo(target); });
}

void AppRouter::push(const QString& location, std::any extra) {
  if (deferIfBusy([this, location, extra] { push(location, extra); })) {
    return;
  }
  applyPush(resolve(location, std::move(extra)));
}

QCoro::Task<std::any> AppRouter::pushForResult(QString location, std::any extra) {
  // Only the page and its pending finish own the result: a result dropped unfinished (the router
  // torn down) parks this frame rather than leaving it unreachable.
  std::weak_ptr<PageResult> result;
  if (!m_busy) {
    if (RoutePage* page = applyPush(resolve(location, std::move(extra)))) {
      result = page->result;
    }
  } else {
    push(location, std::move(extra));
  }
  std::shared_ptr<PageResult> held = result.lock();
  if (!held) {
    co_return std::any();
  }
  PageResult& awaited = *held;
  held.reset();
  co_await awaited;
  // Resumed from `finish`, while its caller still holds the result.
  co_return awaited.value;
}

bool AppRouter::canPop() const {
  if (m_root.empty()) {
    return false;
  }
  if (auto* shell = dynamic_cast<ShellPage*>(m_root.back()); shell && shell->pages.size() > 1) {
    return true;
  }
  return m_root.size() > 1;
}

void AppRouter::pop(std::any result) {
  if (deferIfBusy([this, result] { pop(result); })) {
    return;
  }
  if (!canPop()) {
    return;
  }
  RoutePage* page = topPage();
  QPointer<QWidget> alive(page);
  runGuarded({page}, [this, alive, result] {
    if (alive) {
      auto* top = static_cast<RoutePage*>(alive.data());
      top->result->value = result;
      applyPop(top);
    }
  });
}

void AppRouter::runGuarded(std::vector<RoutePage*> pages, std::function<void()> apply) {
  std::vector<QPointer<QObject>> guarded;
  for (RoutePage* page : pages) {
    if (page->route && m_exitGuards.contains(page->route->path)) {
      guarded.emplace_back(page);
    }
  }
  if (guarded.empty()) {
    apply();
    return;
  }
  detach(askGuards(std::move(guarded), std::move(apply)), QStringLiteral("AppRouter.exitGuard"));
}

void AppRouter::stackChanged() {
  // The newest change of the stack: navigations asked for before it are moot.
  m_awaits.newest(kStackLane);
}

QCoro::Task<> AppRouter::askGuards(std::vector<QPointer<QObject>> pages, std::function<void()> apply) {
  // Anything that changes the stack meanwhile makes this navigation stale.
  const AwaitGuard guard = m_awaits.underNewest(kStackLane);
  for (const QPointer<QObject>& entry : pages) {
    if (!entry) {
      co_return;
    }
    auto* page = static_cast<RoutePage*>(entry.data());
    const ExitGuard exitGuard = m_exitGuards.value(page->route->path);
    const bool leave = co_await exitGuard(*page->context);
    if (!guard || !leave) {
      co_return;
    }
  }
  if (guard) {
    apply();
  }
}

QCoro::Task<bool> AppRouter::confirmGo(QString location) {
  std::vector<QPointer<QObject>> guarded;
  const GoPlan plan = planGo(resolve(location, {}));
  for (RoutePage* page : pagesRemovedBy(plan)) {
    if (page->route && m_exitGuards.contains(page->route->path)) {
      guarded.emplace_back(page);
    }
  }
  const AwaitGuard guard = m_awaits.guard();
  for (const QPointer<QObject>& entry : guarded) {
    if (!guard) {
      co_return false;
    }
    if (!entry) {
      continue;  // gone meanwhile: nothing of it to ask about
    }
    auto* page = static_cast<RoutePage*>(entry.data());
    const ExitGuard exitGuard = m_exitGuards.value(page->route->path);
    const bool leave = co_await exitGuard(*page->context);
    if (!leave) {
      co_return false;
    }
  }
  co_return static_cast<bool>(guard);
}

namespace {

// Gives the keyboard to `opener` (what had it when the page now gone was pushed), else to the
// control of `top` that carries the opener's focus key `openerKey` (its list was drawn again while
// the page was open), else to the first control of `top`, the page now on top.
// Gives whether the opener, or the control built in its place, has it.
bool giveRouteFocusBack(QWidget* top, QWidget* opener, const QString& openerKey = {}) {
  if (!top) {
    return false;
  }
  if (opener && opener->isVisible() && opener->isEnabled() && opener->window() == top->window()) {
    opener->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (!openerKey.isEmpty()) {
    QWidget* again = order_ui::tabStopOrFirst(
        top, [&openerKey](const QWidget* widget) { return widget->property(order_ui::kFocusKey) == openerKey; });
    if (again && again->property(order_ui::kFocusKey) == openerKey) {
      again->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  // Neither is there: the page's first control; on a full-window page with a drawer of its own, its
  // screen's first control (else the drawer's).
  QWidget* first = nullptr;
  for (QWidget* screen : top->findChildren<QWidget*>()) {
    if (screen->property(kRoutePathProperty).isValid()) {
      first = kit::firstTabStop(screen, top);
      break;
    }
  }
  if (!first) {
    first = kit::firstTabStop(top, top);
  }
  if (first) {
    first->setFocus(Qt::OtherFocusReason);
  }
  return false;
}

// Watches, for ten seconds at most, for controls shown inside `page` while the keyboard waits for
// one: `shown` hears of each; the watch ends once `keepsWaiting` says no to where the keyboard went.
class ShownControlWatch : public QObject {
 public:
  explicit ShownControlWatch(QWidget* page) : QObject(page), m_page(page) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (!keepsWaiting(now)) {
        deleteLater();
      }
    });
    QTimer::singleShot(10000, this, &QObject::deleteLater);
  }

 protected:
  virtual bool keepsWaiting(QWidget* focused) const = 0;
  virtual void shown(QWidget* widget) = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        m_page->isAncestorOf(static_cast<QWidget*>(watched))) {
      shown(static_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
  }

  QWidget* m_page;
};

// The opener's list was hidden behind its spinner when its page came back (the change that closed
// the page on top is being saved), and draws its rows anew once the save answers. The keyboard, put
// on the page's first control meanwhile, goes to the new control of the opener's focus key as soon
// as it shows, unless it moved elsewhere before (the user, another page).
class FocusKeyReturn : public ShownControlWatch {
 public:
  FocusKeyReturn(QWidget* top, QWidget* opener, QString key)
      : ShownControlWatch(top), m_opener(opener), m_key(std::move(key)), m_holder(QApplication::focusWidget()) {}

 protected:
  bool keepsWaiting(QWidget* focused) const override { return focused == m_holder; }
  void shown(QWidget* widget) override {
    // The old rows show once more with the list, just before they go: only a new one counts.
    if (widget != m_opener && widget->property(order_ui::kFocusKey) == m_key && m_page->isVisible() &&
        widget->isEnabled() && QApplication::focusWidget() == m_holder) {
      widget->setFocus(Qt::OtherFocusReason);
      deleteLater();
    }
  }

 private:
  QPointer<QWidget> m_opener;
  QString m_key;
  QPointer<QWidget> m_holder;
};

bool focusInside(QWidget* top) {
  QWidget* focused = QApplication::focusWidget();
  return focused && focused != top && top->isAncestorOf(focused);
}

// A page that draws its controls later (on its first turn of the event loop, or behind its spinner
// until its data arrives, as the board while the branch loads at start) gets the keyboard once its
// first control shows, while the keyboard is on no control (nowhere, the page itself, the window's
// bare surface around the page).
class FirstControlFocus : public ShownControlWatch {
 public:
  explicit FirstControlFocus(QWidget* page) : ShownControlWatch(page) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != page && focused->isAncestorOf(page)) {
      m_surface = focused;
    }
    m_check.schedule();
  }

 protected:
  bool keepsWaiting(QWidget* focused) const override { return onNoControl(focused); }
  void shown(QWidget* widget) override {
    if (widget->focusPolicy() & Qt::TabFocus) {
      m_check.schedule();
    }
  }

 private:
  bool onNoControl(QWidget* focused) const { return !focused || focused == m_page || focused == m_surface; }

  QPointer<QWidget> m_surface;
  // On the next turn, once the controls shown together are all there: the first of them takes it.
  DeferredCall m_check{this, [this] {
                         if (m_page->isVisible() && onNoControl(QApplication::focusWidget())) {
                           giveRouteFocusBack(m_page, nullptr);
                           if (focusInside(m_page)) {
                             deleteLater();
                           }
                         }
                       }};
};

// Gives the keyboard to the first control of `page` when it has none yet, or once its first control
// shows.
void giveNewPageFocus(QWidget* page) {
  if (!page || focusInside(page)) {
    return;
  }
  giveRouteFocusBack(page, nullptr);
  if (!focusInside(page)) {
    new FirstControlFocus(page);
  }
}

class BusyScope {
 public:
  explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
  ~BusyScope() { m_busy = false; }

 private:
  bool& m_busy;
};
}  // namespace

void AppRouter::applyGo(const Target& target) {
  BusyScope busy(m_busy);
  const GoPlan plan = planGo(target);
  // A keyboard on a page that goes (or nowhere) goes to the new page; one elsewhere (a drawer
  // entry just pressed) stays there. The surface around the navigator holds it on no control: the
  // window gives it to its bare view when no page has a control yet (the start's splash).
  QWidget* focused = QApplication::focusWidget();
  bool hadKeyboard = !focused || (m_view && focused->isAncestorOf(m_view));
  for (RoutePage* page : pagesRemovedBy(plan)) {
    hadKeyboard = hadKeyboard || page->isAncestorOf(focused);
  }
  // A drawer entry of a shell that goes with its pages (the target is a full-window page with a
  // drawer of its own) cannot keep the keyboard: it goes to the new page too.
  for (std::size_t i = plan.keepRoot; i < m_root.size(); ++i) {
    hadKeyboard = hadKeyboard || m_root[i]->isAncestorOf(focused);
  }
  while (m_root.size() > plan.keepRoot) {
    discard(m_root.back());
    m_root.pop_back();
  }
  if (plan.intoKeptShell) {
    auto* shell = static_cast<ShellPage*>(m_root.front());
    while (shell->pages.size() > plan.keepShellPages) {
      discard(shell->pages.back());
      shell->pages.pop_back();
    }
    if (shell->pages.empty()) {
      RoutePage* page = buildPage(target);
      shell->pages.push_back(page);
      shell->stack->addWidget(page);
    }
  } else if (target.error.isEmpty() && target.route->placement == RoutePlacement::Shell) {
    ShellPage* shell = buildShell();
    RoutePage* page = buildPage(target);
    shell->pages.push_back(page);
    shell->stack->addWidget(page);
    m_root.push_back(shell);
  } else if (m_root.empty()) {
    m_root.push_back(buildPage(target));
  }
  stackChanged();
  showTop();
  if (hadKeyboard) {
    giveNewPageFocus(topPage());
  }
}

AppRouter::RoutePage* AppRouter::applyPush(const Target& target) {
  BusyScope busy(m_busy);
  // The keyboard goes with the user to the page pushed when it was on the page now covered (or
  // nowhere); a screen that puts it somewhere itself keeps that.
  RoutePage* covered = topPage();
  QWidget* focused = QApplication::focusWidget();
  const bool hadKeyboard = !focused || (covered && covered->isAncestorOf(focused));
  RoutePage* page = buildPage(target);
  page->opener = focused;
  page->openerKey = focused ? focused->property(order_ui::kFocusKey).toString() : QString();
  if (target.error.isEmpty() && target.route->placement == RoutePlacement::Shell) {
    auto* shell = m_root.empty() ? nullptr : dynamic_cast<ShellPage*>(m_root.back());
    if (!shell) {
      shell = buildShell();
      m_root.push_back(shell);
    }
    shell->pages.push_back(page);
    shell->stack->addWidget(page);
  } else {
    m_root.push_back(page);
  }
  stackChanged();
  // Hiding the covered page would hand its keyboard to the next control of the window: the drawer
  // of a shell built for the new page, which then keeps it across its rebuild. The new page takes it
  // below instead.
  if (hadKeyboard && focused && QApplication::focusWidget() == focused) {
    focused->clearFocus();
  }
  showTop();
  if (hadKeyboard) {
    giveNewPageFocus(page);
  }
  return page;
}

void AppRouter::applyPop(RoutePage* page) {
  BusyScope busy(m_busy);
  if (m_root.empty()) {
    return;
  }
  // Leaving the page must not leave the keyboard wherever Qt moves it when the page goes.
  const QPointer<QWidget> opener = page->opener;
  const QString openerKey = page->openerKey;
  QWidget* focused = QApplication::focusWidget();
  const bool hadKeyboard = !focused || page->isAncestorOf(focused);
  if (auto* shell = dynamic_cast<ShellPage*>(m_root.back())) {
    if (shell->pages.size() > 1 && shell->pages.back() == page) {
      discard(page);
      shell->pages.pop_back();
    } else if (m_root.size() > 1 && shell->pages.size() == 1 && shell->pages.back() == page) {
      discard(shell);
      m_root.pop_back();
    } else {
      return;
    }
  } else if (m_root.size() > 1 && m_root.back() == page) {
    discard(page);
    m_root.pop_back();
  } else {
    return;
  }
  stackChanged();
  showTop();
  if (hadKeyboard) {
    QWidget* top = topPage();
    if (!giveRouteFocusBack(top, opener, openerKey) && top && opener && !openerKey.isEmpty()) {
      new FocusKeyReturn(top, opener, openerKey);
    }
  }
}

AppRouter::RoutePage* AppRouter::buildPage(const Target& target) {
  auto* page = new RoutePage();
  page->router = this;
  page->state = target.state;
  page->route = target.route;
  if (!target.error.isEmpty()) {
    page->failed = true;
    page->setBody(new NotFoundPage(*this, target.error));
    return page;
  }
  const QString& path = target.route->path;
  const QString& location = target.state.location;
  Providers* providers = &m_providers;
  QWidget* body = nullptr;
  try {
    if (const auto it = m_routeProviders.constFind(path); it != m_routeProviders.constEnd()) {
      page->scope = std::make_unique<Providers>(&m_providers);
      (*it)(*page->scope);
      providers = page->scope.get();
    }
    page->context = std::make_unique<AppContext>(AppContext{*providers, *this, m_snackbarHost});
    const auto factory = m_screens.constFind(path);
    if (factory == m_screens.constEnd()) {
      page->failed = true;
      page->setBody(new NotFoundPage(*this, QStringLiteral("no screen for location: ") + location));
      return page;
    }
    if (target.route->checkArgument) {
      target.route->checkArgument(target.state);
    }
    body = (*factory)(*page->context, target.state).release();
    if (!body) {
      throw std::runtime_error("the screen of " + location.toStdString() + " was not built");
    }
    if (target.route->withDrawer && m_shellBuilder) {
      QPointer<QWidget> screen(body);
      body = nullptr;
      // A full-window page with its own drawer highlights its own path.
      screen->setProperty(kRoutePathProperty, target.route->path);
      try {
        body = m_shellBuilder(*page->context, screen).release();
      } catch (...) {
        delete screen.data();
        throw;
      }
    }
  } catch (...) {
    QString description = QStringLiteral("unknown error");
    try {
      throw;
    } catch (const std::exception& error) {
      description = QString::fromUtf8(error.what());
    } catch (...) {
    }
    reportUnhandledError(description, QStringLiteral("building ") + location);
    delete body;
    page->failed = true;
    if (!page->context) {
      page->context = std::make_unique<AppContext>(AppContext{m_providers, *this, m_snackbarHost});
    }
    std::unique_ptr<QWidget> view;
    if (m_errorViewBuilder) {
      view = m_errorViewBuilder(*page->context, description);
    }
    if (!view) {
      auto* errorView = new CustomErrorWidget(
          ErrorDetails{std::current_exception(), description, QString(), QStringLiteral("building ") + location});
      QPointer<AppRouter> router(this);
      QObject::connect(errorView, &CustomErrorWidget::navigationRequested, errorView, [router](const QString& path) {
        if (router) {
          router->go(path);
        }
      });
      view.reset(errorView);
    }
    page->setBody(view.release());
    return page;
  }
  page->setBody(body);
  return page;
}

AppRouter::ShellPage* AppRouter::buildShell() {
  auto* shell = new ShellPage();
  QWidget* frame = nullptr;
  if (m_shellBuilder) {
    try {
      frame = m_shellBuilder(*m_rootContext, shell->stack).release();
    } catch (...) {
      reportCurrentException(QStringLiteral("building the shell"));
    }
  }
  shell->setFrame(frame ? frame : shell->stack.data());
  return shell;
}

void AppRouter::discard(QWidget* entry) {
  // The page's sheets and dialogs go with it (they are shown over the navigator, outside the page).
  ModalSheet::closeSheetsOf(entry);
  std::vector<RoutePage*> pages;
  if (auto* shell = dynamic_cast<ShellPage*>(entry)) {
    pages = shell->pages;
  } else {
    auto* page = static_cast<RoutePage*>(entry);
    pages.push_back(page);
    if (QWidget* parent = page->parentWidget()) {
      if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
        stack->removeWidget(page);
      }
    }
  }
  if (m_view) {
    m_view->removeWidget(entry);
  }
  entry->hide();
  entry->deleteLater();
  for (RoutePage* page : pages) {
    // Whoever pushed the page hears of it once the current navigation is over.
    std::shared_ptr<PageResult> result = page->result;
    QMetaObject::invokeMethod(
        result.get(), [result] { result->finish(); }, Qt::QueuedConnection);
  }
}

void AppRouter::showTop() {
  if (!m_view) {
    return;
  }
  for (QWidget* entry : m_root) {
    if (m_view->indexOf(entry) < 0) {
      m_view->addWidget(entry);
    }
  }
  if (!m_root.empty()) {
    m_view->setCurrentWidget(m_root.back());
    if (auto* shell = dynamic_cast<ShellPage*>(m_root.back()); shell && !shell->pages.empty()) {
      shell->stack->setCurrentWidget(shell->pages.back());
    }
  }
  const QString now = location();
  if (now != m_lastLocation) {
    m_lastLocation = now;
    qCDebug(lcRouter).noquote() << "location" << now;
    Q_EMIT locationChanged(now);
  }
}

QString AppRouter::location() const {
  const RoutePage* page = topPage();
  return page ? page->state.location : QString();
}

QString AppRouter::shellLocation() const {
  for (auto it = m_root.rbegin(); it != m_root.rend(); ++it) {
    if (auto* shell = dynamic_cast<ShellPage*>(*it); shell && !shell->pages.empty()) {
      return shell->pages.front()->state.location;
    }
  }
  return {};
}

QStringList AppRouter::stackLocations() const {
  QStringList locations;
  for (QWidget* entry : m_root) {
    if (auto* shell = dynamic_cast<ShellPage*>(entry)) {
      for (const RoutePage* page : shell->pages) {
        locations << page->state.location;
      }
    } else {
      locations << static_cast<RoutePage*>(entry)->state.location;
    }
  }
  return locations;
}

void AppRouter::refresh() {
  if (m_busy) {
    // A page is being built: evaluate once it is in place (each change keeps its own evaluation).
    QMetaObject::invokeMethod(this, &AppRouter::evaluateRefresh, Qt::QueuedConnection);
    return;
  }
  evaluateRefresh();
}

void AppRouter::evaluateRefresh() {
  if (m_root.empty()) {
    return;
  }
  // Decided now, from the values the state holders have at this moment: a state that is replaced
  // within the same turn of the event loop still has its say.
  const QString current = location();
  const RedirectOutcome outcome = resolveRedirects(current, m_redirect);
  if (outcome.chain.size() > 1) {
    go(outcome.error ? current : outcome.location);
  }
}

}  // namespace velto
