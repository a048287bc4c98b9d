#pragma once

#include "blocs/member_bloc/member_event.h"
#include "blocs/member_bloc/member_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "core/utils/creation_key.h"

#include <optional>

namespace velto {

class MemberRepo;

// The members and invitations of one branch, and the writes on them (invite, role change,
// cancellation, archive); each successful write is followed by a fetch of the branch.
//
// The lists never pass for another branch's: they carry the branch they were fetched for, a fetch
// for another branch starts from nothing, and an answer for a branch no longer asked for is
// dropped. A write on a member or an invitation is refused (nothing is sent) unless it is in the
// held list of the event's branch, and an invitation is refused while another branch's lists are
// held. ResetMembers (sign-out, a change of the current branch) forgets everything.
class MemberBloc : public Bloc<MemberEvent, MemberState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch members");
  static inline const QString kInviteFailed = QStringLiteral("Failed to send invitation");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update role");
  static inline const QString kCancelFailed = QStringLiteral("Failed to cancel invitation");
  static inline const QString kArchiveFailed = QStringLiteral("Failed to archive member");
  static inline const QString kInvited = QStringLiteral("Invitation sent successfully");
  static inline const QString kUpdated = QStringLiteral("Role updated successfully");
  static inline const QString kCancelled = QStringLiteral("Invitation cancelled successfully");
  static inline const QString kArchived = QStringLiteral("Member archived successfully");

  explicit MemberBloc(MemberRepo& repo, QObject* parent = nullptr);

  // Forgets the lists at once (the application's reset hook).
  void reset() { add(ResetMembers{}); }

 private:
  enum class Write { Invite, Update, Cancel, Archive };

  QCoro::Task<> onFetchMembers(FetchMembers event);
  QCoro::Task<> onInviteMember(InviteMember event);
  QCoro::Task<> onUpdateRole(UpdateRole event);
  QCoro::Task<> onCancelInvitation(CancelInvitation event);
  QCoro::Task<> onArchiveMember(ArchiveMember event);
  QCoro::Task<> onResetMembers(ResetMembers event);

  // Whether the held lists are the branch's and hold the member (or invitation) with this id.
  bool holdsMember(qint64 branchId, qint64 memberId) const;
  bool holdsInvitation(qint64 branchId, qint64 invitationId) const;
  // Sends nothing and tells the user that the write failed.
  void refuse(const QString& fallback);
  // The one road of a write: refused (nothing sent) unless `held`; otherwise sent, announced and
  // followed by a fetch of the branch.
  QCoro::Task<> runWrite(bool held, Write write, qint64 branchId, MemberEvent event);

  MemberRepo& m_repo;
  // The branch of the latest fetch since the last reset: answers for any other are dropped.
  std::optional<qint64> m_wantedBranch;
  // Kept for an invitation until it succeeds, so the same invitation sent again is made once.
  QString m_inviteKey;
  QString m_inviteContent;
  // Renewed by ResetMembers: handlers that started before drop their results.
  AwaitScope m_awaits;
};

}  // namespace velto
