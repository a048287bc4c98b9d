#pragma once

#include "widgets/shell_sources.h"

#include <QPointer>

namespace velto {

class ProfileBloc;

// What the app-bar avatar sees of the signed-in user's profile: the address of its photo.
class ProfileBlocPhotoWatch : public ProfilePhotoWatch {
  Q_OBJECT
 public:
  explicit ProfileBlocPhotoWatch(ProfileBloc& bloc, QObject* parent = nullptr);
  QString imageUrl() const override;

 private:
  QPointer<ProfileBloc> m_bloc;
  QString m_url;
};

}  // namespace velto
