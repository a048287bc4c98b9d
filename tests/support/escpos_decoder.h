#pragma once

#include "core/services/escpos/escpos_generator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace velto::test {

// A text placed on the paper: where it starts (ESC $ dots), its bytes and the style in force.
struct EscPosSegment {
  int dot = 0;
  QByteArray text;
  escpos::Styles style;
};

// One printed line (ended by a line feed), a QR symbol or the cut.
struct EscPosLine {
  enum class Kind { text, qr, cut };
  Kind kind = Kind::text;
  QList<EscPosSegment> segments;  // empty for a blank line
  QByteArray qrData;
  int qrModuleSize = 0;
  char qrErrorLevel = 0;

  // The texts of the line joined without gaps.
  QString plain() const;
  // The line as it lands on a 48-character line: centred lines centred by their printed width,
  // positioned texts at round(dot / 12); trailing blanks trimmed. A QR reads "[QR <data>]", the
  // cut "[CUT]".
  QString render() const;
  // The line with its style instead of its place: a full-width line (one positioned text) reads
  // "<L|C|R>[B][U][D] <text>" with B bold, U underlined, D double size; a row of columns reads
  // "ROW <texts of the non-empty columns joined by " | ">"; a blank line ""; a QR "QR <data>"; the
  // cut "CUT".
  QString tagged() const;
};

class EscPosDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns receipt printer bytes back into lines, independently of the application's generator.
// Strict: it accepts only the commands a receipt may use (ESC $, ESC a, ESC E, ESC -, ESC d, GS !,
// FS ., LF, GS ( k functions 167/169/180/181, GS V 48) and text bytes that follow ESC $ … FS .;
// anything else (another command, a control character inside a text, text without a position, a
// segment overlapping the one before it or running past the paper) throws EscPosDecodeError.
class EscPosDecoder {
 public:
  static QList<EscPosLine> decode(const QByteArray& bytes);
  // decode() and render() of every line.
  static QStringList render(const QByteArray& bytes);
  // decode() and tagged() of every line.
  static QStringList tagged(const QByteArray& bytes);
};

}  // namespace velto::test
