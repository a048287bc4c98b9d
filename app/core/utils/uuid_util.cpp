/*
 * Makes version-7 UUID texts from the clock and the system random source. generateV7 reads the
 * time, then under one lock either draws fresh random bits or steps the previous ones, and stores
 * the result for the next call. The stored time and random part are shared by the whole process,
 * so identifiers sort in the order in which calls took the lock. Packing the bytes and writing the
 * text work on local data, outside the lock.
 */
#include "core/utils/uuid_util.h"

#include "core/utils/clock.h"

#include <QRandomGenerator>

#include <mutex>

namespace velto {

namespace {

// The 74 bits after the timestamp, as 12 bits (rand_a) and 62 bits (rand_b).
struct RandomPart {
  std::uint16_t a = 0;
  std::uint64_t b = 0;
};

// Guards g_lastMs and g_last, which must change together as one pair.
std::mutex g_mutex;
// Lies below any time since 1970, so the first such call draws fresh random bits.
std::int64_t g_lastMs = -1;
RandomPart g_last;

RandomPart freshRandom() {
  QRandomGenerator* random = QRandomGenerator::system();
  RandomPart part;
  part.a = static_cast<std::uint16_t>(random->generate() & 0x0FFF);
  part.b = random->generate64() & ((std::uint64_t{1} << 62) - 1);
  return part;
}

// Adds a random step of 1 to 2^32 to the 74-bit value; false when it would overflow.
bool advance(RandomPart& part) {
  // The 1 added rules out a zero step, which would repeat the identifier. Widening to 64 bits
  // first lets the largest draw become 2^32 instead of wrapping to 0.
  const std::uint64_t step = std::uint64_t{QRandomGenerator::system()->generate()} + 1;
  const std::uint64_t mask = (std::uint64_t{1} << 62) - 1;
  std::uint64_t b = part.b + step;
  std::uint16_t a = part.a;
  if (b > mask) {
    b &= mask;
    // Leaves through here with part unchanged, since the new halves are written back together
    // below.
    if (a == 0x0FFF) {
      return false;
    }
    ++a;
  }
  part.a = a;
  part.b = b;
  return true;
}

}  // namespace

QString UuidUtil::toText(const std::array<std::uint8_t, 16>& bytes) {
  static const char digits[] = "0123456789abcdef";
  QString text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      text += QLatin1Char('-');
    }
    text += QLatin1Char(digits[bytes[i] >> 4]);
    text += QLatin1Char(digits[bytes[i] & 0x0F]);
  }
  return text;
}

QString UuidUtil::generateV7() {
  std::int64_t ms = Clock::current().nowMs();
  RandomPart part;
  {
    std::lock_guard lock(g_mutex);
    if (ms > g_lastMs) {
      part = freshRandom();
    } else {
      // Same millisecond, or the clock stepped back: keep counting from the last identifier.
      ms = g_lastMs;
      part = g_last;
      if (!advance(part)) {
        // Moves to the next millisecond to keep the order, so the stored time may run ahead of the
        // clock.
        ++ms;
        part = freshRandom();
      }
    }
    g_lastMs = ms;
    g_last = part;
  }

  std::array<std::uint8_t, 16> bytes{};
  const auto unixMs = static_cast<std::uint64_t>(ms) & 0xFFFFFFFFFFFFULL;
  for (int i = 0; i < 6; ++i) {
    bytes[i] = static_cast<std::uint8_t>(unixMs >> (8 * (5 - i)));
  }
  // The high half of this byte is the version: a = 0xABC gives the bytes 0x7A and 0xBC.
  bytes[6] = static_cast<std::uint8_t>(0x70 | ((part.a >> 8) & 0x0F));
  bytes[7] = static_cast<std::uint8_t>(part.a & 0xFF);
  // The top two bits are the variant (binary 10). The upper 6 of b's 62 bits follow, and bytes 9
  // to 15 take the other 56.
  bytes[8] = static_cast<std::uint8_t>(0x80 | ((part.b >> 56) & 0x3F));
  for (int i = 9; i < 16; ++i) {
    bytes[i] = static_cast<std::uint8_t>(part.b >> (8 * (15 - i)));
  }
  return toText(bytes);
}

}  // namespace velto
