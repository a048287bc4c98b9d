/*
 * Start-up helpers for the debug console and the entry-point arguments.
 */
#pragma once

#include <string>
#include <vector>

namespace velto::runner {

void OpenDebugConsole();
std::vector<std::string> EntryArguments();
std::string WideToUtf8(const wchar_t* text);

}  // namespace velto::runner
