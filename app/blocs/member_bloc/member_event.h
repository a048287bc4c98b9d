#pragma once

#include <QString>
#include "blocs/marker_states.h"

#include <variant>

namespace velto {

// Load or refresh the members and invitations of a branch.
struct FetchMembers {
  qint64 branchId = 0;
  bool operator==(const FetchMembers&) const = default;
};

// Invite an e-mail address with a role (also the resend of an invitation).
struct InviteMember {
  qint64 branchId = 0;
  QString email;
  QString role;
  bool operator==(const InviteMember&) const = default;
};

// Give a member of the held list another role.
struct UpdateRole {
  qint64 branchId = 0;
  qint64 memberId = 0;
  QString role;
  bool operator==(const UpdateRole&) const = default;
};

// Cancel an invitation of the held list.
struct CancelInvitation {
  qint64 branchId = 0;
  qint64 invitationId = 0;
  bool operator==(const CancelInvitation&) const = default;
};

// Archive a member of the held list.
struct ArchiveMember {
  qint64 branchId = 0;
  qint64 memberId = 0;
  bool operator==(const ArchiveMember&) const = default;
};

// Forget the lists (sign-out, another current branch): requests under way drop their answers.
using ResetMembers = Marker<"MemberEvent.resetMembers">;

using MemberEvent = std::variant<FetchMembers, InviteMember, UpdateRole, CancelInvitation, ArchiveMember, ResetMembers>;

}  // namespace velto
