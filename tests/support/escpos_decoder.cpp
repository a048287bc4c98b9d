/*
 * Parses a receipt's bytes into lines in one pass and formats those lines as strings. The decoding
 * loop carries the style, the pending position and the QR settings from command to command: ESC $
 * sets a position, FS . opens a segment there, the bytes after it fill that segment, and LF checks
 * the line and stores it. A command out of place throws, so the caller gets no partial result. The
 * string forms run the same decoding first and then format line by line, so they are just as
 * strict.
 */
#include "support/escpos_decoder.h"

#include <cmath>
#include <optional>

namespace velto::test {

namespace {

constexpr int kPaperDots = 576;
constexpr int kCharDots = 12;
constexpr int kLineChars = 48;

// The offset is the decoder's cursor: for a bad command its first byte, for a layout error the
// line feed that ended the line. Being noreturn, it lets callers go on without an else branch.
[[noreturn]] void fail(qsizetype at, const QString& what) {
  throw EscPosDecodeError(QStringLiteral("byte %1: %2").arg(at).arg(what).toStdString());
}

// Runs once a line is complete. A line with a single segment passes in any alignment; with two or
// more, even if some are empty, each must be left-justified, because its place comes from its dot
// position.
void checkLine(const EscPosLine& line, qsizetype at) {
  int textSegments = 0;
  for (const EscPosSegment& segment : line.segments) {
    textSegments += segment.text.isEmpty() ? 0 : 1;
  }
  if (textSegments <= 1 && line.segments.size() <= 1) {
    return;  // a full-width line: the printer wraps what does not fit
  }
  int previousEnd = 0;
  for (const EscPosSegment& segment : line.segments) {
    if (segment.style.align != escpos::Align::left) {
      fail(at, QStringLiteral("a positioned column printed with non-left justification"));
    }
    if (segment.text.isEmpty()) {
      continue;
    }
    // Width in dots, with the width enum's numeric value as multiplier: "ABC" at dot 0 and factor
    // 1 ends at 36, so the next column may start at 36 but not at 35.
    const int end =
        segment.dot + static_cast<int>(segment.text.size()) * kCharDots * static_cast<int>(segment.style.width);
    if (segment.dot < previousEnd) {
      fail(at, QStringLiteral("\"%1\" at dot %2 overlaps the text before it (ends at %3)")
                   .arg(QString::fromLatin1(segment.text))
                   .arg(segment.dot)
                   .arg(previousEnd));
    }
    // Ending exactly at the edge is allowed: 48 characters of 12 dots fill all 576.
    if (end > kPaperDots) {
      fail(at, QStringLiteral("\"%1\" runs past the paper").arg(QString::fromLatin1(segment.text)));
    }
    previousEnd = end;
  }
}

}  // namespace

QString EscPosLine::plain() const {
  QString out;
  for (const EscPosSegment& segment : segments) {
    out += QString::fromLatin1(segment.text);
  }
  return out;
}

QString EscPosLine::render() const {
  if (kind == Kind::qr) {
    return QStringLiteral("[QR %1]").arg(QString::fromLatin1(qrData));
  }
  if (kind == Kind::cut) {
    return QStringLiteral("[CUT]");
  }
  QString grid(kLineChars, QLatin1Char(' '));
  for (const EscPosSegment& segment : segments) {
    if (segment.text.isEmpty()) {
      continue;
    }
    // Cells as printed, so wide text is centred by its real width: 10 characters at factor 2 take
    // 20 cells and start at (48 - 20) / 2 = 14. The grid still receives one cell per character.
    const int cells = static_cast<int>(segment.text.size()) * static_cast<int>(segment.style.width);
    int start = static_cast<int>(std::lround(segment.dot / static_cast<double>(kCharDots)));
    if (segment.style.align == escpos::Align::center) {
      // Centred and right-aligned text ignores its dot position; text wider than the paper starts
      // at 0 instead of a negative index.
      start = std::max(0, (kLineChars - cells) / 2);
    } else if (segment.style.align == escpos::Align::right) {
      start = std::max(0, kLineChars - cells);
    }
    const QString text = QString::fromLatin1(segment.text);
    // Text beyond column 48 lengthens the grid, so an overlong line stays whole here instead of
    // being wrapped.
    if (grid.size() < start + text.size()) {
      grid.resize(start + text.size(), QLatin1Char(' '));
    }
    grid.replace(start, text.size(), text);
  }
  while (!grid.isEmpty() && grid.back() == QLatin1Char(' ')) {
    grid.chop(1);
  }
  return grid;
}

QString EscPosLine::tagged() const {
  if (kind == Kind::qr) {
    return QStringLiteral("QR ") + QString::fromLatin1(qrData);
  }
  if (kind == Kind::cut) {
    return QStringLiteral("CUT");
  }
  if (segments.isEmpty()) {
    return QString();
  }
  // Decided by the number of segments, not of texts: a row with one filled and one empty column
  // still reads as ROW.
  if (segments.size() == 1) {
    const EscPosSegment& only = segments.first();
    QString tags(QLatin1Char(only.style.align == escpos::Align::center  ? 'C'
                             : only.style.align == escpos::Align::right ? 'R'
                                                                        : 'L'));
    if (only.style.bold) tags += QLatin1Char('B');
    if (only.style.underline) tags += QLatin1Char('U');
    if (only.style.width == escpos::TextSize::size2) tags += QLatin1Char('D');
    return tags + QLatin1Char(' ') + QString::fromLatin1(only.text);
  }
  QStringList texts;
  for (const EscPosSegment& segment : segments) {
    if (!segment.text.isEmpty()) {
      texts.append(QString::fromLatin1(segment.text));
    }
  }
  return QStringLiteral("ROW ") + texts.join(QStringLiteral(" | "));
}

QList<EscPosLine> EscPosDecoder::decode(const QByteArray& bytes) {
  QList<EscPosLine> lines;
  EscPosLine line;
  escpos::Styles style;
  std::optional<int> pendingDot;     // set by ESC $, consumed by FS .
  // Points into line.segments, so it must be cleared whenever the line is replaced and taken anew
  // after an append, which may move the elements.
  EscPosSegment* segment = nullptr;  // the segment text bytes go to
  QByteArray qrData;
  int qrModule = 0;
  char qrLevel = 0;

  const auto need = [&](qsizetype at, qsizetype count) {
    if (at + count > bytes.size()) {
      fail(at, QStringLiteral("command cut short"));
    }
  };
  // Takes the binary values 0 and 1; the digits '0' and '1' are rejected.
  const auto flag = [&](qsizetype at, char value) {
    if (value != 0 && value != 1) {
      fail(at, QStringLiteral("bad switch value %1").arg(int(value)));
    }
    return value == 1;
  };

  qsizetype i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes.at(i));
    if (byte == 0x1b) {
      need(i, 3);
      const char command = bytes.at(i + 1);
      const char value = bytes.at(i + 2);
      if (command == '$') {
        need(i, 4);
        // Low byte first: 0x20 0x01 gives 32 + 256 = 288, which is column 24. The unsigned casts
        // keep bytes from 0x80 up from turning negative.
        pendingDot = static_cast<unsigned char>(bytes.at(i + 2)) | (static_cast<unsigned char>(bytes.at(i + 3)) << 8);
        segment = nullptr;
        i += 4;
        continue;
      }
      if (command == 'a') {
        if (value < 0 || value > 2) {
          fail(i, QStringLiteral("bad alignment"));
        }
        // The cast relies on escpos::Align being numbered like the command's values 0 to 2.
        style.align = static_cast<escpos::Align>(value);
      } else if (command == 'E') {
        style.bold = flag(i, value);
      } else if (command == '-') {
        style.underline = flag(i, value);
      } else if (command == 'd') {
        if (!line.segments.isEmpty() || pendingDot) {
          fail(i, QStringLiteral("feed inside a line"));
        }
        // Adds as many blank lines as the argument says, 0 to 255; the text line before it has
        // already been stored by its own line feed.
        lines.append(QList<EscPosLine>(static_cast<unsigned char>(value)));
        segment = nullptr;
        i += 3;
        continue;
      } else {
        fail(i, QStringLiteral("unexpected command ESC 0x%1").arg(int(static_cast<unsigned char>(command)), 2, 16));
      }
      // A segment copies the style when FS . opens it, so a later change would go unrecorded.
      // Style commands must therefore come before FS ., or after the next ESC $ or line feed.
      if (segment) {
        fail(i, QStringLiteral("style change inside a text"));
      }
      i += 3;
      continue;
    }
    if (byte == 0x1d) {
      need(i, 3);
      const char command = bytes.at(i + 1);
      if (command == '!') {
        const int n = static_cast<unsigned char>(bytes.at(i + 2));
        if (n != 0x00 && n != 0x11) {
          fail(i, QStringLiteral("unexpected character size 0x%1").arg(n, 2, 16));
        }
        // The high nibble is the extra width and the low nibble the extra height, so 0x11 doubles
        // both. Any mixed size has been rejected above.
        style.width = style.height = n == 0x11 ? escpos::TextSize::size2 : escpos::TextSize::size1;
        if (segment) {
          fail(i, QStringLiteral("style change inside a text"));
        }
        i += 3;
        continue;
      }
      if (command == 'V') {
        if (bytes.at(i + 2) != '0') {
          fail(i, QStringLiteral("unexpected cut mode"));
        }
        if (!line.segments.isEmpty()) {
          fail(i, QStringLiteral("cut inside a line"));
        }
        EscPosLine cut;
        cut.kind = EscPosLine::Kind::cut;
        lines.append(cut);
        segment = nullptr;
        i += 3;
        continue;
      }
      if (command == '(') {
        need(i, 7);
        if (bytes.at(i + 2) != 'k') {
          fail(i, QStringLiteral("unexpected GS ( function"));
        }
        // Counts the bytes after the two length bytes, low byte first. For 1D 28 6B 03 00 31 43 06
        // the length is 3, the body is "1", "C" and 6, and the cursor moves on by 5 + 3 = 8.
        const int length =
            static_cast<unsigned char>(bytes.at(i + 3)) | (static_cast<unsigned char>(bytes.at(i + 4)) << 8);
        need(i + 5, length);
        const QByteArray body = bytes.mid(i + 5, length);
        if (length < 3 || body.at(0) != '1') {
          fail(i, QStringLiteral("not a QR function"));
        }
        const char function = body.at(1);
        const QByteArray parameters = body.mid(2);
        if (function == 'C' && parameters.size() == 1) {
          qrModule = parameters.at(0);
        } else if (function == 'E' && parameters.size() == 1) {
          qrLevel = parameters.at(0);
        } else if (function == 'P' && parameters.startsWith('0')) {
          // Drops the leading '0', which is a parameter of the store function and not part of the
          // symbol's data.
          qrData = parameters.mid(1);
        } else if (function == 'Q' && parameters == "0") {
          // Printing is what yields a line; the functions before it just update the settings.
          // These are kept afterwards, so a second print without new data repeats the same symbol.
          if (!line.segments.isEmpty()) {
            fail(i, QStringLiteral("QR inside a line"));
          }
          EscPosLine qr;
          qr.kind = EscPosLine::Kind::qr;
          qr.qrData = qrData;
          qr.qrModuleSize = qrModule;
          qr.qrErrorLevel = qrLevel;
          lines.append(qr);
        } else {
          fail(i, QStringLiteral("unexpected QR function %1").arg(int(function)));
        }
        segment = nullptr;
        i += 5 + length;
        continue;
      }
      fail(i, QStringLiteral("unexpected command GS 0x%1").arg(int(static_cast<unsigned char>(command)), 2, 16));
    }
    if (byte == 0x1c) {
      need(i, 2);
      if (bytes.at(i + 1) != '.') {
        fail(i, QStringLiteral("unexpected FS command"));
      }
      if (pendingDot) {
        // The style is copied here, so changes made between ESC $ and FS . count for this segment.
        // Without a pending position FS . opens nothing.
        line.segments.append(EscPosSegment{*pendingDot, {}, style});
        segment = &line.segments.last();
        pendingDot.reset();
      }
      i += 2;
      continue;
    }
    if (byte == 0x0a) {
      checkLine(line, i);
      lines.append(line);
      // Starts an empty line but leaves the style alone, so bold or alignment carries over until a
      // command changes it.
      line = EscPosLine();
      segment = nullptr;
      pendingDot.reset();
      ++i;
      continue;
    }
    // Command bytes and LF were handled above, so what arrives here is text. It is read as
    // Latin-1, where 0x7F to 0x9F are control codes too; 0xA0 and up pass.
    if (byte < 0x20 || (byte >= 0x7f && byte <= 0x9f)) {
      fail(i, QStringLiteral("control byte 0x%1").arg(int(byte), 2, 16, QLatin1Char('0')));
    }
    if (!segment) {
      fail(i, QStringLiteral("text without a position"));
    }
    segment->text.append(static_cast<char>(byte));
    ++i;
  }
  // A line is stored by its line feed alone, so ending here would silently lose the text collected
  // so far.
  if (!line.segments.isEmpty()) {
    fail(bytes.size(), QStringLiteral("last line not ended"));
  }
  return lines;
}

QStringList EscPosDecoder::render(const QByteArray& bytes) {
  QStringList out;
  for (const EscPosLine& line : decode(bytes)) {
    out.append(line.render());
  }
  return out;
}

QStringList EscPosDecoder::tagged(const QByteArray& bytes) {
  QStringList out;
  for (const EscPosLine& line : decode(bytes)) {
    out.append(line.tagged());
  }
  return out;
}

}  // namespace velto::test
