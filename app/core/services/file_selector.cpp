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

}  // namespace

QCoro::Task<QString> FileSelector::openFile(Providers& providers, Request request) {
  QPointer<engine::Messenger> messenger;
  if (providers.contains<engine::Messenger>()) {
    messenger = &providers.read<engine::Messenger>();
  }
  return openFileThrough(messenger, std::move(request));
}

}  // namespace velto
