// Loads 1,000 of today's orders into the dashboard's two views ("By Status" and "By Tables") at
// 1280×720 and prints the time from the data's arrival to the first fully laid-out, painted frame,
// and the process's peak memory.
#include "models/order_model/order_model.h"
#include "models/property_model/property_model.h"
#include "screens/order_dashboard/widgets/order_board_views.h"
#include "themes/app_theme.h"

#include <sys/resource.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

using namespace velto;

namespace {

// Fields are derived from the index, so apart from the timestamps each run gets the same data.
// With 1,000 orders and 40 tables, each table gets 25 orders. The value of tables must not be
// zero, as it is used as a divisor.
QList<OrderModel> todaysOrders(int count, int tables) {
  const OrderStatus statuses[] = {OrderStatus::pending,    OrderStatus::paymentPending, OrderStatus::confirmed,
                                  OrderStatus::inProgress, OrderStatus::completed,      OrderStatus::cancelled};
  const QString types[] = {QStringLiteral("Dine In"), QStringLiteral("Delivery"), QStringLiteral("Pickup")};
  const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-8 * 3600);
  QList<OrderModel> orders;
  orders.reserve(count);
  for (int i = 0; i < count; ++i) {
    OrderModel order;
    order.id = 100000 + i;
    order.uuid = QStringLiteral("bench-%1").arg(i);
    order.status = statuses[i % 6];
    order.customerName = QStringLiteral("Guest %1").arg(i);
    // Orders are 25 s apart from eight hours ago: the last of 1,000 falls 24,975 s after the
    // start, about 1 h 4 min before now.
    order.createdAt = start.addSecs(i * 25).toString(Qt::ISODateWithMs);
    order.duration = QStringLiteral("0:45:00");
    order.branchId = 1;
    order.orderTypeId = i % 3 + 1;
    order.orderType = OrderTypeModel{};
    order.orderType->id = order.orderTypeId;
    order.orderType->name = types[i % 3];
    order.totalPrice = 120.5 * (i % 7 + 1);
    // Ids run from 1 to tables, matching the ids and names of the table list built in main.
    const qint64 table = i % tables + 1;
    order.bookingDetails =
        OrderBookingDetails{QList<OrderBookedProperty>{{table, QStringLiteral("Table %1").arg(table)}}};
    QList<OrderExtendedItem> items;
    // One to five items per order, 3,000 in total for 1,000 orders. As k stays below 10, i * 10 +
    // k never repeats an item id.
    for (int k = 0; k < i % 5 + 1; ++k) {
      OrderExtendedItem item;
      item.id = i * 10 + k;
      item.quantity = k + 1;
      item.productDetails =
          OrderProductDetails{OrderPricingDetails{k, QStringLiteral("Full"), QStringLiteral("NPR"), 120.5, k},
                              OrderVariantDetails{k, QStringLiteral("Chicken Momo %1").arg(k)}};
      items << item;
    }
    order.items = items;
    orders << order;
  }
  return orders;
}

// This is a high-water mark that never falls, in kilobytes on Linux, so a later reading includes
// whatever peaked before it.
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Activates every layout under `root` and paints one frame of it.
void firstFrame(QWidget& root) {
  // Posted layout requests are delivered first, then the layout is forced, then the events that it
  // caused are handled. The root must have a layout, as it is used without a check.
  QApplication::sendPostedEvents();
  root.layout()->activate();
  QApplication::processEvents();
  QImage frame(root.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&frame);
  // Renders the widget and its children synchronously into the image, so the painting falls inside
  // the caller's timing.
  root.render(&painter);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before QApplication is constructed, which is when the platform plugin is chosen.
  // No display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppTheme::apply(app);
  const int count = 1000;
  const int tableCount = 40;
  const QList<OrderModel> orders = todaysOrders(count, tableCount);
  QList<PropertyModel> tables;
  for (int t = 1; t <= tableCount; ++t) {
    PropertyModel table;
    table.id = t;
    table.name = QStringLiteral("Table %1").arg(t);
    tables << table;
  }
  const long before = peakKilobytes();
  auto open = [](const OrderModel&) {};

  OrderStatusBoard board(open);
  board.resize(1280, 560);
  board.show();
  // Showing the empty board and handling its events comes before the timer, so window creation is
  // not counted.
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  // Filtering counts towards the status time only; the table view below reuses the filtered list.
  const QList<OrderModel> kept = filterDashboardOrders(orders, QString(), {}, {}, tables);
  board.setOrders(kept, true, false);
  firstFrame(board);
  const double statusMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

  ByTableDashboardView byTable(open);
  byTable.resize(1280, 560);
  byTable.show();
  QApplication::processEvents();
  timer.restart();
  byTable.setData(kept, tables, QString(), false);
  firstFrame(byTable);
  const double tableMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

  // A poll that brings the 1,000 orders back with one of them moved on (every column refilled).
  QList<OrderModel> polled = kept;
  // The write detaches this list from kept, which stays unchanged, and the copy is made before the
  // timer restarts.
  polled[2].status = OrderStatus::inProgress;
  timer.restart();
  board.setOrders(polled, true, false);
  firstFrame(board);
  const double refreshMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  timer.restart();
  byTable.setData(polled, tables, QString(), false);
  firstFrame(byTable);
  const double tableRefreshMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

  // The cards below the first screen are built as they come into view: scrolling to the last table
  // pays for them.
  const int builtFirst = byTable.builtCards();
  // Found by object name, which must match the one set inside the view.
  auto* scroll = byTable.findChild<QScrollArea*>(QStringLiteral("table_grid"));
  timer.restart();
  // The maximum reflects the full grid only because the earlier firstFrame calls have laid the
  // view out.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  firstFrame(byTable);
  const double scrolledMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

  std::printf("orders: %d, tables shown: %lld\n", count, static_cast<long long>(byTable.shownTables().size()));
  std::printf("by status: first laid-out frame %.1f ms after the data arrived\n", statusMs);
  std::printf("by tables: first laid-out frame %.1f ms after the data arrived\n", tableMs);
  std::printf("by status, a poll with one order changed: %.1f ms\n", refreshMs);
  std::printf("by tables, a poll with one order changed: %.1f ms\n", tableRefreshMs);
  std::printf("by tables, cards built for the first frame: %d; scrolled to the last table: %.1f ms\n", builtFirst,
              scrolledMs);
  std::printf("peak memory: %.1f MB (%.1f MB before the views)\n", peakKilobytes() / 1024.0, before / 1024.0);
  // Only the two first frames count, not the polls or the scrolling: 80 ms and 120 ms print
  // "missed". The exit code is 0 either way.
  const bool withinTarget = statusMs <= 100 && tableMs <= 100;
  std::printf("target 100 ms per view: %s\n", withinTarget ? "met" : "missed");
  return 0;
}
