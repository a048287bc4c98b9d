#pragma once

#include "core/bloc/providers.h"
#include "core/utils/await_guard.h"
#include "shell/instance_provider.h"
#include "shell/router/app_router.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace velto {

namespace engine {
class Messenger;
}
class LiveNotifications;

// The root view. Puts the providers above everything (the repositories and services, then the
// state holders), connects the GraphQL client's session-expired callback to the account state
// holders, builds the one router over the access redirect, and keeps the application-wide
// listeners that hold sessions, the websocket, permissions and branch-scoped data consistent
// wherever the user is.
class MainApp : public QWidget {
  Q_OBJECT
 public:
  // Registers the provider lists over the start-up record (the application's lists by default).
  using ProviderLists = std::function<void(Providers& providers, const InstanceProvider& record)>;
  static void appProviderLists(Providers& providers, const InstanceProvider& record);

  // `messenger` is offered to screens that reach the platform (opening links).
  MainApp(const InstanceProvider& instanceProvider, engine::Messenger* messenger = nullptr,
          ProviderLists lists = appProviderLists, QWidget* parent = nullptr);
  ~MainApp() override;

  const InstanceProvider& instanceProvider() const { return m_instanceProvider; }
  Providers& providers() { return m_providers; }
  AppRouter& router() const { return *m_router; }
  std::optional<qint64> lastBranchId() const { return m_lastBranchId; }

  // The session-expired callback installed on the GraphQL client.
  QCoro::Task<> onSessionExpired();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onAuthState();
  void onPosSessionState();
  void onBranchState();
  QCoro::Task<> restoreOwnerSession();
  // The role of the current branch for the person signed in: asked once per person and branch
  // (the state holder refreshes it by itself), cleared when nobody or another person is signed in.
  void requestRole(qint64 branchId);
  void clearRole();
  // Forgets the inventory state holders' branch data (only those created so far).
  void resetInventory();
  // Empties the finance registers' lists and bill history.
  void clearRegisters();
  template <typename B>
  void resetIfCreated();
  // Drops what the state holders keep for the signed-in person (sign-out, or another person signing in).
  void forgetPersonData();

  const InstanceProvider m_instanceProvider;
  Providers m_platform;   // what the platform offers (the messenger)
  Providers m_providers;  // the application's lists, inside the platform's
  QPointer<AppRouter> m_router;
  std::optional<qint64> m_lastBranchId;
  QPointer<LiveNotifications> m_liveNotifications;
  std::optional<qint64> m_rolePerson;    // the signed-in user the role was last asked for
  std::optional<qint64> m_roleBranchId;  // the branch whose role was asked since the last clear
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
