#pragma once

#include "core/services/escpos/escpos_generator.h"
#include "core/services/escpos/printer_transport.h"
#include "engine/messenger.h"
#include "models/bill_model/checkout_models.h"
#include "models/printer_model/printer_model.h"

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace velto {

// Lays a bill document out as the ESC/POS tax invoice for 80 mm paper and sends it to a printer.
// Holds no state: the bill preview creates one for each print. Recording the print on the server
// is the preview's business, done once the job has reached the printer.
class IrdBillPrinterService {
 public:
  // Reads the cached current branch (StorageService.getCachedBranch: the JSON of the branch, or
  // nothing). Its failures are ignored.
  using CachedBranchReader = std::function<QCoro::Task<std::optional<QString>>()>;

  static inline const QString kJobName = QStringLiteral("Velto Invoice");

  IrdBillPrinterService(engine::Messenger* messenger, CachedBranchReader readCachedBranch);

  // Builds the whole byte stream, then sends it (TCP with a 15 s connect time-out, or a raw job to
  // the Windows default printer). Fails with the underlying error: layout (escpos::EscPosError),
  // connection (PrinterError) or plugin (engine::ChannelError, PrinterError).
  // Answers whether the printer confirmed the job (PrintDelivery).
  QCoro::Task<PrintDelivery> printBill(PrinterModel printer, BillPreviewViewModel bill);

  // Sends an invoice laid out by buildInvoice() as printBill() does. Completes once the whole job has
  // been written to the printer; fails as printBill() does.
  static QCoro::Task<PrintDelivery> sendInvoice(engine::Messenger* messenger, PrinterModel printer, QByteArray bytes);

  // The invoice's bytes. `headerName` heads the invoice (the branch's name, else the seller's);
  // `printedAt` is the instant printed at the bottom, in Nepal local time.
  static QByteArray buildInvoice(const BillPreviewViewModel& bill, const QString& headerName,
                                 const QDateTime& printedAt);

  // The branch name of the cached branch's JSON, or an empty text when there is none.
  static QString branchNameFromCache(const std::optional<QString>& cachedBranchJson);

 private:
  static void generateSummaryBytes(escpos::Generator& generator, const BillPreviewViewModel& bill);
  static void summaryRow(escpos::Generator& generator, const QString& label, double amount, bool bold = false);

  engine::Messenger* m_messenger;
  CachedBranchReader m_readCachedBranch;
};

}  // namespace velto
