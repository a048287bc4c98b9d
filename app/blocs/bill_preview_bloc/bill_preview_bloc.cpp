#include "blocs/bill_preview_bloc/bill_preview_bloc.h"

#include "core/logging/log_categories.h"
#include "core/services/bill_print_recorder.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "models/bill_model/bill_model.h"

#include <QPointer>

#include <exception>

namespace velto {

BillPreviewBloc::BillPreviewBloc(BillPrintRecorder& recorder,
                                 IrdBillPrinterService::CachedBranchReader readCachedBranch,
                                 engine::Messenger* messenger, QObject* parent)
    : Bloc(BillPreviewInitial{}, parent),
      m_recorder(recorder),
      m_readCachedBranch(std::move(readCachedBranch)),
      m_messenger(messenger) {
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
  const AwaitGuard guard = m_awaits.guard();
  BillPrintRecorder& recorder = m_recorder;
  const IrdBillPrinterService::CachedBranchReader readCachedBranch = m_readCachedBranch;
  engine::Messenger* const messenger = m_messenger;
  emit(BillPreviewLoading{});

  QString branchName;
  if (readCachedBranch) {
    try {
      branchName = IrdBillPrinterService::branchNameFromCache(co_await readCachedBranch());
    } catch (const std::exception& error) {
      qCInfo(lcPrinter).noquote() << "the cached branch could not be read; the seller's name heads the invoice:"
                                  << ErrorHandler::forLog(error);
      branchName.clear();
    }
    if (!guard) {
      co_return;
    }
  }
  // The paper is what this print makes: the original, or the next counted copy.
  const bool records = !event.currentBill.isCancelled;
  BillPreviewViewModel printed = event.currentBill;
  if (records && printed.isOriginalPrinted) {
    printed.reprintCount += 1;
  }
  // Laid out once, before anything is sent: a bill the printer cannot print is not printed at all.
  QByteArray bytes;
  try {
    const QString header = branchName.isEmpty() ? printed.sellerName : branchName;
    bytes = IrdBillPrinterService::buildInvoice(printed, header, Clock::current().now());
  } catch (const std::exception& error) {
    emit(BillPreviewError{ErrorHandler::formatPrinterError(error)});
    emit(BillPreviewInitial{});
    co_return;
  }
  PrintDelivery delivery = PrintDelivery::confirmed;
  try {
    delivery = co_await IrdBillPrinterService::sendInvoice(messenger, event.printer, bytes);
  } catch (const std::exception& error) {
    if (guard) {
      emit(BillPreviewError{ErrorHandler::formatPrinterError(error)});
      emit(BillPreviewInitial{});
    }
    co_return;
  }
  if (!guard) {
    co_return;
  }

  // The whole job reached the printer: now it counts. A job the printer cannot confirm counts too
  // (it may well be on paper: printing it again is a copy), and is reported as not confirmed.
  BillPreviewViewModel updated = event.currentBill;
  if (records) {
    std::exception_ptr failure;
    try {
      BillModel answer;
      if (event.currentBill.isOriginalPrinted) {
        answer = co_await recorder.reprintBill(event.currentBill.billId);
      } else {
        answer = co_await recorder.recordBillPrint(event.currentBill.billId);
      }
      if (!guard) {
        co_return;
      }
      updated = withServerAnswer(std::move(updated), answer);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    if (failure) {
      // The record may have been made with its answer lost: the stored bill tells. Counted there,
      // this print is recorded; the next one is the copy that follows it.
      std::optional<BillModel> stored;
      try {
        stored = co_await recorder.getBill(event.currentBill.billId);
      } catch (const std::exception& error) {
        qCInfo(lcPrinter).noquote() << "the stored bill could not be read to see whether the print was counted:"
                                    << ErrorHandler::forLog(error);
        stored.reset();
      }
      if (!guard) {
        co_return;
      }
      const bool counted =
          stored && (event.currentBill.isOriginalPrinted ? stored->reprintCount > event.currentBill.reprintCount
                                                         : stored->isOriginalPrinted);
      if (!counted) {
        emit(BillPreviewError{kNotRecorded + ErrorHandler::formatError(failure, kFallback)});
        emit(BillPreviewInitial{});
        co_return;
      }
      updated = withServerAnswer(std::move(updated), *stored);
    }
  }
  emit(BillPreviewSuccess{std::move(updated), std::move(event.printer), delivery == PrintDelivery::confirmed});
  emit(BillPreviewInitial{});
}

}  // namespace velto
