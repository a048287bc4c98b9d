#pragma once

#include "core/services/escpos/escpos_generator.h"

#include <QString>

#include <optional>

namespace velto::escpos {

// The styles every printed document of the system draws with.
inline constexpr Styles kPlain{};
inline constexpr Styles kBold{.bold = true};
inline constexpr Styles kRight{.align = Align::right};
inline constexpr Styles kBoldRight{.align = Align::right, .bold = true};
inline constexpr Styles kCentred{.align = Align::center};
inline constexpr Styles kBoldCentred{.align = Align::center, .bold = true};
// A document's heading: bold, centred, at twice the width and height.
inline constexpr Styles kHeading{
    .align = Align::center, .bold = true, .width = TextSize::size2, .height = TextSize::size2};

// Whether an optional field of a document has anything to print.
inline bool hasPrintableText(const std::optional<QString>& text) { return text.has_value() && !text->isEmpty(); }

}  // namespace velto::escpos
