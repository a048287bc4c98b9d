#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// What the quantity of a stock-in line counts: an amount in a measurement unit (open) or packages of one packaging.
enum class StockInItemType { open, packaged };

struct StockInItemTypeTraits {
  static constexpr const char* enumName = "StockInItemType";
  static constexpr std::array<EnumEntry<StockInItemType>, 2> entries{{
      {StockInItemType::open, "open", "open"},
      {StockInItemType::packaged, "packaged", "packaged"},
  }};
};
using StockInItemTypeCodec = EnumCodec<StockInItemType, StockInItemTypeTraits>;

// The wire text ("open").
inline QString apiValue(StockInItemType value) { return StockInItemTypeCodec::wireValue(value); }
// "StockInItemType.open".
inline QString enumText(StockInItemType value) { return StockInItemTypeCodec::text(value); }

}  // namespace velto

namespace velto::json {
template <>
struct Codec<StockInItemType> : StockInItemTypeCodec {};
}  // namespace velto::json
