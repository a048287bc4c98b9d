#pragma once

#include "blocs/marker_states.h"
#include "models/user_model/user_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using ProfileInitial = Marker<"ProfileState.initial">;
using ProfileLoading = Marker<"ProfileState.loading">;

struct ProfileLoaded {
  UserModel user;
  bool isRefreshing = false;
  bool operator==(const ProfileLoaded&) const = default;
  ProfileLoaded copyWithRefreshing(bool refreshing) const { return ProfileLoaded{user, refreshing}; }
};

// A name or password change succeeded; always followed at once by ProfileLoaded.
using ProfileUpdateSuccess = MessageState<"ProfileState.updateSuccess">;
using ProfileError = MessageState<"ProfileState.error">;

using ProfileState = std::variant<ProfileInitial, ProfileLoading, ProfileLoaded, ProfileUpdateSuccess, ProfileError>;

// The loaded user, or none in every other state.
inline std::optional<UserModel> loadedUser(const ProfileState& state) {
  if (const auto* loaded = std::get_if<ProfileLoaded>(&state)) {
    return loaded->user;
  }
  return std::nullopt;
}

}  // namespace velto
