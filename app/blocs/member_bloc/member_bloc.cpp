#include "blocs/member_bloc/member_bloc.h"

#include "core/logging/log_categories.h"
#include "core/utils/error_handler.h"
#include "repositories/member_repo/member_repo.h"

#include <algorithm>

namespace velto {

MemberBloc::MemberBloc(MemberRepo& repo, QObject* parent) : Bloc(MemberState{}, parent), m_repo(repo) {
  on<FetchMembers>(&MemberBloc::onFetchMembers);
  on<InviteMember>(&MemberBloc::onInviteMember);
  on<UpdateRole>(&MemberBloc::onUpdateRole);
  on<CancelInvitation>(&MemberBloc::onCancelInvitation);
  on<ArchiveMember>(&MemberBloc::onArchiveMember);
  on<ResetMembers>(&MemberBloc::onResetMembers);
}

QCoro::Task<> MemberBloc::onFetchMembers(FetchMembers event) {
  const AwaitGuard guard = m_awaits.guard();
  m_wantedBranch = event.branchId;
  MemberState start = state().cleared();
  if (start.branchId && *start.branchId != event.branchId) {
    // Another branch's lists are never shown while this branch's load.
    start = MemberState{};
  }
  if (start.isInitial) {
    start.isLoading = true;
  } else {
    start.isRefreshing = true;
  }
  emit(start);
  try {
    const MembersModel result = co_await m_repo.getMembers(event.branchId);
    if (!guard || m_wantedBranch != event.branchId) {
      co_return;  // reset meanwhile, or another branch is wanted now
    }
    MemberState loaded = state();
    loaded.members = result.members;
    loaded.invitations = result.invitations;
    loaded.branchId = event.branchId;
    loaded.isInitial = false;
    loaded.isLoading = false;
    loaded.isRefreshing = false;
    emit(loaded);
  } catch (const std::exception& error) {
    if (!guard || m_wantedBranch != event.branchId) {
      co_return;
    }
    MemberState failed = state();
    failed.error = ErrorHandler::formatError(error, kFetchFailed);
    failed.isLoading = false;
    failed.isRefreshing = false;
    emit(failed);
  }
}

bool MemberBloc::holdsMember(qint64 branchId, qint64 memberId) const {
  const MemberState& held = state();
  if (held.branchId != branchId) {
    return false;
  }
  return std::any_of(held.members.cbegin(), held.members.cend(),
                     [memberId](const MemberModel& member) { return member.id == memberId; });
}

bool MemberBloc::holdsInvitation(qint64 branchId, qint64 invitationId) const {
  const MemberState& held = state();
  if (held.branchId != branchId) {
    return false;
  }
  return std::any_of(held.invitations.cbegin(), held.invitations.cend(),
                     [invitationId](const InvitationModel& invitation) { return invitation.id == invitationId; });
}

void MemberBloc::refuse(const QString& fallback) {
  qCWarning(lcRbac) << "refused a member write outside the held branch's lists";
  // Cleared first, so that the sentence reaches the listeners also when the last one was the same.
  emit(state().cleared());
  MemberState refused = state();
  refused.error = fallback;
  refused.isLoading = false;
  emit(refused);
}

QCoro::Task<> MemberBloc::onInviteMember(InviteMember event) {
  // An invitation goes to the branch whose lists are held, or to any while none are.
  const bool held = !state().branchId || *state().branchId == event.branchId;
  co_await runWrite(held, Write::Invite, event.branchId, event);
}

QCoro::Task<> MemberBloc::onUpdateRole(UpdateRole event) {
  const bool held = holdsMember(event.branchId, event.memberId);
  co_await runWrite(held, Write::Update, event.branchId, event);
}

QCoro::Task<> MemberBloc::onCancelInvitation(CancelInvitation event) {
  const bool held = holdsInvitation(event.branchId, event.invitationId);
  co_await runWrite(held, Write::Cancel, event.branchId, event);
}

QCoro::Task<> MemberBloc::onArchiveMember(ArchiveMember event) {
  const bool held = holdsMember(event.branchId, event.memberId);
  co_await runWrite(held, Write::Archive, event.branchId, event);
}

QCoro::Task<> MemberBloc::runWrite(bool held, Write write, qint64 branchId, MemberEvent event) {
  QString success;
  QString fallback;
  switch (write) {
    case Write::Invite:
      success = kInvited;
      fallback = kInviteFailed;
      break;
    case Write::Update:
      success = kUpdated;
      fallback = kUpdateFailed;
      break;
    case Write::Cancel:
      success = kCancelled;
      fallback = kCancelFailed;
      break;
    case Write::Archive:
      success = kArchived;
      fallback = kArchiveFailed;
      break;
  }
  if (!held) {
    refuse(fallback);
    co_return;
  }
  const AwaitGuard guard = m_awaits.guard();
  MemberState loading = state().cleared();
  loading.isLoading = true;
  emit(loading);
  try {
    if (const auto* invite = std::get_if<InviteMember>(&event)) {
      // One key per invitation content, kept until it succeeds.
      const QString content =
          QString::number(invite->branchId) + QLatin1Char('\n') + invite->email + QLatin1Char('\n') + invite->role;
      if (m_inviteKey.isEmpty() || m_inviteContent != content) {
        m_inviteKey = CreationKey::make();
        m_inviteContent = content;
      }
      const QString key = m_inviteKey;
      co_await m_repo.inviteMember(invite->branchId, invite->email, invite->role, key);
      if (guard && m_inviteKey == key) {
        m_inviteKey.clear();
      }
    } else if (const auto* update = std::get_if<UpdateRole>(&event)) {
      co_await m_repo.updateMemberRole(update->memberId, update->role);
    } else if (const auto* cancel = std::get_if<CancelInvitation>(&event)) {
      co_await m_repo.cancelInvitation(cancel->invitationId);
    } else if (const auto* archive = std::get_if<ArchiveMember>(&event)) {
      co_await m_repo.archiveMember(archive->memberId);
    }
  } catch (const std::exception& error) {
    if (guard) {
      MemberState failed = state();
      failed.isLoading = false;
      failed.error = ErrorHandler::formatError(error, fallback);
      emit(failed);
    }
    co_return;
  }
  if (!guard) {
    co_return;
  }
  MemberState done = state();
  done.successMessage = success;
  emit(done);
  add(FetchMembers{branchId});
}

QCoro::Task<> MemberBloc::onResetMembers(ResetMembers) {
  m_awaits.renew();
  m_wantedBranch.reset();
  emit(MemberState{});
  co_return;
}

}  // namespace velto
