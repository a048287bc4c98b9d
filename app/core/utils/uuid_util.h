#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace velto {

// Time-ordered identifiers (UUID version 7).
class UuidUtil {
 public:
  // A new version-7 UUID as 36 lower-case characters: 48 bits of Unix milliseconds from
  // Clock::current(), the version and variant bits, and 74 bits from the system's secure random
  // source. Identifiers made within one millisecond still sort in the order they were made: the
  // random part of each is the previous one's plus a random step.
  static QString generateV7();

  // The 16 bytes in text form: 8-4-4-4-12 lower-case hex digits.
  static QString toText(const std::array<std::uint8_t, 16>& bytes);
};

}  // namespace velto
