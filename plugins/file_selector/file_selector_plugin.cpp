/*
 * Answers the file selection calls of one channel by showing a Qt file dialog and returning the
 * chosen paths. A call enters through handle, which checks the method name, and goes on to select,
 * which checks the arguments, sets up the dialog and suspends until it has finished or been
 * destroyed. The pointer to the open dialog is the shared state: it makes a second call fail while
 * one is open, and lets the destructor reject the dialog.
 */
#include "file_selector/file_selector_plugin.h"

#include "common/plugin_arguments.h"

#include <qcoro/qcorosignal.h>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

Q_LOGGING_CATEGORY(lcFileSelector, "velto.plugin.file_selector")

namespace velto::plugins {

namespace {
const QString kOpenFile = QStringLiteral("openFile");
const QString kOpenFiles = QStringLiteral("openFiles");
const QString kSaveFile = QStringLiteral("saveFile");
const QString kGetDirectory = QStringLiteral("getDirectory");

// Reduces "png", ".png" and "*.png" to the one pattern "*.png". The pattern ends up in a
// space-separated list inside brackets, so a character such as a space or ")" would change the
// filter. An inner dot is refused too: ".tar.gz" becomes "tar.gz" and throws.
QString extensionPattern(const QString& raw) {
  QString extension = raw.trimmed();
  if (extension.startsWith(QLatin1String("*."))) {
    extension.remove(0, 2);
  } else if (extension.startsWith(QLatin1Char('.'))) {
    extension.remove(0, 1);
  }
  static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_+-]+$"));
  if (!allowed.match(extension).hasMatch()) {
    throw args::badArguments(QStringLiteral("The file extension \"%1\" is not valid.").arg(raw));
  }
  return QStringLiteral("*.") + extension;
}
}  // namespace

FileSelectorPlugin::FileSelectorPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_view(registrar->view()) {}

FileSelectorPlugin::~FileSelectorPlugin() {
  if (m_dialog) {
    m_dialog->reject();
  }
}

// For the label "Text (plain)" with extensions "txt" and "*.md", the brackets are dropped and the
// result is "Text plain (*.txt *.md)". Absent filters give an empty list, while one malformed
// entry rejects the whole call.
QStringList FileSelectorPlugin::nameFilters(const QVariant& filters) {
  if (args::isAbsent(filters)) {
    return {};
  }
  if (filters.typeId() != QMetaType::QVariantList) {
    throw args::badArguments(QStringLiteral("The argument \"filters\" must be a list."));
  }
  QStringList result;
  for (const QVariant& entry : filters.toList()) {
    if (entry.typeId() != QMetaType::QVariantMap) {
      throw args::badArguments(QStringLiteral("Each filter must be a map with a label and extensions."));
    }
    const QVariantMap filter = entry.toMap();
    QString label = args::optionalString(filter, QStringLiteral("label")).value_or(QString()).simplified();
    // Brackets in the label would be read as the pattern list.
    label.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    QStringList patterns;
    for (const QString& extension : args::stringList(filter, QStringLiteral("extensions"))) {
      patterns.append(extensionPattern(extension));
    }
    // An empty extension list means every file, since a filter with no pattern would match nothing
    // useful.
    if (patterns.isEmpty()) {
      patterns.append(QStringLiteral("*"));
    }
    if (label.isEmpty()) {
      label = patterns.join(QLatin1Char(' '));
    }
    // The two-argument form of arg substitutes in one pass, so a "%2" inside a label stays as
    // text.
    result.append(QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' '))));
  }
  return result;
}

QCoro::Task<QVariant> FileSelectorPlugin::handle(QString method, QVariant arguments) {
  // select treats whatever is not one of the other three names as getDirectory, so unknown methods
  // must be stopped here.
  if (method != kOpenFile && method != kOpenFiles && method != kSaveFile && method != kGetDirectory) {
    throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
  }
  co_return co_await select(std::move(method), args::map(arguments));
}

