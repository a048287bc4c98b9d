#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// What the count of a closing line counts: an amount in a measurement unit outside packages (direct) or packages of one
// packaging (conversion).
enum class StockClosingItemType { direct, conversion };

template <>
struct EnumTraits<StockClosingItemType> {
  static constexpr const char* enumName = "StockClosingItemType";
  static constexpr std::array<EnumEntry<StockClosingItemType>, 2> entries{{
      {StockClosingItemType::direct, "direct", "direct"},
      {StockClosingItemType::conversion, "conversion", "conversion"},
  }};
};
using StockClosingItemTypeCodec = EnumCodec<StockClosingItemType>;

// The wire text ("direct").
inline QString apiValue(StockClosingItemType value) { return StockClosingItemTypeCodec::wireValue(value); }

}  // namespace velto
