#pragma once

#include "enums/app_permission.h"
#include "enums/member_role.h"

#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velto {

// Turns the server's role and permission strings into the application's values. Stateless.
class RbacService {
 public:
  // "owner", "manager" or "staff" in any letter case; anything else (also empty) is staff.
  MemberRole parseRoleString(const QString& role) const;
  // Snake-case wire strings in any letter case ("VIEW_PRODUCT", "view_product"); strings that
  // name no value are dropped; duplicates collapse.
  QSet<AppPermission> parseBackendPermissions(const QStringList& permissions) const;
  QSet<AppBillingPermission> parseBackendBillingPermissions(const QStringList& permissions) const;
  // The same, over a raw JSON list: elements that are not text are skipped.
  QSet<AppPermission> parseBackendPermissions(const QJsonArray& permissions) const;
  QSet<AppBillingPermission> parseBackendBillingPermissions(const QJsonArray& permissions) const;

  // The wire string lower-cased, each underscore followed by a letter replaced by that letter
  // upper-cased ("VIEW_PRODUCT" -> "viewProduct").
  static QString toCamelCase(const QString& wire);
};

}  // namespace velto
