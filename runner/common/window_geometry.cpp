/*
 * Holds the window arithmetic and the title-bar decision as pure functions without platform calls.
 */
#include "window_geometry.h"

namespace velto::runner {

WindowRect scaleToDpi(const WindowRect& logical, unsigned dpi) {
  // At 120 dpi the scale is 1.25, so 10 becomes 12.5 and is cut to 12.
  const double scale = static_cast<double>(dpi) / 96.0;
  return WindowRect{static_cast<int>(logical.x * scale), static_cast<int>(logical.y * scale),
                    static_cast<int>(logical.width * scale), static_cast<int>(logical.height * scale)};
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
  if (!appsUseLightTheme) {
    return std::nullopt;
  }
  return *appsUseLightTheme == 0;
}

}  // namespace velto::runner
