// The day's main road against the stand-in by keyboard alone: sign in, choose the branch, take a
// dine-in order with a table and a variant, open it, pay cash, sign out. Only key events drive the
// application. On the way every screen and sheet is walked as a screen reader walks it: each
// control is named, has a role and an action; each sheet is a dialog named by its title with the
// focus inside, and Escape closes it and gives the focus back.
#include "a11y_fixture.h"
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "core/themes/app_theme.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/add_order/widgets/add_order_form.h"
#include "screens/add_order/widgets/desktop_cart_panel.h"
#include "screens/add_order/widgets/order_ui.h"
#include "screens/order_dashboard/widgets/order_board_views.h"
#include "shell/app_drawer.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/test_registry.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

using namespace velto;
using namespace velto::test;

namespace {

// Whatever has the keyboard, else the window (as a key press reaches it).
QWidget* roadTarget(QWidget* host) { return QApplication::focusWidget() ? QApplication::focusWidget() : host; }

void roadKey(QWidget* host, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(roadTarget(host), key, modifiers);
  QApplication::processEvents();
}

void roadType(QWidget* host, const QString& text) { QTest::keyClicks(roadTarget(host), text); }

QString focusedNameOf(QWidget* widget) {
  QAccessibleInterface* node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  return node ? node->text(QAccessible::Name) : QString();
}

// The sheet that holds the keyboard now, if any.
ModalSheet* roadSheet() { return ModalSheet::of(QApplication::focusWidget()); }

// The walk: every fault of every screen and sheet met on the road, each said once.
class RoadWalk {
 public:
  explicit RoadWalk(QWidget* host) : m_host(host) {}

