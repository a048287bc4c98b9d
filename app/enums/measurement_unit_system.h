/*
 * Tells standard measurement units from custom ones and lists their wire texts, from which
 * EnumCodec gets the writing and the strict, case-sensitive parsing.
 */
#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// Where a measurement unit comes from.
enum class MeasurementUnitSystem { standard, custom };

template <>
struct EnumTraits<MeasurementUnitSystem> {
  static constexpr const char* enumName = "MeasurementUnitSystem";
  // A value missing here would be written as an empty string, so extend the list and its count
  // with the enumeration.
  static constexpr std::array<EnumEntry<MeasurementUnitSystem>, 2> entries{{
      {MeasurementUnitSystem::standard, "standard", "standard"},
      {MeasurementUnitSystem::custom, "custom", "custom"},
  }};
};
using MeasurementUnitSystemCodec = EnumCodec<MeasurementUnitSystem>;

// The wire text ("standard").
inline QString apiValue(MeasurementUnitSystem value) { return MeasurementUnitSystemCodec::wireValue(value); }

}  // namespace velto
