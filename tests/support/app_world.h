#pragma once

#include "core/services/remote_config_service.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "support/core_fixtures.h"
#include "support/fake_channel.h"
#include "support/picture.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

namespace velto {
class BranchBloc;
class Providers;
}  // namespace velto

namespace velto::test {

// The whole application over in-process plugins, signed in as the demo owner on the stand-in (the
// stand-in's address must be in the environment), in a 1280×720 window, with a connectivity switch
// the test turns.
class AppWorld {
 public:
  struct Options {
    // Offline order creation and its replay switched on, as the remote settings can.
    bool offlineOrders = false;
    // The remote settings installed (with their defaults unless `offlineOrders`).
    bool remoteSettings = false;
    // The remote settings as the stand-in serves them (its demo has every feature on), read from
    // the address in VELTO_REMOTE_CONFIG_URL as the program reads them at its start.
    bool standInSettings = false;
    // The branch stored as chosen before the start (0: none), so the application starts at its board.
    qint64 savedBranch = 0;
    // The billing promotion marked as shown just now, so that it does not cover the screens.
    bool promotionShown = false;
    // Signed in before the start (as `email`); otherwise the start shows the start page.
    bool signedIn = true;
    // Who is signed in before the start: the demo owner unless another demo member is named.
    QString email = QStringLiteral("owner@velto.test");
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
  // Starts with a saved branch and waits for its order board.
  bool startAtBoard();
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
  // The first visible T in the window or in a window of its own over it (sheets, dialogs, menus).
  template <typename T>
  T* shownAnywhere(const QString& name = QString()) const {
    for (T* widget : host->findChildren<T*>(name)) {
      if (widget->isVisible()) {
        return widget;
      }
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top == host || !top->isVisible()) {
        continue;
      }
      if (auto* self = qobject_cast<T*>(top); self && (name.isEmpty() || top->objectName() == name)) {
        return self;
      }
      for (T* widget : top->findChildren<T*>(name)) {
        if (widget->isVisible()) {
          return widget;
        }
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
  Providers& providers() const;
  QString snackbar() const;
  // Waits up to ten seconds for the snackbar to say `text`.
  bool snackbarSays(const QString& text) const;

  mutable StorageFixture store;
  FakeChannel connectivity;
  FakeChannel files;
  // The installed printers as the print service lists them: none, as on a machine without one.
  FakeChannel rawPrinter;
  RemoteConfigService remoteConfig;
  QTemporaryDir dir;
  bool online = true;
  std::unique_ptr<AppServices> services;
  QWidget* host = nullptr;
  MainApp* app = nullptr;

 private:
  bool m_remoteConfigInstalled = false;
  qint64 m_savedBranch = 0;
  bool m_promotionShown = false;
  bool m_signedIn = true;
  QString m_email;
};

// Gives `widget` the keyboard focus as a Tab would and presses Enter or Space on it.
void pressEnter(QWidget* widget);
void pressSpace(QWidget* widget);

// A double click on the centre of `widget` as the window system delivers one: press, release, press
// (delivered as the double click), release, each to whatever is under the pointer at that moment, so
// that a page the first click opens takes the second. Gives the point clicked, in global coordinates.
QPoint doubleClickOn(QWidget* widget);

// A hurried user: `press` twice in one turn (two Enter presses or clicks on one control), then Enter
// twice in one turn on the confirm button of each confirmation that opened, until none is open.
// Returns how many confirmations were open (0 when none opened within ten seconds).
int pressTwiceAndConfirm(const std::function<void()>& press);

// Saves a picture of `widget` as test-output/<suite>/<name> once pictures and sheets settled.

}  // namespace velto::test
