#pragma once

#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "engine/messenger.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

// The operation names in the backend's journal for one endpoint, oldest first.
QStringList journalOperations(BackendLauncher& backend, const QString& endpoint = QStringLiteral("main"));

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

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"

namespace velto::test {

// Waits until no sign-in work is running any more, so nothing resumes after the services are gone.
bool settle(const AuthBloc& auth, const BranchBloc& branches, const ProfileBloc& profile);

}  // namespace velto::test
