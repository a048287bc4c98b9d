/*
 * Lists the system's printers and prints pictures or plain text, either on a printer or into a PDF
 * file. Both print paths load and check their document first, then get a configured printer from
 * printerFor, draw, and return a small result map. These run to completion without suspending;
 * only the print dialog is awaited. An empty printer name stands for file output throughout, in
 * the log, the error text and the result.
 */
#include "printing/printing_plugin.h"

#include "common/plugin_arguments.h"

#include <qcoro/qcorosignal.h>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcPrinting, "velto.plugin.printing")

namespace velto::plugins {

namespace {
// Idle and any state without a case of its own are reported as "idle".
QString stateName(QPrinter::PrinterState state) {
  switch (state) {
    case QPrinter::Active:
      return QStringLiteral("active");
    case QPrinter::Aborted:
      return QStringLiteral("aborted");
    case QPrinter::Error:
      return QStringLiteral("error");
    default:
      return QStringLiteral("idle");
  }
}

engine::ChannelError badDocument(const QString& message) {
  return engine::ChannelError(QStringLiteral("bad-document"), message);
}

// Callers pass the name that printerFor filled in, so an empty one selects the message about
// writing a file.
engine::ChannelError printFailed(const QString& printerName) {
  return engine::ChannelError(QStringLiteral("print-failed"),
                              printerName.isEmpty()
                                  ? QStringLiteral("The document could not be written.")
                                  : QStringLiteral("The printer %1 did not take the print job.").arg(printerName));
}

QVariantMap printed(const QString& printerName) {
  return {{QStringLiteral("printed"), true}, {QStringLiteral("printerName"), printerName}};
}
}  // namespace

PrintingPlugin::PrintingPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_view(registrar->view()) {}

// A coroutine, so an exception thrown here or in a called method is stored in the task and reaches
// whoever awaits it.
QCoro::Task<QVariant> PrintingPlugin::handle(QString method, QVariant arguments) {
  if (method == QLatin1String("listPrinters")) {
    QVariantList printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
      printers.append(QVariantMap{
          {QStringLiteral("name"), info.printerName()},
          {QStringLiteral("isDefault"), info.isDefault()},
          {QStringLiteral("description"), info.description()},
          {QStringLiteral("location"), info.location()},
          {QStringLiteral("makeAndModel"), info.makeAndModel()},
          {QStringLiteral("state"), stateName(info.state())},
      });
    }
    co_return printers;
  }
  if (method == QLatin1String("defaultPrinter")) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    co_return info.isNull() ? QVariant() : QVariant(info.printerName());
  }
  if (method == QLatin1String("printImage")) {
    co_return printImage(args::map(arguments));
  }
  if (method == QLatin1String("printText")) {
    co_return printText(args::map(arguments));
  }
  // Refused before the arguments are looked at, so the caller gets this error whatever it sent.
  if (method == QLatin1String("printPdf")) {
    throw engine::ChannelError(QStringLiteral("unsupported-format"),
                               QStringLiteral("PDF documents cannot be printed; send a picture or plain text."));
  }
  if (method == QLatin1String("printDialog")) {
    co_return co_await printDialog(args::map(arguments));
  }
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
}

// Output to a file takes precedence: with a non-empty outputPath the requested printer is neither
// looked up nor checked. The name is returned through the pointer, which must not be null, and is
// cleared for a file so that callers can tell the two cases apart.
std::unique_ptr<QPrinter> PrintingPlugin::printerFor(const QVariantMap& arguments, QString* printerName) const {
  const QString jobName = args::optionalString(arguments, QStringLiteral("jobName")).value_or(QStringLiteral("velto"));
  const QString outputPath = args::optionalString(arguments, QStringLiteral("outputPath")).value_or(QString());
  const QString requested = args::optionalString(arguments, QStringLiteral("printerName")).value_or(QString());
  std::unique_ptr<QPrinter> printer;
  if (!outputPath.isEmpty()) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(outputPath);
    printerName->clear();
  } else {
    const QPrinterInfo info =
        requested.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(requested);
    // One null check covers both lookups, so the requested name decides which error applies: no
    // default printer, or no printer of that name.
    if (info.isNull()) {
      if (requested.isEmpty()) {
        throw engine::ChannelError(QStringLiteral("no-printer"), QStringLiteral("No default printer is set up."));
      }
      throw engine::ChannelError(QStringLiteral("unknown-printer"),
                                 QStringLiteral("There is no printer named %1.").arg(requested));
    }
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    *printerName = info.printerName();
  }
  // Applies to both branches, so a PDF file carries the job name as well.
  printer->setDocName(jobName);
  return printer;
}

QVariant PrintingPlugin::printImage(const QVariantMap& arguments) {
  const std::optional<QString> path = args::optionalString(arguments, QStringLiteral("path"));
  const QVariant bytes = arguments.value(QStringLiteral("bytes"));
  QImage image;
  // When both are given, "path" wins and "bytes" is not looked at. A path that cannot be read is
  // an error and does not fall back to the bytes.
  if (path) {
    QImageReader reader(*path);
    // Applies the orientation stored in the picture's metadata; without it a photo taken with a
    // turned camera would print sideways.
    reader.setAutoTransform(true);
    image = reader.read();
    if (image.isNull()) {
      throw badDocument(QStringLiteral("The picture %1 cannot be read: %2").arg(*path, reader.errorString()));
    }
  } else if (bytes.typeId() == QMetaType::QByteArray) {
    image = QImage::fromData(bytes.toByteArray());
    if (image.isNull()) {
      throw badDocument(QStringLiteral("The picture data cannot be read."));
    }
  } else {
    throw args::badArguments(QStringLiteral("A picture needs a \"path\" or \"bytes\"."));
  }

  QString printerName;
  // Fetched only once the picture has been decoded, so a bad document starts no job. The printer
  // is declared before the painter and so is destroyed after it, as the painter needs its device
  // until it ends.
  const std::unique_ptr<QPrinter> printer = printerFor(arguments, &printerName);
  QPainter painter;
  if (!painter.begin(printer.get())) {
    throw printFailed(printerName);
  }
  const QRect page = painter.viewport();
  // The largest size with the same proportions that fits the page. A 1200 x 800 picture on a 4800
  // x 6800 page becomes 4800 x 3200: the width is the limit, and the factor 4 applies to both
  // sides. Small pictures are enlarged in the same way, and the result sits in the top left
  // corner.
  const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(page.topLeft(), size), image);
  // Ending the painter completes the job, so a failure can still show here after drawing went
  // through. The explicit call is what makes it visible; the destructor would drop the result.
  if (!painter.end()) {
    throw printFailed(printerName);
  }
  qCInfo(lcPrinting).noquote() << "picture printed on"
                               << (printerName.isEmpty() ? QStringLiteral("a file") : printerName);
  return printed(printerName);
}

