/*
 * Builds the chain the inventory tests talk to: a fake secure-storage channel, a storage service,
 * a GraphQL client on that storage and a repository on that client. The constructor builds it
 * once; start() brings up the backend, builds the chain again and signs in. Teardown runs from the
 * repository down, so no layer outlives the one it was built on.
 */
#include "inventory_fixture.h"

#include "support/await.h"

namespace velto::test {

InventoryStack::InventoryStack() { makeServices(); }

InventoryStack::~InventoryStack() {
  repo.reset();
  graphql.reset();
  storage.reset();
  secureChannel.reset();
  BackendLauncher::clearEnvironment();
}

void InventoryStack::makeServices() {
  repo.reset();
  graphql.reset();
  storage.reset();
  secureChannel.reset();  // the old channel leaves before the new one takes the name
  secureChannel = std::make_unique<FakeChannel>(&messenger, SecureStore::kChannel);
  // The handlers work on the fixture's own map, so values written before a rebuild can still be
  // read after it.
  secureChannel->on(QStringLiteral("write"), [this](const QVariant& arguments) {
    const QVariantMap map = arguments.toMap();
    secure.insert(map.value(QStringLiteral("key")).toString(), map.value(QStringLiteral("value")).toString());
    return QVariant();
  });
  secureChannel->on(QStringLiteral("read"), [this](const QVariant& arguments) {
    const QString key = arguments.toMap().value(QStringLiteral("key")).toString();
    // An unknown key answers with an invalid QVariant, which keeps it distinct from a key stored
    // with an empty string.
    return secure.contains(key) ? QVariant(secure.value(key)) : QVariant();
  });
  secureChannel->on(QStringLiteral("readAll"), [this](const QVariant&) {
    QVariantMap all;
    for (auto it = secure.cbegin(); it != secure.cend(); ++it) {
      all.insert(it.key(), it.value());
    }
    return QVariant(all);
  });
  secureChannel->on(QStringLiteral("delete"), [this](const QVariant& arguments) {
    secure.remove(arguments.toMap().value(QStringLiteral("key")).toString());
    return QVariant();
  });
  storage = std::make_unique<StorageService>(&messenger, directory.filePath(QStringLiteral("preferences.ini")));
  graphql = std::make_unique<GraphQLService>(*storage);
  repo = std::make_unique<InventoryRepo>(*graphql);
}

// On failure the reason goes to why, which must not be null. References to the repository taken
// before this call dangle afterwards, because the services are rebuilt.
bool InventoryStack::start(QString* why) {
  if (!BackendLauncher::available(why)) {
    return false;
  }
  if (!backend.start()) {
    *why = backend.errorString();
    return false;
  }
  backend.applyToEnvironment();
  makeServices();  // the client reads the endpoints when it is made
  const QJsonObject session = backend.login();
  token = session[QStringLiteral("accessToken")].toString();
  if (token.isEmpty()) {
    *why = QStringLiteral("the demo owner could not sign in");
    return false;
  }
  await(graphql->setToken(token, session[QStringLiteral("refreshToken")].toString()));
  return true;
}

QJsonObject InventoryStack::ask(const QString& document, const QJsonObject& variables) {
  return backend.graphql(document, variables, token);
}

}  // namespace velto::test
