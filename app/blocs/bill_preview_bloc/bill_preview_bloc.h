#pragma once

#include "blocs/bill_preview_bloc/bill_preview_event.h"
#include "blocs/bill_preview_bloc/bill_preview_state.h"
#include "core/bloc/bloc.h"
#include "core/services/ird_bill_printer_service.h"
#include "core/utils/await_guard.h"

namespace velto {

class BillPrintRecorder;
struct BillModel;

// The bill preview's own state holder: lays the invoice out once, prints it, and only once the
// whole job has been written to the printer records the print on the server (the original once, a
// counted copy after that, nothing for a cancelled bill); the updated bill goes to the screen. A
// bill that cannot be laid out, or a print that fails, is reported and nothing is recorded.
class BillPreviewBloc : public Bloc<BillPreviewEvent, BillPreviewState> {
 public:
  static inline const QString kFallback = QStringLiteral("Unable to generate the bill preview. Please try again.");
  static inline const QString kNotRecorded = QStringLiteral("The bill was printed, but the print was not recorded: ");

  // `readCachedBranch` gives the branch whose name heads the invoice; `messenger` carries the raw
  // print jobs of a USB printer.
  BillPreviewBloc(BillPrintRecorder& recorder, IrdBillPrinterService::CachedBranchReader readCachedBranch,
                  engine::Messenger* messenger, QObject* parent = nullptr);

  // `current` with the print counters, QR data and CBMS state of the server's answer.
  static BillPreviewViewModel withServerAnswer(BillPreviewViewModel current, const BillModel& answer);

 private:
  QCoro::Task<> onPrintBillRequested(PrintBillRequested event);

  BillPrintRecorder& m_recorder;
  IrdBillPrinterService::CachedBranchReader m_readCachedBranch;
  engine::Messenger* m_messenger;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
