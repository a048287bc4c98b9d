#pragma once

#include "blocs/profile_bloc/profile_event.h"
#include "blocs/profile_bloc/profile_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <functional>

namespace velto {

class UserRepo;

// The signed-in user's profile as the interface shows it.
class ProfileBloc : public Bloc<ProfileEvent, ProfileState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch profile");
  static inline const QString kActionFailed = QStringLiteral("Failed to complete action");
  static inline const QString kUploadFailed = QStringLiteral("Failed to upload image");
  static inline const QString kRemoveFailed = QStringLiteral("Failed to remove image");
  static inline const QString kProfileUpdated = QStringLiteral("Profile updated successfully");
  static inline const QString kPasswordChanged = QStringLiteral("Password changed successfully");

  explicit ProfileBloc(UserRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchProfile(FetchProfile event);
  QCoro::Task<> onUpdateProfile(UpdateProfile event);
  QCoro::Task<> onUpdatePassword(UpdatePassword event);
  QCoro::Task<> onUploadProfileImage(UploadProfileImage event);
  QCoro::Task<> onRemoveProfileImage(RemoveProfileImage event);
  QCoro::Task<> onResetProfile(ResetProfile event);

  // One change of the loaded profile: nothing without a loaded profile; while it runs the page is
  // loading (or the loaded profile refreshing); then `success` (when not empty) and the user the
  // change answers, or the error (with `failure` as its fallback) and the profile held before.
  using Change = std::function<QCoro::Task<UserModel>(UserModel held)>;
  QCoro::Task<> changeProfile(Change change, bool refreshing, QString success, QString failure);

  UserRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
