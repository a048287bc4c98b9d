/*
 * Supplies two settings for shell tests: a complete start-up run over fake plugins, and a bare set
 * of services and blocs whose states a test sets by hand. The first installs process-wide
 * instances and removes them on destruction, so two of them should not be alive at once. In both,
 * members are declared in the order they depend on each other.
 */
#pragma once

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "core/network/graphql_service.h"
#include "core/services/pos_mode_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/notification_repo/notification_repo.h"
#include "repositories/profile_repo/user_repo.h"
#include "shell/main_helper.h"
#include "support/await.h"
#include "support/core_fixtures.h"

#include <QTemporaryDir>

namespace velto::test {

// Start-up over in-process plugins: secure storage in memory, connectivity reporting no network
// (so nothing leaves the process), the database in a temporary folder.
class ShellWorld {
 public:
  explicit ShellWorld(bool runMainHelper = true)
      : m_connectivity(store.messenger(), QStringLiteral("velto/connectivity")) {
    // Set before mainHelper runs, so that start-up sees the loopback address.
    qputenv("VELTO_API_URL", "http://127.0.0.1:9/graphql");
    m_connectivity.on(QStringLiteral("check"), [](const QVariant&) { return QVariant(QStringList{"none"}); });
    m_connectivity.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
    StorageService::setInstance(&store.storage());
    // The writer is cleared before the toggle, so switching the mode off does not call one set
    // earlier.
    PosModeService::instance().setFlagWriter({});
    PosModeService::instance().togglePosMode(false);
    if (runMainHelper) {
      services = await(mainHelper(options()));
    }
  }
  // Services are released here, not left to member destruction: m_dir is declared after them and
  // would go first, removing the folder while the database still stood in it.
  ~ShellWorld() {
    services.reset();
    PosModeService::instance().setFlagWriter({});
    StorageService::setInstance(nullptr);
  }

  MainHelperOptions options() {
    MainHelperOptions options;
    options.messenger = store.messenger();
    options.initializeCloud = false;
    options.databasePath = m_dir.filePath(QStringLiteral("velto_pos.sqlite"));
    return options;
  }
  // Valid only once `services` is set; after ShellWorld(false) the test must fill it first.
  const InstanceProvider& record() const { return services->instanceProvider(); }

  StorageFixture store;
  std::unique_ptr<AppServices> services;

 private:
  QTemporaryDir m_dir;
  FakeChannel m_connectivity;
};

// What an AuthBloc is built over, for tests that set its state directly.
struct AuthDependencies {
  StorageFixture store;
  GraphQLService graphql{store.storage()};
  AuthRepo authRepo{graphql, store.storage()};
  UserRepo userRepo{graphql, store.storage()};
  BranchRepo branchRepo{graphql, store.storage()};
  BillingDeviceRepo deviceRepo{graphql, store.storage()};
  NotificationRepo notificationRepo{graphql};
  BranchBloc branchBloc{branchRepo};
  ProfileBloc profileBloc{userRepo};
};

// Makes emit public, so a test can put the bloc into a state directly.
class TestAuthBloc : public AuthBloc {
 public:
  explicit TestAuthBloc(AuthDependencies& d)
      : AuthBloc(d.authRepo, d.notificationRepo, d.branchBloc, d.profileBloc, d.deviceRepo) {}
  using AuthBloc::emit;
};

class TestPosSessionBloc : public PosSessionBloc {
 public:
  using PosSessionBloc::emit;
};

class TestBranchBloc : public BranchBloc {
 public:
  using BranchBloc::BranchBloc;
  using BranchBloc::emit;
};

}  // namespace velto::test
