#pragma once

// Raw print jobs through the Windows spooler (winspool). No Qt here: this file is compiled on its
// own by the cross-compile check and wrapped by raw_printer_backend_windows.cpp in the Windows build.

#include <string>
#include <vector>

namespace velto::plugins::win32 {

struct PrinterEntry {
  std::wstring name;
  bool isDefault = false;
  std::wstring comment;
  std::wstring location;
  std::wstring driver;
};

struct JobOutcome {
  bool printed = false;
  unsigned long jobId = 0;
  std::wstring error;
};

// Local and connected printers; empty when the spooler cannot be asked.
std::vector<PrinterEntry> listPrinters();
// The user's default printer, or an empty text when none is set.
std::wstring defaultPrinter();
// Sends the bytes as one document of the data type "RAW" (the spooler passes them on unchanged).
// An empty printer name selects the default printer. `printed` is true only when every byte was
// written and the document was closed.
JobOutcome printRaw(const std::wstring& printerName, const std::wstring& jobName, const unsigned char* data,
                    std::size_t size);

}  // namespace velto::plugins::win32
