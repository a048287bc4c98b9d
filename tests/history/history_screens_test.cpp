// Bill history and the tax schedule in the running application against the stand-in: a bill issued
// through checkout shows in history with its total and opens in the preview; the status and the date
// range filter it; a quick change of filter never leaves the earlier answer on screen; the schedule of
// two fiscal years with its totals and its "Schedule 5" workbook. Driven from the keyboard, with
// pictures at 1280×720.
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/bill_history_bloc/bill_history_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/checkout_bloc/checkout_bloc.h"
#include "blocs/schedule_bloc/schedule_bloc.h"
#include "core/bloc/providers.h"
#include "core/utils/export/export_helper.h"
#include "core/utils/time_helper.h"
#include "screens/bill_history/bill_history_screen.h"
#include "screens/bill_history/bill_summary_card.h"
#include "screens/finance_screen/materialized_view_screen.h"
#include "screens/printing/customer_bill_preview_screen.h"
#include "shell/app_drawer.h"
#include "shell/router/app_router.h"
#include "support/accessible_tree.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/checkout_stack.h"
#include "support/test_registry.h"
#include "support/workbook_reader.h"
#include "widgets/export_options_sheet/export_options_sheet.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

AppWorld::Options historyWorldOptions() {
  AppWorld::Options options;
  options.savedBranch = 1;
  options.promotionShown = true;
  options.standInSettings = true;
  return options;
}

// At the board with branch 1, and the start settled. The start signs the owner in twice: the POS
// listener restores the owner at once, and the start-up check restores the stored session again
// after its pause, which loads the branch list once more. Bill history reads again on every new
// branch state while it shows, so until that second load is over a read of the history may start at
// any moment: it would take a fault armed at the stand-in for the test's own read, or leave the
// history loading when the test looks. Tests arm faults and read the state only after it.
bool historyWorldAtBoard(AppWorld& world) {
  if (!world.start()) {
    return false;
  }
  AuthBloc& auth = world.providers().read<AuthBloc>();
  bool restored = false;
  const auto seeRestore = [&] {
    const std::optional<AuthModel> data = authenticatedData(auth.state());
    restored = restored || (data && data->accessToken == kPersistedSessionMarker);
  };
  const QMetaObject::Connection watch = QObject::connect(&auth, &BlocBase::stateChanged, &auth, seeRestore);
  seeRestore();
  const bool settled = waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(20)) &&
                       waitUntil(
                           [&] {
                             const BranchState state = world.branches().state();
                             const auto* loaded = std::get_if<BranchLoaded>(&state);
                             return restored && loaded && !loaded->isRefreshing &&
                                    world.branches().selectedBranchId() == std::optional<qint64>(1);
                           },
                           std::chrono::seconds(20));
  QObject::disconnect(watch);
  return settled;
}

// The drawer offers the destination (inside its "Finance & Reports" section).
bool drawerOffers(AppWorld& world, const QString& name) {
  AppDrawer* drawer = world.shown<AppDrawer>();
  return drawer && drawer->tile(name) != nullptr;
}

// The bloc's answer for exactly this filter, loaded.
bool historyShows(BillHistoryBloc& bloc, const std::function<bool(const GetBillsInput&)>& filter) {
  return waitUntil(
      [&] {
        const auto* success = std::get_if<BillHistorySuccess>(&bloc.state());
        return success && filter(success->input);
      },
      std::chrono::seconds(15));
}

QList<qint64> shownIds(BillHistoryScreen* screen) {
  QList<qint64> ids;
  for (BillSummaryCard* card : screen->cards()) {
    ids << card->bill().id;
  }
  return ids;
}

