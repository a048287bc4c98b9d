#pragma once

#include <cstdint>
#include <optional>

namespace velto::runner {

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect&) const = default;
};

inline constexpr int kDefaultDpi = 96;

// Scales a rectangle given in logical pixels by dpi / 96, each product truncated toward zero.
WindowRect scaleToDpi(const WindowRect& logical, unsigned dpi);

// The title-bar rule: no value read leaves the title bar as it is (nullopt); otherwise the title
// bar is dark exactly when "AppsUseLightTheme" is 0.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

}  // namespace velto::runner
