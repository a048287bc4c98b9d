#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace velto::test {

class EscPosReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads receipt printer bytes back into one text per printed line, independently of the
// application's generator. A full-width line (one positioned text) reads
// "<L|C|R>[B][U][D] <text>" with B bold, U underlined, D double size; a row of columns (several
// positioned texts on one line) reads "ROW <texts of the non-empty columns joined by " | ">"; an
// empty line reads ""; a QR code "QR <data>"; the cut "CUT". Accepted commands: ESC $, ESC a, ESC E,
// ESC -, ESC d, GS !, FS ., LF, GS ( k (QR functions 167, 169, 180, 181) and GS V 48. Anything else,
// or a text byte outside a positioned text, throws.
class EscPosReader {
 public:
  static QStringList read(const QByteArray& bytes);
};

}  // namespace velto::test
