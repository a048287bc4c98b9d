#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velto::plugins::raw {

// One installed printer as the system's print service lists it.
struct PrinterEntry {
  QString name;
  bool isDefault = false;
  QString description;
  QString location;
  QString makeAndModel;
};

// The outcome of one raw job. `printed` is true only when the print service accepted every byte.
struct JobOutcome {
  bool printed = false;
  int jobId = 0;
  QString error;
};

// The platform's print service (CUPS on Linux and macOS, the spooler on Windows). Each call blocks
// and runs on a worker thread. Without a running print service the list is empty and a job fails
// with the service's error text.
QList<PrinterEntry> listPrinters();
// The job goes to `printerName` as it is, unread and unconverted by the print service.
JobOutcome printRaw(const QString& printerName, const QString& jobName, const QByteArray& bytes);

}  // namespace velto::plugins::raw
