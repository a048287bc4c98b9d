/*
 * Builds one terminal's services on its own temporary folder and takes them down in reverse order.
 * The constructor answers the connectivity channel itself, then layers storage, client, store,
 * image cache and sync. Once signed in, a test drives these services directly, with flush and
 * settle as the points where it waits for background work.
 */
#include "support/catalogue_fixture.h"

#include "core/network/app_config.h"
#include "repositories/auth_repo/auth_repo.h"
#include "support/await.h"
#include "support/sign_in.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QUrl>

namespace velto::test {

CatalogueTerminal::CatalogueTerminal()
    : connectivityChannel(&messenger, QString::fromLatin1(ConnectivityService::kChannel)) {
  // Reads m_kinds at each call, so setNetwork also affects checks made long after construction.
  connectivityChannel.on(QStringLiteral("check"), [this](const QVariant&) { return QVariant(m_kinds); });
  connectivityChannel.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
  storage = std::make_unique<StorageService>(&messenger, directory.filePath(QStringLiteral("preferences.ini")));
  graphql = std::make_unique<GraphQLService>(*storage);
  database = std::make_unique<AppDatabase>(directory.filePath(QStringLiteral("velto_pos.sqlite")));
  images = std::make_unique<PosCacheManager>(directory.filePath(QStringLiteral("images")));
  sync = std::make_unique<SyncService>();
  sync->initialize(database.get(), nullptr, nullptr);
  sync->setImageCache(images.get());
  connectivity = std::make_unique<ConnectivityService>(&messenger, QUrl(AppConfig::baseUrl()));
}

CatalogueTerminal::~CatalogueTerminal() {
  // Let pictures that are still downloading finish before their cache goes.
  waitUntil([this] { return images->activeDownloads() == 0; }, std::chrono::seconds(5));
  // Users go before what they use: sync was given plain pointers to the store and the image cache.
  connectivity.reset();
  sync.reset();
  images.reset();
  database.reset();
  graphql.reset();
  storage.reset();
}

void CatalogueTerminal::signIn(const QString& email) {
  const AuthModel signedIn = test::signIn(*graphql, *storage, email);
  // Keeps an id the sign-in already stored; otherwise saves the reply's id, or 0 when it has none.
  if (!await(storage->getUserId())) {
    await(storage->saveUserId(signedIn.userId.value_or(0)));
  }
}

qint64 CatalogueTerminal::totalChanges() {
  return await(
      database->run([](SQLite::Database& db) -> qint64 { return db.execAndGet("SELECT total_changes()").getInt64(); }));
}

void CatalogueTerminal::flush() {
  // Repeated because a continuation run by processEvents can queue further store work.
  for (int i = 0; i < 3; ++i) {
    await(database->run([](SQLite::Database&) {}));
    QCoreApplication::processEvents();
  }
}

bool CatalogueTerminal::settle(const QString& key) {
  return waitUntil([this, key] { return !sync->isSyncing(key); });
}

}  // namespace velto::test
