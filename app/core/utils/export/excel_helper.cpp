#include "core/utils/export/excel_helper.h"

#include "core/logging/log_categories.h"
#include "core/utils/app_exception.h"
#include "core/utils/money.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLibrary>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

namespace velto {

namespace {

// A spreadsheet keeps 15 significant decimal digits of a number.
constexpr int kExcelExactDigits = 15;

// The significant digits of a plain decimal's digits, the integer part value[integerStart,
// integerEnd) and the fraction value[fractionStart, fractionEnd): leading zeros do not count, nor
// do trailing zeros after the point.
qsizetype significantDigits(const QString& value, qsizetype integerStart, qsizetype integerEnd, qsizetype fractionStart,
                            qsizetype fractionEnd) {
  while (fractionEnd > fractionStart && value.at(fractionEnd - 1) == QLatin1Char('0')) {
    --fractionEnd;
  }
  qsizetype first = integerStart;
  while (first < integerEnd && value.at(first) == QLatin1Char('0')) {
    ++first;
  }
  if (first == integerEnd) {  // no significant digit before the point: skip the fraction's zeros
    qsizetype firstInFraction = fractionStart;
    while (firstInFraction < fractionEnd && value.at(firstInFraction) == QLatin1Char('0')) {
      ++firstInFraction;
    }
    return fractionEnd - firstInFraction;
  }
  return (integerEnd - first) + (fractionEnd - fractionStart);
}

std::string excelUtf8(const QString& text) { return text.toStdString(); }

// The workbook library is loaded when the first workbook is written, not with the application
// (it pulls its zip library with it): its few entry points are resolved by name then.
struct ExcelLibraryCalls {
  decltype(&::workbook_new_opt) workbookNewOpt = nullptr;
  decltype(&::workbook_add_worksheet) workbookAddWorksheet = nullptr;
  decltype(&::workbook_add_format) workbookAddFormat = nullptr;
  decltype(&::workbook_close) workbookClose = nullptr;
  decltype(&::lxw_workbook_free) workbookFree = nullptr;
  decltype(&::format_set_bold) formatSetBold = nullptr;
  decltype(&::worksheet_write_string) worksheetWriteString = nullptr;
  decltype(&::worksheet_write_number) worksheetWriteNumber = nullptr;
  decltype(&::worksheet_set_column) worksheetSetColumn = nullptr;
  decltype(&::lxw_strerror) strerror = nullptr;
  bool loaded = false;  // every entry point was found
};

template <typename Function>
bool resolveExcelCall(QLibrary& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library.resolve(name));
  return function != nullptr;
}

std::shared_ptr<const ExcelLibraryCalls> loadExcelLibrary(const QString& name) {
  auto loaded = std::make_shared<ExcelLibraryCalls>();
  // Stays loaded for the rest of the process (the QLibrary object going away does not unload it).
  QLibrary library =
      name.isEmpty() ? QLibrary(QStringLiteral("xlsxwriter"), QStringLiteral(LXW_SOVERSION)) : QLibrary(name);
  if (!library.load()) {
    qCWarning(lcGuards).noquote() << "the workbook library could not be loaded:" << library.errorString();
    return loaded;
  }
  loaded->loaded = resolveExcelCall(library, "workbook_new_opt", loaded->workbookNewOpt) &&
                   resolveExcelCall(library, "workbook_add_worksheet", loaded->workbookAddWorksheet) &&
                   resolveExcelCall(library, "workbook_add_format", loaded->workbookAddFormat) &&
                   resolveExcelCall(library, "workbook_close", loaded->workbookClose) &&
                   resolveExcelCall(library, "lxw_workbook_free", loaded->workbookFree) &&
                   resolveExcelCall(library, "format_set_bold", loaded->formatSetBold) &&
                   resolveExcelCall(library, "worksheet_write_string", loaded->worksheetWriteString) &&
                   resolveExcelCall(library, "worksheet_write_number", loaded->worksheetWriteNumber) &&
                   resolveExcelCall(library, "worksheet_set_column", loaded->worksheetSetColumn) &&
                   resolveExcelCall(library, "lxw_strerror", loaded->strerror);
  if (!loaded->loaded) {
    qCWarning(lcGuards).noquote() << "the workbook library lacks an entry point:" << library.fileName();
  }
  return loaded;
}

struct ExcelLibrarySlot {
  QMutex mutex;
  QString name;  // empty: the system's library
  std::shared_ptr<const ExcelLibraryCalls> calls;
};

ExcelLibrarySlot& excelLibrarySlot() {
  static ExcelLibrarySlot slot;
  return slot;
}

// The library's calls, loaded at the first call (a failed load is not tried again).
std::shared_ptr<const ExcelLibraryCalls> excelLibrary() {
  ExcelLibrarySlot& slot = excelLibrarySlot();
  const QMutexLocker lock(&slot.mutex);
  if (!slot.calls) {
    slot.calls = loadExcelLibrary(slot.name);
  }
  return slot.calls;
}

void checkExcel(const ExcelLibraryCalls& library, lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR) {
    throw AppException(QStringLiteral("Could not write the workbook (%1: %2)")
                           .arg(QLatin1String(what), QString::fromUtf8(library.strerror(error))));
  }
}

