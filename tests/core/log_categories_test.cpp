#include "core/logging/log_categories.h"
#include "support/test_registry.h"

#include <QLoggingCategory>
#include <QTest>

using namespace velto;

namespace {
using CategoryFunction = const QLoggingCategory& (*)();
}  // namespace
Q_DECLARE_METATYPE(CategoryFunction)

// Debug output is for a developer who asks for it (QT_LOGGING_RULES="velto.sync.debug=true"): a
// program run as it ships says nothing at debug level, however often the code path runs (the
// queue replay logs a line per operation). Information, warnings and criticals stay on.
class LogCategoriesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
      QSKIP("QT_LOGGING_RULES is set: it overrides the defaults under test");
    }
  }
  void cleanup() { QLoggingCategory::setFilterRules(QString()); }

  void debugIsOffUntilAsked_data() {
    QTest::addColumn<CategoryFunction>("category");
    const std::pair<const char*, CategoryFunction> all[] = {
        {"auth", &lcAuth},
        {"branch", &lcBranch},
        {"connectivity", &lcConnectivity},
        {"database", &lcDatabase},
        {"config", &lcDeployment},
        {"errors", &lcErrors},
        {"graphql", &lcGraphQL},
        {"errors.guard", &lcGuards},
        {"landing", &lcLanding},
        {"main_app", &lcMainApp},
        {"notification", &lcNotification},
        {"orders", &lcOrders},
        {"pos_session", &lcPosSession},
        {"printer", &lcPrinter},
        {"rbac", &lcRbac},
        {"remote_config", &lcRemoteConfig},
        {"router", &lcRouter},
        {"socket", &lcSocket},
        {"startup", &lcStartup},
        {"storage", &lcStorage},
        {"sync", &lcSync},
        {"telemetry", &lcTelemetry},
        {"theme", &lcTheme},
        {"widgets", &lcWidgets},
    };
    for (const auto& [name, category] : all) {
      QTest::newRow(name) << category;
    }
  }
  void debugIsOffUntilAsked() {
    QFETCH(CategoryFunction, category);
    const QLoggingCategory& log = category();
    QVERIFY2(!log.isDebugEnabled(), log.categoryName());
    QVERIFY(log.isInfoEnabled());
    QVERIFY(log.isWarningEnabled());
    QVERIFY(log.isCriticalEnabled());

    // Asked for by name, the category's debug output comes on, and only that category's.
    const QString name = QString::fromLatin1(log.categoryName());
    QLoggingCategory::setFilterRules(name + QStringLiteral(".debug=true"));
    QVERIFY(log.isDebugEnabled());
    const QLoggingCategory& other = &log == &lcSync() ? lcAuth() : lcSync();
    QVERIFY(!other.isDebugEnabled());
  }
};

VELTO_TEST_CLASS(LogCategoriesTest);
#include "log_categories_test.moc"
