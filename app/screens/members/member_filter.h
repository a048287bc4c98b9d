#pragma once

#include "models/member_model/member_model.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace velto {

// What the members page narrows its lists by: a search text, status words and role names.
struct MemberFilter {
  QString search;
  QStringList statuses;  // "active", "inactive", "invited", in the order chosen
  QStringList roles;     // "Owner", "Manager", "Staff", in the order chosen

  // The search text lower-cased and split at every single blank, empty pieces dropped.
  QStringList words() const;
  // Every word in the name text or the e-mail; its status among the chosen (if any); its role, in
  // any letter case, among the chosen (if any).
  bool passes(const MemberModel& member) const;
  // Every word in the e-mail; "invited" among the chosen statuses (if any); the role test as for
  // members. The invitation's own status takes no part.
  bool passes(const InvitationModel& invitation) const;
};

// The status pill's colour for a status word in any letter case: green for active, orange for
// pending, invited, cancelled and archived, blue for any other word.
QColor memberStatusColor(const QString& status);

}  // namespace velto
