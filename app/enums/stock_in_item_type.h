#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// What the quantity of a stock-in line counts: an amount in a measurement unit (open) or packages of one packaging.
enum class StockInItemType { open, packaged };

template <>
struct EnumTraits<StockInItemType> {
  static constexpr const char* enumName = "StockInItemType";
  static constexpr std::array<EnumEntry<StockInItemType>, 2> entries{{
      {StockInItemType::open, "open", "open"},
      {StockInItemType::packaged, "packaged", "packaged"},
  }};
};
using StockInItemTypeCodec = EnumCodec<StockInItemType>;

// The wire text ("open").
inline QString apiValue(StockInItemType value) { return StockInItemTypeCodec::wireValue(value); }

}  // namespace velto
