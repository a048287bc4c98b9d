#pragma once

#include "core/services/ird_bill_printer_service.h"
#include "models/branch_model/branch_model.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <optional>

class QPushButton;
class QWidget;

namespace velto {

struct AppContext;
class PrinterStorageService;

// What the printing screens need of the application: the saved printers, the plugin channels
// (raw printer jobs and the list of installed printers; none when no plugin host is present) and
// the cached current branch.
struct PrintingContext {
  PrinterStorageService& printers;
  engine::Messenger* messenger = nullptr;
  IrdBillPrinterService::CachedBranchReader readCachedBranch;

  static PrintingContext from(AppContext& context);
  // The cached branch as a record; none when nothing usable is cached.
  static QCoro::Task<std::optional<BranchModel>> loadBranch(IrdBillPrinterService::CachedBranchReader reader);
};

namespace printing {

// The title row of a printing page: a back button, the title and room for actions at the right.
QWidget* pageTitleBar(const QString& title, QPushButton** back, QWidget* parent);

}  // namespace printing

}  // namespace velto