  // Presses Tab (Shift+Tab when `backwards`) until the focused control's name satisfies `match`
  // within `limit` presses. Reads every control it passes, as the walk does.
  bool tabTo(const std::function<bool(const QString&)>& match, const QString& what, int limit = 160,
             bool backwards = false) {
    QStringList seen;
    for (int i = 0; i < limit; ++i) {
      if (QApplication::focusWidget() && match(focusedName())) {
        return true;
      }
      roadKey(m_host, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
      seen << focusedName();
    }
    if (QApplication::focusWidget() && match(focusedName())) {
      return true;
    }
    m_faults << QStringLiteral("Tab never reached %1; it went through: %2").arg(what, seen.join(QStringLiteral(" | ")));
    return false;
  }
  bool tabTo(const QString& name, int limit = 160) {
    return tabTo([name](const QString& focused) { return focused == name; }, name, limit);
  }
  // The same, until the focused widget satisfies `match`.
  bool tabToWidget(const std::function<bool(QWidget*)>& match, const QString& what, int limit = 160) {
    return tabTo([&match](const QString&) { return match(QApplication::focusWidget()); }, what, limit);
  }

  // Reads the whole window as assistive technology does, and notes what is wrong there.
  void read(const QString& where) {
    for (const QString& fault : accessibilityFaults(AccessibleTree(m_host))) {
      const QString line = where + QStringLiteral(": ") + fault;
      if (!m_faults.contains(line)) {
        m_faults << line;
      }
    }
  }

  // The sheet that `opener` opened is a dialog named `title` with the keyboard inside. With
  // `escape`, Escape closes it and the keyboard is back on the opener, which opens it again with
  // Enter.
  bool sheet(const QString& title, QWidget* opener, bool escape) {
    ModalSheet* open = nullptr;
    if (!waitUntil([&] { return (open = roadSheet()) != nullptr && open->isVisible(); })) {
      m_faults << QStringLiteral("%1: no sheet holds the keyboard (it is on %2)").arg(title, focusedName());
      return false;
    }
    QAccessibleInterface* dialog = AccessibleTree(m_host).find(QAccessible::Dialog, title);
    if (!dialog || dialog->object() != open) {
      QAccessibleInterface* own = QAccessible::queryAccessibleInterface(open);
      QStringList path;
      for (QAccessibleInterface* up = own; up; up = up->parent()) {
        path << describe(up) + (up->state().invisible ? QStringLiteral(" invisible") : QString());
      }
      m_faults << QStringLiteral("%1: the sheet is not a dialog of that name in the tree (%2, found: %3) %4")
                      .arg(title, describe(own), dialog ? describe(dialog) : QStringLiteral("nothing"),
                           path.join(QStringLiteral(" < ")));
    }
    read(title);
    if (!escape) {
      return true;
    }
    QPointer<QWidget> from(opener);
    const QString openerName = focusedNameOf(opener);
    QPointer<ModalSheet> guard(open);
    roadKey(m_host, Qt::Key_Escape);
    if (!waitUntil([&] { return !guard || !guard->isVisible(); })) {
      m_faults << title + QStringLiteral(": Escape did not close it");
      return false;
    }
    // Back on the opener (or on the control the screen built again in its place, of the same name).
    if (!QApplication::focusWidget() || (QApplication::focusWidget() != from && focusedName() != openerName)) {
      m_faults << QStringLiteral("%1: the keyboard did not come back to %2 (it is on %3)")
                      .arg(title, openerName, focusedName());
      return false;
    }
    roadKey(m_host, Qt::Key_Return);
    if (!waitUntil([&] { return roadSheet() != nullptr; })) {
      m_faults << QStringLiteral("%1: Enter on the opener did not open it again (the keyboard is on %2)")
                      .arg(title, focusedName());
      return false;
    }
    return true;
  }

  void fail(const QString& fault) { m_faults << fault; }
  const QStringList& faults() const { return m_faults; }

 private:
  QWidget* m_host;
  QStringList m_faults;
};

// Whether the window shows an object whose name satisfies `match`.
bool roadShows(QWidget* host, const std::function<bool(const QString&)>& match) {
  for (QAccessibleInterface* node : AccessibleTree(host).nodes) {
    if (match(node->text(QAccessible::Name))) {
      return true;
    }
  }
  return false;
}

bool namesAddOrder(const QString& name) { return name == QStringLiteral("Add order"); }

}  // namespace

class MainRoadTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  void mainRoadByKeyboardAlone() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world(AppWorld::Options{.promotionShown = true, .signedIn = false});
    QVERIFY(world.start());
    QWidget& host = *world.host;
    activate(host);
    RoadWalk walk(&host);
    const auto stop = [&] { return walk.faults().join(QLatin1Char('\n')).toLocal8Bit(); };

