/*
 * Parses a byte stream of printer commands in a single forward pass and turns it into text lines.
 * Style commands change running state; ESC $ opens a position and FS . starts a segment that
 * copies that state, so a style set after FS . touches just the next segment. A line feed folds
 * the collected segments into one line and resets the position state, while alignment and styles
 * carry on to the next line. Input that ends with a position still open throws.
 */
#include "escpos_reader.h"

#include <QList>

namespace velto::test {

namespace {

// Holds the style in force when the text began, since the running style may change before the line
// feed.
struct Segment {
  QByteArray text;
  char align = 'L';
  bool bold = false;
  bool underline = false;
  bool doubled = false;
};

QString fail(const QString& what, qsizetype at) {
  throw EscPosReadError(QStringLiteral("%1 at byte %2").arg(what).arg(at).toStdString());
}

}  // namespace

QStringList EscPosReader::read(const QByteArray& bytes) {
  QStringList lines;
  QList<Segment> segments;
  // Counts ESC $ commands since the last line feed, blank columns included, and so decides whether
  // the line reads as empty, full-width or ROW.
  int positions = 0;
  bool inText = false;  // after ESC $ … FS . and before the line feed
  char align = 'L';
  bool bold = false;
  bool underline = false;
  bool doubled = false;

  const auto endLine = [&] {
    if (positions == 0) {
      lines.append(QString());
    } else if (positions == 1) {
      const Segment& s = segments.first();
      QString tags(QChar::fromLatin1(s.align));
      if (s.bold) tags += QLatin1Char('B');
      if (s.underline) tags += QLatin1Char('U');
      if (s.doubled) tags += QLatin1Char('D');
      lines.append(tags + QLatin1Char(' ') + QString::fromLatin1(s.text));
    } else {
      QStringList texts;
      for (const Segment& s : segments) {
        // Blank columns are dropped, so texts A, empty and C read "ROW A | C" without showing
        // which column was empty.
        if (!s.text.isEmpty()) {
          texts.append(QString::fromLatin1(s.text));
        }
      }
      lines.append(QStringLiteral("ROW ") + texts.join(QStringLiteral(" | ")));
    }
    segments.clear();
    positions = 0;
    inText = false;
  };
  // Called before operands are read, so a command cut off at the end throws and never indexes past
  // the array.
  const auto need = [&](qsizetype at, qsizetype count) {
    if (at + count > bytes.size()) {
      fail(QStringLiteral("truncated command"), at);
    }
  };
  // Unsigned, so bytes from 0x80 up compare as 128 to 255 and do not fall under the control-byte
  // check.
  const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); };

  qsizetype i = 0;
  while (i < bytes.size()) {
    const unsigned char b = byte(i);
    if (b == 0x0A) {
      endLine();
      ++i;
    } else if (b == 0x1B) {
      need(i, 2);
      const char command = bytes.at(i + 1);
      if (command == '$') {
        need(i, 4);
        ++positions;
        inText = false;
        i += 4;
      } else if (command == 'a' || command == 'E' || command == '-' || command == 'd') {
        need(i, 3);
        const int n = byte(i + 2);
        if (command == 'a') {
          align = n == 1 ? 'C' : (n == 2 ? 'R' : 'L');
        } else if (command == 'E') {
          bold = n == 1;
        } else if (command == '-') {
          underline = n == 1;
        } else {
          if (positions != 0) {
            fail(QStringLiteral("feed inside a line"), i);
          }
          for (int k = 0; k < n; ++k) {
            lines.append(QString());
          }
        }
        i += 3;
      } else {
        fail(QStringLiteral("unexpected ESC command"), i);
      }
    } else if (b == 0x1D) {
      need(i, 2);
      const char command = bytes.at(i + 1);
      if (command == '!') {
        need(i, 3);
        const int n = byte(i + 2);
        if (n != 0x00 && n != 0x11) {
          fail(QStringLiteral("unexpected character size"), i);
        }
        doubled = n == 0x11;
        i += 3;
      } else if (command == 'V') {
        need(i, 3);
        if (byte(i + 2) != 48) {
          fail(QStringLiteral("unexpected cut"), i);
        }
        lines.append(QStringLiteral("CUT"));
        i += 3;
      } else if (command == '(') {
        need(i, 7);
        if (bytes.at(i + 2) != 'k') {
          fail(QStringLiteral("unexpected GS ( command"), i);
        }
        // Little-endian length that counts cn, fn, m and the data: 10 data bytes give 13, so the
        // text is 13 - 3 = 10 bytes from i + 8 and the step is 5 + 13 = 18.
        const int length = byte(i + 3) + 256 * byte(i + 4);
        need(i, 5 + length);
        const int function = byte(i + 6);
        if (function == 80) {  // store: cn fn m data
          lines.append(QStringLiteral("QR ") + QString::fromLatin1(bytes.mid(i + 8, length - 3)));
        } else if (function != 67 && function != 69 && function != 81) {
          fail(QStringLiteral("unexpected QR function"), i);
        }
        i += 5 + length;
      } else {
        fail(QStringLiteral("unexpected GS command"), i);
      }
    } else if (b == 0x1C) {
      need(i, 2);
      if (bytes.at(i + 1) != '.') {
        fail(QStringLiteral("unexpected FS command"), i);
      }
      if (positions == 0) {
        // Cancelling double-byte mode outside a text (before a QR code): no text may follow.
        inText = false;
      } else {
        segments.append(Segment{QByteArray(), align, bold, underline, doubled});
        inText = true;
      }
      i += 2;
    } else if (b < 0x20) {
      fail(QStringLiteral("control byte %1").arg(b), i);
    } else {
      if (!inText) {
        fail(QStringLiteral("text outside a positioned text"), i);
      }
      segments.last().text.append(bytes.at(i));
      ++i;
    }
  }
  if (positions != 0) {
    fail(QStringLiteral("unterminated line"), i);
  }
  return lines;
}

}  // namespace velto::test
