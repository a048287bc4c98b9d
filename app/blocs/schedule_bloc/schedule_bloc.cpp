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
  try {
    QCoro::Task<QList<ScheduleRowModel>> read = m_repo.getSchedule(event.branchId, event.fiscalYear);
    QList<ScheduleRowModel> rows = co_await std::move(read);
    if (guard) {
      emit(ScheduleSuccess{std::move(rows)});
    }
  } catch (const std::exception&) {
    if (guard) {
      const std::exception_ptr failure = std::current_exception();
      const bool branchNotFound = classifyError(failure).code == error_code::kBranchNotFound;
      emit(ScheduleError{ErrorHandler::formatError(failure, kFetchFailed), branchNotFound});
    }
  }
}

}  // namespace velto
