#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QObject>
#include <QPointer>

class QPrinter;

namespace velto::plugins {

// Ends the wait for a dialog. Awaited instead of a QTimer's own signal: that signal carries Qt's
// private tag, which the signal awaiter passes as a null reference.
class PrintDialogLatch : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  void released();
};

// Document printing through the system's print service. Supported documents: pictures (PNG, JPEG,
// BMP, GIF and the other formats the image readers know), scaled to fit the page with their aspect
// ratio kept, and plain text (UTF-8), laid out on the page with wrapping and page breaks. PDF
// documents are not supported: a PDF needs a rendering library this program does not ship, so
// `printPdf` fails with "unsupported-format".
//
// Channel "velto/printing":
//   listPrinters   -> list of {name, isDefault: bool, description, location, makeAndModel,
//                     state: "idle"|"active"|"aborted"|"error"}
//   defaultPrinter -> name of the default printer, or null
//   printImage {printerName?: text (absent or empty: the default printer), path?: text,
//               bytes?: byte array (one of path or bytes), jobName?: text, outputPath?: text}
//   printText  {printerName?, text?: text, path?: text (a UTF-8 file; one of text or path),
//               jobName?, outputPath?, fontPointSize?: int (default 10)}
//              -> {printed: true, printerName} once the job was handed to the print service.
//              With outputPath the document is written as a PDF file there instead of printed
//              (printerName is then "").
//   printPdf   -> fails "unsupported-format".
//   printDialog {jobName?: text} -> name of the printer the user chose in the print dialog, or
//              null when cancelled.
// Errors: "bad-arguments", "no-printer" (no printer given and none is the default),
// "unknown-printer", "bad-document" (unreadable file or picture), "unsupported-format",
// "print-failed" (the print service did not take the job), "already-active" (a dialog is open).
class PrintingPlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "PrintingPlugin";
  static constexpr const char* kChannel = "velto/printing";

  explicit PrintingPlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

 private:
  QVariant printImage(const QVariantMap& arguments);
  QVariant printText(const QVariantMap& arguments);
  QCoro::Task<QVariant> printDialog(QVariantMap arguments);
  // A printer set up from the arguments: the named or default printer, or a PDF file.
  std::unique_ptr<QPrinter> printerFor(const QVariantMap& arguments, QString* printerName) const;

  QPointer<QWidget> m_view;
  bool m_dialogOpen = false;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void PrintingPluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
