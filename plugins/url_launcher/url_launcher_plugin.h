#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QObject>
#include <QUrl>

namespace velto::plugins {

// Opens web addresses in the user's browser.
//
// Channel "velto/url_launcher":
//   canLaunch {url: text}  -> bool: true when the text is an address this plugin opens (http or
//                             https, a host, no white space, no user name or password); false
//                             otherwise. Never fails for a well-formed argument map.
//   launch    {url: text}  -> true once the desktop accepted the address.
//                             Errors: "unsupported-scheme" (anything but http/https),
//                             "invalid-url" (white space, no host, credentials, unparsable),
//                             "launch-failed" (the desktop could not open it).
class UrlLauncherPlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "UrlLauncherPlugin";
  static constexpr const char* kChannel = "velto/url_launcher";

  explicit UrlLauncherPlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

  // The address to open, or throws the ChannelError that `launch` answers.
  static QUrl validatedUrl(const QString& text);

 private:
  engine::PluginRegistrar* m_registrar;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void UrlLauncherPluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