QVariant PrintingPlugin::printText(const QVariantMap& arguments) {
  QString text;
  // "text" wins over "path" when both are given, and the file is then not opened.
  if (const std::optional<QString> value = args::optionalString(arguments, QStringLiteral("text"))) {
    text = *value;
  } else if (const std::optional<QString> path = args::optionalString(arguments, QStringLiteral("path"))) {
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
      throw badDocument(QStringLiteral("The file %1 cannot be read: %2").arg(*path, file.errorString()));
    }
    const QByteArray data = file.readAll();
    // A zero byte marks the data as something other than UTF-8 text. This also turns away UTF-16
    // files with Latin letters, as each such letter has a zero byte.
    if (data.contains('\0')) {
      throw engine::ChannelError(QStringLiteral("unsupported-format"),
                                 QStringLiteral("The file %1 is not a plain text document.").arg(*path));
    }
    text = QString::fromUtf8(data);
  } else {
    throw args::badArguments(QStringLiteral("A text document needs \"text\" or \"path\"."));
  }
  const qint64 pointSize = args::optionalInteger(arguments, QStringLiteral("fontPointSize")).value_or(10);
  // Both limits are allowed. The check is made on the 64-bit value, so the later cast to int
  // cannot cut off a large number and let it through.
  if (pointSize < 4 || pointSize > 72) {
    throw args::badArguments(QStringLiteral("The font size must lie between 4 and 72 points."));
  }

  QString printerName;
  const std::unique_ptr<QPrinter> printer = printerFor(arguments, &printerName);
  QTextDocument document;
  QFont font = document.defaultFont();
  font.setPointSize(static_cast<int>(pointSize));
  document.setDefaultFont(font);
  // Set as plain text, so markup in the input is printed as typed and not interpreted.
  document.setPlainText(text);
  // QTextDocument::print reports nothing; a printer that cannot start shows as an invalid state.
  document.print(printer.get());
  if (printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted) {
    throw printFailed(printerName);
  }
  qCInfo(lcPrinting).noquote() << "text printed on" << (printerName.isEmpty() ? QStringLiteral("a file") : printerName);
  return printed(printerName);
}

// Only lets the user pick a printer and returns its name; nothing is printed, and the printer
// object is dropped afterwards.
QCoro::Task<QVariant> PrintingPlugin::printDialog(QVariantMap arguments) {
  if (m_dialogOpen) {
    throw engine::ChannelError(QStringLiteral("already-active"), QStringLiteral("A print dialog is already open."));
  }
  QPointer<PrintingPlugin> self(this);
  // The dialog keeps just a raw pointer to the printer and writes the user's choice into it, so
  // the coroutine and the finished handler share ownership.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(args::optionalString(arguments, QStringLiteral("jobName")).value_or(QStringLiteral("velto")));
  auto* dialog = new QPrintDialog(printer.get(), m_view);
  dialog->setWindowModality(Qt::WindowModal);
  // Set only after the job name has been read, because a refused argument throws and would
  // otherwise leave the flag set and block later dialogs.
  m_dialogOpen = true;
  QString chosen;
  bool accepted = false;
  // Fires when the dialog finished, or when it was destroyed unanswered with its parent view.
  QTimer ended;
  ended.setSingleShot(true);
  // The name is copied whatever the result code, so the separate accepted flag is what tells a
  // choice from a cancel. The locals captured by reference outlive the timer that serves as
  // context, and its end removes the connection.
  connect(dialog, &QDialog::finished, &ended, [dialog, printer, &chosen, &accepted, &ended](int code) {
    accepted = code == QDialog::Accepted;
    chosen = printer->printerName();
    dialog->deleteLater();
    // Resumes the coroutine from the event loop, after the dialog has finished emitting its
    // signal.
    ended.start(0);
  });
  connect(dialog, &QObject::destroyed, &ended, [&ended] { ended.start(0); });
  PrintDialogLatch latch;
  connect(&ended, &QTimer::timeout, &latch, &PrintDialogLatch::released);
  auto done = qCoro(&latch, &PrintDialogLatch::released);
  dialog->open();
  co_await std::move(done);
  // The flag is a member, so it may be reset only if the plugin survived the wait.
  if (self) {
    m_dialogOpen = false;
  }
  // An accepted dialog whose printer has no name is reported like a cancel, since there would be
  // no name to return.
  if (!accepted || chosen.isEmpty()) {
    co_return QVariant();
  }
  co_return chosen;
}

}  // namespace velto::plugins

// The plugin is a QObject child of the messenger, which deletes it; the handler's raw pointer
// depends on that lifetime.
void PrintingPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::PrintingPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::PrintingPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
