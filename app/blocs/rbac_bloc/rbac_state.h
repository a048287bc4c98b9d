#pragma once

#include "blocs/marker_states.h"
#include "enums/app_permission.h"
#include "enums/member_role.h"

#include <QSet>
#include <QString>

#include <variant>

namespace velto {

using RbacInitial = Marker<"RbacState.initial">;
using RbacLoading = Marker<"RbacState.loading">;

// Sets compare as sets.
struct RbacSuccess {
  MemberRole role = MemberRole::staff;
  QSet<AppPermission> permissions;
  QSet<AppBillingPermission> billingPermissions;
  bool operator==(const RbacSuccess&) const = default;
};

using RbacError = MessageState<"RbacState.error">;

using RbacState = std::variant<RbacInitial, RbacLoading, RbacSuccess, RbacError>;

// A permission is granted only while the state is a success that holds it.
inline bool hasPermission(const RbacState& state, AppPermission permission) {
  const auto* success = std::get_if<RbacSuccess>(&state);
  return success && success->permissions.contains(permission);
}
inline bool hasBillingPermission(const RbacState& state, AppBillingPermission permission) {
  const auto* success = std::get_if<RbacSuccess>(&state);
  return success && success->billingPermissions.contains(permission);
}
// The success state's permissions, else an empty set.
inline QSet<AppPermission> grantedPermissions(const RbacState& state) {
  const auto* success = std::get_if<RbacSuccess>(&state);
  return success ? success->permissions : QSet<AppPermission>{};
}
// True only while a success with the role owner is held.
inline bool isOwner(const RbacState& state) {
  const auto* success = std::get_if<RbacSuccess>(&state);
  return success && success->role == MemberRole::owner;
}

QString toString(const RbacState& state);

}  // namespace velto
