// The program's own window, as the run script starts it without a desktop, driven by real key
// events and read over the desktop's accessibility bus: what a keyboard or screen-reader user meets
// at a counter PC, which the in-process suites (their window activated by the test) cannot show.
#include "a11y/real_window.h"
#include "support/picture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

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

}  // namespace

class RealWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void boardReachesDrawerByKeys_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1600x900") << QSize(1600, 900);
  }

  // Signed in and at the board by keys alone, Tab runs through the drawer and the board (Shift+Tab
  // back), F6 jumps between them, and one object at a time says it has the focus.
  void boardReachesDrawerByKeys() {
    QFETCH(QSize, window);
    VELTO_REQUIRE_DESKTOP();
    RealWindow program;
    QVERIFY2(program.start(), qPrintable(program.errorString()));
    if (window != QSize(1280, 720)) {
      QVERIFY(program.resizeWindow(window));
    }
    QVERIFY2(program.signIn(), qPrintable(program.errorString()));
    QVERIFY2(RealWindow::waitFor([&] { return !program.find(QStringLiteral("Velto Restaurant")).isEmpty(); }),
             qPrintable(program.programOutput()));
    QStringList passed;
    QVERIFY2(program.tabTo(QStringLiteral("Velto Restaurant"), &passed), qPrintable(passed.join(" | ")));
    program.key(QStringLiteral("Return"));
    QVERIFY2(RealWindow::waitFor([&] { return !program.find(QStringLiteral("By Status")).isEmpty(); }),
             qPrintable(program.programOutput()));
    // The board has loaded its orders (its focus chain is built again then).
    RealWindow::waitFor([] { return false; }, std::chrono::seconds(2));

    // Tab: a round passes every drawer entry and every control of the board, one object at a time
    // saying it has the focus.
    QStringList forward;
    for (int i = 0; i < 90; ++i) {
      program.key(QStringLiteral("Tab"));
      const QString now = program.focusedName();
      QVERIFY2(!now.startsWith(QLatin1Char('<')),
               qPrintable(
                   QStringLiteral("after %1 Tabs: %2 (%3)").arg(i + 1).arg(now, forward.join(QStringLiteral(" | ")))));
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
  }
};

VELTO_TEST_CLASS(RealWindowTest);
#include "real_window_test.moc"
