/*
 * Names the report kinds of a bulk export and gives each two texts: a wire form for the server and
 * a qualified name of the value. Each text comes from its own switch, so a new kind needs a case
 * in both.
 */
#pragma once

#include <QString>

namespace velto {

// The kind of report a bulk export asks the server for.
enum class ExportReportType { billList, activityLog, schedule5 };

// "BILL_LIST", "ACTIVITY_LOG", "SCHEDULE_5".
inline QString exportReportTypeWire(ExportReportType type) {
  switch (type) {
    case ExportReportType::billList:
      return QStringLiteral("BILL_LIST");
    case ExportReportType::activityLog:
      return QStringLiteral("ACTIVITY_LOG");
    case ExportReportType::schedule5:
      return QStringLiteral("SCHEDULE_5");
  }
  // Reached by a value outside the enumeration, which gives a null string. Having no default case
  // lets the compiler warn when a kind is left out.
  return QString();
}

// "ExportReportType.billList".
inline QString toString(ExportReportType type) {
  switch (type) {
    case ExportReportType::billList:
      return QStringLiteral("ExportReportType.billList");
    case ExportReportType::activityLog:
      return QStringLiteral("ExportReportType.activityLog");
    case ExportReportType::schedule5:
      return QStringLiteral("ExportReportType.schedule5");
  }
  return QString();
}

}  // namespace velto
