#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velto {

// What a workbook cell holds.
struct ExcelCell {
  enum class Kind { Text, Whole, Decimal };
  Kind kind = Kind::Text;
  QString text;       // Text
  double number = 0;  // Whole and Decimal

  bool operator==(const ExcelCell&) const = default;
};

// Told how far a workbook has come (rows written, rows in all) every few hundred rows and once at
// its end, on the thread that writes it. It may throw to stop the writing (a cancelled export): the
// exception travels out of the Writer's call.
using ExcelProgress = std::function<void(qint64 written, qint64 total)>;

// Writes one-sheet Excel workbooks (.xlsx): title rows, a bold header row, then data rows whose
// cells are typed by one rule (buildCellValue). Rows are streamed to disk as they come and the
// workbook is made straight in its file, so the memory used does not grow with the number of rows.
// A workbook may be written on any thread; one Writer is used by one thread.
class ExcelHelper {
 public:
  // The most characters a cell holds; a longer text is cut to it, ending in kCutMark.
  static constexpr qsizetype kCellLimit = 32767;
  static inline const QString kCutMark = QStringLiteral("…[cut]");

  // The failure of every workbook when the workbook library cannot be loaded.
  static inline const QString kNoLibraryMessage =
      QStringLiteral("Could not write the workbook (the workbook library could not be loaded)");

  // The workbook library loaded at the next workbook, named as QLibrary takes it ("xlsxwriter"); an
  // empty name is the system's library of the version built against, the default.
  static void setLibraryName(const QString& name);

  // The cell of one value: empty text for none or ""; a whole-number cell for a whole number (digits
  // with an optional sign) unless it has a leading zero ("012345678" stays text); a decimal cell for
  // a plain decimal (digits, a point, digits); anything else as text. Only a number of at most 15
  // significant digits, which a spreadsheet keeps exactly, becomes a number cell: a longer one (an
  // identifier) stays text, so no digit is lost.
  static ExcelCell buildCellValue(const std::optional<QString>& text);

  // An ISO-8601 date or date-time (one without a zone is local time) in the local zone, written
  // "MMM d, yyyy, h:mm a" (or "MMM d, yyyy" without the time); none and "" unchanged; a text that
  // is no such date as it is.
  static std::optional<QString> formatDate(const std::optional<QString>& text, bool includeTime = true);

  // formatDate without its cache of recent dates.
  static std::optional<QString> formatDateUncached(const QString& text, bool includeTime);

  // An amount with exactly two decimals ("1234.50").
  static QString amount(double rupees);
  // "Yes" or "No" (none is "No").
  static QString yesNo(std::optional<bool> flag);

  // A text a cell can hold: the text itself, or, past kCellLimit, its start and kCutMark (a
  // character of two UTF-16 units is not split).
  static QString fitCell(const QString& text);

  // The bytes of the workbook that `write` makes in the file it is given (a temporary one).
  static QByteArray workbookBytes(const std::function<void(const QString& path)>& write);

  // One workbook being written.
  class Writer {
   public:
    // A workbook at `path` with one sheet `sheetName`, the title rows (one text cell each) and the
    // bold header row. The file is written by finish(). Throws an AppException when the library
    // cannot start one.
    Writer(const QString& path, const QString& sheetName, const QStringList& titleRows, const QStringList& headers);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Reports to `progress` (see ExcelProgress) while the `totalRows` data rows are added.
    void setProgress(ExcelProgress progress, qint64 totalRows);
    // One data row, each value typed by buildCellValue.
    void addRow(const QList<std::optional<QString>>& values);
    // One data row of cells typed by the caller (a text that must stay text, such as a PAN).
    void addCells(const QList<ExcelCell>& cells);
    // Sets the column widths to their contents and writes the workbook's file. A Writer destroyed
    // before finish() leaves no workbook behind (nor a file it had not written before).
    void finish();

   private:
    struct State;
    std::unique_ptr<State> m_state;
  };
};

}  // namespace velto
