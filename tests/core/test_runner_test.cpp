#include "support/test_registry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <set>
#include <stdexcept>

namespace {
const char* kRunnerChildVariable = "VELTO_TEST_RUNNER_CHILD";

#define RUNNER_CHILD_ONLY()                                       \
  if (!qEnvironmentVariableIsSet(kRunnerChildVariable)) {         \
    QSKIP("runs as a child of TestRunnerTest (its own process)"); \
  }

struct ChildRun {
  bool crashed = true;
  int exitCode = -1;
  QString output;
};

// This test program run again with the arguments, as a child marked by the environment.
ChildRun runChild(const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kRunnerChildVariable), QStringLiteral("1"));
  // A crash is reported by the exit status; no debugger is started to print its stack.
  environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
  QProcess child;
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), arguments);
  ChildRun run;
  if (!child.waitForFinished(60000)) {
    child.kill();
    child.waitForFinished();
    run.output = QStringLiteral("(still running after 60 s) ");
  }
  run.crashed = child.exitStatus() != QProcess::NormalExit;
  run.exitCode = child.exitCode();
  run.output += QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
  return run;
}

QStringList passed(const QString& output) {
  QStringList names;
  static const QRegularExpression line(QStringLiteral("^PASS   : TestRunnerShardChild::(\\w+)\\("),
                                       QRegularExpression::MultilineOption);
  for (auto match = line.globalMatch(output); match.hasNext();) {
    const QString name = match.next().captured(1);
    if (name != QLatin1String("initTestCase") && name != QLatin1String("cleanupTestCase")) {
      names << name;
    }
  }
  return names;
}
}  // namespace

// The shared test main: a class picked by name, a suite cut into shares that run side by side,
// and a test function that throws.
class TestRunnerTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kRunnerChildVariable)) {
      QSKIP("runs in the parent only");
    }
  }

  // Shares of a suite run side by side and together run each test function once. An exception out
  // of a test function fails that function's class, and the run ends with a failure at once (no
  // abort, no crash handler) after the classes behind it have run.
  void sharesRunEachFunctionOnce() {
    const int shares = 3;
    QStringList all;
    int throwing = 0;
    for (int share = 0; share < shares; ++share) {
      const ChildRun run = runChild({QStringLiteral("-class"), QStringLiteral("TestRunnerThrowingChild"),
                                     QStringLiteral("-class"), QStringLiteral("TestRunnerShardChild"),
                                     QStringLiteral("-shard"), QStringLiteral("%1/%2").arg(share).arg(shares)});
      QVERIFY2(!run.crashed, qPrintable(run.output));
      if (run.output.contains(QLatin1String("TestRunnerThrowingChild::throws() Caught unhandled exception"))) {
        ++throwing;
        QVERIFY2(run.exitCode == 1, qPrintable(run.output));
        QVERIFY2(
            run.output.contains(QLatin1String("a test function of TestRunnerThrowingChild threw: the store is locked")),
            qPrintable(run.output));
      } else {
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
      }
      const QStringList mine = passed(run.output);
      QVERIFY2(!mine.isEmpty(), qPrintable(run.output));
      all << mine;
    }
    QCOMPARE(throwing, 1);
    all.sort();
    QCOMPARE(all, (QStringList{QStringLiteral("first"), QStringLiteral("fourth"), QStringLiteral("second"),
                               QStringLiteral("third")}));
  }

  void wrongArgumentsFail_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("no such class") << QStringList{QStringLiteral("-class"), QStringLiteral("NoSuchTest")}
                                   << QStringLiteral("no test class is named \"NoSuchTest\"");
    QTest::newRow("share past the last") << QStringList{QStringLiteral("-shard"), QStringLiteral("2/2")}
                                         << QStringLiteral("-shard takes k/n");
    QTest::newRow("more shares than functions")
        << QStringList{QStringLiteral("-class"), QStringLiteral("TestRunnerShardChild"), QStringLiteral("-shard"),
                       QStringLiteral("5/6")}
        << QStringLiteral("holds no test function");
  }
  void wrongArgumentsFail() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const ChildRun run = runChild(arguments);
    QVERIFY2(!run.crashed, qPrintable(run.output));
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(said), qPrintable(run.output));
  }
};

// Children of TestRunnerTest: each skips unless run as its child.
class TestRunnerThrowingChild : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void throws() {
    RUNNER_CHILD_ONLY();
    throw std::runtime_error("the store is locked");
  }
};

class TestRunnerShardChild : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { RUNNER_CHILD_ONLY(); }
  void init() {}
  void first() {}
  void second_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("one") << 1;
  }
  void second() {
    QFETCH(int, n);
    QCOMPARE(n, 1);
  }
  void third() {}
  void fourth() {}
  void cleanup() {}
};

#undef RUNNER_CHILD_ONLY

VELTO_TEST_CLASS(TestRunnerTest);
VELTO_TEST_CLASS(TestRunnerThrowingChild);
VELTO_TEST_CLASS(TestRunnerShardChild);
#include "test_runner_test.moc"
