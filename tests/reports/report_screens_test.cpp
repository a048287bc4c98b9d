// The report screen and the activity log in the running application against the stand-in: each
// report tab for two presets, a report that could not be loaded, the export dialog and the log, all
// reached by route and driven from the keyboard; pictures of each at 1280×720.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/report_bloc/report_bloc.h"
#include "core/bloc/providers.h"
#include "core/utils/time_helper.h"
#include "screens/activity_log_screen/activity_log_screen.h"
#include "screens/report_screen/charts/report_charts.h"
#include "screens/report_screen/report_screen.h"
#include "screens/report_screen/widgets/orders_summary_widget.h"
#include "screens/report_screen/widgets/report_labels.h"
#include "screens/report_screen/widgets/sales_chart_widget.h"
#include "screens/report_screen/widgets/turnover_insight_widget.h"
#include "shell/router/app_router.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/picture.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/export_options_sheet/export_options_sheet.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QtTest>

using namespace velto;
using namespace velto::test;

namespace {

// The checks after a picture were written while it paused for 400 ms; until each waits for what it
// checks, the pause stays, and the picture itself is kept only when asked for.
void reportPicture(QWidget& widget, const QString& name) {
  QTest::qWait(400);
  savePicture(widget, "reports", name, 0);
}

// A local time `days` back at `hour`; today's are `hour` minutes ago but not before midnight, so that
// they are neither ahead of now nor on another day, whenever the test runs.
QString reportInstantDaysAgo(int days, int hour) {
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime local = days == 0 ? std::max(now.addSecs(-60 * (hour + 1)), QDateTime(now.date(), QTime(0, 0)))
                                    : QDateTime(now.date().addDays(-days), QTime(hour, 0));
  return local.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject reportScreenOrder(qint64 id, qint64 type, const char* status, double total, int daysAgo, int hour) {
  const QString created = reportInstantDaysAgo(daysAgo, hour);
  const bool done = QString::fromLatin1(status) == QLatin1String("completed");
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("uuid"), QStringLiteral("screen-%1").arg(id)},
      {QStringLiteral("branchId"), 1},
      {QStringLiteral("orderTypeId"), type},
      {QStringLiteral("status"), QString::fromLatin1(status)},
      {QStringLiteral("totalPrice"), total},
      {QStringLiteral("createdAt"), created},
      {QStringLiteral("updatedAt"), created},
      {QStringLiteral("completedAt"),
       done ? QJsonValue(QDateTime::fromString(created, Qt::ISODateWithMs).addSecs(1500).toString(Qt::ISODateWithMs))
            : QJsonValue()}};
}

QJsonObject reportScreenBill(int n, double total, int daysAgo, const QString& fiscalYear) {
  return QJsonObject{
      {QStringLiteral("invoiceNumber"), QStringLiteral("R-%1-%2").arg(fiscalYear).arg(n, 5, 10, QLatin1Char('0'))},
      {QStringLiteral("orderId"), 80000 + n},
      {QStringLiteral("branchId"), 1},
      {QStringLiteral("billType"), QStringLiteral("vat")},
      {QStringLiteral("category"), n % 2 ? QStringLiteral("abbreviated") : QStringLiteral("standard")},
      {QStringLiteral("subtotal"), total / 1.13},
      {QStringLiteral("taxableAmount"), total / 1.13},
      {QStringLiteral("vatRate"), 13},
      {QStringLiteral("vatAmount"), total - total / 1.13},
      {QStringLiteral("grandTotal"), total},
      {QStringLiteral("fiscalYear"), fiscalYear},
      {QStringLiteral("invoiceDateBs"), QStringLiteral("2082-08-01")},
      {QStringLiteral("invoiceDateAd"), QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate)},
      {QStringLiteral("sellerPan"), QStringLiteral("600000001")},
      {QStringLiteral("sellerName"), QStringLiteral("Velto Restaurant")},
      {QStringLiteral("sellerAddress"), QStringLiteral("Kathmandu")},
      {QStringLiteral("issuedByName"), QStringLiteral("Asha Owner")},
      {QStringLiteral("isOriginalPrinted"), n % 3 == 0},
      {QStringLiteral("createdAt"), reportInstantDaysAgo(daysAgo, 11)},
      {QStringLiteral("updatedAt"), reportInstantDaysAgo(daysAgo, 12)}};
}

