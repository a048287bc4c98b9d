/*
 * Turns a role into its lower-case name and, from that, the capitalised form.
 */
#include "enums/member_role.h"

namespace velto {

QString memberRoleName(MemberRole role) {
  switch (role) {
    case MemberRole::owner:
      return QStringLiteral("owner");
    case MemberRole::manager:
      return QStringLiteral("manager");
    case MemberRole::staff:
      return QStringLiteral("staff");
  }
  // A value outside the enumeration counts as staff.
  return QStringLiteral("staff");
}

QString displayName(MemberRole role) {
  QString name = memberRoleName(role);
  // Needs a non-empty name, which the fallback above guarantees.
  name[0] = name[0].toUpper();
  return name;
}

}  // namespace velto
