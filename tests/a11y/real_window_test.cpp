// The program's own window, as the run script starts it without a desktop, driven by real key
// events and read over the desktop's accessibility bus: what a keyboard or screen-reader user meets
// at a counter PC, which the in-process suites (their window activated by the test) cannot show.
#include "a11y/real_window.h"
#include "support/picture.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cstdio>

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

// Signs in and chooses the demo restaurant by keys alone, in a window of `size`; ends at its board.
void toBoard(RealWindow& program, QSize size) {
  if (size != QSize(1280, 720)) {
    QVERIFY(program.resizeWindow(size));
  }
  QVERIFY2(program.signIn(), qPrintable(program.errorString()));
  QVERIFY2(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Velto Restaurant")).isEmpty(); }),
           qPrintable(program.programOutput()));
  QStringList passed;
  QVERIFY2(program.tabTo(QStringLiteral("Velto Restaurant"), &passed), qPrintable(passed.join(" | ")));
  program.key(QStringLiteral("Return"));
  QVERIFY2(RealWindow::waitFor([&] { return !program.find(QStringLiteral("By Status")).isEmpty(); }),
           qPrintable(program.programOutput()));
  // The keyboard is on the board's first control once it shows, not nowhere.
  QVERIFY2(RealWindow::waitFor([&] { return program.focusedName() == QStringLiteral("By Status"); },
                               std::chrono::seconds(10)),
           qPrintable(QStringLiteral("with the board shown the keyboard is on ") + program.focusedName()));
  // The board has loaded its orders (its focus chain is built again then).
  RealWindow::waitFor([] { return false; }, std::chrono::seconds(2));
}

// The status columns' titles ("Completed (0)").
const QString kColumnTitles =
    QStringLiteral(R"((Pending|Payment Pending|Confirmed \(Todo\)|In Progress|Completed|Cancelled) \(\d+\))");

QString pictureName(const QString& what, QSize size) {
  return QDir(realWindowPictures())
      .filePath(QStringLiteral("%1-%2x%3.png").arg(what).arg(size.width()).arg(size.height()));
}

