#pragma once

#include "blocs/profile_bloc/profile_event.h"
#include "blocs/profile_bloc/profile_state.h"
#include "core/bloc/bloc.h"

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

  UserRepo& m_repo;
  // Raised by ResetProfile; handlers that started before drop their results.
  quint64 m_generation = 0;
};

}  // namespace velto
