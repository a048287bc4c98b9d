#include "core/services/branch_settings_service.h"
#include "core/services/storage_preferences.h"
#include "support/await.h"
#include "support/core_fixtures.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using velto::BranchSettingsService;
using velto::PreferencesFile;
using velto::test::await;

class BranchSettingsServiceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The switch is on until turned off, and each user and branch has its own, which a new process
  // over the same store reads back.
  void switchIsPerUserAndBranchAndSurvivesRestart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
      PreferencesFile file(path);
      BranchSettingsService settings(file);
      QVERIFY(await(settings.getNotificationsEnabled(7, 12)));
      await(settings.setNotificationsEnabled(7, 12, false));
      QVERIFY(!await(settings.getNotificationsEnabled(7, 12)));
      QVERIFY(await(settings.getNotificationsEnabled(7, 13)));  // another branch
      QVERIFY(await(settings.getNotificationsEnabled(8, 12)));  // another user
      QVERIFY(await(settings.getNotificationsEnabled(71, 2)));  // no run-together key clash
      QCOMPARE(file.getBool(QStringLiteral("notifications_enabled_7_12")), std::optional<bool>(false));
    }
    PreferencesFile reopened(path);
    BranchSettingsService again(reopened);
    QVERIFY(!await(again.getNotificationsEnabled(7, 12)));
    await(again.setNotificationsEnabled(7, 12, true));
    QVERIFY(await(again.getNotificationsEnabled(7, 12)));
  }

  // A stored text that is no boolean (or empty) reads as on.
  void unreadableValueMeansOn() {
    QTemporaryDir dir;
    PreferencesFile file(dir.filePath(QStringLiteral("prefs.ini")));
    file.setString(QStringLiteral("notifications_enabled_1_2"), QString());
    file.setString(QStringLiteral("notifications_enabled_1_3"), QStringLiteral("no"));
    BranchSettingsService settings(file);
    QVERIFY(await(settings.getNotificationsEnabled(1, 2)));
    QVERIFY(await(settings.getNotificationsEnabled(1, 3)));
  }

  // A write the store refuses reaches the caller, and the former value stays in force.
  void failedWriteKeepsFormerValue() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    PreferencesFile file(path);
    BranchSettingsService settings(file);
    await(settings.setNotificationsEnabled(3, 4, false));
    QVERIFY(!await(settings.getNotificationsEnabled(3, 4)));
    // The store's file becomes unwritable: a folder stands where it was.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    bool thrown = false;
    try {
      await(settings.setNotificationsEnabled(3, 4, true));
    } catch (const std::exception&) {
      thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!await(settings.getNotificationsEnabled(3, 4)));
    thrown = false;
    try {
      await(settings.setNotificationsEnabled(3, 5, false));
    } catch (const std::exception&) {
      thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(await(settings.getNotificationsEnabled(3, 5)));
  }

  // The process-wide instance follows the storage service's store.
  void instanceFollowsTheStorageService() {
    velto::test::StorageFixture first;
    velto::StorageService::setInstance(&first.storage());
    await(BranchSettingsService::instance().setNotificationsEnabled(5, 6, false));
    QCOMPARE(first.storage().preferences().getBool(QStringLiteral("notifications_enabled_5_6")),
             std::optional<bool>(false));
    {
      velto::test::StorageFixture second;
      velto::StorageService::setInstance(&second.storage());
      QVERIFY(await(BranchSettingsService::instance().getNotificationsEnabled(5, 6)));
    }
    velto::StorageService::setInstance(&first.storage());
    QVERIFY(!await(BranchSettingsService::instance().getNotificationsEnabled(5, 6)));
    velto::StorageService::setInstance(nullptr);
  }
};

VELTO_TEST_CLASS(BranchSettingsServiceTest);
#include "branch_settings_service_test.moc"