void addWindowSizes() {
  QTest::addColumn<QSize>("window");
  QTest::newRow("1280x720") << QSize(1280, 720);
  QTest::newRow("1600x900") << QSize(1600, 900);
}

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
    RealWindow program;
    QVERIFY2(program.start(), qPrintable(program.errorString()));
    toBoard(program, window);
    if (QTest::currentTestFailed()) {
      return;
    }
    QStringList passed;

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
    for (int i = 0; i < 90; ++i) {
      program.key(QStringLiteral("Tab"));
      const QString now = program.focusedName();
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
    passed.clear();
    QVERIFY2(program.tabTo(QStringLiteral("By Status"), &passed), qPrintable(passed.join(" | ")));
    passed.clear();
    QVERIFY2(program.tabTo(drawer.last(), &passed, 3, QStringLiteral("shift+Tab")),
             qPrintable(passed.join(QStringLiteral(" | "))));

    // F6 from the board goes into the drawer, F6 again back to where the board had the keyboard.
    passed.clear();
    QVERIFY2(program.tabTo(QStringLiteral("Search orders by customer name"), &passed), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("F6"));
    const QString inDrawer = program.focusedName();
    QVERIFY2(drawer.contains(inDrawer), qPrintable(inDrawer));
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(
          QDir(realWindowPictures())
              .filePath(QStringLiteral("board-drawer-focused-%1x%2.png").arg(window.width()).arg(window.height()))));
    }
    program.key(QStringLiteral("F6"));
    QCOMPARE(program.focusedName(), QStringLiteral("Search orders by customer name"));
    program.key(QStringLiteral("shift+F6"));
    QCOMPARE(program.focusedName(), inDrawer);

    // The drawer's branch selector pushes "Select Branch": the keyboard is on its Back button, and
    // Escape goes back to the board.
    passed.clear();
    QVERIFY2(program.tabTo(QStringLiteral("Velto Restaurant"), &passed, 40), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("New Branch")).isEmpty(); }));
    QCOMPARE(program.focusedName(), QStringLiteral("Back"));
    program.key(QStringLiteral("Escape"));
    QVERIFY(RealWindow::waitFor([&] { return program.find(QStringLiteral("New Branch")).isEmpty(); }));
    QVERIFY(!program.find(QStringLiteral("By Status")).isEmpty());

    // Signing out from the profile by keys: the profile sheet, its "Log Out", the dialog that
    // asks, its "Log Out"; the log-in page then.
    passed.clear();
    QVERIFY2(program.tabTo(QStringLiteral("Profile"), &passed, 60), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    const auto logOuts = [&] { return program.find(QStringLiteral("Log Out")).size(); };
    QVERIFY(RealWindow::waitFor([&] { return logOuts() > 0; }));
    const qsizetype onProfile = logOuts();
    passed.clear();
    QVERIFY2(program.tabTo(QStringLiteral("Log Out"), &passed, 40), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY2(RealWindow::waitFor([&] { return logOuts() > onProfile; }), qPrintable(program.focusedName()));
    const QJsonArray asking = program.find(QStringLiteral("Log Out"));
    QVERIFY2(std::any_of(asking.begin(), asking.end(),
                         [](const QJsonValue& node) { return node[QStringLiteral("role")].toString() == "dialog"; }),
             qPrintable(QString::fromUtf8(QJsonDocument(asking).toJson(QJsonDocument::Compact))));
    passed.clear();
    QVERIFY2(program.tabTo(QStringLiteral("Log Out"), &passed, 10), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY2(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Password")).isEmpty(); }),
             qPrintable(program.focusedName()));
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
    RealWindow program;
    QVERIFY2(program.start(), qPrintable(program.errorString()));
    toBoard(program, window);
    if (QTest::currentTestFailed()) {
      return;
    }
    QStringList passed;
    const auto tabTo = [&](const QString& name) {
      passed.clear();
      return program.tabTo(name, &passed, 60);
    };
    program.key(QStringLiteral("F6"));
    QVERIFY2(tabTo(QStringLiteral("Management")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));  // the section opens
    QVERIFY2(tabTo(QStringLiteral("Members")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Invite Member")).isEmpty(); }));
    QVERIFY2(tabTo(QStringLiteral("Invite Member")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Send Invitation")).isEmpty(); }));
    QVERIFY2(tabTo(QStringLiteral("Email Address")), qPrintable(passed.join(" | ")));
    program.type(QStringLiteral("new.staff@velto.test"));
    QVERIFY2(tabTo(QStringLiteral("Assign Role: Select Role")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Member Role")).isEmpty(); }));
    QVERIFY2(tabTo(QStringLiteral("Staff")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("space"));
    QVERIFY2(tabTo(QStringLiteral("Confirm")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY2(RealWindow::waitFor([&] { return program.focusedName() == QStringLiteral("Assign Role: Staff"); }),
             qPrintable(program.focusedName()));
    QVERIFY2(tabTo(QStringLiteral("Send Invitation")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY2(RealWindow::waitFor([&] { return program.find(QStringLiteral("Send Invitation")).isEmpty(); }),
             qPrintable(program.programOutput()));
    QVERIFY(!program.find(QStringLiteral("Invite Member")).isEmpty());
  }

  void stockPurchaseByKeys_data() { addWindowSizes(); }

  // A stock purchase recorded by keys alone, with its date: the item, the batch sheet (a named
  // dialog, nothing of it cut) and the date picker (arrows move the day, Return picks it).
  void stockPurchaseByKeys() {
    QFETCH(QSize, window);
    VELTO_REQUIRE_DESKTOP();
    RealWindow program;
    QVERIFY2(program.start(), qPrintable(program.errorString()));
    toBoard(program, window);
    if (QTest::currentTestFailed()) {
      return;
    }
    QStringList passed;
    const auto tabTo = [&](const QString& name) {
      passed.clear();
      return program.tabTo(name, &passed, 60);
    };
    program.key(QStringLiteral("F6"));
    QVERIFY2(tabTo(QStringLiteral("Stock")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Add Stock")).isEmpty(); }));
    QVERIFY2(tabTo(QStringLiteral("Add Stock")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Add Item")).isEmpty(); }));
    QVERIFY2(tabTo(QStringLiteral("Add Item")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return program.focusedName() == QStringLiteral("Stock Item"); }));
    program.key(QStringLiteral("Return"));  // the stock picker
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Search stocks")).isEmpty(); }));
    program.key(QStringLiteral("Tab"));
    program.key(QStringLiteral("Return"));  // the first stock
    QVERIFY(RealWindow::waitFor([&] { return program.find(QStringLiteral("Search stocks")).isEmpty(); }));
    QVERIFY2(tabTo(QStringLiteral("Quantity")), qPrintable(passed.join(" | ")));
    program.type(QStringLiteral("5"));
    QVERIFY2(tabTo(QStringLiteral("Type")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Down"));
    QVERIFY2(tabTo(QStringLiteral("Cost")), qPrintable(passed.join(" | ")));
    program.type(QStringLiteral("100"));
    QVERIFY2(tabTo(QStringLiteral("Note")), qPrintable(passed.join(" | ")));  // one named object
    QVERIFY2(tabTo(QStringLiteral("Next")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));

    // The batch sheet: a dialog named by its title, every control inside the window and the dialog.
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Batch Details")).isEmpty(); }));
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
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("batch-sheet"), window)));
    }
    QVERIFY2(tabTo(QStringLiteral("Purchased Date")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Previous month")).isEmpty(); }));
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("date-picker"), window)));
    }
    program.key(QStringLiteral("Left"));  // yesterday
    program.key(QStringLiteral("Return"));
    QVERIFY(RealWindow::waitFor([&] { return program.find(QStringLiteral("Previous month")).isEmpty(); }));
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
    QVERIFY2(tabTo(QStringLiteral("Create Batch")), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    // Recorded: the sheet and the form go, back to the stock screen.
    QVERIFY2(RealWindow::waitFor([&] { return program.find(QStringLiteral("Batch Details")).isEmpty(); }),
             qPrintable(program.programOutput()));
    QVERIFY(RealWindow::waitFor([&] { return program.find(QStringLiteral("Add Item")).isEmpty(); }));
  }

 private:
  // The counter's road by keys alone in a window of `window`: an order taken and paid, the terminal
  // put in POS mode, the cashier's checkout and printed bill, the staff switched, POS mode left and
  // the owner signed out. (One test function a size: each takes minutes, and the suite's shards
  // share them out.)
  void counterRoad(QSize window) {
    RealWindow program;
    QVERIFY2(program.start(), qPrintable(program.errorString()));
    toBoard(program, window);
    if (QTest::currentTestFailed()) {
      return;
    }
    QStringList passed;
    const auto trail = [&] { return passed.join(QStringLiteral(" | ")).toLocal8Bit(); };
    const auto tabTo = [&](const QString& name, int limit = 60) {
      passed.clear();
      return program.tabTo(name, &passed, limit);
    };
    const auto tabToMatching = [&](const std::function<bool(const QJsonObject&)>& wanted, int limit = 60) {
      passed.clear();
      return program.tabToMatching(wanted, &passed, limit);
    };
    // Back first (what a page has before the keyboard's place is often nearer), then forward.
    const auto reach = [&](const std::function<bool(const QJsonObject&)>& wanted) {
      passed.clear();
      return program.tabToMatching(wanted, &passed, 40, QStringLiteral("shift+Tab")) ||
             program.tabToMatching(wanted, &passed, 150);
    };
    const auto named = [](const QString& prefix) {
      return [prefix](const QJsonObject& node) { return node[QStringLiteral("name")].toString().startsWith(prefix); };
    };
    const auto shows = [&](const QString& name, std::chrono::seconds limit = std::chrono::seconds(30)) {
      return RealWindow::waitFor([&] { return !program.find(name).isEmpty(); }, limit);
    };
    const auto gone = [&](const QString& name) {
      return RealWindow::waitFor([&] { return program.find(name).isEmpty(); });
    };
    const auto press = [&](const QString& name, int limit = 60) {
      if (!tabTo(name, limit)) {
        return false;
      }
      program.key(QStringLiteral("Return"));
      return true;
    };

    // --- Take a dine-in order: a variant of Chicken Momo and a free table.
    QVERIFY2(press(QStringLiteral("Add order")), trail().constData());
    QVERIFY(shows(QStringLiteral("Chicken Momo")));
    QVERIFY2(press(QStringLiteral("Chicken Momo")), trail().constData());
    QVERIFY(shows(QStringLiteral("Continue")));
    QVERIFY2(tabToMatching(named(QStringLiteral("Add one "))), trail().constData());
    program.key(QStringLiteral("space"));
    QVERIFY2(press(QStringLiteral("Continue")), trail().constData());
    QVERIFY(gone(QStringLiteral("Continue")));
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("add-order"), window)));
    }
    QVERIFY2(reach(named(QStringLiteral("Table: "))), trail().constData());
    program.key(QStringLiteral("Return"));
    QVERIFY(shows(QStringLiteral("Select table")));
    QVERIFY2(tabTo(QStringLiteral("Booth 4"), 20), trail().constData());  // free in the demo
    program.key(QStringLiteral("space"));
    QVERIFY2(press(QStringLiteral("Confirm")), trail().constData());
    QVERIFY(gone(QStringLiteral("Select table")));
    QVERIFY2(reach(named(QStringLiteral("Create Order"))), trail().constData());
    program.key(QStringLiteral("Return"));
    QVERIFY(shows(QStringLiteral("Items (1)")));
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("order-confirmation"), window)));
    }
    QVERIFY2(press(QStringLiteral("Confirm")), trail().constData());
    QVERIFY2(shows(QStringLiteral("By Status")), qPrintable(program.programOutput()));

    // --- Open it from the board.
    qint64 orderId = 0;
    for (const QJsonValue& order :
         program.backend().control("GET", QStringLiteral("/records/orders"))[QStringLiteral("records")].toArray()) {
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
    QVERIFY(RealWindow::waitFor([&] {
      for (const QJsonValue& node : program.controls()) {
        if (isTheOrder(node.toObject())) {
          return true;
        }
      }
      return false;
    }));
    QVERIFY2(tabToMatching(isTheOrder, 60), trail().constData());
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("board-with-order"), window)));
    }
    program.key(QStringLiteral("Return"));

    // --- Complete it and pay cash.
    QVERIFY(RealWindow::waitFor([&] {
      for (const QJsonValue& node : program.controls()) {
        if (named(QStringLiteral("Status: "))(node.toObject())) {
          return true;
        }
      }
      return false;
    }));
    QVERIFY2(tabToMatching(named(QStringLiteral("Status: "))), trail().constData());
    program.key(QStringLiteral("Return"));
    QVERIFY(shows(QStringLiteral("Update Order Status")));
    QVERIFY2(press(QStringLiteral("Completed"), 20), trail().constData());
    QVERIFY2(RealWindow::waitFor([&] { return program.focusedName() == QStringLiteral("Status: Completed"); }),
             qPrintable(program.focusedName()));
    QVERIFY2(press(QStringLiteral("Save Changes")), trail().constData());
    QVERIFY(shows(QStringLiteral("Confirm Order")));
    QVERIFY2(press(QStringLiteral("Auto Fill Cash"), 30), trail().constData());
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("payment-dialog"), window)));
    }
    QVERIFY2(press(QStringLiteral("Save & Pay"), 30), trail().constData());
    QVERIFY2(gone(QStringLiteral("Confirm Order")), qPrintable(program.programOutput()));
    QVERIFY(shows(QStringLiteral("Checkout")));

    // --- POS mode from the drawer's switch: the device set-up on the way, then the password.
    QVERIFY2(press(QStringLiteral("Back")), trail().constData());
    QVERIFY(shows(QStringLiteral("Add order")));
    program.key(QStringLiteral("F6"));
    QVERIFY2(tabTo(QStringLiteral("POS Mode")), trail().constData());
    program.key(QStringLiteral("space"));
    QVERIFY(shows(QStringLiteral("Set Up Now")));
    QVERIFY2(press(QStringLiteral("Set Up Now"), 10), trail().constData());
    QVERIFY(shows(QStringLiteral("Device Name")));
    QVERIFY2(tabTo(QStringLiteral("Device Name")), trail().constData());
    program.type(QStringLiteral("Front Counter"));
    QVERIFY2(press(QStringLiteral("Register Device"), 10), trail().constData());
    QVERIFY(shows(QStringLiteral("Make Active")));
    QVERIFY2(press(QStringLiteral("Make Active"), 20), trail().constData());
    QVERIFY(shows(QStringLiteral("Done")));
    QVERIFY2(press(QStringLiteral("Done"), 20), trail().constData());
    QVERIFY(shows(QStringLiteral("Admin Password")));
    QVERIFY2(tabTo(QStringLiteral("Admin Password"), 10), trail().constData());
    program.type(QStringLiteral("Velto@123"));
    program.key(QStringLiteral("Return"));
    QVERIFY(shows(QStringLiteral("Staff ID / Email")));

    // --- A staff member takes the terminal.
    const auto staffLogIn = [&](const QString& email) {
      if (!shows(QStringLiteral("Staff ID / Email")) || !tabTo(QStringLiteral("Staff ID / Email"))) {
        return false;
      }
      program.type(email);
      if (!tabTo(QStringLiteral("Password"), 5)) {
        return false;
      }
      program.type(QStringLiteral("Velto@123"));
      program.key(QStringLiteral("Return"));
      return shows(QStringLiteral("Add order"));
    };
    QVERIFY2(staffLogIn(QStringLiteral("cashier@velto.test")), trail().constData());

    // --- The cashier checks the paid order out and prints its bill on a printer added on the way.
    QVERIFY(RealWindow::waitFor([&] {
      for (const QJsonValue& node : program.controls()) {
        if (isTheOrder(node.toObject())) {
          return true;
        }
      }
      return false;
    }));
    QVERIFY2(tabToMatching(isTheOrder, 60), trail().constData());
    program.key(QStringLiteral("Return"));
    const bool checkoutShown = shows(QStringLiteral("Checkout"));
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("cashier-order"), window)));
    }
    QStringList names;
    for (const QJsonValue& node : program.controls()) {
      names << node[QStringLiteral("name")].toString();
    }
    QVERIFY2(checkoutShown,
             qPrintable(program.focusedName() + QStringLiteral(": ") + names.join(QStringLiteral(" | "))));
    QVERIFY2(press(QStringLiteral("Checkout")), trail().constData());
    QVERIFY(shows(QStringLiteral("Finalize & Issue Bill")));
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("checkout"), window)));
    }
    QVERIFY2(press(QStringLiteral("Finalize & Issue Bill")), trail().constData());
    QVERIFY2(shows(QStringLiteral("Print Bill")), qPrintable(program.programOutput()));
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost));
    QByteArray printed;
    QObject::connect(&printer, &QTcpServer::newConnection, &printer, [&] {
      while (QTcpSocket* socket = printer.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&printed, socket] { printed += socket->readAll(); });
      }
    });
    QVERIFY2(press(QStringLiteral("Print Bill")), trail().constData());
    QVERIFY(shows(QStringLiteral("Select Printer")));
    QVERIFY2(press(QStringLiteral("Add"), 20), trail().constData());
    QVERIFY(shows(QStringLiteral("Network")));
    QVERIFY2(tabTo(QStringLiteral("Network"), 40), trail().constData());
    program.key(QStringLiteral("space"));
    QVERIFY2(tabTo(QStringLiteral("IP Address"), 40), trail().constData());
    program.type(QStringLiteral("127.0.0.1"));
    QVERIFY2(tabTo(QStringLiteral("Port"), 3), trail().constData());
    program.key(QStringLiteral("ctrl+a"));
    program.type(QString::number(printer.serverPort()));
    if (test::picturesWanted()) {
      QVERIFY(program.savePicture(pictureName(QStringLiteral("add-printer"), window)));
    }
    QVERIFY2(press(QStringLiteral("Connect"), 10), trail().constData());
    QVERIFY(gone(QStringLiteral("IP Address")));
    QVERIFY2(tabToMatching(
                 [](const QJsonObject& node) {
                   return node[QStringLiteral("name")].toString().contains(QStringLiteral("127.0.0.1"));
                 },
                 20),
             trail().constData());
    program.key(QStringLiteral("Return"));
    QVERIFY2(RealWindow::waitFor([&] { return !printed.isEmpty(); }), qPrintable(program.programOutput()));
    QVERIFY(gone(QStringLiteral("Print Bill")));

    // --- Back to the board; the cashier logs out and the waiter takes over.
    QVERIFY2(press(QStringLiteral("Back")), trail().constData());
    QVERIFY(shows(QStringLiteral("Back")));
    QVERIFY2(press(QStringLiteral("Back")), trail().constData());
    QVERIFY(shows(QStringLiteral("Add order")));
    const auto logOut = [&](const QString& action) {
      if (!tabTo(QStringLiteral("Profile")) || (program.key(QStringLiteral("Return")), !shows(action)) ||
          !tabTo(action, 40)) {
        return false;
      }
      const qsizetype before = program.find(action).size();
      program.key(QStringLiteral("Return"));
      if (!RealWindow::waitFor([&] { return program.find(action).size() > before; })) {
        return false;
      }
      return tabTo(QStringLiteral("Log Out"), 10);
    };
    QVERIFY2(logOut(QStringLiteral("POS Log Out")), trail().constData());
    program.key(QStringLiteral("Return"));
    QVERIFY2(staffLogIn(QStringLiteral("waiter@velto.test")), trail().constData());

    // --- The waiter logs out, the owner leaves POS mode and signs out.
    QVERIFY2(logOut(QStringLiteral("POS Log Out")), trail().constData());
    program.key(QStringLiteral("Return"));
    QVERIFY(shows(QStringLiteral("Exit POS Mode (Admin required)")));
    QVERIFY2(press(QStringLiteral("Exit POS Mode (Admin required)")), trail().constData());
    QVERIFY2(tabTo(QStringLiteral("Admin Password"), 10), trail().constData());
    program.type(QStringLiteral("Velto@123"));
    program.key(QStringLiteral("Return"));
    QVERIFY(shows(QStringLiteral("Add order")));
    QVERIFY2(logOut(QStringLiteral("Log Out")), trail().constData());
    program.key(QStringLiteral("Return"));
    QVERIFY(shows(QStringLiteral("Password")));
  }
};

VELTO_TEST_CLASS(RealWindowTest);
#include "real_window_test.moc"
