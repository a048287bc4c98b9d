#include "shell/app_startup.h"

#include "core/logging/log_categories.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "shell/main_app.h"
#include "themes/theme_fonts.h"
#include "widgets/fatal_error_view.h"
#include "widgets/splash_screen.h"

#include <qcoro/qcorotimer.h>
#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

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

// Calls `painted` once `widget` is painted while shown, that is on screen (a frame drawn while its
// window is still hidden does not count), or when the widget goes.
class ScreenPaintWatch : public QObject {
 public:
  ScreenPaintWatch(QWidget* widget, std::function<void()> painted) : m_widget(widget), m_painted(std::move(painted)) {
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this] { m_painted(); });
  }
  ~ScreenPaintWatch() override {
    if (m_widget) {
      m_widget->removeEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_widget && event->type() == QEvent::Paint && m_widget->isVisible()) {
      m_painted();
    }
    return false;
  }

 private:
  QPointer<QWidget> m_widget;
  std::function<void()> m_painted;
};

// Waits until `widget` has been painted on screen and that frame is finished, or until `limit`.
QCoro::Task<> firstFrameOnScreen(QWidget* widget, std::chrono::milliseconds limit) {
  // One timer: it runs out at the limit, or is restarted by the paint to run out on the loop's next
  // turn, when the whole window is painted and handed to the screen.
  QTimer ready;
  ready.setSingleShot(true);
  ready.start(limit);
  ScreenPaintWatch watch(widget, [&ready] { ready.start(0); });
  co_await ready;
}

}  // namespace

QCoro::Task<StartedApplication> runApplication(QPointer<QWidget> host, MainHelperOptions options,
                                               std::chrono::milliseconds splashWait) {
  StartedApplication started;
  if (!host) {
    co_return started;
  }
  auto* splash = new SplashScreen(host);
  replaceContent(host, splash);
  // The splash is the first frame: the start-up's work (plugins loaded, channels answered) waits
  // until it is on screen instead of holding it back.
  co_await firstFrameOnScreen(splash, splashWait);
  if (!host) {
    co_return started;
  }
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
