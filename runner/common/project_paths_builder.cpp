/*
 * Builds the engine's relative paths and cleans command-line arguments, replacing malformed UTF-8
 * with empty strings by way of a strict decoder.
 */
#include "project_paths_builder.h"

namespace velto::runner {

ProjectRecord buildProjectRecord(std::wstring_view folder, wchar_t separator) {
  ProjectRecord record;
  const std::wstring prefix = std::wstring(folder) + separator;
  record.assetsPath = prefix + std::wstring(kAssetBundleFolder);
  record.icuDataPath = prefix + std::wstring(kIcuDataFile);
  record.appLibraryPath = prefix + std::wstring(kAppLibraryFile);
  return record;
}

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // C0 and C1 are left out because they could only encode values below 0x80, so two-byte forms
    // need no overlong check later.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte must lie inside the text: E2 82 alone gives 0 + 2 >= 2 and is
    // refused before any read past the end.
    if (i + static_cast<std::size_t>(extra) >= n) {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) {
        return false;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Needs the full code point: E0 80 80 decodes to 0, an overlong form, and ED A0 80 to D800, a
    // surrogate.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::vector<std::string> utf8Arguments(const std::vector<std::string>& rawArguments) {
  std::vector<std::string> result;
  result.reserve(rawArguments.size());
  for (const auto& raw : rawArguments) {
    result.push_back(isValidUtf8(raw) ? raw : std::string());
  }
  return result;
}

}  // namespace velto::runner
