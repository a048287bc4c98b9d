/*
 * Drives the printing screens the way a user would and checks three things after each print: the
 * bytes a loopback printer received, the requests the backend journalled, and the message and bill
 * state the screen shows. A typical test places a bill, opens a preview whose printer choice is
 * already made, clicks print, waits for the connection to close and compares the decoded paper
 * with lines built here. Time-outs and message lifetimes run on the fake clock, while sockets need
 * real time, so many waits move both. The later tests cover order slips, department tickets,
 * printer discovery and the saved printers.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "blocs/bill_preview_bloc/bill_preview_bloc.h"
#include "core/services/escpos/printer_transport.h"
#include "core/services/order_slip_printer_service.h"
#include "core/services/printer_discovery.h"
#include "core/utils/error_handler.h"
#include "core/utils/number_to_words.h"
#include "models/bill_model/bill_model.h"
#include "models/bill_model/checkout_models.h"
#include "printing_fixture.h"
#include "screens/printing/customer_bill_preview_screen.h"
#include "screens/printing/print_ticket_sheets.h"
#include "screens/printing/printer_scanner_screen.h"
#include "screens/printing/saved_printers.h"
#include "support/await.h"
#include "support/escpos_decoder.h"
#include "support/picture.h"
#include "support/test_registry.h"
#include "widgets/custom_snackbar.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>

using namespace velto;
using test::EscPosDecoder;
using test::FakePrinter;

namespace {

// A full-width rule as it reads back from paper: the tag "L", a space and 48 dashes. Both
// expectedInvoice and itemRows match it exactly, so another paper width or another rule character
// has to be changed here too.
const QString kRule = QStringLiteral("L ") + QString(48, QLatin1Char('-'));

// Gives two decimals and a point whatever the system locale is, since QString::number does not use
// it: 120.5 becomes "120.50".
QString money2(double value) { return QString::number(value, 'f', 2); }

// The tax invoice as laid out line by line for 80 mm paper, in the reader's notation: the header,
// the title and copy line, the invoice and buyer block, the item rows between rules, the summary by
// invoice type, the words, the payment, the footer, the QR code and the CBMS line, then the cut.
QStringList expectedInvoice(const BillPreviewViewModel& bill, const QString& header, const QDateTime& printedAt) {
  // The layout is spelled out here instead of being taken from the application, so a moved or
  // missing line shows up as a difference. The amount in words is the exception: it comes from the
  // application's own NumberToWords, so its wording is checked by the literal sentences in
  // sameOrderBillAfterThreePrints and ticketsAndSlip.
  QStringList lines;
  lines << QStringLiteral("CBD ") + header;
  if (!bill.sellerAddress.isEmpty()) lines << QStringLiteral("C ") + bill.sellerAddress;
  if (!bill.sellerPhone.isEmpty()) lines << QStringLiteral("C Ph: ") + bill.sellerPhone;
  lines << QStringLiteral("CB PAN: ") + bill.sellerPan << QString();
  QString title;
  // Retail and standard VAT share one title, and so do the two PAN types. There is no default
  // branch, so a new invoice type would leave the title empty until it gets a case here.
  switch (bill.invoiceType) {
    case InvoiceType::abbreviatedVat:
      title = QStringLiteral("ABBREVIATED TAX INVOICE");
      break;
    case InvoiceType::retailVat:
    case InvoiceType::standardVat:
      title = QStringLiteral("TAX INVOICE");
      break;
    case InvoiceType::abbreviatedPan:
    case InvoiceType::standardPan:
      title = QStringLiteral("INVOICE");
      break;
  }
  // A cancelled bill loses its normal title whatever its type is, but keeps the rest of the
  // layout.
  lines << QStringLiteral("CBU ") + (bill.isCancelled ? QStringLiteral("CANCELLED INVOICE") : title);
  // Zero means the paper is the original and has no such line. The first copy carries 1, because
  // the server's count has already gone up when this list is built from the screen's current bill.
  if (bill.reprintCount > 0) lines << QStringLiteral("CB COPY OF ORIGINAL (%1)").arg(bill.reprintCount);
  lines << QString() << QStringLiteral("L Invoice No: ") + bill.invoiceNumber;
  if (bill.tableName && !bill.tableName->isEmpty()) lines << QStringLiteral("L Table: ") + *bill.tableName;
  // The time is cut off at the "T": "2026-12-14T11:45:00" prints as "2026-12-14".
  lines << QStringLiteral("L Date (BS): ") + bill.invoiceDateBs
        << QStringLiteral("L Transaction Date: ") + bill.transactionDate.section(QLatin1Char('T'), 0, 0);
  if (bill.buyerName && !bill.buyerName->isEmpty()) lines << QStringLiteral("L Buyer Name: ") + *bill.buyerName;
  if (bill.buyerPan && !bill.buyerPan->isEmpty()) lines << QStringLiteral("L Buyer PAN: ") + *bill.buyerPan;
  lines << QString();
  // "S.N." is four characters in a three-character column: the dot continues on the next row.
  lines << QStringLiteral("ROW S.N | Item | Qty | Rate | Total") << QStringLiteral("ROW .") << kRule;
  int number = 1;
  for (const BillLinePreviewViewModel& line : bill.lines) {
    // Without a variant name the item stands alone, with no trailing dash.
    const QString item = line.variantName ? line.itemName + QStringLiteral(" - ") + *line.variantName : line.itemName;
    // With the bill from billFields the first row reads "ROW 1 | Momo - Steam | 2 | 250.00 |
    // 500.00". The quantity is rounded to a whole number, while rate and total keep two decimals.
    lines << QStringLiteral("ROW %1 | %2 | %3 | %4 | %5")
                 .arg(number++)
                 .arg(item)
                 .arg(std::llround(line.quantity))
                 .arg(money2(line.unitRate), money2(line.lineAmount));
  }
  lines << kRule;
  // The last argument is ignored: callers pass true for the grand total, but a ROW line in this
  // notation carries no style tags, so emphasis cannot be compared here.
  const auto summary = [&lines](const QString& label, double amount, bool) {
    lines << QStringLiteral("ROW ") + label + QStringLiteral(" | Rs. ") + money2(amount);
  };
  const BillSummaryViewModel& s = bill.summary;
  // VAT types break the amount down, so a taxable 560 gives "ROW VAT (13%) | Rs. 72.80". PAN types
  // have no tax rows. An abbreviated VAT invoice shows nothing between the rules unless there is a
  // discount, which leaves two rules next to each other.
  switch (bill.invoiceType) {
    case InvoiceType::standardVat:
    case InvoiceType::retailVat:
      summary(QStringLiteral("Subtotal"), s.subtotal, false);
      if (s.discountAmount > 0) summary(QStringLiteral("Discount"), s.discountAmount, false);
      summary(QStringLiteral("Taxable Amount"), s.taxableAmount, false);
      summary(QStringLiteral("VAT (13%)"), s.taxAmount, false);
      break;
    case InvoiceType::abbreviatedVat:
      if (s.discountAmount > 0) {
        summary(QStringLiteral("Subtotal"), s.subtotal, false);
        summary(QStringLiteral("Discount"), s.discountAmount, false);
      }
      break;
    case InvoiceType::abbreviatedPan:
    case InvoiceType::standardPan:
      summary(QStringLiteral("Subtotal"), s.subtotal, false);
      if (s.discountAmount > 0) summary(QStringLiteral("Discount"), s.discountAmount, false);
      break;
  }
  lines << kRule;
  summary(QStringLiteral("Grand Total"), s.totalAmountPayable, true);
  lines << kRule;
  lines << QStringLiteral("LB In Words: ") + NumberToWords::convert(s.totalAmountPayable) << QString();
  if (!bill.paymentMethod.isEmpty()) lines << QStringLiteral("L Payment: ") + bill.paymentMethod;
  // These three blank lines come on top of the one after the words, so without a payment method
  // four blank lines stand in a row.
  lines << QString() << QString() << QString();
  lines << QStringLiteral("CB THANK YOU") << QString() << QStringLiteral("C Issued By: ") + bill.issuedBy;
  // The paper shows Nepal time, which is UTC+05:45, whatever zone the machine is in: 05:30 UTC
  // prints as 11:15 AM, and from 18:15 UTC on the date is already the next day. The C locale keeps
  // AM and PM in English.
  const QDateTime nepal = printedAt.toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Kathmandu")));
  lines << QStringLiteral("C ") + QLocale::c().toString(nepal, QStringLiteral("yyyy-MM-dd hh:mm AP")) << QString();
  if (bill.qrPayload && !bill.qrPayload->isEmpty()) lines << QStringLiteral("QR ") + *bill.qrPayload << QString();
  // A bill that was not sent in real time still ends in the space after the state, and since the
  // lists are compared exactly, that trailing space is part of the expectation.
  if (bill.cbmsSyncState) {
    lines << QStringLiteral("CB CBMS: ") + *bill.cbmsSyncState + QLatin1Char(' ') +
                 (bill.isRealtime ? QStringLiteral("(Realtime)") : QString());
  }
  lines << QStringLiteral("C Powered by Velto") << QString() << QString();
  // With the two blank lines after the "Powered by" line this makes seven before the cut.
  lines << QString() << QString() << QString() << QString() << QString() << QStringLiteral("CUT");
  return lines;
}

// Builds a bill whose figures agree with each other: 2 × 250 + 1 × 60 = 560, and for VAT 13 % of
// 560 is 72.8, giving 632.8. The type is compared with lower-case "vat", so callers pass it in
// lower case. Tests that replace the lines either keep their sum at 560 or replace the totals as
// well.
QJsonObject billFields(const QString& invoiceNumber, const QString& billType, const QString& category) {
  return QJsonObject{
      {"invoiceNumber", invoiceNumber},
      {"orderId", 7001},
      {"branchId", 1},
      {"billType", billType},
      {"category", category},
      {"subtotal", 560},
      {"discountAmount", 0},
      {"taxableAmount", 560},
      {"vatRate", billType == "vat" ? 13 : 0},
      {"vatAmount", billType == "vat" ? 72.8 : 0},
      {"grandTotal", billType == "vat" ? 632.8 : 560},
      {"fiscalYear", "2082/83"},
      {"invoiceDateBs", "2082-08-28"},
      {"invoiceDateAd", "2026-12-14"},
      {"transactionDateAd", "2026-12-14T11:45:00"},
      {"sellerPan", "609876543"},
      {"sellerName", "Velto Restaurant Pvt. Ltd."},
      {"sellerAddress", "Thamel, Kathmandu"},
      {"sellerPhone", "01-4410000"},
      {"issuedByName", "Sita"},
      {"qrPayload", QJsonObject{{"offlineText", "609876543|" + invoiceNumber}, {"verifyUrl", QJsonValue()}}},
      {"lines", QJsonArray{QJsonObject{{"productName", "Momo"},
                                       {"variantName", "Steam"},
                                       {"quantity", 2},
                                       {"unitPrice", 250},
                                       {"lineTotal", 500}},
                           QJsonObject{{"productName", "Masala Tea"},
                                       {"variantName", "Default"},
                                       {"quantity", 1},
                                       {"unitPrice", 60},
                                       {"lineTotal", 60}}}},
  };
}

// An order made to separate the cases of ticket printing: the two Kitchen products are not next to
// each other, one Momo variant has two items, Beer has just a "Default" variant, and Water has no
// department.
OrderDetailModel twoDepartmentOrder() {
  OrderDetailModel order;
  order.id = 4711;
  order.uuid = QStringLiteral("0193a1b2-0000-7000-8000-000000004711");
  order.branchId = 1;
  order.createdAt = QDateTime(QDate(2026, 12, 14), QTime(5, 30), Qt::UTC);
  order.customerName = QStringLiteral("Ram");
  order.description = QStringLiteral("Less spicy");
  order.status = OrderStatus::completed;
  order.orderType.name = QStringLiteral("Dine In");
  order.bookingDetails = BookingDetailsDetailModel{
      QList<BookedPropertyDetailModel>{BookedPropertyDetailModel{.id = 5, .name = QStringLiteral("T5")},
                                       BookedPropertyDetailModel{.id = 6, .name = QStringLiteral("T6")}}};
  // Items get ids of their own even within one variant, so 101 and 102 are two separate entries of
  // the same Steam Momo, with quantities 2 and 1.
  const auto item = [](qint64 id, qint64 quantity, double price) {
    return OrderedItemDetailModel{.id = id, .quantity = quantity, .orderedProductPricing = {.price = price}};
  };
  OrderedProductDetailModel momo{.id = 1, .name = QStringLiteral("Momo")};
  momo.departmentType = OrderDepartmentTypeModel{.id = 1, .name = QStringLiteral("Kitchen")};
  momo.orderedVariants = {
      OrderedVariantDetailModel{
          .id = 10, .name = QStringLiteral("Steam"), .orderedItems = {item(101, 2, 250), item(102, 1, 250)}},
      OrderedVariantDetailModel{.id = 11, .name = QStringLiteral("Fried"), .orderedItems = {item(103, 1, 280)}}};
  OrderedProductDetailModel beer{.id = 2, .name = QStringLiteral("Beer")};
  beer.departmentType = OrderDepartmentTypeModel{.id = 2, .name = QStringLiteral("Bar")};
  beer.orderedVariants = {
      OrderedVariantDetailModel{.id = 20, .name = QStringLiteral("Default"), .orderedItems = {item(201, 3, 500)}}};
  // With no department set, Water belongs to no ticket and shows up on the order slip alone.
  OrderedProductDetailModel water{.id = 3, .name = QStringLiteral("Water")};
  water.orderedVariants = {
      OrderedVariantDetailModel{.id = 30, .name = QStringLiteral("Bottle"), .orderedItems = {item(301, 1, 30)}}};
  OrderedProductDetailModel chips{.id = 4, .name = QStringLiteral("Chips")};
  chips.departmentType = OrderDepartmentTypeModel{.id = 1, .name = QStringLiteral("Kitchen")};
  chips.orderedVariants = {
      OrderedVariantDetailModel{.id = 40, .name = QStringLiteral("Large"), .orderedItems = {item(401, 1, 150)}}};
  order.orderedProducts = {momo, beer, water, chips};
  return order;
}

// The item rows of a printed slip or ticket: the rows between the first two rules after the heading.
QStringList itemRows(const QStringList& lines) {
  // With no rule at all the first index is -1 and the second search starts at 0 and fails too, so
  // the result is an empty list. Two adjacent rules also give an empty list, so callers compare
  // with the rows they expect and not just for emptiness.
  const qsizetype first = lines.indexOf(kRule);
  const qsizetype second = lines.indexOf(kRule, first + 1);
  return first < 0 || second < 0 ? QStringList() : lines.mid(first + 1, second - first - 1);
}

// Takes the printer by value so that the coroutine frame owns a copy. A reference could dangle
// once the caller's expression has ended.
QCoro::Task<std::optional<PrinterModel>> chosen(PrinterModel printer) { co_return printer; }

// Takes the place of the printer choice dialog: it ignores the parent widget and answers at once
// with the given printer. The returned lambda is not a coroutine itself; it hands its capture on
// to chosen, so nothing refers to the lambda after the call.
std::function<QCoro::Task<std::optional<PrinterModel>>(QWidget*)> choose(const PrinterModel& printer) {
  return [printer](QWidget*) { return chosen(printer); };
}

// Gives an empty string when no message is showing, so a comparison with an expected text fails
// cleanly instead of dereferencing null.
QString snackbarText(QWidget* window) {
  CustomSnackbar* bar = CustomSnackbar::current(window);
  return bar ? bar->message() : QString();
}

// The layout check runs on each call, whether or not pictures are wanted. A failing QVERIFY marks
// the running test as failed but returns from this helper alone, so the caller goes on with its
// next line.
void savePicture(QWidget* widget, const QString& name) {
  // Pending layout and show events have to be handled first, or the geometry measured below would
  // be that of an earlier state.
  QCoreApplication::processEvents();
  // Every open sheet shows its content whole: no child reaches past the sheet's panel.
  for (ModalSheet* sheet : widget->findChildren<ModalSheet*>()) {
    if (!sheet->isVisible() || !sheet->content()) {
      continue;
    }
    // Both rectangles are in the panel's coordinates: the panel's own rect starts at 0,0 and each
    // child's corner is mapped into it.
    const QRect panel = sheet->panel()->rect();
    for (QWidget* child : sheet->content()->findChildren<QWidget*>()) {
      // Just the visible direct children of the content are measured; widgets nested deeper are
      // not looked at.
      if (child->isVisibleTo(sheet->panel()) && !qobject_cast<QScrollArea*>(child->parentWidget()) &&
          child->parentWidget() == sheet->content()) {
        const QRect box(child->mapTo(sheet->panel(), QPoint(0, 0)), child->size());
        QVERIFY2(panel.contains(box), qPrintable(name + QStringLiteral(": ") + child->objectName() +
                                                 QStringLiteral(" reaches past the sheet")));
      }
    }
  }
  if (test::picturesWanted()) {
    QVERIFY(
        widget->grab().save(test::PrintingFixture::pictureFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
  }
}

}  // namespace

// All tests share one fixture, and Qt Test runs the slots in the order they are declared. Each
// placed bill has its own invoice number, and sentFor counts by bill id, so earlier bills do not
// disturb later counts. Saved printers do carry over: the printer stored by discoveryFindsAndSaves
// is one of the three that savedPrintersScreenAndDialog expects, so those two have to stay in this
// order. Messages in the shared window carry over as well, until the fake clock moves on.
class PrintingTest : public QObject {
  Q_OBJECT

  test::PrintingFixture f;

  // Opens the preview at window size with the printer already chosen, so a click on print goes
  // straight to the job. The screen is a child of the window but owned by the returned pointer; it
  // is destroyed at the end of the test and leaves the window's child list then. An empty
  // reprintAllowed is passed on as it is.
  std::unique_ptr<CustomerBillPreviewScreen> previewScreen(const BillPreviewViewModel& bill,
                                                           const PrinterModel& printer,
                                                           std::function<bool()> reprintAllowed = {}) {
    CustomerBillPreviewScreen::Dependencies deps{.recorder = f.repo.get(),
                                                 .printing = f.printing(),
                                                 .printAllowed = true,
                                                 .reprintAllowed = std::move(reprintAllowed)};
    deps.choosePrinter = choose(printer);
    auto screen =
        std::make_unique<CustomerBillPreviewScreen>(f.context(), bill, false, std::move(deps), f.window.get());
    screen->resize(f.window->size());
    screen->show();
    QCoreApplication::processEvents();
    return screen;
  }

  // Presses "Print Bill" and waits until the print it started has finished.
  static void printOnce(CustomerBillPreviewScreen& screen) {
    // The print has to start within the click itself, since isPrinting() is checked straight after
    // it. A print that fails before it gets going is therefore clicked by hand in its test. The
    // checks here return from this helper alone, so callers still compare the outcome themselves.
    QVERIFY(screen.printButton()->isInteractive());
    screen.printButton()->click();
    QVERIFY(screen.isPrinting());
    QVERIFY(!screen.printButton()->isInteractive());  // inert until the print has finished
    QVERIFY(QTest::qWaitFor([&screen] { return !screen.isPrinting(); }, 60000));
  }

 private Q_SLOTS:
  void initTestCase() {
    VELTO_REQUIRE_BACKEND();
    QString why;
    QVERIFY2(f.setUp(&why), qPrintable(why));
    // The branch name becomes the heading of the paper. It differs from the bill's sellerName,
    // "Velto Restaurant Pvt. Ltd.", so the comparison shows that the branch name is the one
    // printed.
    f.cachedBranch =
        QStringLiteral(R"({"id":1,"name":"Velto Restaurant","address":"Thamel, Kathmandu","phone":"01-4410000"})");
  }

  // Each invoice type: the original is recorded once and printed without a copy line, the next
  // print is a counted copy whose paper carries "COPY OF ORIGINAL (1)".
  void invoiceTypes_data() {
    QTest::addColumn<QString>("billType");
    QTest::addColumn<QString>("category");
    QTest::addColumn<InvoiceType>("type");
    QTest::addColumn<bool>("withPayment");
    QTest::addColumn<bool>("withBuyer");
    QTest::newRow("abbreviated VAT") << "vat"
                                     << "abbreviated" << InvoiceType::abbreviatedVat << true << false;
    QTest::newRow("retail VAT") << "vat"
                                << "retail" << InvoiceType::retailVat << false << true;
    // The capitals test the reading of the category: "Standard" goes to the server as written and
    // still has to give standardVat. The bill type is lowered before it is sent, so its capitals
    // appear just in the invoice number.
    QTest::newRow("standard VAT") << "VAT"
                                  << "Standard" << InvoiceType::standardVat << true << true;
    QTest::newRow("abbreviated PAN") << "pan"
                                     << "abbreviated" << InvoiceType::abbreviatedPan << false << false;
    QTest::newRow("standard PAN") << "pan"
                                  << "standard" << InvoiceType::standardPan << true << true;
  }
  void invoiceTypes() {
    QFETCH(QString, billType);
    QFETCH(QString, category);
    QFETCH(InvoiceType, type);
    QFETCH(bool, withPayment);
    QFETCH(bool, withBuyer);
    // Built from the row's type and category, so each row gets a number of its own, for instance
    // "VR-pan-standard".
    const QString number = QStringLiteral("VR-%1-%2").arg(billType, category);
    QJsonObject fields = billFields(number, billType.toLower(), category);
    if (withPayment) fields.insert("paymentMethod", "Card");
    if (withBuyer) {
      fields.insert("customerName", "Hari Prasad");
      fields.insert("customerPan", "301234567");
    }
    const BillModel stored = BillModel::fromJson(f.placeBill(fields));
    QCOMPARE(stored.isOriginalPrinted, false);
    // The type is not sent as such; it has to follow from the bill type and category that the
    // server stored.
    const BillPreviewViewModel bill = BillPreviewViewModel::fromStoredBill(stored);
    QCOMPARE(bill.invoiceType, type);

    FakePrinter printer;
    auto screen = previewScreen(bill, printer.printer());
    printOnce(*screen);
    QVERIFY(printer.waitForClosed(1));
    QCOMPARE(snackbarText(f.window.get()), CustomerBillPreviewScreen::kPrinted);
    // The original is recorded through RecordBillPrint and copies through ReprintBill, so the two
    // counts tell which kind of print the application took this for.
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), 1);
    QCOMPARE(f.sentFor("ReprintBill", stored.id), 0);
    QVERIFY(screen->currentBill().isOriginalPrinted);
    QCOMPARE(screen->currentBill().reprintCount, 0);

    const QStringList original = EscPosDecoder::tagged(printer.jobs.at(0));
    // The expected lines are built from the bill as the screen holds it after the print. The time
    // can be compared because the fake clock is not advanced between the print and this line.
    QCOMPARE(original, expectedInvoice(screen->currentBill(), QStringLiteral("Velto Restaurant"), f.clock.now()));
    QVERIFY(!original.join('\n').contains(QLatin1String("COPY OF ORIGINAL")));
    // A stored bill without a payment method prints "Cash".
    QVERIFY(original.contains(withPayment ? QStringLiteral("L Payment: Card") : QStringLiteral("L Payment: Cash")));

    // The same screen prints again without being reopened, so it has to have taken over the
    // printed state from the first answer. Each print opens its own connection, which is why this
    // paper is jobs.at(1).
    printOnce(*screen);
    QVERIFY(printer.waitForClosed(2));
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), 1);
    QCOMPARE(f.sentFor("ReprintBill", stored.id), 1);
    QCOMPARE(screen->currentBill().reprintCount, 1);
    const QStringList copy = EscPosDecoder::tagged(printer.jobs.at(1));
    QCOMPARE(copy, expectedInvoice(screen->currentBill(), QStringLiteral("Velto Restaurant"), f.clock.now()));
    // The copy line has to stand directly below the title. If the title were missing, indexOf
    // would give -1 and the line compared would be the heading at 0, so the check would fail
    // rather than read out of range.
    QCOMPARE(copy.at(copy.indexOf(QStringLiteral("CBU ") +
                                  (type == InvoiceType::abbreviatedVat
                                       ? QStringLiteral("ABBREVIATED TAX INVOICE")
                                       : (billType.toLower() == "vat" ? QStringLiteral("TAX INVOICE")
                                                                      : QStringLiteral("INVOICE")))) +
                     1),
             QStringLiteral("CB COPY OF ORIGINAL (1)"));
    QVERIFY(screen->shownLines().contains(QStringLiteral("COPY OF ORIGINAL (1)")));
    // One picture is enough, so just the standard VAT row takes it, in its state after the copy.
    if (type == InvoiceType::standardVat) {
      f.clock.advance(std::chrono::seconds(4));  // earlier messages have gone
      QTest::qWait(20);
      savePicture(f.window.get(), QStringLiteral("bill_preview"));
    }
  }

  // A line's item text wraps inside its column and stays whole however often the bill is printed
  // and the preview laid out again with the server's answer.
  void wrappedItemTextStaysWholeAfterPrints() {
    // A single line of 2 × 280 = 560 keeps the totals from billFields right, while its long name
    // forces a wrap.
    QJsonObject fields = billFields(QStringLiteral("VR-WRAP-1"), QStringLiteral("vat"), QStringLiteral("standard"));
    fields.insert("lines", QJsonArray{QJsonObject{{"productName", "Chicken Momo"},
                                                  {"variantName", "Steamed"},
                                                  {"quantity", 2},
                                                  {"unitPrice", 280},
                                                  {"lineTotal", 560}}});
    const BillModel stored = BillModel::fromJson(f.placeBill(fields));
    FakePrinter printer;
    auto screen = previewScreen(BillPreviewViewModel::fromStoredBill(stored), printer.printer());
    // Looked up afresh each time, because the label found before a print may have been replaced
    // when the preview was laid out again.
    const auto itemCell = [&screen]() -> QLabel* {
      for (QLabel* cell : screen->findChildren<QLabel*>()) {
        if (cell->isVisible() && cell->text().startsWith(QLatin1String("Chicken Momo"))) {
          return cell;
        }
      }
      return nullptr;
    };
    // A failed check returns from the lambda alone, so the loop below keeps running and the test
    // is still marked as failed. The text passed in tells which stage failed.
    const auto checkWhole = [&](const char* when) {
      QCoreApplication::processEvents();
      QLabel* cell = itemCell();
      QVERIFY2(cell, when);
      // The column's cell keeps its height-for-width mark, which the row's layout needs to give it
      // the lines its width asks for.
      QVERIFY2(cell->sizePolicy().hasHeightForWidth(), when);
      QVERIFY2(cell->text().contains(QLatin1String("Steamed")), when);
      // The text needs two lines at the column's width, and the cell is tall enough for both.
      const int needed = cell->heightForWidth(cell->width());
      // The limit of one and a half lines tells one line from two: with a spacing of 16 it is 24,
      // which one line of 16 misses and two lines of 32 pass. Without it, a column wide enough for
      // the whole text would make the height check prove nothing.
      QVERIFY2(needed > cell->fontMetrics().lineSpacing() * 3 / 2, qPrintable(QString::number(needed)));
      QVERIFY2(cell->height() >= needed,
               qPrintable(QStringLiteral("%1: %2 < %3").arg(when).arg(cell->height()).arg(needed)));
    };
    checkWhole("before printing");
    for (int print = 1; print <= 3; ++print) {
      printOnce(*screen);
      // Connections add up on the one printer, so the number of the print is also the number of
      // closed connections to wait for.
      QVERIFY(printer.waitForClosed(print));
      checkWhole("after a print");
    }
    // Three prints are one original and two copies, and the count covers the copies alone.
    QCOMPARE(screen->currentBill().reprintCount, 2);
    f.clock.advance(std::chrono::seconds(4));
    QTest::qWait(20);
    savePicture(f.window.get(), QStringLiteral("bill_preview_after_three_prints"));
  }

  // The bill of the order that the order screens show in the cart, the details and the payment
  // dialog (6 × 120.50 and 1 × 79.49, paid in cash): after three prints the preview shows both
  // lines whole and every amount to the paisa, the same 802.49 as those screens.
  void sameOrderBillAfterThreePrints() {
    // A PAN bill adds no tax, so the lines' sum, 6 × 120.50 + 79.49 = 723.00 + 79.49 = 802.49, is
    // subtotal and grand total at once. All three total fields are replaced because billFields
    // fills in 560.
    QJsonObject fields = billFields(QStringLiteral("VR-PAISA-1"), QStringLiteral("pan"), QStringLiteral("standard"));
    fields.insert("subtotal", 802.49);
    fields.insert("taxableAmount", 802.49);
    fields.insert("grandTotal", 802.49);
    fields.insert("paymentMethod", "Cash");
    fields.insert("customerName", "Paisa Guest");
    fields.insert("lines", QJsonArray{QJsonObject{{"productName", "Momo"},
                                                  {"variantName", "Chicken - Full"},
                                                  {"quantity", 6},
                                                  {"unitPrice", 120.5},
                                                  {"lineTotal", 723}},
                                      QJsonObject{{"productName", "Momo"},
                                                  {"variantName", "Chicken - Half"},
                                                  {"quantity", 1},
                                                  {"unitPrice", 79.49},
                                                  {"lineTotal", 79.49}}});
    const BillModel stored = BillModel::fromJson(f.placeBill(fields));
    FakePrinter printer;
    auto screen = previewScreen(BillPreviewViewModel::fromStoredBill(stored), printer.printer());
    for (int print = 1; print <= 3; ++print) {
      printOnce(*screen);
      QVERIFY(printer.waitForClosed(print));
    }
    QCOMPARE(screen->currentBill().reprintCount, 2);
    QCoreApplication::processEvents();
    const QStringList shown = screen->shownLines();
    // shownLines joins the cells of a row with a bare "|" and has no style tags, unlike the
    // notation used for paper. The odd 49 paisa show that neither the figures nor the words are
    // rounded to whole rupees.
    for (const QString& expected : {QStringLiteral("1|Momo - Chicken - Full|6|120.50|723.00"),
                                    QStringLiteral("2|Momo - Chicken - Half|1|79.49|79.49"),
                                    QStringLiteral("Subtotal|Rs. 802.49"), QStringLiteral("Grand Total|Rs. 802.49"),
                                    QStringLiteral("In Words: Rupees Eight Hundred Two and Forty Nine Paisa Only"),
                                    QStringLiteral("Payment Method: Cash"), QStringLiteral("COPY OF ORIGINAL (2)")}) {
      QVERIFY2(shown.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + shown.join(" | ")));
    }
    // Every item cell is tall enough for the lines its text needs at its width.
    for (QLabel* cell : screen->findChildren<QLabel*>()) {
      // Both item names begin with "Momo - ", so this prefix picks out the two item cells and
      // skips headings and amounts.
      if (cell->isVisible() && cell->text().startsWith(QLatin1String("Momo - "))) {
        QVERIFY2(cell->height() >= cell->heightForWidth(cell->width()), qPrintable(cell->text()));
      }
    }
    f.clock.advance(std::chrono::seconds(4));
    QTest::qWait(20);
    savePicture(f.window.get(), QStringLiteral("same_order_bill_preview_after_three_prints"));
  }

  // A member without the reprint permission prints the original; then "Print Bill" gives way to a
  // line saying why no copy is offered, and no refused reprint is sent. A bill opened already
  // printed shows the line at once; a member who may reprint keeps the button.
  void copyIsOfferedOnlyToThoseAllowed() {
    const BillModel stored = BillModel::fromJson(
        f.placeBill(billFields(QStringLiteral("VR-COPY-1"), QStringLiteral("vat"), QStringLiteral("standard"))));
    FakePrinter printer;
    // The original may be printed although the callback says no, since the permission concerns
    // copies. The same screen then has to change over by itself as soon as the print is recorded.
    auto screen = previewScreen(BillPreviewViewModel::fromStoredBill(stored), printer.printer(), [] { return false; });
    QVERIFY(screen->printButton()->isVisible());
    QVERIFY(!screen->reprintNote()->isVisible());
    printOnce(*screen);
    QVERIFY(printer.waitForClosed(1));
    QVERIFY(screen->currentBill().isOriginalPrinted);
    QVERIFY(!screen->printButton()->isVisible());
    QVERIFY(screen->reprintNote()->isVisible());
    QCOMPARE(screen->reprintNote()->text(), CustomerBillPreviewScreen::kReprintNotAllowed);
    // Hiding the button has to be enough: no ReprintBill request may have gone out for the server
    // to turn down.
    QCOMPARE(f.sentFor("ReprintBill", stored.id), 0);

    // Starts from a bill that is already printed, so the note has to be there from the first
    // layout and not just after a print. The third screen differs in the callback's answer alone,
    // which ties the button to the permission.
    auto reopened = previewScreen(screen->currentBill(), printer.printer(), [] { return false; });
    QVERIFY(!reopened->printButton()->isVisible());
    QVERIFY(reopened->reprintNote()->isVisible());
    auto allowed = previewScreen(screen->currentBill(), printer.printer(), [] { return true; });
    QVERIFY(allowed->printButton()->isVisible());
    QVERIFY(!allowed->reprintNote()->isVisible());
  }

  // A bill the printer's character set cannot show is reported and its print is not recorded.
  void unprintableBillIsNotRecorded() {
    QJsonObject fields = billFields(QStringLiteral("VR-DEVANAGARI"), "vat", "abbreviated");
    fields.insert(
        "lines",
        QJsonArray{QJsonObject{
            {"productName", QStringLiteral("मोमो")}, {"quantity", 1}, {"unitPrice", 560}, {"lineTotal", 560}}});
    const BillModel stored = BillModel::fromJson(f.placeBill(fields));
    FakePrinter printer;
    auto screen = previewScreen(BillPreviewViewModel::fromStoredBill(stored), printer.printer());
    // Clicked directly and not through printOnce, which requires the print to be still running
    // after the click; here it may already have ended.
    screen->printButton()->click();  // laid out at once: the failure comes before any request
    QVERIFY(QTest::qWaitFor([&] { return !screen->isPrinting(); }, 5000));
    // Gives a late request or connection time to arrive, so that the zero counts below mean
    // something.
    QTest::qWait(100);
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), 0);
    QCOMPARE(printer.connections, 0);
    QVERIFY(!screen->currentBill().isOriginalPrinted);
    const QString message = snackbarText(f.window.get());
    QVERIFY2(!message.isEmpty() && message != CustomerBillPreviewScreen::kPrinted, qPrintable(message));
    QCOMPARE(CustomSnackbar::current(f.window.get())->type(), SnackbarType::error);
    // The button has to work again after the failure, or the user could not retry without
    // reopening the bill.
    QVERIFY(screen->printButton()->isInteractive());
  }

  // A printer that takes the connection and never reads: the print ends in the time-out message,
  // nothing is recorded, and the next print on a working printer is the original.
  void stalledPrinterTimesOut() {
    // One hundred lines of 5.60 again make 560, so the totals from billFields stay right for this
    // long bill as well.
    QJsonObject fields = billFields(QStringLiteral("VR-STALLED"), "vat", "abbreviated");
    QJsonArray lines;
    // Long item texts continue over many printed rows: far more bytes than the sockets buffer.
    const QString longName = QString(400, QLatin1Char('x'));
    for (int i = 0; i < 100; ++i) {
      lines.append(QJsonObject{{"productName", QStringLiteral("%1 %2").arg(i).arg(longName)},
                               {"variantName", "Full Plate"},
                               {"quantity", 1},
                               {"unitPrice", 5.6},
                               {"lineTotal", 5.6}});
    }
    fields.insert("lines", lines);
    const BillModel stored = BillModel::fromJson(f.placeBill(fields));
    test::StalledPrinter stalled;
    auto screen = previewScreen(BillPreviewViewModel::fromStoredBill(stored), stalled.printer());
    screen->printButton()->click();
    // Real time, not fake time: the sockets need it to connect and fill. If the print had ended by
    // now, the job would have fitted into the buffers and the time-out below would not be tested.
    QTest::qWait(500);  // connected, and writing into the full buffers
    QVERIFY(screen->isPrinting());
    // Moves the fake clock on by 31 seconds a step, ten steps or 310 seconds at most, and ends as
    // soon as the print gives up. The short real wait after each step lets the expired timers and
    // the coroutines behind them run.
    for (int i = 0; i < 10 && screen->isPrinting(); ++i) {
      f.clock.advance(std::chrono::seconds(31));
      QTest::qWait(50);
    }
    QVERIFY(!screen->isPrinting());
    QCOMPARE(snackbarText(f.window.get()), QStringLiteral("Printer connection timed out. Please try again."));
    QVERIFY(screen->printButton()->isInteractive());
    // Neither request may have been sent. A record made here would turn the next paper into a copy
    // although no original ever came out.
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), 0);
    QCOMPARE(f.sentFor("ReprintBill", stored.id), 0);
    QVERIFY(!screen->currentBill().isOriginalPrinted);

    FakePrinter working;
    CustomerBillPreviewScreen::Dependencies deps{
        .recorder = f.repo.get(), .printing = f.printing(), .printAllowed = true};
    deps.choosePrinter = choose(working.printer());
    // Takes the bill from the failed screen, so it also shows that the failure left no printed
    // mark in it. This screen is not shown; clicking its button works all the same.
    auto again = std::make_unique<CustomerBillPreviewScreen>(f.context(), screen->currentBill(), false, std::move(deps),
                                                             f.window.get());
    again->printButton()->click();
    const bool finished = QTest::qWaitFor([&] { return !again->isPrinting(); }, 60000);
    QVERIFY2(finished, qPrintable(snackbarText(f.window.get())));
    QVERIFY(working.waitForClosed(1));
    QCOMPARE(snackbarText(f.window.get()), CustomerBillPreviewScreen::kPrinted);
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), 1);
    QCOMPARE(f.sentFor("ReprintBill", stored.id), 0);
    QVERIFY(again->currentBill().isOriginalPrinted);
    QVERIFY(!EscPosDecoder::tagged(working.jobs.at(0)).join('\n').contains(QLatin1String("COPY OF ORIGINAL")));
  }

  // A printer that does not implement the real-time status request: the connection test finds out
  // (and prints nothing), and a bill sent to it goes without the request and is reported as sent,
  // not confirmed; a stalled one of those is never reported as printed either. A printer saved
  // before the test asked is treated the same way.
  void printerWithoutStatusIsSentToUnconfirmed() {
    // Two printers that differ in the status answer alone, so a different result of the connection
    // test can come from nothing else.
    FakePrinter answering;
    FakePrinter mute(QHostAddress::LocalHost, 0, false);
    // Runs the connection test while moving both clocks: 50 steps of 100 ms are up to 5 seconds of
    // fake time, which a test waiting for an answer that never comes needs to reach its time-out.
    // An error or an unfinished test also gives false.
    const auto answers = [this](const QString& address) {
      const auto tested = test::start(PrinterDiscovery::testConnection(address));
      for (int i = 0; i < 50 && !tested->done; ++i) {
        QTest::qWait(20);
        f.clock.advance(std::chrono::milliseconds(100));
      }
      return tested->done && !tested->error && tested->value.value_or(false);
    };
    QVERIFY(answers(answering.address()));
    QVERIFY(!answers(mute.address()));
    // Closed connections show that both tests came to an end, which the false result for the mute
    // printer does not prove by itself.
    QVERIFY(answering.waitForClosed(1) && mute.waitForClosed(1));
    QVERIFY(answering.received.isEmpty());
    QCOMPARE(mute.received, PrinterTransport::kStatusRequest);  // asked once, nothing to print

    const BillModel stored =
        BillModel::fromJson(f.placeBill(billFields(QStringLiteral("VR-MUTE"), "vat", "abbreviated")));
    PrinterModel printer = mute.printer(QStringLiteral("Print server"));
    printer.answersStatus = false;
    auto screen = previewScreen(BillPreviewViewModel::fromStoredBill(stored), printer);
    printOnce(*screen);
    // The connection test was the first connection to this printer, so the bill is the second one
    // and its bytes are in jobs.at(1).
    QVERIFY(mute.waitForClosed(2));
    QCOMPARE(snackbarText(f.window.get()), CustomerBillPreviewScreen::kSentNotConfirmed);
    QCOMPARE(CustomSnackbar::current(f.window.get())->type(), SnackbarType::info);
    savePicture(f.window.get(), QStringLiteral("bill_sent_not_confirmed"));
    const QByteArray job = mute.jobs.at(1);
    // The mute printer keeps a status request like any other byte, so a request sent ahead of the
    // bill would show up at the start of the job.
    QVERIFY(!job.startsWith(PrinterTransport::kStatusRequest));
    QVERIFY(EscPosDecoder::tagged(job).join('\n').contains(QLatin1String("VR-MUTE")));
    // The bytes left for the printer: the print counts, so the next one is a copy.
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), 1);

    // A jammed printer of that kind takes the small job into its buffers: sent, not confirmed.
    test::StalledPrinter stalled;
    PrinterModel jammed = stalled.printer();
    // StalledPrinter describes itself as answering, which has to be undone here. Left at true, the
    // print would go through the status request that this case is meant to do without.
    jammed.answersStatus = false;
    f.clock.advance(std::chrono::seconds(4));  // the earlier message has gone
    QTest::qWait(20);
    // The bill counts as printed by now, so this print and the two after it are copies. Each
    // screen takes the bill from the one before, which keeps the copy count in step with the
    // server.
    auto again = previewScreen(screen->currentBill(), jammed);
    again->printButton()->click();
    // Gives up to 20 seconds of fake time in steps of one second, with real time in between for
    // the socket. The loop ends early once the print has finished.
    for (int i = 0; i < 20 && again->isPrinting(); ++i) {
      QTest::qWait(50);
      f.clock.advance(std::chrono::seconds(1));
    }
    QVERIFY(!again->isPrinting());
    QCOMPARE(snackbarText(f.window.get()), CustomerBillPreviewScreen::kSentNotConfirmed);

    // Saved before the connection test asked: not known to answer, so taken as not answering. A
    // print server without real-time status still prints, and a stalled one is not reported as
    // printed.
    FakePrinter server(QHostAddress::LocalHost, 0, false);
    PrinterModel untested = server.printer(QStringLiteral("Old print server"));
    // Clears the value altogether: the setting has three states, and "not asked yet" is stored
    // differently from "does not answer", though both have to print in the same way.
    untested.answersStatus.reset();
    f.clock.advance(std::chrono::seconds(4));
    QTest::qWait(20);
    auto old = previewScreen(again->currentBill(), untested);
    old->printButton()->click();
    // The connection has to close before the job can be read, because jobs is filled at the
    // disconnect.
    QVERIFY(server.waitForClosed(1));
    QVERIFY(QTest::qWaitFor([&] { return !old->isPrinting(); }, 5000));
    QCOMPARE(snackbarText(f.window.get()), CustomerBillPreviewScreen::kSentNotConfirmed);
    QVERIFY(!server.jobs.at(0).startsWith(PrinterTransport::kStatusRequest));
    QVERIFY(EscPosDecoder::tagged(server.jobs.at(0)).join('\n').contains(QLatin1String("VR-MUTE")));

    test::StalledPrinter stalledOld;
    PrinterModel untestedJammed = stalledOld.printer();
    // The same unset state on a printer that never reads. It must end in the unconfirmed message
    // too, since bytes accepted by the system's buffers say nothing about paper.
    untestedJammed.answersStatus.reset();
    f.clock.advance(std::chrono::seconds(4));
    QTest::qWait(20);
    auto stuck = previewScreen(old->currentBill(), untestedJammed);
    stuck->printButton()->click();
    for (int i = 0; i < 20 && stuck->isPrinting(); ++i) {
      QTest::qWait(50);
      f.clock.advance(std::chrono::seconds(1));
    }
    QVERIFY(!stuck->isPrinting());
    QCOMPARE(snackbarText(f.window.get()), CustomerBillPreviewScreen::kSentNotConfirmed);
  }

  // Both rows go through the same failure. They part at the working printer, where a cancelled
  // bill is printed but must not count as an original.
  void failedPrintRecordsNothing_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("refused printer") << false;
    QTest::newRow("refused printer, cancelled bill") << true;
  }
  // A printer that refuses the connection: the message says so and nothing is recorded; a working
  // printer then gets the original (or, for a cancelled bill, "CANCELLED INVOICE" and no record).
  void failedPrintRecordsNothing() {
    QFETCH(bool, cancelled);
    // Each row needs its own invoice number, because both bills end up on the same backend.
    QJsonObject fields =
        billFields(cancelled ? QStringLiteral("VR-REFUSED-C") : QStringLiteral("VR-REFUSED"), "vat", "abbreviated");
    if (cancelled) {
      fields.insert("status", "CANCELLED");
      fields.insert("cancellationReason", "Wrong table");
    }
    const BillModel stored = BillModel::fromJson(f.placeBill(fields));
    quint16 closedPort = 0;
    {
      // Takes a free port and gives it back when the block ends. Nothing listens there afterwards,
      // so a connection to it is refused at once instead of timing out.
      FakePrinter gone;
      closedPort = gone.port();
    }
    const PrinterModel refused{.name = QStringLiteral("Off"),
                               .address = QStringLiteral("127.0.0.1:%1").arg(closedPort),
                               .connectionType = PrinterConnectionType::network};
    auto screen = previewScreen(BillPreviewViewModel::fromStoredBill(stored), refused);
    printOnce(*screen);
    QVERIFY(QTest::qWaitFor([&] { return !screen->isPrinting(); }, 10000));
    const QString message = snackbarText(f.window.get());
    QVERIFY2(!message.isEmpty() && message != CustomerBillPreviewScreen::kPrinted, qPrintable(message));
    // Both counts matter: a failed print may be recorded neither as the original nor as a copy.
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), 0);
    QCOMPARE(f.sentFor("ReprintBill", stored.id), 0);
    QVERIFY(!screen->currentBill().isOriginalPrinted);

    FakePrinter working;
    CustomerBillPreviewScreen::Dependencies deps{
        .recorder = f.repo.get(), .printing = f.printing(), .printAllowed = true};
    deps.choosePrinter = choose(working.printer());
    auto again = std::make_unique<CustomerBillPreviewScreen>(f.context(), screen->currentBill(), false, std::move(deps),
                                                             f.window.get());
    printOnce(*again);
    QVERIFY(working.waitForClosed(1));
    QVERIFY(QTest::qWaitFor([&] { return !again->isPrinting(); }, 10000));
    const QStringList paper = EscPosDecoder::tagged(working.jobs.at(0));
    QVERIFY(!paper.join('\n').contains(QLatin1String("COPY OF ORIGINAL")));
    // Compares two booleans, so the normal row also fails if its paper says "CANCELLED INVOICE".
    QCOMPARE(paper.contains(QStringLiteral("CBU CANCELLED INVOICE")), cancelled);
    // Printing the cancelled bill sends no record at all, and the line after this shows that it is
    // not counted as a copy instead.
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), cancelled ? 0 : 1);
    QCOMPARE(f.sentFor("ReprintBill", stored.id), 0);
  }

  // The two faults look alike to the sender, as neither brings a good answer, but they leave the
  // server in opposite states: without the record in the first row and with it in the second.
  void printRecordFailsOnce_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("record refused") << "graphqlError";
    QTest::newRow("record made, answer lost") << "commitThenDrop";
  }
  // The print's record fails once. Refused: the message says the bill printed but was not
  // recorded, and the next paper is the original the server then counts. Made with its answer
  // lost: the print counts, and the next paper is the first copy.
  void printRecordFailsOnce() {
    QFETCH(QString, fault);
    // Whether the server kept the record decides all the expectations below, for the first print
    // as well as for the second.
    const bool recorded = fault == QLatin1String("commitThenDrop");
    const BillModel stored =
        BillModel::fromJson(f.placeBill(billFields(QStringLiteral("VR-REC-") + fault, "vat", "abbreviated")));
    FakePrinter printer;
    auto screen = previewScreen(BillPreviewViewModel::fromStoredBill(stored), printer.printer());
    // Added after the bill is placed and the screen is open, right before the print whose record
    // it has to hit.
    f.backend.addFault(QJsonObject{{"operation", "RecordBillPrint"}, {"kind", fault}});
    printOnce(*screen);
    QVERIFY(printer.waitForClosed(1));
    QVERIFY(QTest::qWaitFor([&] { return !screen->isPrinting(); }, 10000));
    const QString first = snackbarText(f.window.get());
    // With the record made, the message is the normal success, so the screen has found out about
    // the record although the answer was lost. When it was refused, just the start of the message
    // is compared, since a reason may follow it.
    QVERIFY2(recorded ? first == CustomerBillPreviewScreen::kPrinted : first.startsWith(BillPreviewBloc::kNotRecorded),
             qPrintable(first));
    QCOMPARE(screen->currentBill().isOriginalPrinted, recorded);
    // One request in both rows: a failed record is not sent again on its own within the same
    // print.
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), 1);

    printOnce(*screen);
    QVERIFY(printer.waitForClosed(2));
    QVERIFY(QTest::qWaitFor([&] { return !screen->isPrinting(); }, 10000));
    QCOMPARE(snackbarText(f.window.get()), CustomerBillPreviewScreen::kPrinted);
    // The second paper shows what the screen believed after the first print. With the record made,
    // it is copy 1 and goes through ReprintBill. With the record refused, it is again an original,
    // and RecordBillPrint is sent a second time, giving the counts 2 and 0.
    const QString paper = EscPosDecoder::tagged(printer.jobs.at(1)).join('\n');
    QCOMPARE(paper.contains(QLatin1String("COPY OF ORIGINAL (1)")), recorded);
    QCOMPARE(f.sentFor("RecordBillPrint", stored.id), recorded ? 1 : 2);
    QCOMPARE(f.sentFor("ReprintBill", stored.id), recorded ? 1 : 0);
  }

  // An order with lines in two departments: one ticket each with exactly its lines; the slip lists
  // every line with the total, the words and the payments.
  void ticketsAndSlip() {
    const OrderDetailModel order = twoDepartmentOrder();
    // The order has nothing for Bakery, so this department must not get a card in the sheet.
    const QList<DepartmentTypeModel> departments{{1, QStringLiteral("Kitchen"), QStringLiteral("KIT")},
                                                 {2, QStringLiteral("Bar"), QStringLiteral("BAR")},
                                                 {3, QStringLiteral("Bakery"), QStringLiteral("BAK")}};
    PrintTicketSelectionSheet sheet(order, departments, false);
    QStringList titles;
    for (PrintTicketCard* card : sheet.cards()) titles << card->title();
    QCOMPARE(titles, (QStringList{"Order Slip", "Kitchen Ticket", "Bar Ticket"}));
    PrintTicketSelectionSheet withBill(order, departments, true);
    // The bill card goes in second, after the order slip and before the department tickets.
    QCOMPARE(withBill.cards().at(1)->title(), QStringLiteral("Customer Bill"));

    const std::optional<BranchModel> branch = BranchModel{.id = 1, .name = QStringLiteral("Velto Restaurant")};
    OrderSlipPrinterService service(&f.messenger);
    // Each ticket gets a printer of its own, so received holds that one job and nothing from an
    // earlier ticket. The wait for the close comes after the print, because the last bytes may
    // still be on their way when the service is done.
    const auto ticket = [&](qint64 id, const QString& name) {
      FakePrinter printer;
      OrderSlipDocument document{.order = order, .departmentType = DepartmentTypeModel{id, name, QString()}};
      test::await(service.print(printer.printer(), document, branch));
      printer.waitForClosed(1);
      return EscPosDecoder::tagged(printer.received);
    };
    const QStringList kitchen = ticket(1, QStringLiteral("Kitchen"));
    QCOMPARE(kitchen.at(kitchen.indexOf(QStringLiteral("CBD KITCHEN TICKET"))), QStringLiteral("CBD KITCHEN TICKET"));
    // Ticket rows have three columns, item, variant and quantity, and no prices. The two Steam
    // items stay two rows and are not added up to 3, and Chips follows Momo although Beer and
    // Water stand between them in the order.
    QCOMPARE(itemRows(kitchen), (QStringList{"ROW Momo | Steam | 2", "ROW Momo | Steam | 1", "ROW Momo | Fried | 1",
                                             "ROW Chips | Large | 1"}));
    QVERIFY(!kitchen.join('\n').contains(QLatin1String("TOTAL")));
    const QStringList bar = ticket(2, QStringLiteral("Bar"));
    QVERIFY(bar.contains(QStringLiteral("CBD BAR TICKET")));
    QCOMPARE(itemRows(bar), QStringList{"ROW Beer | 3"});  // the size column stays empty for "Default"

    // The slip through its preview sheet: every line, the total and the payments.
    FakePrinter printer;
    // The total is handed over and not added up from the lines, which come to 2710. The paper has
    // to show the 2560 given here, both as the figure and in words.
    OrderSlipDocument slip{
        .order = order, .tableName = QStringLiteral("T5, T6"), .description = order.description, .totalAmount = 2560};
    slip.payments = {OrderPaymentRecordModel{.amount = 500, .method = OrderPaymentMethod::cash},
                     OrderPaymentRecordModel{.amount = 250, .method = OrderPaymentMethod::card}};
    auto* preview = new PrintPreviewSheet(slip, f.printing(), f.window.get());
    preview->setPrinterChooser(choose(printer.printer()));
    // The guarded pointer turns null if the sheet is deleted after it closes, so the wait below
    // can accept either a deleted or a hidden sheet.
    QPointer<ModalSheet> modal = ResponsiveModalUtil::open(f.window.get(), preview);
    QVERIFY(QTest::qWaitFor([&] { return !preview->isLoading(); }, 5000));
    // The preview writes the variant in brackets, while the paper joins it with a dash, so the two
    // lists need different texts for the same line.
    QVERIFY(preview->shownLines().contains(QStringLiteral("Momo (Steam)|2|250|500")));
    preview->printButton()->click();
    QVERIFY(printer.waitForClosed(1));
    QVERIFY(QTest::qWaitFor([&] { return modal.isNull() || !modal->isVisible(); }, 5000));
    QCOMPARE(snackbarText(f.window.get()), PrintPreviewSheet::kSent);
    const QStringList printed = EscPosDecoder::tagged(printer.received);
    QCOMPARE(printed.first(), QStringLiteral("CBD Velto Restaurant"));
    QVERIFY(printed.contains(QStringLiteral("CBD ORDER SLIP")));
    // Slip rows have four columns, item, quantity, price and line total, for instance 3 × 500 =
    // 1500 for Beer, whose "Default" variant is left out. Water appears here although it was on no
    // ticket.
    QCOMPARE(itemRows(printed), (QStringList{"ROW Momo - Steam | 2 | 250 | 500", "ROW Momo - Steam | 1 | 250 | 250",
                                             "ROW Momo - Fried | 1 | 280 | 280", "ROW Beer | 3 | 500 | 1500",
                                             "ROW Water - Bottle | 1 | 30 | 30", "ROW Chips - Large | 1 | 150 | 150"}));
    QVERIFY(printed.contains(QStringLiteral("ROW TOTAL: | NPR 2560")));
    QVERIFY(printed.contains(QStringLiteral("L In Words: Rupees Two Thousand Five Hundred Sixty Only")));
    // Each payment is listed with its own amount. They come to 750 against a total of 2560, and
    // the slip prints them as they are.
    QVERIFY(printed.contains(QStringLiteral("L Payment Mode: Cash (Rs 500), Card (Rs 250)")));
    QVERIFY(printed.contains(QStringLiteral("L Table: T5, T6")));
    QVERIFY(printed.contains(QStringLiteral("L NOTE: Less spicy")));
    QCOMPARE(printed.last(), QStringLiteral("CUT"));
  }

  void ticketSheetPicture() {
    const QList<DepartmentTypeModel> departments{{1, QStringLiteral("Kitchen"), QStringLiteral("KIT")},
                                                 {2, QStringLiteral("Bar"), QStringLiteral("BAR")}};
    auto* sheet = new PrintTicketSelectionSheet(twoDepartmentOrder(), departments, true);
    ModalSheet::Options options;
    options.maxWidth = 600;
    QPointer<ModalSheet> modal = ResponsiveModalUtil::open(f.window.get(), sheet, options);
    QTest::qWait(50);
    // Every card is fully inside the panel.
    for (PrintTicketCard* card : sheet->cards()) {
      // The card's corner is mapped into the sheet's coordinates first, since a card may sit
      // inside nested layouts and its own position would be relative to its direct parent.
      QVERIFY(sheet->rect().contains(QRect(card->mapTo(sheet, QPoint(0, 0)), card->size())));
    }
    f.clock.advance(std::chrono::seconds(4));  // earlier messages have gone
    QTest::qWait(20);
    savePicture(f.window.get(), QStringLiteral("ticket_sheet"));
    // Closes the sheet again, because the window is shared and savePicture measures each sheet
    // still open in it.
    modal->pop();
    QTest::qWait(20);
  }

  // Discovery over a loopback range finds the two printers listening there; one of them is added.
  void discoveryFindsAndSaves() {
    // Two printers on one port of two loopback addresses.
    std::unique_ptr<FakePrinter> first;
    std::unique_ptr<FakePrinter> second;
    // The first printer gets any free port, and the second needs the same port on another address,
    // where it may be taken. In that case both are dropped and a new port is tried, up to 20
    // times.
    for (int attempt = 0; attempt < 20 && !(first && second); ++attempt) {
      first = std::make_unique<FakePrinter>(QHostAddress(QStringLiteral("127.0.0.2")));
      second = std::make_unique<FakePrinter>(QHostAddress(QStringLiteral("127.0.0.3")), first->port());
      if (!first->isListening() || !second->isListening()) {
        first.reset();
        second.reset();
      }
    }
    QVERIFY(first && second);
    const quint16 port = first->port();
    // Both ends belong to the range: .2, .3, .4 and .5 make 4 addresses.
    QCOMPARE(PrinterDiscovery::addressRange(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.5"), port).size(), 4);
    QVERIFY_THROWS_EXCEPTION(AddressRangeError, PrinterDiscovery::addressRange("127.0.0.1", "127.0.1.1", port));

    f.installedPrinters = {QStringLiteral("Office Laser"), QStringLiteral("Office Laser"), QStringLiteral("Receipt")};
    // Started and not awaited, because the screen's coroutine ends only after the clicks that this
    // test has yet to make.
    const auto opened = test::start(PrinterScannerScreen::open(f.window.get(), f.printing()));
    PrinterScannerScreen* scanner = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (scanner = f.window->findChild<PrinterScannerScreen*>()) != nullptr; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return !scanner->isScanning(); }, 5000));
    QCOMPARE(scanner->discoveredPrinters().size(), 2);  // a name answered twice gives one entry
    // The scan action pressed from the keyboard is off while it scans; the keyboard is back on it
    // after, not left on the control it moved to (the back button).
    scanner->refreshButton()->setFocus(Qt::TabFocusReason);
    // The key press has to start the scan at once, since the next line already expects it to be
    // running.
    QTest::keyClick(scanner->refreshButton(), Qt::Key_Space);
    QVERIFY(scanner->isScanning());
    QVERIFY(QTest::qWaitFor([&] { return !scanner->isScanning(); }, 5000));
    QCOMPARE(QApplication::focusWidget(), scanner->refreshButton());
    f.clock.advance(std::chrono::seconds(4));  // earlier messages have gone
    QTest::qWait(20);
    savePicture(f.window.get(), QStringLiteral("printer_scanner_usb"));

    scanner->networkTab()->click();
    QCOMPARE(scanner->selectedType(), PrinterConnectionType::network);
    scanner->rangeFirstField()->setText(QStringLiteral("127.0.0.2"));
    scanner->rangeLastField()->setText(QStringLiteral("127.0.0.5"));
    scanner->rangePortField()->setText(QString::number(port));
    scanner->searchButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return !scanner->isSearching(); }, 10000));
    QCOMPARE(scanner->networkResults().size(), 2);
    // The results come in address order, which the click on the first add button below relies on.
    QCOMPARE(scanner->networkResults().at(0).address, QStringLiteral("127.0.0.2:%1").arg(port));
    QCOMPARE(scanner->networkResults().at(1).address, QStringLiteral("127.0.0.3:%1").arg(port));
    f.clock.advance(std::chrono::seconds(4));  // earlier messages have gone
    QTest::qWait(20);
    savePicture(f.window.get(), QStringLiteral("discovery_dialog"));
    // The search has already connected to this printer, so just the difference after adding says
    // anything.
    const int before = first->connections;
    QCOMPARE(scanner->addButtons().size(), 2);
    scanner->addButtons().at(0)->click();
    QVERIFY(QTest::qWaitFor([&] { return opened->done; }, 20000));
    QVERIFY(opened->value && opened->value->has_value());
    QCOMPARE(first->connections, before + 1);  // tested once more before saving; nothing sent
    QVERIFY(first->received.isEmpty());
    // Read back from storage and not from the screen's answer, so the saving itself is tested. The
    // second printer found was not added and must not be there.
    const QList<PrinterModel> saved = test::await(f.printers->getSavedPrinters());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().address, QStringLiteral("127.0.0.2:%1").arg(port));
    QCOMPARE(saved.first().name, QStringLiteral("Network Printer (127.0.0.2:%1)").arg(port));
    QVERIFY(saved.first().isConnected);
    QCOMPARE(saved.first().answersStatus, std::optional<bool>(true));  // the test's finding is kept
  }

  // The saved printers screen and the choice dialog list, rename, remove and choose.
  void savedPrintersScreenAndDialog() {
    // With the printer left over from the discovery test this makes three. They are listed in the
    // order they were saved: the discovered one, Kitchen, Counter USB.
    test::await(f.printers->savePrinter(PrinterModel{.name = QStringLiteral("Kitchen"),
                                                     .address = QStringLiteral("192.168.1.50:9100"),
                                                     .connectionType = PrinterConnectionType::network}));
    test::await(f.printers->savePrinter(PrinterModel{.name = QStringLiteral("Counter USB"),
                                                     .address = PrinterModel::kWindowsPrinterAddress,
                                                     .connectionType = PrinterConnectionType::usb}));
    auto screen = std::make_unique<PrintersScreen>(
        f.printing(), [] {}, f.window.get());
    screen->resize(f.window->size());
    screen->show();
    QVERIFY(QTest::qWaitFor([&] { return !screen->view()->isLoading(); }, 5000));
    QCOMPARE(screen->view()->cards().size(), 3);
    QVERIFY(screen->addButton()->isVisible());
    QVERIFY(screen->rect().contains(screen->addButton()->geometry()));
    f.clock.advance(std::chrono::seconds(4));  // earlier messages have gone
    QTest::qWait(20);
    savePicture(f.window.get(), QStringLiteral("printers_screen"));

    // Rename the first printer to a padded name: stored trimmed, in its place.
    PrinterCard* card = screen->view()->cards().at(0);
    // Kept aside before the rename, because the card may no longer exist once the list has been
    // loaded again.
    const QString address = card->printer().address;
    card->renameButton()->click();
    QLineEdit* field = nullptr;
    // The name field opens elsewhere in the window, so it is looked up there by its object name
    // until it appears.
    QVERIFY(QTest::qWaitFor([&] { return (field = f.window->findChild<QLineEdit*>("printer_name_field")) != nullptr; },
                            3000));
    field->setText(QStringLiteral("  Bar  "));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor(
        [&] {
          // The cards are fetched again on each round, since the view reloads after the rename and
          // earlier card pointers may be gone.
          const QList<PrinterCard*> cards = screen->view()->cards();
          return !screen->view()->isLoading() && !cards.isEmpty() &&
                 cards.at(0)->printer().name == QLatin1String("Bar");
        },
        5000));
    // The first entry still has its old address, so the rename changed that entry and did not add
    // one or move it.
    QCOMPARE(test::await(f.printers->getSavedPrinters()).at(0).address, address);
    screen.reset();

    // The dialog: a card chooses its printer; removing leaves the others.
    const auto choice = test::start(SavedPrintersDialog::show(f.window.get(), f.printing()));
    SavedPrintersDialog* dialog = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (dialog = f.window->findChild<SavedPrintersDialog*>()) != nullptr; }, 3000));
    QVERIFY(QTest::qWaitFor([&] { return !dialog->view()->isLoading(); }, 5000));
    QVERIFY(dialog->cancelButton()->isVisible());
    f.clock.advance(std::chrono::seconds(4));  // earlier messages have gone
    QTest::qWait(20);
    savePicture(f.window.get(), QStringLiteral("select_printer_dialog"));
    // Removes the last card, Counter USB, so the entries before it keep their positions and
    // Kitchen is still at index 1.
    dialog->view()->cards().at(2)->removeButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return !dialog->view()->isLoading() && dialog->view()->cards().size() == 2; }, 5000));
    PrinterCard* kitchen = dialog->view()->cards().at(1);
    QCOMPARE(kitchen->printer().name, QStringLiteral("Kitchen"));
    // Chooses by keyboard, which shows that a card can take the focus and reacts to Space as well
    // as to a click.
    kitchen->setFocus();
    QTest::keyClick(kitchen, Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return choice->done; }, 3000));
    // Two layers are checked: the outer value says that the dialog's coroutine returned, the inner
    // one that it returned a printer.
    QVERIFY(choice->value && *choice->value);
    QCOMPARE((*choice->value)->name, QStringLiteral("Kitchen"));
  }
};

VELTO_TEST_CLASS(PrintingTest);
#include "printing_test.moc"
