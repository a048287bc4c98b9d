/*
 * Sends raw bytes to a printer and answers questions about the installed printers. The backend
 * calls block, so each runs on a worker thread while the coroutine waits for its future. Wrong
 * arguments are thrown as errors, whereas a job that fails to print comes back as an ordinary
 * record with its error text.
 */
#include "raw_printer/raw_printer_plugin.h"

#include "common/plugin_arguments.h"
#include "raw_printer/raw_printer_backend.h"

#include <qcoro/qcorofuture.h>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcRawPrinter, "velto.plugin.raw_printer")

namespace velto::plugins {

namespace {
QVariantMap printerRecord(const raw::PrinterEntry& entry) {
  return {
      {QStringLiteral("name"), entry.name},
      {QStringLiteral("isDefault"), entry.isDefault},
      {QStringLiteral("description"), entry.description},
      {QStringLiteral("location"), entry.location},
      {QStringLiteral("makeAndModel"), entry.makeAndModel},
  };
}

// An accepted job with id 42 gives printed true and jobId 42, with no "error" key. A failed job
// always has that key, with a general text when the backend gave none.
QVariantMap outcomeRecord(const raw::JobOutcome& outcome) {
  QVariantMap record{{QStringLiteral("printed"), outcome.printed}, {QStringLiteral("jobId"), outcome.jobId}};
  if (!outcome.printed) {
    record.insert(QStringLiteral("error"), outcome.error.isEmpty()
                                               ? QStringLiteral("The printer did not accept the print job.")
                                               : outcome.error);
  }
  return record;
}

// Shared by the listing methods and by the search for a default printer. Each call asks the print
// service again, so the answer follows printers being added or removed.
QCoro::Task<QList<raw::PrinterEntry>> installedPrinters() {
  QFuture<QList<raw::PrinterEntry>> job = QtConcurrent::run(&raw::listPrinters);
  co_return co_await job;
}
}  // namespace

RawPrinterPlugin::RawPrinterPlugin(engine::PluginRegistrar* registrar, QObject* parent) : QObject(parent) {}

// After a suspension this code and printRaw use only locals and parameters, never a member of the
// plugin. Code that adds member access after a wait must first check that the plugin still exists.
QCoro::Task<QVariant> RawPrinterPlugin::handle(QString method, QVariant arguments) {
  if (method == QLatin1String("listPrinters")) {
    // Kept in a local: the awaited result must outlive the loop.
    const QList<raw::PrinterEntry> installed = co_await installedPrinters();
    QVariantList printers;
    for (const raw::PrinterEntry& entry : installed) {
      printers.append(printerRecord(entry));
    }
    co_return printers;
  }
  if (method == QLatin1String("printerNames")) {
    const QList<raw::PrinterEntry> installed = co_await installedPrinters();
    QStringList names;
    for (const raw::PrinterEntry& entry : installed) {
      names.append(entry.name);
    }
    co_return names;
  }
  if (method == QLatin1String("defaultPrinter")) {
    const QList<raw::PrinterEntry> installed = co_await installedPrinters();
    for (const raw::PrinterEntry& entry : installed) {
      if (entry.isDefault) {
        co_return entry.name;
      }
    }
    // A null answer means that no installed printer is marked as default, which includes an empty
    // list.
    co_return QVariant();
  }
  if (method == QLatin1String("printRaw")) {
    co_return co_await printRaw(args::map(arguments));
  }
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
}

QCoro::Task<QVariant> RawPrinterPlugin::printRaw(QVariantMap arguments) {
  QString printerName = args::optionalString(arguments, QStringLiteral("printerName")).value_or(QString()).trimmed();
  const QString jobName = args::optionalString(arguments, QStringLiteral("jobName")).value_or(QStringLiteral("velto"));
  const QVariant bytesValue = arguments.value(QStringLiteral("bytes"));
  // A missing "bytes" yields an invalid variant, whose type does not match either, so it is
  // refused here as well.
  if (bytesValue.typeId() != QMetaType::QByteArray) {
    throw args::badArguments(QStringLiteral("The argument \"bytes\" must be a byte array."));
  }
  const QByteArray bytes = bytesValue.toByteArray();
  if (bytes.isEmpty()) {
    throw args::badArguments(QStringLiteral("There is nothing to print."));
  }
  // Refuses a slash or a control character anywhere in the name. An empty name passes the loop and
  // leads to the default printer below.
  for (const QChar c : printerName) {
    if (c == QLatin1Char('/') || c.category() == QChar::Other_Control) {
      throw args::badArguments(QStringLiteral("The printer name is not valid."));
    }
  }

  // Reached with a missing, empty or blank name, as the name was trimmed. The first entry marked
  // as default is taken.
  if (printerName.isEmpty()) {
    const QList<raw::PrinterEntry> installed = co_await installedPrinters();
    for (const raw::PrinterEntry& entry : installed) {
      if (entry.isDefault) {
        printerName = entry.name;
        break;
      }
    }
    // Checked again because the search may have found nothing. The job id is 0, as no job was
    // created.
    if (printerName.isEmpty()) {
      qCWarning(lcRawPrinter) << "raw print job refused: no default printer";
      co_return outcomeRecord(
          {false, 0, QStringLiteral("No default printer is set up (is the print service running?).")});
    }
  }
  // The future is a named local: a temporary holding copies of the arguments inside the awaited
  // expression is not kept alive correctly across the suspension by this compiler.
  QFuture<raw::JobOutcome> job = QtConcurrent::run(&raw::printRaw, printerName, jobName, bytes);
  // The worker has its own copies of the arguments, while the locals remain in the coroutine frame
  // for the log lines below.
  const raw::JobOutcome outcome = co_await job;
  if (outcome.printed) {
    qCInfo(lcRawPrinter).noquote() << "raw job" << outcome.jobId << "of" << bytes.size() << "bytes sent to"
                                   << printerName;
  } else {
    qCWarning(lcRawPrinter).noquote() << "raw job to" << printerName << "failed:" << outcome.error;
  }
  co_return outcomeRecord(outcome);
}

}  // namespace velto::plugins

// The messenger becomes the plugin's QObject parent and so decides how long the pointer captured
// by the handler stays valid.
void RawPrinterPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::RawPrinterPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::RawPrinterPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
