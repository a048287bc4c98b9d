// The finance registers and the credit note form in the running application against the stand-in:
// bills issued through checkout listed with their totals for a range, a quick change of range that
// never leaves the older range's totals, and a credit note against a bill ID whose lost answer is
// retried without making a second one. Driven from the keyboard; pictures at 1280×720.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/checkout_bloc/checkout_bloc.h"
#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"
#include "blocs/sales_return_bloc/sales_return_bloc.h"
#include "blocs/sales_return_create_bloc/returnable_bill_lookup.h"
#include "blocs/sales_return_create_bloc/sales_return_create_bloc.h"
#include "core/bloc/providers.h"
#include "core/utils/money.h"
#include "core/utils/time_helper.h"
#include "repositories/sales_return_repo/sales_return_repo.h"
#include "screens/finance_screen/create_sales_return_screen.h"
#include "screens/finance_screen/finance_overview_card.h"
#include "screens/finance_screen/finance_screen.h"
#include "screens/finance_screen/register_table.h"
#include "screens/finance_screen/sales_register_tab.h"
#include "screens/finance_screen/sales_return_register_tab.h"
#include "shell/router/app_router.h"
#include "support/a11y_fixture.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/checkout_stack.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_date_picker.h"
#include "widgets/export_options_sheet/export_options_sheet.h"
#include "widgets/primary_button.h"
#include "widgets/reactive_input_field.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <QVBoxLayout>
#include <algorithm>

using namespace velto;
using namespace velto::test;

namespace {

// A bill issued the way the settlement screen issues it: the checkout state holder over the stand-in.
std::optional<BillModel> financeCheckout(CheckoutStack& stack, const QList<QPair<qint64, qint64>>& lines) {
  const OrderDetailModel order = stack.settledOrder(lines);
  const std::optional<BranchBillingProfileModel> profile = await(stack.profiles->getBranchBillingProfile(1));
  const std::optional<BillingDeviceModel> device = await(stack.devices->getLocalDevice(1));
  if (!profile || !device) {
    return std::nullopt;
  }
  CheckoutBloc bloc(*profile, *stack.billing, device->deviceId, device->secret, order, QStringLiteral("Demo Owner"));
  bloc.add(CheckoutFinalizeBill{});
  if (!waitUntil([&] { return std::holds_alternative<CheckoutSuccess>(bloc.state()); }, std::chrono::seconds(20))) {
    return std::nullopt;
  }
  return std::get<CheckoutSuccess>(bloc.state()).rawBill;
}

// A bill of another day, placed on the stand-in.
qint64 financePlacedBill(CheckoutStack& stack, int n, double total, int daysAgo) {
  const QDate day = QDate::currentDate().addDays(-daysAgo);
  const QJsonObject answer = stack.backend.control(
      "POST", QStringLiteral("/bills"),
      QJsonObject{{"invoiceNumber", QStringLiteral("VR-001-OLD-%1").arg(n)},
                  {"orderId", 60000 + n},
                  {"branchId", 1},
                  {"billType", "vat"},
                  {"category", "abbreviated"},
                  {"subtotal", total / 1.13},
                  {"taxableAmount", total / 1.13},
                  {"vatRate", 13},
                  {"vatAmount", total - total / 1.13},
                  {"grandTotal", total},
                  {"fiscalYear", TimeHelper::fiscalYearOf(day)},
                  {"invoiceDateBs", "2083-01-01"},
                  {"invoiceDateAd", day.toString(Qt::ISODate)},
                  {"sellerPan", "609876543"},
                  {"sellerName", "Velto Restaurant Pvt. Ltd."},
                  {"sellerAddress", "Thamel, Kathmandu"},
                  {"customerName", "Asha"},
                  {"createdAt", QDateTime(day, QTime(11, 0)).toUTC().toString(Qt::ISODateWithMs)},
                  {"updatedAt", QDateTime(day, QTime(11, 0)).toUTC().toString(Qt::ISODateWithMs)}});
  return answer["bill"]["id"].toInteger();
}

DateRange financeDays(int fromDaysAgo, int toDaysAgo) {
  const QDate today = QDate::currentDate();
  return DateRange{CustomDateBottomSheet::startOfDay(today.addDays(-fromDaysAgo)),
                   CustomDateBottomSheet::endOfDay(today.addDays(-toDaysAgo))};
}

struct FinanceWorld {
  CheckoutStack stack;
  std::unique_ptr<AppWorld> world;

  bool start(QString* why) {
    if (!stack.start(why)) {
      return false;
    }
    return true;
  }
  bool open() {
    AppWorld::Options options;
    options.savedBranch = 1;
    options.promotionShown = true;
    options.standInSettings = true;
    world = std::make_unique<AppWorld>(options);
    if (!world->startAtBoard()) {
      return false;
    }
    if (!waitUntil([&] { return world->branches().selectedBranchId() == std::optional<qint64>(1); },
                   std::chrono::seconds(20))) {
      return false;
    }
    world->app->router().go(QStringLiteral("/finance"));
    return waitUntil([&] { return world->shown<FinanceScreen>() != nullptr; });
  }
  template <typename Tab>
  Tab* tab() const {
    return world->shown<Tab>();
  }
  // The returns register reached by keyboard from the finance screen's tab bar, waited for until it
  // shows its empty table and its "create" button; null if it did not.
  SalesReturnRegisterTab* openReturnsRegister() {
    FinanceScreen* screen = world->shown<FinanceScreen>();
    screen->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->tabBar(), Qt::Key_Right);
    SalesReturnRegisterTab* returns = nullptr;
    const bool shown = waitUntil([&] { return (returns = tab<SalesReturnRegisterTab>()) != nullptr; }) &&
                       waitUntil([&] { return returns->table()->showsEmptyState(); }, std::chrono::seconds(15)) &&
                       waitUntil([&] { return returns->createButton()->isVisible(); }, std::chrono::seconds(15));
    return shown ? returns : nullptr;
  }
  // Waits until the register on show has taken the answer to `input` (and nothing is loading).
  bool invoicesFor(const GetBillsInput& input) {
    SalesInvoiceBloc& bloc = world->providers().read<SalesInvoiceBloc>();
    return waitUntil(
        [&] {
          const auto* done = std::get_if<SalesInvoiceSuccess>(&bloc.state());
          return done && done->input == input;
        },
        std::chrono::seconds(15));
  }
  QStringList faults() const { return accessibilityFaults(AccessibleTree(world->host)); }
};

