#pragma once

#include "core/bloc/bloc_text.h"
#include "enums/export_report_type.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Ask the server to e-mail the full report of a fiscal year.
struct StartExport {
  QString fileName;  // a label of the request, given back in the success state; never sent
  ExportReportType reportType = ExportReportType::billList;
  qint64 branchId = 0;
  QString fiscalYear;
  QString email;
  std::optional<QString> adjustmentType;
  std::optional<QString> dateFrom;
  std::optional<QString> dateTo;
  std::optional<QString> invoiceFormat;
  std::optional<QString> sortDirection;
  std::optional<QString> status;

  bool operator==(const StartExport&) const = default;
  QString toString() const {
    return textForm("ExportEvent.startExport", {{"fileName", fileName},
                                                {"reportType", velto::toString(reportType)},
                                                {"branchId", branchId},
                                                {"fiscalYear", fiscalYear},
                                                {"email", email},
                                                {"adjustmentType", adjustmentType},
                                                {"dateFrom", dateFrom},
                                                {"dateTo", dateTo},
                                                {"invoiceFormat", invoiceFormat},
                                                {"sortDirection", sortDirection},
                                                {"status", status}});
  }
};

using ExportEvent = std::variant<StartExport>;

inline QString toString(const ExportEvent& value) { return alternativeText(value); }

// The GraphQL input of "ExportReport": the request's keys in order, entries that are null or empty
// text left out (so "invoiceFormat", "sortDirection" and "status" are never sent), and the export's
// idempotency key when one is given.
QJsonObject exportReportInput(const StartExport& request, const QString& idempotencyKey = {});

}  // namespace velto