QJsonObject historyBill(int n, const QString& status, const QString& day, double total) {
  return QJsonObject{{QStringLiteral("invoiceNumber"), QStringLiteral("H-%1").arg(n)},
                     {QStringLiteral("orderId"), 60000 + n},
                     {QStringLiteral("branchId"), 1},
                     {QStringLiteral("billType"), QStringLiteral("vat")},
                     {QStringLiteral("category"), QStringLiteral("abbreviated")},
                     {QStringLiteral("subtotal"), total},
                     {QStringLiteral("taxableAmount"), total},
                     {QStringLiteral("vatRate"), 13},
                     {QStringLiteral("vatAmount"), 0},
                     {QStringLiteral("grandTotal"), total},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("fiscalYear"), TimeHelper::fiscalYearOf(QDate::fromString(day, Qt::ISODate))},
                     {QStringLiteral("invoiceDateBs"), QStringLiteral("2083-08-29")},
                     {QStringLiteral("invoiceDateAd"), day},
                     {QStringLiteral("sellerPan"), QStringLiteral("609876543")},
                     {QStringLiteral("sellerName"), QStringLiteral("Velto Restaurant")},
                     {QStringLiteral("sellerAddress"), QStringLiteral("Thamel")}};
}

// The history's picture at 1280×720 and again at 1600×900 (its notices stand in the middle and wrap
// with the width), named "<name>.png" and "<name>_1600x900.png".
void saveHistoryPictures(AppWorld& world, const QString& name) {
  savePicture(*world.host, "history", name + QStringLiteral(".png"));
  if (!picturesWanted()) {
    return;
  }
  const QSize size = world.host->size();
  world.host->resize(1600, 900);
  savePicture(*world.host, "history", name + QStringLiteral("_1600x900.png"));
  world.host->resize(size);
}

}  // namespace

class HistoryScreensTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void issuedBillShowsInHistory() {
    VELTO_REQUIRE_BACKEND();
    // A bill issued through checkout (the checkout state holder over the real billing repository).
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    const OrderDetailModel order = stack.settledOrder({{9100, 3}, {9101, 1}});
    const std::optional<BranchBillingProfileModel> profile = await(stack.profiles->getBranchBillingProfile(1));
    const std::optional<BillingDeviceModel> device = await(stack.devices->getLocalDevice(1));
    QVERIFY(profile && device);
    CheckoutBloc checkout(*profile, *stack.billing, device->deviceId, device->secret, order, QStringLiteral("Owner"));
    checkout.add(CheckoutFinalizeBill{});
    QVERIFY(
        waitUntil([&] { return std::holds_alternative<CheckoutSuccess>(checkout.state()); }, std::chrono::seconds(20)));
    const BillModel issued = std::get<CheckoutSuccess>(checkout.state()).rawBill;
    QVERIFY(issued.grandTotal > 0);

    stack.backend.applyToEnvironment();
    AppWorld world(historyWorldOptions());
    QVERIFY(historyWorldAtBoard(world));
    QVERIFY(drawerOffers(world, QStringLiteral("Bill History")));
    world.app->router().go(QStringLiteral("/bill-history"));
    BillHistoryScreen* screen = nullptr;
    QVERIFY(waitUntil([&] { return (screen = world.shown<BillHistoryScreen>()) != nullptr; }));
    BillHistoryBloc& bloc = world.providers().read<BillHistoryBloc>();
    QVERIFY(historyShows(bloc, [](const GetBillsInput& input) { return !input.status && !input.fromDate; }));
    QCOMPARE(screen->dateField()->text(), BillHistoryScreen::kRecentBills);
    QVERIFY(waitUntil([&] { return shownIds(screen) == QList<qint64>{issued.id}; }));
    BillSummaryCard* card = screen->cards().first();
    QCOMPARE(card->findChild<QLabel*>(QStringLiteral("bill_card_total"))->text(),
             QStringLiteral("Rs. ") + QString::number(issued.grandTotal, 'f', 2));
    QCOMPARE(card->findChild<QLabel*>(QStringLiteral("bill_card_title"))->text(),
             QStringLiteral("Bill #%1").arg(issued.id));
    QVERIFY(!screen->hasProgressRow());  // one row: the last page
    const QJsonArray first = stack.backend.journal(QStringLiteral("GetBills"));
    QCOMPARE(first.last()[QStringLiteral("variables")][QStringLiteral("input")].toObject(),
             (QJsonObject{{QStringLiteral("page"), 1}, {QStringLiteral("perPage"), 20}}));
    // Every control is named for a screen reader.
    QCOMPARE(screen->statusPicker()->accessibleName(), QStringLiteral("Status"));
    QCOMPARE(screen->dateField()->accessibleName(), QStringLiteral("Date range: Recent Bills"));
    QVERIFY(card->accessibleName().startsWith(QStringLiteral("Bill #%1, Order #%2").arg(issued.id).arg(order.id)));
    QCOMPARE(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::Button);
    savePicture(*world.host, "history", QStringLiteral("bill_history.png"));

