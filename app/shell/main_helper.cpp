#include "shell/main_helper.h"

#include "core/database/app_database.h"
#include "core/logging/log_categories.h"
#include "core/network/app_config.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/remote_config_startup.h"
#include "core/services/socket_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_handlers/sync_graphql_client.h"
#include "core/services/sync_service.h"
#include "core/utils/app_exception.h"
#include "engine/messenger.h"

#include <QPointer>
#include <QUrl>

namespace velto {

namespace {

// Follows the connectivity service's published states for the sync service.
class ConnectivityServiceSource : public ConnectivitySource {
 public:
  explicit ConnectivityServiceSource(ConnectivityService& connectivity) : m_connectivity(&connectivity) {
    QObject::connect(&connectivity, &ConnectivityService::onConnectivityChanged, this,
                     &ConnectivitySource::connectivityChanged);
  }
  bool isOnline() const override { return m_connectivity && m_connectivity->isOnline(); }

 private:
  QPointer<ConnectivityService> m_connectivity;
};

// Sends the sync queue's mutations through the application's GraphQL client.
class GraphQLServiceSyncClient : public SyncGraphQLClient {
 public:
  explicit GraphQLServiceSyncClient(GraphQLService& graphql) : m_graphql(&graphql) {}

  QCoro::Task<QJsonObject> mutate(QString document, QJsonObject variables, bool useBillingUrl) override {
    QPointer<GraphQLService> graphql = m_graphql;
    if (!graphql) {
      throw AppException(GraphQLService::kUnknownMessage);
    }
    QCoro::Task<std::optional<QJsonObject>> request =
        graphql->mutate(std::move(document), std::move(variables), useBillingUrl);
    const std::optional<QJsonObject> data = co_await std::move(request);
    // A reply without data is no success: the queued row must stay for a later pass.
    if (!data) {
      throw AppException(GraphQLService::kUnknownMessage);
    }
    co_return *data;
  }

 private:
  QPointer<GraphQLService> m_graphql;
};

}  // namespace

std::unique_ptr<ConnectivitySource> makeConnectivitySource(ConnectivityService& connectivity) {
  return std::make_unique<ConnectivityServiceSource>(connectivity);
}

std::unique_ptr<SyncGraphQLClient> makeSyncGraphQLClient(GraphQLService& graphql) {
  return std::make_unique<GraphQLServiceSyncClient>(graphql);
}

// Members are destroyed in reverse order: the sync service's bindings first, the GraphQL client last.
struct AppServices::Owned {
  std::unique_ptr<GraphQLService> graphQL;
  std::unique_ptr<ConnectivityService> connectivity;
  std::unique_ptr<SocketService> socket;
  std::unique_ptr<SyncService> sync;
  std::unique_ptr<AppDatabase> database;
  std::unique_ptr<ConnectivitySource> syncConnectivity;
  std::unique_ptr<SyncGraphQLClient> syncGraphQL;
};

AppServices::AppServices() : m_owned(std::make_unique<Owned>()) {}

AppServices::~AppServices() {
  m_record.reset();
  if (m_owned && m_owned->sync) {
    m_owned->sync->initialize(nullptr, nullptr, nullptr);
  }
  m_owned.reset();
}

QCoro::Task<std::unique_ptr<AppServices>> mainHelper(MainHelperOptions options) {
  // The engine can shut down while start-up waits (the window closed early): nothing is built on
  // its channels after that.
  const bool hasMessenger = options.messenger != nullptr;
  const QPointer<engine::Messenger> messengerAlive(options.messenger);
  const auto engineGone = [&] { return hasMessenger && !messengerAlive; };
  const auto step = [&options](const QString& name) {
    qCDebug(lcStartup) << "start-up step:" << name;
    if (options.onStep) {
      options.onStep(name);
    }
  };

  // 1–2. Cloud set-up with the remote flags, then telemetry. Never fails.
  if (options.initializeCloud) {
    step(QStringLiteral("cloud"));
    co_await initializeCloudAndTelemetry(options.messenger, options.cloudOptions);
    if (engineGone()) {
      co_return std::unique_ptr<AppServices>();
    }
  }

  // 3. A session left behind by an earlier installation goes before anything reads tokens.
  step(QStringLiteral("clearIfFirstLaunch"));
  StorageService& storage = StorageService::instance();
  co_await storage.clearIfFirstLaunch();
  if (engineGone()) {
    co_return std::unique_ptr<AppServices>();
  }

  auto services = std::make_unique<AppServices>();
  AppServices::Owned& owned = *services->m_owned;

  // 4. The GraphQL client over the storage service (its network clients are built on first use).
  step(QStringLiteral("GraphQLService"));
  owned.graphQL = std::make_unique<GraphQLService>(storage);

  // 5. Connectivity: listens to the platform and starts its first check without waiting for it.
  step(QStringLiteral("ConnectivityService"));
  owned.connectivity = std::make_unique<ConnectivityService>(options.messenger, QUrl(AppConfig::baseUrl()));

  // 6. The websocket, not connected: it reads the stored access token whenever it connects.
  step(QStringLiteral("SocketService"));
  AccessTokenSource tokenSource = [&storage]() { return storage.getAccessToken(); };
  owned.socket =
      std::make_unique<SocketService>(owned.connectivity.get(), std::move(tokenSource), QUrl(AppConfig::wsUrl()));

  // 7. The sync service, not yet bound.
  step(QStringLiteral("SyncService"));
  owned.sync = std::make_unique<SyncService>();

  // 8. The local store: its worker opens the file at the first statement, not here.
  step(QStringLiteral("AppDatabase"));
  owned.database = std::make_unique<AppDatabase>(options.databasePath);

  // 9. The process-wide POS-mode flag, which writes through to the secure store.
  step(QStringLiteral("PosModeService"));
  PosModeService& posMode = PosModeService::instance();
  posMode.setFlagWriter([](bool on) { return StorageService::instance().setPosModeActive(on); });

  // 10. The sync service follows connectivity from now on, before the first check can publish.
  step(QStringLiteral("SyncService.initialize"));
  owned.syncConnectivity = makeConnectivitySource(*owned.connectivity);
  owned.syncGraphQL = makeSyncGraphQLClient(*owned.graphQL);
  owned.sync->setOfflineSyncFlag([] { return AppConfig::enableOfflineSync(); });
  owned.sync->initialize(owned.database.get(), owned.syncGraphQL.get(), owned.syncConnectivity.get());

  // 11. The start-up record.
  services->m_record = std::make_unique<InstanceProvider>(InstanceProvider{
      .storageService = storage,
      .graphQLService = *owned.graphQL,
      .socketService = *owned.socket,
      .connectivityService = *owned.connectivity,
      .syncService = *owned.sync,
      .database = *owned.database,
      .posModeService = posMode,
  });
  co_return services;
}

}  // namespace velto
