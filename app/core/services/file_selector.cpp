/*
 * Builds the arguments for the platform's open-file dialog, invokes it over a method channel and
 * turns the answer into a path. Both public methods look up the messenger synchronously and pass a
 * guarded pointer to a coroutine that owns its arguments, so the providers are not touched while
 * the dialog is open. The image variant sends the same kind of request but turns an exception into
 * a logged, empty result.
 */
#include "core/services/file_selector.h"

#include "core/bloc/providers.h"
#include "engine/messenger.h"

#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

namespace velto {

namespace {

QCoro::Task<QString> openFileThrough(QPointer<engine::Messenger> messenger, FileSelector::Request request) {
  if (!messenger) {
    co_return QString();
  }
  QVariantMap arguments;
  arguments.insert(QStringLiteral("title"), request.title);
  arguments.insert(QStringLiteral("acceptLabel"), request.acceptLabel);
  // The key is left out, not sent as null or zero, when the caller asked for no quality.
  if (request.imageQuality) {
    arguments.insert(QStringLiteral("imageQuality"), *request.imageQuality);
  }
  QVariantMap filter;
  filter.insert(QStringLiteral("label"), request.filterLabel);
  filter.insert(QStringLiteral("extensions"), request.extensions);
  arguments.insert(QStringLiteral("filters"), QVariantList{filter});
  engine::MethodChannel channel(messenger.data(), QStringLiteral("velto/file_selector"));
  const QVariant answer = co_await channel.invoke(QStringLiteral("openFile"), QVariant(arguments));
  co_return answer.isNull() ? QString() : answer.toString();
}

QCoro::Task<QString> chooseImageThrough(QPointer<engine::Messenger> messenger, FileSelector::Request request,
                                        FileSelector::LogCategory log, QString pickerName) {
  try {
    // The await has to happen inside the try block: handing the task on unawaited would let a
    // channel failure pass the handler below.
    QCoro::Task<QString> choice = openFileThrough(messenger, std::move(request));
    co_return co_await std::move(choice);
  } catch (const std::exception& error) {
    qCWarning(log).noquote() << QStringLiteral("The %1 picker failed:").arg(pickerName) << error.what();
  }
  co_return QString();
}

// Leaves the pointer null when no messenger is registered; openFileThrough answers that with an
// empty path.
QPointer<engine::Messenger> messengerOf(Providers& providers) {
  QPointer<engine::Messenger> messenger;
  if (providers.contains<engine::Messenger>()) {
    messenger = &providers.read<engine::Messenger>();
  }
  return messenger;
}

}  // namespace

QCoro::Task<QString> FileSelector::openFile(Providers& providers, Request request) {
  return openFileThrough(messengerOf(providers), std::move(request));
}

QCoro::Task<QString> FileSelector::chooseImage(Providers& providers, QString title, QStringList extensions,
                                               LogCategory log, QString pickerName, std::optional<int> imageQuality) {
  Request request{std::move(title), QStringLiteral("Choose"), QStringLiteral("Images"), std::move(extensions),
                  imageQuality};
  return chooseImageThrough(messengerOf(providers), std::move(request), log, std::move(pickerName));
}

}  // namespace velto
