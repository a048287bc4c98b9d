#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto::runner {

// The engine project record as the runner builds it, in platform-neutral form: the three paths are
// relative paths that begin with the data folder's name, joined with the platform's separator.
struct ProjectRecord {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring appLibraryPath;
  std::string entryPointName;                    // empty: the default entry point
  std::vector<std::string> entryPointArguments;  // UTF-8
  std::int32_t engineSetting1 = 0;
  std::int32_t engineSetting2 = 0;
};

inline constexpr std::wstring_view kDataFolder = L"data";
inline constexpr std::wstring_view kAssetBundleFolder = L"velto_assets";
inline constexpr std::wstring_view kIcuDataFile = L"icudtl.dat";
inline constexpr std::wstring_view kAppLibraryFile = L"app.so";

// Builds the record from the data folder's name (arguments are added by the caller).
ProjectRecord buildProjectRecord(std::wstring_view folder, wchar_t separator);

// Converts the raw bytes of each argument to UTF-8: an argument that is not valid UTF-8 becomes an
// empty string, so the count and order of the arguments stay as they were.
std::vector<std::string> utf8Arguments(const std::vector<std::string>& rawArguments);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

}  // namespace velto::runner
