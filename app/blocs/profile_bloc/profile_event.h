/*
 * Lists what can be asked of the profile bloc, gathered in the variant at the end. Requests that
 * carry data are structs compared by value; the others are markers told apart by their text tag.
 */
#pragma once

#include <QString>
#include "blocs/marker_states.h"

#include <optional>
#include <variant>

namespace velto {

using FetchProfile = Marker<"ProfileEvent.fetchProfile">;

struct UpdateProfile {
  QString firstName;
  QString lastName;
  std::optional<QString> phoneNumber;
  std::optional<QString> imageUrl;
  bool operator==(const UpdateProfile&) const = default;
};

struct UpdatePassword {
  QString oldPassword;
  QString newPassword;
  QString confirmPassword;
  bool operator==(const UpdatePassword&) const = default;
};

struct UploadProfileImage {
  QString filePath;
  // Applies when the caller sets only the path, so any other kind of image needs its type set
  // explicitly.
  QString mimeType = QStringLiteral("image/jpeg");
  bool operator==(const UploadProfileImage&) const = default;
};

using RemoveProfileImage = Marker<"ProfileEvent.removeProfileImage">;
using ResetProfile = Marker<"ProfileEvent.resetProfile">;

using ProfileEvent =
    std::variant<FetchProfile, UpdateProfile, UpdatePassword, UploadProfileImage, RemoveProfileImage, ResetProfile>;

}  // namespace velto
