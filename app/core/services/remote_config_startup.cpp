/*
 * Sets up the cloud application over a method channel, then the remote flags, then telemetry. The
 * outcome of the first step decides whether the flags are fetched at all, while telemetry is
 * started on both paths. Each step is awaited before the next, so telemetry starts after the flags
 * were applied or given up on.
 */
#include "core/services/remote_config_startup.h"

#include "core/logging/log_categories.h"
#include "core/network/app_config.h"
#include "core/network/execute_with_timeout.h"
#include "core/services/remote_config_service.h"
#include "core/services/telemetry_service.h"
#include "core/utils/error_handler.h"

namespace velto {

namespace {
const QString kInitializeApp = QStringLiteral("initializeApp");

QVariantMap initializeAppArguments(const CloudOptions& options) {
  return {{QStringLiteral("options"), options.toVariantMap()}};
}

engine::ChannelError noStartupMessenger() {
  return engine::ChannelError(QStringLiteral("channel-error"), QStringLiteral("no messenger"));
}

void logCloudSkipped() {
  qCWarning(lcStartup).noquote() << QStringLiteral(
      "⚠️ Firebase not configured for Web/Desktop. Skipping Firebase initialization.");
}

QCoro::Task<> initializeCloudApp(engine::Messenger* messenger, CloudOptions options) {
  if (!messenger) {
    // The exception is stored in the task and rethrown at the caller's co_await, so a null
    // messenger takes the same path as a refused call.
    throw noStartupMessenger();
  }
  engine::MethodChannel channel(messenger, kCloudCoreChannel);
  QCoro::Task<QVariant> call = channel.invoke(kInitializeApp, initializeAppArguments(options));
  co_await std::move(call);
}
}  // namespace

QCoro::Task<> initializeCloudAndTelemetry(engine::Messenger* messenger, CloudOptions options) {
  bool cloudReady = false;
  try {
    QCoro::Task<> setUp = executeWithTimeout(initializeCloudApp(messenger, std::move(options)), kCloudSetUpTimeout);
    co_await std::move(setUp);
    cloudReady = true;
  } catch (const std::exception& error) {
    // No messenger, the plugin refused, or it did not answer in time: the application runs without.
    qCInfo(lcStartup).noquote() << "cloud set-up failed:" << ErrorHandler::forLog(error);
    cloudReady = false;
  }
  if (cloudReady) {
    RemoteConfigService& remoteConfig = RemoteConfigService::instance();
    // Both values must be in place before initialize, which reads them while it builds its channel
    // calls.
    remoteConfig.setMessenger(messenger);
    remoteConfig.setDocumentUrl(AppConfig::remoteConfigUrl());
    co_await remoteConfig.initialize();  // handles its own failures
  } else {
    logCloudSkipped();
  }
  TelemetryService::instance().initialize();
}

}  // namespace velto
