#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace velto::escpos {

// A layout that cannot be turned into printer commands: a character outside the printer's
// character set, or a row whose column widths do not add up to the grid.
class EscPosError : public std::runtime_error {
 public:
  explicit EscPosError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum class Align { left = 0, center = 1, right = 2 };

// Character magnification: 1 = normal, 2 = double.
enum class TextSize { size1 = 1, size2 = 2 };

struct Styles {
  Align align = Align::left;
  bool bold = false;
  bool underline = false;
  TextSize width = TextSize::size1;
  TextSize height = TextSize::size1;

  bool operator==(const Styles&) const = default;
};

// One column of a row: a text, its width in grid units and its styles. The alignment places the
// text inside the column.
struct PosColumn {
  QString text;
  int width = 1;
  Styles styles;
};

// What the generator assumes about the printer: 80 mm paper, 576 printable dots, a 12-dot
// character cell at normal width, rows on a 12-unit grid with 5 dots left free at the right end of
// every column.
struct PrinterProfile {
  int paperWidthDots = 576;
  int charWidthDots = 12;
  int gridUnits = 12;
  int columnGapDots = 5;

  int charsPerLine() const { return paperWidthDots / charWidthDots; }
  static PrinterProfile defaultProfile() { return {}; }
};

// Builds an ESC/POS byte stream for receipt printers. It sends no initialisation and no code-table
// selection: text is ISO-8859-1 and the printer prints it in its current code table. It starts
// each document assuming normal, left-aligned text and sends a style command only when the style
// changes.
//
// Texts never carry printer commands: a text line with line breaks prints as several lines, a
// column's line breaks and tabs become blanks, and every other control character is dropped before
// encoding.
class Generator {
 public:
  explicit Generator(PrinterProfile profile = PrinterProfile::defaultProfile());

  const PrinterProfile& profile() const { return m_profile; }
  const QByteArray& bytes() const { return m_bytes; }
  QByteArray takeBytes();

  // A full-width text line (one per line of `text`). The printer wraps a text longer than a line.
  void text(const QString& text, const Styles& styles = {});
  // A row of columns whose widths add up to the grid. A text longer than its column is cut after
  // the column's capacity; the rest continues in the same column on continuation rows.
  void row(const QList<PosColumn>& columns);
  // A line of "-" across the paper, normal left style.
  void hr();
  void emptyLines(int count);
  // Print and feed `lines` lines (ESC d n), 0 to 255.
  void feed(int lines);
  // A QR code printed by the printer's own commands, centred; module size in dots, level L.
  void qrCode(const QString& data, int moduleSize = 6);
  // Five line feeds and a full cut.
  void cut();

  // Grid geometry: the dot where grid unit `unit` begins (0 for 0, else 48 × unit − 1).
  int unitDot(int unit) const;
  // How many characters fit in a column from `fromUnit` to `toUnit`.
  int columnCapacity(int fromUnit, int toUnit, TextSize width = TextSize::size1) const;

  // ISO-8859-1 bytes of a text after the typographic replacements; fails on any other character.
  static QByteArray encode(const QString& text);
  // Tabs become a blank; every other control character is dropped.
  static QString stripControls(const QString& text);
  // The lines of a text (CR LF, LF, CR, NEL, LS and PS break lines), trailing empty lines dropped.
  static QStringList splitLines(const QString& text);

 private:
  void setStyles(const Styles& styles);
  void positionedText(int dot, const QByteArray& encoded, const Styles& styles);
  int charWidth(TextSize width) const { return m_profile.charWidthDots * static_cast<int>(width); }

  PrinterProfile m_profile;
  QByteArray m_bytes;
  Styles m_current;
};

}  // namespace velto::escpos
