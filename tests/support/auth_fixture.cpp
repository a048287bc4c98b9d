/*
 * Builds the storage and GraphQL services for sign-in tests, reads operation names from the
 * backend's journal, and waits for sign-in work to come to rest.
 */
#include "support/auth_fixture.h"

#include "support/await.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velto::test {

QStringList journalOperations(BackendLauncher& backend, const QString& endpoint) {
  QStringList names;
  for (const QJsonValue& entry : backend.journal(QString(), endpoint)) {
    const QString name = entry.toObject().value(QStringLiteral("operationName")).toString();
    // Entries without an operation name are skipped, so the list can be shorter than the journal.
    if (!name.isEmpty()) {
      names.append(name);
    }
  }
  return names;
}

AuthServices::AuthServices() {
  storage = std::make_unique<StorageService>(&messenger, directory.filePath(QStringLiteral("preferences.ini")));
  graphql = std::make_unique<GraphQLService>(*storage);
}

AuthServices::~AuthServices() {
  // GraphQLService was built on *storage, so it goes first.
  graphql.reset();
  storage.reset();
}

}  // namespace velto::test

namespace velto::test {

// A loaded state that is refreshing still counts as work. Returns false if something is still
// running after ten seconds.
bool settle(const AuthBloc& auth, const BranchBloc& branches, const ProfileBloc& profile) {
  return waitUntil([&] {
    const auto* loaded = std::get_if<BranchLoaded>(&branches.state());
    const auto* profileLoaded = std::get_if<ProfileLoaded>(&profile.state());
    return !std::holds_alternative<AuthenticationLoading>(auth.state()) &&
           !std::holds_alternative<BranchLoading>(branches.state()) && !(loaded && loaded->isRefreshing) &&
           !std::holds_alternative<ProfileLoading>(profile.state()) && !(profileLoaded && profileLoaded->isRefreshing);
  });
}

}  // namespace velto::test
