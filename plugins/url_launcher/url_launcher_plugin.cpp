/*
 * Opens web addresses in the desktop's browser for callers on a method channel. Registration
 * creates the plugin and installs a handler that forwards calls to handle, where canLaunch only
 * asks and launch acts. Both go through validatedUrl, so they accept the same texts, and a refusal
 * travels as a ChannelError.
 */
#include "url_launcher/url_launcher_plugin.h"

#include "common/plugin_arguments.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUrlLauncher, "velto.plugin.url_launcher")

namespace velto::plugins {

namespace {
engine::ChannelError invalidUrl(const QString& why) {
  return engine::ChannelError(QStringLiteral("invalid-url"),
                              QStringLiteral("The address cannot be opened: %1").arg(why));
}
}  // namespace

UrlLauncherPlugin::UrlLauncherPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar) {}

QUrl UrlLauncherPlugin::validatedUrl(const QString& text) {
  if (text.isEmpty()) {
    throw invalidUrl(QStringLiteral("it is empty."));
  }
  // Runs on the raw text before parsing, so "mailto:a b" fails as invalid-url and not as
  // unsupported-scheme.
  for (const QChar c : text) {
    if (c.isSpace() || c.category() == QChar::Other_Control) {
      throw invalidUrl(QStringLiteral("it contains white space or control characters."));
    }
  }
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid()) {
    // A scheme before the failure still tells the caller what kind of address it was.
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
      throw engine::ChannelError(QStringLiteral("unsupported-scheme"),
                                 QStringLiteral("Only http and https addresses can be opened."));
    }
    throw invalidUrl(QStringLiteral("it is not a valid address."));
  }
  // A text without a scheme ends here too: "example.com" parses as a relative path with an empty
  // scheme.
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    throw engine::ChannelError(QStringLiteral("unsupported-scheme"),
                               QStringLiteral("Only http and https addresses can be opened."));
  }
  if (url.host().isEmpty()) {
    throw invalidUrl(QStringLiteral("it has no host."));
  }
  if (!url.userInfo().isEmpty()) {
    throw invalidUrl(QStringLiteral("it carries a user name or password."));
  }
  return url;
}

QCoro::Task<QVariant> UrlLauncherPlugin::handle(QString method, QVariant arguments) {
  const QVariantMap map = args::map(arguments);
  if (method == QLatin1String("canLaunch")) {
    // Stays outside the try, so an error about the argument itself reaches the caller instead of
    // becoming false.
    const QString text = args::requireString(map, QStringLiteral("url"));
    try {
      validatedUrl(text);
      co_return true;
    } catch (const engine::ChannelError&) {
      co_return false;
    }
  }
  if (method == QLatin1String("launch")) {
    const QUrl url = validatedUrl(args::requireString(map, QStringLiteral("url")));
    if (!QDesktopServices::openUrl(url)) {
      // Logs the host alone, which keeps the path and query out of the log.
      qCWarning(lcUrlLauncher) << "the desktop could not open an address on" << url.host();
      throw engine::ChannelError(QStringLiteral("launch-failed"), QStringLiteral("The browser could not be opened."));
    }
    co_return true;
  }
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
}

}  // namespace velto::plugins

void UrlLauncherPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  // The messenger is the QObject parent and deletes the plugin with itself; the handler's raw
  // pointer relies on that lifetime.
  auto* plugin = new velto::plugins::UrlLauncherPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::UrlLauncherPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
