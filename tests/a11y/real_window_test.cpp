// The program's own window, as the run script starts it without a desktop, driven by real key
// events and read over the desktop's accessibility bus: what a keyboard or screen-reader user meets
// at a counter PC, which the in-process suites (their window activated by the test) cannot show.
#include "a11y/real_window.h"
#include "support/picture.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <signal.h>
#include <sys/types.h>

using namespace velto;
using namespace velto::test;

namespace {

QString realWindowPictures() {
  QString root = qEnvironmentVariable("VELTO_TEST_OUTPUT");
  if (root.isEmpty()) {
    root = QDir::temp().filePath(QStringLiteral("velto-test-output"));
  }
  QDir dir(root);
  dir.mkpath(QStringLiteral("real_window"));
  return dir.filePath(QStringLiteral("real_window"));
}

// The drawer's controls a keyboard user must reach from the board of the demo restaurant: the branch
// card, entries, a section, the POS switch and the branch selector.
const QStringList& drawerEntries() {
  static const QStringList entries = {QStringLiteral("Velto Restaurant, Restaurant"),
                                      QStringLiteral("Orders"),
                                      QStringLiteral("Products"),
                                      QStringLiteral("Finance & Reports"),
                                      QStringLiteral("Branch Settings"),
                                      QStringLiteral("POS Mode"),
                                      QStringLiteral("Velto Restaurant")};
  return entries;
}

// Controls of the board a keyboard user must reach.
const QStringList& boardControls() {
  static const QStringList controls = {QStringLiteral("By Status"), QStringLiteral("Search orders by customer name"),
                                       QStringLiteral("Add order")};
  return controls;
}

// The status columns' titles ("Completed (0)").
const QString kColumnTitles =
    QStringLiteral(R"((Pending|Payment Pending|Confirmed \(Todo\)|In Progress|Completed|Cancelled) \(\d+\))");

void addWindowSizes() {
  QTest::addColumn<QSize>("window");
  QTest::newRow("1280x720") << QSize(1280, 720);
  QTest::newRow("1600x900") << QSize(1600, 900);
}

QString pictureName(const QString& what, QSize size) {
  return QDir(realWindowPictures())
      .filePath(QStringLiteral("%1-%2x%3.png").arg(what).arg(size.width()).arg(size.height()));
}

// What the screens of the running test function showed unnamed or cut (see Drive::checkScreen); the
// test function fails on them once it ends, so that one drive finds them all.
QStringList& screenFaults() {
  static QStringList faults;
  return faults;
}

// What the screen checks of the running test function cost: how many, and their time in all.
struct ScreenCheckCost {
  int checks = 0;
  qint64 milliseconds = 0;
};
ScreenCheckCost& screenCheckCost() {
  static ScreenCheckCost cost;
  return cost;
}

QString compactJson(const QJsonValue& value) {
  return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// A drive of the program by keys alone: the program, and the names the last move passed on its
// way (what a failed step shows).
struct Drive {
  RealWindow program;
  QStringList passed;
  QSize window = QSize(1280, 720);

  // One reading of the screen `screen` as a screen reader meets it: every control that shows
  // (one a user can focus or act on) has a name, a row's menu button says whose row it is, and
  // nothing is cut (each control lies inside everything around it up to the window, but for a view
  // that scrolls). What is found is kept for the end of the test function.
  void checkScreen(const QString& screen) {
    QElapsedTimer timer;
    timer.start();
    const QJsonObject found = program.probe(QStringLiteral("screen")).toObject();
    screenCheckCost().checks += 1;
    screenCheckCost().milliseconds += timer.elapsed();
    QStringList faults;
    if (found.isEmpty()) {
      faults << QStringLiteral("no reading: ") + program.errorString();
    }
    for (const QJsonValue& control : found[QStringLiteral("unnamed")].toArray()) {
      faults << QStringLiteral("unnamed ") + compactJson(control);
    }
    for (const QJsonValue& control : found[QStringLiteral("cut")].toArray()) {
      faults << QStringLiteral("cut ") + compactJson(control);
    }
    for (const QJsonValue& name : found[QStringLiteral("shared")].toArray()) {
      faults << QStringLiteral("one menu name for several rows: ") + name.toString();
    }
    for (const QString& fault : std::as_const(faults)) {
      const QString line =
          QStringLiteral("%1 at %2x%3: %4").arg(screen).arg(window.width()).arg(window.height()).arg(fault);
      qWarning("%s", qPrintable(line));
      screenFaults() << line;
    }
  }

  // Tabs (or presses `keys`) to the control named `name`.
  bool to(const QString& name, int limit = 60, const QString& keys = QStringLiteral("Tab")) {
    passed.clear();
    return program.tabTo(name, &passed, limit, keys);
  }
  bool toMatching(const std::function<bool(const QJsonObject&)>& wanted, int limit = 60) {
    passed.clear();
    return program.tabToMatching(wanted, &passed, limit);
  }
  // Tabs to `name` and presses Return on it.
  bool press(const QString& name, int limit = 60) {
    if (!to(name, limit)) {
      return false;
    }
    program.key(QStringLiteral("Return"));
    return true;
  }
  bool shows(const QString& name, std::chrono::seconds limit = std::chrono::seconds(30)) {
    return RealWindow::waitFor([&] { return !program.find(name).isEmpty(); }, limit);
  }
  // Waits until a control the program shows meets `wanted`.
  bool showsMatching(const std::function<bool(const QJsonObject&)>& wanted) {
    return RealWindow::waitFor([&] {
      const QJsonArray shown = program.controls();
      return std::any_of(shown.begin(), shown.end(), [&](const QJsonValue& node) { return wanted(node.toObject()); });
    });
  }
  bool gone(const QString& name) {
    return RealWindow::waitFor([&] { return program.find(name).isEmpty(); });
  }
  // Keeps a picture of the window as `what` (for a window of `size`) when pictures are wanted.
  bool picture(const QString& what, QSize size) {
    return !test::picturesWanted() || program.savePicture(pictureName(what, size));
  }
  QByteArray trail() const { return passed.join(QStringLiteral(" | ")).toLocal8Bit(); }
};

// A step of a drive, failing with the names it passed.
#define DRIVE_STEP(drive, ...) QVERIFY2((__VA_ARGS__), (drive).trail().constData())

// The screen the drive is on, read once: see Drive::checkScreen.
#define DRIVE_CHECK_SCREEN(drive, name) (drive).checkScreen(QStringLiteral(name))

// Signs in and chooses the demo restaurant by keys alone, in a window of `size`; ends at its board.
void toBoard(Drive& drive, QSize size) {
  RealWindow& program = drive.program;
  drive.window = size;
  if (size != QSize(1280, 720)) {
    QVERIFY(program.resizeWindow(size));
  }
  QVERIFY(drive.shows(QStringLiteral("Log in")));
  DRIVE_CHECK_SCREEN(drive, "start page");
  QVERIFY2(program.signIn(QStringLiteral("owner@velto.test"), QStringLiteral("Velto@123"),
                          [&] { DRIVE_CHECK_SCREEN(drive, "sign-in"); }),
           qPrintable(program.errorString()));
  QVERIFY2(drive.shows(QStringLiteral("Velto Restaurant")), qPrintable(program.programOutput()));
  DRIVE_CHECK_SCREEN(drive, "branch list");
  DRIVE_STEP(drive, drive.to(QStringLiteral("Velto Restaurant"), 80));
  program.key(QStringLiteral("Return"));
  QVERIFY2(drive.shows(QStringLiteral("By Status")), qPrintable(program.programOutput()));
  // The keyboard is on the board's first control once it shows, not nowhere.
  QVERIFY2(RealWindow::waitFor([&] { return program.focusedName() == QStringLiteral("By Status"); },
                               std::chrono::seconds(10)),
           qPrintable(QStringLiteral("with the board shown the keyboard is on ") + program.focusedName()));
  // The board has loaded its orders (its focus chain is built again then).
  RealWindow::waitFor([] { return false; }, std::chrono::seconds(2));
  DRIVE_CHECK_SCREEN(drive, "board");
}

// Starts the program of `drive` and takes it to the board in a window of `size`; the test function
// ends there when that fails.
#define DRIVE_TO_BOARD(drive, size)                                               \
  do {                                                                            \
    QVERIFY2((drive).program.start(), qPrintable((drive).program.errorString())); \
    toBoard((drive), (size));                                                     \
    if (QTest::currentTestFailed()) {                                             \
      return;                                                                     \
    }                                                                             \
  } while (false)

// The records of the stand-in's collection `name` (orders, bills…).
QJsonArray recordsOf(RealWindow& program, const QString& name) {
  return program.backend().control("GET", QStringLiteral("/records/") + name)[QStringLiteral("records")].toArray();
}

// The credit notes the stand-in holds against bill `billId`.
int creditNotesOf(RealWindow& program, qint64 billId) {
  int notes = 0;
  for (const QJsonValue& bill : recordsOf(program, QStringLiteral("bills"))) {
    if (bill[QStringLiteral("isCreditNote")].toBool() &&
        bill[QStringLiteral("referenceBillId")].toInteger() == billId) {
      ++notes;
    }
  }
  return notes;
}

// From the board, as a role that may make sales returns outside POS mode: the credit note of one of
// bill `billId`'s items, by keys alone through the finance screen's return form; back on the finance
// screen with exactly one credit note for the bill on the stand-in.
void returnOneItem(Drive& drive, qint64 billId, QSize window) {
  RealWindow& program = drive.program;
  QCOMPARE(creditNotesOf(program, billId), 0);
  program.key(QStringLiteral("F6"));
  DRIVE_STEP(drive, drive.to(QStringLiteral("Finance & Reports")));
  if (program.find(QStringLiteral("Finance")).isEmpty()) {
    program.key(QStringLiteral("Return"));  // the section opens
  }
  QVERIFY(drive.shows(QStringLiteral("Finance")));
  DRIVE_STEP(drive, drive.press(QStringLiteral("Finance"), 12));
  QVERIFY(drive.shows(QStringLiteral("Sales Invoice")));
  DRIVE_CHECK_SCREEN(drive, "finance");
  // The bill's row in the register: its copy control is reached and heard by keyboard.
  DRIVE_STEP(drive, drive.to(QStringLiteral("Copy ID %1").arg(billId)));
  QVERIFY(drive.picture(QStringLiteral("sales-register"), window));
  DRIVE_STEP(drive, drive.to(QStringLiteral("Sales Invoice"), 60, QStringLiteral("shift+Tab")));
  program.key(QStringLiteral("Right"));
  QVERIFY(drive.shows(QStringLiteral("Create Return")));
  DRIVE_STEP(drive, drive.press(QStringLiteral("Create Return")));
  QVERIFY(drive.shows(QStringLiteral("Generate Credit Note")));
  DRIVE_STEP(drive, drive.to(QStringLiteral("Reference To Bill No.")));
  program.type(QString::number(billId));
  program.key(QStringLiteral("Tab"));
  // The bill read, the form offers what it has left to return: its one line, all of it.
  const QString quantity = QStringLiteral("Quantity of item 1");
  QVERIFY2(drive.shows(quantity), qPrintable(program.programOutput()));
  DRIVE_STEP(drive, drive.to(quantity, 20));
  program.key(QStringLiteral("ctrl+a"));
  program.type(QStringLiteral("1"));
  QVERIFY(drive.picture(QStringLiteral("sales-return"), window));
  DRIVE_CHECK_SCREEN(drive, "return form");
  DRIVE_STEP(drive, drive.press(QStringLiteral("Generate Credit Note")));
  QVERIFY(drive.shows(QStringLiteral("Confirm Return")));
  DRIVE_CHECK_SCREEN(drive, "return confirmation");
  DRIVE_STEP(drive, drive.to(QStringLiteral("Reason"), 20));
  program.type(QStringLiteral("Wrong dish served"));
  DRIVE_STEP(drive, drive.press(QStringLiteral("Confirm"), 20));
  QVERIFY2(drive.gone(QStringLiteral("Confirm Return")), qPrintable(program.programOutput()));
  QVERIFY2(drive.gone(QStringLiteral("Generate Credit Note")), qPrintable(program.programOutput()));
  QVERIFY(drive.shows(QStringLiteral("Sales Invoice")));
  QCOMPARE(creditNotesOf(program, billId), 1);
}

// A stand-in for Xvfb (its path, then the real one's and a file, filled in): another X server starts
// at the same moment as the drive's and takes the display the drive's would take (the one it is
// asked for, or the first free one), then the real server starts as asked. The other server's
// display number goes into the file.
const char* const kOtherScreenScript = R"(#!/bin/sh
case "$1" in
  :*) "%1" "$1" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
      while [ ! -S "/tmp/.X11-unix/X${1#:}" ]; do sleep 0.05; done
      echo "${1#:}" > "%2" ;;
  *) "%1" -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"%2" >/dev/null 2>&1 &
     while [ ! -s "%2" ]; do sleep 0.05; done ;;
