/*
 * Implements the raw printing backend on CUPS. Listing reads the destinations and copies them into
 * Qt types before the CUPS list is freed. A job goes through a fixed sequence of create, start
 * document, write and finish, and each step that fails ends it with the service's error text.
 */
#include "raw_printer/raw_printer_backend.h"

#include <cups/cups.h>

#include <memory>

namespace velto::plugins::raw {

namespace {
QString lastCupsError() {
  const char* text = cupsLastErrorString();
  return text && *text ? QString::fromUtf8(text) : QStringLiteral("The print service gave no reason.");
}

// Owns the array that CUPS allocates. Copying is disabled because two owners would free it twice.
struct Destinations {
  cups_dest_t* list = nullptr;
  int count = 0;
  Destinations() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list); }
  ~Destinations() { cupsFreeDests(count, list); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;
};
}  // namespace

QList<PrinterEntry> listPrinters() {
  const Destinations destinations;
  QList<PrinterEntry> printers;
  for (int i = 0; i < destinations.count; ++i) {
    const cups_dest_t& dest = destinations.list[i];
    if (dest.instance) {
      continue;  // saved option sets of a printer, not printers of their own
    }
    // An option the printer does not have comes back as a null pointer, which fromUtf8 turns into
    // an empty string.
    auto option = [&dest](const char* name) {
      return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
    };
    printers.append({QString::fromUtf8(dest.name), dest.is_default != 0, option("printer-info"),
                     option("printer-location"), option("printer-make-and-model")});
  }
  return printers;
}

JobOutcome printRaw(const QString& printerName, const QString& jobName, const QByteArray& bytes) {
  const QByteArray name = printerName.toUtf8();
  const QByteArray title = jobName.toUtf8();
  // Zero means that no job was created, so there is nothing to cancel on that path.
  const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
  if (jobId == 0) {
    return {false, 0, lastCupsError()};
  }
  // The bytes go to the printer as they are: no filter of the print service touches them.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), jobId, title.constData(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    // Read before cancelling, because the cancel is a CUPS request of its own and replaces the
    // last error.
    const QString error = lastCupsError();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), jobId, 0);
    return {false, jobId, error};
  }
  if (!bytes.isEmpty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(),
                                               static_cast<size_t>(bytes.size())) != HTTP_STATUS_CONTINUE) {
    const QString error = lastCupsError();
    // Closes the half-sent document request first, since the cancel uses the same default
    // connection.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), jobId, 0);
    return {false, jobId, error};
  }
  // The service's verdict on the document arrives only here, so successful writes alone do not
  // count as printed.
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK) {
    return {false, jobId, lastCupsError()};
  }
  return {true, jobId, QString()};
}

}  // namespace velto::plugins::raw
