#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// Whether a stock item is a catalogue product whose stock is tracked or a raw ingredient.
enum class StockStockType { stock, raw };

template <>
struct EnumTraits<StockStockType> {
  static constexpr const char* enumName = "StockStockType";
  static constexpr std::array<EnumEntry<StockStockType>, 2> entries{{
      {StockStockType::stock, "stock", "stock"},
      {StockStockType::raw, "raw", "raw"},
  }};
};
using StockStockTypeCodec = EnumCodec<StockStockType>;

// The wire text ("stock").
inline QString apiValue(StockStockType value) { return StockStockTypeCodec::wireValue(value); }

}  // namespace velto