    // The status by keyboard: Down to "Issued" keeps the bill, on to "Cancelled" leaves none.
    screen->statusPicker()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->statusPicker(), Qt::Key_Down);
    QVERIFY(historyShows(bloc, [](const GetBillsInput& input) { return input.status == QStringLiteral("issued"); }));
    QCOMPARE(shownIds(screen), QList<qint64>{issued.id});
    QTest::keyClick(screen->statusPicker(), Qt::Key_Down);
    QTest::keyClick(screen->statusPicker(), Qt::Key_Down);
    QVERIFY(historyShows(bloc, [](const GetBillsInput& input) { return input.status == QStringLiteral("cancelled"); }));
    QCOMPARE(screen->body(), BillHistoryScreen::Body::Empty);
    QVERIFY(screen->cards().isEmpty());
    saveHistoryPictures(world, QStringLiteral("bill_history_empty"));
    QTest::keyClick(screen->statusPicker(), Qt::Key_Home);
    QVERIFY(historyShows(bloc, [](const GetBillsInput& input) { return !input.status; }));

    // The range: yesterday alone has none, today has the bill.
    const QDate today = TimeHelper::localNow().date();
    screen->applyRange(QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today.addDays(-1), QTime(23, 59)));
    QVERIFY(historyShows(
        bloc, [&](const GetBillsInput& input) { return input.toDate == today.addDays(-1).toString(Qt::ISODate); }));
    QVERIFY(screen->cards().isEmpty());
    screen->applyRange(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59)));
    QVERIFY(historyShows(bloc, [&](const GetBillsInput& input) {
      return input.fromDate == today.toString(Qt::ISODate) && input.toDate == today.toString(Qt::ISODate);
    }));
    QCOMPARE(shownIds(screen), QList<qint64>{issued.id});
    screen->resetRange();
    QCOMPARE(screen->dateField()->text(), BillHistoryScreen::kRecentBills);
    QVERIFY(historyShows(bloc, [](const GetBillsInput& input) { return !input.fromDate && !input.toDate; }));

    // The date sheet opens from the keyboard as a dialog holding the keyboard; Escape leaves it.
    screen->dateField()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->dateField(), Qt::Key_Return);
    ModalSheet* sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = world.shownAnywhere<ModalSheet>()) != nullptr; }));
    QCOMPARE(QAccessible::queryAccessibleInterface(sheet)->role(), QAccessible::Dialog);
    QVERIFY(waitUntil([&] { return sheet->isAncestorOf(QApplication::focusWidget()); }));
    savePicture(*world.host, "history", QStringLiteral("bill_history_dates.png"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !world.shownAnywhere<ModalSheet>(); }));

    // Return on the bill opens it in the preview, with the way to its order.
    QVERIFY(waitUntil([&] { return !screen->cards().isEmpty(); }));
    card = screen->cards().first();
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/customer-bill-preview")); }, std::chrono::seconds(15)),
             qPrintable(world.snackbar()));
    CustomerBillPreviewScreen* preview = nullptr;
    QVERIFY(waitUntil([&] { return (preview = world.shown<CustomerBillPreviewScreen>()) != nullptr; }));
    QCOMPARE(preview->currentBill().billId, issued.id);
    QCOMPARE(preview->currentBill().summary.totalAmountPayable, issued.grandTotal);
    QCOMPARE(preview->currentBill().orderId, std::optional<qint64>(order.id));
    savePicture(*world.host, "history", QStringLiteral("bill_history_preview.png"));
  }

  // Two answers on their way: the one to the earlier filter arrives last and changes nothing.
  void quickFilterChangeKeepsTheLatest() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (int n = 1; n <= 5; ++n) {
      backend.control("POST", QStringLiteral("/bills"),
                      historyBill(n, n <= 2 ? QStringLiteral("cancelled") : QStringLiteral("issued"), today, 100 * n));
    }
    AppWorld world(historyWorldOptions());
    QVERIFY(historyWorldAtBoard(world));
    world.app->router().go(QStringLiteral("/bill-history"));
    BillHistoryScreen* screen = nullptr;
    QVERIFY(waitUntil([&] { return (screen = world.shown<BillHistoryScreen>()) != nullptr; }));
    BillHistoryBloc& bloc = world.providers().read<BillHistoryBloc>();
    QVERIFY(waitUntil([&] { return screen->cards().size() == 5; }, std::chrono::seconds(15)));

    // "Cancelled" is held at the stand-in; "Issued", chosen next, is answered at once.
    backend.addFault(QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetBills")},
                                 {QStringLiteral("hold"), true},
                                 {QStringLiteral("failNext"), 1}});
    const qsizetype before = backend.journal(QStringLiteral("GetBills")).size();
    screen->selectStatus(3);
    QVERIFY(waitUntil([&] { return backend.journal(QStringLiteral("GetBills")).size() >= before + 1; }));
    screen->selectStatus(1);
    QVERIFY(historyShows(bloc, [](const GetBillsInput& input) { return input.status == QStringLiteral("issued"); }));
    QCOMPARE(screen->cards().size(), 3);
    // Now the earlier answer comes: its two cancelled bills never show.
    QCOMPARE(backend.releaseHeld(), 1);
    QVERIFY(waitUntil([&] {
      for (const QJsonValue& call : backend.journal(QStringLiteral("GetBills"))) {
        const QJsonObject input = call[QStringLiteral("variables")][QStringLiteral("input")].toObject();
        if (input.value(QStringLiteral("status")) == QStringLiteral("cancelled")) {
          return call.toObject().contains(QStringLiteral("durationMs"));
        }
      }
      return false;
    }));
    QTest::qWait(300);  // time for the client to take the answer in
    const auto* shown = std::get_if<BillHistorySuccess>(&bloc.state());
    QVERIFY2(shown, qPrintable(toString(bloc.state())));
    QCOMPARE(shown->input.status, std::optional<QString>("issued"));
    QCOMPARE(screen->cards().size(), 3);
    for (BillSummaryCard* card : screen->cards()) {
      QCOMPARE(card->bill().status, QStringLiteral("issued"));
    }

    // A failure while rows are shown keeps them and says so; the next failure, from nothing, shows the
    // error view, and "Try Again" from the keyboard reads again.
    const auto failNextRead = [&](const QString& message) {
      backend.addFault(QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetBills")},
                                   {QStringLiteral("kind"), QStringLiteral("graphqlError")},
                                   {QStringLiteral("message"), message},
                                   {QStringLiteral("failNext"), 1}});
    };
    failNextRead(QStringLiteral("Bills are resting"));
    screen->selectStatus(2);
    QVERIFY(world.snackbarSays(QStringLiteral("Failed to load more bills: Bills are resting")));
    QCOMPARE(screen->cards().size(), 3);
    QVERIFY(!screen->hasProgressRow());
    failNextRead(QStringLiteral("Bills are resting"));
    screen->fetchBills();  // what F5 and pull-to-refresh do
    QVERIFY2(waitUntil([&] { return screen->body() == BillHistoryScreen::Body::Error; }),
             qPrintable(toString(bloc.state())));
    QCOMPARE(screen->errorText(), QStringLiteral("Bills are resting"));
    saveHistoryPictures(world, QStringLiteral("bill_history_error"));
    screen->tryAgainButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->tryAgainButton(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return screen->body() == BillHistoryScreen::Body::Empty; }));
    // "Try Again" hidden, the keyboard is on the page, which reads as what it shows.
    QCOMPARE(QApplication::focusWidget(), screen->listPage());
    QCOMPARE(screen->listPage()->accessibleName(), BillHistoryScreen::kNoBills);
    // A branch the billing server does not know: the profile view, no button.
    failNextRead(QStringLiteral("Billing Branch not found"));
    screen->selectStatus(0);
    QVERIFY(waitUntil([&] { return screen->body() == BillHistoryScreen::Body::Profile; }));
    // The keyboard stays with the page; it is not sent off to the drawer.
    QVERIFY(screen->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(!screen->tryAgainButton()->isVisible());
    QCOMPARE(QApplication::focusWidget(), screen->listPage());
    QCOMPARE(screen->listPage()->accessibleName(),
             BillHistoryScreen::kProfileTitle + QStringLiteral(". ") + BillHistoryScreen::kProfileText);
    saveHistoryPictures(world, QStringLiteral("bill_history_profile"));
  }

  void scheduleOfTwoFiscalYears() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start({QStringLiteral("--demo-bills")}), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    // The stand-in's bills and credit notes by fiscal year: count and total, the returns netted.
    QMap<QString, QPair<int, double>> years;
    QMap<QString, int> returns;
    for (const QJsonValue& bill : backend.control("GET", QStringLiteral("/records/bills"))["records"].toArray()) {
      if (bill["branchId"].toInteger() == 1) {
        auto& year = years[bill["fiscalYear"].toString()];
        year.first += 1;
        year.second += bill["grandTotal"].toDouble();
        returns[bill["fiscalYear"].toString()] += bill["isCreditNote"].toBool() ? 1 : 0;
      }
    }
    QVERIFY2(years.size() >= 2, qPrintable(years.keys().join(QLatin1Char(' '))));

    AppWorld world(historyWorldOptions());
    QVERIFY(historyWorldAtBoard(world));
    QVERIFY(drawerOffers(world, QStringLiteral("Materialized View")));
    world.app->router().go(QStringLiteral("/materialized-view"));
    MaterializedViewScreen* screen = nullptr;
    QVERIFY(waitUntil([&] { return (screen = world.shown<MaterializedViewScreen>()) != nullptr; }));
    ScheduleBloc& bloc = world.providers().read<ScheduleBloc>();
    const auto tableOf = [&](const QString& fiscalYear) {
      return waitUntil(
          [&] {
            const auto* success = std::get_if<ScheduleSuccess>(&bloc.state());
            return success && screen->body() == MaterializedViewScreen::Body::Table &&
                   backend.journal(QStringLiteral("GetScheduleMV"))
                           .last()[QStringLiteral("variables")][QStringLiteral("fiscalYear")]
                           .toString() == fiscalYear;
          },
          std::chrono::seconds(15));
    };
    const auto totalShown = [&] {
      double total = 0;
      const int column = int(MaterializedViewScreen::columnTitles().indexOf(QStringLiteral("Total Amount")));
      for (int r = 0; r < screen->table()->rowCount(); ++r) {
        total += screen->table()->item(r, column)->text().toDouble();
      }
      return total;
    };
    const QString current = TimeHelper::getCurrentNepaliFiscalYear();
    QCOMPARE(screen->selectedFiscalYear(), current);
    QVERIFY(tableOf(current));
    QCOMPARE(screen->table()->rowCount(), years.value(current).first);
    QVERIFY(returns.value(current) > 0);
    QCOMPARE(qRound(totalShown() * 100), qRound(years.value(current).second * 100));
    savePicture(*world.host, "history", QStringLiteral("schedule.png"));

    // The keyboard reaches every column and row of the wide table: Tab from the picker lands on it
    // (its first cell current), Right moves to the last column and Down to the last row, each
    // scrolled into view; assistive technology is told the cell the keyboard is on.
    QTableWidget* table = screen->table();
    const int lastColumn = table->columnCount() - 1;
    const int lastRow = table->rowCount() - 1;
    QVERIFY(lastRow > 0);
    QVERIFY2(!table->viewport()->rect().contains(table->visualRect(table->model()->index(0, lastColumn))),
             "the last column already fits: the table cannot show it needs scrolling");
    screen->fiscalYearPicker()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 4 && QApplication::focusWidget() != table; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QVERIFY2(QApplication::focusWidget() == table, qPrintable(focusedName()));
    QCOMPARE(table->currentIndex(), table->model()->index(0, 0));
    const auto inView = [table] {
      return table->viewport()->rect().contains(table->visualRect(table->currentIndex()));
    };
    for (int c = 0; c < lastColumn; ++c) {
      QTest::keyClick(table, Qt::Key_Right);
    }
    QCOMPARE(table->currentIndex(), table->model()->index(0, lastColumn));
    QVERIFY(inView());
    for (int r = 0; r < lastRow; ++r) {
      QTest::keyClick(table, Qt::Key_Down);
    }
    QCOMPARE(table->currentIndex(), table->model()->index(lastRow, lastColumn));
    QVERIFY(inView());
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(table)->focusChild();
    QVERIFY(cell);
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), table->item(lastRow, lastColumn)->text());
    QVERIFY(cell->state().focused);
    savePicture(*world.host, "history", QStringLiteral("schedule_last_column.png"));
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(table->currentIndex(), table->model()->index(0, 0));
    QVERIFY(inView());
    // Tab leaves the table (it does not walk its cells).
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != table);

    // The year before, from the keyboard: Down on the picker sends one request with its label.
    const QString previous = screen->fiscalYears().at(1);
    QVERIFY(years.contains(previous));
    const qsizetype asked = backend.journal(QStringLiteral("GetScheduleMV")).size();
    screen->fiscalYearPicker()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->fiscalYearPicker(), Qt::Key_Down);
    QVERIFY(tableOf(previous));
    QCOMPARE(backend.journal(QStringLiteral("GetScheduleMV")).size(), asked + 1);
    QCOMPARE(screen->table()->rowCount(), years.value(previous).first);
    QCOMPARE(qRound(totalShown() * 100), qRound(years.value(previous).second * 100));
    screen->selectFiscalYear(previous);  // the same year again sends nothing
    QTest::qWait(50);
    QCOMPARE(backend.journal(QStringLiteral("GetScheduleMV")).size(), asked + 1);
    savePicture(*world.host, "history", QStringLiteral("schedule_previous_year.png"));

    // Export from the keyboard: the dialog with the schedule's name and count, then the workbook.
    const QList<ScheduleRowModel> rows = std::get<ScheduleSuccess>(bloc.state()).schedules;
    QVERIFY(screen->exportButton()->isInteractive());
    screen->exportButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->exportButton(), Qt::Key_Return);
    ExportOptionsSheet* sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = world.shownAnywhere<ExportOptionsSheet>()) != nullptr; }));
    QCOMPARE(QAccessible::queryAccessibleInterface(ModalSheet::of(sheet))->role(), QAccessible::Dialog);
    QCOMPARE(sheet->fileNameField()->text(), MaterializedViewScreen::kBaseFileName);
    QVERIFY(waitUntil([&] { return ModalSheet::of(sheet)->isAncestorOf(QApplication::focusWidget()); }));
    savePicture(*world.host, "history", QStringLiteral("schedule_export.png"));
    sheet->exportButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->exportButton(), Qt::Key_Return);
    QVERIFY2(world.snackbarSays(QStringLiteral("Downloads/annex_5_materialized_view.xlsx exported successfully!")),
             qPrintable(world.snackbar()));
    QFile saved(QDir(ExportHelper::downloadsDirectory()).filePath(QStringLiteral("annex_5_materialized_view.xlsx")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QString why;
    const QJsonObject book = readWorkbook(saved.readAll(), &why);
    QVERIFY2(!book.isEmpty(), qPrintable(why));
    QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Schedule 5")});
    const QJsonArray sheetRows = book[QStringLiteral("rows")].toArray();
    QCOMPARE(sheetRows.size(), rows.size() + 1);
    const QJsonArray header = sheetRows.at(0).toArray();
    QCOMPARE(header.size(), 25);
    QCOMPARE(header.at(0)[QStringLiteral("v")].toString(), QStringLiteral("SN"));
    QCOMPARE(header.at(24)[QStringLiteral("v")].toString(), QStringLiteral("Transaction ID"));
    QVERIFY(header.at(11)[QStringLiteral("bold")].toBool());
    double total = 0;
    for (qsizetype r = 1; r < sheetRows.size(); ++r) {
      const QJsonArray cells = sheetRows.at(r).toArray();
      QCOMPARE(cells.at(0)[QStringLiteral("v")].toDouble(), double(r));
      QCOMPARE(cells.at(2)[QStringLiteral("v")].toString(), *rows.at(r - 1).billNo);
      QCOMPARE(cells.at(11)[QStringLiteral("t")].toString(), QStringLiteral("n"));
      total += cells.at(11)[QStringLiteral("v")].toDouble();
      if (rows.at(r - 1).customerPan) {  // a PAN stays text
        QCOMPARE(cells.at(6)[QStringLiteral("t")].toString(), QStringLiteral("s"));
      }
    }
    QCOMPARE(qRound(total * 100), qRound(years.value(previous).second * 100));

    // A branch the billing server does not know: the profile panel; other failures: "Try Again".
    backend.addFault(QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetScheduleMV")},
                                 {QStringLiteral("kind"), QStringLiteral("graphqlError")},
                                 {QStringLiteral("message"), QStringLiteral("BRANCH NOT FOUND")},
                                 {QStringLiteral("failNext"), 1}});
    screen->selectFiscalYear(current);
    QVERIFY(waitUntil([&] { return screen->body() == MaterializedViewScreen::Body::Profile; }));
    QVERIFY(!screen->exportButton()->isInteractive());
    savePicture(*world.host, "history", QStringLiteral("schedule_profile.png"));
    backend.addFault(QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetScheduleMV")},
                                 {QStringLiteral("kind"), QStringLiteral("http500")},
                                 {QStringLiteral("failNext"), 1}});
    screen->selectFiscalYear(previous);
    QVERIFY(waitUntil([&] { return screen->body() == MaterializedViewScreen::Body::Error; }));
    savePicture(*world.host, "history", QStringLiteral("schedule_error.png"));
    auto* retry = screen->findChild<PrimaryButton*>(QStringLiteral("schedule_try_again"));
    retry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(retry, Qt::Key_Return);
    QVERIFY(tableOf(previous));
    // A year without bills: the header row and the empty panel, "Export" disabled.
    screen->selectFiscalYear(screen->fiscalYears().last());
    QVERIFY(tableOf(screen->fiscalYears().last()));
    QVERIFY(screen->showsEmptyState());
    QVERIFY(!screen->exportButton()->isInteractive());
    savePicture(*world.host, "history", QStringLiteral("schedule_empty.png"));
  }
};

VELTO_TEST_CLASS(HistoryScreensTest);
#include "history_screens_test.moc"
