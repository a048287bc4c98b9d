#include "support/test_registry.h"

#include "core/utils/detach.h"
#include "support/await.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>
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

namespace {
// The test functions of a class, as QTest picks them: private slots without parameters, neither a
// data function nor one of the four set-up and clean-up slots.
QStringList testFunctions(const QMetaObject* meta) {
  QStringList names;
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.access() != QMetaMethod::Private || method.methodType() != QMetaMethod::Slot ||
        method.parameterCount() != 0 || method.returnMetaType() != QMetaType::fromType<void>()) {
      continue;
    }
    const QByteArray name = method.name();
    if (name.endsWith("_data") || name == "initTestCase" || name == "cleanupTestCase" || name == "init" ||
        name == "cleanup") {
      continue;
    }
    names << QString::fromLatin1(name);
  }
  return names;
}

// QTest reports an exception out of a test function ("Caught unhandled exception") and throws it on:
// it fails the class here and the run goes on, instead of ending the program in an abort.
int runClass(const char* name, QObject* object, std::vector<char*> args) {
  try {
    return QTest::qExec(object, static_cast<int>(args.size()), args.data());
  } catch (const std::exception& failure) {
    qCritical("a test function of %s threw: %s", name, failure.what());
  } catch (...) {
    qCritical("a test function of %s threw", name);
  }
  return 1;
}

// "k/n" with 0 <= k < n.
bool parseShard(const char* text, int* index, int* count) {
  const QList<QByteArray> parts = QByteArray(text).split('/');
  bool indexOk = false;
  bool countOk = false;
  if (parts.size() == 2) {
    *index = parts[0].toInt(&indexOk);
    *count = parts[1].toInt(&countOk);
  }
  return indexOk && countOk && *count > 0 && *index >= 0 && *index < *count;
}
}  // namespace

// Runs every registered class; "-class Name" (given once or more) runs only those. "-shard k/n" runs the k-th of n
// shares of the test functions (every n-th function, counted over the classes in order, starting
// at the k-th), so that a long suite can run as n processes side by side and together they run
// each function once. Other arguments go to QTest.
int runRegisteredTests(int argc, char** argv) {
  std::vector<std::string> only;
  int shard = 0;
  int shards = 0;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
      only.emplace_back(argv[++i]);
      continue;
    }
    if (std::strcmp(argv[i], "-shard") == 0 && i + 1 < argc) {
      if (!parseShard(argv[++i], &shard, &shards)) {
        qCritical("-shard takes k/n with 0 <= k < n, not \"%s\"", argv[i]);
        return 2;
      }
      continue;
    }
    args.push_back(argv[i]);
  }
  int failures = 0;
  std::vector<std::string> found;
  int position = 0;
  int inShard = 0;
  for (const auto& entry : entries()) {
    if (!only.empty() && std::find(only.begin(), only.end(), entry.name) == only.end()) {
      continue;
    }
    found.emplace_back(entry.name);
    std::unique_ptr<QObject> object = entry.factory();
    if (shards == 0) {
      failures += runClass(entry.name, object.get(), args);
      continue;
    }
    std::vector<QByteArray> mine;
    for (const QString& name : testFunctions(object->metaObject())) {
      if (position++ % shards == shard) {
        mine.push_back(name.toLatin1());
      }
    }
    if (mine.empty()) {
      continue;
    }
    inShard += static_cast<int>(mine.size());
    std::vector<char*> shardArgs = args;
    for (QByteArray& name : mine) {
      shardArgs.push_back(name.data());
    }
    failures += runClass(entry.name, object.get(), shardArgs);
  }
  for (const std::string& name : only) {
    if (std::find(found.begin(), found.end(), name) == found.end()) {
      qCritical("no test class is named \"%s\"", name.c_str());
      return 1;
    }
  }
  if (shards > 0 && inShard == 0) {
    qCritical("shard %d/%d holds no test function (fewer functions than shards)", shard, shards);
    return 1;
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
