#pragma once

#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "engine/messenger.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

// The stand-in backend with the demo seed, on free loopback ports, with its test-control API.
// One process per test class; reset() brings it back to the seed between tests.
class AuthBackend : public BackendLauncher {
 public:
  AuthBackend() { start(); }

  QString startError() const { return errorString(); }
  // Points the application's endpoints (read from the environment on every call) at this backend.
  void useForApplication() const { applyToEnvironment(); }
  // Adds one fault rule (see the backend's README).
  void fault(const QJsonObject& rule) { addFault(rule); }
  // The operation names of the journal entries of one endpoint, oldest first.
  QStringList operations(const QString& endpoint = QStringLiteral("main"));
};

// The storage and GraphQL services over an in-memory secure store and a temporary preferences file.
class AuthServices {
 public:
  AuthServices();
  ~AuthServices();

  engine::Messenger messenger;
  QMap<QString, QString> secure;
  FakeChannel secureChannel;
  QTemporaryDir directory;
  std::unique_ptr<StorageService> storage;
  std::unique_ptr<GraphQLService> graphql;
};

}  // namespace velto::test
