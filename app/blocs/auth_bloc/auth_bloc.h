#pragma once

#include "blocs/auth_bloc/auth_event.h"
#include "blocs/auth_bloc/auth_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <chrono>

namespace velto {

class AuthRepo;
class BillingDeviceRepo;
class BranchBloc;
class NotificationRepo;
class ProfileBloc;

// Whether somebody is signed in, and who. Tests the stored session at start-up, takes over a
// fresh sign-in, and signs out (which also takes this terminal out of service as a billing device).
class AuthBloc : public Bloc<AuthEvent, AuthState> {
 public:
  static constexpr std::chrono::milliseconds kStartupWait{1750};
  static inline const QString kSignOutFailed =
      QStringLiteral("Authentication failed. Please check your credentials and try again.");

  AuthBloc(AuthRepo& authRepo, NotificationRepo& notificationRepo, BranchBloc& branchBloc, ProfileBloc& profileBloc,
           BillingDeviceRepo& billingDeviceRepo, QObject* parent = nullptr);

  // Whether `password` is the password of `email`: only a real sign-in that yields an access token
  // proves it; a failure to ask counts as not proven. The state is left as it is.
  QCoro::Task<bool> verifyPassword(QString email, QString password);

 private:
  QCoro::Task<> onAppStarted(AppStarted event);
  QCoro::Task<> onUserLoggedIn(UserLoggedIn event);
  QCoro::Task<> onUserLoggedOut(UserLoggedOut event);
  // Starts the push-token sync without waiting for it.
  void startPushTokenSync();

  AuthRepo& m_authRepo;
  NotificationRepo& m_notificationRepo;
  BranchBloc& m_branchBloc;
  ProfileBloc& m_profileBloc;
  BillingDeviceRepo& m_billingDeviceRepo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
