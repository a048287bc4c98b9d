#pragma once

// The order repository over real services against the stand-in on loopback: a storage service on an
// in-memory secure store, the application's GraphQL client signed in as the demo owner, a local
// store in a temporary folder, the sync service replaying through the same client, and a
// connectivity switch the test turns.

#include "core/database/app_database.h"
#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_handlers/sync_graphql_client.h"
#include "core/services/sync_service.h"
#include "engine/messenger.h"
#include "repositories/order_repo/order_repo.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"
#include "support/fake_secure_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace velto::test {

class SwitchedConnectivity : public OrderConnectivity {
 public:
  bool online = true;
  int probes = 0;
  // A check answers online a few milliseconds later (the published state stays as `online` says).
  bool onlineAfterWait = false;
  // Called at each check before it answers (a test holds the store's worker there).
  std::function<void()> onCheck;
  QCoro::Task<bool> checkNow() override;
  bool isOnline() const override { return online; }
};

class SwitchedSyncConnectivity : public ConnectivitySource {
  Q_OBJECT
 public:
  explicit SwitchedSyncConnectivity(const SwitchedConnectivity& source) : m_source(source) {}
  bool isOnline() const override { return m_source.online; }

 private:
  const SwitchedConnectivity& m_source;
};

// The catalogue both sides know: product 9001 "Momo", variant 9010 "Chicken", pricings 9100 "Full"
// (120.50), 9101 "Half" (79.49) and 9102 "Plate" (55.25); table 5 "T5".
struct OrderStack {
  OrderStack();
  ~OrderStack();

  bool start(QString* why);
  // The stand-in's record of an order ({} when there is none).
  QJsonObject serverOrder(qint64 id);
  QJsonArray serverOrders();
  // The server's lines of an order as [pricing, quantity] pairs, in line order.
  QList<QPair<qint64, qint64>> serverLines(qint64 id);
  // The order's payment state as the server derives it (from its list form).
  QString serverPaymentStatus(qint64 id);
  int journalCount(const QString& operation);

  BackendLauncher backend;
  engine::Messenger messenger;
  FakeSecureStore secure{&messenger};
  QTemporaryDir directory;
  std::unique_ptr<StorageService> storage;
  std::unique_ptr<GraphQLService> graphql;
  std::unique_ptr<AppDatabase> database;
  std::unique_ptr<SyncGraphQLClient> syncClient;
  SwitchedConnectivity* connectivity = nullptr;  // owned by the repository
  std::unique_ptr<SwitchedSyncConnectivity> syncConnectivity;
  std::unique_ptr<SyncService> sync;
  std::unique_ptr<OrderRepo> repo;
  QString token;
  bool offlineCreation = true;
  bool offlineSync = true;
  bool queueRuns = true;  // whether the sync service may replay
};

}  // namespace velto::test
