/*
 * Turns texts, column rows and QR codes into ESC/POS bytes that collect in one buffer until
 * takeBytes hands them out. Printed text has its line breaks split or flattened, loses its control
 * characters, is encoded to one byte per character and is then written at a dot position by
 * positionedText. setStyles compares against the styles last sent, so a style command written past
 * it would leave that record wrong. text, row and qrCode check and encode their input before they
 * append, so an EscPosError leaves the buffer as it was.
 */
#include "core/services/escpos/escpos_generator.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>
#include <numeric>

namespace velto::escpos {

namespace {

constexpr char kEsc = 0x1b;
constexpr char kFs = 0x1c;
constexpr char kGs = 0x1d;
constexpr char kLf = 0x0a;

// The length goes out low byte first. One parameter byte, as for the module size, gives 3 and so
// the bytes 03 00.
void appendQrFunction(QByteArray& out, char function, const QByteArray& parameters) {
  const int length = static_cast<int>(parameters.size()) + 2;  // cn and fn count too
  out.append(kGs).append('(').append('k');
  out.append(static_cast<char>(length & 0xff)).append(static_cast<char>((length >> 8) & 0xff));
  out.append('1').append(function).append(parameters);
}

// CR LF stands before the single characters so that the pair counts as one break, not two. The
// pattern is compiled once and shared by splitLines and row.
const QRegularExpression& lineBreaks() {
  static const QRegularExpression pattern(QStringLiteral("\r\n|[\n\r\u0085\u2028\u2029]"));
  return pattern;
}

}  // namespace

Generator::Generator(PrinterProfile profile) : m_profile(profile) {}

QByteArray Generator::takeBytes() {
  QByteArray out = std::move(m_bytes);
  // A moved-from byte array has no promised content, so it is emptied explicitly.
  m_bytes.clear();
  return out;
}

QString Generator::stripControls(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('\t')) {
      out.append(QLatin1Char(' '));
    } else if (c.category() != QChar::Other_Control) {
      out.append(c);
    }
  }
  return out;
}

QStringList Generator::splitLines(const QString& text) {
  QStringList lines = text.split(lineBreaks());
  // One entry is kept even when it is empty, so an empty text still prints as a blank line.
  while (lines.size() > 1 && lines.constLast().isEmpty()) {
    lines.removeLast();
  }
  return lines;
}

QByteArray Generator::encode(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (const QChar c : text) {
    char16_t code = c.unicode();
    switch (code) {
      case u'\u2019':  // right single quotation mark
      case u'\u00b4':  // acute accent
        code = u'\'';
        break;
      case u'\u00bb':  // right-pointing double angle quotation mark
        code = u'"';
        break;
      case u'\u2022':  // bullet
        code = u'.';
        break;
      default:
        break;
    }
    if (code > 0xff) {
      throw EscPosError(QStringLiteral("The printer cannot print the character U+%1 in \"%2\"")
                            .arg(static_cast<int>(code), 4, 16, QLatin1Char('0'))
                            .arg(text.left(40)));
    }
    out.append(static_cast<char>(code));
  }
  return out;
}

void Generator::setStyles(const Styles& styles) {
  if (styles.align != m_current.align) {
    m_bytes.append(kEsc).append('a').append(static_cast<char>(styles.align));
  }
  if (styles.bold != m_current.bold) {
    m_bytes.append(kEsc).append('E').append(styles.bold ? '\x01' : '\x00');
  }
  if (styles.underline != m_current.underline) {
    m_bytes.append(kEsc).append('-').append(styles.underline ? '\x01' : '\x00');
  }
  if (styles.width != m_current.width || styles.height != m_current.height) {
    // The width goes in the high four bits and the height in the low four, each less one: double
    // width and height give 16 * 1 + 1 = 17.
    const int n = 16 * (static_cast<int>(styles.width) - 1) + (static_cast<int>(styles.height) - 1);
    m_bytes.append(kGs).append('!').append(static_cast<char>(n));
  }
  m_current = styles;
}

void Generator::positionedText(int dot, const QByteArray& encoded, const Styles& styles) {
  // The position is sent low byte first: dot 522 becomes 0x0a 0x02.
  m_bytes.append(kEsc).append('$').append(static_cast<char>(dot & 0xff)).append(static_cast<char>((dot >> 8) & 0xff));
  setStyles(styles);
  m_bytes.append(kFs).append('.');  // cancel double-byte character mode
  m_bytes.append(encoded);
}

void Generator::text(const QString& text, const Styles& styles) {
  // Encode every line first so a failure leaves nothing half-written.
  QList<QByteArray> lines;
  for (const QString& line : splitLines(text)) {
    lines.append(encode(stripControls(line)));
  }
  for (const QByteArray& line : lines) {
    positionedText(0, line, styles);
    m_bytes.append(kLf);
  }
}

int Generator::unitDot(int unit) const {
  const int unitDots = m_profile.paperWidthDots / m_profile.gridUnits;
  return unit == 0 ? 0 : unitDots * unit - 1;
}

