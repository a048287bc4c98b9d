#include "models/member_model/member_model.h"

#include "core/json/json_fields.h"
#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;
using json::truncRequired;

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

MemberModel MemberModel::fromJson(const QJsonObject& json) {
  return json::readRecord<MemberModel>("MemberModel", json, kMemberModelFields);
}
QJsonObject MemberModel::toJson() const { return json::writeRecord(*this, kMemberModelFields); }
QString MemberModel::toString() const { return json::recordText("MemberModel", *this, kMemberModelFields); }
QString MemberModel::nameText() const {
  return firstName.value_or(QString()) + QLatin1Char(' ') + lastName.value_or(QString());
}

InvitationModel InvitationModel::fromJson(const QJsonObject& json) {
  return json::readRecord<InvitationModel>("InvitationModel", json, kInvitationModelFields);
}
QJsonObject InvitationModel::toJson() const { return json::writeRecord(*this, kInvitationModelFields); }
QString InvitationModel::toString() const { return json::recordText("InvitationModel", *this, kInvitationModelFields); }

MembersModel MembersModel::fromJson(const QJsonObject& json) {
  return json::readRecord<MembersModel>("MembersModel", json, kMembersModelFields);
}
QJsonObject MembersModel::toJson() const { return json::writeRecord(*this, kMembersModelFields); }
QString MembersModel::toString() const { return json::recordText("MembersModel", *this, kMembersModelFields); }

size_t qHash(const MemberModel& member, size_t seed) { return json::hashOf("MemberModel", member.toJson(), seed); }
size_t qHash(const InvitationModel& invitation, size_t seed) {
  return json::hashOf("InvitationModel", invitation.toJson(), seed);
}
size_t qHash(const MembersModel& members, size_t seed) { return json::hashOf("MembersModel", members.toJson(), seed); }

}  // namespace velto
