#include "shell/app_startup.h"

#include "core/logging/log_categories.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "shell/main_app.h"
#include "themes/theme_fonts.h"
#include "widgets/fatal_error_view.h"
#include "widgets/splash_screen.h"

#include <QLayout>
#include <QVBoxLayout>

namespace velto {

namespace {

QLayout& hostLayout(QWidget* host) {
  if (!host->layout()) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  return *host->layout();
}

void replaceContent(QWidget* host, QWidget* content) {
  QLayout& layout = hostLayout(host);
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  layout.addWidget(content);
  content->show();
}

}  // namespace

QCoro::Task<StartedApplication> runApplication(QPointer<QWidget> host, MainHelperOptions options) {
  StartedApplication started;
  if (!host) {
    co_return started;
  }
  replaceContent(host, new SplashScreen(host));
  engine::Messenger* messenger = options.messenger;
  std::exception_ptr failure;
  try {
    started.services = co_await mainHelper(std::move(options));
  } catch (...) {
    failure = std::current_exception();
    // Reported without a context: its trace is an unhandled error. The root view is never shown.
    reportCurrentException(QString());
  }
  if (failure) {
    qCCritical(lcStartup) << "start-up failed";
  }
  // The window can close while start-up waits: the faces and the shared looks are loaded only for a
  // view that will show them.
  if (!host) {
    co_return started;
  }
  // Every screen after the splash may draw bold or Devanagari text, and takes the shared looks.
  applyScreenTheme();
  if (failure) {
    replaceContent(host, new FatalErrorView(ErrorHandler::formatError(failure), host));
    co_return started;
  }
  if (!started.services) {
    co_return started;
  }
  auto* mainApp = new MainApp(started.services->instanceProvider(), messenger, MainApp::appProviderLists, host);
  started.mainApp = mainApp;
  replaceContent(host, mainApp);
  co_return started;
}

}  // namespace velto
