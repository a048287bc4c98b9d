#pragma once

#include "support/backend_launcher.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velto::test {

// The program itself (the built velto_business with its data/app.so), started the way the run
// script starts it on a machine without a desktop: against the stand-in, on a private session
// bus with a keyring of its own, on a virtual X screen without a window manager. It is driven as a
// keyboard user drives it (real key events through the X server's test extension) and read as a
// screen reader reads it (the desktop accessibility bus, through tests/a11y/atspi_probe.py).
//
//   RealWindow window;
//   VELTO_REQUIRE_DESKTOP();
//   QVERIFY2(window.start(), qPrintable(window.errorString()));
//   window.key("Tab");
//   QCOMPARE(window.focusedName(), "Orders");
class RealWindow {
 public:
  RealWindow();
  ~RealWindow();
  RealWindow(const RealWindow&) = delete;
  RealWindow& operator=(const RealWindow&) = delete;

  // Whether everything the drive needs is installed (Xvfb, xdotool, dbus-daemon, the keyring
  // daemon, python3 with pyatspi, node with the stand-in's packages, the built program); `why`
  // says what is missing.
  static bool available(QString* why = nullptr);

  // Starts the X screen (`screen` pixels), the bus, the keyring, the stand-in and the program, and
  // waits until the program's window is in the accessibility tree.
  bool start(QSize screen = QSize(1600, 900));
  void stop();
  QString errorString() const { return m_error; }
  BackendLauncher& backend() { return m_backend; }

  // Real key presses, as xdotool names them ("Tab", "shift+Tab", "F6", "Return", "ctrl+Tab").
  void key(const QString& keys);
  // Presses `keys` that move the keyboard focus ("Tab", "shift+Tab", "F6") and waits until the
  // program has moved it: until the objects that say they have the focus are others than `from`
  // (a reading of focused() taken before the press; read first when not given), or `limit` passes
  // (a press that moved nothing). Gives the reading that ended the wait, as focused() does.
  QJsonArray moveFocus(const QString& keys, std::optional<QJsonArray> from = std::nullopt,
                       std::chrono::milliseconds limit = std::chrono::seconds(5));
  void type(const QString& text);
  // A double click of the left button at `at` (screen pixels), its two clicks 120 ms apart.
  void doubleClick(QPoint at);
  // Moves or sizes the program's window (no window manager does it here).
  bool resizeWindow(QSize size);
  // Saves the X screen as a PNG.
  bool savePicture(const QString& path);

  // One probe command; its value (null with errorString() set on failure).
  QJsonValue probe(const QString& command);
  // The objects that say they have the keyboard focus (each {name, role, ...}).
  QJsonArray focused();
  // The name of the one focused object; "<none>" or "<n objects: a | b>" otherwise.
  QString focusedName();
  QJsonArray controls();
  QJsonArray find(const QString& name);
  bool doAction(const QString& name, const QString& action);

  // The one focused object (a list's current item rather than the list); empty when none or several.
  QJsonObject focusedObject();
  // What focusedName() and focusedObject() make of a reading of focused().
  static QString nameOf(const QJsonArray& focused);
  static QJsonObject objectOf(const QJsonArray& focused);
  // Presses `keys` until the focused object meets `wanted`; the names passed on the way.
  bool tabToMatching(const std::function<bool(const QJsonObject&)>& wanted, QStringList* passed = nullptr,
                     int limit = 80, const QString& keys = QStringLiteral("Tab"));
  // Presses `keys` until the focused object's name is `name`; gives the names passed on the way
  // (the last one the match) and whether it got there within `limit` presses.
  bool tabTo(const QString& name, QStringList* passed = nullptr, int limit = 80, const QString& keys = "Tab");
  // Waits until `predicate` holds (real time; the program runs on its own clock).
  static bool waitFor(const std::function<bool()>& predicate,
                      std::chrono::milliseconds limit = std::chrono::seconds(30));

  // Signs in as the demo owner from the start page, by keys alone; `atForm` runs once the sign-in
  // form shows.
  bool signIn(const QString& email = QStringLiteral("owner@velto.test"),
              const QString& password = QStringLiteral("Velto@123"), const std::function<void()>& atForm = {});

  QString programOutput();

  // What the drive runs, for a check that it all ends with the drive: the display, the session
  // bus, and the ids of the processes started (the X server, the bus, the keyring, the stand-in,
  // the program and the probe).
  QString home() const { return m_home.path(); }
  QString display() const { return m_display; }
  QString busAddress() const { return m_busAddress; }
  QList<qint64> processIds() const;

 private:
  bool fail(const QString& why);
  // Sends `keys` through the X server and returns once xdotool has (not once the program has them).
  void sendKeys(const QString& keys);
  QProcessEnvironment environment() const;
  // A process of the drive: in the drive's own process group, which ends with the drive.
  std::unique_ptr<QProcess> driveProcess() const;

  QTemporaryDir m_home;
  // Ends the drive's processes when this test process ends in any way (a failed check, a time-out's
  // abort, a crash, a kill): a shell that leads the drive's process group and, once its input
  // closes, kills the group and the stand-in.
  std::unique_ptr<QProcess> m_sweeper;
  qint64 m_group = 0;
  BackendLauncher m_backend;
  std::unique_ptr<QProcess> m_xserver;
  std::unique_ptr<QProcess> m_bus;
  std::unique_ptr<QProcess> m_keyring;
  std::unique_ptr<QProcess> m_program;
  std::unique_ptr<QProcess> m_probe;
  QString m_display;
  QString m_busAddress;
  QString m_error;
  QByteArray m_programOutput;
};

}  // namespace velto::test

// In a test function: fails when the desktop tools or the stand-in are missing, so that CI never
// passes a drive that did not run; with VELTO_ALLOW_SKIP set it is skipped instead.
#define VELTO_REQUIRE_DESKTOP()                                                                      \
  do {                                                                                               \
    QString velto_desktop_missing;                                                                   \
    if (!::velto::test::RealWindow::available(&velto_desktop_missing)) {                             \
      if (qEnvironmentVariableIsSet("VELTO_ALLOW_SKIP")) {                                           \
        QSKIP(qPrintable(velto_desktop_missing));                                                    \
      }                                                                                              \
      QFAIL(qPrintable(velto_desktop_missing +                                                       \
                       QStringLiteral(" (set VELTO_ALLOW_SKIP=1 to skip the real-window drives)"))); \
    }                                                                                                \
  } while (false)
