/*
 * Lays out a bill as one ESC/POS byte stream and sends it as a single print job. Printing first
 * tries to read the branch name from a cache for the heading, then builds the whole document in
 * memory, and only then opens the transport. A failed cache read costs only the branch name, while
 * a layout or transport failure reaches the caller. The layout code appends to one generator in
 * printing order, so the order of the calls is the order on paper. Amounts are printed as the bill
 * supplies them; nothing is totalled here.
 */
#include "core/services/ird_bill_printer_service.h"

#include "core/logging/log_categories.h"
#include "core/services/escpos/escpos_styles.h"
#include "core/services/escpos/printer_transport.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "core/utils/money.h"
#include "core/utils/number_to_words.h"
#include "models/bill_model/bill_dates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <array>
#include <cmath>

namespace velto {

namespace {

using escpos::Align;
using escpos::Generator;
using escpos::hasPrintableText;
using escpos::kBold;
using escpos::kBoldCentred;
using escpos::kBoldRight;
using escpos::kCentred;
using escpos::kHeading;
using escpos::kPlain;
using escpos::kRight;
using escpos::PosColumn;
using escpos::Styles;

constexpr Styles kBillTitle{.align = Align::center, .bold = true, .underline = true};

QString invoiceTitle(const BillPreviewViewModel& bill) {
  return bill.isCancelled ? QStringLiteral("CANCELLED INVOICE") : invoiceTypeTitle(bill.invoiceType);
}

// Prints whole numbers only, with halves rounded away from zero: 2.5 becomes "3" and 2.4 becomes
// "2".
QString quantityText(double quantity) { return QString::number(std::llround(quantity)); }

// Widths of the item columns: S.N., item, quantity, rate, total. The amount columns keep two grid
// units while every amount of the bill fits there and widen (taking room from the item column)
// just enough for the longest one, so no amount is ever split across two printed lines.
std::array<int, 5> itemColumnWidths(const Generator& generator, const BillPreviewViewModel& bill) {
  qsizetype longestRate = 0;
  qsizetype longestTotal = 0;
  for (const BillLinePreviewViewModel& line : bill.lines) {
    // Measured with the same formatter that itemRow prints with; a different format there would
    // make these widths wrong.
    longestRate = std::max(longestRate, money::formatAmount(line.unitRate).size());
    longestTotal = std::max(longestTotal, money::formatAmount(line.lineAmount).size());
  }
  const int grid = generator.profile().gridUnits;
  // Probes a column of the given width at the right edge of the grid and widens it from 2 units up
  // to at most 4 while the text is longer than its capacity. A bill without lines has length 0 and
  // keeps 2.
  const auto unitsFor = [&](qsizetype length) {
    int units = 2;
    while (units < 4 && generator.columnCapacity(grid - units, grid) < length) {
      ++units;
    }
    return units;
  };
  const int rate = unitsFor(longestRate);
  const int total = unitsFor(longestTotal);
  // The five widths always add up to the grid. On a grid of 12, amounts of 2 units each leave the
  // item 5 units; a rate of 3 and a total of 4 leave it 2.
  return {1, grid - 1 - 2 - rate - total, 2, rate, total};
}

// Takes the same widths as the item rows, so headings stand over their columns.
void itemHeading(Generator& generator, const std::array<int, 5>& widths) {
  generator.row({
      PosColumn{QStringLiteral("S.N."), widths[0], kBold},
      PosColumn{QStringLiteral("Item"), widths[1], kBold},
      PosColumn{QStringLiteral("Qty"), widths[2], kBoldRight},
      PosColumn{QStringLiteral("Rate"), widths[3], kBoldRight},
      PosColumn{QStringLiteral("Total"), widths[4], kBoldRight},
  });
}

void itemRow(Generator& generator, const std::array<int, 5>& widths, int number, const BillLinePreviewViewModel& line) {
  QString item = line.itemName;
  // An item "Tea" with the variant "Large" prints as "Tea - Large".
  if (line.variantName) {
    item += QStringLiteral(" - ") + *line.variantName;
  }
  generator.row({
      PosColumn{QString::number(number), widths[0], kPlain},
      PosColumn{item, widths[1], kPlain},
      PosColumn{quantityText(line.quantity), widths[2], kRight},
      PosColumn{money::formatAmount(line.unitRate), widths[3], kRight},
      PosColumn{money::formatAmount(line.lineAmount), widths[4], kRight},
  });
}

}  // namespace

IrdBillPrinterService::IrdBillPrinterService(engine::Messenger* messenger, CachedBranchReader readCachedBranch)
    : m_messenger(messenger), m_readCachedBranch(std::move(readCachedBranch)) {}

// Gives an empty name for a missing or empty cache entry, text that is not a JSON object, or a
// "name" that is absent or not a string. The caller treats empty as "use the seller's name", so
// none of these is an error.
QString IrdBillPrinterService::branchNameFromCache(const std::optional<QString>& cachedBranchJson) {
  if (!cachedBranchJson || cachedBranchJson->isEmpty()) {
    return {};
  }
  const QJsonDocument document = QJsonDocument::fromJson(cachedBranchJson->toUtf8());
  if (!document.isObject()) {
    return {};
  }
  const QJsonValue name = document.object().value(QLatin1String("name"));
  return name.isString() ? name.toString() : QString();
}

// Takes the printer and the bill by value because the coroutine may outlive the caller's own
// objects while it waits for the cache or the printer.
QCoro::Task<PrintDelivery> IrdBillPrinterService::printBill(PrinterModel printer, BillPreviewViewModel bill) {
  // Copies, so nothing of this object is touched after the first suspension.
  engine::Messenger* const messenger = m_messenger;
  const CachedBranchReader readCachedBranch = m_readCachedBranch;

  QString branchName;
  // The reader is optional: an empty function skips the lookup, and the seller's name heads the
  // invoice.
  if (readCachedBranch) {
    try {
      branchName = branchNameFromCache(co_await readCachedBranch());
    } catch (const std::exception& error) {
      qCInfo(lcPrinter).noquote() << "the cached branch could not be read; the seller's name heads the invoice:"
                                  << ErrorHandler::forLog(error);
      branchName.clear();
    }
  }
  const QString headerName = branchName.isEmpty() ? bill.sellerName : branchName;

  // The whole document is laid out before anything is sent.
  QByteArray bytes = buildInvoice(bill, headerName, Clock::current().now());
  co_return co_await sendInvoice(messenger, std::move(printer), std::move(bytes));
}

QCoro::Task<PrintDelivery> IrdBillPrinterService::sendInvoice(engine::Messenger* messenger, PrinterModel printer,
                                                              QByteArray bytes) {
  const PrinterTransport transport(messenger);
  // Awaited here, not returned as a task, so that the local transport stays alive until the job
  // has ended.
  co_return co_await transport.send(std::move(printer), std::move(bytes), kJobName,
                                    PrinterTransport::kInvoiceConnectTimeout);
}

// Produces the complete invoice without suspending or sending anything. The print time is a
// parameter, so the layout itself reads no clock.
QByteArray IrdBillPrinterService::buildInvoice(const BillPreviewViewModel& bill, const QString& headerName,
                                               const QDateTime& printedAt) {
  Generator generator(escpos::PrinterProfile::defaultProfile());

  // Seller.
  generator.text(headerName, kHeading);
  if (!bill.sellerAddress.isEmpty()) {
    generator.text(bill.sellerAddress, kCentred);
  }
  if (!bill.sellerPhone.isEmpty()) {
    generator.text(QStringLiteral("Ph: ") + bill.sellerPhone, kCentred);
  }
  generator.text(QStringLiteral("PAN: ") + bill.sellerPan, kBoldCentred);
  generator.emptyLines(1);

  // Title.
  generator.text(invoiceTitle(bill), kBillTitle);
  // A count of 0 marks the first print and adds no line; a count of 2 prints "COPY OF ORIGINAL
  // (2)".
  if (bill.reprintCount > 0) {
    generator.text(QStringLiteral("COPY OF ORIGINAL (%1)").arg(bill.reprintCount), kBoldCentred);
  }
  if (bill.isCancelled && bill.cancellationReason) {
    generator.text(QStringLiteral("Reason: ") + *bill.cancellationReason, kBoldCentred);
  }
  generator.emptyLines(1);

  // Invoice and buyer.
  generator.text(QStringLiteral("Invoice No: ") + bill.invoiceNumber, kPlain);
  // This test also guards the dereference below it, as do the same tests on the buyer's name, the
  // buyer's PAN and the QR payload: the fields are optional, and a blank one would leave a label
  // with nothing after it.
  if (hasPrintableText(bill.tableName)) {
    generator.text(QStringLiteral("Table: ") + *bill.tableName, kPlain);
  }
  generator.text(QStringLiteral("Date (BS): ") + bill.invoiceDateBs, kPlain);
  // Only the part before the "T" is printed, which drops the time of an ISO timestamp. A value
  // without a "T" gives -1 and is printed whole.
  const qsizetype timeMark = bill.transactionDate.indexOf(QLatin1Char('T'));
  generator.text(QStringLiteral("Transaction Date: ") +
                     (timeMark < 0 ? bill.transactionDate : bill.transactionDate.left(timeMark)),
                 kPlain);
  if (hasPrintableText(bill.buyerName)) {
    generator.text(QStringLiteral("Buyer Name: ") + *bill.buyerName, kPlain);
  }
  if (hasPrintableText(bill.buyerPan)) {
    generator.text(QStringLiteral("Buyer PAN: ") + *bill.buyerPan, kPlain);
  }
  generator.emptyLines(1);

  // Items.
  const std::array<int, 5> widths = itemColumnWidths(generator, bill);
  itemHeading(generator, widths);
  generator.hr();
  int number = 1;
  for (const BillLinePreviewViewModel& line : bill.lines) {
    itemRow(generator, widths, number++, line);
  }
  generator.hr();

  // Amounts.
  generateSummaryBytes(generator, bill);
  generator.hr();
  // Spells out the same field that the grand total prints, so figures and words come from one
  // value.
  generator.text(QStringLiteral("In Words: ") + NumberToWords::convert(bill.summary.totalAmountPayable), kBold);
  generator.emptyLines(1);
  if (!bill.paymentMethod.isEmpty()) {
    generator.text(QStringLiteral("Payment: ") + bill.paymentMethod, kPlain);
  }
  generator.emptyLines(3);

  // Footer.
  generator.text(QStringLiteral("THANK YOU"), kBoldCentred);
  generator.emptyLines(1);
  generator.text(QStringLiteral("Issued By: ") + bill.issuedBy, kCentred);
  // The C locale keeps digits and the AM/PM mark independent of the system's language. With "AP"
  // in the format the hour is on the 12-hour clock: 15:05 prints as "03:05 PM".
  generator.text(QLocale::c().toString(toBillLocalTime(printedAt), QStringLiteral("yyyy-MM-dd hh:mm AP")), kCentred);
  generator.emptyLines(1);
  if (hasPrintableText(bill.qrPayload)) {
    generator.qrCode(*bill.qrPayload);
    generator.emptyLines(1);
  }
  if (bill.cbmsSyncState) {
    generator.text(QStringLiteral("CBMS: ") + *bill.cbmsSyncState + QLatin1Char(' ') +
                       (bill.isRealtime ? QStringLiteral("(Realtime)") : QString()),
                   kBoldCentred);
  }
  generator.text(QStringLiteral("Powered by Velto"), kCentred);
  generator.emptyLines(2);
  // The cut comes last, after the blank lines that follow the footer, so that nothing is printed
  // behind it.
  generator.cut();
  return generator.takeBytes();
}

// Chooses the rows above the grand total by invoice type. With a subtotal of 1000, a discount of
// 100, a taxable amount of 900 and a tax of 117, a VAT invoice prints all four, a PAN invoice only
// subtotal and discount. Without a discount the discount row is left out.
void IrdBillPrinterService::generateSummaryBytes(Generator& generator, const BillPreviewViewModel& bill) {
  const BillSummaryViewModel& summary = bill.summary;
  const bool discounted = summary.discountAmount > 0;
  switch (bill.invoiceType) {
    case InvoiceType::standardVat:
    case InvoiceType::retailVat:
      summaryRow(generator, QStringLiteral("Subtotal"), summary.subtotal);
      if (discounted) {
        summaryRow(generator, QStringLiteral("Discount"), summary.discountAmount);
      }
      summaryRow(generator, QStringLiteral("Taxable Amount"), summary.taxableAmount);
      summaryRow(generator, QStringLiteral("VAT (13%)"), summary.taxAmount);
      break;
    case InvoiceType::abbreviatedVat:
      // The subtotal is tied to the discount here: with no discount this type prints the grand
      // total alone.
      if (discounted) {
        summaryRow(generator, QStringLiteral("Subtotal"), summary.subtotal);
        summaryRow(generator, QStringLiteral("Discount"), summary.discountAmount);
      }
      break;
    case InvoiceType::abbreviatedPan:
    case InvoiceType::standardPan:
      summaryRow(generator, QStringLiteral("Subtotal"), summary.subtotal);
      if (discounted) {
        summaryRow(generator, QStringLiteral("Discount"), summary.discountAmount);
      }
      break;
  }
  generator.hr();
  summaryRow(generator, QStringLiteral("Grand Total"), summary.totalAmountPayable, true);
}

void IrdBillPrinterService::summaryRow(Generator& generator, const QString& label, double amount, bool bold) {
  // The label starts at grid unit 3 and the amount ends at the right edge; the amount column is
  // four units wide so that "Rs. " and any amount below one crore stay on one line.
  const Styles text{.bold = bold};
  const Styles amountStyle{.align = Align::right, .bold = bold};
  // The empty first column does the indenting: 3 + 5 + 4 makes a row of 12 units.
  generator.row({
      PosColumn{QString(), 3, Styles{}},
      PosColumn{label, 5, text},
      PosColumn{money::formatRupees(amount), 4, amountStyle},
  });
}

}  // namespace velto
