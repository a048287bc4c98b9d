#include "repositories/member_repo/member_repo.h"

#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"

namespace velto {

const QString MemberRepo::kMyPermissionsDocument = QStringLiteral(R"(query MyPermissions($branchId: Int!) {
  myPermissions(branchId: $branchId) {
    billingPermissions
    permissions
    role
    platformMessage
  }
})");

QCoro::Task<MyPermissionsModel> MemberRepo::getMyPermissions(qint64 branchId) {
  const QJsonObject variables{{QStringLiteral("branchId"), static_cast<double>(branchId)}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kMyPermissionsDocument, variables);
  const QJsonValue permissions = data ? data->value(QStringLiteral("myPermissions")) : QJsonValue();
  if (!permissions.isObject()) {
    throw AppException(kPermissionsFailed);
  }
  co_return MyPermissionsModel::fromJson(permissions.toObject());
}

}  // namespace velto
