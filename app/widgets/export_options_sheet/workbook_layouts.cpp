#include "widgets/export_options_sheet/workbook_layouts.h"

#include "core/utils/export/excel_helper.h"

namespace velto {

namespace {
using WorkbookCells = QList<std::optional<QString>>;

std::optional<QString> workbookInteger(std::optional<qint64> value) {
  return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}
}  // namespace

QByteArray billsToXlsx(const QList<BillSummaryModel>& bills, const QString& fiscalYear) {
  QStringList titles{QStringLiteral("Bills List Report")};
  if (!fiscalYear.isEmpty()) {
    titles.append(QStringLiteral("Fiscal Year: ") + fiscalYear);
  }
  ExcelHelper::Writer writer(
      QStringLiteral("Sales Invoice"), titles,
      {QStringLiteral("ID"), QStringLiteral("Invoice No"), QStringLiteral("Bill Date (BS)"),
       QStringLiteral("Bill Date (AD)"), QStringLiteral("Customer"), QStringLiteral("PAN"), QStringLiteral("Subtotal"),
       QStringLiteral("Discount"), QStringLiteral("Taxable"), QStringLiteral("VAT"), QStringLiteral("Total"),
       QStringLiteral("Status"), QStringLiteral("Type"), QStringLiteral("Format"), QStringLiteral("Credit Note"),
       QStringLiteral("Sync IRD"), QStringLiteral("Created By"), QStringLiteral("Created At")});
  for (const BillSummaryModel& bill : bills) {
    writer.addRow(WorkbookCells{QString::number(bill.id), bill.orderUuid, bill.invoiceDateBs,
                                ExcelHelper::formatDate(bill.invoiceDateAd, false), bill.customerName, bill.customerPan,
                                ExcelHelper::amount(bill.subtotal), ExcelHelper::amount(bill.discountAmount),
                                ExcelHelper::amount(bill.taxableAmount), ExcelHelper::amount(bill.vatAmount),
                                ExcelHelper::amount(bill.grandTotal), bill.status, bill.billType, bill.invoiceFormat,
                                ExcelHelper::yesNo(bill.isCreditNote), bill.syncStatus, bill.createdBy,
                                ExcelHelper::formatDate(bill.createdAt, true)});
  }
  return writer.finish();
}

QByteArray activityLogsToXlsx(const QList<BillAuditEntry>& entries, const QString& fiscalYear) {
  QStringList titles;
  if (!fiscalYear.isEmpty()) {
    titles.append(QStringLiteral("Fiscal Year: ") + fiscalYear);
  }
  ExcelHelper::Writer writer(
      QStringLiteral("Activity Log"), titles,
      {QStringLiteral("SN"), QStringLiteral("Date & Time"), QStringLiteral("Action"), QStringLiteral("Description"),
       QStringLiteral("User"), QStringLiteral("User ID"), QStringLiteral("Entity Type"), QStringLiteral("Entity ID"),
       QStringLiteral("Order No"), QStringLiteral("Invoice Format"), QStringLiteral("Grand Total"),
       QStringLiteral("Device ID")});
  qint64 position = 0;
  for (const BillAuditEntry& entry : entries) {
    writer.addRow(
        WorkbookCells{QString::number(++position), ExcelHelper::formatDate(entry.createdAt, true), entry.action,
                      entry.description, entry.userDisplayName, workbookInteger(entry.userId), entry.entityType,
                      workbookInteger(entry.entityId), entry.invoiceNumber, entry.invoiceFormat,
                      entry.grandTotal ? std::optional<QString>(ExcelHelper::amount(*entry.grandTotal)) : std::nullopt,
                      entry.deviceId});
  }
  return writer.finish();
}

}  // namespace velto
