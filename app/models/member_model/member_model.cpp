/*
 * Holds the JSON field tables of a branch's members, its invitations and the answer that carries
 * both lists, and builds a member's name line. Reading the answer reads each list element through
 * the table of its own type.
 */
#include "models/member_model/member_model.h"

#include "core/json/json_fields.h"
#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;
using json::truncRequired;

// isInvited has three states: true, false and not sent.
const auto kMemberModelFields = std::make_tuple(
    truncRequired("id", &MemberModel::id), required("email", &MemberModel::email),
    optional("firstName", &MemberModel::firstName), optional("lastName", &MemberModel::lastName),
    optional("phoneNumber", &MemberModel::phoneNumber), required("memberStatus", &MemberModel::memberStatus),
    required("role", &MemberModel::role), optional("isInvited", &MemberModel::isInvited),
    optional("invitationStatus", &MemberModel::invitationStatus));

const auto kInvitationModelFields =
    std::make_tuple(truncRequired("id", &InvitationModel::id), required("email", &InvitationModel::email),
                    optional("phoneNumber", &InvitationModel::phoneNumber), required("role", &InvitationModel::role),
                    required("status", &InvitationModel::status));

const auto kMembersModelFields =
    std::make_tuple(required("members", &MembersModel::members), required("invitations", &MembersModel::invitations));

}  // namespace

VELTO_RECORD_FIELDS(MemberModel, kMemberModelFields)
QString MemberModel::nameText() const {
  // The blank is added even when a part is absent: a first name alone ends in a blank, and with
  // neither name the result is one blank, not an empty text.
  return firstName.value_or(QString()) + QLatin1Char(' ') + lastName.value_or(QString());
}

VELTO_RECORD_FIELDS(InvitationModel, kInvitationModelFields)

VELTO_RECORD_FIELDS(MembersModel, kMembersModelFields)

}  // namespace velto
