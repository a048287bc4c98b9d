#pragma once

#include <QString>

namespace velto {

// The signed-in user's role in a branch.
enum class MemberRole { owner, manager, staff };

// Every role, in order.
inline constexpr MemberRole kAllMemberRoles[] = {MemberRole::owner, MemberRole::manager, MemberRole::staff};

// The value's name: "owner", "manager", "staff".
QString memberRoleName(MemberRole role);
// The name with its first letter upper-cased ("Owner", "Manager", "Staff"): shown to the user and
// sent as the role text when a member's role changes.
QString displayName(MemberRole role);

}  // namespace velto
