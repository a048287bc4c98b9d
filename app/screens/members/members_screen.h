#pragma once

#include "blocs/member_bloc/member_bloc.h"
#include "core/utils/await_guard.h"
#include "enums/app_permission.h"
#include "screens/members/member_filter.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velto {

struct AppContext;
class ListPage;
class PermissionGate;
class SilentLoadingBar;

// One member of the list: name and role, e-mail, status, and (where offered) the member menu.
class MemberCard : public QWidget {
  Q_OBJECT
 public:
  MemberCard(const MemberModel& member, bool withMenu, QWidget* parent = nullptr);
  const MemberModel& member() const { return m_member; }
  // None where the card offers no menu.
  QToolButton* menuButton() const { return m_menu; }
  QColor statusColor() const { return memberStatusColor(m_member.memberStatus); }

 Q_SIGNALS:
  // "role" or "archive".
  void chosen(const QString& value);

 private:
  MemberModel m_member;
  QToolButton* m_menu = nullptr;
};

// One invitation of the list: e-mail, role, the "Invited" badge, status, and its menu entries.
class InvitationCard : public QWidget {
  Q_OBJECT
 public:
  // `entries`: "resend" and/or "cancel", in this order; no menu when empty.
  InvitationCard(const InvitationModel& invitation, QStringList entries, QWidget* parent = nullptr);
  const InvitationModel& invitation() const { return m_invitation; }
  QToolButton* menuButton() const { return m_menu; }
  QStringList entries() const { return m_entries; }

 Q_SIGNALS:
  void chosen(const QString& value);

 private:
  InvitationModel m_invitation;
  QStringList m_entries;
  QToolButton* m_menu = nullptr;
};

// "/members": the current branch's members and pending invitations, with a search, status and role
// filters, role changes, archiving, cancelling and resending invitations, and the invite button.
class MembersScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Members");
  static inline const QString kStatusSheetTitle = QStringLiteral("Filter by Status");
  static inline const QString kRoleSheetTitle = QStringLiteral("Filter by Role");
  static inline const QString kMemberRoleTitle = QStringLiteral("Member Role");
  static inline const QStringList kStatusOptions{"active", "inactive", "invited"};
  static inline const QStringList kRoleOptions{"Owner", "Manager", "Staff"};

  explicit MembersScreen(AppContext& context, QWidget* parent = nullptr);

  QList<MemberCard*> memberCards() const;
  QList<InvitationCard*> invitationCards() const;
  QLineEdit* searchField() const { return m_search; }
  QPushButton* statusSelector() const { return m_statusButton; }
  QPushButton* roleSelector() const { return m_roleButton; }
  // None in POS mode.
  QToolButton* addButton() const { return m_add; }
  SilentLoadingBar* loadingBar() const { return m_bar; }
  ListPage* listPage() const { return m_list; }
  const MemberFilter& filter() const { return m_filter; }
  // The headings on show ("Active Members", "Pending Invitations").
  QStringList headings() const;

  // What the menus of the cards run.
  void chooseForMember(const MemberModel& member, const QString& value);
  void chooseForInvitation(const InvitationModel& invitation, const QString& value);

 private:
  void fetchMembers();
  void onBranch();
  void onState();
  void render();
  void setStatuses(QStringList statuses);
  void setRoles(QStringList roles);
  std::optional<qint64> branchId() const;
  bool granted(AppPermission permission) const;
  QCoro::Task<bool> online();
  // Asks the question; true once it is confirmed and the server is in reach.
  QCoro::Task<bool> confirmedOnline(AppConfirmDialog::Options question);
  QCoro::Task<> addTapped();
  QCoro::Task<> openFilter(bool statuses);
  QCoro::Task<> changeRole(MemberModel member);
  QCoro::Task<> archive(MemberModel member, qint64 branchId);
  QCoro::Task<> cancelInvitation(InvitationModel invitation, qint64 branchId);

  AppContext& m_context;
  QPointer<MemberBloc> m_bloc;
  MemberFilter m_filter;
  // The branch whose list was last asked for.
  std::optional<qint64> m_askedBranch;
  SilentLoadingBar* m_bar;
  QLineEdit* m_search;
  QPushButton* m_statusButton;
  QPushButton* m_roleButton;
  ListPage* m_list;
  QToolButton* m_add = nullptr;
  PermissionGate* m_addGate = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  // One opening of the invite page at a time: a second press while the first checks is dropped.
  SubmissionGate* m_inviteGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
