#pragma once

#include "models/activity_log_model/activity_log_model.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/schedule_row_model/schedule_row_model.h"

#include "core/utils/export/excel_helper.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velto {

// The workbooks of the exported lists (each one sheet with a bold header row, cells typed by
// ExcelHelper::buildCellValue). Each is written straight to a file by write…Xlsx (on any thread,
// telling `progress` how far it has come) or given as bytes by …ToXlsx.

// "Sales Invoice": the title "Bills List Report", "Fiscal Year: …" when a fiscal year is given, and
// one row of 18 columns per bill.
void writeBillsXlsx(const QString& path, const QList<BillSummaryModel>& bills, const QString& fiscalYear,
                    const ExcelProgress& progress = {});
QByteArray billsToXlsx(const QList<BillSummaryModel>& bills, const QString& fiscalYear);

// "Activity Log": "Fiscal Year: …" when a fiscal year is given, and one row of 12 columns per entry.
void writeActivityLogsXlsx(const QString& path, const QList<BillAuditEntry>& entries, const QString& fiscalYear,
                           const ExcelProgress& progress = {});
QByteArray activityLogsToXlsx(const QList<BillAuditEntry>& entries, const QString& fiscalYear);

// "Schedule 5": the Annex 5 schedule, one row of 25 columns per record in list order. Numbers that
// name something (bill number, PAN, transaction) stay text; amounts have two decimals (absent: 0.00).
void writeSchedulesXlsx(const QString& path, const QList<ScheduleRowModel>& rows, const ExcelProgress& progress = {});
QByteArray schedulesToXlsx(const QList<ScheduleRowModel>& rows);

}  // namespace velto
