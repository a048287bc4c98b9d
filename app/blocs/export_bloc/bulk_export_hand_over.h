#pragma once

#include "models/report_model/bulk_export_request.h"

#include <functional>

namespace velto {

class BranchBloc;
class ExportBloc;

// The export dialog's bulk export handed over to `exports` for the branch selected at the moment it
// is sent (not when the dialog opened). Throws "No branch selected" when none is selected then, or
// once either state holder is gone, so the dialog reports the refusal.
std::function<void(const BulkExportRequest&)> bulkExportHandOver(BranchBloc& branches, ExportBloc& exports);

}  // namespace velto
