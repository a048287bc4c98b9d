#include "blocs/export_bloc/bulk_export_hand_over.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/export_bloc/export_bloc.h"
#include "core/utils/app_exception.h"

#include <QPointer>

namespace velto {

std::function<void(const BulkExportRequest&)> bulkExportHandOver(BranchBloc& branches, ExportBloc& exports) {
  QPointer<BranchBloc> branchHolder(&branches);
  QPointer<ExportBloc> exportHolder(&exports);
  return [branchHolder, exportHolder](const BulkExportRequest& request) {
    const std::optional<qint64> branch = branchHolder ? branchHolder->selectedBranchId() : std::nullopt;
    if (!branch || !exportHolder) {
      throw AppException(QStringLiteral("No branch selected"));
    }
    StartExport event;
    event.fileName = request.fileName;
    event.reportType = request.reportType;
    event.branchId = *branch;
    event.fiscalYear = request.fiscalYear;
    event.email = request.email;
    event.adjustmentType = request.adjustmentType;
    event.dateFrom = request.dateFrom;
    event.dateTo = request.dateTo;
    exportHolder->add(event);
  };
}

}  // namespace velto
