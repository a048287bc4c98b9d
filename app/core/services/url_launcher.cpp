/*
 * Opens addresses by invoking "launch" on a platform channel, with the address in an argument map.
 * The fire-and-forget path ends quietly without a messenger and logs channel exceptions; the
 * answering path passes both failures to whoever awaits it.
 */
#include "core/services/url_launcher.h"

#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "engine/messenger.h"

#include <QPointer>
#include <QVariantMap>

namespace velto {

namespace {

// Parameters are taken by value because the coroutine frame may outlive the caller's variables.
QCoro::Task<> launchThrough(QPointer<engine::Messenger> messenger, QString url, UrlLauncher::Check check,
                            QString what) {
  if (!messenger) {
    co_return;
  }
  QVariantMap arguments;
  arguments.insert(QStringLiteral("url"), url);
  try {
    engine::MethodChannel channel(messenger.data(), QStringLiteral("velto/url_launcher"));
    if (check == UrlLauncher::Check::CanLaunch) {
      const QVariant can = co_await channel.invoke(QStringLiteral("canLaunch"), QVariant(arguments));
      // The messenger can be destroyed during the await, so it is tested again before the second
      // call. A null answer converts to false and ends here.
      if (!can.toBool() || !messenger) {
        co_return;
      }
    }
    co_await channel.invoke(QStringLiteral("launch"), QVariant(arguments));
  } catch (const std::exception& error) {
    qCWarning(lcWidgets).noquote() << "could not open" << what << "in the browser:" << error.what();
  }
}

}  // namespace

// Not a coroutine itself: `providers` is used only during this call, so no suspended frame holds
// the reference.
QCoro::Task<> UrlLauncher::open(Providers& providers, QString url, Check check, QString what) {
  QPointer<engine::Messenger> messenger;
  if (providers.contains<engine::Messenger>()) {
    messenger = &providers.read<engine::Messenger>();
  }
  return launchThrough(messenger, std::move(url), check, std::move(what));
}

QCoro::Task<bool> UrlLauncher::launch(Providers& providers, QString url) {
  QPointer<engine::Messenger> messenger;
  if (providers.contains<engine::Messenger>()) {
    messenger = &providers.read<engine::Messenger>();
  }
  if (!messenger) {
    // Thrown inside a coroutine, so it surfaces when the task is awaited, not at the call.
    throw engine::ChannelError(QStringLiteral("channel-error"), QStringLiteral("no browser can be reached"));
  }
  QVariantMap arguments;
  arguments.insert(QStringLiteral("url"), url);
  engine::MethodChannel channel(messenger.data(), QStringLiteral("velto/url_launcher"));
  const QVariant answer = co_await channel.invoke(QStringLiteral("launch"), QVariant(arguments));
  // Null gives true, false gives false.
  co_return answer.isNull() || answer.toBool();
}

bool UrlLauncher::available(Providers& providers) { return providers.contains<engine::Messenger>(); }

}  // namespace velto
