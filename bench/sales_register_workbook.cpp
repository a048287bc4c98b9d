// Writes the "Sales Invoice" workbook of a sales register the way an export does (straight into a
// new file of a folder, ExportHelper::writeFileTo with writeBillsXlsx) and, in turn with it, the
// same cells through the workbook library alone (its constant-memory mode, every cell converted to
// the library's UTF-8 text or number before the clock starts). Each run is a process of its own, so
// that its memory figure starts from a fresh heap: the peak resident size while writing (reset
// through /proc/self/clear_refs) less the resident size before, with the bills (or the library's
// cells) already in memory and the process's one-time set-up (the zone database, the date and
// number forms) done in both.
//
//   bench_sales_register_workbook [rows [runs]]     default 100,000 rows, 5 runs of each, alternated
//   bench_sales_register_workbook window <rows>     the export on a worker thread, the window's
//                                                   thread ticking beside it
#include "core/utils/export/excel_helper.h"
#include "core/utils/export/export_helper.h"
#include "widgets/export_options_sheet/workbook_layouts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace velto;

namespace {

// Finds the first line of the status file that begins with `key` and returns the number after it.
// The key must carry its colon: with "VmRSS:", a line "VmRSS:  81234 kB" is cut after the key,
// trimmed to "81234 kB" and split at the space, which gives 81234. Returns -1 when the file does
// not open or no line matches.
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

// Writing "5" sets the kernel's high-water mark (VmHWM) back to the present resident size, so that
// a higher peak from building the bills or cells does not count as the writing's. If the file does
// not open, the old peak silently stays.
void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) {
    clear.write("5");
  }
}

