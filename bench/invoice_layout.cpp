/*
 * Builds one fixed bill in memory, passes it to IrdBillPrinterService::buildInvoice again and
 * again, and prints statistics on the time per call. The bill and the print time are made once in
 * main and shared by the untimed warm-up and the timed loop, so the input stays the same
 * throughout. Each timed call adds one sample in microseconds. The samples must be sorted before
 * the median, p95 and minimum are read by position.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

// Time to lay out one 30-line tax invoice as ESC/POS bytes, and its size.
// Usage: bench_invoice_layout [iterations]   (default 2000). Run it from a Release build.

#include "core/services/ird_bill_printer_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {

BillPreviewViewModel thirtyLineBill() {
  BillPreviewViewModel bill;
  bill.billId = 1;
  bill.invoiceNumber = QStringLiteral("INV-2082-004211");
  bill.invoiceDateBs = QStringLiteral("2082-08-28");
  bill.invoiceDateAd = QStringLiteral("2026-12-14");
  bill.transactionDate = QStringLiteral("2026-12-14T11:45:00");
  bill.sellerPan = QStringLiteral("601234567");
  bill.sellerName = QStringLiteral("Himal Cafe");
  bill.sellerAddress = QStringLiteral("Thamel, Kathmandu");
  bill.sellerPhone = QStringLiteral("01-4410000");
  bill.buyerName = QStringLiteral("Everest Traders Pvt. Ltd.");
  bill.buyerPan = QStringLiteral("302211445");
  bill.issuedBy = QStringLiteral("Sita Sharma");
  bill.qrPayload = QStringLiteral("601234567|INV-2082-004211|2082-08-28|24860.00|2860.00");
  bill.cbmsSyncState = QStringLiteral("Synced");
  bill.isRealtime = true;
  bill.paymentMethod = QStringLiteral("Card");
  bill.invoiceType = InvoiceType::standardVat;
  bill.tableName = QStringLiteral("T4");
  double total = 0;
  for (int i = 1; i <= 30; ++i) {
    const double rate = 120.0 + 35.5 * i;
    const double quantity = 1 + i % 4;
    bill.lines.append(BillLinePreviewViewModel{
        QStringLiteral("Menu item number %1 special").arg(i),
        i % 3 == 0 ? std::optional<QString>(QStringLiteral("Large")) : std::nullopt, quantity, rate, rate * quantity});
    total += rate * quantity;
  }
  // Line amounts include the 13% tax, so it is taken out of the discounted total: 50,038 - 100 =
  // 49,938 payable, of which about 44,192.92 is taxable and 5,745.08 is tax.
  bill.summary = BillSummaryViewModel{.subtotal = total,
                                      .discountAmount = 100,
                                      .taxableAmount = (total - 100) / 1.13,
                                      .taxRate = 13,
                                      .taxAmount = (total - 100) - (total - 100) / 1.13,
                                      .totalAmountPayable = total - 100};
  return bill;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // At least one run, even for 0 or text that is not a number, because the statistics below index
  // into a non-empty vector.
  const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
  const BillPreviewViewModel bill = thirtyLineBill();
  const QDateTime printedAt = QDateTime::currentDateTimeUtc();

  qsizetype size = 0;
  for (int i = 0; i < 50; ++i) {  // warm-up
    size = IrdBillPrinterService::buildInvoice(bill, bill.sellerName, printedAt).size();
  }
  std::vector<double> micros;
  micros.reserve(iterations);
  QElapsedTimer timer;
  for (int i = 0; i < iterations; ++i) {
    timer.start();
    const QByteArray bytes = IrdBillPrinterService::buildInvoice(bill, bill.sellerName, printedAt);
    // The clock is read before the sample is stored, so neither the append nor freeing the bytes
    // is counted.
    micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    size = std::max(size, bytes.size());
  }
  std::sort(micros.begin(), micros.end());
  double sum = 0;
  for (double value : micros) {
    sum += value;
  }
  std::printf(
      "invoice layout, 30 lines: median %.1f us, mean %.1f us, p95 %.1f us, min %.1f us over %d runs; %lld bytes\n",
      micros[micros.size() / 2], sum / static_cast<double>(micros.size()), micros[micros.size() * 95 / 100],
      micros.front(), iterations, static_cast<long long>(size));
  return 0;
}
