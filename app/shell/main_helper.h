#pragma once

#include "core/network/deployment_settings.h"
#include "shell/instance_provider.h"

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velto {

namespace engine {
class Messenger;
}

class ConnectivitySource;
class SyncGraphQLClient;

// What start-up is built from.
struct MainHelperOptions {
  engine::Messenger* messenger = nullptr;  // the plugin channels
  CloudOptions cloudOptions;               // handed to the cloud SDK
  QString databasePath;                    // empty: the file in the user's documents folder
  // Runs the cloud set-up, the remote flags and telemetry first (tests leave them out).
  bool initializeCloud = true;
  // Called with the name of each step as it starts (start-up diagnostics and tests).
  std::function<void(const QString& step)> onStep;
};

// Owns the services that start-up builds. Kept by the entry point until the process ends; the
// services are destroyed newest first when it goes (only tests ever let it go).
class AppServices {
 public:
  AppServices();
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  const InstanceProvider& instanceProvider() const { return *m_record; }

 private:
  friend QCoro::Task<std::unique_ptr<AppServices>> mainHelper(MainHelperOptions options);
  struct Owned;
  std::unique_ptr<Owned> m_owned;
  std::unique_ptr<InstanceProvider> m_record;
};

// Start-up: the cloud set-up with the remote flags and telemetry, then the clearing of a session
// left behind by an earlier installation, then the long-lived services in their fixed order
// (GraphQL client, connectivity, websocket, sync service, database, POS mode), and finally the sync
// service bound to the database, the GraphQL client and connectivity. Each step starts only after
// the one before it has finished. A failure after the cloud block ends start-up with that failure.
// Answers no services when the engine shut down while start-up was waiting.
QCoro::Task<std::unique_ptr<AppServices>> mainHelper(MainHelperOptions options);

// The sync service's view of the connectivity service and of the GraphQL client.
std::unique_ptr<ConnectivitySource> makeConnectivitySource(ConnectivityService& connectivity);
std::unique_ptr<SyncGraphQLClient> makeSyncGraphQLClient(GraphQLService& graphql);

}  // namespace velto
