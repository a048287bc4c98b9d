#pragma once

#include "blocs/bill_preview_bloc/bill_preview_event.h"
#include "blocs/bill_preview_bloc/bill_preview_state.h"
#include "core/bloc/bloc.h"
#include "core/services/ird_bill_printer_service.h"

namespace velto {

class BillPrintRecorder;
struct BillModel;

// The bill preview's own state holder: records a print of the bill on the server (the original
// once, a counted copy after that, nothing for a cancelled bill) and hands the updated bill to the
// screen, which prints it. The invoice is laid out in memory first: a bill that cannot be laid out
// is reported and its print is not recorded.
class BillPreviewBloc : public Bloc<BillPreviewEvent, BillPreviewState> {
 public:
  static inline const QString kFallback = QStringLiteral("Unable to generate the bill preview. Please try again.");

  // `readCachedBranch` gives the branch whose name heads the invoice (as the printer reads it).
  BillPreviewBloc(BillPrintRecorder& recorder, IrdBillPrinterService::CachedBranchReader readCachedBranch,
                  QObject* parent = nullptr);

  // `current` with the print counters, QR data and CBMS state of the server's answer.
  static BillPreviewViewModel withServerAnswer(BillPreviewViewModel current, const BillModel& answer);

 private:
  QCoro::Task<> onPrintBillRequested(PrintBillRequested event);

  BillPrintRecorder& m_recorder;
  IrdBillPrinterService::CachedBranchReader m_readCachedBranch;
};

}  // namespace velto
