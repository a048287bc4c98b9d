/*
 * Turns lists of bills, audit entries and schedule rows into one-sheet workbooks on disk or in
 * memory. The path-based functions do the work: they set up an ExcelHelper::Writer with its sheet
 * name, title lines and headings, give it the row total, add a row per record and then call
 * finish(). Bills and audit entries go through addRow as optional strings, while schedule rows go
 * through addCells with the kind chosen column by column. The byte versions run the same
 * path-based functions inside ExcelHelper::workbookBytes, so both forms share one layout. Headings
 * and row values are matched by position alone.
 */
#include "widgets/export_options_sheet/workbook_layouts.h"

#include "core/utils/export/excel_helper.h"

namespace velto {

namespace {
using WorkbookCells = QList<std::optional<QString>>;

// An absent id stays absent instead of becoming "0", so a record without a user can be told apart
// from one whose user id is 0.
std::optional<QString> workbookInteger(std::optional<qint64> value) {
  return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}

// A cell that stays text whatever it looks like.
ExcelCell scheduleTextCell(const std::optional<QString>& value) {
  // Skips buildCellValue, so a bill number such as "00123" keeps its leading zeros. An absent
  // value becomes an empty text.
  return ExcelCell{ExcelCell::Kind::Text, value.value_or(QString()), 0};
}
// Lets buildCellValue choose the kind, then puts the given string back as the text of a cell that
// isn't Text, so "1250.50" keeps its last zero beside the number. The dereference needs
// buildCellValue to answer an absent value with a Text cell.
ExcelCell scheduleTypedCell(const std::optional<QString>& value) {
  ExcelCell cell = ExcelHelper::buildCellValue(value);
  if (cell.kind != ExcelCell::Kind::Text) {
    cell.text = *value;
  }
  return cell;
}
// Unlike the ids, an absent amount is turned into zero before it is formatted, so no amount column
// is left blank.
ExcelCell scheduleAmountCell(std::optional<double> rupees) {
  return scheduleTypedCell(ExcelHelper::amount(rupees.value_or(0)));
}
}  // namespace

void writeBillsXlsx(const QString& path, const QList<BillSummaryModel>& bills, const QString& fiscalYear,
                    const ExcelProgress& progress) {
  QStringList titles{QStringLiteral("Bills List Report")};
  // An empty fiscal year drops the whole title line rather than leaving a label with nothing after
  // it, which moves the headings up by one row.
  if (!fiscalYear.isEmpty()) {
    titles.append(QStringLiteral("Fiscal Year: ") + fiscalYear);
  }
  // The 18 headings here and the 18 values in the loop below must stay in the same order. A column
  // added to one list but not the other puts the later values under the wrong headings.
  ExcelHelper::Writer writer(
      path, QStringLiteral("Sales Invoice"), titles,
      {QStringLiteral("ID"), QStringLiteral("Invoice No"), QStringLiteral("Bill Date (BS)"),
       QStringLiteral("Bill Date (AD)"), QStringLiteral("Customer"), QStringLiteral("PAN"), QStringLiteral("Subtotal"),
       QStringLiteral("Discount"), QStringLiteral("Taxable"), QStringLiteral("VAT"), QStringLiteral("Total"),
       QStringLiteral("Status"), QStringLiteral("Type"), QStringLiteral("Format"), QStringLiteral("Credit Note"),
       QStringLiteral("Sync IRD"), QStringLiteral("Created By"), QStringLiteral("Created At")});
  // The row count is given before the first addRow, so progress has its total from the start.
  writer.setProgress(progress, bills.size());
  for (const BillSummaryModel& bill : bills) {
    // "Invoice No" is filled from orderUuid, not from a field named after the heading.
    writer.addRow(WorkbookCells{QString::number(bill.id), bill.orderUuid, bill.invoiceDateBs,
                                ExcelHelper::formatDate(bill.invoiceDateAd, false), bill.customerName, bill.customerPan,
                                ExcelHelper::amount(bill.subtotal), ExcelHelper::amount(bill.discountAmount),
                                ExcelHelper::amount(bill.taxableAmount), ExcelHelper::amount(bill.vatAmount),
                                ExcelHelper::amount(bill.grandTotal), bill.status, bill.billType, bill.invoiceFormat,
                                ExcelHelper::yesNo(bill.isCreditNote), bill.syncStatus, bill.createdBy,
                                ExcelHelper::formatDate(bill.createdAt, true)});
  }
  // Runs for an empty list too, which gives a sheet with titles and headings but no rows. An
  // exception thrown while adding rows skips it.
  writer.finish();
}

void writeActivityLogsXlsx(const QString& path, const QList<BillAuditEntry>& entries, const QString& fiscalYear,
                           const ExcelProgress& progress) {
  // Starts empty, so without a fiscal year this sheet has no title line at all, whereas the bills
  // sheet still has its report name.
  QStringList titles;
  if (!fiscalYear.isEmpty()) {
    titles.append(QStringLiteral("Fiscal Year: ") + fiscalYear);
  }
  ExcelHelper::Writer writer(
      path, QStringLiteral("Activity Log"), titles,
      {QStringLiteral("SN"), QStringLiteral("Date & Time"), QStringLiteral("Action"), QStringLiteral("Description"),
       QStringLiteral("User"), QStringLiteral("User ID"), QStringLiteral("Entity Type"), QStringLiteral("Entity ID"),
       QStringLiteral("Order No"), QStringLiteral("Invoice Format"), QStringLiteral("Grand Total"),
       QStringLiteral("Device ID")});
  writer.setProgress(progress, entries.size());
  // Raised before use, so the first row is numbered 1. It follows the list order and has no tie to
  // any id in the entry.
  qint64 position = 0;
  for (const BillAuditEntry& entry : entries) {
    // The 12 values follow the order of the headings above. A missing grand total is passed on as
    // absent rather than as zero, so entries that concern no amount don't look like bills of 0.00.
    writer.addRow(
        WorkbookCells{QString::number(++position), ExcelHelper::formatDate(entry.createdAt, true), entry.action,
                      entry.description, entry.userDisplayName, workbookInteger(entry.userId), entry.entityType,
                      workbookInteger(entry.entityId), entry.invoiceNumber, entry.invoiceFormat,
                      entry.grandTotal ? std::optional<QString>(ExcelHelper::amount(*entry.grandTotal)) : std::nullopt,
                      entry.deviceId});
  }
  writer.finish();
}

// Passes no title lines. The cells are built by the helpers at the top instead of addRow, because
// here the column decides whether a value may become a number, not the look of the value.
void writeSchedulesXlsx(const QString& path, const QList<ScheduleRowModel>& rows, const ExcelProgress& progress) {
  ExcelHelper::Writer writer(path, QStringLiteral("Schedule 5"), {},
                             {QStringLiteral("SN"),
                              QStringLiteral("Fiscal Year"),
                              QStringLiteral("Bill No"),
                              QStringLiteral("Bill Date"),
                              QStringLiteral("Bill Date (BS)"),
                              QStringLiteral("Customer Name"),
                              QStringLiteral("Customer PAN"),
                              QStringLiteral("Amount"),
                              QStringLiteral("Discount"),
                              QStringLiteral("Taxable Amount"),
                              QStringLiteral("Tax Amount"),
                              QStringLiteral("Total Amount"),
                              QStringLiteral("Sync IRD"),
                              QStringLiteral("Printed"),
                              QStringLiteral("Entered By"),
                              QStringLiteral("Entered By ID"),
                              QStringLiteral("Printed By"),
                              QStringLiteral("Printed By ID"),
                              QStringLiteral("Payment Method"),
                              QStringLiteral("Reprint"),
                              QStringLiteral("Is Active"),
                              QStringLiteral("Printed Time"),
                              QStringLiteral("Is Realtime"),
                              QStringLiteral("VAT Refund"),
                              QStringLiteral("Transaction ID")});
  writer.setProgress(progress, rows.size());
  qint64 position = 0;
  for (const ScheduleRowModel& row : rows) {
    // The 25 cells follow the headings one for one. Dates are kept as text like the bill number
    // and PAN. An absent reprint count is written as 0, while an absent user id goes through
    // workbookInteger and stays absent.
    writer.addCells(QList<ExcelCell>{
        scheduleTypedCell(QString::number(++position)),
        scheduleTextCell(row.fiscalYear),
        scheduleTextCell(row.billNo),
        scheduleTextCell(ExcelHelper::formatDate(row.billDate, false)),
        scheduleTextCell(row.billDateBs),
        scheduleTextCell(row.customerName),
        scheduleTextCell(row.customerPan),
        scheduleAmountCell(row.amount),
        scheduleAmountCell(row.discount),
        scheduleAmountCell(row.taxableAmount),
        scheduleAmountCell(row.taxAmount),
        scheduleAmountCell(row.totalAmount),
        scheduleTextCell(ExcelHelper::yesNo(row.syncWithIrd)),
        scheduleTextCell(ExcelHelper::yesNo(row.isBillPrinted)),
        scheduleTextCell(row.enteredBy),
        scheduleTypedCell(workbookInteger(row.enteredById)),
        scheduleTextCell(row.printedBy),
        scheduleTypedCell(workbookInteger(row.printedById)),
        scheduleTextCell(row.paymentMethod),
        scheduleTypedCell(QString::number(row.reprintCount.value_or(0))),
        scheduleTextCell(ExcelHelper::yesNo(row.isBillActive)),
        scheduleTextCell(ExcelHelper::formatDate(row.printedTime, true)),
        scheduleTextCell(ExcelHelper::yesNo(row.isRealtime)),
        scheduleAmountCell(row.vatRefundAmount),
        scheduleTextCell(row.transactionId),
    });
  }
  writer.finish();
}

// The lambda can capture by reference because the bytes it produces are the return value, so the
// list outlives its use. No progress is passed, so the default empty one applies.
QByteArray billsToXlsx(const QList<BillSummaryModel>& bills, const QString& fiscalYear) {
  return ExcelHelper::workbookBytes([&](const QString& path) { writeBillsXlsx(path, bills, fiscalYear); });
}

QByteArray activityLogsToXlsx(const QList<BillAuditEntry>& entries, const QString& fiscalYear) {
  return ExcelHelper::workbookBytes([&](const QString& path) { writeActivityLogsXlsx(path, entries, fiscalYear); });
}

// Takes no fiscal year, since the schedule carries it in a column of every row instead of in a
// title.
QByteArray schedulesToXlsx(const QList<ScheduleRowModel>& rows) {
  return ExcelHelper::workbookBytes([&](const QString& path) { writeSchedulesXlsx(path, rows); });
}

}  // namespace velto
