#pragma once

#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "engine/messenger.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"
#include "support/fake_secure_store.h"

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
  FakeSecureStore secure{&messenger};
  QTemporaryDir directory;
  std::unique_ptr<StorageService> storage;
  std::unique_ptr<GraphQLService> graphql;
};

}  // namespace velto::test

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/notification_repo/notification_repo.h"
#include "repositories/profile_repo/user_repo.h"

namespace velto::test {

// Waits until no sign-in work is running any more, so nothing resumes after the services are gone.
bool settle(const AuthBloc& auth, const BranchBloc& branches, const ProfileBloc& profile);

// Everything the authentication state holder needs, over one set of services; lets the sign-in
// work finish before it goes.
struct AuthStack {
  AuthServices services;
  AuthRepo authRepo{*services.graphql, *services.storage};
  UserRepo userRepo{*services.graphql, *services.storage};
  BranchRepo branchRepo{*services.graphql, *services.storage};
  BillingDeviceRepo deviceRepo{*services.graphql, *services.storage};
  NotificationRepo notificationRepo{*services.graphql};
  BranchBloc branchBloc{branchRepo};
  ProfileBloc profileBloc{userRepo};
  AuthBloc authBloc{authRepo, notificationRepo, branchBloc, profileBloc, deviceRepo};

  ~AuthStack() { settle(authBloc, branchBloc, profileBloc); }
};

}  // namespace velto::test
