// The Windows print service for raw jobs: the spooler calls of win32/raw_printer_win32.cpp.
#include "raw_printer/raw_printer_backend.h"
#include "raw_printer/win32/raw_printer_win32.h"

namespace velto::plugins::raw {

// The fields are filled by position: the spooler's comment becomes the description and its driver
// name the make and model. Swapping two strings would still compile.
QList<PrinterEntry> listPrinters() {
  QList<PrinterEntry> printers;
  for (const win32::PrinterEntry& entry : win32::listPrinters()) {
    printers.append({QString::fromStdWString(entry.name), entry.isDefault, QString::fromStdWString(entry.comment),
                     QString::fromStdWString(entry.location), QString::fromStdWString(entry.driver)});
  }
  return printers;
}

// The data is passed as a pointer into the caller's byte array without a copy, so the array must
// stay unchanged until this blocking call returns. Names are converted to wide strings for the
// spooler.
JobOutcome printRaw(const QString& printerName, const QString& jobName, const QByteArray& bytes) {
  const win32::JobOutcome outcome = win32::printRaw(printerName.toStdWString(), jobName.toStdWString(),
                                                    reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                    static_cast<std::size_t>(bytes.size()));
  return {outcome.printed, static_cast<int>(outcome.jobId), QString::fromStdWString(outcome.error)};
}

}  // namespace velto::plugins::raw
