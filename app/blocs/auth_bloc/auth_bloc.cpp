/*
 * Moves the sign-in state through start-up, sign-in and sign-out, each handled by its own
 * coroutine. The start-up and sign-out handlers check a guard after their awaits, because the
 * object may be gone by then. A sign-in or restored session makes the branch and profile blocs
 * fetch, and a completed sign-out resets them. The push-token sync runs detached, so its outcome
 * does not affect the state.
 */
#include "blocs/auth_bloc/auth_bloc.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "core/logging/log_categories.h"
#include "core/services/notification_service.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/notification_repo/notification_repo.h"

#include <QPointer>

namespace velto {

namespace {
// Stands outside the class and takes its strings by value, so the coroutine owns what it needs
// across the await and never touches the bloc. The repository must outlive it.
QCoro::Task<bool> passwordSignsIn(AuthRepo* repo, QString email, QString password) {
  try {
    const AuthModel auth = co_await repo->login(email, password);
    co_return auth.accessToken.has_value() && !auth.accessToken->isEmpty();
  } catch (const std::exception& error) {
    qCInfo(lcPosSession) << "the owner's password check failed:" << ErrorHandler::typeName(error);
  }
  co_return false;
}

// Tells the server about this device's push token, when there is one. Nobody awaits it.
QCoro::Task<> syncPushToken(NotificationRepo* repo) {
  const std::optional<QString> token = co_await NotificationService::getFCMToken();
  if (token) {
    co_await repo->sendHeartBeat(*token);
  }
}
}  // namespace

AuthBloc::AuthBloc(AuthRepo& authRepo, NotificationRepo& notificationRepo, BranchBloc& branchBloc,
                   ProfileBloc& profileBloc, BillingDeviceRepo& billingDeviceRepo, QObject* parent)
    : Bloc(AuthInitial{}, parent),
      m_authRepo(authRepo),
      m_notificationRepo(notificationRepo),
      m_branchBloc(branchBloc),
      m_profileBloc(profileBloc),
      m_billingDeviceRepo(billingDeviceRepo) {
  on<AppStarted>(&AuthBloc::onAppStarted);
  on<UserLoggedIn>(&AuthBloc::onUserLoggedIn);
  on<UserLoggedOut>(&AuthBloc::onUserLoggedOut);
}

// The task gets the repository and not this object, so it does not depend on the bloc once
// started; the repository has to live until it ends.
void AuthBloc::startPushTokenSync() { detach(syncPushToken(&m_notificationRepo), QStringLiteral("push-token sync")); }

QCoro::Task<> AuthBloc::onAppStarted(AppStarted) {
  const AwaitGuard guard = m_awaits.guard();
  emit(AuthenticationLoading{});
  co_await Clock::current().sleep(kStartupWait);
  if (!guard) {
    co_return;
  }
  try {
    const bool resetLeftover = co_await m_authRepo.dropLeftoverResetToken();
    if (!guard) {
      co_return;
    }
    // A dropped reset token settles the matter as signed out, without asking for an access token.
    if (resetLeftover || !co_await m_authRepo.getAccessToken()) {
      if (guard) {
        emit(AuthenticationUnauthenticated{});
      }
      co_return;
    }
    if (!guard) {
      co_return;
    }
    // An empty user does not end the session; what decides is whether the access token is still
    // there afterwards.
    const std::optional<UserModel> user = co_await m_authRepo.getMe();
    if (!guard) {
      co_return;
    }
    // The session may have expired and been cleared while the user was fetched.
    if (!co_await m_authRepo.getAccessToken()) {
      if (guard) {
        emit(AuthenticationUnauthenticated{});
      }
      co_return;
    }
    if (!guard) {
      co_return;
    }
    AuthModel restored;
    // The state carries a fixed marker in place of the stored token, which is only tested for
    // presence here.
    restored.accessToken = kPersistedSessionMarker;
    restored.user = user;
    emit(AuthenticationAuthenticated{restored});
    m_branchBloc.add(FetchBranches{});
    m_profileBloc.add(FetchProfile{});
    startPushTokenSync();
  } catch (const std::exception& error) {
    // A failure at any step above, fetching the user included, leads to the signed-out state.
    qCInfo(lcAuth) << "The stored session could not be restored:" << error.what();
    if (guard) {
      emit(AuthenticationUnauthenticated{});
    }
  }
}

QCoro::Task<> AuthBloc::onUserLoggedIn(UserLoggedIn event) {
  // Read before the emit below replaces the state; afterwards the previous person could no longer
  // be told from the new one.
  const std::optional<AuthModel> before = authenticatedData(state());
  const auto personId = [](const std::optional<UserModel>& user) {
    return user ? std::optional<qint64>(user->id) : std::nullopt;
  };
  // Compares user ids, with a missing user as no id: 7 after 7 is the same person, 8 after 7 or
  // none after 7 is another. With nobody signed in before, it is false and no reset is needed.
  const bool otherPerson = before && personId(before->user) != personId(event.authData.user);
  emit(AuthenticationAuthenticated{event.authData});
  if (otherPerson) {
    // Another person on this terminal (a staff switch): nothing of the previous person's stays on
    // show, and answers to requests made in their session are dropped. The terminal's branch stays.
    m_branchBloc.add(ResetBranches{.forgetSelection = false});
    m_profileBloc.add(ResetProfile{});
  }
  // Added after the resets; in the other order a reset would discard the new person's data.
  m_branchBloc.add(FetchBranches{});
  m_profileBloc.add(FetchProfile{});
  startPushTokenSync();
  co_return;
}

QCoro::Task<> AuthBloc::onUserLoggedOut(UserLoggedOut) {
  const AwaitGuard guard = m_awaits.guard();
  // Kept so that a failed sign-out can put back the state that loading is about to replace.
  const AuthState before = state();
  emit(AuthenticationLoading{});
  try {
    const QList<BillingDeviceModel> devices = co_await m_billingDeviceRepo.getAllLocalDevices();
    if (!guard) {
      co_return;
    }
    // Suspended while the session is still valid, before the server log-out.
    for (const BillingDeviceModel& device : devices) {
      // Caught for each device, so one that cannot be suspended holds up neither the others nor
      // the sign-out. A failure outside this inner block ends the sign-out in the outer catch.
      try {
        co_await m_billingDeviceRepo.suspendDevice(device.deviceId, device.branchId);
      } catch (const std::exception& error) {
        qCInfo(lcAuth) << "Suspending billing device" << device.id << "failed:" << error.what();
      }
      if (!guard) {
        co_return;
      }
    }
    co_await m_billingDeviceRepo.clearAllLocalDevices();
    if (!guard) {
      co_return;
    }
    // Fetched ahead of the log-out call, which takes it as its argument; it may be empty.
    const std::optional<QString> token = co_await NotificationService::getFCMToken();
    if (!guard) {
      co_return;
    }
    co_await m_authRepo.logout(token);
    if (!guard) {
      co_return;
    }
    m_branchBloc.add(ResetBranches{});
    m_profileBloc.add(ResetProfile{});
    emit(AuthenticationUnauthenticated{});
  } catch (const std::exception& error) {
    if (guard) {
      // The error is passed on first and the earlier state follows at once, so the error state
      // does not last.
      emit(AuthenticationError{ErrorHandler::formatError(error, kSignOutFailed)});
      emit(before);
    }
  }
}

QCoro::Task<bool> AuthBloc::verifyPassword(QString email, QString password) {
  return passwordSignsIn(&m_authRepo, std::move(email), std::move(password));
}

}  // namespace velto
