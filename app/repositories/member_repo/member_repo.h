#pragma once

#include "models/member_model/member_model.h"
#include "models/my_permissions_model/my_permissions_model.h"

#include <qcoro/qcorotask.h>
#include <QString>

namespace velto {

class GraphQLService;

// The members repository on the main endpoint: the branch's members and invitations with their
// writes, and the signed-in user's own role and permissions in a branch.
class MemberRepo {
 public:
  static inline const QString kPermissionsFailed = QStringLiteral("Failed to fetch permissions");
  static inline const QString kMembersFailed = QStringLiteral("Failed to fetch members");
  static const QString kMyPermissionsDocument;
  static const QString kListMembersDocument;
  static const QString kInviteMemberDocument;
  static const QString kUpdateMemberDocument;
  static const QString kCancelInvitationDocument;
  static const QString kArchiveMemberDocument;

  explicit MemberRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~MemberRepo() = default;

  virtual QCoro::Task<MyPermissionsModel> getMyPermissions(qint64 branchId);

  // Every member and invitation of the branch (one page of up to 1000).
  virtual QCoro::Task<MembersModel> getMembers(qint64 branchId);
  // The e-mail and role travel as given. The server answers a known idempotency key (when not
  // empty) as it did the first time, so a request sent again after a lost answer invites once.
  virtual QCoro::Task<bool> inviteMember(qint64 branchId, QString email, QString role, QString idempotencyKey);
  virtual QCoro::Task<> updateMemberRole(qint64 memberId, QString role);
  virtual QCoro::Task<> cancelInvitation(qint64 invitationId);
  virtual QCoro::Task<> archiveMember(qint64 memberId);

 private:
  GraphQLService& m_graphql;
};

}  // namespace velto
