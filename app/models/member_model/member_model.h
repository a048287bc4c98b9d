#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// One member of a branch: a user account that works in it with a role. Status and role words are
// kept as the server sends them; the screens compare them without regard to case.
struct MemberModel {
  qint64 id = 0;
  QString email;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> phoneNumber;
  QString memberStatus;
  QString role;
  std::optional<bool> isInvited;
  std::optional<QString> invitationStatus;

  // Fails when a required field is missing or of another kind; any JSON number is an id, its
  // fraction dropped (12.0 and 12.7 read as 12), as long as it fits the integer range.
  // All nine keys in order, absent values as null.
  VELTO_RECORD(MemberModel);
  // The name line: first name, one blank, last name (an absent part counts as empty).
  QString nameText() const;
};

// One invitation of a branch: an e-mail address invited with a role that has not joined yet.
struct InvitationModel {
  qint64 id = 0;
  QString email;
  std::optional<QString> phoneNumber;
  QString role;
  QString status;

  VELTO_RECORD(InvitationModel);
};

// The answer of the member list: the branch's members and its invitations, in the server's order.
struct MembersModel {
  QList<MemberModel> members;
  QList<InvitationModel> invitations;

  // Both lists are required; one element that does not read fails the whole answer.
  VELTO_RECORD(MembersModel);
};

}  // namespace velto