QString financeCard(RegisterTab* tab, bool amount) { return (amount ? tab->amountCard() : tab->countCard())->value(); }

}  // namespace

class FinanceScreensTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  // Bills issued through checkout appear in the register with the right totals for a range; a
  // cancelled bill is left out; the ID is copied and the listed bills exported.
  void registerTotalsFollowTheRange() {
    VELTO_REQUIRE_BACKEND();
    FinanceWorld f;
    QString why;
    QVERIFY2(f.start(&why), qPrintable(why));
    const std::optional<BillModel> momo = financeCheckout(f.stack, {{9100, 2}});  // 241 + VAT
    const std::optional<BillModel> tea = financeCheckout(f.stack, {{9110, 1}});   // 45 + VAT
    const std::optional<BillModel> half = financeCheckout(f.stack, {{9101, 1}});  // cancelled below
    QVERIFY(momo && tea && half);
    await(f.stack.billing->cancelBill(half->id, QStringLiteral("Wrong table")));
    financePlacedBill(f.stack, 1, 1130, 3);
    const qint64 old = financePlacedBill(f.stack, 2, 500.5, 40);
    QVERIFY(f.open());

    // Every bill of the branch at first: four not cancelled.
    SalesRegisterTab* tab = nullptr;
    QVERIFY(waitUntil([&] { return (tab = f.tab<SalesRegisterTab>()) != nullptr; }));
    QVERIFY2(f.invoicesFor(GetBillsInput{}),
             qPrintable(std::visit([](const auto& s) { return s.toString(); },
                                   f.world->providers().read<SalesInvoiceBloc>().state())));
    QVERIFY(waitUntil([&] { return tab->shownRows().size() == 4; }));
    QCOMPARE(financeCard(tab, false), QStringLiteral("4"));
    QCOMPARE(financeCard(tab, true), money::formatRupees(momo->grandTotal + tea->grandTotal + 1130 + 500.5));
    for (const BillSummaryModel& row : tab->shownRows()) {
      QVERIFY(row.id != half->id);
    }
    // In the order sent (the newest first); a zero discount shows "-".
    QCOMPARE(tab->table()->cellText(0, 1), QString::number(old));
    QCOMPARE(tab->table()->cellText(0, 4), QStringLiteral("Rs. 500.50"));
    QCOMPARE(tab->table()->cellText(0, 3), QStringLiteral("-"));
    QCOMPARE(tab->table()->cellText(0, 6), QStringLiteral("Asha"));
    QCOMPARE(f.faults(), QStringList());
    savePicture(*f.world->host, "finance", "finance_sales_invoice.png");

    // Today, chosen in the date sheet from the keyboard: the two checkout bills.
    pressEnter(tab->datePicker());
    CustomDateBottomSheet* sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = f.world->shownAnywhere<CustomDateBottomSheet>()) != nullptr; }));
    QCOMPARE(QAccessible::queryAccessibleInterface(ModalSheet::of(sheet))->role(), QAccessible::Dialog);
    QVERIFY(ModalSheet::of(sheet)->isAncestorOf(QApplication::focusWidget()));
    sheet->selectPreset(CustomDateBottomSheet::Preset::today);
    pressEnter(sheet->applyButton());
    const GetBillsInput today = RegisterTab::filterOf(financeDays(0, 0));
    QCOMPARE(today.fromDate, today.toDate);
    QVERIFY(f.invoicesFor(today));
    QVERIFY(waitUntil([&] { return tab->shownRows().size() == 2; }));
    QCOMPARE(financeCard(tab, false), QStringLiteral("2"));
    QCOMPARE(financeCard(tab, true), money::formatRupees(momo->grandTotal + tea->grandTotal));
    QCOMPARE(tab->datePicker()->text(), RegisterTab::rangeText(financeDays(0, 0)));
    QCOMPARE(f.stack.backend.journal(QStringLiteral("GetBills")).last()["variables"]["input"].toObject(),
             today.toJson());

    // Copy an ID by keyboard.
    QToolButton* copy = tab->table()->copyButton(1);
    QVERIFY(copy);
    QCOMPARE(copy->accessibleName(), QStringLiteral("Copy ID %1").arg(momo->id));
    pressEnter(copy);
    QCOMPARE(QApplication::clipboard()->text(), QString::number(momo->id));
    QVERIFY(f.world->snackbarSays(QStringLiteral("Copied ID: %1").arg(momo->id)));

    // A screen reader finds every row's copy control in the window's tree, reached from the window
    // down and back up the same way, hears it when it has the keyboard, and presses it.
    copy->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(f.world->host);
    const AccessibleTree tree(f.world->host);
    for (int row = 0; row < 2; ++row) {
      const qint64 id = tab->shownRows().at(row).id;
      QAccessibleInterface* node = tree.find(QAccessible::PushButton, QStringLiteral("Copy ID %1").arg(id));
      QVERIFY2(node, qPrintable(QStringLiteral("row %1 has no copy control in the tree").arg(row)));
      QCOMPARE(node->state().focused, row == 1);
      for (QAccessibleInterface* at = node; at != top; at = at->parent()) {
        QVERIFY2(at->parent(), qPrintable(describe(at)));
        const int index = at->parent()->indexOfChild(at);
        QVERIFY2(index >= 0 && at->parent()->child(index) == at, qPrintable(describe(at)));
      }
      QApplication::clipboard()->clear();
      QVERIFY(node->actionInterface());
      node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QCOMPARE(QApplication::clipboard()->text(), QString::number(id));
    }
    // A text cell is read where it is drawn (below the header), under its column's title.
    QTableWidget* grid = tab->table()->table();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    const int columns = grid->columnCount();
    // The column titles come first, then the cells row by row.
    for (const int column : {0, 4}) {
      QAccessibleInterface* cell = table->child((1 + 1) * columns + column);
      QVERIFY(cell && !cell->object());
      QCOMPARE(cell->text(QAccessible::Name), tab->table()->cellText(1, column));
      QCOMPARE(cell->text(QAccessible::Description), grid->horizontalHeaderItem(column)->text());
      const QRect shown = grid->visualRect(grid->model()->index(1, column));
      QCOMPARE(cell->rect(), QRect(grid->viewport()->mapToGlobal(shown.topLeft()), shown.size()));
      QCOMPARE(table->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
      QCOMPARE(table->indexOfChild(cell), (1 + 1) * columns + column);
    }

    // The export dialog, opened by keyboard, is a dialog with the keyboard inside.
    QVERIFY(tab->exportButton()->isInteractive());
    pressEnter(tab->exportButton());
    ExportOptionsSheet* exportSheet = nullptr;
    QVERIFY(waitUntil([&] { return (exportSheet = f.world->shownAnywhere<ExportOptionsSheet>()) != nullptr; }));
    QCOMPARE(QAccessible::queryAccessibleInterface(ModalSheet::of(exportSheet))->role(), QAccessible::Dialog);
    QCOMPARE(exportSheet->fileNameField()->text(), QStringLiteral("sales_invoice"));
    savePicture(*f.world->host, "finance", "finance_export_sheet.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return f.world->shownAnywhere<ExportOptionsSheet>() == nullptr; }));

    // A range with only the cancelled bill's day long ago: nothing, and no export.
    tab->setRange(financeDays(20, 10));
    QVERIFY(f.invoicesFor(RegisterTab::filterOf(financeDays(20, 10))));
    QVERIFY(waitUntil([&] { return tab->table()->showsEmptyState(); }));
    QCOMPARE(financeCard(tab, false), QStringLiteral("0"));
    QCOMPARE(financeCard(tab, true), QStringLiteral("Rs. 0.00"));
    QVERIFY(!tab->exportButton()->isInteractive());
    savePicture(*f.world->host, "finance", "finance_sales_invoice_empty.png");

    // A quick change of range: the first range's answer is held and arrives after the second's; the
    // totals on show stay those of the range last chosen.
    f.stack.backend.addFault(QJsonObject{{"endpoint", "billing"}, {"operation", "GetBills"}, {"hold", true}});
    const int sent = int(f.stack.backend.journal(QStringLiteral("GetBills")).size());
    tab->setRange(financeDays(60, 0));  // everything: held
    tab->setRange(financeDays(5, 1));   // the bill of three days ago
    QVERIFY(f.invoicesFor(RegisterTab::filterOf(financeDays(5, 1))));
    QVERIFY(waitUntil([&] { return financeCard(tab, false) == QStringLiteral("1"); }));
    QCOMPARE(f.stack.backend.releaseHeld(), 1);
    QVERIFY(waitUntil([&] { return f.stack.backend.journal(QStringLiteral("GetBills")).size() == sent + 2; }));
    QTest::qWait(200);
    QCOMPARE(financeCard(tab, false), QStringLiteral("1"));
    QCOMPARE(financeCard(tab, true), QStringLiteral("Rs. 1130.00"));
    QCOMPARE(tab->datePicker()->text(), RegisterTab::rangeText(financeDays(5, 1)));
  }

  // What remains of a bill among many credit notes of other bills, newer than its own: the branch's
  // notes are read page by page to the last, so the bill's own note on the last page still counts.
  void remainderAmongManyCreditNotes() {
    VELTO_REQUIRE_BACKEND();
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    const std::optional<BillModel> bill = financeCheckout(stack, {{9100, 3}});
    QVERIFY(bill);
    const BillLineModel sold = bill->lines.at(0);
    SalesReturnRepo returns(*stack.graphql);
    CreateSalesReturnInput input;
    input.billId = bill->id;
    input.reason = QStringLiteral("Cold food");
    input.lines = {SalesReturnLineInput{std::nullopt, 2, sold.productName, sold.unitPrice}};
    input.idempotencyKey = QStringLiteral("remainder-among-many");
    input.branchId = 1;
    QVERIFY(await(returns.createSalesReturn(input)).isCreditNote);
    const int others = int(ReturnableBillLookup::kCreditNotesPerPage) * 2 + 30;
    for (int n = 0; n < others; ++n) {
      const QJsonObject placed = stack.backend.control(
          "POST", QStringLiteral("/bills"),
          QJsonObject{
              {"invoiceNumber", QStringLiteral("VR-CN-OTHER-%1").arg(n)},
              {"orderId", 80000 + n},
              {"branchId", 1},
              {"billType", "vat"},
              {"category", "abbreviated"},
              {"isCreditNote", true},
              {"subtotal", -100},
              {"taxableAmount", -100},
              {"vatRate", 13},
              {"vatAmount", -13},
              {"grandTotal", -113},
              {"fiscalYear", TimeHelper::getCurrentNepaliFiscalYear()},
              {"invoiceDateBs", "2083-01-01"},
              {"invoiceDateAd", QDate::currentDate().toString(Qt::ISODate)},
              {"sellerPan", "609876543"},
              {"sellerName", "Velto Restaurant Pvt. Ltd."},
              {"sellerAddress", "Thamel, Kathmandu"},
              {"createdAt", QDateTime::currentDateTimeUtc().addSecs(60 + n).toString(Qt::ISODateWithMs)},
              {"lines",
               QJsonArray{QJsonObject{
                   {"productName", sold.productName}, {"quantity", 1}, {"unitPrice", 100}, {"lineTotal", 100}}}}});
      QVERIFY(placed["bill"]["id"].toInteger() > 0);
    }
    const int listedBefore = stack.journalCount(QStringLiteral("GetBills"));
    ReturnableBillLookup lookup(*stack.billing, returns);
    const std::optional<ReturnableBill> returnable = await(lookup.load(1, bill->id));
    QVERIFY(returnable);
    QCOMPARE(returnable->lines.size(), 1);
    QCOMPARE(returnable->lines.at(0).sold, qint64(3));
    QCOMPARE(returnable->lines.at(0).remaining, qint64(1));
    // Read in pages, each no larger than the server gives, up to the short last page.
    const QJsonArray listed = stack.backend.journal(QStringLiteral("GetBills"));
    QCOMPARE(listed.size() - listedBefore, 3);
    for (qsizetype i = listedBefore; i < listed.size(); ++i) {
      const QJsonObject filter = listed.at(i)["variables"]["input"].toObject();
      QCOMPARE(filter["perPage"].toInteger(), ReturnableBillLookup::kCreditNotesPerPage);
      QCOMPARE(filter["page"].toInteger(), qint64(i - listedBefore + 1));
      QCOMPARE(filter["adjustmentType"].toString(), QStringLiteral("sales_return"));
    }
  }

  // A credit note against a bill ID: text and 0 are refused as bill IDs, bad lines are refused; the
  // bill read offers its items and refuses more than remains; the form shows what the note holds;
  // a double Enter sends one request, and a lost answer retried from the form leaves exactly one
  // credit note. The register then lists it, the bill can no longer be cancelled, and the last
  // return takes exactly what remains of the bill.
  void creditNoteAgainstABillIdOnce() {
    VELTO_REQUIRE_BACKEND();
    FinanceWorld f;
    QString why;
    QVERIFY2(f.start(&why), qPrintable(why));
    const std::optional<BillModel> bill = financeCheckout(f.stack, {{9100, 2}});
    QVERIFY(bill);
    QVERIFY(f.open());
    SalesReturnRegisterTab* tab = f.openReturnsRegister();
    QVERIFY(tab);
    QCOMPARE(f.faults(), QStringList());
    savePicture(*f.world->host, "finance", "finance_sales_return_empty.png");

    pressEnter(tab->createButton());
    CreateSalesReturnScreen* form = nullptr;
    QVERIFY(waitUntil([&] { return (form = f.world->shown<CreateSalesReturnScreen>()) != nullptr; }));
    QCOMPARE(int(form->items().size()), 1);
    // A row added by keyboard takes it; a row removed by keyboard leaves it on the row that took its
    // place, else on the row before, never in the drawer.
    pressEnter(form->findChild<QPushButton*>(QStringLiteral("return_add_item")));
    QCOMPARE(int(form->items().size()), 2);
    QCOMPARE(QApplication::focusWidget(), form->items().at(1).name->lineEdit());
    pressEnter(form->items().at(0).row->findChild<QAbstractButton*>(QStringLiteral("return_remove_item")));
    QCOMPARE(int(form->items().size()), 1);
    QCOMPARE(QApplication::focusWidget(), form->items().at(0).name->lineEdit());
    pressEnter(form->findChild<QPushButton*>(QStringLiteral("return_add_item")));
    pressEnter(form->items().at(1).row->findChild<QAbstractButton*>(QStringLiteral("return_remove_item")));
    QCOMPARE(int(form->items().size()), 1);
    QCOMPARE(QApplication::focusWidget(), form->items().at(0).name->lineEdit());
    const auto type = [](ReactiveInputField* field, const QString& text) {
      field->lineEdit()->setFocus(Qt::TabFocusReason);
      field->lineEdit()->selectAll();
      QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
      QTest::keyClicks(field->lineEdit(), text);
    };
    const CreateSalesReturnScreen::ItemRowWidgets row = form->items().at(0);
    type(row.name, QStringLiteral("Momo"));
    type(row.quantity, QStringLiteral("-"));
    type(row.rate, QStringLiteral("12.345"));
    for (const QString& billNo : {QStringLiteral("INV-1"), QStringLiteral("0")}) {
      type(form->billField(), billNo);
      pressEnter(form->submitButton());
      QCOMPARE(form->billField()->shownError(), std::optional<QString>(sales_return_form::kBillIdMessage));
    }
    QCOMPARE(row.quantity->shownError(), std::optional<QString>(sales_return_form::kQuantityMessage));
    QCOMPARE(row.rate->shownError(), std::optional<QString>(sales_return_form::kAmountMessage));
    savePicture(*f.world->host, "finance", "create_sales_return_errors.png");

    // A bill of another branch is no bill of this form's branch.
    const QJsonObject placedOfMart = f.stack.backend.control(
        "POST", QStringLiteral("/bills"),
        QJsonObject{{"invoiceNumber", "VM-001-OTHER-1"},
                    {"orderId", 61000},
                    {"branchId", 2},
                    {"billType", "vat"},
                    {"category", "abbreviated"},
                    {"subtotal", 100},
                    {"taxableAmount", 100},
                    {"vatRate", 13},
                    {"vatAmount", 13},
                    {"grandTotal", 113},
                    {"fiscalYear", TimeHelper::getCurrentNepaliFiscalYear()},
                    {"invoiceDateBs", "2083-01-01"},
                    {"invoiceDateAd", QDate::currentDate().toString(Qt::ISODate)},
                    {"sellerPan", "609876543"},
                    {"sellerName", "Velto Mart"},
                    {"sellerAddress", "Kathmandu"},
                    {"lines", QJsonArray{QJsonObject{
                                  {"productName", "Soap"}, {"quantity", 1}, {"unitPrice", 100}, {"lineTotal", 100}}}}});
    const qint64 ofMart = placedOfMart["bill"]["id"].toInteger();
    QVERIFY(ofMart > 0);
    type(form->billField(), QString::number(ofMart));
    form->discountField()->lineEdit()->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return form->billField()->shownError() == sales_return_form::kBillNotFound; }));
    QVERIFY(!form->returnable());

    // A bill of the branch, once read, is offered whole: its items with what remains to return.
    form->removeItem(0);
    // Tab out of the field reads the bill; the rows it offers leave the keyboard where Tab put it.
    type(form->billField(), QString::number(bill->id));
    QTest::keyClick(form->billField()->lineEdit(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    QVERIFY(next && next != form->billField()->lineEdit());
    QVERIFY(waitUntil([&] { return form->returnable().has_value() && form->items().size() == 1; }));
    QCOMPARE(QApplication::focusWidget(), next);
    const BillLineModel sold = bill->lines.at(0);
    const CreateSalesReturnScreen::ItemRowWidgets offered = form->items().at(0);
    QCOMPARE(offered.name->text(), sold.productName);
    QCOMPARE(offered.quantity->text(), QStringLiteral("2"));
    QCOMPARE(offered.rate->text(), QString::number(sold.unitPrice, 'f', 2));
    type(offered.quantity, QStringLiteral("3"));
    pressEnter(form->submitButton());
    QCOMPARE(offered.quantity->shownError(), std::optional<QString>(QStringLiteral("Only 2 left to return")));
    QVERIFY(!f.world->shownAnywhere<AppConfirmDialog>());
    type(offered.quantity, QStringLiteral("1"));
    QCOMPARE(offered.quantity->shownError(), std::nullopt);
    QCOMPARE(form->countLabel()->text(), QStringLiteral("1 Items"));
    const QString shownTaxable = form->taxableLabel()->text();
    const QString shownVat = form->vatLabel()->text();
    const QString shownTotal = form->totalLabel()->text();
    QCOMPARE(shownTaxable, money::formatRupees(sold.unitPrice));
    QVERIFY(shownVat != QStringLiteral("-"));
    QCOMPARE(f.faults(), QStringList());
    savePicture(*f.world->host, "finance", "create_sales_return.png");
    QVERIFY(!f.world->shownAnywhere<AppConfirmDialog>());
    QVERIFY(f.stack.backend.journal(QStringLiteral("CreateSalesReturn")).isEmpty());

    // The first answer is lost after the credit note was stored.
    f.stack.backend.addFault(
        QJsonObject{{"endpoint", "billing"}, {"operation", "CreateSalesReturn"}, {"kind", "commitThenDrop"}});
    const auto dialogsShown = [] {
      int shown = 0;
      for (QWidget* widget : QApplication::allWidgets()) {
        shown += qobject_cast<AppConfirmDialog*>(widget) && widget->isVisible() ? 1 : 0;
      }
      return shown;
    };
    const auto confirm = [&](const QString& reason) -> bool {
      // Enter pressed twice in one turn opens one dialog.
      pressEnter(form->submitButton());
      pressEnter(form->submitButton());
      AppConfirmDialog* dialog = nullptr;
      if (!waitUntil([&] { return (dialog = f.world->shownAnywhere<AppConfirmDialog>()) != nullptr; })) {
        return false;
      }
      QTest::qWait(50);
      if (dialogsShown() != 1) {
        qWarning() << "dialogs shown:" << dialogsShown();
        return false;
      }
      auto* summary = dialog->findChild<QLabel*>(QStringLiteral("return_summary"));
      if (!summary || !summary->text().contains(shownTotal) || !summary->text().contains(shownVat)) {
        return false;
      }
      auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("return_reason"));
      if (!field || !field->toPlainText().isEmpty()) {
        return false;
      }
      pressEnter(dialog->confirmButton());
      auto* missing = dialog->findChild<QLabel*>(QStringLiteral("return_reason_error"));
      if (!missing || missing->text() != CreateSalesReturnScreen::kReasonMissing || !dialog->isVisible()) {
        return false;
      }
      field->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(field, reason);
      savePicture(*f.world->host, "finance", "create_sales_return_confirm.png");
      // Confirmed twice in one turn: one request.
      QPointer<QWidget> button = dialog->confirmButton();
      pressEnter(button);
      if (button) {
        pressEnter(button);
      }
      return waitUntil([&] { return f.world->shownAnywhere<AppConfirmDialog>() == nullptr; });
    };
    QVERIFY(confirm(QStringLiteral("Cold food")));
    SalesReturnCreateBloc& creator = f.world->providers().read<SalesReturnCreateBloc>();
    QVERIFY(waitUntil([&] { return std::holds_alternative<SalesReturnCreateFailure>(creator.state()); },
                      std::chrono::seconds(40)));
    QVERIFY(f.world->shown<CreateSalesReturnScreen>() == form);
    QCOMPARE(form->billField()->text(), QString::number(bill->id));
    QCOMPARE(f.stack.backend.journal(QStringLiteral("CreateSalesReturn")).size(), 1);

    // Sent again from the same form: the same key answers the credit note already made.
    QVERIFY(confirm(QStringLiteral("Cold food")));
    QVERIFY(f.world->snackbarSays(CreateSalesReturnScreen::kSucceeded));
    QVERIFY(waitUntil([&] { return f.world->at(QStringLiteral("/finance")); }));
    const QJsonArray sent = f.stack.backend.journal(QStringLiteral("CreateSalesReturn"));
    QCOMPARE(sent.size(), 2);
    const QJsonObject input = sent.at(0)["variables"]["input"].toObject();
    QCOMPARE(sent.at(1)["variables"]["input"].toObject(), input);
    QCOMPARE(input["billId"].toInteger(), bill->id);
    QCOMPARE(input["branchId"].toInteger(), qint64(1));
    QVERIFY(input["discountRate"].isNull());
    QVERIFY(input["lines"][0]["lineId"].isNull());
    QCOMPARE(input["lines"][0]["returnQty"].toInteger(), qint64(1));
    QVERIFY(!input["idempotencyKey"].toString().isEmpty());
    const auto creditNotes = [&] {
      QJsonArray notes;
      for (const QJsonValue& record : f.stack.serverBills()) {
        if (record["isCreditNote"].toBool()) {
          notes.append(record);
        }
      }
      return notes;
    };
    QJsonArray notes = creditNotes();
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0)["referenceInvoiceNumber"].toString(), bill->invoiceNumber);
    // The form showed what the credit note holds.
    QCOMPARE(money::formatRupees(-notes.at(0)["taxableAmount"].toDouble()), shownTaxable);
    QCOMPARE(money::formatRupees(-notes.at(0)["vatAmount"].toDouble()), shownVat);
    QCOMPARE(money::formatRupees(-notes.at(0)["grandTotal"].toDouble()), shownTotal);

    // The register fetched again and lists it, its negative amount shown as positive.
    QVERIFY(waitUntil([&] { return tab->shownRows().size() == 1; }, std::chrono::seconds(15)));
    QCOMPARE(financeCard(tab, false), QStringLiteral("1"));
    const double back = notes.at(0)["grandTotal"].toDouble();
    QVERIFY(back < 0);
    QCOMPARE(financeCard(tab, true), money::formatRupees(-back));
    QCOMPARE(tab->table()->cellText(0, 4), money::formatRupees(-back));
    QCOMPARE(tab->table()->cellText(0, 3), QStringLiteral("-"));
    QCOMPARE(f.faults(), QStringList());
    savePicture(*f.world->host, "finance", "finance_sales_return.png");

    // The bill with a credit note against it is not cancelled; the message says why.
    OrderBillBloc& bills = f.world->providers().read<OrderBillBloc>();
    bills.add(CancelBill{bill->id, QStringLiteral("Wrong table"), bill->orderUuid.value_or(QString())});
    QVERIFY(waitUntil([&] { return std::holds_alternative<OrderBillError>(bills.state()); }, std::chrono::seconds(15)));
    QCOMPARE(std::get<OrderBillError>(bills.state()).message,
             QStringLiteral("A bill with a credit note cannot be cancelled"));

    // The rest of the bill: the form offers the one piece left, and the two notes make the bill whole.
    pressEnter(tab->createButton());
    QVERIFY(waitUntil([&] { return (form = f.world->shown<CreateSalesReturnScreen>()) != nullptr; }));
    form->removeItem(0);
    type(form->billField(), QString::number(bill->id));
    form->discountField()->lineEdit()->setFocus(Qt::TabFocusReason);  // leaving the field reads the bill
    QVERIFY(waitUntil([&] { return form->returnable().has_value() && form->items().size() == 1; }));
    QCOMPARE(form->items().at(0).quantity->text(), QStringLiteral("1"));
    const QString restTotal = form->totalLabel()->text();
    pressEnter(form->submitButton());
    AppConfirmDialog* last = nullptr;
    QVERIFY(waitUntil([&] { return (last = f.world->shownAnywhere<AppConfirmDialog>()) != nullptr; }));
    auto* reason = last->findChild<QPlainTextEdit*>(QStringLiteral("return_reason"));
    reason->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(reason, QStringLiteral("Rest of the order"));
    pressEnter(last->confirmButton());
    QVERIFY2(waitUntil([&] { return f.world->shown<CreateSalesReturnScreen>() == nullptr; }, std::chrono::seconds(20)),
             qPrintable(f.world->snackbar()));
    notes = creditNotes();
    QCOMPARE(notes.size(), 2);
    qint64 returnedPaisa = 0;
    for (const QJsonValue& note : notes) {
      returnedPaisa -= money::toPaisa(note["grandTotal"].toDouble());
    }
    QCOMPARE(returnedPaisa, money::toPaisa(bill->grandTotal));
    QCOMPARE(restTotal, money::formatRupees(-notes.at(1)["grandTotal"].toDouble()));
  }

  // A double click on "Create Return" opens the form once; its second press lands on the new form's
  // "Generate Credit Note" and presses nothing there, so the form shows no errors nobody caused.
  void aDoubleClickOnCreateReturnOpensOneCleanForm() {
    VELTO_REQUIRE_BACKEND();
    FinanceWorld f;
    QString why;
    QVERIFY2(f.start(&why), qPrintable(why));
    QVERIFY(f.open());
    SalesReturnRegisterTab* tab = f.openReturnsRegister();
    QVERIFY(tab);
    const QPoint clicked = doubleClickOn(tab->createButton());
    CreateSalesReturnScreen* form = nullptr;
    QVERIFY(waitUntil([&] { return (form = f.world->shown<CreateSalesReturnScreen>()) != nullptr; }));
    PrimaryButton* submit = form->submitButton();
    QVERIFY2(submit->rect().contains(submit->mapFromGlobal(clicked)), "the second press is not on the submit button");
    QTest::qWait(100);
    QCOMPARE(form->billField()->shownError(), std::nullopt);
    QVERIFY(form->itemsMessage()->isHidden());
    QVERIFY(!form->gate()->busy());
    // One form: going back shows the register.
    f.world->app->router().pop();
    QVERIFY(waitUntil([&] { return f.world->shown<CreateSalesReturnScreen>() == nullptr; }));
    QVERIFY(f.world->shown<SalesReturnRegisterTab>() != nullptr);
  }

  // A register is read as a table: a screen reader asks it for its rows and columns, the cell at a
  // row and column, and each cell for its place and its column's title, as with any table. The
  // copy control's cell is read as that control and still tells its place; the titles are where
  // the header draws them; the register selects nothing.
  void registerReadsAsATable() {
    RegisterTable::Options options;
    options.name = QStringLiteral("Sales invoices");
    options.emptyTitle = QStringLiteral("No sales invoices found");
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* register_ = new RegisterTable(options, &window);
    column->addWidget(register_);
    BillSummaryModel tea;
    tea.id = 501;
    tea.status = QStringLiteral("Active");
    tea.grandTotal = 45;
    tea.customerName = QStringLiteral("Asha");
    BillSummaryModel momo = tea;
    momo.id = 502;
    momo.status = QStringLiteral("Cancelled");
    momo.discountAmount = 12.5;
    momo.grandTotal = 241;
    momo.customerName = QStringLiteral("Bikash");
    register_->setRows({tea, momo});
    window.resize(1280, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTableWidget* grid = register_->table();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Sales invoices"));
    QAccessibleTableInterface* reading = table->tableInterface();
    QVERIFY2(reading, "the register offers no table interface");
    QCOMPARE(reading->rowCount(), 2);
    QCOMPARE(reading->columnCount(), int(RegisterTable::kColumns.size()));
    QCOMPARE(table->childCount(), (2 + 1) * reading->columnCount());

    const QList<QStringList> rows{
        {"1", "501", "Active", "-", "Rs. 45.00", "", "Asha", ""},
        {"2", "502", "Cancelled", "Rs. 12.50", "Rs. 241.00", "", "Bikash", ""},
    };
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < reading->columnCount(); ++c) {
      const QString title = RegisterTable::kColumns.at(c);
      QCOMPARE(reading->columnDescription(c), title);
      // The title as a child of its own, first in reading order, where the header draws it.
      QAccessibleInterface* titleCell = table->child(c);
      QVERIFY(titleCell);
      QCOMPARE(titleCell->role(), QAccessible::ColumnHeader);
      QCOMPARE(titleCell->text(QAccessible::Name), title);
      QCOMPARE(titleCell->parent(), table);
      QCOMPARE(table->indexOfChild(titleCell), c);
      const QRect drawn(header->mapToGlobal(QPoint(header->sectionViewportPosition(c), 0)),
                        QSize(header->sectionSize(c), header->height()));
      QCOMPARE(titleCell->rect(), drawn);
      if (!titleCell->state().offscreen) {
        QCOMPARE(table->childAt(drawn.center().x(), drawn.center().y()), titleCell);
      }
      for (int r = 0; r < reading->rowCount(); ++r) {
        const QString where = QStringLiteral("row %1, column %2").arg(r).arg(c);
        QAccessibleInterface* cell = reading->cellAt(r, c);
        QVERIFY2(cell, qPrintable(where));
        QCOMPARE(table->child(table->indexOfChild(cell)), cell);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        QVERIFY2(place, qPrintable(where + QStringLiteral(": no cell interface")));
        QCOMPARE(place->rowIndex(), r);
        QCOMPARE(place->columnIndex(), c);
        QCOMPARE(place->rowExtent(), 1);
        QCOMPARE(place->columnExtent(), 1);
        QCOMPARE(place->table(), table);
        QVERIFY(!place->isSelected());
        const QList<QAccessibleInterface*> titles = place->columnHeaderCells();
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.constFirst(), titleCell);
        if (c == 1) {
          // The ID's cell holds the copy control: read as that widget, with the control in it.
          QCOMPARE(cell->object(), grid->indexWidget(grid->model()->index(r, 1)));
          QCOMPARE(cell->role(), QAccessible::Cell);
          QVERIFY(cell->childCount() > 0);
          bool copy = false;
          for (int i = 0; i < cell->childCount(); ++i) {
            copy = copy || cell->child(i)->text(QAccessible::Name) == QStringLiteral("Copy ID %1").arg(rows[r][1]);
          }
          QVERIFY2(copy, qPrintable(where + QStringLiteral(": no copy control")));
        } else if (c != 5) {  // the date is written in the machine's zone
          QCOMPARE(cell->text(QAccessible::Name), rows[r][c]);
        }
      }
    }
    QCOMPARE(reading->cellAt(2, 0), nullptr);
    QCOMPARE(reading->cellAt(0, reading->columnCount()), nullptr);

    // Nothing to select in a register: a screen reader's request changes nothing.
    QCOMPARE(reading->selectedCellCount(), 0);
    QVERIFY(!reading->selectRow(0));
    QVERIFY(!reading->selectColumn(2));
    QCOMPARE(reading->selectedRowCount(), 0);
    QVERIFY(!reading->isRowSelected(0));
  }

  // A described table whose rows may be selected offers its selection as Qt's own table does: a row
  // or column is selected as the view's selection mode and behaviour allow.
  void describedTableSelectsAsAUserCould_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QList<int>>("selectRows");
    QTest::addColumn<QList<int>>("expectedRows");
    QTest::addColumn<bool>("columnSelects");
    using View = QAbstractItemView;
    QTest::newRow("single, rows") << int(View::SingleSelection) << int(View::SelectRows) << QList<int>{0, 2}
                                  << QList<int>{2} << false;
    QTest::newRow("multi, rows") << int(View::MultiSelection) << int(View::SelectRows) << QList<int>{0, 2}
                                 << QList<int>{0, 2} << false;
    QTest::newRow("contiguous, apart") << int(View::ContiguousSelection) << int(View::SelectRows) << QList<int>{0, 2}
                                       << QList<int>{2} << false;
    QTest::newRow("contiguous, next") << int(View::ContiguousSelection) << int(View::SelectRows) << QList<int>{0, 1}
                                      << QList<int>{0, 1} << false;
    QTest::newRow("extended, items") << int(View::ExtendedSelection) << int(View::SelectItems) << QList<int>{1}
                                     << QList<int>{1} << true;
    QTest::newRow("none") << int(View::NoSelection) << int(View::SelectRows) << QList<int>{1} << QList<int>{} << false;
  }
  void describedTableSelectsAsAUserCould() {
    QFETCH(int, mode);
    QFETCH(int, behaviour);
    QFETCH(QList<int>, selectRows);
    QFETCH(QList<int>, expectedRows);
    QFETCH(bool, columnSelects);
    QTableWidget grid(3, 2);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 2; ++c) {
        grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1/%2").arg(r).arg(c)));
      }
    }
    grid.setSelectionMode(QAbstractItemView::SelectionMode(mode));
    grid.setSelectionBehavior(QAbstractItemView::SelectionBehavior(behaviour));
    a11y::describeControlTable(&grid);
    QAccessibleTableInterface* reading = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    QVERIFY(reading);
    for (const int row : selectRows) {
      reading->selectRow(row);
    }
    QList<int> rows = reading->selectedRows();
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, expectedRows);
    for (int r = 0; r < 3; ++r) {
      QCOMPARE(reading->isRowSelected(r), expectedRows.contains(r));
      QCOMPARE(reading->cellAt(r, 1)->tableCellInterface()->isSelected(), expectedRows.contains(r));
      QCOMPARE(reading->cellAt(r, 1)->state().selected, expectedRows.contains(r));
    }
    QCOMPARE(reading->selectedCellCount(), int(expectedRows.size()) * 2);
    QCOMPARE(reading->selectedCells().size(), expectedRows.size() * 2);
    if (!expectedRows.isEmpty()) {
      QCOMPARE(reading->unselectRow(expectedRows.last()), mode == QAbstractItemView::MultiSelection ||
                                                              mode == QAbstractItemView::ExtendedSelection ||
                                                              expectedRows.size() > 1);
    }
    QCOMPARE(reading->selectColumn(0), columnSelects);
    QCOMPARE(reading->isColumnSelected(0), columnSelects);
  }

  // The tab strip draws its two tabs and nothing else: whichever tab is current, the padding either
  // side of each tab's text shows only the panel's background (no stray frame or line of the
  // platform's tab shape), and a screen reader finds each tab where it is drawn.
  void tabStripDrawsOnlyItsTabs() {
    VELTO_REQUIRE_BACKEND();
    FinanceWorld f;
    QString why;
    QVERIFY2(f.start(&why), qPrintable(why));
    QVERIFY(f.open());
    FinanceScreen* screen = f.world->shown<FinanceScreen>();
    QTabBar* bar = screen->tabBar();
    QCOMPARE(bar->count(), 2);
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(bar);
    for (int current = 0; current < bar->count(); ++current) {
      bar->setCurrentIndex(current);
      QVERIFY(waitUntil([&] {
        return current == 0 ? f.tab<SalesRegisterTab>() != nullptr : f.tab<SalesReturnRegisterTab>() != nullptr;
      }));
      const QImage picture = screen->grab().toImage();
      const QString stray = tabStripStrayPaint(picture, *screen, *bar);
      QVERIFY2(stray.isEmpty(), qPrintable(stray));
      for (int tab = 0; tab < bar->count(); ++tab) {
        QAccessibleInterface* read = strip->child(tab);
        QVERIFY(read);
        QCOMPARE(read->rect(), QRect(bar->mapToGlobal(bar->tabRect(tab).topLeft()), bar->tabRect(tab).size()));
        QCOMPARE(strip->childAt(read->rect().center().x(), read->rect().center().y()), read);
        QCOMPARE(strip->indexOfChild(read), tab);
      }
      savePicture(*screen, "finance", QStringLiteral("finance_tabs_%1.png").arg(current));
    }
  }

  // A register whose load fails says so, with "Try Again" (twice in a row), instead of showing a
  // register without bills; a failed refresh keeps the rows on show and says so once.
  void aFailedRegisterLoadIsToldAndRetried() {
    VELTO_REQUIRE_BACKEND();
    FinanceWorld f;
    QString why;
    QVERIFY2(f.start(&why), qPrintable(why));
    QVERIFY(financeCheckout(f.stack, {{9100, 1}}));
    const QString busy = QStringLiteral("The billing server is busy");
    f.stack.backend.addFault(QJsonObject{{"endpoint", "billing"},
                                         {"operation", "GetBills"},
                                         {"kind", "graphqlError"},
                                         {"message", busy},
                                         {"failNext", 2}});
    QVERIFY(f.open());
    SalesRegisterTab* tab = nullptr;
    QVERIFY(waitUntil([&] { return (tab = f.tab<SalesRegisterTab>()) != nullptr; }));
    const auto failureShown = [&] {
      QWidget* retry = tab->table()->findChild<QWidget*>(QStringLiteral("register_retry"));
      return retry && retry->isVisible();
    };
    QVERIFY(waitUntil(failureShown, std::chrono::seconds(15)));
    QVERIFY(!tab->table()->showsEmptyState());
    QCOMPARE(financeCard(tab, false), QStringLiteral("-"));
    QCOMPARE(financeCard(tab, true), QStringLiteral("-"));
    auto* message = tab->table()->findChild<QLabel*>(QStringLiteral("register_error"));
    QVERIFY(message && message->text().contains(busy));
    savePicture(*f.world->host, "finance", "finance_register_failed.png");
    // The keyboard reaches "Try Again" from the date field.
    tab->datePicker()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tab->table()->findChild<QWidget*>(QStringLiteral("register_retry")));
    const auto tryAgain = [&] {
      QWidget* button = tab->table()->findChild<QWidget*>(QStringLiteral("register_retry"));
      QVERIFY(button && button->isVisible());
      pressEnter(button);
    };
    tryAgain();
    QVERIFY(waitUntil([&] { return f.stack.backend.journal(QStringLiteral("GetBills")).size() >= 2; }));
    QVERIFY(waitUntil(failureShown, std::chrono::seconds(15)));
    tryAgain();
    QVERIFY(waitUntil([&] { return tab->shownRows().size() == 1; }, std::chrono::seconds(15)));
    QVERIFY(!failureShown());
    QCOMPARE(financeCard(tab, false), QStringLiteral("1"));
    // The keyboard that pressed "Try Again" goes on to the bill's copy button: never to the page,
    // read out as the empty register while the bill shows.
    QWidget* afterRetry = QApplication::focusWidget();
    QVERIFY(afterRetry);
    QCOMPARE(afterRetry->accessibleName(), QStringLiteral("Copy ID ") + QString::number(tab->shownRows().at(0).id));

    f.stack.backend.addFault(
        QJsonObject{{"endpoint", "billing"}, {"operation", "GetBills"}, {"kind", "graphqlError"}, {"message", busy}});
    tab->fetch();
    QVERIFY(f.world->snackbarSays(busy));
    QCOMPARE(tab->shownRows().size(), 1);
    QVERIFY(!failureShown());

    // Said once: the register opened anew does not tell the failure of the earlier visit again.
    f.stack.backend.addFault(QJsonObject{{"endpoint", "billing"}, {"operation", "GetBills"}, {"hold", true}});
    f.world->app->router().go(QStringLiteral("/orders"));
    QVERIFY(waitUntil([&] { return f.world->shown<FinanceScreen>() == nullptr; }));
    QVERIFY(waitUntil([&] { return f.world->snackbar().isEmpty(); }, std::chrono::seconds(10)));
    f.world->app->router().go(QStringLiteral("/finance"));
    QVERIFY(waitUntil([&] { return f.tab<SalesRegisterTab>() != nullptr; }));
    QTest::qWait(300);
    QCOMPARE(f.world->snackbar(), QString());
    QVERIFY(waitUntil([&] { return f.stack.backend.releaseHeld() > 0; }));
  }

  // A return still being made when the user goes back to the register: once it is made, the register
  // says so and lists it, so that nobody makes it again.
  void aReturnMadeAfterLeavingTheFormReachesTheRegister() {
    VELTO_REQUIRE_BACKEND();
    FinanceWorld f;
    QString why;
    QVERIFY2(f.start(&why), qPrintable(why));
    const std::optional<BillModel> bill = financeCheckout(f.stack, {{9100, 2}});
    QVERIFY(bill);
    QVERIFY(f.open());
    SalesReturnRegisterTab* tab = f.openReturnsRegister();
    QVERIFY(tab);

    pressEnter(tab->createButton());
    CreateSalesReturnScreen* form = nullptr;
    QVERIFY(waitUntil([&] { return (form = f.world->shown<CreateSalesReturnScreen>()) != nullptr; }));
    form->removeItem(0);
    form->billField()->lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->billField()->lineEdit(), QString::number(bill->id));
    form->discountField()->lineEdit()->setFocus(Qt::TabFocusReason);  // leaving the field reads the bill
    QVERIFY(waitUntil([&] { return form->returnable().has_value() && form->items().size() == 1; }));
    f.stack.backend.addFault(QJsonObject{{"endpoint", "billing"}, {"operation", "CreateSalesReturn"}, {"hold", true}});
    pressEnter(form->submitButton());
    AppConfirmDialog* dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = f.world->shownAnywhere<AppConfirmDialog>()) != nullptr; }));
    auto* reason = dialog->findChild<QPlainTextEdit*>(QStringLiteral("return_reason"));
    reason->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(reason, QStringLiteral("Sent back"));
    pressEnter(dialog->confirmButton());
    SalesReturnCreateBloc& creator = f.world->providers().read<SalesReturnCreateBloc>();
    QVERIFY(waitUntil([&] { return std::holds_alternative<SalesReturnCreateLoading>(creator.state()); }));
    QTest::qWait(300);  // the request is on its way to the stand-in, which holds it
    f.world->app->router().pop();
    QVERIFY(waitUntil([&] { return f.world->shown<CreateSalesReturnScreen>() == nullptr; }));
    QVERIFY(waitUntil([&] { return (tab = f.tab<SalesReturnRegisterTab>()) != nullptr; }));
    QCOMPARE(f.stack.backend.releaseHeld(), 1);
    QVERIFY(waitUntil([&] { return std::holds_alternative<SalesReturnCreateSuccess>(creator.state()); },
                      std::chrono::seconds(15)));
    QVERIFY(f.world->snackbarSays(CreateSalesReturnScreen::kSucceeded));
    QVERIFY(waitUntil([&] { return tab->shownRows().size() == 1; }, std::chrono::seconds(15)));
    QCOMPARE(financeCard(tab, false), QStringLiteral("1"));
  }
};

VELTO_TEST_CLASS(FinanceScreensTest);
#include "finance_screens_test.moc"
