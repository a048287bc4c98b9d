#pragma once

#include "core/core_fixtures.h"
#include "core/services/remote_config_service.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "support/fake_channel.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace velto {
class BranchBloc;
}

namespace velto::test {

// The whole application over in-process plugins, signed in as the demo owner on the stand-in (the
// stand-in's address must be in the environment), in a 1280×720 window, with a connectivity switch
// the test turns.
class AppWorld {
 public:
  struct Options {
    // Offline order creation and its replay switched on, as the remote settings can.
    bool offlineOrders = false;
  };

  AppWorld();
  explicit AppWorld(Options options);
  ~AppWorld();
  AppWorld(const AppWorld&) = delete;
  AppWorld& operator=(const AppWorld&) = delete;

  // Starts the application signed in (the start restores the session) and shows it.
  bool start();
  // Starts and waits for the branch selection page.
  bool startAtBranchSelection();
  // Chooses a branch on the selection page, as a user does, and waits for the dashboard: 1 is the
  // demo restaurant, 2 the demo mart. The branch list fetched at start-up may still arrive after the
  // choice and take it back: then it is made again.
  bool choose(qint64 branchId);
  // Connectivity as the platform reports it, published at once.
  void setOnline(bool value);

  template <typename T>
  T* shown() const {
    for (T* widget : host->findChildren<T*>()) {
      if (widget->isVisible()) {
        return widget;
      }
    }
    return nullptr;
  }
  template <typename T>
  QList<T*> allShown(const QString& name = QString()) const {
    QList<T*> found;
    for (T* widget : host->findChildren<T*>(name)) {
      if (widget->isVisible()) {
        found << widget;
      }
    }
    return found;
  }
  bool at(const QString& location) const;
  BranchBloc& branches() const;
  QString snackbar() const;

  mutable StorageFixture store;
  FakeChannel connectivity;
  FakeChannel files;
  RemoteConfigService remoteConfig;
  QTemporaryDir dir;
  bool online = true;
  std::unique_ptr<AppServices> services;
  QWidget* host = nullptr;
  MainApp* app = nullptr;

 private:
  bool m_remoteConfigInstalled = false;
};

// Gives `widget` the keyboard focus as a Tab would and presses Enter or Space on it.
void pressEnter(QWidget* widget);
void pressSpace(QWidget* widget);

// Saves a picture of `widget` as test-output/<suite>/<name> once pictures and sheets settled.
bool savePicture(QWidget& widget, const QString& suite, const QString& name, int settleMs = 400);

}  // namespace velto::test
