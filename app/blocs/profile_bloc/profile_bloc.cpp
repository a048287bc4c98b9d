#include "blocs/profile_bloc/profile_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/profile_repo/user_repo.h"

#include <QPointer>

namespace velto {

ProfileBloc::ProfileBloc(UserRepo& repo, QObject* parent) : Bloc(ProfileInitial{}, parent), m_repo(repo) {
  on<FetchProfile>(&ProfileBloc::onFetchProfile);
  on<UpdateProfile>(&ProfileBloc::onUpdateProfile);
  on<UpdatePassword>(&ProfileBloc::onUpdatePassword);
  on<UploadProfileImage>(&ProfileBloc::onUploadProfileImage);
  on<RemoveProfileImage>(&ProfileBloc::onRemoveProfileImage);
  on<ResetProfile>(&ProfileBloc::onResetProfile);
}

QCoro::Task<> ProfileBloc::onFetchProfile(FetchProfile) {
  QPointer self(this);
  const quint64 generation = m_generation;
  if (const auto* loaded = std::get_if<ProfileLoaded>(&state())) {
    emit(loaded->copyWithRefreshing(true));
  } else {
    emit(ProfileLoading{});
  }
  try {
    UserModel user = co_await m_repo.getMe();
    if (self && generation == m_generation) {
      emit(ProfileLoaded{std::move(user), false});
    }
  } catch (...) {
    if (self && generation == m_generation) {
      emit(ProfileError{ErrorHandler::formatError(std::current_exception(), kFetchFailed)});
    }
  }
}

QCoro::Task<> ProfileBloc::onUpdateProfile(UpdateProfile event) {
  QPointer self(this);
  const quint64 generation = m_generation;
  const auto* loaded = std::get_if<ProfileLoaded>(&state());
  if (!loaded) {
    co_return;
  }
  const UserModel held = loaded->user;
  emit(ProfileLoading{});
  try {
    UserModel user = co_await m_repo.updateProfile(event.firstName, event.lastName, held.id);
    if (self && generation == m_generation) {
      emit(ProfileUpdateSuccess{kProfileUpdated});
      emit(ProfileLoaded{std::move(user), false});
    }
  } catch (...) {
    if (self && generation == m_generation) {
      emit(ProfileError{ErrorHandler::formatError(std::current_exception(), kActionFailed)});
      emit(ProfileLoaded{held, false});
    }
  }
}

QCoro::Task<> ProfileBloc::onUpdatePassword(UpdatePassword event) {
  QPointer self(this);
  const quint64 generation = m_generation;
  const auto* loaded = std::get_if<ProfileLoaded>(&state());
  if (!loaded) {
    co_return;
  }
  const UserModel held = loaded->user;
  emit(ProfileLoading{});
  try {
    co_await m_repo.updatePassword(event.oldPassword, event.newPassword, event.confirmPassword);
    if (self && generation == m_generation) {
      emit(ProfileUpdateSuccess{kPasswordChanged});
      emit(ProfileLoaded{held, false});
    }
  } catch (...) {
    if (self && generation == m_generation) {
      emit(ProfileError{ErrorHandler::formatError(std::current_exception(), kActionFailed)});
      emit(ProfileLoaded{held, false});
    }
  }
}

QCoro::Task<> ProfileBloc::onUploadProfileImage(UploadProfileImage event) {
  QPointer self(this);
  const quint64 generation = m_generation;
  const auto* loaded = std::get_if<ProfileLoaded>(&state());
  if (!loaded) {
    co_return;
  }
  const UserModel held = loaded->user;
  emit(ProfileLoading{});
  try {
    UserModel user = co_await m_repo.uploadProfileImage(event.filePath);
    if (self && generation == m_generation) {
      emit(ProfileLoaded{std::move(user), false});
    }
  } catch (...) {
    if (self && generation == m_generation) {
      emit(ProfileError{ErrorHandler::formatError(std::current_exception(), kUploadFailed)});
      emit(ProfileLoaded{held, false});
    }
  }
}

QCoro::Task<> ProfileBloc::onRemoveProfileImage(RemoveProfileImage) {
  QPointer self(this);
  const quint64 generation = m_generation;
  const auto* loaded = std::get_if<ProfileLoaded>(&state());
  if (!loaded) {
    co_return;
  }
  const UserModel held = loaded->user;
  emit(loaded->copyWithRefreshing(true));
  try {
    UserModel user = co_await m_repo.removeUserImage();
    if (self && generation == m_generation) {
      emit(ProfileLoaded{std::move(user), false});
    }
  } catch (...) {
    if (self && generation == m_generation) {
      emit(ProfileError{ErrorHandler::formatError(std::current_exception(), kRemoveFailed)});
      emit(ProfileLoaded{held, false});
    }
  }
}

QCoro::Task<> ProfileBloc::onResetProfile(ResetProfile) {
  // Work still under way for the previous user must not bring their profile back.
  ++m_generation;
  emit(ProfileInitial{});
  co_return;
}

}  // namespace velto
