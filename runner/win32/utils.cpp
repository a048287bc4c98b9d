/*
 * Gives the process a console for its output and turns the command line into UTF-8 arguments for
 * the engine.
 */
#include "utils.h"

#include "engine_windows.h"

#include <io.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

namespace velto::runner {

// AllocConsole() fails when the process already has a console; the streams are then left as they
// are.
void OpenDebugConsole() {
  if (!AllocConsole()) {
    return;
  }
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout)) {
    _dup2(_fileno(stdout), 1);
  }
  if (freopen_s(&unused, "CONOUT$", "w", stderr)) {
    _dup2(_fileno(stdout), 2);
  }
  std::ios::sync_with_stdio();
  engine::win::ResyncOutputStreams();
}

std::vector<std::string> EntryArguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) {
    return {};
  }
  std::vector<std::string> arguments;
  // Element 0 is the program path.
  for (int i = 1; i < count; ++i) {
    // An argument that cannot be converted becomes an empty string, so the later ones keep their
    // positions.
    arguments.push_back(WideToUtf8(argv[i]));
  }
  // The array and its strings are one block, freed once and only after the last conversion.
  LocalFree(argv);
  return arguments;
}

std::string WideToUtf8(const wchar_t* text) {
  if (text == nullptr) {
    return std::string();
  }
  // With -1 the count includes the NUL: L"é" needs 3, so length is 2. Empty text gives 1 - 1 = 0,
  // and an unpaired surrogate gives 0 - 1 = -1; both return an empty string.
  const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  const int length = needed - 1;  // without the terminating NUL
  if (length <= 0) {
    return std::string();
  }
  std::string result(static_cast<std::size_t>(length), '\0');
  const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                                            result.data(), length, nullptr, nullptr);
  if (converted == 0) {
    return std::string();
  }
  return result;
}

}  // namespace velto::runner
