#pragma once

#include "models/activity_log_model/activity_log_model.h"
#include "models/bill_model/bill_summary_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velto {

// The workbooks of the exported lists (each one sheet with a bold header row, cells typed by
// ExcelHelper::buildCellValue).

// "Sales Invoice": the title "Bills List Report", "Fiscal Year: …" when a fiscal year is given, and
// one row of 18 columns per bill.
QByteArray billsToXlsx(const QList<BillSummaryModel>& bills, const QString& fiscalYear);

// "Activity Log": "Fiscal Year: …" when a fiscal year is given, and one row of 12 columns per entry.
QByteArray activityLogsToXlsx(const QList<BillAuditEntry>& entries, const QString& fiscalYear);

}  // namespace velto
