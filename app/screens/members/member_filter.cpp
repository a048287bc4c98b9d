/*
 * Decides which members and invitations a search text and the chosen statuses and roles let
 * through, and colours status words. Both overloads test words, then status, then role, and stop
 * at the first miss; an empty choice restricts nothing.
 */
#include "screens/members/member_filter.h"

#include "themes/app_theme.h"

namespace velto {

namespace {

bool roleChosen(const QStringList& roles, const QString& role) {
  if (roles.isEmpty()) {
    return true;
  }
  const QString lower = role.toLower();
  for (const QString& chosen : roles) {
    if (chosen.toLower() == lower) {
      return true;
    }
  }
  return false;
}

}  // namespace

QStringList MemberFilter::words() const { return search.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

bool MemberFilter::passes(const MemberModel& member) const {
  const QString name = member.nameText().toLower();
  const QString email = member.email.toLower();
  // Each word may match in a different place: "ann shop" passes when the name holds "ann" and only
  // the e-mail holds "shop".
  for (const QString& word : words()) {
    if (!name.contains(word) && !email.contains(word)) {
      return false;
    }
  }
  // Only the member's side is lower-cased, so the chosen statuses must be lower case already:
  // "Active" would match nobody.
  if (!statuses.isEmpty() && !statuses.contains(member.memberStatus.toLower())) {
    return false;
  }
  return roleChosen(roles, member.role);
}

bool MemberFilter::passes(const InvitationModel& invitation) const {
  const QString email = invitation.email.toLower();
  for (const QString& word : words()) {
    if (!email.contains(word)) {
      return false;
    }
  }
  if (!statuses.isEmpty() && !statuses.contains(QStringLiteral("invited"))) {
    return false;
  }
  return roleChosen(roles, invitation.role);
}

QColor memberStatusColor(const QString& status) {
  const QString lower = status.toLower();
  if (lower == QLatin1String("active")) {
    return AppTheme::statusGood;
  }
  static const QStringList kOrangeStatuses{"pending", "invited", "cancelled", "archived"};
  if (kOrangeStatuses.contains(lower)) {
    return AppTheme::statusPending;
  }
  return AppTheme::action;
}

}  // namespace velto
