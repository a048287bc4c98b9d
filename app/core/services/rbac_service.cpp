/*
 * Turns role and permission names from the backend into enum values: toCamelCase() brings a
 * permission's wire name into the form of the enum names, and parse() looks it up.
 */
#include "core/services/rbac_service.h"

namespace velto {

namespace {
QStringList textsOf(const QJsonArray& array) {
  QStringList texts;
  // Elements that are not strings are skipped, without an error.
  for (const QJsonValue& value : array) {
    if (value.isString()) {
      texts.append(value.toString());
    }
  }
  return texts;
}

// A name that matches no value is left out, so an unknown permission adds nothing to the result;
// duplicates fall together in the set.
template <typename Enum, std::size_t N>
QSet<Enum> parse(const QStringList& wire, const std::array<Enum, N>& values) {
  QSet<Enum> result;
  for (const QString& text : wire) {
    const QString name = RbacService::toCamelCase(text);
    for (Enum value : values) {
      if (permissionName(value) == name) {
        result.insert(value);
        break;
      }
    }
  }
  return result;
}
}  // namespace

QString RbacService::toCamelCase(const QString& wire) {
  const QString lower = wire.toLower();
  QString result;
  result.reserve(lower.size());
  for (qsizetype i = 0; i < lower.size(); ++i) {
    const QChar c = lower.at(i);
    // Only an underscore before a letter from a to z is dropped and that letter raised; others
    // stay. "VIEW_ALL_2" becomes "viewAll_2".
    if (c == QLatin1Char('_') && i + 1 < lower.size()) {
      const QChar next = lower.at(i + 1);
      if (next >= QLatin1Char('a') && next <= QLatin1Char('z')) {
        result.append(next.toUpper());
        ++i;
        continue;
      }
    }
    result.append(c);
  }
  return result;
}

MemberRole RbacService::parseRoleString(const QString& role) const {
  const QString lower = role.toLower();
  for (MemberRole value : kAllMemberRoles) {
    if (lower == memberRoleName(value)) {
      return value;
    }
  }
  // A role that matches no known name counts as staff instead of failing.
  return MemberRole::staff;
}

QSet<AppPermission> RbacService::parseBackendPermissions(const QStringList& permissions) const {
  return parse(permissions, allAppPermissions());
}

QSet<AppBillingPermission> RbacService::parseBackendBillingPermissions(const QStringList& permissions) const {
  return parse(permissions, allAppBillingPermissions());
}

QSet<AppPermission> RbacService::parseBackendPermissions(const QJsonArray& permissions) const {
  return parseBackendPermissions(textsOf(permissions));
}

QSet<AppBillingPermission> RbacService::parseBackendBillingPermissions(const QJsonArray& permissions) const {
  return parseBackendBillingPermissions(textsOf(permissions));
}

}  // namespace velto
