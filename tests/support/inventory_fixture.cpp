#include "support/inventory_fixture.h"

#include "support/await.h"

namespace velto::test {

InventoryStack::InventoryStack() { makeServices(); }

InventoryStack::~InventoryStack() {
  repo.reset();
  graphql.reset();
  storage.reset();
  BackendLauncher::clearEnvironment();
}

// Torn down from the top, because the client is built on the storage and the repository on the
// client. Pointers to the services taken before start() dangle afterwards; the messenger, secure
// store and preferences file are kept.
void InventoryStack::makeServices() {
  repo.reset();
  graphql.reset();
  storage.reset();
  storage = std::make_unique<StorageService>(&messenger, directory.filePath(QStringLiteral("preferences.ini")));
  graphql = std::make_unique<GraphQLService>(*storage);
  repo = std::make_unique<InventoryRepo>(*graphql);
}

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
  // Waits until the client has taken the tokens, so its requests can follow directly.
  await(graphql->setToken(token, session[QStringLiteral("refreshToken")].toString()));
  return true;
}

QJsonObject InventoryStack::ask(const QString& document, const QJsonObject& variables) {
  return backend.graphql(document, variables, token);
}

}  // namespace velto::test