// Everything is derived from the row index and nothing is random, so the "ours" and "library"
// processes, each building its own list, get equal data for equal `rows`.
QList<BillSummaryModel> registerOf(int rows) {
  QList<BillSummaryModel> bills;
  bills.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    BillSummaryModel bill;
    bill.id = 100000 + i;
    // The index is padded to 12 digits (42 gives 000000000042), so each row has a text of its own
    // and all are equally long.
    bill.orderUuid = QStringLiteral("3f1c2a9e-5b7d-4c1e-9a8b-%1").arg(i, 12, 10, QLatin1Char('0'));
    // The day runs from 01 to 29: row 30 gives 30 % 29 = 1, hence 02. The AD date below stops at
    // 28, so every day exists in its month.
    bill.invoiceDateBs = QStringLiteral("2081-09-%1").arg(1 + i % 29, 2, 10, QLatin1Char('0'));
    bill.invoiceDateAd = QStringLiteral("2025-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    bill.customerName = QStringLiteral("Customer %1").arg(i % 500);
    // Every third row gets a number with a leading zero (row 3: 010000003), the others "60" and
    // the index (row 4: 604), so the column mixes both forms.
    bill.customerPan = i % 3 == 0 ? QStringLiteral("0%1").arg(10000000 + i % 9999999) : QStringLiteral("60%1").arg(i);
    // The amounts follow from one another. Row 10: subtotal 1000 + 10 * 1.25 = 1012.50, discount 3
    // * 2.5 = 7.50, taxable 1005.00, VAT 130.65, total 1135.65.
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

// The order here must match the value list in libraryCellsOf, since headers and cells are paired
// by position alone. The list is built once and handed out by reference, so asking for it per
// column costs nothing.
const QStringList& registerHeaders() {
  static const QStringList headers{QStringLiteral("ID"),
                                   QStringLiteral("Invoice No"),
                                   QStringLiteral("Bill Date (BS)"),
                                   QStringLiteral("Bill Date (AD)"),
                                   QStringLiteral("Customer"),
                                   QStringLiteral("PAN"),
                                   QStringLiteral("Subtotal"),
                                   QStringLiteral("Discount"),
                                   QStringLiteral("Taxable"),
                                   QStringLiteral("VAT"),
                                   QStringLiteral("Total"),
                                   QStringLiteral("Status"),
                                   QStringLiteral("Type"),
                                   QStringLiteral("Format"),
                                   QStringLiteral("Credit Note"),
                                   QStringLiteral("Sync IRD"),
                                   QStringLiteral("Created By"),
                                   QStringLiteral("Created At")};
  return headers;
}

// `number` tells which of the other two members counts. The text is kept as std::string so that
// its c_str() goes to the library with no conversion inside the timed part.
struct LibraryCell {
  bool number = false;
  double value = 0;
  std::string text;
};

// The cells of the register as the library is given them (the same typing as the export's).
std::vector<std::vector<LibraryCell>> libraryCellsOf(const QList<BillSummaryModel>& bills) {
  std::vector<std::vector<LibraryCell>> rows;
  rows.reserve(static_cast<size_t>(bills.size()));
  for (const BillSummaryModel& bill : bills) {
    // One value per header, in the order of registerHeaders(); a column added or moved there has
    // to be added or moved here too.
    const QList<std::optional<QString>> values{QString::number(bill.id),
                                               bill.orderUuid,
                                               bill.invoiceDateBs,
                                               ExcelHelper::formatDate(bill.invoiceDateAd, false),
                                               bill.customerName,
                                               bill.customerPan,
                                               ExcelHelper::amount(bill.subtotal),
                                               ExcelHelper::amount(bill.discountAmount),
                                               ExcelHelper::amount(bill.taxableAmount),
                                               ExcelHelper::amount(bill.vatAmount),
                                               ExcelHelper::amount(bill.grandTotal),
                                               bill.status,
                                               bill.billType,
                                               bill.invoiceFormat,
                                               ExcelHelper::yesNo(bill.isCreditNote),
                                               bill.syncStatus,
                                               bill.createdBy,
                                               ExcelHelper::formatDate(bill.createdAt, true)};
    std::vector<LibraryCell> row;
    row.reserve(static_cast<size_t>(values.size()));
    for (const std::optional<QString>& value : values) {
      // The typing is left to the export's own helper instead of being decided again here;
      // whatever it does not class as text is passed on as a number.
      const ExcelCell cell = ExcelHelper::buildCellValue(value);
      row.push_back(cell.kind == ExcelCell::Kind::Text ? LibraryCell{false, 0, cell.text.toStdString()}
                                                       : LibraryCell{true, cell.number, {}});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void writeWithLibraryAlone(const std::string& path, const std::vector<std::vector<LibraryCell>>& rows) {
  lxw_workbook_options options{};
  // In this mode the library keeps only the current row in memory and writes it out when a later
  // one begins, so cells must be written row by row from the top; a cell for an earlier row would
  // be lost.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sales Invoice");
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  worksheet_write_string(sheet, 0, 0, "Bills List Report", nullptr);
  worksheet_write_string(sheet, 1, 0, "Fiscal Year: 2081-82", nullptr);
  for (qsizetype column = 0; column < registerHeaders().size(); ++column) {
    // The UTF-8 copy is a temporary that lives until the end of this statement, long enough for
    // the call that reads it.
    worksheet_write_string(sheet, 2, static_cast<lxw_col_t>(column), registerHeaders().at(column).toUtf8().constData(),
                           bold);
  }
  // Library rows count from 0: two title rows and the header take 0 to 2, so the first bill lands
  // on index 3, which a spreadsheet shows as row 4.
  lxw_row_t at = 3;
  for (const std::vector<LibraryCell>& row : rows) {
    for (size_t column = 0; column < row.size(); ++column) {
      const LibraryCell& cell = row[column];
      // An empty text matches neither branch and leaves its cell unwritten, but the column still
      // counts, so later cells keep their places.
      if (cell.number) {
        worksheet_write_number(sheet, at, static_cast<lxw_col_t>(column), cell.value, nullptr);
      } else if (!cell.text.empty()) {
        worksheet_write_string(sheet, at, static_cast<lxw_col_t>(column), cell.text.c_str(), nullptr);
      }
    }
    ++at;
  }
  // The 18 is the number of entries in registerHeaders() and has to change with it.
  for (lxw_col_t column = 0; column < 18; ++column) {
    worksheet_set_column(sheet, column, column, 14, nullptr);
  }
  // The workbook file is put together only here, so the close belongs in the measured time. A
  // failure ends the process with code 1, which the parent takes as a failed run.
  if (workbook_close(workbook) != LXW_NO_ERROR) {
    std::fprintf(stderr, "the library failed\n");
    std::exit(1);
  }
}

// One run in this process: prints "<milliseconds> <kilobytes above the data> <bytes written>".
int runOnce(const QString& kind, int rows) {
  QTemporaryDir folder;
  const QList<BillSummaryModel> bills = registerOf(rows);
  std::vector<std::vector<LibraryCell>> cells;
  if (kind == QLatin1String("library")) {
    cells = libraryCellsOf(bills);
  } else {
    // What a process pays once, whatever it writes (the zone database, the date and number forms),
    // is paid before the measure, as the library's run pays it converting its cells.
    (void)libraryCellsOf(bills.mid(0, 1));
  }
  // The order matters: the data already exists, so it is part of `before`; then the peak is reset,
  // and the clock starts last so that neither step is timed.
  const qint64 before = statusKilobytes("VmRSS:");
  resetPeak();
  QElapsedTimer timer;
  timer.start();
  QString written;
  if (kind == QLatin1String("library")) {
    written = folder.filePath(QStringLiteral("library.xlsx"));
    writeWithLibraryAlone(written.toStdString(), cells);
  } else {
    // The file name is taken from the path writeFileTo returns, not from the name asked for, so
    // the size printed below is that of the file it reports.
    written = folder.path() + QLatin1Char('/') +
              QFileInfo(ExportHelper::writeFileTo(
                            folder.path(), QStringLiteral("sales_invoice.xlsx"),
                            [&bills](const QString& path) { writeBillsXlsx(path, bills, QStringLiteral("2081-82")); }))
                  .fileName();
  }
  const qint64 elapsed = timer.elapsed();
  // Peak less `before` is what the writing added: 92,000 kB against 80,000 kB gives 12,000.
  const qint64 peak = statusKilobytes("VmHWM:");
  // The parent splits this line at spaces and reads it by position, so the order must stay and
  // nothing else may go to standard output in this mode.
  std::printf("%lld %lld %lld\n", static_cast<long long>(elapsed), static_cast<long long>(peak - before),
              static_cast<long long>(QFileInfo(written).size()));
  return 0;
}

// The export as the dialog runs it, on a worker thread, while this (the window's) thread ticks every
// 10 ms: prints the export's time and the longest gap between two ticks.
int windowAnswers(int rows) {
  QTemporaryDir folder;
  const QList<BillSummaryModel> bills = registerOf(rows);
  QElapsedTimer timer;
  timer.start();
  // The worker holds references to `bills` and `folder`, so this function must not return before
  // it is done; the tick below ends the event loop only once the future has finished.
  QFuture<QString> written = QtConcurrent::run([&bills, &folder] {
    return ExportHelper::writeFileTo(
        folder.path(), QStringLiteral("sales_invoice.xlsx"),
        [&bills](const QString& path) { writeBillsXlsx(path, bills, QStringLiteral("2081-82")); });
  });
  // Counting starts at the launch, so a delay before the very first tick is caught as well.
  qint64 last = timer.elapsed();
  qint64 longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = timer.elapsed();
    // Ticks at 10, 20 and 55 ms give gaps of 10 and 35, so 35 is kept. An undisturbed thread stays
    // near 10.
    longest = std::max(longest, now - last);
    last = now;
    // The end is noticed only at a tick, so the time printed can exceed the export's own by about
    // one interval.
    if (written.isFinished()) {
      QCoreApplication::quit();
    }
  });
  tick.start(10);
  QCoreApplication::exec();
  std::printf(
      "the window's thread during the export of %d rows (%lld ms): longest gap between its 10 ms ticks %lld ms\n", rows,
      static_cast<long long>(timer.elapsed()), static_cast<long long>(longest));
  return 0;
}

// `ms` and `kb` get one entry per run; `bytes` keeps only the latest run's workbook size.
struct Figures {
  std::vector<double> ms;
  std::vector<double> kb;
  qint64 bytes = 0;
};

// Sorts its own copy, so the caller's run order stays. An odd count gives the middle value (1, 2,
// 9 gives 2), an even one the mean of the middle two (1, 2, 4, 9 gives 3), an empty list 0.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  // These two words mark a child started by the loop below; they are checked first, before the
  // first argument is read as a row count.
  if (arguments.size() >= 3 &&
      (arguments.at(1) == QLatin1String("ours") || arguments.at(1) == QLatin1String("library"))) {
    return runOnce(arguments.at(1), arguments.at(2).toInt());
  }
  if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("window")) {
    return windowAnswers(arguments.at(2).toInt());
  }
  const int rows = arguments.size() > 1 ? arguments.at(1).toInt() : 100000;
  const int runs = arguments.size() > 2 ? arguments.at(2).toInt() : 5;
  Figures ours;
  Figures library;
  std::printf("sales register workbook, %d rows, %d runs of each (alternated, one process each)\n", rows, runs);
  for (int run = 0; run < runs; ++run) {
    // Taking turns within each run lets a slow drift of the machine, such as heat or other load,
    // fall on both kinds alike.
    for (const QString& kind : {QStringLiteral("ours"), QStringLiteral("library")}) {
      QProcess child;
      child.start(app.applicationFilePath(), {kind, QString::number(rows)});
      // The -1 waits without a time limit, as a large register may take long. One failed child
      // ends the whole comparison, so the medians never rest on a partial set.
      if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "run failed: %s\n", child.readAllStandardError().constData());
        return 1;
      }
      // The fields are milliseconds, kilobytes and bytes, as runOnce prints them; value() turns a
      // missing one into 0 instead of failing.
      const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
      Figures& into = kind == QLatin1String("ours") ? ours : library;
      into.ms.push_back(figures.value(0).toDouble());
      into.kb.push_back(figures.value(1).toDouble());
      into.bytes = figures.value(2).toLongLong();
      std::printf("  run %d %-8s %7.0f ms %8.1f MB above the data\n", run + 1, qPrintable(kind), into.ms.back(),
                  into.kb.back() / 1024.0);
    }
  }
  const double oursMs = median(ours.ms);
  const double libraryMs = median(library.ms);
  const double oursKb = median(ours.kb);
  const double libraryKb = median(library.kb);
  std::printf("export:        median %7.0f ms, %6.2f MB above the bills, workbook %.1f MB\n", oursMs, oursKb / 1024.0,
              ours.bytes / 1048576.0);
  std::printf("library alone: median %7.0f ms, %6.2f MB above its cells, workbook %.1f MB\n", libraryMs,
              libraryKb / 1024.0, library.bytes / 1048576.0);
  // Both ratios are export over library, so 1.10 means ten percent more. The memory ratio prints
  // as 0.00 when the library's median is not above zero, which avoids dividing by it.
  std::printf("ratio: time %.2f (target <= 1.2), memory %.2f (target <= 2)\n", oursMs / libraryMs,
              libraryKb > 0 ? oursKb / libraryKb : 0.0);
  return 0;
}
