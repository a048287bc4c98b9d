#include "support/test_registry.h"

#include <QApplication>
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
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("velto-tests"));
  QApplication::setOrganizationName(QStringLiteral("VeltoTests"));
  return velto::test::runRegisteredTests(argc, argv);
}
