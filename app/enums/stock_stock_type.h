#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// Whether a stock item is a catalogue product whose stock is tracked or a raw ingredient.
enum class StockStockType { stock, raw };

struct StockStockTypeTraits {
  static constexpr const char* enumName = "StockStockType";
  static constexpr std::array<EnumEntry<StockStockType>, 2> entries{{
      {StockStockType::stock, "stock", "stock"},
      {StockStockType::raw, "raw", "raw"},
  }};
};
using StockStockTypeCodec = EnumCodec<StockStockType, StockStockTypeTraits>;

// The wire text ("stock").
inline QString apiValue(StockStockType value) { return StockStockTypeCodec::wireValue(value); }
// "StockStockType.stock".
inline QString enumText(StockStockType value) { return StockStockTypeCodec::text(value); }

}  // namespace velto

namespace velto::json {
template <>
struct Codec<StockStockType> : StockStockTypeCodec {};
}  // namespace velto::json
