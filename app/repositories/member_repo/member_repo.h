#pragma once

#include "models/my_permissions_model/my_permissions_model.h"

#include <qcoro/qcorotask.h>
#include <QString>

namespace velto {

class GraphQLService;

// The members repository on the main endpoint. This part holds the signed-in user's own role and
// permissions in a branch.
class MemberRepo {
 public:
  static inline const QString kPermissionsFailed = QStringLiteral("Failed to fetch permissions");
  static const QString kMyPermissionsDocument;

  explicit MemberRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~MemberRepo() = default;

  virtual QCoro::Task<MyPermissionsModel> getMyPermissions(qint64 branchId);

 private:
  GraphQLService& m_graphql;
};

}  // namespace velto