esac
exec "%1" "$@"
)";

// Set in a child drive of endedDriveLeavesNothing: how it ends ("fail" or "abort").
const char* const kEndedDriveVariable = "VELTO_REAL_WINDOW_END";

// The processes still alive (not zombies) that belong to a drive: one of `ids`, or one that runs
// in its home folder. Each as "pid command line".
QStringList driveLeftovers(const QList<qint64>& ids, const QString& home) {
  QStringList left;
  const QByteArray homeEntry = "HOME=" + home.toLocal8Bit();
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number || pid == QCoreApplication::applicationPid()) {
      continue;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
      continue;
    }
    const QByteArray status = stat.readAll();
    const qsizetype end = status.lastIndexOf(')');
    if (end < 0 || end + 2 >= status.size() || status.at(end + 2) == 'Z' || status.at(end + 2) == 'X') {
      continue;
    }
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    const bool inHome = environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(homeEntry);
    if (ids.contains(pid) || inHome) {
      QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
      command.open(QIODevice::ReadOnly);
      left << QString::number(pid) + QLatin1Char(' ') + QString::fromLocal8Bit(command.readAll().replace('\0', ' '));
    }
  }
  return left;
}

}  // namespace

// The child drive of RealWindowTest::endedDriveLeavesNothing: starts everything, says what it
// started, and ends as a failed check or a timed-out test function ends.
class RealWindowEndedDrive : public QObject {
  Q_OBJECT

