#pragma once

#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/router/redirect.h"
#include "core/router/route_state.h"
#include "core/router/routes.h"
#include "core/utils/await_guard.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;
class QWidget;

namespace velto {

class AuthBloc;
class PosModeService;
class PosSessionBloc;
class Providers;

// Builds the screen of one route. The router owns the widget it returns.
using ScreenFactory = std::function<std::unique_ptr<QWidget>(AppContext& context, const RouteState& state)>;
// Wraps routed content in the shell layout (the navigation drawer beside the content). Content of a
// full-window route with its own drawer carries its route's path in the property kRoutePathProperty.
inline constexpr const char* kRoutePathProperty = "veltoRoutePath";
using ShellBuilder = std::function<std::unique_ptr<QWidget>(AppContext& context, QWidget* content)>;
// Asked before a page of the route leaves the stack; the page leaves only on true.
using ExitGuard = std::function<QCoro::Task<bool>(AppContext& context)>;
// Registers a route's own state holders; they live exactly as long as the route's page.
using RouteProviders = std::function<void(Providers& scope)>;
// Builds the view shown in place of a screen whose build failed.
using ErrorViewBuilder = std::function<std::unique_ptr<QWidget>(AppContext& context, const QString& error)>;

// The application's router over the route table: a stack of full-window pages, one of which may be
// the shell page holding its own stack of shell routes. Every navigation is by path with one
// optional argument and passes the redirect first; results are redirected again until they stay.
class AppRouter : public Navigator {
  Q_OBJECT
 public:
  AppRouter(Providers& providers, QWidget& snackbarHost, QObject* parent = nullptr);
  ~AppRouter() override;

  // The application's one router: the first call builds it over the access redirect of the three
  // state holders, re-evaluated whenever any of them changes, and starts it at "/". Every later
  // call returns that router and ignores its arguments. `owner` keeps it alive.
  // `configure` attaches the screens, the shell and the guards before the first navigation.
  static AppRouter& createRouter(AuthBloc& authBloc, PosModeService& posModeService, PosSessionBloc& posSessionBloc,
                                 Providers& providers, QWidget& snackbarHost, QObject* owner,
                                 const std::function<void(AppRouter&)>& configure = {});

  // The widget that shows the current page; the root view places it.
  QWidget* view() const override;
  // Where full-window dialogs are parented, and the current shell page's content area (none
  // while no shell page is on the stack).
  QWidget* navigatorWidget() const override;
  QWidget* shellNavigatorWidget() const;

  void setRedirect(RedirectFunction redirect) { m_redirect = std::move(redirect); }
  // Attach a feature's pieces to a route of the table; an unknown path is a programming error.
  void setScreen(const QString& path, ScreenFactory factory);
  // Whether a screen is attached to the route of `path`: a destination without one is not offered.
  bool hasScreen(const QString& path) const override { return m_screens.contains(path); }
  void setExitGuard(const QString& path, ExitGuard guard);
  void setRouteProviders(const QString& path, RouteProviders providers);
  void setShellBuilder(ShellBuilder builder) { m_shellBuilder = std::move(builder); }
  void setErrorViewBuilder(ErrorViewBuilder builder) { m_errorViewBuilder = std::move(builder); }

  // Replaces the whole stack with the location.
  void go(const QString& location, std::any extra = {}) override;
  // Puts the location on top of the current page (inside the shell for a shell route).
  void push(const QString& location, std::any extra = {}) override;
  // Pushes, and completes with what the page is popped with (nothing when it is replaced).
  QCoro::Task<std::any> pushForResult(QString location, std::any extra = {}) override;
  // Removes the top page, handing `result` to whoever pushed it. Nothing happens on the last page.
  void pop(std::any result = {}) override;
  bool canPop() const override;
  // Asks the exit guards of the pages that go(location) would remove, as go() asks them, without
  // going anywhere: true when every one lets its page leave. A guard that lets go has done its
  // leaving already, so the go() that follows leaves at once. For a screen that must know the
  // answer before it changes anything on the way.
  QCoro::Task<bool> confirmGo(QString location) override;

  // The location of the page on top, and the location the shell was last navigated to by
  // replacing (pages pushed inside the shell leave it unchanged).
  QString location() const override;
  QString shellLocation() const;
  // The locations on the stack, bottom first; shell pages are listed in place.
  QStringList stackLocations() const;

 public Q_SLOTS:
  // Evaluates the redirect again for the location shown, at once, so that every state change is
  // evaluated on its own (queued only while a page is being built).
  void refresh();

 private:
  struct Target;
  struct GoPlan;
  class RoutePage;
  class ShellPage;

  Target resolve(const QString& location, std::any extra) const;
  GoPlan planGo(const Target& target) const;
  std::vector<RoutePage*> pagesRemovedBy(const GoPlan& plan) const;
  RoutePage* topPage() const;
  void applyGo(const Target& target);
  RoutePage* applyPush(const Target& target);
  void applyPop(RoutePage* page);
  void runGuarded(std::vector<RoutePage*> pages, std::function<void()> apply);
  QCoro::Task<> askGuards(std::vector<QPointer<QObject>> pages, std::function<void()> apply);
  // Called on every change of the stack; see kStackLane.
  void stackChanged();
  // The await lane of the stack's changes: a navigation that waits for exit guards holds only
  // until the stack changes.
  static constexpr int kStackLane = 0;
  RoutePage* buildPage(const Target& target);
  ShellPage* buildShell();
  void discard(QWidget* entry);
  void showTop();
  void evaluateRefresh();
  bool deferIfBusy(std::function<void()> action);

  Providers& m_providers;
  QWidget& m_snackbarHost;
  std::unique_ptr<AppContext> m_rootContext;
  QPointer<QStackedWidget> m_view;
  std::vector<QWidget*> m_root;  // RoutePage or ShellPage, bottom first
  RedirectFunction m_redirect;
  QHash<QString, ScreenFactory> m_screens;
  QHash<QString, ExitGuard> m_exitGuards;
  QHash<QString, RouteProviders> m_routeProviders;
  ShellBuilder m_shellBuilder;
  ErrorViewBuilder m_errorViewBuilder;
  bool m_busy = false;
  QString m_lastLocation;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
