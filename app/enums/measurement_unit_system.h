#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// Where a measurement unit comes from.
enum class MeasurementUnitSystem { standard, custom };

struct MeasurementUnitSystemTraits {
  static constexpr const char* enumName = "MeasurementUnitSystem";
  static constexpr std::array<EnumEntry<MeasurementUnitSystem>, 2> entries{{
      {MeasurementUnitSystem::standard, "standard", "standard"},
      {MeasurementUnitSystem::custom, "custom", "custom"},
  }};
};
using MeasurementUnitSystemCodec = EnumCodec<MeasurementUnitSystem, MeasurementUnitSystemTraits>;

// The wire text ("standard").
inline QString apiValue(MeasurementUnitSystem value) { return MeasurementUnitSystemCodec::wireValue(value); }
// "MeasurementUnitSystem.standard".
inline QString enumText(MeasurementUnitSystem value) { return MeasurementUnitSystemCodec::text(value); }

}  // namespace velto

namespace velto::json {
template <>
struct Codec<MeasurementUnitSystem> : MeasurementUnitSystemCodec {};
}  // namespace velto::json
