#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QObject>

namespace velto::plugins {

// Raw printer access: sends a byte stream (ESC/POS receipts) to an installed printer as one job that
// the print service passes on unchanged (CUPS "raw" on Linux, the spooler's "RAW" data type on
// Windows). The print service calls block, so they run on a worker thread.
//
// Channel "velto/raw_printer":
//   listPrinters   -> list of {name, isDefault: bool, description, location, makeAndModel}; empty when
//                     no print service is running.
//   printerNames   -> list of the installed printers' names (the same list, names only).
//   defaultPrinter -> name of the default printer, or null.
//   printRaw {printerName?: text (absent or empty: the default printer), jobName?: text,
//             bytes: byte array}
//            -> {printed: bool, jobId: int, error?: text}. `printed` is true only when the print
//               service accepted the whole job; otherwise `error` says why (no default printer, no
//               print service, unknown printer, refused data). Callers must check `printed`.
// Errors: "bad-arguments" (bytes missing or not a byte array, empty bytes, a printer name with "/"
// or control characters).
class RawPrinterPlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "RawPrinterPlugin";
  static constexpr const char* kChannel = "velto/raw_printer";

  explicit RawPrinterPlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

 private:
  QCoro::Task<QVariant> printRaw(QVariantMap arguments);
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void RawPrinterPluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
