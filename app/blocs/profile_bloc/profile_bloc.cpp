/*
 * Reads a user's profile and applies changes to it, publishing each step as a state. The four
 * kinds of change share changeProfile, which needs a loaded user to start from and publishes a
 * loaded user again whether the change worked or failed. A failed fetch instead leaves the error
 * as its last state, and changes are then ignored until a fetch succeeds. Resetting cuts off the
 * work under way.
 */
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
  const AwaitGuard guard = m_awaits.guard();
  if (const auto* loaded = std::get_if<ProfileLoaded>(&state())) {
    emit(loaded->copyWithRefreshing(true));
  } else {
    emit(ProfileLoading{});
  }
  auto read = [this] { return m_repo.getMe(); };
  auto loaded = [this](UserModel user) { emit(ProfileLoaded{std::move(user), false}); };
  auto failed = failureAs<ProfileError>(kFetchFailed);
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

namespace {
// A change that answers nothing keeps the user it started from.
QCoro::Task<UserModel> keepingUser(QCoro::Task<> change, UserModel held) {
  // A failure of the change is thrown from this await, so the held user is returned only when it
  // succeeded.
  co_await std::move(change);
  co_return held;
}
}  // namespace

QCoro::Task<> ProfileBloc::changeProfile(Change change, bool refreshing, QString success, QString failure) {
  const AwaitGuard guard = m_awaits.guard();
  const auto* loaded = std::get_if<ProfileLoaded>(&state());
  if (!loaded) {
    // A change asked for while another shows ProfileLoading is dropped here; one that only
    // refreshes keeps ProfileLoaded, so a further change can start beside it.
    co_return;
  }
  // Copied because loaded points into the state that the next line replaces.
  const UserModel held = loaded->user;
  emit(refreshing ? ProfileState(loaded->copyWithRefreshing(true)) : ProfileState(ProfileLoading{}));
  auto run = [change = std::move(change), held] { return change(held); };
  auto changed = [this, success](UserModel user) {
    // The image changes pass an empty text and so go straight to the new profile without a success
    // message.
    if (!success.isEmpty()) {
      emit(ProfileUpdateSuccess{success});
    }
    emit(ProfileLoaded{std::move(user), false});
  };
  auto failed = [this, failure, held](const std::exception_ptr& error) {
    emit(ProfileError{ErrorHandler::formatError(error, failure)});
    emit(ProfileLoaded{held, false});
  };
  co_await guardedRequest(guard, std::move(run), std::move(changed), std::move(failed));
}

QCoro::Task<> ProfileBloc::onUpdateProfile(UpdateProfile event) {
  // The event is captured by copy because this method returns the task at once, and its own
  // parameter is gone before the request ends.
  return changeProfile(
      [this, event](UserModel held) { return m_repo.updateProfile(event.firstName, event.lastName, held.id); }, false,
      kProfileUpdated, kActionFailed);
}

QCoro::Task<> ProfileBloc::onUpdatePassword(UpdatePassword event) {
  return changeProfile(
      [this, event](UserModel held) {
        return keepingUser(m_repo.updatePassword(event.oldPassword, event.newPassword, event.confirmPassword),
                           std::move(held));
      },
      false, kPasswordChanged, kActionFailed);
}

QCoro::Task<> ProfileBloc::onUploadProfileImage(UploadProfileImage event) {
  return changeProfile([this, event](UserModel) { return m_repo.uploadProfileImage(event.filePath); }, false, QString(),
                       kUploadFailed);
}

QCoro::Task<> ProfileBloc::onRemoveProfileImage(RemoveProfileImage) {
  return changeProfile([this](UserModel) { return m_repo.removeUserImage(); }, true, QString(), kRemoveFailed);
}

QCoro::Task<> ProfileBloc::onResetProfile(ResetProfile) {
  // Work still under way for the previous user must not bring their profile back.
  m_awaits.renew();
  emit(ProfileInitial{});
  // Nothing is awaited; co_return makes the method a coroutine so that it can return a task.
  co_return;
}

}  // namespace velto
