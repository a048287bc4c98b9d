#include "common/project_paths_builder.h"
#include "view_host_window.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include <string>
#include <vector>

namespace {

// The entry-point arguments are taken from the raw command line before Qt removes its own options.
QStringList entryArguments(int argc, char** argv) {
  std::vector<std::string> raw;
  for (int i = 1; i < argc; ++i) {
    raw.emplace_back(argv[i]);
  }
  QStringList result;
  for (const auto& argument : velto::runner::utf8Arguments(raw)) {
    result.append(QString::fromStdString(argument));
  }
  return result;
}

velto::engine::ProjectPaths projectPaths(QStringList arguments) {
  const auto record = velto::runner::buildProjectRecord(velto::runner::kDataFolder, L'/');
  velto::engine::ProjectPaths project;
  project.assetsPath = QString::fromStdWString(record.assetsPath);
  project.icuDataPath = QString::fromStdWString(record.icuDataPath);
  project.appLibraryPath = QString::fromStdWString(record.appLibraryPath);
  project.entryPointName = QByteArray::fromStdString(record.entryPointName);
  project.entryPointArguments = std::move(arguments);
  project.engineSetting1 = record.engineSetting1;
  project.engineSetting2 = record.engineSetting2;
  return project;
}

// Calls `painted` once, after the first paint of `window`: it is queued behind the paint, which Qt
// finishes (every widget of the window painted and the window flushed) before it reads the next
// event.
class FirstPaintProbe : public QObject {
 public:
  FirstPaintProbe(QWidget* window, std::function<void()> painted) : m_window(window), m_painted(std::move(painted)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && m_painted) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && m_window && widget->window() == m_window) {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, std::exchange(m_painted, nullptr));
      }
    }
    return false;
  }

 private:
  QPointer<QWidget> m_window;
  std::function<void()> m_painted;
};

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  QStringList arguments = entryArguments(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("velto"));
  QApplication::setOrganizationName(QStringLiteral("Velto"));
  // The window ends the loop itself when it is destroyed (quit-on-destroy).
  QApplication::setQuitOnLastWindowClosed(false);

  auto window = std::make_unique<velto::runner::ViewHostWindow>(projectPaths(std::move(arguments)));
  // For start-up measurements: report the time to the first frame painted in the shown window (the
  // one a user sees, not the one drawn while the window was hidden) and close the window as a user
  // would, which ends the program normally.
  std::unique_ptr<FirstPaintProbe> probe;
  if (qEnvironmentVariableIsSet("VELTO_RUNNER_CLOSE_AFTER_FIRST_FRAME")) {
    window->setOnShown([&window, &probe, started] {
      probe = std::make_unique<FirstPaintProbe>(window->nativeWindow(), [&window, started] {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "velto: first frame after %.1f ms\n", ms);
        if (window && window->nativeWindow()) {
          window->nativeWindow()->close();
        }
      });
    });
  }
  if (!window->openWindow(QStringLiteral("velto"), QPoint(10, 10), QSize(1280, 720))) {
    window.reset();
    return 1;
  }
  window->setQuitOnDestroy(true);
  // A window closed ends the loop with 0; the application may end it with a code of its own.
  const int code = QApplication::exec();
  window.reset();
  return code;
}
