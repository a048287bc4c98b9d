#pragma once

#include "enums/export_report_type.h"

#include <QString>

#include <optional>

namespace velto {

// What a bulk export asks the server for, as the export dialog gives it; the branch is added by
// whoever sends it.
struct BulkExportRequest {
  QString fileName;  // the base file name and "_bulk_export"
  ExportReportType reportType = ExportReportType::billList;
  QString fiscalYear;
  QString email;
  std::optional<QString> adjustmentType;
  std::optional<QString> dateFrom;
  std::optional<QString> dateTo;

  bool operator==(const BulkExportRequest&) const = default;
};

}  // namespace velto