// The written dates of the workbook being made (each workbook starts afresh, so a change of the
// machine's zone is seen by the next one).
QHash<QString, QString>& excelDateCache(bool includeTime) {
  thread_local QHash<QString, QString> written[2];
  return written[includeTime ? 1 : 0];
}

}  // namespace

ExcelCell ExcelHelper::buildCellValue(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) {
    return ExcelCell{ExcelCell::Kind::Text, QString(), 0};
  }
  // A plain decimal: an optional sign, digits, and optionally a point followed by digits (read by
  // hand: a register has millions of cells).
  const QString& value = *text;
  const qsizetype length = value.size();
  qsizetype at = 0;
  if (value.at(0) == QLatin1Char('+') || value.at(0) == QLatin1Char('-')) {
    at = 1;
  }
  const qsizetype integerStart = at;
  while (at < length && value.at(at).unicode() >= '0' && value.at(at).unicode() <= '9') {
    ++at;
  }
  const qsizetype integerEnd = at;
  qsizetype fractionStart = at;
  qsizetype fractionEnd = at;
  bool plain = integerEnd > integerStart;
  if (plain && at < length) {
    if (value.at(at) != QLatin1Char('.')) {
      plain = false;
    } else {
      fractionStart = ++at;
      while (at < length && value.at(at).unicode() >= '0' && value.at(at).unicode() <= '9') {
        ++at;
      }
      fractionEnd = at;
      plain = fractionEnd > fractionStart && at == length;
    }
  }
  if (!plain) {
    return ExcelCell{ExcelCell::Kind::Text, value, 0};
  }
  const bool whole = fractionEnd == fractionStart;
  if (whole && integerEnd - integerStart > 1 && value.at(integerStart) == QLatin1Char('0')) {
    return ExcelCell{ExcelCell::Kind::Text, value, 0};  // leading zeros are part of the value
  }
  if (significantDigits(value, integerStart, integerEnd, fractionStart, fractionEnd) > kExcelExactDigits) {
    return ExcelCell{ExcelCell::Kind::Text, value, 0};
  }
  // The value read as the nearest double (what a spreadsheet reads from the same digits).
  constexpr qsizetype kExcelShortNumber = 64;
  double number = 0;
  if (length <= kExcelShortNumber) {
    char digits[kExcelShortNumber];
    qsizetype used = 0;
    for (qsizetype i = value.at(0) == QLatin1Char('+') ? 1 : 0; i < length; ++i) {
      digits[used++] = static_cast<char>(value.at(i).unicode());
    }
    const std::from_chars_result read = std::from_chars(digits, digits + used, number);
    if (read.ec != std::errc() || read.ptr != digits + used) {
      return ExcelCell{ExcelCell::Kind::Text, value, 0};
    }
  } else {
    bool ok = false;
    number = value.toDouble(&ok);
    if (!ok) {
      return ExcelCell{ExcelCell::Kind::Text, value, 0};
    }
  }
  return ExcelCell{whole ? ExcelCell::Kind::Whole : ExcelCell::Kind::Decimal, QString(), number};
}

