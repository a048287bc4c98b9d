// Workbooks and the files they are saved in: the cell rule, the date form, the three parts of a
// written workbook as an independent reader sees them (read_xlsx.py, the standard library's zip and
// XML readers), and the file saving that never leaves the Downloads folder nor overwrites a file.
#include "core/utils/app_exception.h"
#include "core/utils/export/excel_helper.h"
#include "core/utils/export/export_helper.h"
#include "support/picture.h"
#include "support/shown_messages.h"
#include "support/test_registry.h"
#include "support/workbook_reader.h"
#include "widgets/export_options_sheet/export_options_sheet.h"
#include "widgets/export_options_sheet/workbook_layouts.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::readWorkbook;

namespace {

// Builds the object the reader is expected to give for a text cell. The checks compare whole
// objects, so a wrong type, value or boldness fails alike; header cells pass `bold` as true.
QJsonObject textCell(const QString& text, bool bold = false) {
  return QJsonObject{
      {QStringLiteral("t"), QStringLiteral("s")}, {QStringLiteral("v"), text}, {QStringLiteral("bold"), bold}};
}
// The counterpart of textCell for numbers. Bold is fixed at false, so a match also shows that the
// cell carries no header style.
QJsonObject numberCell(double number) {
  return QJsonObject{
      {QStringLiteral("t"), QStringLiteral("n")}, {QStringLiteral("v"), number}, {QStringLiteral("bold"), false}};
}

// A file that can't be opened gives the same empty result as an empty file, so a caller that must
// tell them apart has to check for existence as well.
QByteArray exportFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A workbook of 2,048 numbered rows that stops half-way until the test lets it go on (`go`), saying
// so on `reached`; `finished` is released when the writing ends, however it ends.
struct ExportGate {
  // Released once per run, when the writer arrives at row 1024. The test polls it and then takes
  // the permit.
  QSemaphore reached;
  // One permit lets one run past row 1024. Permits add up, so a release made before the run starts
  // lets that run through without stopping.
  QSemaphore go;
  QSemaphore finished;

  // Runs as the export callback on the worker thread, while the test steers it through the
  // semaphores. The guard is declared before the writer and so is destroyed after it: by the time
  // `finished` is released, the writer's destructor has run, whether the rows ended normally or by
  // an exception.
  void write(const QString& path, const ExcelProgress& progress) {
    const auto done = qScopeGuard([this] { finished.release(); });
    ExcelHelper::Writer writer(path, QStringLiteral("Rows"), {}, {QStringLiteral("N")});
    // The total must equal the number of rows the loop adds, since the test expects it as the
    // maximum of the progress bar.
    writer.setProgress(progress, 2048);
    for (int row = 0; row < 2048; ++row) {
      // The check stands before addRow, so exactly 1,024 rows (0 to 1023) have been added when the
      // writer stops, which is the value the progress bar must show.
      if (row == 1024) {
        // This must come before the wait below: the test gives its permit only after it has seen
        // `reached`, so the other order would leave both sides waiting.
        reached.release();
        go.acquire();
      }
      // The row number is passed as text, yet by the cell rule a string of digits is stored as a
      // number, so it is read back as a numeric cell.
      writer.addRow({QString::number(row)});
    }
    writer.finish();
  }
};

}  // namespace

