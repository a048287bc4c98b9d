#pragma once

#include "repositories/auth_repo/auth_repo.h"
#include "support/await.h"

#include <QString>

namespace velto::test {

// The stand-in's demo accounts share one password.
inline const QString kDemoOwnerEmail = QStringLiteral("owner@velto.test");
inline const QString kDemoPassword = QStringLiteral("Velto@123");

// Signs `email` in against the stand-in through the application's own AuthRepo, as the login page
// does: the session lands in `storage` and the client sends its token from then on. Gives the answer.
inline AuthModel signIn(GraphQLService& graphql, StorageService& storage, const QString& email = kDemoOwnerEmail) {
  AuthRepo auth(graphql, storage);
  return await(auth.login(email, kDemoPassword));
}

}  // namespace velto::test
