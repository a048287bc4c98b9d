#pragma once

#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "engine/messenger.h"
#include "support/fake_channel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

// The stand-in backend with the demo seed, on free loopback ports, with its test-control API.
// One process per test class; reset() brings it back to the seed between tests.
class AuthBackend {
 public:
  AuthBackend();
  ~AuthBackend();

  bool isRunning() const { return m_mainPort != 0; }
  QString startError() const { return m_error; }
  QString mainUrl() const;
  QString billingUrl() const;
  // Points the application's endpoints (read from the environment on every call) at this backend.
  void useForApplication() const;

  QJsonValue control(const QByteArray& verb, const QString& path, const QJsonObject& body = {});
  void reset() { control("POST", QStringLiteral("/reset")); }
  // Adds one fault rule (see the backend's README).
  void fault(const QJsonObject& rule) { control("POST", QStringLiteral("/faults"), rule); }
  // The operation names of the journal entries of one endpoint, oldest first.
  QStringList operations(const QString& endpoint = QStringLiteral("main"));
  void clearJournal() { control("DELETE", QStringLiteral("/journal")); }

 private:
  QProcess m_process;
  int m_mainPort = 0;
  int m_billingPort = 0;
  int m_controlPort = 0;
  QString m_error;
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