// Each private slot is run by Qt Test as a test of its own, and a slot ending in `_data` supplies
// the rows for the slot of the same name. The class has no fields: the tests that save files each
// make their own temporary folder, and the one setting that outlives a test, the workbook
// library's name, is put back by a guard.
class ExportFilesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The kind travels as an int because the enum's values are cast for the table. For text rows the
  // number column is a mere filler that the test doesn't read.
  void cellsAreNumbersOnlyWhenNoDigitIsLost_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("number");
    const int text = int(ExcelCell::Kind::Text);
    const int whole = int(ExcelCell::Kind::Whole);
    const int decimal = int(ExcelCell::Kind::Decimal);
    QTest::newRow("empty") << "" << text << 0.0;
    // As a number this would become 12345678, losing the zero. A lone "0" has nothing to lose and
    // stays a number, as a later row shows.
    QTest::newRow("PAN with a leading zero") << "012345678" << text << 0.0;
    QTest::newRow("PAN") << "123456789" << whole << 123456789.0;
    QTest::newRow("zero") << "0" << whole << 0.0;
    QTest::newRow("negative") << "-12" << whole << -12.0;
    QTest::newRow("amount") << "1234.50" << decimal << 1234.5;
    QTest::newRow("Bikram Sambat date") << "2081-05-12" << text << 0.0;
    // A number parser would accept this and turn it into 100000, which is no longer what was
    // typed.
    QTest::newRow("exponent") << "1e5" << text << 0.0;
    QTest::newRow("blank around") << " 12" << text << 0.0;
    QTest::newRow("15 digits") << "123456789012345" << whole << 123456789012345.0;
    // Above 2^53 (9007199254740992) a double can't hold each whole number. Here neighbouring
    // doubles are 2 apart, so this odd value would come back changed in its last digit.
    QTest::newRow("17-digit identifier") << "12345678901234567" << text << 0.0;
    QTest::newRow("20-digit transaction id") << "98765432109876543210" << text << 0.0;
    // Digits on both sides of the point count together: 10 before and 7 after make 17.
    QTest::newRow("17 significant digits with a point") << "1234567890.1234567" << text << 0.0;
    // 14 digits before the point and 4 after make 18, but without the three trailing zeros 15 are
    // left, which a double keeps. The value is the same although the text is shorter.
    QTest::newRow("trailing zeros do not count") << "12345678901234.5000" << decimal << 12345678901234.5;
  }
  void cellsAreNumbersOnlyWhenNoDigitIsLost() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(double, number);
    const ExcelCell cell = ExcelHelper::buildCellValue(text);
    QCOMPARE(int(cell.kind), kind);
    // Only the member that belongs to the kind is compared: the text must come back unchanged,
    // while a number is checked by value, so "1234.50" matches 1234.5.
    if (cell.kind == ExcelCell::Kind::Text) {
      QCOMPARE(cell.text, text);
    } else {
      QCOMPARE(cell.number, number);
    }
  }

  // 09:37 UTC plus 5 hours 45 minutes is 15:22, hence 3:22 PM. The expected text holds only in
  // that zone, so running the tests in another one makes this slot fail.
  void datesAreWrittenInTheLocalZone() {
    // The tests run at UTC+05:45.
    QCOMPARE(ExcelHelper::formatDate(QStringLiteral("2025-01-05T09:37:00Z")),
             std::optional<QString>(QStringLiteral("Jan 5, 2025, 3:22 PM")));
    // The false argument leaves out the time of day.
    QCOMPARE(ExcelHelper::formatDate(QStringLiteral("2025-01-05T09:37:00"), false),
             std::optional<QString>(QStringLiteral("Jan 5, 2025")));
    // Text that isn't a date comes back as it was, an empty string stays an empty string, and a
    // missing value stays missing; the last two are distinct results.
    QCOMPARE(ExcelHelper::formatDate(QStringLiteral("yesterday")), std::optional<QString>(QStringLiteral("yesterday")));
    QCOMPARE(ExcelHelper::formatDate(QString()), std::optional<QString>(QString()));
    QCOMPARE(ExcelHelper::formatDate(std::nullopt), std::optional<QString>());
    // Amounts are rounded to two decimals, not cut: 1.006 gives 1.01, where cutting would give
    // 1.00.
    QCOMPARE(ExcelHelper::amount(1.006), QStringLiteral("1.01"));
  }

  // Follows one bill from the model through billsToXlsx to the independent reader. The values are
  // picked so that digits that must stay text, digits that must become numbers, dates and a
  // rounded amount all meet in one row.
  void aSalesInvoiceWorkbookOpensWithItsTypedCells() {
    BillSummaryModel bill;
    bill.id = 7;
    bill.orderUuid = QStringLiteral("12345678901234567890");  // an identifier of digits stays text
    bill.invoiceDateBs = QStringLiteral("2081-09-21");
    bill.invoiceDateAd = QStringLiteral("2025-01-05");
    bill.customerName = QStringLiteral("Asha");
    bill.customerPan = QStringLiteral("012345678");
    bill.subtotal = 1234.5;
    bill.grandTotal = 1.006;
    bill.status = QStringLiteral("issued");
    bill.isCreditNote = true;
    bill.createdAt = QStringLiteral("2025-01-05T09:37:00Z");
    QString why;
    // An empty object is taken as a failed reading, and `why` then carries the reason into the
    // test's output.
    const QJsonObject book = readWorkbook(billsToXlsx({bill}, QStringLiteral("2081-82")), &why);
    QVERIFY2(!book.isEmpty(), qPrintable(why));
    QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Sales Invoice")});
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // The title, the fiscal year line, the header and one bill. The indexes below depend on this
    // order.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].toArray(), QJsonArray{textCell(QStringLiteral("Bills List Report"))});
    QCOMPARE(rows[1].toArray(), QJsonArray{textCell(QStringLiteral("Fiscal Year: 2081-82"))});
    const QJsonArray header = rows[2].toArray();
    QCOMPARE(header.size(), 18);
    QCOMPARE(header[0].toObject(), textCell(QStringLiteral("ID"), true));
    QCOMPARE(header[17].toObject(), textCell(QStringLiteral("Created At"), true));
    const QJsonArray row = rows[3].toArray();
    // The id and the order's identifier both consist of digits, but the 20 digits of the second
    // are too many for a number, so the two cells differ in type.
    QCOMPARE(row[0].toObject(), numberCell(7));
    QCOMPARE(row[1].toObject(), textCell(QStringLiteral("12345678901234567890")));
    QCOMPARE(row[2].toObject(), textCell(QStringLiteral("2081-09-21")));
    // The invoice date is written without a time, unlike the creation time in the last column,
    // which is also moved to the local zone.
    QCOMPARE(row[3].toObject(), textCell(QStringLiteral("Jan 5, 2025")));
    QCOMPARE(row[5].toObject(), textCell(QStringLiteral("012345678")));
    QCOMPARE(row[6].toObject(), numberCell(1234.5));
    // The grand total was set to 1.006, so this cell shows that the rounding happens before the
    // value is stored, not merely in how it is displayed.
    QCOMPARE(row[10].toObject(), numberCell(1.01));
    QCOMPARE(row[14].toObject(), textCell(QStringLiteral("Yes")));
    QCOMPARE(row[17].toObject(), textCell(QStringLiteral("Jan 5, 2025, 3:22 PM")));
    // The same count as the header's cells: one column width for each column.
    QCOMPARE(book[QStringLiteral("widths")].toInt(), 18);

    // Without a fiscal year the header is the second row; an empty list leaves the header alone.
    const QJsonObject empty = readWorkbook(billsToXlsx({}, QString()), &why);
    // The title and the header. The bold first cell checked next proves that the second row is the
    // header and not a fiscal year line, which isn't bold.
    QCOMPARE(empty[QStringLiteral("rows")].toArray().size(), 2);
    QVERIFY(empty[QStringLiteral("rows")].toArray()[1].toArray()[0].toObject()[QStringLiteral("bold")].toBool());
  }

  // A cell holds at most 32,767 characters: a longer text is cut to that length, its end replaced by
  // a mark a reader sees, and the workbook is written on (the cells after it and the next rows). A
  // character of two UTF-16 units at the cut is dropped whole rather than split.
  void anOverLongTextIsCutAndTheExportGoesOn_data() {
    // The mark is 6 UTF-16 units long, so 32767 - 6 = 32761 units of the text are kept and the
    // result fills the limit exactly.
    const QString mark = QStringLiteral("…[cut]");
    const qsizetype kept = 32767 - mark.size();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("40,000 characters") << QString(40000, QLatin1Char('a')) << QString(kept, QLatin1Char('a')) + mark;
    // This character takes two UTF-16 units, a surrogate pair; half of one is not valid text in
    // the workbook's XML.
    const QString face = QStringLiteral("\U0001F600");
    // After 32,760 letters the cut at 32,761 would fall inside the first pair. The whole pair
    // goes, so the written text is 32760 + 6 = 32766 units, one below the limit.
    QTest::newRow("a pair of units at the cut")
        << QString(kept - 1, QLatin1Char('a')) + face.repeated(10) << QString(kept - 1, QLatin1Char('a')) + mark;
    // The limit itself is allowed: a text of this length gets no mark.
    QTest::newRow("exactly at the limit") << QString(32767, QLatin1Char('b')) << QString(32767, QLatin1Char('b'));
  }
  void anOverLongTextIsCutAndTheExportGoesOn() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    BillSummaryModel longOne;
    longOne.id = 7;
    longOne.customerName = text;
    longOne.status = QStringLiteral("issued");
    BillSummaryModel next;
    next.id = 8;
    next.customerName = QStringLiteral("Asha");
    QString why;
    // No fiscal year is given, so the bills start at row index 2, after the title and the header.
    const QJsonObject book = readWorkbook(billsToXlsx({longOne, next}, QString()), &why);
    QVERIFY2(!book.isEmpty(), qPrintable(why));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 4);
    const QJsonArray first = rows[2].toArray();
    QCOMPARE(first[4].toObject(), textCell(written));
    // The status stands after the long name in the same row, and the second bill in the next, so
    // both show that writing went on past the cut.
    QCOMPARE(first[11].toObject(), textCell(QStringLiteral("issued")));
    QCOMPARE(rows[3].toArray()[0].toObject(), numberCell(8));
    QCOMPARE(rows[3].toArray()[4].toObject(), textCell(QStringLiteral("Asha")));
  }

  // The first column is a running number from 1, not the entry's id: both entries share one id
  // here and still get 1 and 2. This workbook has no title row, so the header comes first.
  void anActivityLogWorkbookNumbersItsEntries() {
    BillAuditEntry printed;
    printed.id = QStringLiteral("bill-7-printed");
    printed.action = QStringLiteral("BILL_PRINT_REQUESTED");
    printed.branchId = 1;
    printed.userId = 4;
    printed.invoiceNumber = QStringLiteral("R-2081-82-00007");
    printed.createdAt = QStringLiteral("2025-01-05T09:37:00Z");
    // Copied from the first entry, so the two rows differ just in the action, the user id and the
    // total set below.
    BillAuditEntry created = printed;
    created.action = QStringLiteral("BILL_CREATED");
    created.userId.reset();
    created.grandTotal = 113;
    QString why;
    const QJsonObject book = readWorkbook(activityLogsToXlsx({printed, created}, QString()), &why);
    QVERIFY2(!book.isEmpty(), qPrintable(why));
    QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Activity Log")});
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].toArray().size(), 12);
    QCOMPARE(rows[0].toArray()[2].toObject(), textCell(QStringLiteral("Action"), true));
    const QJsonArray first = rows[1].toArray();
    QCOMPARE(first[0].toObject(), numberCell(1));
    QCOMPARE(first[2].toObject(), textCell(QStringLiteral("BILL_PRINT_REQUESTED")));
    QCOMPARE(first[5].toObject(), numberCell(4));
    QCOMPARE(first[8].toObject(), textCell(QStringLiteral("R-2081-82-00007")));
    const QJsonArray second = rows[2].toArray();
    QCOMPARE(second[0].toObject(), numberCell(2));
    QVERIFY(second[5].isNull());  // no user id: an empty cell
    QCOMPARE(second[10].toObject(), numberCell(113));
  }

  // Columns are the name as typed and the file name expected. In the expected names no path
  // separator is left, no two dots stand together and none stands first, so a typed name can
  // neither climb out of the folder nor make a hidden file.
  void typedNamesStayInsideTheDownloadsFolder_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("plain") << "report"
                           << "report.xlsx";
    // The extension is added without looking at what was typed, so it appears twice here.
    QTest::newRow("typed extension kept") << "report.xlsx"
                                          << "report.xlsx.xlsx";
    // When nothing usable is left of the typed name, the default name passed by the test takes its
    // place; a name of dots alone ends the same way.
    QTest::newRow("blank") << "   "
                           << "sales_invoice.xlsx";
    QTest::newRow("parent folder") << "../../.bashrc"
                                   << "_._.bashrc.xlsx";
    QTest::newRow("dots only") << ".."
                               << "sales_invoice.xlsx";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "_etc_passwd.xlsx";
    QTest::newRow("backslashes") << "..\\..\\win.ini"
                                 << "_._win.ini.xlsx";
    QTest::newRow("reserved characters") << "a<b>c:d\"e|f?g*h"
                                         << "a_b_c_d_e_f_g_h.xlsx";
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc") << "a_b_c.xlsx";
    // Windows reserves such device names in any letter case and also with an extension after them,
    // so an underscore is put in front.
    QTest::newRow("device name") << "con"
                                 << "_con.xlsx";
    QTest::newRow("device name with extension") << "LPT1.txt"
                                                << "_LPT1.txt.xlsx";
    QTest::newRow("trailing dots and blanks") << "report. . "
                                              << "report.xlsx";
  }
  void typedNamesStayInsideTheDownloadsFolder() {
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QCOMPARE(ExportHelper::exportFileName(typed, QStringLiteral("sales_invoice"), QStringLiteral(".xlsx")), saved);
  }

  // Saves the same name again and again and expects the next free number each time. The returned
  // text is for display: it starts with the folder's own name, not with the full path.
  void savingNeverOverwritesAFile() {
    QTemporaryDir root;
    const QString downloads = root.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));
    QCOMPARE(ExportHelper::saveBytesToFile("first", QStringLiteral("sales_invoice.xlsx"), downloads),
             QStringLiteral("Downloads/sales_invoice.xlsx"));
    QCOMPARE(ExportHelper::saveBytesToFile("second", QStringLiteral("sales_invoice.xlsx"), downloads),
             QStringLiteral("Downloads/sales_invoice (1).xlsx"));
    QCOMPARE(ExportHelper::saveBytesToFile("third", QStringLiteral("sales_invoice.xlsx"), downloads),
             QStringLiteral("Downloads/sales_invoice (2).xlsx"));
    // Names alone wouldn't show an overwrite, so the contents of the earlier files are read back
    // too.
    QCOMPARE(exportFileBytes(downloads + QStringLiteral("/sales_invoice.xlsx")), QByteArray("first"));
    QCOMPARE(exportFileBytes(downloads + QStringLiteral("/sales_invoice (1).xlsx")), QByteArray("second"));
    // A name taken by a link to a file elsewhere is not written through.
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    // Opening the temporary QFile for writing creates an empty file, which is closed again at the
    // end of the statement. Bytes found in it later could only have come through the link.
    QVERIFY(QFile(outside).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(outside, downloads + QStringLiteral("/log.xlsx")));
    QCOMPARE(ExportHelper::saveBytesToFile("log", QStringLiteral("log.xlsx"), downloads),
             QStringLiteral("Downloads/log (1).xlsx"));
    QCOMPARE(exportFileBytes(outside), QByteArray());
    // Nor through a link to a file that does not exist yet: writing would create it outside.
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere.xlsx"));
    // An existence check that follows links reports a dangling link as absent, so the name would
    // look free. The link itself has to count as taking the name.
    QVERIFY(QFile::link(elsewhere, downloads + QStringLiteral("/dangling.xlsx")));
    QCOMPARE(ExportHelper::saveBytesToFile("log", QStringLiteral("dangling.xlsx"), downloads),
             QStringLiteral("Downloads/dangling (1).xlsx"));
    QVERIFY(!QFileInfo::exists(elsewhere));
    // Only the owner may read an export.
    QCOMPARE(QFile(downloads + QStringLiteral("/log (1).xlsx")).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    // The split at the last dot: a name without one, or starting with it, has no extension.
    QCOMPARE(QFileInfo(ExportHelper::resolveFilePath(downloads, QStringLiteral("sales_invoice.xlsx"))).fileName(),
             QStringLiteral("sales_invoice (3).xlsx"));
    // Creates the file so that its name is taken. The number must follow the whole name, since
    // treating "hidden" as an extension would put it in front of the dot.
    QVERIFY(QFile(downloads + QStringLiteral("/.hidden")).open(QIODevice::WriteOnly));
    QCOMPARE(QFileInfo(ExportHelper::resolveFilePath(downloads, QStringLiteral(".hidden"))).fileName(),
             QStringLiteral(".hidden (1)"));
  }

  // A target must lie directly in the folder. The subfolder is created first so that the refusal
  // of "inner/x.xlsx" can't be put down to a missing directory.
  void savingRefusesATargetOutsideTheFolder() {
    QTemporaryDir root;
    const QString downloads = root.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/inner")));
    QVERIFY_THROWS_EXCEPTION(AppException,
                             ExportHelper::saveBytesToFile("x", QStringLiteral("../escape.xlsx"), downloads));
    QVERIFY_THROWS_EXCEPTION(AppException,
                             ExportHelper::saveBytesToFile("x", QStringLiteral("inner/x.xlsx"), downloads));
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("escape.xlsx"))));
    // A try block is used here because the message is checked as well as the type of the
    // exception.
    try {
      ExportHelper::saveBytesToFile("x", QStringLiteral("a.xlsx"), root.filePath(QStringLiteral("missing")));
      QFAIL("a missing folder was written to");
    } catch (const AppException& error) {
      QCOMPARE(error.message(), QStringLiteral("Could not access downloads directory"));
    }
  }

  // Without the workbook library an export fails where the user sees it: the dialog stays open
  // with the failure, nothing is written and no success is announced. With the library back, the
  // same dialog exports.
  void anExportWithoutTheWorkbookLibraryFailsInTheOpen() {
    // The library name is a static setting shared by the whole process. The guard restores it also
    // when a failed check returns early, so that later tests don't run without the library.
    const auto systemLibrary = qScopeGuard([] { ExcelHelper::setLibraryName(QString()); });
    ExcelHelper::setLibraryName(QStringLiteral("velto_no_such_workbook_library"));
    QTemporaryDir root;
    const QString downloads = root.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));
    QWidget host;
    host.resize(1280, 720);
    host.show();
    BillSummaryModel bill;
    bill.id = 7;
    ExportOptions options;
    options.baseFileName = QStringLiteral("sales_invoice");
    options.fiscalYear = QStringLiteral("2081-82");
    options.bills = {bill};
    options.downloadsFolder = downloads;
    test::ShownMessages shown;
    // A QPointer turns null when the sheet is deleted, so the later checks can tell a dialog that
    // stayed open from one that closed.
    QPointer<ExportOptionsSheet> sheet = ExportOptionsSheet::open(&host, &host, options);
    QVERIFY(sheet);
    sheet->exportButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->exportButton(), Qt::Key_Return);
    // Waits with the event loop running, because the outcome is delivered to the window after the
    // key press has returned.
    QTRY_COMPARE(shown.of(SnackbarType::error),
                 QStringList{QStringLiteral("Failed to export: ") + ExcelHelper::kNoLibraryMessage});
    QVERIFY2(shown.of(SnackbarType::success).isEmpty(), qPrintable(shown.all()));
    QVERIFY(QDir(downloads).isEmpty());
    QVERIFY(sheet && ModalSheet::of(sheet));
    QVERIFY(sheet->exportButton()->isInteractive());

    // The name is looked at again on each export, so the dialog that has just failed can succeed
    // without being reopened.
    ExcelHelper::setLibraryName(QString());
    shown.clear();
    QTest::keyClick(sheet->exportButton(), Qt::Key_Return);
    QTRY_COMPARE(shown.of(SnackbarType::success),
                 QStringList{QStringLiteral("Downloads/sales_invoice.xlsx exported successfully!")});
    QString why;
    QVERIFY2(!readWorkbook(exportFileBytes(downloads + QStringLiteral("/sales_invoice.xlsx")), &why).isEmpty(),
             qPrintable(why));
  }

  // The workbook is written on a worker thread while the window goes on: the dialog shows how far it
  // has come, and "Cancel" stops it, leaving nothing in the folder (not even the part written so
  // far) and the dialog ready to export again.
  void anExportRunsBesideTheWindowAndCanBeCancelled() {
    QTemporaryDir root;
    const QString downloads = root.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));
    QWidget host;
    host.resize(1280, 720);
    host.show();
    // Shared ownership, since the callback keeps its own copy and the worker may still be using
    // the semaphores when the test function returns.
    auto gate = std::make_shared<ExportGate>();
    // Two permits cover the two runs this test may start. The guard is declared after the host and
    // the temporary folder, so when a check fails it runs before they are destroyed.
    const auto letGo = qScopeGuard([gate] { gate->go.release(2); });  // never leaves a writer waiting
    ExportOptions options;
    options.baseFileName = QStringLiteral("register");
    options.fiscalYear = QStringLiteral("2081-82");
    options.recordCount = QStringLiteral("2048 records");
    options.reportType = ExportReportType::billList;
    options.downloadsFolder = downloads;
    options.onExportCurrentView = [gate](const QString&, const QString& path, const ExcelProgress& progress) {
      gate->write(path, progress);
    };
    test::ShownMessages shown;
    QPointer<ExportOptionsSheet> sheet = ExportOptionsSheet::open(&host, &host, options);
    QVERIFY(sheet);
    QVERIFY(!sheet->exportProgress()->isVisible());
    sheet->exportButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->exportButton(), Qt::Key_Return);
    // Half written and held there: the window's own timer shows the progress meanwhile.
    QTRY_VERIFY(gate->reached.available() > 0);
    // The permit is known to be there, so this doesn't block. Waiting for it with acquire() from
    // the start would have stopped the event loop, and with it the timer that updates the
    // progress.
    gate->reached.acquire();
    QVERIFY(sheet->isExporting());
    QVERIFY(sheet->exportProgress()->isVisible());
    QTRY_COMPARE(sheet->exportProgress()->value(), 1024);
    QCOMPARE(sheet->exportProgress()->maximum(), 2048);
    QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("export_progress_text"))->text(),
             QStringLiteral("1,024 of 2,048 rows"));
    // Hidden files are counted too, so the part file is found whatever its name; the next check
    // shows that it doesn't yet bear the final extension.
    QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden).size(), 1);  // the part file only
    QVERIFY(QDir(downloads).entryList(QStringList{QStringLiteral("*.xlsx")}, QDir::Files).isEmpty());
    QVERIFY(!sheet->exportButton()->isInteractive());
    test::savePicture(host, "reports", QStringLiteral("export_in_progress.png"), 0);

    sheet->cancelButton()->setFocus(Qt::TabFocusReason);
    // The key click is handled before the call returns, so the cancelling is requested while the
    // writer is still held. With the permit given first, the writer could finish the remaining
    // 1,024 rows before the request.
    QTest::keyClick(sheet->cancelButton(), Qt::Key_Return);
    gate->go.release();
    QTRY_COMPARE(shown.of(SnackbarType::info), QStringList{ExportOptionsSheet::kCancelled});
    QVERIFY2(shown.of(SnackbarType::success).isEmpty(), qPrintable(shown.all()));
    QVERIFY(QDir(downloads).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(sheet && ModalSheet::of(sheet));
    QVERIFY(!sheet->isExporting());
    QVERIFY(!sheet->exportProgress()->isVisible());
    QVERIFY(sheet->exportButton()->isInteractive());

    // Exported again, all the way.
    gate->go.release();
    // The permit given just before lets this run pass row 1024 without stopping; the cancelled run
    // has used up the earlier one.
    QTest::keyClick(sheet->exportButton(), Qt::Key_Return);
    QTRY_COMPARE(shown.of(SnackbarType::success),
                 QStringList{QStringLiteral("Downloads/register.xlsx exported successfully!")});
    // The plain name without a number shows that the cancelled run left nothing that takes it.
    QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("register.xlsx")});
    QString why;
    const QJsonObject book = readWorkbook(exportFileBytes(downloads + QStringLiteral("/register.xlsx")), &why);
    QVERIFY2(!book.isEmpty(), qPrintable(why));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // The header and 2,048 rows, as this writer gets no title lines. Index 2048 is therefore the
    // last row, holding 2047.
    QCOMPARE(rows.size(), 2049);
    QCOMPARE(rows[2048].toArray()[0].toObject(), numberCell(2047));
  }

  // Closing the dialog while the workbook is written stops the writing: no file is left and no
  // success is announced.
  void closingTheDialogStopsItsExport() {
    QTemporaryDir root;
    const QString downloads = root.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));
    QWidget host;
    host.resize(1280, 720);
    host.show();
    auto gate = std::make_shared<ExportGate>();
    const auto letGo = qScopeGuard([gate] { gate->go.release(2); });  // never leaves a writer waiting
    ExportOptions options;
    options.baseFileName = QStringLiteral("register");
    options.reportType = ExportReportType::billList;
    options.downloadsFolder = downloads;
    options.onExportCurrentView = [gate](const QString&, const QString& path, const ExcelProgress& progress) {
      gate->write(path, progress);
    };
    test::ShownMessages shown;
    QPointer<ExportOptionsSheet> sheet = ExportOptionsSheet::open(&host, &host, options);
    QVERIFY(sheet);
    QTest::keyClick(sheet->exportButton(), Qt::Key_Return);
    QTRY_VERIFY(gate->reached.available() > 0);
    gate->reached.acquire();
    QPointer<ModalSheet> modal = ModalSheet::of(sheet);
    QVERIFY(modal);
    modal->pop();
    // The sheet is deleted through the event loop, so its QPointer is polled. The writer gets its
    // permit only after this, which fixes the order: dialog gone first, writing resumed second.
    QTRY_VERIFY(!sheet);
    gate->go.release();
    QTRY_VERIFY(gate->finished.available() > 0);
    // Polled rather than checked once: `finished` is released inside the callback, before control
    // is back with the code that called it, so the part file may remain for a moment longer.
    QTRY_VERIFY(QDir(downloads).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY2(shown.of(SnackbarType::success).isEmpty(), qPrintable(shown.all()));
  }
};

// The class carries Q_OBJECT in a source file, so the moc output has to be included after it, at
// the end of this file.
VELTO_TEST_CLASS(ExportFilesTest);
#include "export_files_test.moc"