QString visibleText(QWidget* root, const QString& name) {
  for (QLabel* label : root->findChildren<QLabel*>(name)) {
    if (label->isVisible()) {
      return label->text();
    }
  }
  return QString();
}

}  // namespace

class ReportScreensTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The screens in the program's own looks (what a focused control shows is the theme's).
  void initTestCase() { AppTheme::apply(*qApp); }

  void reportTabsAndTheActivityLog() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    // A year of trade in the restaurant: orders today and over the months, bills beside them.
    QJsonArray orders;
    qint64 id = 91000;
    for (int day : {0, 0, 1, 3, 6, 20, 45, 100, 200, 300}) {
      orders.append(reportScreenOrder(++id, 1, "completed", 850.5 + day, day, 9));
      orders.append(reportScreenOrder(++id, 3, "completed", 420 + day * 2, day, 12));
      orders.append(reportScreenOrder(++id, 2, day % 2 ? "cancelled" : "completed", 260, day, 15));
    }
    backend.control("POST", QStringLiteral("/records/orders"), QJsonObject{{QStringLiteral("records"), orders}});
    const QString fiscalYear = TimeHelper::getCurrentNepaliFiscalYear();
    int n = 0;
    for (int day : {0, 1, 2, 8, 30, 70}) {
      backend.control("POST", QStringLiteral("/bills"), reportScreenBill(++n, 1130 + day * 10, day, fiscalYear));
    }

    AppWorld::Options options;
    options.savedBranch = 1;
    options.promotionShown = true;
    options.standInSettings = true;
    AppWorld world(options);
    QVERIFY(world.startAtBoard());
    // The screens read the branch when they load: the saved choice must have been restored.
    QVERIFY(waitUntil([&] { return world.branches().selectedBranchId() == std::optional<qint64>(1); },
                      std::chrono::seconds(20)));
    // Both pages are reachable: the drawer offers every destination with a screen.
    QVERIFY(world.app->router().hasScreen(QStringLiteral("/reports")));
    QVERIFY(world.app->router().hasScreen(QStringLiteral("/activity-log")));

    world.app->router().go(QStringLiteral("/reports"));
    ReportScreen* screen = nullptr;
    QVERIFY(waitUntil([&] { return (screen = world.shown<ReportScreen>()) != nullptr; }));
    ReportBloc& bloc = world.providers().read<ReportBloc>();
    const auto reportFor = [&](GroupBy preset) {
      return waitUntil(
          [&] {
            const auto* done = std::get_if<ReportSuccess>(&bloc.state());
            return done && done->input.groupBy == preset && !std::holds_alternative<ReportLoading>(bloc.state());
          },
          std::chrono::seconds(15));
    };
    QVERIFY2(reportFor(GroupBy::today),
             qPrintable(toString(bloc.state()) + QStringLiteral(" at ") + world.app->router().location()));
    QCOMPARE(screen->tabBar()->count(), 3);
    // The tab strip looks like the finance screen's: its tabs' words and the current one's underline,
    // nothing of the platform's framed tabs. (The current tab's bold words widen the strip once the
    // layout has run.)
    QTabBar* tabs = screen->tabBar();
    for (int current = tabs->count() - 1; current >= 0; --current) {
      tabs->setCurrentIndex(current);
      QVERIFY(waitUntil([&] { return tabs->width() >= tabs->sizeHint().width(); }));
      const QString stray = tabStripStrayPaint(screen->grab().toImage(), *screen, *tabs);
      QVERIFY2(stray.isEmpty(), qPrintable(stray));
    }

    // Today by keyboard: the tabs take the arrow keys.
    QVERIFY(waitUntil([&] { return !visibleText(world.host, QStringLiteral("sales_total")).isEmpty(); }));
    QVERIFY(visibleText(world.host, QStringLiteral("report_revenue")).startsWith(QStringLiteral("Rs. ")));
    reportPicture(*world.host, QStringLiteral("report_sales_today.png"));
    screen->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->tabBar(), Qt::Key_Right);
    QCOMPARE(screen->tabBar()->currentIndex(), 1);
    QVERIFY(waitUntil([&] { return !visibleText(world.host, QStringLiteral("orders_total")).isEmpty(); }));
    reportPicture(*world.host, QStringLiteral("report_orders_today.png"));
    QTest::keyClick(screen->tabBar(), Qt::Key_Right);
    QVERIFY(waitUntil([&] { return !visibleText(world.host, QStringLiteral("turnover_gross")).isEmpty(); }));
    QCOMPARE(visibleText(world.host, QStringLiteral("turnover_bill_count")), QStringLiteral("6 Bills"));
    reportPicture(*world.host, QStringLiteral("report_insight_today.png"));

    // Last Month from the keyboard alone: Tab from the Today chip to it, then Return.
    QPushButton* todayChip = screen->findChild<QPushButton*>(QStringLiteral("report_chip_today"));
    QVERIFY(todayChip);
    todayChip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->focusWidget(), Qt::Key_Tab);
    QTest::keyClick(screen->focusWidget(), Qt::Key_Tab);
    QCOMPARE(screen->focusWidget()->objectName(), QStringLiteral("report_chip_lastMonth"));
    QTest::keyClick(screen->focusWidget(), Qt::Key_Return);
    QVERIFY2(reportFor(GroupBy::lastMonth), qPrintable(toString(bloc.state())));

    // Last Year from the keyboard: Space on its chip.
    QPushButton* lastYear = screen->findChild<QPushButton*>(QStringLiteral("report_chip_lastYear"));
    QVERIFY(lastYear);
    QCOMPARE(lastYear->accessibleName(), QStringLiteral("Last Year"));
    pressSpace(lastYear);
    QVERIFY(reportFor(GroupBy::lastYear));
    // The chips choose one period of five: radio buttons, the chosen one checked.
    QAccessibleInterface* chosen = QAccessible::queryAccessibleInterface(lastYear);
    QCOMPARE(chosen->role(), QAccessible::RadioButton);
    QVERIFY(chosen->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(todayChip)->state().checked);
    const auto& year = std::get<ReportSuccess>(bloc.state());
    QVERIFY(!year.salesOverview.isEmpty());    // billed sales by calendar year
    QVERIFY(year.ordersOverview.size() >= 4);  // orders by month
    QVERIFY(!year.loadFailed);
    reportPicture(*world.host, QStringLiteral("report_insight_last_year.png"));
    screen->tabBar()->setCurrentIndex(0);
    QVERIFY(waitUntil([&] { return world.shown<SalesChartWidget>() != nullptr; }));
    // Each chart comes from the chart library, loaded by the first one: a chart, never the label
    // that stands in when the library is missing.
    QWidget* salesChart = world.host->findChild<QWidget*>(QStringLiteral("sales_chart"));
    QVERIFY(salesChart && salesChart->inherits("QChartView"));
    QCOMPARE(salesChart->accessibleName(), QStringLiteral("Revenue by Day chart"));
    reportPicture(*world.host, QStringLiteral("report_sales_last_year.png"));
    screen->tabBar()->setCurrentIndex(1);
    QVERIFY(waitUntil([&] { return world.shown<OrdersSummaryWidget>() != nullptr; }));
    QWidget* ordersChart = world.host->findChild<QWidget*>(QStringLiteral("orders_chart"));
    QVERIFY(ordersChart && ordersChart->inherits("QChartView"));
    QCOMPARE(ordersChart->accessibleName(), QStringLiteral("Orders by Type chart"));
    qint64 completed = 0;
    for (const OrderOverviewModel& interval : ReportScreen::completedOrders(year.ordersOverview)) {
      completed += interval.totalOrders;
    }
    QCOMPARE(visibleText(world.host, QStringLiteral("orders_total")), QString::number(completed));
    QCOMPARE(visibleText(world.host, QStringLiteral("report_orders")), QString::number(completed));
    reportPicture(*world.host, QStringLiteral("report_orders_last_year.png"));

    // A report that could not be loaded says so; an empty range says there is no data.
    bloc.setInsightEnabled([] { return false; });
    screen->setInsightEnabled([] { return false; });
    QCOMPARE(screen->tabBar()->count(), 2);
    for (const char* operation : {"GetOrdersOverview", "GetBillingOverview", "GetSalesOverview"}) {
      backend.addFault(QJsonObject{{QStringLiteral("operation"), QString::fromLatin1(operation)},
                                   {QStringLiteral("kind"), QStringLiteral("http500")},
                                   {QStringLiteral("failNext"), 1}});
    }
    pressSpace(screen->findChild<QPushButton*>(QStringLiteral("report_chip_lastWeek")));
    QVERIFY(reportFor(GroupBy::lastWeek));
    QVERIFY(waitUntil([&] { return !visibleText(world.host, QStringLiteral("report_failed_title")).isEmpty(); }));
    QCOMPARE(visibleText(world.host, QStringLiteral("report_failed_title")), ReportScreen::kNotLoaded);
    QVERIFY(visibleText(world.host, QStringLiteral("report_empty_title")).isEmpty());
    // Nothing of the week was read: the tiles give no figure rather than totals of zero.
    QCOMPARE(visibleText(world.host, QStringLiteral("report_revenue")), QStringLiteral("-"));
    QCOMPARE(visibleText(world.host, QStringLiteral("report_orders")), QStringLiteral("-"));
    reportPicture(*world.host, QStringLiteral("report_failed.png"));
    // Try Again reads it, on Enter as on Space.
    QPushButton* retry = screen->findChild<QPushButton*>(QStringLiteral("report_retry"));
    retry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(retry, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(waitUntil([&] { return world.shown<SalesChartWidget>() || world.shown<OrdersSummaryWidget>(); }));
    QVERIFY(visibleText(world.host, QStringLiteral("report_revenue")).startsWith(QStringLiteral("Rs. ")));
    bool counted = false;
    visibleText(world.host, QStringLiteral("report_orders")).toLongLong(&counted);
    QVERIFY(counted);

    // The activity log: grouped by day, exported by e-mail from the keyboard.
    world.app->router().go(QStringLiteral("/activity-log"));
    ActivityLogScreen* log = nullptr;
    QVERIFY(waitUntil([&] { return (log = world.shown<ActivityLogScreen>()) != nullptr; }));
    QVERIFY(waitUntil([&] { return log->exportButton()->isEnabled(); }, std::chrono::seconds(15)));
    QStringList sections;
    for (QLabel* label : log->findChildren<QLabel*>(QStringLiteral("activity_log_section"))) {
      sections << label->text();
    }
    QCOMPARE(sections, (QStringList{"Today", "Yesterday", "Earlier"}));
    reportPicture(*world.host, QStringLiteral("activity_log.png"));
    // The entries are a Tab stop (the keyboard scrolls them there): their edge shows when they have
    // the keyboard.
    auto* entries = log->findChild<QScrollArea*>(QStringLiteral("activity_log_list"));
    QVERIFY(entries && (entries->focusPolicy() & Qt::TabFocus));
    log->exportButton()->setFocus(Qt::TabFocusReason);
    const QImage withoutKeyboard = entries->grab().toImage();
    entries->setFocus(Qt::TabFocusReason);
    QVERIFY(entries->hasFocus());
    const QImage withKeyboard = entries->grab().toImage();
    QVERIFY(differIn(withoutKeyboard, withKeyboard, QRect(0, 0, entries->width(), 2)));
    QVERIFY(differIn(withoutKeyboard, withKeyboard, QRect(0, 0, 2, entries->height())));
    log->exportButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(log->exportButton(), Qt::Key_Return);
    ExportOptionsSheet* sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = world.shownAnywhere<ExportOptionsSheet>()) != nullptr; }));
    QVERIFY(ModalSheet::of(sheet));
    QCOMPARE(QAccessible::queryAccessibleInterface(ModalSheet::of(sheet))->role(), QAccessible::Dialog);
    reportPicture(*world.host, QStringLiteral("export_sheet_current_view.png"));
    // The modes by keyboard: Return on "Bulk Export", Space back to "Current View", Return again.
    QPushButton* currentMode = sheet->findChild<QPushButton*>(QStringLiteral("export_mode_current"));
    QPushButton* bulkMode = sheet->findChild<QPushButton*>(QStringLiteral("export_mode_bulk"));
    // (Tab passes over the unchecked one of two exclusive buttons, as over radio buttons.)
    bulkMode->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bulkMode, Qt::Key_Return);
    QVERIFY(sheet->isBulkMode());
    currentMode->setFocus(Qt::TabFocusReason);
    QTest::keyClick(currentMode, Qt::Key_Space);
    QVERIFY(!sheet->isBulkMode());
    bulkMode->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bulkMode, Qt::Key_Return);
    QVERIFY(sheet->isBulkMode());
    sheet->emailField()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sheet->emailField(), QStringLiteral("owner@velto"));
    QTest::keyClick(sheet->emailField(), Qt::Key_Return);
    QCOMPARE(sheet->emailError()->text(), QStringLiteral("Enter a valid email"));
    reportPicture(*world.host, QStringLiteral("export_sheet_bulk.png"));
    QTest::keyClicks(sheet->emailField(), QStringLiteral(".test"));
    // Tab on to the send button (past the fiscal year) and Return sends.
    QTest::keyClick(sheet->emailField(), Qt::Key_Tab);
    QTest::keyClick(sheet->focusWidget(), Qt::Key_Tab);
    QCOMPARE(sheet->focusWidget()->objectName(), QStringLiteral("export_send"));
    QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
    QVERIFY(world.snackbarSays(QStringLiteral("Report sent to your email successfully!")));
    const QJsonArray sent = backend.journal(QStringLiteral("ExportReport"));
    QCOMPARE(sent.size(), 1);
    const QJsonObject input = sent.first()[QStringLiteral("variables")][QStringLiteral("input")].toObject();
    QCOMPARE(input[QStringLiteral("reportType")].toString(), QStringLiteral("ACTIVITY_LOG"));
    QCOMPARE(input[QStringLiteral("email")].toString(), QStringLiteral("owner@velto.test"));
    QCOMPARE(input[QStringLiteral("branchId")].toInt(), 1);
    QVERIFY(!input.contains(QStringLiteral("dateFrom")) && !input.contains(QStringLiteral("adjustmentType")));
  }

  // The chart library loads from the folder it is looked for in, and only when it is the real one.
  void chartLibraryLoading_data() {
    QTest::addColumn<QString>("content");  // what the folder holds under the library's name
    QTest::addColumn<bool>("loads");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("a library without the entry points") << QStringLiteral("libvelto_engine_core.so") << false;
    QTest::newRow("the chart library") << QString::fromLatin1(report_charts::kLibraryFile) << true;
  }
  void chartLibraryLoading() {
    QFETCH(QString, content);
    QFETCH(bool, loads);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!content.isEmpty()) {
      const QString source = report_charts::chartLibraryDirectory() + QLatin1Char('/') + content;
      QVERIFY2(QFile::exists(source), qPrintable(source));
      QVERIFY(QFile::link(source, folder.filePath(QString::fromLatin1(report_charts::kLibraryFile))));
    }
    QString error;
    QCOMPARE(report_charts::loadChartLibrary(folder.path(), &error), loads);
    QCOMPARE(error.isEmpty(), loads);
  }

  void activityTextsAndDays_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");
    QTest::newRow("verb last") << "BILL_CREATED"
                               << "Created Bill";
    QTest::newRow("verb first") << "CREATED_BILL"
                                << "Created Bill";
    QTest::newRow("no verb") << "BILL_PRINT_REQUESTED"
                             << "Bill Print Requested";
    QTest::newRow("one word") << "REPRINTED"
                              << "Reprinted";
    QTest::newRow("print is no verb") << "PRINT_BILL"
                                      << "Print Bill";
    QTest::newRow("empty part") << "BILL__CANCELLED"
                                << "Cancelled Bill";
    QTest::newRow("empty") << ""
                           << "";
  }
  void activityTextsAndDays() {
    QFETCH(QString, action);
    QFETCH(QString, shown);
    QCOMPARE(ActivityLogScreen::formatAction(action), shown);
    const QDateTime now(QDate(2025, 1, 31), QTime(0, 5));
    QCOMPARE(ActivityLogScreen::formatRelativeTime(now, now.addSecs(-59)), QStringLiteral("now"));
    QCOMPARE(ActivityLogScreen::formatRelativeTime(now, now.addSecs(-61 * 60)), QStringLiteral("1h ago"));
    QCOMPARE(ActivityLogScreen::formatRelativeTime(now, now.addDays(-29)), QStringLiteral("29d ago"));
    QCOMPARE(ActivityLogScreen::formatRelativeTime(now, now.addDays(-30)), QStringLiteral("Jan 1"));
    const QDateTime lateYesterday(QDate(2025, 1, 30), QTime(23, 50));
    QCOMPARE(ActivityLogScreen::sectionOf(now, lateYesterday), QStringLiteral("Yesterday"));
    QCOMPARE(ActivityLogScreen::formatRelativeTime(now, lateYesterday), QStringLiteral("15m ago"));
    QCOMPARE(ActivityLogScreen::sectionOf(now, now.addDays(1)), QStringLiteral("Earlier"));
  }

  // Both charts stand in the frame the reports share: their names, 60 px an interval, and an area
  // of the chart's height that scrolls sideways only. The sales types are marked in the theme's
  // chart series, in order, starting again after the last.
  // The line chart writes each interval's whole value at its point: the text centred over the point
  // is drawn on both sides of it, also for the highest point near the top of the plot.
  void lineChartWritesWholeValues() {
    report_charts::LineChart spec;
    spec.values = {1977.5, 4892.9};
    spec.lineColour = Qt::blue;
    report_charts::ChartFrame& frame = spec.frame;
    frame.categories = {QStringLiteral("Nov"), QStringLiteral("Dec")};
    frame.top = 4892.9 * 1.2;
    frame.valueLabelFormat = QStringLiteral("%.0f");
    frame.labelsColour = QColor(255, 0, 0);
    frame.gridColour = QColor(220, 220, 220);
    frame.topMargin = 24;
    frame.objectName = QStringLiteral("line_chart");
    frame.accessibleName = QStringLiteral("Line chart");
    QWidget window;
    window.resize(800, 260);
    auto* column = new QVBoxLayout(&window);
    QWidget* made = report_charts::makeLineChart(spec);
    column->addWidget(made);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* view = qobject_cast<QChartView*>(made);
    QVERIFY(view);
    QTest::qWait(400);  // the series' animation ends
    // What the window shows, as painted piece by piece while the line was drawn in (a grab of the
    // view would paint it afresh, whole).
    const QImage picture =
        window.screen()->grabWindow(window.winId(), view->x(), view->y(), view->width(), view->height()).toImage();
    const auto redIn = [&picture](const QRect& area) {
      int count = 0;
      for (int y = std::max(0, area.top()); y <= std::min(picture.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(picture.width() - 1, area.right()); ++x) {
          const QColor colour = picture.pixelColor(x, y);
          count += colour.red() > 160 && colour.green() < 120 && colour.blue() < 120 ? 1 : 0;
        }
      }
      return count;
    };
    QAbstractSeries* series = view->chart()->series().first();
    for (int i = 0; i < spec.values.size(); ++i) {
      const QPoint at = view->mapFromScene(view->chart()->mapToPosition(QPointF(i, spec.values.at(i)), series));
      // The label stands above the point: some of it to the left of the point, some to the right.
      const QRect left(at.x() - 24, at.y() - 30, 18, 26);
      const QRect right(at.x() + 6, at.y() - 30, 18, 26);
      QVERIFY2(redIn(left) > 0 && redIn(right) > 0,
               qPrintable(QStringLiteral("the value of point %1 is cut: %2 left, %3 right")
                              .arg(i)
                              .arg(redIn(left))
                              .arg(redIn(right))));
    }
  }

  void chartsShareTheirFrame() {
    QList<SalesByTypeModel> types;
    for (int i = 0; i < 6; ++i) {
      types.append(SalesByTypeModel{i + 1, QStringLiteral("Type %1").arg(i + 1), 100.0 * (6 - i), 1});
    }
    QList<SalesOverviewModel> sales;
    QList<OrderOverviewModel> orders;
    for (int day = 1; day <= 7; ++day) {
      const QString date = QStringLiteral("2024-05-%1").arg(day, 2, 10, QLatin1Char('0'));
      sales.append(SalesOverviewModel{2100, day == 1 ? types : QList<SalesByTypeModel>{}, date});
      OrderOverviewModel interval;
      interval.totalOrders = 3;
      interval.dineInCount = 2;
      interval.deliveryCount = 1;
      interval.date = date;
      orders.append(interval);
    }
    QWidget window;
    window.resize(1280, 720);
    auto* column = new QVBoxLayout(&window);
    auto* salesWidget = new SalesChartWidget(sales, GroupBy::lastWeek, &window);
    column->addWidget(salesWidget);
    column->addWidget(new OrdersSummaryWidget(orders, GroupBy::lastWeek, &window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<std::pair<QString, QString>> charts{
        {QStringLiteral("sales_chart"), QStringLiteral("Revenue by Day chart")},
        {QStringLiteral("orders_chart"), QStringLiteral("Orders by Type chart")}};
    for (const auto& [name, accessibleName] : charts) {
      QWidget* view = window.findChild<QWidget*>(name);
      QVERIFY2(view, qPrintable(name));
      QCOMPARE(view->accessibleName(), accessibleName);
      QCOMPARE(view->minimumWidth(), 7 * 60);
      QScrollArea* area = nullptr;
      for (QWidget* up = view->parentWidget(); up && !area; up = up->parentWidget()) {
        area = qobject_cast<QScrollArea*>(up);
      }
      QVERIFY2(area && area->widget() == view, qPrintable(name));
      QCOMPARE(area->height(), 216);
      QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      QCOMPARE(area->focusPolicy(), Qt::NoFocus);
    }
    QList<QWidget*> dots;
    for (QWidget* child : salesWidget->findChildren<QWidget*>()) {
      if (child->size() == QSize(6, 6)) {
        dots << child;
      }
    }
    QCOMPARE(dots.size(), types.size());
    QVERIFY2(types.size() > AppTheme::chartSeries().size(), "the types start the series again");
    const QImage picture = salesWidget->grab().toImage();
    for (int i = 0; i < dots.size(); ++i) {
      const QColor expected = AppTheme::chartSeries().at(i % AppTheme::chartSeries().size());
      QCOMPARE(picture.pixelColor(dots.at(i)->mapTo(salesWidget, QPoint(3, 3))).name(), expected.name());
    }
  }

  void reportFiguresAndLabels() {
    // The range of "Last Month" at 10:30 on 13 May 2024, in local wall-clock time with "Z".
    const ReportInput month =
        ReportScreen::reportInput(GroupBy::lastMonth, QDateTime(QDate(2024, 5, 13), QTime(10, 30)));
    QCOMPARE(month.fromDate, QStringLiteral("2024-04-13T00:00:00.000Z"));
    QCOMPARE(month.toDate, QStringLiteral("2024-05-13T10:30:00.000Z"));
    OrderOverviewModel ten;
    ten.totalOrders = 10;
    ten.dineInCount = 5;
    ten.deliveryCount = 5;
    ten.statusBreakdown = {{4, OrderStatus::completed}, {6, OrderStatus::cancelled}};
    const OrderOverviewModel completed = ReportScreen::completedOrders({ten}).first();
    QCOMPARE(completed.totalOrders, 4);
    QCOMPARE(completed.dineInCount, 2);
    QCOMPARE(completed.deliveryCount, 2);
    QCOMPARE(ReportScreen::revenueText(1234.5 + 100), QStringLiteral("Rs. 1,334.50"));

    const auto sales = [](std::initializer_list<double> totals) {
      QList<SalesOverviewModel> list;
      for (double total : totals) {
        list.append(SalesOverviewModel{total, {}, QStringLiteral("2024-05-13")});
      }
      return list;
    };
    QCOMPARE(SalesChartWidget::change(sales({2000, 2500}))->badge, QStringLiteral("+25%"));
    QCOMPARE(SalesChartWidget::change(sales({2000, 2500}))->amount, QStringLiteral("+Rs.500 vs first day"));
    QCOMPARE(SalesChartWidget::change(sales({2000, 1500}))->amount, QStringLiteral("Rs.500 vs first day"));
    QVERIFY(!SalesChartWidget::change(sales({0, 1500})));
    QCOMPARE(SalesChartWidget::maxY(sales({12345})), 14814.0);
    QCOMPARE(SalesChartWidget::maxY(sales({0, 0})), 10.0);

    const auto orders = [](std::initializer_list<std::pair<qint64, double>> intervals) {
      QList<OrderOverviewModel> list;
      for (const auto& [count, seconds] : intervals) {
        OrderOverviewModel interval;
        interval.totalOrders = count;
        interval.avgDuration = seconds;
        list.append(interval);
      }
      return list;
    };
    QCOMPARE(OrdersSummaryWidget::change(orders({{8, 0}, {10, 0}}))->badge, QStringLiteral("+25.0%"));
    QCOMPARE(OrdersSummaryWidget::change(orders({{10, 0}, {8, 0}}))->text,
             QStringLiteral("-2 orders vs previous period"));
    QCOMPARE(OrdersSummaryWidget::averageDuration(orders({{10, 600}, {30, 1200}})), 1050.0);
    QCOMPARE(OrdersSummaryWidget::maxY(orders({{23, 0}})), 28.0);

    QCOMPARE(TurnoverInsightWidget::money(1234567.891), QStringLiteral("Rs. 1,234,567.89"));
    QCOMPARE(TurnoverInsightWidget::money(-150), QStringLiteral("-Rs. 150.00"));
    QCOMPARE(TurnoverInsightWidget::barFill(123.456), 1.0);
    QCOMPARE(TurnoverInsightWidget::barFill(-2), 0.0);
    QCOMPARE(TurnoverInsightWidget::warningColour(QStringLiteral("HIGH")), QColor(0xB0, 0x00, 0x20));
  }

  void intervalLabels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("hour") << "2024-05-13T14:30:00" << int(GroupBy::today) << "14:30"
                          << "2:30 PM";
    QTest::newRow("day of week") << "2024-05-13" << int(GroupBy::lastWeek) << "Mon"
                                 << "Monday, May 13";
    QTest::newRow("day of month") << "2024-05-13" << int(GroupBy::lastMonth) << "13"
                                  << "Monday, May 13";
    QTest::newRow("week") << "2024-05 13-19" << int(GroupBy::lastQuarter) << "May 13-19"
                          << "May 13-19, 2024";
    QTest::newRow("quarter") << "2024-Q2" << int(GroupBy::lastYear) << "Q2"
                             << "Q2 2024";
    QTest::newRow("month") << "2024-05" << int(GroupBy::lastYear) << "May"
                           << "May 2024";
    QTest::newRow("year") << "2024" << int(GroupBy::lastYear) << "2024"
                          << "2024";
    QTest::newRow("day in a quarter") << "2024-05-13" << int(GroupBy::lastQuarter) << "13"
                                      << "May 13, 2024";
    QTest::newRow("words") << "Week 20" << int(GroupBy::lastWeek) << "Week 20"
                           << "Week 20";
  }
  void intervalLabels() {
    QFETCH(QString, label);
    QFETCH(int, preset);
    QFETCH(QString, axis);
    QFETCH(QString, tooltip);
    QCOMPARE(report_ui::formatIntervalLabel(label, GroupBy(preset), false), axis);
    QCOMPARE(report_ui::formatIntervalLabel(label, GroupBy(preset), true), tooltip);
  }
};

VELTO_TEST_CLASS(ReportScreensTest);
#include "report_screens_test.moc"
