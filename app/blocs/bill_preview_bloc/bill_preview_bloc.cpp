#include "blocs/bill_preview_bloc/bill_preview_bloc.h"

#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "models/bill_model/bill_model.h"
#include "repositories/bill_print_repo/bill_print_repo.h"

#include <QPointer>

namespace velto {

BillPreviewBloc::BillPreviewBloc(BillPrintRecorder& recorder,
                                 IrdBillPrinterService::CachedBranchReader readCachedBranch, QObject* parent)
    : Bloc(BillPreviewInitial{}, parent), m_recorder(recorder), m_readCachedBranch(std::move(readCachedBranch)) {
  on<PrintBillRequested>(&BillPreviewBloc::onPrintBillRequested);
}

BillPreviewViewModel BillPreviewBloc::withServerAnswer(BillPreviewViewModel current, const BillModel& answer) {
  current.reprintCount = answer.reprintCount;
  current.isOriginalPrinted = answer.isOriginalPrinted;
  if (answer.qrPayload) {
    current.qrPayload = answer.qrPayload->offlineText;
  }
  if (answer.qrImageBase64) {
    current.qrImageBase64 = answer.qrImageBase64;
  }
  if (answer.cbmsSynced) {
    current.cbmsSyncState = QStringLiteral("Synced");
  }
  return current;
}

QCoro::Task<> BillPreviewBloc::onPrintBillRequested(PrintBillRequested event) {
  QPointer self(this);
  BillPrintRecorder& recorder = m_recorder;
  const IrdBillPrinterService::CachedBranchReader readCachedBranch = m_readCachedBranch;
  emit(BillPreviewLoading{});

  // Lay the invoice out first: a bill the printer cannot print is not recorded as printed.
  QString branchName;
  if (readCachedBranch) {
    try {
      branchName = IrdBillPrinterService::branchNameFromCache(co_await readCachedBranch());
    } catch (...) {
      branchName.clear();
    }
    if (!self) {
      co_return;
    }
  }
  try {
    const QString header = branchName.isEmpty() ? event.currentBill.sellerName : branchName;
    (void)IrdBillPrinterService::buildInvoice(event.currentBill, header, Clock::current().now());
  } catch (...) {
    emit(BillPreviewError{ErrorHandler::formatPrinterError(std::current_exception())});
    emit(BillPreviewInitial{});
    co_return;
  }

  BillPreviewViewModel updated = event.currentBill;
  try {
    if (!event.currentBill.isCancelled) {
      BillModel answer;
      if (event.currentBill.isOriginalPrinted) {
        answer = co_await recorder.reprintBill(event.currentBill.billId);
      } else {
        answer = co_await recorder.recordBillPrint(event.currentBill.billId);
      }
      if (!self) {
        co_return;
      }
      updated = withServerAnswer(std::move(updated), answer);
    }
  } catch (...) {
    if (self) {
      emit(BillPreviewError{ErrorHandler::formatError(std::current_exception(), kFallback)});
      emit(BillPreviewInitial{});
    }
    co_return;
  }
  emit(BillPreviewSuccess{std::move(updated), std::move(event.printer)});
  emit(BillPreviewInitial{});
}

}  // namespace velto