std::optional<QString> ExcelHelper::formatDate(const std::optional<QString>& text, bool includeTime) {
  if (!text || text->isEmpty()) {
    return text;
  }
  // A register repeats its dates (one day's bills share their date): the written form of the last
  // few thousand is kept, so that a long register is not parsed and converted date by date.
  QHash<QString, QString>& cache = excelDateCache(includeTime);
  if (const auto found = cache.constFind(*text); found != cache.constEnd()) {
    return *found;
  }
  constexpr qsizetype kExcelDateCacheSize = 4096;
  if (cache.size() >= kExcelDateCacheSize) {
    cache.clear();
  }
  const std::optional<QString> shown = formatDateUncached(*text, includeTime);
  cache.insert(*text, *shown);
  return shown;
}

std::optional<QString> ExcelHelper::formatDateUncached(const QString& input, bool includeTime) {
  const std::optional<QString> text = input;
  static const QRegularExpression isoStart(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}"));
  if (!isoStart.match(*text).hasMatch()) {
    return text;
  }
  QDateTime read = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!read.isValid()) {
    read = QDateTime::fromString(QString(*text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
  }
  if (!read.isValid()) {
    return text;
  }
  const QDateTime local = read.toLocalTime();
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  return english.toString(local, includeTime ? QStringLiteral("MMM d, yyyy, h:mm AP") : QStringLiteral("MMM d, yyyy"));
}

void ExcelHelper::setLibraryName(const QString& name) {
  ExcelLibrarySlot& slot = excelLibrarySlot();
  const QMutexLocker lock(&slot.mutex);
  slot.name = name;
  slot.calls.reset();
}

QString ExcelHelper::amount(double rupees) { return money::formatAmount(rupees); }

QString ExcelHelper::yesNo(std::optional<bool> flag) {
  return flag.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString ExcelHelper::fitCell(const QString& text) {
  if (text.size() <= kCellLimit) {
    return text;
  }
  qsizetype kept = kCellLimit - kCutMark.size();
  if (text.at(kept - 1).isHighSurrogate()) {
    --kept;  // the pair's second unit would be cut off
  }
  return text.left(kept) + kCutMark;
}

QByteArray ExcelHelper::workbookBytes(const std::function<void(const QString& path)>& write) {
  const QTemporaryDir folder;
  if (!folder.isValid()) {
    throw AppException(QStringLiteral("Could not write the workbook (no temporary folder)"));
  }
  const QString path = folder.filePath(QStringLiteral("workbook.xlsx"));
  write(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw AppException(QStringLiteral("Could not read the workbook back"));
  }
  return file.readAll();
}

struct ExcelHelper::Writer::State {
  std::shared_ptr<const ExcelLibraryCalls> library;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;
  lxw_row_t nextRow = 0;
  std::vector<int> widths;  // the longest text per column, in characters
  std::string utf8;         // the cell being written, reused from cell to cell
  ExcelProgress progress;
  qint64 totalRows = 0;
  qint64 dataRows = 0;

  void note(size_t column, int length) {
    if (widths.size() <= column) {
      widths.resize(column + 1, 0);
    }
    widths[column] = std::max(widths[column], length);
  }

  // The text as the NUL-terminated UTF-8 the library takes, in `utf8` (a register is mostly
  // ASCII, copied unit by unit).
  const char* toUtf8(const QString& text) {
    const qsizetype length = text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    utf8.resize(static_cast<size_t>(length));
    for (qsizetype i = 0; i < length; ++i) {
      if (units[i] >= 0x80) {
        const QByteArray encoded = text.toUtf8();
        utf8.assign(encoded.constData(), static_cast<size_t>(encoded.size()));
        return utf8.c_str();
      }
      utf8[static_cast<size_t>(i)] = static_cast<char>(units[i]);
    }
    return utf8.c_str();
  }

  void writeCell(lxw_col_t column, const ExcelCell& cell) {
    if (cell.kind == ExcelCell::Kind::Text) {
      if (!cell.text.isEmpty()) {
        const char* text = cell.text.size() > kCellLimit ? toUtf8(fitCell(cell.text)) : toUtf8(cell.text);
        checkExcel(*library, library->worksheetWriteString(sheet, nextRow, column, text, nullptr), "cell");
      }
    } else {
      checkExcel(*library, library->worksheetWriteNumber(sheet, nextRow, column, cell.number, nullptr), "cell");
    }
    const qsizetype shown = cell.kind == ExcelCell::Kind::Text || !cell.text.isEmpty()
                                ? std::min(cell.text.size(), kCellLimit)
                                : QString::number(cell.number, 'f', cell.kind == ExcelCell::Kind::Whole ? 0 : 2).size();
    note(column, static_cast<int>(shown));
  }

  void rowDone() {
    ++nextRow;
    ++dataRows;
    constexpr qint64 kExcelProgressEvery = 512;
    if (progress && dataRows % kExcelProgressEvery == 0) {
      progress(dataRows, std::max(totalRows, dataRows));
    }
  }
};

ExcelHelper::Writer::Writer(const QString& path, const QString& sheetName, const QStringList& titleRows,
                            const QStringList& headers)
    : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  s.library = excelLibrary();
  if (!s.library->loaded) {
    throw AppException(kNoLibraryMessage);
  }
  excelDateCache(false).clear();
  excelDateCache(true).clear();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // each row goes to a temporary file as it is finished
  options.tmpdir = nullptr;            // the system's anonymous temporary files
  options.use_zip64 = LXW_FALSE;
  s.workbook = s.library->workbookNewOpt(excelUtf8(path).c_str(), &options);
  if (!s.workbook) {
    throw AppException(QStringLiteral("Could not write the workbook"));
  }
  s.sheet = s.library->workbookAddWorksheet(s.workbook, excelUtf8(sheetName).c_str());
  if (!s.sheet) {
    s.library->workbookFree(s.workbook);
    s.workbook = nullptr;
    throw AppException(QStringLiteral("Could not write the workbook (sheet name)"));
  }
  s.bold = s.library->workbookAddFormat(s.workbook);
  s.library->formatSetBold(s.bold);
  for (const QString& title : titleRows) {
    checkExcel(*s.library, s.library->worksheetWriteString(s.sheet, s.nextRow++, 0, s.toUtf8(title), nullptr), "title");
  }
  for (qsizetype column = 0; column < headers.size(); ++column) {
    checkExcel(*s.library,
               s.library->worksheetWriteString(s.sheet, s.nextRow, static_cast<lxw_col_t>(column),
                                               s.toUtf8(headers.at(column)), s.bold),
               "header");
    s.note(static_cast<size_t>(column), static_cast<int>(headers.at(column).size()));
  }
  ++s.nextRow;
}

ExcelHelper::Writer::~Writer() {
  if (m_state && m_state->workbook) {
    // An unfinished workbook is dropped without writing its file.
    m_state->library->workbookFree(m_state->workbook);
  }
}

void ExcelHelper::Writer::setProgress(ExcelProgress progress, qint64 totalRows) {
  m_state->progress = std::move(progress);
  m_state->totalRows = totalRows;
  if (m_state->progress) {
    m_state->progress(0, totalRows);
  }
}

void ExcelHelper::Writer::addRow(const QList<std::optional<QString>>& values) {
  State& s = *m_state;
  for (qsizetype column = 0; column < values.size(); ++column) {
    const std::optional<QString>& value = values.at(column);
    ExcelCell cell = buildCellValue(value);
    if (cell.kind != ExcelCell::Kind::Text) {
      cell.text = *value;  // the width of the column follows the text as given
    }
    s.writeCell(static_cast<lxw_col_t>(column), cell);
  }
  s.rowDone();
}

void ExcelHelper::Writer::addCells(const QList<ExcelCell>& cells) {
  State& s = *m_state;
  for (qsizetype column = 0; column < cells.size(); ++column) {
    s.writeCell(static_cast<lxw_col_t>(column), cells.at(column));
  }
  s.rowDone();
}

void ExcelHelper::Writer::finish() {
  State& s = *m_state;
  constexpr int kWidestExcelColumn = 60;
  for (size_t column = 0; column < s.widths.size(); ++column) {
    const double width = std::min(kWidestExcelColumn, std::max(8, s.widths[column] + 2));
    const auto col = static_cast<lxw_col_t>(column);
    checkExcel(*s.library, s.library->worksheetSetColumn(s.sheet, col, col, width, nullptr), "column");
  }
  if (s.progress) {
    s.progress(s.dataRows, std::max(s.totalRows, s.dataRows));
  }
  lxw_workbook* workbook = s.workbook;
  s.workbook = nullptr;
  checkExcel(*s.library, s.library->workbookClose(workbook), "close");
}

}  // namespace velto