    // --- Sign in.
    QVERIFY(waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Log in"); }); },
                      std::chrono::seconds(20)));
    QVERIFY2(walk.tabTo(QStringLiteral("Log in")), stop().constData());
    walk.read(QStringLiteral("start page"));
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/login")) && focusedName() == QStringLiteral("Email"); }));
    roadType(&host, QStringLiteral("owner@velto.test"));
    roadKey(&host, Qt::Key_Tab);
    roadType(&host, QStringLiteral("Velto@123"));
    walk.read(QStringLiteral("log-in page"));
    roadKey(&host, Qt::Key_Return);

    // --- Choose the restaurant.
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/select-branch")); }, std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));
    QVERIFY(waitUntil([&] { return AccessibleTree(&host).find(QStringLiteral("Velto Restaurant")) != nullptr; },
                      std::chrono::seconds(15)));
    walk.read(QStringLiteral("branch list"));
    QVERIFY2(walk.tabTo(QStringLiteral("Velto Restaurant")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));

    // --- The board: Tab runs through the drawer and the content; F6 jumps between them.
    QVERIFY2(waitUntil([&] { return roadShows(&host, namesAddOrder); }, std::chrono::seconds(20)),
             qPrintable(interactiveNames(AccessibleTree(&host)).join(QStringLiteral(" | "))));
    QVERIFY2(walk.tabTo(namesAddOrder, QStringLiteral("Add order")), stop().constData());
    QStringList ring;
    for (int i = 0; i < 200 && !ring.contains(focusedName()); ++i) {
      ring << focusedName();
      roadKey(&host, Qt::Key_Tab);
    }
    for (const QString& entry : {QStringLiteral("Orders"), QStringLiteral("Categories"), QStringLiteral("Products"),
                                 QStringLiteral("Velto Restaurant")}) {
      QVERIFY2(ring.contains(entry), qPrintable(ring.join(QStringLiteral(" | "))));
    }
    walk.read(QStringLiteral("order board"));
    QVERIFY2(walk.tabTo(namesAddOrder, QStringLiteral("Add order")), stop().constData());
    AppDrawer* drawer = world.shown<AppDrawer>();
    QVERIFY(drawer);
    QWidget* inContent = QApplication::focusWidget();
    // F6 goes to where the keyboard last was in the drawer; Shift+Tab walks up to "Orders" there.
    roadKey(&host, Qt::Key_F6);
    QVERIFY2(drawer->isAncestorOf(QApplication::focusWidget()), qPrintable(focusedName()));
    QVERIFY2(
        walk.tabTo([](const QString& n) { return n == QStringLiteral("Orders"); }, QStringLiteral("Orders"), 30, true),
        stop().constData());
    QVERIFY(drawer->isAncestorOf(QApplication::focusWidget()));
    savePicture(host, QStringLiteral("board_drawer_focus.png"));
    roadKey(&host, Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), inContent);

    // --- Take a dine-in order: a variant of Chicken Momo, then a table.
    QVERIFY2(walk.tabTo(QStringLiteral("Add order")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/add-order")); }));
    DesktopAddOrderScreen* screen = world.shown<DesktopAddOrderScreen>();
    QVERIFY(screen);
    QVERIFY(waitUntil(
        [&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Chicken Momo"); }); },
        std::chrono::seconds(20)));
    walk.read(QStringLiteral("add order"));
    QVERIFY2(walk.tabTo(QStringLiteral("Chicken Momo")), stop().constData());
    QWidget* product = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Chicken Momo"), product, true), stop().constData());
    savePicture(host, QStringLiteral("variant_sheet_focus.png"));
    QVERIFY2(walk.tabTo([](const QString& n) { return n.startsWith(QStringLiteral("Add one ")); },
                        QStringLiteral("a variant's plus")),
             stop().constData());
    roadKey(&host, Qt::Key_Space);
    QVERIFY2(walk.tabTo(QStringLiteral("Continue")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !roadSheet() && screen->cart().value().size() == 1; }));

    QVERIFY(waitUntil([&] { return screen->cartPanel()->form()->tableChoice() != nullptr; }));
    QVERIFY2(walk.tabToWidget(
                 [&](QWidget* w) { return w == static_cast<QWidget*>(screen->cartPanel()->form()->tableChoice()); },
                 QStringLiteral("the table choice")),
             stop().constData());
    QWidget* tableChoice = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Select table"), tableChoice, true), stop().constData());
    QVERIFY2(walk.tabToWidget(
                 [](QWidget* w) {
                   auto* row = qobject_cast<QAbstractButton*>(w);
                   return row && row->objectName() == QStringLiteral("table_row") && row->isCheckable();
                 },
                 QStringLiteral("a free table")),
             stop().constData());
    roadKey(&host, Qt::Key_Space);
    savePicture(host, QStringLiteral("table_sheet_focus.png"));
    QVERIFY2(walk.tabToWidget([](QWidget* w) { return w && w->objectName() == QStringLiteral("table_confirm"); },
                              QStringLiteral("Confirm")),
             stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !roadSheet() && screen->selectedTables().value().size() == 1; }));

    QVERIFY2(
        walk.tabToWidget([&](QWidget* w) { return w == static_cast<QWidget*>(screen->cartPanel()->createButton()); },
                         QStringLiteral("Create Order")),
        stop().constData());
    QWidget* create = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Items (1)"), create, true), stop().constData());
    QVERIFY2(walk.tabToWidget([](QWidget* w) { return w && w->objectName() == QStringLiteral("order_confirm"); },
                              QStringLiteral("Confirm")),
             stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(20)),
             qPrintable(world.snackbar()));

    // --- Open it from the board: Tab to its list, the arrows to its card, Enter.
    qint64 orderId = 0;
    for (const QJsonValue& order : backend.control("GET", QStringLiteral("/records/orders"))["records"].toArray()) {
      if (order["branchId"].toInteger() == 1) {
        orderId = std::max(orderId, order["id"].toInteger());
      }
    }
    QVERIFY(orderId > 0);
    const auto holdsOrder = [orderId](QWidget* w) {
      auto* list = qobject_cast<OrderCardList*>(w);
      if (!list) {
        return false;
      }
      for (const OrderModel& order : list->cards()->orders()) {
        if (order.id == orderId) {
          return true;
        }
      }
      return false;
    };
    QVERIFY(waitUntil(
        [&] {
          for (OrderCardList* list : world.allShown<OrderCardList>()) {
            if (holdsOrder(list)) {
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(20)));
    walk.read(QStringLiteral("order board with the order"));
    QVERIFY2(walk.tabToWidget(holdsOrder, QStringLiteral("the list of the new order")), stop().constData());
    auto* list = qobject_cast<OrderCardList*>(QApplication::focusWidget());
    const auto current = [list] {
      const QModelIndex index = list->currentIndex();
      return index.isValid() ? list->cards()->order(index.row()).id : qint64(-1);
    };
    for (int i = 0; i < 100 && current() != orderId; ++i) {
      roadKey(&host, Qt::Key_Down);
    }
    QCOMPARE(current(), orderId);
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] {
               return world.app->router().location().contains(QStringLiteral("order")) &&
                      !world.at(QStringLiteral("/orders"));
             }),
             qPrintable(world.app->router().location()));
    QVERIFY(waitUntil([&] { return roadShows(&host, [](const QString& n) { return n.startsWith("Status: "); }); },
                      std::chrono::seconds(20)));
    walk.read(QStringLiteral("order details"));

    // --- Complete it and pay cash: the status sheet, "Save Changes", the payment dialog.
    QVERIFY2(walk.tabTo([](const QString& n) { return n.startsWith(QStringLiteral("Status: ")); },
                        QStringLiteral("the status")),
             stop().constData());
    QWidget* status = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Update Order Status"), status, true), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Completed")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !roadSheet() && focusedName() == QStringLiteral("Status: Completed"); }));
    QVERIFY2(walk.tabTo(QStringLiteral("Save Changes")), stop().constData());
    QWidget* save = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Confirm Order"), save, true), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Auto Fill Cash")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    savePicture(host, QStringLiteral("payment_dialog_focus.png"));
    QVERIFY2(walk.tabTo(QStringLiteral("Save & Pay")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    const auto serverStatus = [&backend](qint64 id) {
      for (const QJsonValue& order : backend.control("GET", QStringLiteral("/records/orders"))["records"].toArray()) {
        if (order["id"].toInteger() == id) {
          return order["status"].toString();
        }
      }
      return QString();
    };
    QVERIFY2(waitUntil([&] { return !roadSheet() && serverStatus(orderId) == QStringLiteral("completed"); },
                       std::chrono::seconds(20)),
             qPrintable(world.snackbar()));
    QTest::qWait(500);
    walk.read(QStringLiteral("completed order"));
    qInfo() << "after payment at" << world.app->router().location();

    QVERIFY2(walk.faults().isEmpty(), stop().constData());
  }
};

VELTO_TEST_CLASS(MainRoadTest);
#include "main_road_test.moc"
