#pragma once

#include <QString>
#include <QtGlobal>

namespace velto {

// Amounts in English words with Indian grouping (Crore, Lakh, Thousand, Hundred), as printed on
// invoices and order slips.
class NumberToWords {
 public:
  // "Rupees One Thousand Two Hundred Thirty Four and Fifty Paisa Only". The amount is rounded to
  // whole paisa first, so 1.999 reads "Rupees Two Only", never "One Hundred Paisa". Zero (and
  // anything that rounds to it) gives "Rupees Zero Only"; a negative amount reads "Rupees Minus …".
  static QString convert(double amount);

  // The words of a whole number ≥ 0 ("Zero" for 0); words joined by single blanks, no "and" and no
  // hyphens. More than 99 crore is spelt through the same rule (100 crore is "One Hundred Crore").
  static QString convertNumber(quint64 number);
};

}  // namespace velto