int Generator::columnCapacity(int fromUnit, int toUnit, TextSize width) const {
  // With the default profile, units 0 to 6 leave 287 - 5 - 0 = 282 dots, which is 23 normal
  // characters or 11 double-width ones. The minimum of 1 also keeps row's loop finite, since every
  // pass then takes at least one character from an overflowing column.
  const int room = unitDot(toUnit) - m_profile.columnGapDots - unitDot(fromUnit);
  return std::max(1, room / charWidth(width));
}

void Generator::row(const QList<PosColumn>& columns) {
  int total = 0;
  for (const PosColumn& column : columns) {
    if (column.width < 1 || column.width > m_profile.gridUnits) {
      throw EscPosError(QStringLiteral("Column width must be between 1 and %1").arg(m_profile.gridUnits));
    }
    total += column.width;
  }
  if (total != m_profile.gridUnits) {
    throw EscPosError(QStringLiteral("Total columns width must be equal to %1").arg(m_profile.gridUnits));
  }

  QList<QByteArray> pending;
  for (const PosColumn& column : columns) {
    QString flat = column.text;
    // This must come before stripControls, which would drop a line feed and join the words on both
    // sides of it.
    flat.replace(lineBreaks(), QStringLiteral(" "));
    pending.append(encode(stripControls(flat)));
  }

  // Each pass prints one line and carries the overflow on: 50 normal characters in a 6-unit column
  // print as 23, 23 and 4.
  for (;;) {
    bool overflow = false;
    // The entries start empty, so a column that is used up prints nothing on later lines while the
    // others continue.
    QList<QByteArray> rest(columns.size());
    int fromUnit = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
      const PosColumn& column = columns.at(i);
      const int toUnit = fromUnit + column.width;
      const int start = unitDot(fromUnit);
      const int end = unitDot(toUnit) - m_profile.columnGapDots;
      const int cw = charWidth(column.styles.width);
      const int capacity = columnCapacity(fromUnit, toUnit, column.styles.width);
      QByteArray text = pending.at(i);
      if (text.size() > capacity) {
        rest[i] = text.mid(capacity);
        text.truncate(capacity);
        overflow = true;
      }
      const auto n = static_cast<double>(text.size());
      double dot = start;
      if (column.styles.align == Align::right) {
        // Four normal characters in units 6 to 12 start at 570 - 12 * 4 = 522 and so end at the
        // column gap.
        dot = end - cw * n;
      } else if (column.styles.align == Align::center) {
        // Half the text width is taken back from the column's middle: four normal characters in
        // units 0 to 6 start at 141 - 24 = 117.
        dot = start + (end - start) / 2.0 - (cw / 2.0) * n;
      }
      // The position carries the column's alignment; the printer's own justification stays left.
      Styles styles = column.styles;
      styles.align = Align::left;
      // A text wider than its column could give a negative dot, which the two position bytes
      // cannot express.
      positionedText(std::max(0, static_cast<int>(std::lround(dot))), text, styles);
      fromUnit = toUnit;
    }
    m_bytes.append(kLf);
    if (!overflow) {
      break;
    }
    pending = rest;
  }
}

// The default profile gives 576 / 12 = 48 dashes, exactly the paper width.
void Generator::hr() { text(QString(m_profile.charsPerLine(), QLatin1Char('-')), Styles{}); }

void Generator::emptyLines(int count) {
  for (int i = 0; i < count; ++i) {
    m_bytes.append(kLf);
  }
}

void Generator::feed(int lines) {
  m_bytes.append('\x1b');
  m_bytes.append('d');
  m_bytes.append(static_cast<char>(std::clamp(lines, 0, 255)));
}

void Generator::qrCode(const QString& data, int moduleSize) {
  const QByteArray encoded = encode(data);
  // The 3 stands for the leading parameter byte and the two bytes appendQrFunction adds; the sum
  // must fit its two length bytes.
  if (encoded.size() + 3 > 0xffff) {
    throw EscPosError(QStringLiteral("QR data too long"));
  }
  // Only the alignment changes, and through setStyles, so the next left-aligned text sends the
  // command that undoes the centring.
  Styles centred = m_current;
  centred.align = Align::center;
  setStyles(centred);
  m_bytes.append(kFs).append('.');
  // The order matters: size and error correction are set and the data stored before the last
  // command prints the symbol.
  appendQrFunction(m_bytes, 'C', QByteArray(1, static_cast<char>(moduleSize)));  // 167: module size
  appendQrFunction(m_bytes, 'E', QByteArray(1, '0'));                            // 169: error correction L
  appendQrFunction(m_bytes, 'P', QByteArray(1, '0') + encoded);                  // 180: store the data
  appendQrFunction(m_bytes, 'Q', QByteArray(1, '0'));                            // 181: print the symbol
}

void Generator::cut() {
  emptyLines(5);
  m_bytes.append(kGs).append('V').append('0');
}

}  // namespace velto::escpos
