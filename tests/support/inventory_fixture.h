#pragma once

// The inventory's services for tests: a storage service over an in-memory secure store, the
// application's GraphQL client and the inventory repository; with start(), all of it against the
// stand-in on loopback, signed in as the demo owner.

#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "engine/messenger.h"
#include "repositories/inventory_repo/inventory_repo.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"
#include "support/fake_secure_store.h"

#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

struct InventoryStack {
  InventoryStack();
  ~InventoryStack();

  // Starts the stand-in with the demo seed and signs in; false (with the reason) when it cannot.
  bool start(QString* why);
  // One GraphQL request as the owner, straight to the stand-in (not through the application).
  QJsonObject ask(const QString& document, const QJsonObject& variables);

  BackendLauncher backend;
  engine::Messenger messenger;
  FakeSecureStore secure{&messenger};
  QTemporaryDir directory;
  std::unique_ptr<StorageService> storage;
  std::unique_ptr<GraphQLService> graphql;
  std::unique_ptr<InventoryRepo> repo;
  QString token;

 private:
  void makeServices();
};

}  // namespace velto::test
