#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct FetchProfile {
  bool operator==(const FetchProfile&) const = default;
};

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
  QString mimeType = QStringLiteral("image/jpeg");
  bool operator==(const UploadProfileImage&) const = default;
};

struct RemoveProfileImage {
  bool operator==(const RemoveProfileImage&) const = default;
};

struct ResetProfile {
  bool operator==(const ResetProfile&) const = default;
};

using ProfileEvent =
    std::variant<FetchProfile, UpdateProfile, UpdatePassword, UploadProfileImage, RemoveProfileImage, ResetProfile>;

}  // namespace velto
