#pragma once

#include "blocs/schedule_bloc/schedule_event.h"
#include "blocs/schedule_bloc/schedule_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

namespace velto {

class ScheduleRepo;

// The Annex 5 schedule shown by the materialized-view screen, one for the whole application. Every
// fetch passes through the loading state; only the newest fetch sets the result, so a slow answer
// for a fiscal year no longer selected never replaces the one asked for last.
class ScheduleBloc : public Bloc<ScheduleEvent, ScheduleState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load the schedule. Please try again.");

  explicit ScheduleBloc(ScheduleRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchSchedule(FetchSchedule event);

  ScheduleRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
