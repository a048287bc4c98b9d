/*
 * Reads the photo's address from the profile bloc's state and signals when it changes; m_url keeps
 * the last address seen, so other state changes emit nothing, and a missing bloc or user reads as
 * an empty address.
 */
#include "screens/profile/profile_photo_watch.h"

#include "blocs/profile_bloc/profile_bloc.h"

namespace velto {

namespace {

QString profilePhotoOf(const ProfileBloc* bloc) {
  if (bloc) {
    if (const std::optional<UserModel> user = loadedUser(bloc->state())) {
      return user->imageUrl.value_or(QString());
    }
  }
  return {};
}

}  // namespace

ProfileBlocPhotoWatch::ProfileBlocPhotoWatch(ProfileBloc& bloc, QObject* parent)
    : ProfilePhotoWatch(parent), m_bloc(&bloc), m_url(profilePhotoOf(&bloc)) {
  connect(&bloc, &BlocBase::stateChanged, this, [this] {
    const QString url = profilePhotoOf(m_bloc.data());
    if (url != m_url) {
      m_url = url;
      Q_EMIT imageUrlChanged();
    }
  });
}

QString ProfileBlocPhotoWatch::imageUrl() const { return profilePhotoOf(m_bloc.data()); }

}  // namespace velto
