/*
 * Loads a branch's role and permissions and keeps them fresh with a timer that adds the same fetch
 * again. An answer is used only if the guard still holds and its branch is still the latest one
 * requested. The requested branch and the branch of the held success are tracked apart, which lets
 * a fetch tell a silent refresh from a change of branch. Clearing invalidates the running fetches,
 * stops the timer and empties both.
 */
#include "blocs/rbac_bloc/rbac_bloc.h"

#include "blocs/marker_states.h"
#include "core/logging/log_categories.h"
#include "core/utils/error_handler.h"
#include "repositories/member_repo/member_repo.h"

#include <QPointer>

namespace velto {

QString toString(const RbacState& state) {
  return familyText(state, [](const RbacSuccess& s) {
    QStringList names;
    // Walks the full list instead of the set, whose iteration order is not fixed, so equal states
    // give equal text.
    for (AppPermission permission : allAppPermissions()) {
      if (s.permissions.contains(permission)) {
        names.append(permissionName(permission));
      }
    }
    QStringList billing;
    for (AppBillingPermission permission : allAppBillingPermissions()) {
      if (s.billingPermissions.contains(permission)) {
        billing.append(permissionName(permission));
      }
    }
    // The three-argument form of arg replaces the markers in one pass, so a percent sign in an
    // inserted name is not taken for a marker.
    return QStringLiteral("RbacState.success(role: %1, permissions: {%2}, billingPermissions: {%3})")
        .arg(memberRoleName(s.role), names.join(QStringLiteral(", ")), billing.join(QStringLiteral(", ")));
  });
}

RbacBloc::RbacBloc(MemberRepo& repo, RbacService service, QObject* parent)
    : Bloc(RbacInitial{}, parent), m_repo(repo), m_service(service) {
  on<FetchRole>(&RbacBloc::onFetchRole);
  on<ClearRole>(&RbacBloc::onClearRole);
}

RbacBloc::~RbacBloc() { stopTimer(); }

void RbacBloc::close() { stopTimer(); }

// Can be called repeatedly: dropping the timer makes the next call do nothing and makes
// isRefreshing false.
void RbacBloc::stopTimer() {
  if (m_timer) {
    m_timer->stop();
    m_timer.reset();
  }
}

QCoro::Task<> RbacBloc::onFetchRole(FetchRole event) {
  const AwaitGuard guard = m_awaits.guard();
  // Set before the await so that a later request overrides this one: after requests for branches 5
  // and 8, the answer for 5 is dropped even if it arrives last.
  m_requestedBranchId = event.branchId;
  // True for a refresh, which then runs without a loading state and leaves the permissions granted
  // meanwhile.
  const bool heldForThisBranch = std::holds_alternative<RbacSuccess>(state()) && m_successBranchId == event.branchId;
  if (!heldForThisBranch) {
    // Another branch's (or nobody's) rights must not stay in force while this branch's load.
    m_successBranchId.reset();
    if (std::holds_alternative<RbacSuccess>(state())) {
      // The old timer would otherwise add a fetch for the previous branch and make that the
      // requested one again.
      stopTimer();
    }
    emit(RbacLoading{});
  }
  // The guard is tested first because the member may be read only while the bloc exists. After a
  // clear the requested branch is empty and equals no id.
  const auto stale = [&] { return !guard || m_requestedBranchId != std::optional<qint64>(event.branchId); };
  try {
    const MyPermissionsModel answer = co_await m_repo.getMyPermissions(event.branchId);
    if (stale()) {
      co_return;
    }
    RbacSuccess success{m_service.parseRoleString(answer.role), m_service.parseBackendPermissions(answer.permissions),
                        m_service.parseBackendBillingPermissions(answer.billingPermissions)};
    // Set before the state is emitted, so branchId() already matches the success when that state
    // appears.
    m_successBranchId = event.branchId;
    emit(success);
    // Restarted by each success, so the interval counts from the latest answer.
    startPeriodicRefresh(event.branchId);
  } catch (const std::exception& error) {
    if (stale()) {
      co_return;
    }
    if (std::holds_alternative<RbacSuccess>(state()) && m_successBranchId == event.branchId) {
      // A failed refresh keeps this branch's rights and the running refresh.
      qCInfo(lcRbac) << "Refreshing the permissions failed; keeping the held ones";
      co_return;
    }
    emit(RbacError{ErrorHandler::formatError(error, kLoadFailed)});
  }
}

QCoro::Task<> RbacBloc::onClearRole(ClearRole) {
  // Invalidates the guards of fetches under way, even if the same branch is requested again before
  // they answer.
  m_awaits.renew();
  stopTimer();
  m_requestedBranchId.reset();
  m_successBranchId.reset();
  emit(RbacInitial{});
  co_return;
}

void RbacBloc::startPeriodicRefresh(qint64 branchId) {
  // Drops the earlier timer so that at most one adds fetches.
  stopTimer();
  m_timer = Clock::current().createTimer();
  // The branch is captured by value and stays fixed for this timer. Passing the bloc as context
  // ends the connection when the bloc is destroyed.
  QObject::connect(m_timer.get(), &ClockTimer::timeout, this, [this, branchId] { add(FetchRole{branchId}); });
  m_timer->start(kRefreshInterval, false);
}

}  // namespace velto
