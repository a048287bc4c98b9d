// Writes the "Sales Invoice" workbook of a sales register of 100,000 bills (and of 10,000 for
// comparison) and prints the time taken and the memory the writing added on top of the bills
// themselves: the peak resident size while writing less the resident size before (Linux: the peak is
// reset through /proc/self/clear_refs). The workbook is streamed to disk row by row, so that figure
// should not grow with the number of rows.
#include "widgets/export_options_sheet/workbook_layouts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace velto;

namespace {

qint64 statusKilobytes(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return -1;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) {
      return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    }
  }
  return -1;
}

void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) {
    clear.write("5");
  }
}

QList<BillSummaryModel> registerOf(int rows) {
  QList<BillSummaryModel> bills;
  bills.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    BillSummaryModel bill;
    bill.id = 100000 + i;
    bill.orderUuid = QStringLiteral("3f1c2a9e-5b7d-4c1e-9a8b-%1").arg(i, 12, 10, QLatin1Char('0'));
    bill.invoiceDateBs = QStringLiteral("2081-09-%1").arg(1 + i % 29, 2, 10, QLatin1Char('0'));
    bill.invoiceDateAd = QStringLiteral("2025-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    bill.customerName = QStringLiteral("Customer %1").arg(i % 500);
    bill.customerPan = i % 3 == 0 ? QStringLiteral("0%1").arg(10000000 + i % 9999999) : QStringLiteral("60%1").arg(i);
    bill.subtotal = 1000 + (i % 997) * 1.25;
    bill.discountAmount = (i % 7) * 2.5;
    bill.taxableAmount = bill.subtotal - bill.discountAmount;
    bill.vatAmount = bill.taxableAmount * 0.13;
    bill.grandTotal = bill.taxableAmount + bill.vatAmount;
    bill.status = QStringLiteral("issued");
    bill.billType = QStringLiteral("vat");
    bill.invoiceFormat = QStringLiteral("abbreviated");
    bill.isCreditNote = i % 50 == 0;
    bill.syncStatus = QStringLiteral("synced");
    bill.createdBy = QStringLiteral("4");
    bill.createdAt = QStringLiteral("2025-01-05T09:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0'));
    bills.append(bill);
  }
  return bills;
}

void measure(int rows) {
  const QList<BillSummaryModel> bills = registerOf(rows);
  const qint64 before = statusKilobytes("VmRSS:");
  resetPeak();
  QElapsedTimer timer;
  timer.start();
  const QByteArray bytes = billsToXlsx(bills, QStringLiteral("2081-82"));
  const qint64 elapsed = timer.elapsed();
  const qint64 peak = statusKilobytes("VmHWM:");
  std::printf(
      "sales register workbook, %7d rows: %6lld ms, %6.1f MB written, peak memory %7.1f MB (%6.1f MB above "
      "the bills)\n",
      rows, static_cast<long long>(elapsed), bytes.size() / 1048576.0, peak / 1024.0, (peak - before) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  measure(10000);
  measure(100000);
  return 0;
}
