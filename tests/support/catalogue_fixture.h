#pragma once

// One signed-in terminal against the stand-in over loopback: storage, GraphQL client, store, sync
// service, image cache and a connectivity service whose platform answer the test sets.

#include "core/database/app_database.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_cache_manager.h"
#include "core/services/storage_service.h"
#include "core/services/sync_service.h"
#include "engine/messenger.h"
#include "repositories/catalogue_cache/catalogue_cache.h"
#include "support/fake_channel.h"
#include "support/fake_secure_store.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

class CatalogueTerminal {
 public:
  // Builds the services; the stand-in's endpoints must already be in the environment.
  CatalogueTerminal();
  ~CatalogueTerminal();

  // Signs in through the server and stores the user id, as the sign-in flow does.
  void signIn(const QString& email = QStringLiteral("owner@velto.test"));
  // What the platform reports: some network up (the host is then probed) or none.
  void setNetwork(bool up) { m_kinds = up ? QStringList{QStringLiteral("wifi")} : QStringList{QStringLiteral("none")}; }

  CatalogueServices services() { return {*graphql, *database, *sync, *storage, *connectivity}; }
  // Rows changed by statements of the store's connection so far.
  qint64 totalChanges();
  // Lets the store's queued work and the continuations behind it finish (the replacing refreshes
  // the reads started), so nothing resumes into a repository a test has already dropped.
  void flush();
  // Waits until the mirror key is no longer syncing.
  bool settle(const QString& key);

  engine::Messenger messenger;
  FakeSecureStore secure{&messenger};
  FakeChannel connectivityChannel;
  QTemporaryDir directory;
  std::unique_ptr<StorageService> storage;
  std::unique_ptr<GraphQLService> graphql;
  std::unique_ptr<AppDatabase> database;
  std::unique_ptr<PosCacheManager> images;
  std::unique_ptr<SyncService> sync;
  std::unique_ptr<ConnectivityService> connectivity;

 private:
  QStringList m_kinds{QStringLiteral("wifi")};
};

}  // namespace velto::test