QCoro::Task<QVariant> FileSelectorPlugin::select(QString method, QVariantMap arguments) {
  // There is no suspension between this check and the assignment of m_dialog, so two calls cannot
  // both get past it. Everything that can reject the arguments runs before the dialog is created,
  // so a refused call leaves none behind.
  if (m_dialog) {
    throw engine::ChannelError(QStringLiteral("already-active"), QStringLiteral("A file dialog is already open."));
  }
  const QString title = args::optionalString(arguments, QStringLiteral("title")).value_or(QString());
  const QString initialDirectory =
      args::optionalString(arguments, QStringLiteral("initialDirectory")).value_or(QString());
  const std::optional<QString> acceptLabel = args::optionalString(arguments, QStringLiteral("acceptLabel"));
  const QStringList filters =
      method == kGetDirectory ? QStringList() : nameFilters(arguments.value(QStringLiteral("filters")));
  const QString suggestedName =
      method == kSaveFile ? args::optionalString(arguments, QStringLiteral("suggestedName")).value_or(QString())
                          : QString();
  if (suggestedName.contains(QLatin1Char('/')) || suggestedName.contains(QLatin1Char('\\'))) {
    throw args::badArguments(QStringLiteral("The suggested name must be a file name without a folder."));
  }

  QPointer<FileSelectorPlugin> self(this);
  auto* dialog = new QFileDialog(m_view, title);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setWindowModality(Qt::WindowModal);
  // A folder that does not exist is ignored rather than reported, and the dialog picks its own
  // starting place.
  if (!initialDirectory.isEmpty() && QDir(initialDirectory).exists()) {
    dialog->setDirectory(initialDirectory);
  }
  if (method == kOpenFile) {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
  } else if (method == kOpenFiles) {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
  } else if (method == kSaveFile) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!suggestedName.isEmpty()) {
      dialog->selectFile(suggestedName);
    }
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
  }
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
  }
  if (acceptLabel && !acceptLabel->isEmpty()) {
    dialog->setLabelText(QFileDialog::Accept, *acceptLabel);
  }
  // From here on further calls fail with "already-active", and the destructor can reach the
  // dialog.
  m_dialog = dialog;

  // The answer is read when the dialog finishes. The call ends through `ended`, which also fires
  // when the dialog is destroyed unanswered (its parent view closed while it was open).
  QStringList chosen;
  QTimer ended;
  ended.setSingleShot(true);
  // The timer is the context object, so both connections end with this coroutine's frame. It is
  // declared after the list, hence destroyed first, and no handler can write to a list that is
  // gone.
  connect(dialog, &QDialog::finished, &ended, [dialog, &chosen, &ended](int code) {
    if (code == QDialog::Accepted) {
      chosen = dialog->selectedFiles();
    }
    // This runs inside the dialog's own signal, so deletion is deferred. The zero timer likewise
    // resumes the coroutine from the event loop and not from within the emission.
    dialog->deleteLater();
    ended.start(0);
  });
  // If both signals arrive before the timer fires, the second start only restarts it, and the wait
  // still ends once.
  connect(dialog, &QObject::destroyed, &ended, [&ended] { ended.start(0); });
  FileDialogLatch latch;
  connect(&ended, &QTimer::timeout, &latch, &FileDialogLatch::released);
  auto done = qCoro(&latch, &FileDialogLatch::released);
  dialog->open();
  co_await std::move(done);
  // The plugin may have been destroyed during the wait, while the locals live on in the coroutine
  // frame. Clearing the pointer at once admits the next call even if the deferred deletion is
  // still pending.
  if (self) {
    m_dialog.clear();
  }
  if (chosen.isEmpty()) {
    co_return QVariant();
  }
  if (method == kOpenFiles) {
    co_return chosen;
  }
  co_return chosen.constFirst();
}

}  // namespace velto::plugins

// The messenger is the plugin's QObject parent and deletes it, so the raw pointer in the handler
// holds only as long as the messenger lives.
void FileSelectorPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::FileSelectorPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::FileSelectorPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
