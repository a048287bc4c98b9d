#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace velto::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

// Test classes of one executable register here; the shared main runs each in turn.
int registerTestClass(const char* name, TestFactory factory);
int runRegisteredTests(int argc, char** argv);

}  // namespace velto::test

#define VELTO_TEST_CLASS(Class)                      \
  static const int velto_test_registration_##Class = \
      ::velto::test::registerTestClass(#Class, [] { return std::unique_ptr<QObject>(new Class); })
