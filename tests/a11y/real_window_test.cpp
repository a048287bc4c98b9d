// The program's own window, as the run script starts it without a desktop, driven by real key
// events and read over the desktop's accessibility bus: what a keyboard or screen-reader user meets
// at a counter PC, which the in-process suites (their window activated by the test) cannot show.
#include "a11y/real_window.h"
#include "support/picture.h"
#include "support/test_registry.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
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
  // The board has loaded its orders (its focus chain is built again then).
  RealWindow::waitFor([] { return false; }, std::chrono::seconds(2));
}

QString pictureName(const QString& what, QSize size) {
  return QDir(realWindowPictures())
      .filePath(QStringLiteral("%1-%2x%3.png").arg(what).arg(size.width()).arg(size.height()));
}

void addWindowSizes() {
  QTest::addColumn<QSize>("window");
  QTest::newRow("1280x720") << QSize(1280, 720);
  QTest::newRow("1600x900") << QSize(1600, 900);
}

}  // namespace

class RealWindowTest : public QObject {
  Q_OBJECT

 private slots:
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
};

VELTO_TEST_CLASS(RealWindowTest);
#include "real_window_test.moc"
