/*
 * Loads the log in two awaited steps: the billing profile look-up picks the endpoint, then the log
 * is read from it. One guard covers the wait, the look-up and the read, so an overtaken fetch
 * stops at whichever step it has reached.
 */
#include "blocs/activity_log_bloc/activity_log_bloc.h"

#include "core/logging/log_categories.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/activity_log_repo/activity_log_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"

#include <QPointer>

namespace velto {

ActivityLogBloc::ActivityLogBloc(BranchBillingProfileRepo& profiles, ActivityLogRepo& repo, QObject* parent)
    : Bloc(ActivityLogInitial{}, parent), m_profiles(profiles), m_repo(repo) {
  on<FetchLogs>(&ActivityLogBloc::onFetchLogs);
}

QCoro::Task<> ActivityLogBloc::onFetchLogs(FetchLogs event) {
  const AwaitGuard guard = m_awaits.newest();  // a newer fetch makes this one moot
  emit(ActivityLogLoading{});
  // The pause also thins out quick repeats: of fetches made at 0, 100 and 200 ms, only the last
  // gets past the guard below and asks the repositories.
  co_await Clock::current().sleep(std::chrono::milliseconds(250));
  if (!guard) {
    co_return;
  }
  // A profile means the billing endpoint; no profile, or a failed look-up, the main one.
  bool useBilling = false;
  try {
    QCoro::Task<std::optional<BranchBillingProfileModel>> lookUp = m_profiles.getBranchBillingProfile(event.branchId);
    useBilling = (co_await std::move(lookUp)).has_value();
  } catch (const std::exception& error) {
    qCInfo(lcBranch).noquote() << "the billing profile look-up failed; the activity log is read from the main endpoint:"
                               << ErrorHandler::forLog(error);
    useBilling = false;
  }
  // Checked after a failed look-up too, since the catch block goes on to here and the lines below
  // use members.
  if (!guard) {
    co_return;
  }
  auto read = [this, event, useBilling] {
    return m_repo.getBranchActivityLog(event.branchId, event.fiscalYear, useBilling);
  };
  // The answer is taken as the whole log, hence hasReachedMax is true at once.
  auto loaded = [this](QList<BillAuditEntry> logs) { emit(ActivityLogSuccess{std::move(logs), true}); };
  auto failed = failureAs<ActivityLogError>(kFetchFailed);
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

}  // namespace velto
