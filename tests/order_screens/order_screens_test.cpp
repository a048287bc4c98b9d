// The order dashboard, history and details screens in the running application against the demo
// stand-in, signed in as the demo owner on Velto Restaurant: orders appear by polling and by live
// branch updates, payments survive a failed save without being recorded twice, and a discount, a
// cancellation and a completion reach the server as the screens show them.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/order_detail_bloc/order_detail_bloc.h"
#include "blocs/order_payment_bloc/order_payment_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/detach.h"
#include "order_screens/order_world.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/cart_repo/cart_repo.h"
#include "repositories/order_repo/order_repo.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/add_order/order_details/order_details_controller.h"
#include "screens/add_order/order_details/order_details_screen.h"
#include "screens/add_order/order_details/widgets/discount_input.h"
#include "screens/add_order/order_details/widgets/payment_input_section.h"
#include "screens/order_dashboard/order_dashboard_screen.h"
#include "screens/order_dashboard/widgets/order_board_views.h"
#include "screens/order_history/order_history_screen.h"
#include "screens/printing/print_ticket_sheets.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "shell/router/app_router.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_channel.h"
#include "support/picture.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/order_cards.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

using namespace velto;
using namespace velto::test;

namespace {

void savePicture(QWidget& widget, const QString& name) {
  test::savePicture(widget, QStringLiteral("order_screens"), name, 200);
}

// Whether a shown label under `root` holds `text`.
bool showsText(QWidget* root, const QString& text) {
  const QList<QLabel*> labels = root->findChildren<QLabel*>();
  return std::any_of(labels.cbegin(), labels.cend(),
                     [&text](const QLabel* label) { return label->isVisible() && label->text().contains(text); });
}

// Whether the stand-in is holding a request of `operation` back with a delay fault.
bool heldAtStandIn(BackendLauncher& backend, const QString& operation) {
  const QJsonArray entries = backend.control("GET", QStringLiteral("/journal?operation=") + operation)
                                 .value(QStringLiteral("entries"))
                                 .toArray();
  return std::any_of(entries.begin(), entries.end(), [](const QJsonValue& entry) {
    return entry.toObject().value(QStringLiteral("fault")).toString().startsWith(QStringLiteral("delay"));
  });
}

bool dashboardHas(OrderDashboardScreen* screen, qint64 id) {
  const QList<OrderModel> orders = screen->filteredOrders();
  return std::any_of(orders.cbegin(), orders.cend(), [id](const OrderModel& order) { return order.id == id; });
}

// The dashboard's dark backdrop, painted as the dashboard paints its gradient (not through the
// palette), for views that are drawn over it.
class DashboardBackdrop : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::onSelectedFill); }
};

OrderModel sampleOrder(qint64 id, OrderStatus status, const QString& customer, const QString& table) {
  OrderModel order;
  order.id = id;
  order.status = status;
  order.customerName = customer;
  order.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  order.orderTypeId = 1;
  order.orderType = OrderTypeModel{};
  order.orderType->id = 1;
  order.orderType->name = QStringLiteral("Dine in");
  order.totalPrice = 250.75;
  if (!table.isEmpty()) {
    order.bookingDetails = OrderBookingDetails{QList<OrderBookedProperty>{{id % 7 + 1, table}}};
  }
  return order;
}

}  // namespace

class OrderScreensTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    qputenv("TZ", "Asia/Kathmandu");
    AppTheme::apply(*qApp);
  }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  // The dashboard's search keeps an order by id, name, phone or table; the type and table filters
  // narrow by the chosen entries (tables by name, and only while the tables are loaded).
  void filtering_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<qint64>>("types");
    QTest::addColumn<QList<qint64>>("tables");
    QTest::addColumn<bool>("tablesLoaded");
    QTest::addColumn<QList<qint64>>("kept");
    QTest::newRow("id, name, phone, table")
        << "12" << QList<qint64>{} << QList<qint64>{} << true << QList<qint64>{112, 2, 3, 4};
    QTest::newRow("blanks filter nothing")
        << "   " << QList<qint64>{} << QList<qint64>{} << true << QList<qint64>{112, 2, 3, 4, 5};
    QTest::newRow("type") << "" << QList<qint64>{2} << QList<qint64>{} << true << QList<qint64>{5};
    QTest::newRow("table by name") << "" << QList<qint64>{} << QList<qint64>{40} << true << QList<qint64>{4};
    QTest::newRow("tables not loaded") << "" << QList<qint64>{} << QList<qint64>{40} << false
                                       << QList<qint64>{112, 2, 3, 4, 5};
  }
  void filtering() {
    QFETCH(QString, search);
    QFETCH(QList<qint64>, types);
    QFETCH(QList<qint64>, tables);
    QFETCH(bool, tablesLoaded);
    QFETCH(QList<qint64>, kept);
    QList<OrderModel> orders{
        sampleOrder(112, OrderStatus::pending, QStringLiteral("Asha"), QString()),
        sampleOrder(2, OrderStatus::confirmed, QStringLiteral("Ram 12"), QString()),
        sampleOrder(3, OrderStatus::inProgress, QStringLiteral("Hari"), QString()),
        sampleOrder(4, OrderStatus::completed, QStringLiteral("Gita"), QStringLiteral(" Table 12")),
        sampleOrder(5, OrderStatus::cancelled, QStringLiteral("Sita"), QString())};
    orders[2].phoneNumber = QStringLiteral("9812000000");
    orders[4].orderTypeId = 2;
    std::optional<QList<PropertyModel>> loaded;
    if (tablesLoaded) {
      PropertyModel table;
      table.id = 40;
      table.name = QStringLiteral("Table 12");
      loaded = QList<PropertyModel>{table};
    }
    QList<qint64> ids;
    for (const OrderModel& order : filterDashboardOrders(orders, search, types, tables, loaded)) {
      ids << order.id;
    }
    QCOMPARE(ids, kept);
  }

  // Cards: the total to the paisa, as the details and the payment panel show it, tables prefixed
  // unless already named so, a closed order never delayed,
  // the compact card's first three items, and the history's week and day groups.
  void cardsAndHistoryRules() {
    OrderModel late = sampleOrder(7, OrderStatus::confirmed, QStringLiteral("Asha"), QStringLiteral("T1"));
    late.createdAt = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate);
    late.duration = QStringLiteral("0:30:00");
    late.bookingDetails->bookedProperties->append(OrderBookedProperty{9, QStringLiteral("T2")});
    OrderCard card(late, false, true, true);
    QVERIFY(card.isDelayed());
    QCOMPARE(card.tablesLine(), QStringLiteral("Table T1, T2"));
    QVERIFY2(card.summaryLine().contains(QStringLiteral("Rs. 250.75 ")), qPrintable(card.summaryLine()));
    late.status = OrderStatus::completed;
    QVERIFY(!OrderCard(late, false, true, true).isDelayed());
    QVERIFY(OrderCard(late, false, true, true).remainingText().isEmpty());
    late.bookingDetails = OrderBookingDetails{QList<OrderBookedProperty>{{1, QStringLiteral("Table 4")}}};
    QCOMPARE(OrderCard(late, false, false, false).tablesLine(), QStringLiteral("Table 4"));
    QList<OrderExtendedItem> items;
    for (int i = 0; i < 5; ++i) {
      OrderExtendedItem item;
      item.quantity = 2;
      items << item;
    }
    late.items = items;
    MinimalOrderCard compact(late);
    QCOMPARE(compact.itemLines().size(), 3);
    QCOMPARE(compact.moreText(), QStringLiteral("... 2 more items"));
    QCOMPARE(compact.dishesText(), QStringLiteral("Dishes: 10"));
    QCOMPARE(compact.priceText(), QStringLiteral("Rs 250.75"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QCOMPARE(orderAgeText(now.addSecs(-90 * 60), now), QStringLiteral("1.5 hrs ago"));
    QCOMPARE(orderAgeText(now.addSecs(-120 * 60), now), QStringLiteral("2 hrs ago"));

    const DateRange wednesday = OrderHistoryScreen::thisWeek(QDateTime(QDate(2024, 6, 12), QTime(15, 0)));
    QCOMPARE(wednesday.start, QDateTime(QDate(2024, 6, 10), QTime(0, 0)));
    QCOMPARE(wednesday.end, QDateTime(QDate(2024, 6, 12), QTime(23, 59, 59)));
    QCOMPARE(OrderHistoryScreen::thisWeek(QDateTime(QDate(2024, 6, 16), QTime(9, 0))).start.date(), QDate(2024, 6, 10));
    OrderModel evening = sampleOrder(112, OrderStatus::completed, QStringLiteral("ram kumar"), QString());
    evening.createdAt = QStringLiteral("2024-06-10T20:00:00Z");
    QCOMPARE(OrderHistoryScreen::groupByDate({evening}).first().first, QStringLiteral("Jun 11, 2024"));
    QCOMPARE(OrderHistoryScreen::filterOrders({evening}, QStringLiteral("RAM"), {}).size(), 1);
    QCOMPARE(OrderHistoryScreen::filterOrders({evening}, QStringLiteral(" RAM"), {}).size(), 0);
    QCOMPARE(OrderHistoryScreen::filterOrders({evening}, QStringLiteral("12"), {}).size(), 1);
  }

  // "By Tables" keeps each table's card across data changes and touches only the tables whose
  // orders changed; cards far below the first screen are built when they come into view or take
  // the keyboard focus, and Tab still walks the tables in the order shown.
  void byTableViewUpdatesInPlace() {
    QList<PropertyModel> tables;
    for (qint64 t = 1; t <= 12; ++t) {
      PropertyModel table;
      table.id = t;
      table.name = QStringLiteral("Table %1").arg(t);
      tables << table;
    }
    auto at = [](qint64 id, qint64 table, OrderStatus status) {
      OrderModel order = sampleOrder(id, status, QStringLiteral("Guest %1").arg(id), QString());
      order.bookingDetails =
          OrderBookingDetails{QList<OrderBookedProperty>{{table, QStringLiteral("Table %1").arg(table)}}};
      QList<OrderExtendedItem> items;
      const QString names[] = {QStringLiteral("Chicken Momo"), QStringLiteral("Veg Thukpa"),
                               QStringLiteral("Masala Tea")};
      for (int k = 0; k < 1 + id % 3; ++k) {
        OrderExtendedItem item;
        item.id = id * 10 + k;
        item.quantity = k + 1;
        item.productDetails =
            OrderProductDetails{OrderPricingDetails{k, QStringLiteral("Full"), QStringLiteral("NPR"), 120, k},
                                OrderVariantDetails{k, names[k]}};
        items << item;
      }
      order.items = items;
      return order;
    };
    QList<OrderModel> orders;
    for (qint64 t = 1; t <= 12; ++t) {
      orders << at(100 + t, t, OrderStatus::confirmed) << at(200 + t, t, OrderStatus::inProgress);
    }
    QWidget host;
    host.resize(1280, 720);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new ByTableDashboardView([](const OrderModel&) {}, &host);
    column->addWidget(view);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    view->setData(orders, tables, QString(), false);
    QApplication::processEvents();
    QCOMPARE(view->shownTables().size(), 12);
    // Only the first rows (and the next screen's worth) are built.
    const int built = view->builtCards();
    QVERIFY2(built > 0 && built < 12, qPrintable(QString::number(built)));
    savePicture(host, QStringLiteral("by_tables_view.png"));

    // Tab from the first table's cards reaches every table in order, built or not.
    host.activateWindow();
    QApplication::setActiveWindow(&host);
    QList<OrderCardList*> lists = view->lists();
    lists.first()->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return lists.first()->hasFocus(); }));
    QStringList reached{lists.first()->accessibleName()};
    for (int i = 1; i < 12; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reached << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString());
    }
    QStringList expected;
    for (const PropertyModel& table : tables) {
      expected << table.name + QStringLiteral(" orders");
    }
    QCOMPARE(reached, expected);

    // A poll that moves one order on: the other tables keep their lists (and models untouched), the
    // changed table keeps its list and its current card.
    lists = view->lists();
    lists[4]->setCurrentIndex(lists[4]->cards()->index(1));
    QSignalSpy untouched(lists[0]->cards(), &QAbstractItemModel::modelReset);
    QSignalSpy touched(lists[4]->cards(), &QAbstractItemModel::modelReset);
    QList<OrderModel> polled = orders;
    polled[9].status = OrderStatus::pending;  // order 205 of table 5
    view->setData(polled, tables, QString(), false);
    QCOMPARE(view->lists(), lists);
    QCOMPARE(untouched.count(), 0);
    QCOMPARE(touched.count(), 1);
    QCOMPARE(lists[4]->cards()->order(1).status, OrderStatus::pending);
    QCOMPARE(lists[4]->currentIndex().row(), 1);

    // Table 3's orders finish and table 13 (loaded after table 12) gets one: table 3 goes, table 13
    // comes at the end, the others stay as they were.
    PropertyModel extra;
    extra.id = 13;
    extra.name = QStringLiteral("Table 13");
    tables << extra;
    polled[4].status = OrderStatus::completed;
    polled[5].status = OrderStatus::cancelled;
    polled << at(313, 13, OrderStatus::confirmed);
    view->setData(polled, tables, QString(), false);
    QStringList names = view->shownTables();
    QCOMPARE(names.size(), 12);
    QVERIFY(!names.contains(QStringLiteral("Table 3")));
    QCOMPARE(names.last(), QStringLiteral("Table 13"));
    QCOMPARE(view->lists().first(), lists.first());
    QCOMPARE(view->lists().at(2), lists.at(3));  // table 4 moved up into table 3's place

    // A table error replaces the grid; the tables come back with the data.
    view->setData(polled, std::nullopt, QStringLiteral("Failed to load tables"), false);
    QVERIFY(view->shownTables().isEmpty());
    view->setData(polled, tables, QString(), false);
    QCOMPARE(view->shownTables(), names);
  }

  // Each state of the two board views, at both window sizes: the status columns waiting (their
  // placeholders), empty and filled; the table grid waiting, failed, empty and filled. Each shows what
  // it says and nothing of the others, and the keyboard reaches the columns and the tables.
  void boardViewsShowEachState_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1600x900") << QSize(1600, 900);
  }
  void boardViewsShowEachState() {
    QFETCH(QSize, size);
    const QString suffix = QStringLiteral("_%1.png").arg(size.width());
    QList<PropertyModel> tables;
    for (qint64 t = 1; t <= 3; ++t) {
      PropertyModel table;
      table.id = t;
      table.name = QStringLiteral("Table %1").arg(t);
      tables << table;
    }
    QList<OrderModel> orders;
    const OrderStatus statuses[] = {OrderStatus::confirmed, OrderStatus::inProgress, OrderStatus::confirmed,
                                    OrderStatus::completed};
    for (qint64 i = 0; i < 4; ++i) {
      OrderModel order = sampleOrder(301 + i, statuses[i], QStringLiteral("Guest %1").arg(i + 1), QString());
      order.createdAt = QStringLiteral("2024-06-10T04:15:00Z");  // the same texts on every run
      order.bookingDetails =
          OrderBookingDetails{QList<OrderBookedProperty>{{i % 3 + 1, QStringLiteral("Table %1").arg(i % 3 + 1)}}};
      orders << order;
    }
    // A dark host (also under the views' scrolled pages), so that the white texts and spinner of the
    // table grid and the light placeholders show in the pictures.
    QWidget host;
    QPalette dark = host.palette();
    dark.setColor(QPalette::Window, AppTheme::onSelectedFill);
    dark.setColor(QPalette::Base, AppTheme::onSelectedFill);
    host.setPalette(dark);
    host.setAutoFillBackground(true);
    host.resize(size);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* board = new OrderStatusBoard([](const OrderModel&) {}, &host);
    auto* grid = new ByTableDashboardView([](const OrderModel&) {}, &host);
    column->addWidget(board);
    column->addWidget(grid);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto picture = [&host, &suffix](const QString& name) {
      holdSpinners(host);
      savePicture(host, name + suffix);
    };
    auto spinning = [grid] {
      const QList<QWidget*> widgets = grid->findChildren<QWidget*>();
      return std::any_of(widgets.cbegin(), widgets.cend(), [](const QWidget* widget) {
        return widget->inherits("velto::AppLoadingIndicator") && widget->isVisible();
      });
    };
    const QString noTables = QStringLiteral("No tables with active orders. Add an order to see it here.");
    const QString tableError = QStringLiteral("Failed to load tables");

    // Waiting: four placeholder columns (six with the pending ones) and the table grid's spinner.
    board->setOrders({}, false, true);
    grid->setData({}, std::nullopt, QString(), true);
    QVERIFY(board->columns().isEmpty());
    QVERIFY(spinning());
    QVERIFY(!showsText(grid, noTables));
    picture(QStringLiteral("board_loading"));
    board->setOrders({}, true, true);
    picture(QStringLiteral("board_loading_pending"));

    // The tables failed: their message only.
    grid->setData(orders, std::nullopt, tableError, false);
    QVERIFY(showsText(grid, tableError));
    QVERIFY(!spinning());
    QVERIFY(grid->shownTables().isEmpty());
    picture(QStringLiteral("board_tables_failed"));

    // Nothing yet: every column says so and takes Tab; no table has active orders.
    board->setOrders({}, false, false);
    grid->setData({}, tables, QString(), false);
    QCOMPARE(board->columns().size(), 4);
    for (OrderColumn* each : board->columns()) {
      QVERIFY(each->emptyText()->isVisible());
      QVERIFY(!each->list()->isVisible());
      QVERIFY(each->emptyText()->focusPolicy() & Qt::TabFocus);
    }
    QVERIFY(showsText(grid, noTables));
    QVERIFY(!showsText(grid, tableError));
    QVERIFY(!spinning());
    picture(QStringLiteral("board_empty"));

    // Orders: the columns list them, the grid shows the tables with active orders.
    board->setOrders(orders, false, false);
    grid->setData(orders, tables, QString(), false);
    QCOMPARE(board->columns().at(0)->cardCount(), 2);
    QVERIFY(board->columns().at(0)->list()->isVisible());
    QVERIFY(!board->columns().at(0)->emptyText()->isVisible());
    QVERIFY(board->columns().at(3)->emptyText()->isVisible());  // none cancelled
    QCOMPARE(grid->shownTables(),
             (QStringList{QStringLiteral("Table 1"), QStringLiteral("Table 2"), QStringLiteral("Table 3")}));
    QVERIFY(!showsText(grid, noTables));
    QVERIFY(!spinning());
    for (OrderCardList* list : grid->lists()) {
      QVERIFY(list->isVisible());
    }
    picture(QStringLiteral("board_orders"));
  }

  // The board's views are drawn over the dashboard's backdrop, as their white words, white spinner
  // and light placeholders are made to be: the table grid's spinner, failure and empty notice and the
  // columns' waiting placeholders are seen on it.
  void boardViewsShowOverTheBackdrop() {
    DashboardBackdrop host;
    host.resize(1280, 720);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* board = new OrderStatusBoard([](const OrderModel&) {}, &host);
    auto* grid = new ByTableDashboardView([](const OrderModel&) {}, &host);
    column->addWidget(board);
    column->addWidget(grid);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PropertyModel table;
    table.id = 1;
    table.name = QStringLiteral("Table 1");

    board->setOrders({}, false, true);
    grid->setData({}, std::nullopt, QString(), true);
    QApplication::processEvents();
    holdSpinners(host);
    QImage picture = host.grab().toImage();
    QWidget* spinner = nullptr;
    for (QWidget* widget : grid->findChildren<QWidget*>()) {
      if (widget->inherits("velto::AppLoadingIndicator") && widget->isVisible()) {
        spinner = widget;
      }
    }
    QVERIFY(spinner);
    QVERIFY(distinctColours(picture, QRect(spinner->mapTo(&host, QPoint(0, 0)), spinner->size())) > 1);
    const QList<QWidget*> placeholders = board->findChildren<QWidget*>(QStringLiteral("order_shimmer"));
    QCOMPARE(placeholders.size(), 4);
    for (QWidget* placeholder : placeholders) {
      QVERIFY2(distinctColours(picture, QRect(placeholder->mapTo(&host, QPoint(0, 0)), placeholder->size())) > 1,
               qPrintable(placeholder->accessibleName()));
    }

    const QString failure = QStringLiteral("Failed to load tables");
    grid->setData({}, std::nullopt, failure, false);
    QApplication::processEvents();
    picture = host.grab().toImage();
    QCOMPARE(textsNotShown(host, picture, {failure}), QStringList());

    const QString none = QStringLiteral("No tables with active orders. Add an order to see it here.");
    grid->setData({}, QList<PropertyModel>{table}, QString(), false);
    QApplication::processEvents();
    picture = host.grab().toImage();
    QCOMPARE(textsNotShown(host, picture, {none}), QStringList());
  }

  // The discount entry is whole rupees both ways: the percentage writes a rounded amount, the amount
  // takes no decimal point, and nothing above the total (or 100 %) can be typed.
  void discountInput() {
    QLineEdit screenField;
    int changes = 0;
    DiscountInput input(&screenField, 450, [&] { ++changes; });
    QTest::keyClicks(input.percentField(), QStringLiteral("10"));
    QCOMPARE(screenField.text(), QStringLiteral("45"));
    input.amountField()->clear();
    QTest::keyClicks(input.amountField(), QStringLiteral("12.5"));
    QCOMPARE(input.amountField()->text(), QStringLiteral("125"));  // the point is refused
    QTest::keyClicks(input.amountField(), QStringLiteral("9"));    // 1259 > 450: refused
    QCOMPARE(screenField.text(), QStringLiteral("125"));
    input.setTotal(400);
    input.amountField()->clear();
    QTest::keyClicks(input.amountField(), QStringLiteral("50"));
    QCOMPARE(input.percentField()->text(), QStringLiteral("12.5"));
    QTest::keyClicks(input.percentField(), QStringLiteral("9"));  // 12.59 % is fine
    input.percentField()->clear();
    QTest::keyClicks(input.percentField(), QStringLiteral("101"));
    QCOMPARE(input.percentField()->text(), QStringLiteral("10"));
    QVERIFY(changes > 0);
    QVERIFY(acceptDiscountEdit(QStringLiteral("."), 10));
    QVERIFY(!acceptDiscountEdit(QStringLiteral("10.5"), 10));
    QCOMPARE(trimPercent(12.5), QStringLiteral("12.5"));
    QCOMPARE(trimPercent(10), QStringLiteral("10"));
    QCOMPARE(trimPercent(0), QStringLiteral("0"));
  }

  // The payment panel reports the entered payments and what is still due, never below 0.
  void paymentPanel() {
    PaymentInputSection::Inputs inputs;
    inputs.totalItems = 4;
    inputs.totalAmount = 1000;
    QList<OrderPaymentModel> reported;
    double remaining = -1;
    PaymentInputSection panel(
        inputs,
        [&](const QList<OrderPaymentModel>& payments, const std::optional<QString>&, double left) {
          reported = payments;
          remaining = left;
        },
        {}, {});
    QTest::keyClicks(panel.amountField(0), QStringLiteral("300"));
    QTest::keyClicks(panel.amountField(1), QStringLiteral("200"));
    QCOMPARE(reported.size(), 2);
    QCOMPARE(reported.at(0).method, QStringLiteral("Cash"));
    QCOMPARE(reported.at(1).method, QStringLiteral("Card"));
    QCOMPARE(remaining, 500.0);
    QTest::keyClicks(panel.amountField(2), QStringLiteral("900"));
    QCOMPARE(remaining, 0.0);
    QCOMPARE(PaymentInputSection::displayStatus(QStringLiteral("paid"), 300, 1000), QStringLiteral("Partially Paid"));
    QCOMPARE(PaymentInputSection::displayStatus(QStringLiteral("refunded"), 0, 1000), QStringLiteral("Refunded"));
  }

  // One order in the cart, in its details and in the payment panel shows one amount, to the
  // paisa, so that a cashier can check it before checkout; pictures of all three.
  void oneOrderShowsOneAmount() {
    VELTO_START_ORDER_WORLD(backend, world);
    QVERIFY(world.dashboard(false));
    const qint64 id = world.takeOrder(QStringLiteral("Paisa Guest"), 6);  // 6 × 120.50 + 1 × 79.49
    const QString total = QStringLiteral("802.49");

    // The same lines in the cart of "Add order".
    const OrderTypeModel dineIn{1, QStringLiteral("Dine In"), 1, std::nullopt, std::nullopt};
    CartSnapshotModel cart;
    cart.orderType = dineIn;
    cart.customerName = QStringLiteral("Paisa Guest");
    cart.items = {OrderItemModel{QStringLiteral("9100"), 9001, QStringLiteral("Momo"), QStringLiteral("Chicken - Full"),
                                 120.5, 6},
                  OrderItemModel{QStringLiteral("9101"), 9001, QStringLiteral("Momo"), QStringLiteral("Chicken - Half"),
                                 79.49, 1}};
    world.app->providers().read<CartRepository>().currentSnapshot = cart;
    world.app->router().push(QStringLiteral("/add-order"), dineIn);
    QVERIFY(waitUntil([&] { return world.shown<DesktopAddOrderScreen>() != nullptr; }));
    QVERIFY(waitUntil([&] { return showsText(world.host, QStringLiteral("NPR ") + total); }));
    savePicture(*world.host, QStringLiteral("same_order_cart.png"));

    auto* details = world.openDetails<OrderDetailsScreen>(id);
    QVERIFY(details);
    QVERIFY(waitUntil([&] { return showsText(details, QStringLiteral("NPR ") + total); }));
    savePicture(*world.host, QStringLiteral("same_order_details.png"));

    PaymentInputSection* panel = world.paymentSheet(details->openPaymentSheet());
    QVERIFY(panel);
    QVERIFY(waitUntil([&] { return showsText(panel->window(), QStringLiteral("Rs. ") + total); }));
    for (const QLabel* label : panel->window()->findChildren<QLabel*>()) {
      // No amount of this order is shown in whole rupees beside one with the paisa.
      QVERIFY2(!label->isVisible() || !label->text().contains(QStringLiteral("Rs. 802")) ||
                   label->text().contains(QStringLiteral("Rs. ") + total),
               qPrintable(label->text()));
    }
    // Every field's hint is read whole.
    for (const QLineEdit* edit : panel->findChildren<QLineEdit*>()) {
      // The field's border (1 px), padding (8 px) and the line edit's own margin (2 px) on each side.
      const int room = edit->width() - 22;
      QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) <= room,
               qPrintable(QStringLiteral("\"%1\" in %2 px").arg(edit->placeholderText()).arg(room)));
    }
    savePicture(*world.host, QStringLiteral("same_order_payment_dialog.png"));
    QPushButton* cancel = buttonNamed(panel->window(), QStringLiteral("Cancel"));
    if (cancel) {
      cancel->click();
    }
  }

  // A refund is typed in rupees with paisa, from 0.01 up to what is left of the payment.
  void refundAmounts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("refundable");
    QTest::addColumn<double>("expected");  // -1: refused
    QTest::newRow("whole") << "200" << 200.5 << 200.0;
    QTest::newRow("paisa kept") << " 200.50 " << 200.5 << 200.5;
    QTest::newRow("one paisa") << "0.01" << 200.5 << 0.01;
    QTest::newRow("above what is left") << "200.51" << 200.5 << -1.0;
    QTest::newRow("zero") << "0" << 200.5 << -1.0;
    QTest::newRow("three decimals") << "10.005" << 200.5 << -1.0;
    QTest::newRow("negative") << "-5" << 200.5 << -1.0;
    QTest::newRow("not a number") << "ten" << 200.5 << -1.0;
  }
  void refundAmounts() {
    QFETCH(QString, typed);
    QFETCH(double, refundable);
    QFETCH(double, expected);
    const std::optional<double> amount = PaymentInputSection::refundAmount(typed, refundable);
    if (expected < 0) {
      QVERIFY(!amount);
    } else {
      QVERIFY(amount);
      QCOMPARE(*amount, expected);
    }
  }

  void dashboardPollsAndFollowsLiveUpdates() {
    VELTO_START_ORDER_WORLD(backend, world);
    OrderDashboardScreen* dashboard = world.dashboard();
    QVERIFY(dashboard);
    QVERIFY(dashboard->isPolling());

    // Polling pauses only while the window is minimised or hidden, not when it loses the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(world.host, &deactivate);
    QApplication::processEvents();
    QVERIFY(dashboard->isPolling());
    world.host->showMinimized();
    QVERIFY(waitUntil([&] { return !dashboard->isPolling(); }));
    world.host->showNormal();
    QVERIFY(waitUntil([&] { return dashboard->isPolling(); }));
    world.host->hide();
    QVERIFY(waitUntil([&] { return !dashboard->isPolling(); }));
    world.host->show();
    QVERIFY(waitUntil([&] { return dashboard->isPolling(); }));

    // Within one poll: the order taken elsewhere shows after the next tick.
    dashboard->setPollInterval(400);
    const qint64 polled = world.takeOrder(QStringLiteral("Polled Guest"));
    QVERIFY(waitUntil([&] { return dashboardHas(dashboard, polled); }, std::chrono::seconds(5)));

    // At once on a live branch update, with polling out of the way.
    dashboard->setPollInterval(3'600'000);
    QVERIFY(waitUntil([&] {
      const auto* loaded = std::get_if<OrderLoaded>(&world.app->providers().read<OrderBloc>().state());
      return loaded && !loaded->isRefreshing;
    }));
    // The branch subscription has reached the stand-in.
    QVERIFY(waitUntil([&] {
      return backend.control("GET", QStringLiteral("/subscriptions?topic=BranchUpdate"))
                 .value(QStringLiteral("count"))
                 .toInt() > 0;
    }));
    const qint64 live = world.takeOrder(QStringLiteral("Live Guest"));
    QVERIFY(waitUntil([&] { return dashboardHas(dashboard, live); }, std::chrono::seconds(5)));

    // Orders in several states for the pictures, in both views.
    const qint64 cooking = world.takeOrder(QStringLiteral("Kitchen Guest"), 3, 1);
    world.setStatus(cooking, OrderStatus::inProgress);
    world.takeOrder(QStringLiteral("Window Seat"), 1, 1);
    world.takeOrder(QStringLiteral("Family of Five"), 5, 2);
    const qint64 done = world.takeOrder(QStringLiteral("Paid Guest"), 2, 2);
    world.setStatus(done, OrderStatus::completed);
    const qint64 gone = world.takeOrder(QStringLiteral("Left Early"), 2, 3);
    world.setStatus(gone, OrderStatus::cancelled);
    dashboard->setPollInterval(300);
    QVERIFY(waitUntil([&] { return dashboardHas(dashboard, gone) && dashboardHas(dashboard, done); },
                      std::chrono::seconds(5)));
    const QList<OrderColumn*> columns = dashboard->statusBoard()->columns();
    QCOMPARE(columns.size(), 4);
    QVERIFY(columns.at(0)->title().startsWith(QStringLiteral("Confirmed (Todo) (")));
    QCOMPARE(columns.at(1)->cardCount(), 1);  // in progress
    QCOMPARE(columns.at(2)->cardCount(), 1);  // completed
    QCOMPARE(columns.at(3)->cardCount(), 1);  // cancelled
    savePicture(*world.host, QStringLiteral("dashboard_by_status.png"));
    dashboard->setCurrentTab(1);
    // Tables with active orders only: table 3's one order is cancelled.
    QCOMPARE(dashboard->tableView()->shownTables(),
             (QStringList{QStringLiteral("Table 1"), QStringLiteral("Table 2")}));
    QCOMPARE(dashboard->tableView()->lists().at(0)->cards()->rowCount(), 2);
    QCOMPARE(dashboard->tableView()->lists().at(1)->cards()->rowCount(), 1);
    savePicture(*world.host, QStringLiteral("dashboard_by_tables.png"));
    dashboard->setCurrentTab(0);

    dashboard->setPollInterval(3'600'000);
    // The payment-pending columns come in front when shown.
    QToolButton* pendingToggle = nullptr;
    for (QToolButton* button : dashboard->findChildren<QToolButton*>()) {
      if (button->isVisible() && button->accessibleName().startsWith(QStringLiteral("Show pending columns"))) {
        pendingToggle = button;
      }
    }
    QVERIFY(pendingToggle);
    pendingToggle->click();
    QCOMPARE(dashboard->statusBoard()->columns().size(), 6);
    QVERIFY(dashboard->statusBoard()->columns().at(0)->title().startsWith(QStringLiteral("Pending (")));
    pendingToggle->click();
    QCOMPARE(dashboard->statusBoard()->columns().size(), 4);

    // Keyboard alone: Tab lands in a column's cards on its first card, arrows move, Enter opens it.
    OrderCardList* confirmedCards = dashboard->statusBoard()->columns().at(0)->list();
    QVERIFY(confirmedCards->cards()->rowCount() >= 2);
    world.host->activateWindow();
    QApplication::setActiveWindow(world.host);
    confirmedCards->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return confirmedCards->hasFocus(); }));
    QCOMPARE(confirmedCards->currentIndex().row(), 0);
    QTest::keyClick(confirmedCards, Qt::Key_Down);
    QCOMPARE(confirmedCards->currentIndex().row(), 1);
    QVERIFY(
        !confirmedCards->model()->data(confirmedCards->currentIndex(), Qt::AccessibleTextRole).toString().isEmpty());
    const qint64 chosen = confirmedCards->cards()->order(1).id;
    QTest::keyClick(confirmedCards, Qt::Key_Return);
    OrderDetailsScreen* opened = nullptr;
    QVERIFY(waitUntil([&] {
      opened = world.shown<OrderDetailsScreen>();
      return opened && opened->controller()->orderId() == chosen;
    }));
    world.app->router().pop();
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")) && world.shown<OrderDashboardScreen>(); }));
    dashboard = world.shown<OrderDashboardScreen>();

    // Searching by the customer's name keeps that order only.
    dashboard->searchField()->setText(QStringLiteral("Kitchen"));
    QCOMPARE(dashboard->filteredOrders().size(), 1);
    dashboard->searchField()->clear();

    // The history lists today's orders, grouped under today's date.
    world.app->router().push(QStringLiteral("/order-history"));
    OrderHistoryScreen* history = nullptr;
    QVERIFY(waitUntil([&] {
      history = world.shown<OrderHistoryScreen>();
      return history && history->shownCards() >= 5;
    }));
    QCOMPARE(history->shownGroups().size(), 1);
    savePicture(*world.host, QStringLiteral("order_history.png"));

    // The order-type filter opens as a dialog; its "x" closes it and leaves the filter as it was.
    QPushButton* types = nullptr;
    for (QPushButton* button : history->findChildren<QPushButton*>()) {
      if (button->isVisible() && button->text() == history->typeLabel()) {
        types = button;
      }
    }
    QVERIFY(types);
    types->click();
    QPushButton* close = nullptr;
    QVERIFY(waitUntil([&] {
      ModalSheet* sheet = world.shown<ModalSheet>();
      for (QPushButton* button : sheet ? sheet->findChildren<QPushButton*>() : QList<QPushButton*>()) {
        if (button->accessibleName() == QStringLiteral("Close")) {
          close = button;
        }
      }
      return close != nullptr;
    }));
    close->click();
    QVERIFY(waitUntil([&] { return !world.shown<ModalSheet>(); }));
    QCOMPARE(history->typeLabel(), QStringLiteral("All Types"));
  }

  // A day of 250 orders: the board holds every one of them, and the history reads a further page
  // each time its list is scrolled to the end.
  void busyDayShowsEveryOrder() {
    VELTO_START_ORDER_WORLD(backend, world);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime dayStart =
        std::max(QDateTime(now.date(), QTime(0, 0), Qt::UTC), QDateTime(now.toLocalTime().date(), QTime(0, 0)).toUTC());
    QJsonArray records;
    for (int i = 0; i < 250; ++i) {
      records.append(QJsonObject{{"branchId", 1},
                                 {"orderTypeId", 1},
                                 {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                 {"customerName", QStringLiteral("Busy Guest %1").arg(i)},
                                 {"status", "confirmed"},
                                 {"totalPrice", 100},
                                 {"createdAt", std::max(dayStart, now.addMSecs(i - 250)).toString(Qt::ISODateWithMs)}});
    }
    QSet<qint64> seeded;
    for (const QJsonValue& record :
         backend.control("POST", QStringLiteral("/records/orders"), QJsonObject{{"records", records}})
             .value(QStringLiteral("records"))
             .toArray()) {
      seeded.insert(record.toObject().value(QStringLiteral("id")).toInteger());
    }
    QCOMPARE(seeded.size(), 250);

    OrderDashboardScreen* dashboard = world.dashboard();
    QVERIFY(dashboard);
    dashboard->setPollInterval(3'600'000);
    QVERIFY(waitUntil([&] { return dashboard->filteredOrders().size() >= 250; }));
    QSet<qint64> onBoard;
    for (const OrderModel& order : dashboard->filteredOrders()) {
      onBoard.insert(order.id);
    }
    QCOMPARE(onBoard, seeded);

    world.app->router().push(QStringLiteral("/order-history"));
    OrderHistoryScreen* history = nullptr;
    QVERIFY(waitUntil([&] {
      history = world.shown<OrderHistoryScreen>();
      return history && history->shownCards() == 100;
    }));
    auto* list = history->findChild<QScrollArea*>(QStringLiteral("history_list"));
    QVERIFY(list);
    for (const int expected : {200, 250}) {
      QScrollBar* bar = list->verticalScrollBar();
      QVERIFY(waitUntil([&] { return bar->maximum() > 0; }));
      const int before = bar->maximum();
      bar->setValue(before);
      QVERIFY2(waitUntil([&] { return history->shownCards() == expected; }),
               qPrintable(QString::number(history->shownCards())));
      // The list grew at its end: it stays where it was scrolled to.
      QVERIFY(waitUntil([&] { return list->verticalScrollBar()->maximum() > before; }));
      QCOMPARE(list->verticalScrollBar()->value(), before);
    }
    const int asked = static_cast<int>(backend.journal(QStringLiteral("GetOrdersByBranch")).size());
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QTest::qWait(200);
    QCOMPARE(backend.journal(QStringLiteral("GetOrdersByBranch")).size(), asked);
    QCOMPARE(history->shownCards(), 250);
  }

  // The history's failure offers Retry, which reads the orders again; a search that keeps no order
  // shows the empty view, whose "Clear All Filters" brings the list back.
  void historyFailureAndEmptyViews() {
    VELTO_START_ORDER_WORLD(backend, world);
    QVERIFY(world.dashboard(false));
    world.takeOrder(QStringLiteral("History Guest"), 1);
    backend.control("POST", QStringLiteral("/faults"),
                    QJsonObject{{"operation", "GetOrdersByBranch"}, {"kind", "graphqlError"}});
    world.app->router().push(QStringLiteral("/order-history"));
    OrderHistoryScreen* history = nullptr;
    auto shownButton = [&history](const QString& text) -> QAbstractButton* {
      for (QAbstractButton* button : history->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text() == text) {
          return button;
        }
      }
      return nullptr;
    };
    QVERIFY(waitUntil([&] {
      history = world.shown<OrderHistoryScreen>();
      return history && shownButton(QStringLiteral("Retry"));
    }));
    QCOMPARE(history->shownCards(), 0);
    savePicture(*world.host, QStringLiteral("order_history_failure.png"));
    shownButton(QStringLiteral("Retry"))->click();
    QVERIFY(waitUntil([&] { return history->shownCards() >= 1; }));
    QVERIFY(!shownButton(QStringLiteral("Retry")));

    history->searchField()->setText(QStringLiteral("nobody by this name"));
    QCOMPARE(history->shownCards(), 0);
    QVERIFY(showsText(history, QStringLiteral("No orders found")));
    savePicture(*world.host, QStringLiteral("order_history_empty.png"));
    QAbstractButton* clear = shownButton(QStringLiteral("Clear All Filters"));
    QVERIFY(clear);
    clear->click();
    QVERIFY(history->searchField()->text().isEmpty());
    QVERIFY(history->shownCards() >= 1);
    QVERIFY(!showsText(history, QStringLiteral("No orders found")));
  }

  void paymentsRecordedOnceAfterAFailure() {
    VELTO_START_ORDER_WORLD(backend, world);
    QVERIFY(world.dashboard(false));
    const qint64 id = world.takeOrder(QStringLiteral("Card Guest"), 6);
    auto* editor = world.openDetails<OrderDetailsScreen>(id);
    QVERIFY(editor);
    QVERIFY(!editor->lines().isEmpty());
    savePicture(*world.host, QStringLiteral("desktop_order_details.png"));

    // Another order's details and payments, loaded elsewhere, leave this editor on its own order:
    // the states say which order they are about.
    const qint64 other = world.takeOrder(QStringLiteral("Other Guest"), 1);
    OrderDetailBloc& details = world.app->providers().read<OrderDetailBloc>();
    OrderPaymentBloc& paymentHolder = world.app->providers().read<OrderPaymentBloc>();
    QSignalSpy detailShown(editor->controller(), &OrderDetailsController::detailLoaded);
    QSignalSpy paymentsShown(editor->controller(), &OrderDetailsController::paymentsChanged);
    details.add(FetchOrderDetails{other});
    paymentHolder.add(FetchPayments{other});
    QVERIFY(waitUntil([&] {
      return orderIdOf(details.state()) == other && std::holds_alternative<OrderDetailLoaded>(details.state()) &&
             orderIdOf(paymentHolder.state()) == other &&
             std::holds_alternative<OrderPaymentLoaded>(paymentHolder.state());
    }));
    QCOMPARE(detailShown.count(), 0);
    QCOMPARE(paymentsShown.count(), 0);
    QCOMPARE(editor->controller()->detail()->id, id);
    QCOMPARE(editor->customerField()->text(), QStringLiteral("Card Guest"));
    QCOMPARE(editor->lines().size(), 2);

    // The second payment of the save (the card) fails once.
    backend.control("POST", QStringLiteral("/faults"),
                    QJsonObject{{"operation", "AddPayment"}, {"kind", "graphqlError"}, {"skip", 1}});
    auto enterAndSave = [&](bool typeAmounts) {
      PaymentInputSection* panel = world.paymentSheet(editor->openPaymentSheet());
      if (!panel) {
        return false;
      }
      if (typeAmounts) {
        QTest::keyClicks(panel->amountField(0), QStringLiteral("300"));
        QTest::keyClicks(panel->amountField(1), QStringLiteral("200.50"));
      }
      return savePaymentByKeyboard(panel);
    };
    QSignalSpy failed(editor->controller(), &OrderDetailsController::saveFailed);
    QVERIFY(enterAndSave(true));
    QVERIFY(failed.wait(10'000));
    QCOMPARE(world.serverPayments(id).size(), 1);
    QCOMPARE(editor->controller()->pendingPayments().size(), 1);
    QCOMPARE(editor->controller()->pendingPayments().first().method, QStringLiteral("Card"));

    // A read of this order's payments that answers while the card is being sent records nothing:
    // when the card then fails, it is still entered.
    backend.control("POST", QStringLiteral("/faults"),
                    QJsonObject{{"operation", "AddPayment"}, {"kind", "graphqlError"}, {"delayMs", 2500}});
    const qsizetype shownBefore = paymentsShown.count();
    QVERIFY(enterAndSave(false));
    QVERIFY(waitUntil([&] { return editor->controller()->isSaving(); }));
    paymentHolder.add(FetchPayments{id});
    QVERIFY(waitUntil([&] { return paymentsShown.count() > shownBefore; }));
    QVERIFY(editor->controller()->isSaving());  // the card is still on its way
    QVERIFY(waitUntil([&] { return failed.count() == 2; }, std::chrono::seconds(15)));
    QCOMPARE(world.serverPayments(id).size(), 1);
    QCOMPARE(editor->controller()->pendingPayments().size(), 1);
    QCOMPARE(editor->controller()->pendingPayments().first().method, QStringLiteral("Card"));

    // Saving again sends the card only: the card row still holds what was typed.
    QSignalSpy saved(editor->controller(), &OrderDetailsController::saved);
    PaymentInputSection* panel = world.paymentSheet(editor->openPaymentSheet());
    QVERIFY(panel);
    QCOMPARE(panel->amountField(0)->text(), QString());
    QCOMPARE(panel->amountField(1)->text(), QStringLiteral("200.50"));
    savePicture(*world.host, QStringLiteral("payment_sheet.png"));
    QPushButton* save = buttonNamed(panel->window(), QStringLiteral("Save Payment"));
    QVERIFY(save && save->isEnabled());
    // The card is held at the stand-in while another order's payments fail to load elsewhere: that
    // failure is not this save's.
    failed.clear();
    backend.control("POST", QStringLiteral("/faults"), QJsonObject{{"operation", "AddPayment"}, {"delayMs", 4000}});
    save->click();
    QVERIFY(waitUntil([&] { return heldAtStandIn(backend, QStringLiteral("AddPayment")); }));
    backend.control("POST", QStringLiteral("/faults"),
                    QJsonObject{{"operation", "GetOrderPayments"}, {"kind", "graphqlError"}});
    paymentHolder.add(FetchPayments{other});
    QVERIFY(waitUntil([&] {
      return orderIdOf(paymentHolder.state()) == other &&
             std::holds_alternative<OrderPaymentError>(paymentHolder.state());
    }));
    QCOMPARE(failed.count(), 0);
    QVERIFY(editor->controller()->isSaving());
    QVERIFY(saved.wait(10'000));
    QCOMPARE(failed.count(), 0);
    const QList<QJsonObject> payments = world.serverPayments(id);
    QCOMPARE(payments.size(), 2);
    QMap<QString, double> byMethod;
    for (const QJsonObject& payment : payments) {
      byMethod.insert(payment["method"].toString(), payment["amount"].toDouble());
    }
    QCOMPARE(byMethod, (QMap<QString, double>{{QStringLiteral("cash"), 300.0}, {QStringLiteral("card"), 200.5}}));
  }

  // More entered than is due is flagged at the rows and never recorded; after the payment sheet and
  // after a payment's dialog the keyboard stays where the user was (the footer's payments link, the
  // sheet), never on nothing or in the drawer.
  void paymentSheetRefusesOverEntryAndKeepsTheKeyboard() {
    VELTO_START_ORDER_WORLD(backend, world);
    QVERIFY(world.dashboard(false));
    const qint64 id = world.takeOrder(QStringLiteral("Exact Guest"), 2);  // 2 × 120.50 + 79.49 = 320.49
    auto* editor = world.openDetails<OrderDetailsScreen>(id);
    QVERIFY(editor);
    world.host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world.host));
    QPushButton* link = nullptr;
    QVERIFY(waitUntil([&] {
      for (QPushButton* button : editor->findChildren<QPushButton*>(QStringLiteral("payments_link"))) {
        link = button->isVisible() ? button : link;
      }
      return link != nullptr;
    }));
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    PaymentInputSection* panel = nullptr;
    QVERIFY(waitUntil([&] { return (panel = world.shown<PaymentInputSection>()) != nullptr; }));
    QPushButton* save = buttonNamed(panel->window(), QStringLiteral("Save Payment"));
    QVERIFY(save);
    const auto flagged = [&](int row) {
      auto* error = panel->findChild<QLabel*>(QStringLiteral("amount_error_%1").arg(row));
      return error && error->isVisible() && error->text() == PaymentInputSection::kAmountExceeded;
    };
    struct Entry {
      QString cash, card;
      bool over;
    };
    for (const Entry& entry :
         {Entry{QStringLiteral("320.50"), QString(), true}, Entry{QStringLiteral("9999999999"), QString(), true},
          Entry{QStringLiteral("300"), QStringLiteral("20.50"), true},
          Entry{QStringLiteral("300"), QStringLiteral("20.49"), false},
          Entry{QStringLiteral("320.49"), QString(), false}}) {
      panel->amountField(0)->clear();
      panel->amountField(1)->clear();
      QTest::keyClicks(panel->amountField(0), entry.cash);
      QTest::keyClicks(panel->amountField(1), entry.card);
      const QString what = entry.cash + QStringLiteral(" + ") + entry.card;
      QCOMPARE(panel->overEntered(), entry.over);
      QVERIFY2(save->isEnabled() == !entry.over, qPrintable(what));
      QVERIFY2(flagged(0) == entry.over, qPrintable(what));
      QVERIFY2(flagged(1) == (entry.over && !entry.card.isEmpty()), qPrintable(what));
      QVERIFY2(!flagged(2), qPrintable(what));
    }
    // Saved: the footer is built again, and the keyboard is on its payments link, not the drawer.
    QSignalSpy saved(editor->controller(), &OrderDetailsController::saved);
    QVERIFY(savePaymentByKeyboard(panel));
    QVERIFY(saved.wait(15'000));
    QCOMPARE(world.serverPayments(id).size(), 1);
    QCOMPARE(world.serverPayments(id).first()["amount"].toDouble(), 320.49);
    QVERIFY2(waitUntil([&] {
               QWidget* focused = QApplication::focusWidget();
               return focused && focused->objectName() == QStringLiteral("payments_link") &&
                      editor->isAncestorOf(focused);
             }),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : "nothing"));

    // A deletion the server refuses: its dialog closes, the list is shown again, and the keyboard
    // is on the payment's Delete button in the sheet.
    QApplication::focusWidget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return (panel = world.shown<PaymentInputSection>()) != nullptr; }));
    const QString deleteName = QStringLiteral("Delete Cash Rs. 320.49");
    backend.addFault(QJsonObject{{"operation", "DeletePayment"}, {"kind", "graphqlError"}});
    QSignalSpy paymentsShown(editor->controller(), &OrderDetailsController::paymentsChanged);
    QPushButton* remove = nullptr;
    QVERIFY(waitUntil([&] {
      for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->accessibleName() == deleteName) {
          remove = button;
        }
      }
      return remove != nullptr;
    }));
    pressEnter(remove);
    AppConfirmDialog* dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = world.shown<AppConfirmDialog>()) != nullptr; }));
    pressEnter(dialog->confirmButton());
    QVERIFY(waitUntil([&] { return paymentsShown.count() > 0; }, std::chrono::seconds(15)));
    QVERIFY(world.shown<PaymentInputSection>() == panel);
    QVERIFY2(waitUntil([&] {
               QWidget* focused = QApplication::focusWidget();
               return focused && focused->accessibleName() == deleteName && panel->isAncestorOf(focused);
             }),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : "nothing"));
    QCOMPARE(world.serverPayments(id).size(), 1);
  }

  // The printer button of both details screens opens the ticket sheet of the shown order, which
  // the printing screens serve through the providers.
  void printButtonOpensTicketSheet() {
    QFETCH(bool, editor);
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld::Options options;
    options.remoteSettings = true;
    OrderWorld world(backend, options);
    world.remoteConfig.applySettingsText(QStringLiteral(R"({"enableBillingFeature": true, "enablePrinting": true})"));
    QVERIFY(world.start());
    QVERIFY(world.dashboard(false));
    const qint64 id = world.takeOrder(QStringLiteral("Ticket Guest"), 1);
    QWidget* screen = editor ? static_cast<QWidget*>(world.openDetails<OrderDetailsScreen>(id))
                             : world.openDetails<OrderDetailsScreen>(id, QStringLiteral("/preview-order-details"));
    QVERIFY(screen);
    QPushButton* print = nullptr;
    for (QPushButton* button : screen->findChildren<QPushButton*>()) {
      if (button->accessibleName() == QStringLiteral("Print") && button->isVisible()) {
        print = button;
      }
    }
    QVERIFY(print);
    print->click();
    PrintTicketSelectionSheet* sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = world.shown<PrintTicketSelectionSheet>()) != nullptr; }));
    QStringList titles;
    for (const PrintTicketCard* card : sheet->cards()) {
      titles << card->title();
    }
    QVERIFY2(titles.contains(QStringLiteral("Order Slip")), qPrintable(titles.join(QStringLiteral(", "))));
  }

  void printButtonOpensTicketSheet_data() {
    QTest::addColumn<bool>("editor");
    QTest::newRow("order editor") << true;
    QTest::newRow("order details") << false;
  }

  // Both layouts of an open order's details at the two window sizes the counter runs: the order's
  // id and lines are shown, and the save button lies whole inside the window.
  void detailsLayoutsFitTheWindow() {
    VELTO_START_ORDER_WORLD(backend, world);
    QVERIFY(world.dashboard(false));
    const qint64 id = world.takeOrder(QStringLiteral("Layout Guest"), 3);
    for (const QSize size : {QSize(1280, 720), QSize(1600, 900)}) {
      world.host->resize(size);
      for (const bool wide : {true, false}) {
        const QString layout = wide ? QStringLiteral("wide") : QStringLiteral("narrow");
        const QString what = QStringLiteral("%1 at %2x%3").arg(layout).arg(size.width()).arg(size.height());
        QWidget* screen = nullptr;
        std::function<QPushButton*()> save;
        if (wide) {
          auto* editor = world.openDetails<OrderDetailsScreen>(id);
          QVERIFY2(editor, qPrintable(what));
          screen = editor;
          save = [editor] { return editor->saveButton(); };
        } else {
          auto* details = world.openDetails<OrderDetailsScreen>(id, QStringLiteral("/preview-order-details"));
          QVERIFY2(details, qPrintable(what));
          screen = details;
          save = [details] { return details->actionButton(); };
        }
        QVERIFY2(waitUntil([&] { return showsText(screen, QStringLiteral("Momo")); }), qPrintable(what));
        QVERIFY2(showsText(screen, QString::number(id)), qPrintable(what));
        QVERIFY2(waitUntil([&] { return save() && save()->isVisible(); }), qPrintable(what));
        QVERIFY2(save()->text().startsWith(QStringLiteral("Save")), qPrintable(what));
        const QRect inHost(save()->mapTo(world.host, QPoint(0, 0)), save()->size());
        QVERIFY2(world.host->rect().contains(inHost), qPrintable(what));
        savePicture(*world.host, QStringLiteral("order_details_%1_%2.png").arg(layout).arg(size.width()));
        world.app->router().pop();
        QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }));
      }
    }
  }

  void completionRetriedAfterFailedUpdate_data() {
    QTest::addColumn<bool>("editor");
    QTest::newRow("order editor") << true;
    QTest::newRow("order details") << false;
  }
  // "Save & Pay" with Cash 300 whose order update fails, saved again: the dialog shows the cash
  // still pending, and one payment of 300 is recorded.
  void completionRetriedAfterFailedUpdate() {
    QFETCH(bool, editor);
    VELTO_START_ORDER_WORLD(backend, world);
    QVERIFY(world.dashboard(false));
    const qint64 id = world.takeOrder(QStringLiteral("Retry Guest"), 2);
    OrderDetailsController* controller = nullptr;
    std::function<void()> complete;
    if (editor) {
      auto* screen = world.openDetails<OrderDetailsScreen>(id);
      QVERIFY(screen);
      controller = screen->controller();
      complete = [screen] {  // Save pressed twice in one turn
        screen->setStatus(OrderStatus::completed);
        detach(screen->saveChanges(), QStringLiteral("test.complete"));
        detach(screen->saveChanges(), QStringLiteral("test.complete"));
      };
    } else {
      auto* screen = world.openDetails<OrderDetailsScreen>(id, QStringLiteral("/preview-order-details"));
      QVERIFY(screen);
      controller = screen->controller();
      complete = [screen] {  // Save pressed twice in one turn
        screen->setStatus(OrderStatus::completed);
        detach(screen->saveChanges(), QStringLiteral("test.complete"));
        detach(screen->saveChanges(), QStringLiteral("test.complete"));
      };
    }
    QSignalSpy failed(controller, &OrderDetailsController::saveFailed);
    QSignalSpy saved(controller, &OrderDetailsController::saved);
    backend.control("POST", QStringLiteral("/faults"),
                    QJsonObject{{"operation", "EditOrder"}, {"kind", "graphqlError"}});
    const auto completionDialogs = [&] {
      QTest::qWait(200);  // a second dialog, when the second press let one through, is open by now
      int shown = 0;
      for (QWidget* widget : QApplication::allWidgets()) {
        shown += qobject_cast<PaymentInputSection*>(widget) && widget->isVisible() ? 1 : 0;
      }
      return shown;
    };
    const qsizetype editsBefore = backend.journal(QStringLiteral("EditOrder")).size();
    QPointer<PaymentInputSection> first;
    complete();
    QVERIFY(waitUntil([&] { return (first = world.shown<PaymentInputSection>()) != nullptr; }));
    QCOMPARE(completionDialogs(), 1);
    QTest::keyClicks(first->amountField(0), QStringLiteral("300"));
    QPushButton* pay = nullptr;
    QVERIFY(waitUntil([&] { return (pay = buttonNamed(first->window(), QStringLiteral("Save & Pay"))) != nullptr; }));
    pay->click();
    QVERIFY(failed.wait(10'000));
    QCOMPARE(world.serverPayments(id).size(), 0);
    QCOMPARE(world.serverOrder(id)["status"].toString(), QStringLiteral("confirmed"));

    // Saved again: the cash typed before is in its row; a cashier who finds the row empty types it
    // again.
    PaymentInputSection* second = nullptr;
    complete();
    QVERIFY(waitUntil([&] {
      second = world.shown<PaymentInputSection>();
      return second && second != first;
    }));
    QCOMPARE(completionDialogs(), 1);
    const QString shown = second->amountField(0)->text();
    if (shown.isEmpty()) {
      QTest::keyClicks(second->amountField(0), QStringLiteral("300"));
    }
    pay = nullptr;
    QVERIFY(waitUntil([&] { return (pay = buttonNamed(second->window(), QStringLiteral("Save & Pay"))) != nullptr; }));
    pay->click();
    QVERIFY(saved.wait(10'000));
    const QList<QJsonObject> payments = world.serverPayments(id);
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments.first()["amount"].toDouble(), 300.0);
    QCOMPARE(shown, QStringLiteral("300.00"));
    QCOMPARE(world.serverOrder(id)["status"].toString(), QStringLiteral("completed"));
    // The refused update and the retry's, nothing more.
    QCOMPARE(backend.journal(QStringLiteral("EditOrder")).size(), editsBefore + 2);
  }

  void discountCancellationAndCompletion() {
    VELTO_START_ORDER_WORLD(backend, world);
    QVERIFY(world.dashboard(false));

    // A discount of 10 % of the lines, written as whole rupees, then saved.
    const qint64 id = world.takeOrder(QStringLiteral("Discount Guest"), 4);
    auto* editor = world.openDetails<OrderDetailsScreen>(id);
    QVERIFY(editor);
    const double total = editor->itemsTotal();
    detach(editor->editDiscount(), QStringLiteral("test.discount"));
    DiscountInput* discount = nullptr;
    QVERIFY(waitUntil([&] { return (discount = world.shown<DiscountInput>()) != nullptr; }));
    QTest::keyClicks(discount->percentField(), QStringLiteral("10"));
    const qint64 expected = std::llround(total * 0.1);
    QCOMPARE(editor->discountField()->text(), QString::number(expected));
    savePicture(*world.host, QStringLiteral("discount_dialog.png"));
    AppConfirmDialog* discountDialog = world.shown<AppConfirmDialog>();
    QVERIFY(discountDialog);
    QCOMPARE(discountDialog->confirmButton()->text(), QStringLiteral("Done"));
    QTest::mouseClick(discountDialog->confirmButton(), Qt::LeftButton);
    QVERIFY(editor->hasChanges());
    QSignalSpy saved(editor->controller(), &OrderDetailsController::saved);
    // The save is held at the stand-in while another order is saved elsewhere: that success does
    // not end this save.
    const qint64 elsewhere = world.takeOrder(QStringLiteral("Elsewhere Guest"));
    backend.control("POST", QStringLiteral("/faults"), QJsonObject{{"operation", "EditOrder"}, {"delayMs", 4000}});
    detach(editor->saveChanges(), QStringLiteral("test.save"));
    QVERIFY(waitUntil([&] { return heldAtStandIn(backend, QStringLiteral("EditOrder")); }));
    OrderDetailBloc& details = world.app->providers().read<OrderDetailBloc>();
    UpdateOrder otherSave;
    otherSave.orderId = elsewhere;
    otherSave.branchId = 1;
    otherSave.status = OrderStatus::inProgress;
    bool otherSaved = false;
    QMetaObject::Connection watch = connect(&details, &BlocBase::stateChanged, this, [&] {
      const auto* success = std::get_if<StatusUpdateSuccess>(&details.state());
      otherSaved = otherSaved || (success && success->orderId == elsewhere);
    });
    details.add(otherSave);
    QVERIFY(waitUntil([&] { return otherSaved; }));
    disconnect(watch);
    QCOMPARE(saved.count(), 0);
    QVERIFY(editor->controller()->isSaving());
    QVERIFY(saved.wait(10'000));
    QCOMPARE(world.serverOrder(id)["discount"].toInteger(), expected);
    QCOMPARE(world.serverOrder(elsewhere)["status"].toString(), QStringLiteral("in_progress"));

    // Completing it: the dialog takes a cash payment and the settlement note, both recorded.
    QVERIFY(waitUntil([&] { return !editor->hasChanges() && editor->controller()->detail().has_value(); }));
    editor->setStatus(OrderStatus::completed);
    detach(editor->saveChanges(), QStringLiteral("test.complete"));
    PaymentInputSection* panel = nullptr;
    QVERIFY(waitUntil([&] { return (panel = world.shown<PaymentInputSection>()) != nullptr; }));
    QTest::keyClicks(panel->amountField(0), QStringLiteral("100"));
    panel->settlementField()->setPlainText(QStringLiteral("Settled at the counter"));
    savePicture(*world.host, QStringLiteral("confirm_order_dialog.png"));
    QPushButton* pay = buttonNamed(panel->window(), QStringLiteral("Save & Pay"));
    QVERIFY(pay);
    QSignalSpy completed(editor->controller(), &OrderDetailsController::saved);
    pay->click();
    QVERIFY(completed.wait(10'000));
    QJsonObject server = world.serverOrder(id);
    QCOMPARE(server["status"].toString(), QStringLiteral("completed"));
    QCOMPARE(server["settlementNote"].toString(), QStringLiteral("Settled at the counter"));
    QCOMPARE(server["discount"].toInteger(), expected);
    QCOMPARE(world.serverPayments(id).size(), 1);
    // The completed order then shows in the details screen.
    OrderDetailsScreen* finished = nullptr;
    QVERIFY(waitUntil([&] {
      finished = world.shown<OrderDetailsScreen>();
      return finished && finished->layout() == OrderDetailsScreen::Layout::narrow &&
             finished->controller()->detail().has_value();
    }));
    QCOMPARE(finished->chosenStatus(), std::optional<OrderStatus>(OrderStatus::completed));
    // Its own bill lookup answered: the stand-in has no bill for it.
    QVERIFY(finished->billBloc());
    QVERIFY(waitUntil([&] { return !finished->isFetchingBill() && orderHasNoBill(finished->billBloc()->state()); }));
    QVERIFY(finished->billChipText().isEmpty());
    savePicture(*world.host, QStringLiteral("order_details_completed.png"));
    // Checkout takes over with the loaded details of this order.
    detach(finished->checkout(), QStringLiteral("test.checkout"));
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/checkout")); }));
    world.app->router().pop();
    QVERIFY(waitUntil([&] { return world.shown<OrderDetailsScreen>() == finished; }));

    // Cancelling another order with Save and the status Cancelled asks for the reason first.
    const qint64 other = world.takeOrder(QStringLiteral("Cancel Guest"));
    world.app->router().pop();
    auto* second = world.openDetails<OrderDetailsScreen>(other);
    QVERIFY(second);
    second->setStatus(OrderStatus::cancelled);
    detach(second->saveChanges(), QStringLiteral("test.cancel"));
    QPlainTextEdit* reason = world.cancelReason();
    QVERIFY(reason);
    AppConfirmDialog* dialog = world.shown<AppConfirmDialog>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);  // empty: refused
    QVERIFY(reason->isVisible());
    reason->setPlainText(QStringLiteral("  Guest left  "));
    QSignalSpy cancelled(second->controller(), &OrderDetailsController::saved);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QVERIFY(cancelled.wait(10'000));
    server = world.serverOrder(other);
    QCOMPARE(server["status"].toString(), QStringLiteral("cancelled"));
    QCOMPARE(server["remarks"].toString(), QStringLiteral("Guest left"));
  }
  // A member without the cancel permission who chooses Cancelled in the order editor and saves is
  // told so, and the order stays as it was on the server.
  void editorAsksForTheCancelPermission() {
    VELTO_START_ORDER_WORLD(backend, world, AppWorld::Options{.email = QStringLiteral("staff@velto.test")});
    QVERIFY(world.dashboard());
    QVERIFY(waitUntil([&] {
      const auto* role = std::get_if<RbacSuccess>(&world.providers().read<RbacBloc>().state());
      return role && role->role == MemberRole::staff;
    }));
    const qint64 id = world.takeOrder(QStringLiteral("Staying Guest"));
    auto* editor = world.openDetails<OrderDetailsScreen>(id);
    QVERIFY(editor);
    editor->setStatus(OrderStatus::cancelled);
    detach(editor->saveChanges(), QStringLiteral("test.cancel"));
    AppConfirmDialog* dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = world.shown<AppConfirmDialog>()) != nullptr; }));
    auto* heading = dialog->findChild<QLabel*>(QStringLiteral("title"));
    QVERIFY(heading);
    QCOMPARE(heading->text(), QStringLiteral("Permission Denied"));
    QVERIFY(!dialog->findChild<QPlainTextEdit*>(QStringLiteral("cancel_reason")));
    pressEnter(dialog->confirmButton());
    QVERIFY(waitUntil([&] { return !world.shown<AppConfirmDialog>(); }));
    QVERIFY(!editor->controller()->isSaving());
    QCOMPARE(backend.journal(QStringLiteral("CancelOrder")).size(), 0);
    QCOMPARE(world.serverOrder(id)["status"].toString(), QStringLiteral("confirmed"));
  }
};

VELTO_TEST_CLASS(OrderScreensTest);
#include "order_screens_test.moc"
