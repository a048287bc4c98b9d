#include "support/test_registry.h"

#include "core/utils/detach.h"
#include "support/await.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <ctime>
#include <string>

namespace velto::test {

namespace {
struct Entry {
  const char* name;
  TestFactory factory;
};
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}
}  // namespace

namespace {
int g_unhandledEvents = 0;

// An event that a state holder has no handler for fails the running test (and the run, when it
// comes outside a test function).
void failOnUnhandledEvent(const QString& holder, const QString& event) {
  ++g_unhandledEvents;
  if (QTest::currentTestFunction()) {
    const QByteArray message = QStringLiteral("%1 has no handler for %2").arg(holder, event).toUtf8();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
  }
}
}  // namespace

void setUnhandledEventsFail(bool fail) {
  setUnhandledEventObserver(fail ? UnhandledEventObserver(failOnUnhandledEvent) : UnhandledEventObserver());
}

int registerTestClass(const char* name, TestFactory factory) {
  entries().push_back({name, std::move(factory)});
  return static_cast<int>(entries().size());
}

// Runs every registered class; "-class Name" runs only that one. Other arguments go to QTest.
int runRegisteredTests(int argc, char** argv) {
  std::string only;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
      only = argv[++i];
      continue;
    }
    args.push_back(argv[i]);
  }
  int failures = 0;
  for (const auto& entry : entries()) {
    if (!only.empty() && only != entry.name) {
      continue;
    }
    std::unique_ptr<QObject> object = entry.factory();
    failures += QTest::qExec(object.get(), static_cast<int>(args.size()), args.data());
  }
  // Work that the last tests left waiting for a later turn of the event loop (a state holder's
  // request behind its short delay, a start-up whose engine went away) runs to its end here, so its
  // coroutine frames are freed before the leak check at exit instead of staying suspended.
  drainEventLoop(std::chrono::milliseconds(500));
  if (g_unhandledEvents > 0) {
    qCritical("%d event(s) reached a state holder without a handler", g_unhandledEvents);
    return 1;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace velto::test

int main(int argc, char** argv) {
  // Dates follow the machine's zone; every test runs in Kathmandu time so its results are fixed.
  qputenv("TZ", "Asia/Kathmandu");
  tzset();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // No test reads or writes the real user's folders. Test mode moves the configuration, data and
  // cache locations into ~/.qttest; the home folder itself (and with it the documents folder, which
  // test mode leaves alone) is a temporary one for the length of the run.
  QTemporaryDir home(QDir::temp().filePath(QStringLiteral("velto-test-home-XXXXXX")));
  if (!home.isValid()) {
    qFatal("cannot create a temporary home folder for the tests");
  }
  qputenv("HOME", QFile::encodeName(home.path()));
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    qunsetenv(variable);
  }
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  velto::test::setUnhandledEventsFail(true);
  QApplication::setApplicationName(QStringLiteral("velto-tests"));
  QApplication::setOrganizationName(QStringLiteral("VeltoTests"));
  return velto::test::runRegisteredTests(argc, argv);
}
