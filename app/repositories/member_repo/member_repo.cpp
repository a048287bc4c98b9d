/*
 * Carries out the member operations of a branch as GraphQL requests: reads go through query(),
 * writes through mutate(). Each method packs its arguments into a variables object whose keys
 * match the document's declared variables, awaits the service, and then either maps one named
 * field of the answer to a model or lets the answer go. No call depends on an earlier one, since
 * nothing but the service reference is held. Failures are not caught here, so they reach whoever
 * awaits the task. The service must outlive the repository and its running tasks.
 */
#include "repositories/member_repo/member_repo.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "repositories/graphql_answer.h"

namespace velto {

// The field name myPermissions is also the key getMyPermissions looks up in the answer, so the two
// must change together.
const QString MemberRepo::kMyPermissionsDocument = QStringLiteral(R"(query MyPermissions($branchId: Int!) {
  myPermissions(branchId: $branchId) {
    billingPermissions
    permissions
    role
    platformMessage
  }
})");

// Members and invitations are asked for in one request, so both lists in a MembersModel come from
// the same answer.
const QString MemberRepo::kListMembersDocument =
    QStringLiteral(R"(query ListMemberExtendedInvited($input: FilterMemberExtendInvitationInput!) {
  listMemberExtendedInvited(input: $input) {
    members {
      email
      id
      firstName
      lastName
      phoneNumber
      memberStatus
      role
    }
    invitations {
      id
      email
      phoneNumber
      role
      status
    }
  }
})");

const QString MemberRepo::kInviteMemberDocument =
    QStringLiteral(R"(mutation InviteMember($inviteMemberInput: MemberInviteInput!) {
  inviteMember(input: $inviteMemberInput) {
    id
    message
  }
})");

const QString MemberRepo::kUpdateMemberDocument =
    QStringLiteral(R"(mutation UpdateMember($updateMemberId: Int!, $input: MemberUpdateInput!) {
  updateMember(id: $updateMemberId, input: $input) {
    id
    message
  }
})");

const QString MemberRepo::kCancelInvitationDocument =
    QStringLiteral(R"(mutation CancelInvitation($cancelInvitationId: Int!) {
  cancelInvitation(id: $cancelInvitationId) {
    message
    id
  }
})");

// archiveMember is selected without sub-fields, unlike the other mutations here, because its
// answer is a plain value and not an object.
const QString MemberRepo::kArchiveMemberDocument = QStringLiteral(R"(mutation ArchiveMember($archiveMemberId: Int!) {
  archiveMember(id: $archiveMemberId)
})");

QCoro::Task<MyPermissionsModel> MemberRepo::getMyPermissions(qint64 branchId) {
  // Ids travel as JSON doubles, which hold whole numbers exactly up to 2^53 (9007199254740992).
  const QJsonObject variables{{QStringLiteral("branchId"), static_cast<double>(branchId)}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kMyPermissionsDocument, variables);
  co_return MyPermissionsModel::fromJson(answerObject(data, QStringLiteral("myPermissions"), kPermissionsFailed));
}

QCoro::Task<MembersModel> MemberRepo::getMembers(qint64 branchId) {
  // No page number is sent and no loop follows, so this one answer is all the caller gets.
  const QJsonObject input{{QStringLiteral("branchId"), static_cast<double>(branchId)},
                          {QStringLiteral("perPage"), 1000}};
  const QJsonObject variables{{QStringLiteral("input"), input}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kListMembersDocument, variables);
  MembersModel members =
      MembersModel::fromJson(answerObject(data, QStringLiteral("listMemberExtendedInvited"), kMembersFailed));
  // Counts only: the list holds people's names and addresses.
  qCDebug(lcRbac) << "members of branch" << branchId << ":" << members.members.size() << "members,"
                  << members.invitations.size() << "invitations";
  co_return members;
}

// The result is true whenever the mutation finishes without throwing. The id and message in the
// answer are not looked at, and a failed invitation shows as an exception, not as false.
QCoro::Task<bool> MemberRepo::inviteMember(qint64 branchId, QString email, QString role, QString idempotencyKey) {
  QJsonObject input{{QStringLiteral("branchId"), static_cast<double>(branchId)},
                    {QStringLiteral("email"), email},
                    {QStringLiteral("role"), role}};
  // An empty key is left out of the input, because sending it would give unrelated invitations one
  // shared key.
  if (!idempotencyKey.isEmpty()) {
    input.insert(QStringLiteral("idempotencyKey"), idempotencyKey);
  }
  const QJsonObject variables{{QStringLiteral("inviteMemberInput"), input}};
  co_await m_graphql.mutate(kInviteMemberDocument, variables);
  co_return true;
}

// The input names the role alone, so no other field of the member is part of the update.
QCoro::Task<> MemberRepo::updateMemberRole(qint64 memberId, QString role) {
  const QJsonObject input{{QStringLiteral("role"), role}};
  const QJsonObject variables{{QStringLiteral("updateMemberId"), static_cast<double>(memberId)},
                              {QStringLiteral("input"), input}};
  co_await m_graphql.mutate(kUpdateMemberDocument, variables);
}

QCoro::Task<> MemberRepo::cancelInvitation(qint64 invitationId) {
  const QJsonObject variables{{QStringLiteral("cancelInvitationId"), static_cast<double>(invitationId)}};
  co_await m_graphql.mutate(kCancelInvitationDocument, variables);
}

QCoro::Task<> MemberRepo::archiveMember(qint64 memberId) {
  const QJsonObject variables{{QStringLiteral("archiveMemberId"), static_cast<double>(memberId)}};
  co_await m_graphql.mutate(kArchiveMemberDocument, variables);
}

}  // namespace velto