 private slots:
  void drive() {
    RealWindow program;
    QVERIFY2(program.start(), qPrintable(program.errorString()));
    QStringList ids;
    for (const qint64 id : program.processIds()) {
      ids << QString::number(id);
    }
    std::printf("drive: %s %s\n", qPrintable(program.home()), qPrintable(ids.join(QLatin1Char(','))));
    std::fflush(stdout);
    if (qgetenv(kEndedDriveVariable) == "abort") {
      qFatal("Test function timed out");  // what QtTest's watchdog does at a time-out
    }
    QFAIL("the drive fails");
  }
};

static const int g_endedDriveRegistration =
    qEnvironmentVariableIsSet(kEndedDriveVariable)
        ? registerTestClass("RealWindowEndedDrive", [] { return std::unique_ptr<QObject>(new RealWindowEndedDrive); })
        : 0;

class RealWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    screenFaults().clear();
    screenCheckCost() = {};
  }
  // What the screens of the drive showed unnamed or cut (each also said where it was found).
  void cleanup() {
    if (screenCheckCost().checks > 0) {
      qInfo("%d screen checks took %lld ms", screenCheckCost().checks,
            static_cast<long long>(screenCheckCost().milliseconds));
    }
    const QStringList faults = std::exchange(screenFaults(), {});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void counterRoadByKeysAt1280x720() {
    VELTO_REQUIRE_DESKTOP();
    counterRoad(QSize(1280, 720));
  }

  void counterRoadByKeysAt1600x900() {
    VELTO_REQUIRE_DESKTOP();
    counterRoad(QSize(1600, 900));
  }

  void boardReachesDrawerByKeys_data() { addWindowSizes(); }

  // Signed in and at the board by keys alone, Tab runs through the drawer and the board (Shift+Tab
  // back), F6 jumps between them, and one object at a time says it has the focus.
  void boardReachesDrawerByKeys() {
    QFETCH(QSize, window);
    VELTO_REQUIRE_DESKTOP();
    Drive drive;
    DRIVE_TO_BOARD(drive, window);
    RealWindow& program = drive.program;

    // Tab: a round passes every drawer entry and every control of the board, one object at a time
    // saying it has the focus.
    // Nothing of the board is half shown: a column is in view whole, or not at all.
    const auto halfShown = [&] {
      const QJsonArray found = program.probe(QStringLiteral("half-shown ") + kColumnTitles).toArray();
      return found.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(found).toJson(QJsonDocument::Compact));
    };
    const QString atRest = halfShown();
    QVERIFY2(atRest.isEmpty(), qPrintable(atRest));
    // Every control a screen reader meets on the board and in the drawer has a name.
    QStringList unnamed;
    for (const QJsonValue& control : program.controls()) {
      if (control[QStringLiteral("name")].toString().trimmed().isEmpty()) {
        unnamed << QString::fromUtf8(QJsonDocument(control.toObject()).toJson(QJsonDocument::Compact));
      }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    QStringList forward;
    QJsonArray focus = program.focused();
    for (int i = 0; i < 90; ++i) {
      focus = program.moveFocus(QStringLiteral("Tab"), focus);
      const QString now = RealWindow::nameOf(focus);
      QVERIFY2(!now.startsWith(QLatin1Char('<')),
               qPrintable(
                   QStringLiteral("after %1 Tabs: %2 (%3)").arg(i + 1).arg(now, forward.join(QStringLiteral(" | ")))));
      // What has the keyboard is in view, whole (the board scrolls to the column that has it).
      const QJsonArray cut = program.probe(QStringLiteral("cut-focused")).toArray();
      QVERIFY2(cut.isEmpty(), qPrintable(now + QStringLiteral(" is cut by ") +
                                         QString::fromUtf8(QJsonDocument(cut).toJson(QJsonDocument::Compact))));
      if (now.endsWith(QStringLiteral(" orders"))) {
        const QString shown = halfShown();
        QVERIFY2(shown.isEmpty(), qPrintable(now + QStringLiteral(": ") + shown));
        if (test::picturesWanted() && now == QStringLiteral("No cancelled orders")) {
          QVERIFY(program.savePicture(pictureName(QStringLiteral("board-last-column"), window)));
        }
      }
      if (forward.contains(now) && forward.contains(QStringLiteral("By Status")) &&
          forward.contains(QStringLiteral("Orders"))) {
        break;
      }
      forward << now;
    }
    for (const QString& entry : drawerEntries() + boardControls()) {
      QVERIFY2(forward.contains(entry),
               qPrintable(QStringLiteral("Tab never reached %1: %2").arg(entry, forward.join(QStringLiteral(" | ")))));
    }
    // Every status column: its cards, or the text that says it has none.
    for (const QString& column : {QStringLiteral("Confirmed (Todo)"), QStringLiteral("In Progress"),
                                  QStringLiteral("Completed"), QStringLiteral("Cancelled")}) {
      QVERIFY2(
          forward.contains(column + QStringLiteral(" orders")) ||
              forward.contains(QStringLiteral("No %1 orders").arg(column.toLower())),
          qPrintable(
              QStringLiteral("Tab never reached the column %1: %2").arg(column, forward.join(QStringLiteral(" | ")))));
    }
    // The drawer's part of the round: from the first entry after the board's last control.
    const qsizetype boardStart = forward.indexOf(QStringLiteral("By Status"));
    const QStringList round = forward.mid(boardStart) + forward.mid(0, boardStart);
    const QStringList drawer = round.mid(round.indexOf(QStringLiteral("Add order")) + 1);
    QVERIFY2(drawer.contains(QStringLiteral("Orders")), qPrintable(round.join(QStringLiteral(" | "))));

    // Shift+Tab reaches the drawer from the board too.
    DRIVE_STEP(drive, drive.to(QStringLiteral("By Status"), 80));
    DRIVE_STEP(drive, drive.to(drawer.last(), 3, QStringLiteral("shift+Tab")));

    // F6 from the board goes into the drawer, F6 again back to where the board had the keyboard.
    DRIVE_STEP(drive, drive.to(QStringLiteral("Search orders by customer name"), 80));
    const QString inDrawer = RealWindow::nameOf(program.moveFocus(QStringLiteral("F6")));
    QVERIFY2(drawer.contains(inDrawer), qPrintable(inDrawer));
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(
          QDir(realWindowPictures())
              .filePath(QStringLiteral("board-drawer-focused-%1x%2.png").arg(window.width()).arg(window.height()))));
    }
    QCOMPARE(RealWindow::nameOf(program.moveFocus(QStringLiteral("F6"))),
             QStringLiteral("Search orders by customer name"));
    QCOMPARE(RealWindow::nameOf(program.moveFocus(QStringLiteral("shift+F6"))), inDrawer);

    // The drawer's branch selector pushes "Select Branch": the keyboard is on its Back button, and
    // Escape goes back to the board.
    DRIVE_STEP(drive, drive.to(QStringLiteral("Velto Restaurant"), 40));
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.shows(QStringLiteral("New Branch")));
    DRIVE_CHECK_SCREEN(drive, "branch selection");
    QCOMPARE(program.focusedName(), QStringLiteral("Back"));
    program.key(QStringLiteral("Escape"));
    QVERIFY(drive.gone(QStringLiteral("New Branch")));
    QVERIFY(!program.find(QStringLiteral("By Status")).isEmpty());

    // Signing out from the profile by keys: the profile sheet, its "Log Out", the dialog that
    // asks, its "Log Out"; the log-in page then.
    DRIVE_STEP(drive, drive.to(QStringLiteral("Profile"), 60));
    program.key(QStringLiteral("Return"));
    const auto logOuts = [&] { return program.find(QStringLiteral("Log Out")).size(); };
    QVERIFY(RealWindow::waitFor([&] { return logOuts() > 0; }));
    const qsizetype onProfile = logOuts();
    DRIVE_STEP(drive, drive.to(QStringLiteral("Log Out"), 40));
    program.key(QStringLiteral("Return"));
    QVERIFY2(RealWindow::waitFor([&] { return logOuts() > onProfile; }), qPrintable(program.focusedName()));
    const QJsonArray asking = program.find(QStringLiteral("Log Out"));
    QVERIFY2(std::any_of(asking.begin(), asking.end(),
                         [](const QJsonValue& node) { return node[QStringLiteral("role")].toString() == "dialog"; }),
             qPrintable(QString::fromUtf8(QJsonDocument(asking).toJson(QJsonDocument::Compact))));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Log Out"), 10));
    program.key(QStringLiteral("Return"));
    QVERIFY2(drive.shows(QStringLiteral("Password")), qPrintable(program.focusedName()));
  }

  void endedDriveLeavesNothing_data() {
    QTest::addColumn<QByteArray>("how");
    QTest::newRow("failed check") << QByteArray("fail");
    QTest::newRow("time-out") << QByteArray("abort");
  }

  // A drive that fails, or that a time-out ends at once (no destructor runs then), leaves none of
  // its processes behind: the X server, the buses, the keyring, the stand-in, the program, the probe.
  void endedDriveLeavesNothing() {
    QFETCH(QByteArray, how);
    VELTO_REQUIRE_DESKTOP();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kEndedDriveVariable), QString::fromLatin1(how));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-class"), QStringLiteral("RealWindowEndedDrive")});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY2(child.waitForFinished(180000), "the child drive did not end");
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0, qPrintable(output));
    const qsizetype at = output.indexOf(QStringLiteral("drive: "));
    QVERIFY2(at >= 0, qPrintable(output + QString::fromLocal8Bit(child.readAllStandardError())));
    const QStringList said = output.mid(at + 7, output.indexOf(QLatin1Char('\n'), at) - at - 7).split(QLatin1Char(' '));
    QCOMPARE(said.size(), 2);
    const QString home = said.at(0);
    QList<qint64> ids;
    for (const QString& id : said.at(1).split(QLatin1Char(','))) {
      ids << id.toLongLong();
    }
    QCOMPARE(ids.size(), 6);
    QStringList left;
    const bool gone = RealWindow::waitFor(
        [&] {
          left = driveLeftovers(ids, home);
          return left.isEmpty();
        },
        std::chrono::seconds(15));
    // A drive that did not end its processes: they are ended here, so that this check leaves
    // nothing either.
    for (const QString& process : std::as_const(left)) {
      ::kill(static_cast<pid_t>(process.section(QLatin1Char(' '), 0, 0).toLongLong()), SIGKILL);
    }
    QDir(home).removeRecursively();
    QVERIFY2(gone, qPrintable(left.join(QLatin1Char('\n'))));
  }

  void inviteMemberByKeys_data() { addWindowSizes(); }

  // A member invited by keys alone: the drawer's "Members", "Invite Member", the e-mail, the role
  // sheet, "Send Invitation"; the page goes once the invitation is sent.
  void inviteMemberByKeys() {
    QFETCH(QSize, window);
    VELTO_REQUIRE_DESKTOP();
    Drive drive;
    DRIVE_TO_BOARD(drive, window);
    RealWindow& program = drive.program;
    program.key(QStringLiteral("F6"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Management")));
    program.key(QStringLiteral("Return"));  // the section opens
    DRIVE_STEP(drive, drive.press(QStringLiteral("Members")));
    QVERIFY(drive.shows(QStringLiteral("Invite Member")));
    DRIVE_CHECK_SCREEN(drive, "members");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Invite Member")));
    QVERIFY(drive.shows(QStringLiteral("Send Invitation")));
    DRIVE_CHECK_SCREEN(drive, "invite form");
    DRIVE_STEP(drive, drive.to(QStringLiteral("Email Address")));
    program.type(QStringLiteral("new.staff@velto.test"));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Assign Role: Select Role")));
    QVERIFY(drive.shows(QStringLiteral("Member Role")));
    DRIVE_CHECK_SCREEN(drive, "role sheet");
    DRIVE_STEP(drive, drive.to(QStringLiteral("Staff")));
    program.key(QStringLiteral("space"));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Confirm")));
    QVERIFY2(RealWindow::waitFor([&] { return program.focusedName() == QStringLiteral("Assign Role: Staff"); }),
             qPrintable(program.focusedName()));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Send Invitation")));
    QVERIFY2(drive.gone(QStringLiteral("Send Invitation")), qPrintable(program.programOutput()));
    QVERIFY(!program.find(QStringLiteral("Invite Member")).isEmpty());
    DRIVE_CHECK_SCREEN(drive, "members with the invitation");
  }

  void doubleClicksOpenOnce_data() { addWindowSizes(); }

  // Double clicks with the mouse on presses that open something: "Create Return" opens its form, and
  // the second press, landing on the form's "Generate Credit Note", marks nothing on it; the members'
  // status filter opens its sheet, and the second press, landing on the sheet's scrim, does not close
  // it again.
  void doubleClicksOpenOnce() {
    QFETCH(QSize, window);
    VELTO_REQUIRE_DESKTOP();
    Drive drive;
    DRIVE_TO_BOARD(drive, window);
    RealWindow& program = drive.program;
    const auto centreOf = [&](const QString& name) {
      const QJsonArray box = program.find(name).at(0)[QStringLiteral("box")].toArray();
      return QPoint(box.at(0).toInt() + box.at(2).toInt() / 2, box.at(1).toInt() + box.at(3).toInt() / 2);
    };
    const auto holds = [&](const QString& name, QPoint at) {
      const QJsonArray box = program.find(name).at(0)[QStringLiteral("box")].toArray();
      return QRect(box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(), box.at(3).toInt()).contains(at);
    };

    program.key(QStringLiteral("F6"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Finance & Reports")));
    if (program.find(QStringLiteral("Finance")).isEmpty()) {
      program.key(QStringLiteral("Return"));  // the section opens
    }
    QVERIFY(drive.shows(QStringLiteral("Finance")));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Finance"), 12));
    QVERIFY(drive.shows(QStringLiteral("Sales Invoice")));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Sales Invoice")));
    program.key(QStringLiteral("Right"));
    QVERIFY(drive.shows(QStringLiteral("Create Return")));
    const QPoint create = centreOf(QStringLiteral("Create Return"));
    program.doubleClick(create);
    QVERIFY(drive.shows(QStringLiteral("Generate Credit Note")));
    QVERIFY2(holds(QStringLiteral("Generate Credit Note"), create), "the second press is not on the form's button");
    RealWindow::waitFor([] { return false; }, std::chrono::milliseconds(600));
    QVERIFY(drive.picture(QStringLiteral("double-click-create-return"), window));
    QVERIFY(program.find(QStringLiteral("Bill number is required")).isEmpty());
    QVERIFY(program.find(QStringLiteral("Required")).isEmpty());
    QVERIFY(program.find(QStringLiteral("Confirm Return")).isEmpty());
    DRIVE_STEP(drive, drive.press(QStringLiteral("Back"), 40));
    QVERIFY(drive.gone(QStringLiteral("Generate Credit Note")));
    QVERIFY(drive.shows(QStringLiteral("Create Return")));

    program.key(QStringLiteral("F6"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Management")));
    if (program.find(QStringLiteral("Members")).isEmpty()) {
      program.key(QStringLiteral("Return"));  // the section opens
    }
    DRIVE_STEP(drive, drive.press(QStringLiteral("Members")));
    QVERIFY(drive.shows(QStringLiteral("Status filter: All status")));
    const QPoint filter = centreOf(QStringLiteral("Status filter: All status"));
    program.doubleClick(filter);
    QVERIFY(drive.shows(QStringLiteral("Filter by Status")));
    RealWindow::waitFor([] { return false; }, std::chrono::milliseconds(600));
    QVERIFY(drive.picture(QStringLiteral("double-click-status-filter"), window));
    QVERIFY(!program.find(QStringLiteral("Filter by Status")).isEmpty());
  }

  void stockPurchaseByKeys_data() { addWindowSizes(); }

  // A stock purchase recorded by keys alone, with its date: the item, the batch sheet (a named
  // dialog, nothing of it cut) and the date picker (arrows move the day, Return picks it).
  void stockPurchaseByKeys() {
    QFETCH(QSize, window);
    VELTO_REQUIRE_DESKTOP();
    Drive drive;
    DRIVE_TO_BOARD(drive, window);
    RealWindow& program = drive.program;
    program.key(QStringLiteral("F6"));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Stock")));
    QVERIFY(drive.shows(QStringLiteral("Add Stock")));
    DRIVE_CHECK_SCREEN(drive, "stock");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Add Stock")));
    QVERIFY(drive.shows(QStringLiteral("Add Item")));
    DRIVE_CHECK_SCREEN(drive, "stock-in form");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Add Item")));
    QVERIFY(RealWindow::waitFor([&] { return program.focusedName() == QStringLiteral("Stock Item"); }));
    program.key(QStringLiteral("Return"));  // the stock picker
    QVERIFY(drive.shows(QStringLiteral("Search stocks")));
    DRIVE_CHECK_SCREEN(drive, "stock picker");
    program.key(QStringLiteral("Tab"));
    program.key(QStringLiteral("Return"));  // the first stock
    QVERIFY(drive.gone(QStringLiteral("Search stocks")));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Quantity")));
    program.type(QStringLiteral("5"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Type")));
    program.key(QStringLiteral("Down"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Cost")));
    program.type(QStringLiteral("100"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Note")));  // one named object
    DRIVE_CHECK_SCREEN(drive, "stock-in item");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Next")));

    // The batch sheet: a dialog named by its title, every control inside the window and the dialog.
    QVERIFY(drive.shows(QStringLiteral("Batch Details")));
    const QJsonObject dialog = program.find(QStringLiteral("Batch Details")).first().toObject();
    QCOMPARE(dialog.value(QStringLiteral("role")).toString(), QStringLiteral("dialog"));
    // Nothing of it is cut: each control lies inside everything around it, up to the window.
    for (const QString& name :
         {QStringLiteral("Supplier Name"), QStringLiteral("Purchased Date"), QStringLiteral("Create Batch")}) {
      const QJsonArray around = program.probe(QStringLiteral("cut ") + name).toArray();
      QVERIFY2(around.isEmpty(), qPrintable(name + QStringLiteral(" is cut by ") +
                                            QString::fromUtf8(QJsonDocument(around).toJson(QJsonDocument::Compact))));
    }
    QCOMPARE(program.focusedName(), QStringLiteral("Supplier Name"));
    program.type(QStringLiteral("Himal Traders"));
    QVERIFY(drive.picture(QStringLiteral("batch-sheet"), window));
    DRIVE_CHECK_SCREEN(drive, "batch sheet");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Purchased Date")));
    QVERIFY(drive.shows(QStringLiteral("Previous month")));
    QVERIFY(drive.picture(QStringLiteral("date-picker"), window));
    DRIVE_CHECK_SCREEN(drive, "date picker");
    program.key(QStringLiteral("Left"));  // yesterday
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.gone(QStringLiteral("Previous month")));
    QCOMPARE(program.focusedName(), QStringLiteral("Purchased Date"));
    // The field reads the day picked (its description).
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const auto pickedDay = [&] {
      for (const QJsonValue& found : program.find(QStringLiteral("Purchased Date"))) {
        if (found.toObject().value(QStringLiteral("role")).toString() == QStringLiteral("push button")) {
          return found.toObject().value(QStringLiteral("description")).toString();
        }
      }
      return QString();
    };
    QVERIFY2(RealWindow::waitFor([&] { return pickedDay() == yesterday; }), qPrintable(pickedDay()));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Create Batch")));
    // Recorded: the sheet and the form go, back to the stock screen.
    QVERIFY2(drive.gone(QStringLiteral("Batch Details")), qPrintable(program.programOutput()));
    QVERIFY(drive.gone(QStringLiteral("Add Item")));
    DRIVE_CHECK_SCREEN(drive, "stock after the purchase");
  }

  // What the screen check calls cut, on made-up boxes (the probe's own self-test): a control half out
  // of anything but a view that scrolls, or past the window's edge, is cut; a row a view scrolls
  // away is not.
  void screenCheckTellsCutFromScrolled() {
    VELTO_REQUIRE_DESKTOP();
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QDir(QStringLiteral(VELTO_TEST_SOURCE_DIR)).filePath(QStringLiteral("tests/a11y/atspi_probe.py")),
                 QStringLiteral("--self-test")});
    QVERIFY(probe.waitForFinished(60000));
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
             probe.readAllStandardError().constData());
  }

  // The shares' drives start side by side, and with them their X servers. Another server that
  // takes the display this drive's server would take never leaves the drive on that server's screen
  // (two programs on one screen share its one keyboard focus, and Tab read as nothing in both): the
  // program shows on a screen of its own and takes the keyboard there.
  void screenIsTheDrivesOwn() {
    VELTO_REQUIRE_DESKTOP();
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString otherDisplay = bin.filePath(QStringLiteral("other-display"));
    QFile script(bin.filePath(QStringLiteral("Xvfb")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QString::fromLatin1(kOtherScreenScript)
                     .arg(QStandardPaths::findExecutable(QStringLiteral("Xvfb")), otherDisplay)
                     .toLocal8Bit());
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    Drive drive;
    RealWindow& program = drive.program;
    const bool started = program.start();
    qputenv("PATH", path);
    QVERIFY2(started, qPrintable(program.errorString()));
    QFile other(otherDisplay);
    QVERIFY(other.open(QIODevice::ReadOnly));
    const QString taken = QLatin1Char(':') + QString::fromLatin1(other.readAll()).trimmed();
    QVERIFY2(program.display() != taken,
             qPrintable(QStringLiteral("the drive is on the other server's display ") + taken));
    QVERIFY(drive.shows(QStringLiteral("Log in")));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Log in"), 20));
  }

  // At a start the keyboard is on the start page's first control, not on the window's bare view: a
  // screen reader's first reading is "Create Account", not an unnamed object.
  void startPageHoldsTheKeyboard() {
    VELTO_REQUIRE_DESKTOP();
    Drive drive;
    RealWindow& program = drive.program;
    QVERIFY2(program.start(), qPrintable(program.errorString()));
    QVERIFY(drive.shows(QStringLiteral("Log in")));
    QString read;
    const bool onCreateAccount = RealWindow::waitFor(
        [&] { return (read = program.focusedName()) == QStringLiteral("Create Account"); }, std::chrono::seconds(10));
    QVERIFY2(onCreateAccount, qPrintable(QStringLiteral("the keyboard is on \"%1\"").arg(read)));
  }

 private:
  // The counter's road by keys alone in a window of `window`: an order taken and paid, the terminal
  // put in POS mode, the cashier's checkout and printed bill, the staff switched, POS mode left, a
  // return of the bill made and the owner signed out. (One test function a size: each takes minutes, and the suite's
  // shards share them out.)
  void counterRoad(QSize window) {
    Drive drive;
    DRIVE_TO_BOARD(drive, window);
    RealWindow& program = drive.program;
    // Back first (what a page has before the keyboard's place is often nearer), then forward.
    const auto reach = [&](const std::function<bool(const QJsonObject&)>& wanted) {
      drive.passed.clear();
      return program.tabToMatching(wanted, &drive.passed, 40, QStringLiteral("shift+Tab")) ||
             program.tabToMatching(wanted, &drive.passed, 150);
    };
    const auto named = [](const QString& prefix) {
      return [prefix](const QJsonObject& node) { return node[QStringLiteral("name")].toString().startsWith(prefix); };
    };

    // --- Take a dine-in order: a variant of Chicken Momo and a free table.
    DRIVE_STEP(drive, drive.press(QStringLiteral("Add order")));
    QVERIFY(drive.shows(QStringLiteral("Chicken Momo")));
    DRIVE_CHECK_SCREEN(drive, "add order");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Chicken Momo")));
    QVERIFY(drive.shows(QStringLiteral("Continue")));
    DRIVE_CHECK_SCREEN(drive, "variant sheet");
    DRIVE_STEP(drive, drive.toMatching(named(QStringLiteral("Add one "))));
    program.key(QStringLiteral("space"));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Continue")));
    QVERIFY(drive.gone(QStringLiteral("Continue")));
    QVERIFY(drive.picture(QStringLiteral("add-order"), window));
    DRIVE_STEP(drive, reach(named(QStringLiteral("Table: "))));
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.shows(QStringLiteral("Select table")));
    DRIVE_CHECK_SCREEN(drive, "table sheet");
    DRIVE_STEP(drive, drive.to(QStringLiteral("Booth 4"), 20));  // free in the demo
    program.key(QStringLiteral("space"));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Confirm")));
    QVERIFY(drive.gone(QStringLiteral("Select table")));
    DRIVE_STEP(drive, reach(named(QStringLiteral("Create Order"))));
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.shows(QStringLiteral("Items (1)")));
    DRIVE_CHECK_SCREEN(drive, "order confirmation");
    QVERIFY(drive.picture(QStringLiteral("order-confirmation"), window));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Confirm")));
    QVERIFY2(drive.shows(QStringLiteral("By Status")), qPrintable(program.programOutput()));

    // --- Open it from the board.
    qint64 orderId = 0;
    for (const QJsonValue& order : recordsOf(program, QStringLiteral("orders"))) {
      if (order[QStringLiteral("branchId")].toInteger() == 1) {
        orderId = std::max(orderId, order[QStringLiteral("id")].toInteger());
      }
    }
    QVERIFY(orderId > 0);
    // Its card reads "Order-<id>, …".
    const QString orderCard = QStringLiteral("Order-%1,").arg(orderId);
    const auto isTheOrder = [&](const QJsonObject& node) {
      return node[QStringLiteral("name")].toString().startsWith(orderCard);
    };
    QVERIFY(drive.showsMatching(isTheOrder));
    DRIVE_STEP(drive, drive.toMatching(isTheOrder, 60));
    QVERIFY(drive.picture(QStringLiteral("board-with-order"), window));
    program.key(QStringLiteral("Return"));

    // --- Complete it and pay cash.
    QVERIFY(drive.showsMatching(named(QStringLiteral("Status: "))));
    DRIVE_CHECK_SCREEN(drive, "order details");
    DRIVE_STEP(drive, drive.toMatching(named(QStringLiteral("Status: "))));
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.shows(QStringLiteral("Update Order Status")));
    DRIVE_CHECK_SCREEN(drive, "status sheet");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Completed"), 20));
    QVERIFY2(RealWindow::waitFor([&] { return program.focusedName() == QStringLiteral("Status: Completed"); }),
             qPrintable(program.focusedName()));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Save Changes")));
    QVERIFY(drive.shows(QStringLiteral("Confirm Order")));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Auto Fill Cash"), 30));
    QVERIFY(drive.picture(QStringLiteral("payment-dialog"), window));
    DRIVE_CHECK_SCREEN(drive, "payment dialog");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Save & Pay"), 30));
    QVERIFY2(drive.gone(QStringLiteral("Confirm Order")), qPrintable(program.programOutput()));
    QVERIFY(drive.shows(QStringLiteral("Checkout")));

    // --- POS mode from the drawer's switch: the device set-up on the way, then the password.
    DRIVE_STEP(drive, drive.press(QStringLiteral("Back")));
    QVERIFY(drive.shows(QStringLiteral("Add order")));
    program.key(QStringLiteral("F6"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("POS Mode")));
    program.key(QStringLiteral("space"));
    QVERIFY(drive.shows(QStringLiteral("Set Up Now")));
    DRIVE_CHECK_SCREEN(drive, "POS mode needs a device");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Set Up Now"), 10));
    QVERIFY(drive.shows(QStringLiteral("Device Name")));
    DRIVE_CHECK_SCREEN(drive, "device setup");
    DRIVE_STEP(drive, drive.to(QStringLiteral("Device Name")));
    program.type(QStringLiteral("Front Counter"));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Register Device"), 10));
    QVERIFY(drive.shows(QStringLiteral("Make Active")));
    DRIVE_CHECK_SCREEN(drive, "device registered");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Make Active"), 20));
    QVERIFY(drive.shows(QStringLiteral("Done")));
    DRIVE_CHECK_SCREEN(drive, "device active");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Done"), 20));
    QVERIFY(drive.shows(QStringLiteral("Admin Password")));
    DRIVE_CHECK_SCREEN(drive, "owner password");
    DRIVE_STEP(drive, drive.to(QStringLiteral("Admin Password"), 10));
    program.type(QStringLiteral("Velto@123"));
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.shows(QStringLiteral("Staff ID / Email")));
    DRIVE_CHECK_SCREEN(drive, "staff log-in");

    // --- A staff member takes the terminal.
    const auto staffLogIn = [&](const QString& email) {
      if (!drive.shows(QStringLiteral("Staff ID / Email")) || !drive.to(QStringLiteral("Staff ID / Email"))) {
        return false;
      }
      program.type(email);
      if (!drive.to(QStringLiteral("Password"), 5)) {
        return false;
      }
      program.type(QStringLiteral("Velto@123"));
      program.key(QStringLiteral("Return"));
      return drive.shows(QStringLiteral("Add order"));
    };
    DRIVE_STEP(drive, staffLogIn(QStringLiteral("cashier@velto.test")));
    DRIVE_CHECK_SCREEN(drive, "cashier's board");

    // --- The cashier checks the paid order out and prints its bill on a printer added on the way.
    QVERIFY(drive.showsMatching(isTheOrder));
    DRIVE_STEP(drive, drive.toMatching(isTheOrder, 60));
    program.key(QStringLiteral("Return"));
    const bool checkoutShown = drive.shows(QStringLiteral("Checkout"));
    QVERIFY(drive.picture(QStringLiteral("cashier-order"), window));
    DRIVE_CHECK_SCREEN(drive, "cashier's order");
    QStringList names;
    for (const QJsonValue& node : program.controls()) {
      names << node[QStringLiteral("name")].toString();
    }
    QVERIFY2(checkoutShown,
             qPrintable(program.focusedName() + QStringLiteral(": ") + names.join(QStringLiteral(" | "))));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Checkout")));
    QVERIFY(drive.shows(QStringLiteral("Finalize & Issue Bill")));
    QVERIFY(drive.picture(QStringLiteral("checkout"), window));
    DRIVE_CHECK_SCREEN(drive, "checkout");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Finalize & Issue Bill")));
    QVERIFY2(drive.shows(QStringLiteral("Print Bill")), qPrintable(program.programOutput()));
    DRIVE_CHECK_SCREEN(drive, "bill issued");
    qint64 billId = 0;
    for (const QJsonValue& bill : recordsOf(program, QStringLiteral("bills"))) {
      if (bill[QStringLiteral("orderId")].toInteger() == orderId && !bill[QStringLiteral("isCreditNote")].toBool()) {
        billId = bill[QStringLiteral("id")].toInteger();
      }
    }
    QVERIFY(billId > 0);
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost));
    QByteArray printed;
    QObject::connect(&printer, &QTcpServer::newConnection, &printer, [&] {
      while (QTcpSocket* socket = printer.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&printed, socket] { printed += socket->readAll(); });
      }
    });
    DRIVE_STEP(drive, drive.press(QStringLiteral("Print Bill")));
    QVERIFY(drive.shows(QStringLiteral("Select Printer")));
    DRIVE_CHECK_SCREEN(drive, "printer choice");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Add"), 20));
    QVERIFY(drive.shows(QStringLiteral("Network")));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Network"), 40));
    program.key(QStringLiteral("space"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("IP Address"), 40));
    program.type(QStringLiteral("127.0.0.1"));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Port"), 3));
    program.key(QStringLiteral("ctrl+a"));
    program.type(QString::number(printer.serverPort()));
    QVERIFY(drive.picture(QStringLiteral("add-printer"), window));
    DRIVE_CHECK_SCREEN(drive, "printer setup");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Connect"), 10));
    QVERIFY(drive.gone(QStringLiteral("IP Address")));
    DRIVE_CHECK_SCREEN(drive, "saved printers");
    DRIVE_STEP(drive,
               drive.toMatching(
                   [](const QJsonObject& node) {
                     return node[QStringLiteral("name")].toString().contains(QStringLiteral("127.0.0.1"));
                   },
                   20),
               drive.trail().constData());
    program.key(QStringLiteral("Return"));
    QVERIFY2(RealWindow::waitFor([&] { return !printed.isEmpty(); }), qPrintable(program.programOutput()));
    QVERIFY(drive.gone(QStringLiteral("Print Bill")));

    // --- Back to the board; the cashier logs out and the waiter takes over.
    DRIVE_STEP(drive, drive.press(QStringLiteral("Back")));
    QVERIFY(drive.shows(QStringLiteral("Back")));
    DRIVE_STEP(drive, drive.press(QStringLiteral("Back")));
    QVERIFY(drive.shows(QStringLiteral("Add order")));
    const auto logOut = [&](const QString& action) {
      if (!drive.to(QStringLiteral("Profile")) || (program.key(QStringLiteral("Return")), !drive.shows(action))) {
        return false;
      }
      DRIVE_CHECK_SCREEN(drive, "profile");
      if (!drive.to(action, 40)) {
        return false;
      }
      const qsizetype before = program.find(action).size();
      program.key(QStringLiteral("Return"));
      if (!RealWindow::waitFor([&] { return program.find(action).size() > before; })) {
        return false;
      }
      DRIVE_CHECK_SCREEN(drive, "log-out question");
      return drive.to(QStringLiteral("Log Out"), 10);
    };
    DRIVE_STEP(drive, logOut(QStringLiteral("POS Log Out")));
    program.key(QStringLiteral("Return"));
    DRIVE_STEP(drive, staffLogIn(QStringLiteral("waiter@velto.test")));

    // --- The waiter logs out, the owner leaves POS mode and signs out.
    DRIVE_STEP(drive, logOut(QStringLiteral("POS Log Out")));
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.shows(QStringLiteral("Exit POS Mode (Admin required)")));
    DRIVE_CHECK_SCREEN(drive, "staff log-in, nobody on");
    DRIVE_STEP(drive, drive.press(QStringLiteral("Exit POS Mode (Admin required)")));
    DRIVE_STEP(drive, drive.to(QStringLiteral("Admin Password"), 10));
    DRIVE_CHECK_SCREEN(drive, "owner password to leave POS mode");
    program.type(QStringLiteral("Velto@123"));
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.shows(QStringLiteral("Add order")));

    // --- The owner makes a return of the bill: its credit note.
    returnOneItem(drive, billId, window);
    if (QTest::currentTestFailed()) {
      return;
    }
    DRIVE_STEP(drive, logOut(QStringLiteral("Log Out")));
    program.key(QStringLiteral("Return"));
    QVERIFY(drive.shows(QStringLiteral("Password")));
    DRIVE_CHECK_SCREEN(drive, "signed out");
  }
};

VELTO_TEST_CLASS(RealWindowTest);
#include "real_window_test.moc"
