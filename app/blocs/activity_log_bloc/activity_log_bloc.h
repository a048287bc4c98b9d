#pragma once

#include "blocs/activity_log_bloc/activity_log_event.h"
#include "blocs/activity_log_bloc/activity_log_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

namespace velto {

class ActivityLogRepo;
class BranchBillingProfileRepo;

// The billing activity log of a branch for one fiscal year: read from the billing endpoint when the
// branch has a billing profile, else from the main one. Every fetch passes through the loading
// state; only the newest fetch sets the result, so a slow answer for an earlier fiscal year never
// replaces the one asked for last.
class ActivityLogBloc : public Bloc<ActivityLogEvent, ActivityLogState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load the activity log. Please try again.");

  ActivityLogBloc(BranchBillingProfileRepo& profiles, ActivityLogRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchLogs(FetchLogs event);

  BranchBillingProfileRepo& m_profiles;
  ActivityLogRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
