/*
 * Lists the printers known to the Windows spooler and sends a byte buffer to one of them as a
 * single RAW document. A job runs through nested steps: open the printer, start a document, start
 * a page, write, end the page, end the document. A failure part way ends what was already started
 * and returns the spooler's reason as text in the outcome. The printed flag is set after the last
 * step has succeeded. Both the list and the default name are fetched in two calls, one for the
 * size and one for the data.
 */
#include "raw_printer_win32.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <limits>

namespace velto::plugins::win32 {

namespace {
std::wstring systemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  // The function allocates the text itself and stores its address through the pointer argument,
  // hence the cast; the memory must go back through LocalFree. Inserts are ignored because no
  // values for placeholders are passed.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
  if (buffer) {
    LocalFree(buffer);
  }
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) {
    text = L"Windows error " + std::to_wstring(code);
  }
  return text;
}

// Call this before any clean-up, since a further Windows call can overwrite the thread's error
// code.
std::wstring lastError(const wchar_t* step) { return std::wstring(step) + L": " + systemMessage(GetLastError()); }

std::wstring orEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// Closes the printer handle on every path.
class PrinterHandle {
 public:
  PrinterHandle() = default;
  ~PrinterHandle() {
    if (m_handle) {
      ClosePrinter(m_handle);
    }
  }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  HANDLE* out() { return &m_handle; }
  HANDLE get() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};
}  // namespace

std::wstring defaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) {
    return {};
  }
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) {
    return {};
  }
  // The reported size counts the closing null: "POS" needs 4 characters and is cut back to 3 here.
  // With the null left in, the name would not compare equal to a listed printer's name.
  name.resize(wcsnlen(name.c_str(), name.size()));
  return name;
}

std::vector<PrinterEntry> listPrinters() {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &returned);
  if (needed == 0) {
    return {};
  }
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &returned)) {
    return {};
  }
  const std::wstring fallbackDefault = defaultPrinter();
  // The buffer starts with the structures, and their text pointers lead into the same buffer, so
  // each text is copied into the entry before the buffer goes.
  const auto* infos = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  std::vector<PrinterEntry> printers;
  printers.reserve(returned);
  for (DWORD i = 0; i < returned; ++i) {
    const PRINTER_INFO_2W& info = infos[i];
    PrinterEntry entry;
    entry.name = orEmpty(info.pPrinterName);
    entry.isDefault = (info.Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0 || entry.name == fallbackDefault;
    entry.comment = orEmpty(info.pComment);
    entry.location = orEmpty(info.pLocation);
    entry.driver = orEmpty(info.pDriverName);
    printers.push_back(std::move(entry));
  }
  return printers;
}

JobOutcome printRaw(const std::wstring& printerName, const std::wstring& jobName, const unsigned char* data,
                    std::size_t size) {
  JobOutcome outcome;
  const std::wstring target = printerName.empty() ? defaultPrinter() : printerName;
  if (target.empty()) {
    outcome.error = L"No default printer is set up.";
    return outcome;
  }
  PrinterHandle printer;
  std::wstring name = target;
  if (!OpenPrinterW(name.data(), printer.out(), nullptr)) {
    outcome.error = lastError(L"OpenPrinter");
    return outcome;
  }
  std::wstring documentName = jobName.empty() ? std::wstring(L"velto") : jobName;
  wchar_t dataType[] = L"RAW";
  DOC_INFO_1W document{};
  document.pDocName = documentName.data();
  document.pOutputFile = nullptr;
  document.pDatatype = dataType;
  const DWORD jobId = StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&document));
  if (jobId == 0) {
    outcome.error = lastError(L"StartDocPrinter");
    return outcome;
  }
  // Set before the remaining steps, so a failed outcome can still carry a job number; only the
  // printed flag tells success.
  outcome.jobId = jobId;
  if (!StartPagePrinter(printer.get())) {
    outcome.error = lastError(L"StartPagePrinter");
    EndDocPrinter(printer.get());
    return outcome;
  }
  std::size_t sent = 0;
  while (sent < size) {
    // WritePrinter takes a 32-bit length, so one call gets at most 2147483647 bytes. A buffer of
    // 3000000000 bytes is offered as 2147483647 and then, if all were taken, 852516353.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - sent, std::numeric_limits<DWORD>::max() / 2));
    DWORD written = 0;
    // A call that succeeds without taking a byte counts as a failure, because the loop would
    // otherwise never end.
    if (!WritePrinter(printer.get(), const_cast<unsigned char*>(data + sent), chunk, &written) || written == 0) {
      outcome.error = lastError(L"WritePrinter");
      // A part of a receipt is worse than none: drop the job before closing it.
      SetJobW(printer.get(), jobId, 0, nullptr, JOB_CONTROL_DELETE);
      EndPagePrinter(printer.get());
      EndDocPrinter(printer.get());
      return outcome;
    }
    // Advances by what the spooler took, not by what was offered, so a partial write goes on at
    // the right byte.
    sent += written;
  }
  if (!EndPagePrinter(printer.get())) {
    outcome.error = lastError(L"EndPagePrinter");
    EndDocPrinter(printer.get());
    return outcome;
  }
  if (!EndDocPrinter(printer.get())) {
    outcome.error = lastError(L"EndDocPrinter");
    return outcome;
  }
  outcome.printed = true;
  return outcome;
}

}  // namespace velto::plugins::win32
