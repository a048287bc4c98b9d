/*
 * Turns one fetch event into a loading state followed by rows or an error, handing the request and
 * both outcome callbacks to guardedRequest under the newest-fetch guard.
 */
#include "blocs/schedule_bloc/schedule_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/schedule_repo/schedule_repo.h"

#include <QPointer>

namespace velto {

ScheduleBloc::ScheduleBloc(ScheduleRepo& repo, QObject* parent) : Bloc(ScheduleInitial{}, parent), m_repo(repo) {
  on<FetchSchedule>(&ScheduleBloc::onFetchSchedule);
}

QCoro::Task<> ScheduleBloc::onFetchSchedule(FetchSchedule event) {
  const AwaitGuard guard = m_awaits.newest();  // a newer fetch makes this one moot
  emit(ScheduleLoading{});
  auto read = [this, event] { return m_repo.getSchedule(event.branchId, event.fiscalYear); };
  auto loaded = [this](QList<ScheduleRowModel> rows) { emit(ScheduleSuccess{std::move(rows)}); };
  auto failed = [this](const std::exception_ptr& failure) {
    // The classification travels as a flag beside the message, so a reader of the state can tell
    // this case without inspecting the text.
    const bool branchNotFound = classifyError(failure).code == error_code::kBranchNotFound;
    emit(ScheduleError{ErrorHandler::formatError(failure, kFetchFailed), branchNotFound});
  };
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

}  // namespace velto
