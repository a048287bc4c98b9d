#include "core/database/app_database.h"
#include "core/services/storage_preferences.h"
#include "core/utils/detach.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Database.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace velto;

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QCoro::Task<> failWith(QString text) {
  throw std::runtime_error(text.toStdString());
  co_return;
}

QStringList g_logged;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) { g_logged << message; }

}  // namespace

class PrivateDataTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The preferences file holds the cached user's e-mail, name and phone: owner-only when created,
  // and an older file with wider permissions is narrowed.
  void preferencesFileIsOwnerOnly() {
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("config/preferences.ini"));
    {
      PreferencesFile preferences(fresh);
      preferences.setString(QStringLiteral("cachedUserJson"), QStringLiteral("{\"email\":\"sita@example.com\"}"));
    }
    QVERIFY(QFile::exists(fresh));
    QCOMPARE(QFile::permissions(fresh) & (kOwnerOnly | kOthers), kOwnerOnly);

    const QString older = dir.filePath(QStringLiteral("older.ini"));
    {
      QFile file(older);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("[General]\nuserId=4\n");
    }
    QVERIFY(QFile::setPermissions(older, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    PreferencesFile preferences(older);
    QCOMPARE(preferences.getInt(QStringLiteral("userId")), std::optional<qint64>(4));
    QCOMPARE(QFile::permissions(older) & (kOwnerOnly | kOthers), kOwnerOnly);
    preferences.setInt(QStringLiteral("userId"), 5);
    QCOMPARE(QFile::permissions(older) & (kOwnerOnly | kOthers), kOwnerOnly);
  }

  // The local store holds orders with customers' names, phones and addresses.
  void databaseFileIsOwnerOnly() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velto_pos.sqlite"));
    AppDatabase db(path);
    test::await(db.run([](SQLite::Database& c) { c.exec("CREATE TABLE IF NOT EXISTS probe (x INTEGER)"); }));
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFile::permissions(path) & (kOwnerOnly | kOthers), kOwnerOnly);
    if (QFile::exists(path + QStringLiteral("-wal"))) {
      QCOMPARE(QFile::permissions(path + QStringLiteral("-wal")) & (kOwnerOnly | kOthers), kOwnerOnly);
    }
  }

  // On a fresh machine the documents and configuration folders do not exist yet: the store and the
  // preferences create the folders they write to, owner-only like the files in them.
  void missingFoldersAreCreatedOwnerOnly() {
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("home/Documents"));
    const QString path = documents + QStringLiteral("/velto_pos.sqlite");
    {
      AppDatabase db(path);
      int value = 0;
      try {
        test::await(db.run([&value](SQLite::Database& c) { value = c.execAndGet("SELECT 7").getInt(); }));
      } catch (const std::exception& error) {
        QFAIL(error.what());
      }
      QCOMPARE(value, 7);
    }
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFile::permissions(documents) &
                 (kOthers | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString settings = dir.filePath(QStringLiteral("home/.config/velto/preferences.ini"));
    {
      PreferencesFile preferences(settings);
      preferences.setInt(QStringLiteral("userId"), 3);
    }
    QCOMPARE(PreferencesFile(settings).getInt(QStringLiteral("userId")), std::optional<qint64>(3));
    QCOMPARE(QFile::permissions(QFileInfo(settings).absolutePath()) & kOthers, QFileDevice::Permissions());
  }

  // Without a reporter, a detached task's failure goes to the developer log redacted like
  // telemetry: no bearer token, token-like string or credential field.
  void detachedFailureIsRedacted() {
    setUnhandledErrorReporter({});
    g_logged.clear();
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl");
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    detach(
        failWith(QStringLiteral("request failed: Authorization: Bearer abc123secret, password=hunter2, token ") + jwt),
        QStringLiteral("probe"));
    const bool reported = QTest::qWaitFor([] { return !g_logged.isEmpty(); }, 5000);
    qInstallMessageHandler(previous);
    QVERIFY(reported);
    const QString line = g_logged.join(QLatin1Char('\n'));
    QVERIFY2(line.contains(QStringLiteral("probe")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("[redacted]")), qPrintable(line));
    for (const QString& secret : {QStringLiteral("abc123secret"), QStringLiteral("hunter2"), jwt}) {
      QVERIFY2(!line.contains(secret), qPrintable(line));
    }
  }
};

VELTO_TEST_CLASS(PrivateDataTest);

#include "private_data_test.moc"
