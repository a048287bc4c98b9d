/*
 * Spells amounts by first fixing them to whole paisa, then splitting that integer into rupees and
 * paisa and wording each part separately. Working on the integer keeps the two parts consistent
 * with one rounding. An amount that checkedPaisa cannot represent gives a null string.
 */
#include "core/utils/number_to_words.h"

#include "core/utils/money.h"

#include <array>

namespace velto {

namespace {

constexpr std::array<const char*, 20> kOnes = {
    "",    "One",    "Two",    "Three",    "Four",     "Five",    "Six",     "Seven",     "Eight",    "Nine",
    "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<const char*, 10> kTens = {"",      "",      "Twenty",  "Thirty", "Forty",
                                               "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

struct Scale {
  quint64 size;
  const char* word;
};
// Must stay in descending order: each step leaves a remainder smaller than its size for the next
// one.
constexpr std::array<Scale, 4> kScales = {
    {{10'000'000, "Crore"}, {100'000, "Lakh"}, {1'000, "Thousand"}, {100, "Hundred"}}};

}  // namespace

QString NumberToWords::convertNumber(quint64 number) {
  if (number == 0) {
    return QStringLiteral("Zero");
  }
  QStringList words;
  for (const Scale& scale : kScales) {
    if (number >= scale.size) {
      // The count in front of a scale word is itself spelt by recursion. 1234567 gives 12 Lakh, 34
      // Thousand, 5 Hundred and leaves 67; only the Crore count can reach 100 or more.
      words.append(convertNumber(number / scale.size));
      words.append(QLatin1String(scale.word));
      number %= scale.size;
    }
  }
  // Below 100 here, so the index into kTens is at most 9; 67 gives "Sixty" and leaves 7.
  if (number >= 20) {
    words.append(QLatin1String(kTens[number / 10]));
    number %= 10;
  }
  if (number >= 1) {
    words.append(QLatin1String(kOnes[number]));
  }
  return words.join(QLatin1Char(' '));
}

QString NumberToWords::convert(double amount) {
  const std::optional<qint64> paisaOfAmount = money::checkedPaisa(amount);
  if (!paisaOfAmount) {
    return QString();  // no amount to put in words
  }
  const qint64 totalPaisa = *paisaOfAmount;
  if (totalPaisa == 0) {
    return QStringLiteral("Rupees Zero Only");
  }
  // Negating the smallest qint64 would overflow, so one is added before the negation and again
  // after it, in unsigned arithmetic.
  const quint64 magnitude = totalPaisa < 0 ? static_cast<quint64>(-(totalPaisa + 1)) + 1 : totalPaisa;
  const quint64 rupees = magnitude / 100;
  const quint64 paisa = magnitude % 100;
  QString text = QStringLiteral("Rupees ");
  if (totalPaisa < 0) {
    text += QStringLiteral("Minus ");
  }
  // Rupees are spelt even when there are none: -0.5 reads "Rupees Minus Zero and Fifty Paisa
  // Only".
  text += convertNumber(rupees);
  if (paisa > 0) {
    text += QStringLiteral(" and ") + convertNumber(paisa) + QStringLiteral(" Paisa");
  }
  text += QStringLiteral(" Only");
  return text.trimmed();
}

}  // namespace velto
