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
// On by default: an event sent to a state holder without a handler fails the running test. A test
// of that report itself installs its own observer and switches this back on afterwards.
void setUnhandledEventsFail(bool fail);

}  // namespace velto::test

#define VELTO_TEST_CLASS(Class)                      \
  static const int velto_test_registration_##Class = \
      ::velto::test::registerTestClass(#Class, [] { return std::unique_ptr<QObject>(new Class); })
