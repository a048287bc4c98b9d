/*
 * Turns fetch and mark-read events into states of the notification list. A fetch loads or
 * refreshes the list, marking one notification puts the repository's answer in its place, and
 * marking all queues a fetch instead of editing the list. The handlers are coroutines, so the
 * state can change at each co_await; a result is used only while the guard taken at the start
 * still holds. The current state and m_lastBranchId together decide whether a fetch is a refresh.
 */
#include "blocs/notification_bloc/notification_bloc.h"

#include "core/logging/log_categories.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/notification_repo/notification_repo.h"

namespace velto {

int unreadCount(const NotificationState& state) {
  const auto* loaded = std::get_if<NotificationLoaded>(&state);
  return loaded ? unreadCount(loaded->notifications) : 0;
}

NotificationBloc::NotificationBloc(NotificationRepo& repo, QObject* parent)
    : Bloc(NotificationInitial{}, parent), m_repo(repo) {
  on<FetchNotifications>(&NotificationBloc::onFetch);
  on<MarkAsRead>(&NotificationBloc::onMarkAsRead);
  on<MarkAllAsRead>(&NotificationBloc::onMarkAllAsRead);
}

QCoro::Task<> NotificationBloc::onFetch(FetchNotifications event) {
  // A newer read makes this one moot: its answer, which may arrive last, is older.
  const AwaitGuard guard = m_awaits.newest();
  const auto* held = std::get_if<NotificationLoaded>(&state());
  // Both conditions are needed: after an error or clearLastBranchId() even the same branch goes
  // through loading. With branch 3 loaded, fetching 3 keeps its list on show, while fetching 4
  // replaces it with the loading state.
  if (held && m_lastBranchId == event.branchId) {
    emit(held->copyWith(std::nullopt, true));
  } else {
    emit(NotificationLoading{});
    co_await Clock::current().sleep(std::chrono::milliseconds(300));
    if (!guard) {
      co_return;
    }
  }
  // Set only after the pause, so a fetch superseded during it leaves the recorded branch alone.
  m_lastBranchId = event.branchId;
  try {
    QList<NotificationModel> notifications = co_await m_repo.getNotificationsByBranch(event.branchId);
    if (!guard) {
      co_return;
    }
    emit(NotificationLoaded{std::move(notifications), false});
  } catch (const std::exception& error) {
    if (guard) {
      emit(NotificationError{ErrorHandler::formatError(error, kFetchFailed)});
    }
  }
}

QCoro::Task<> NotificationBloc::onMarkAsRead(MarkAsRead event) {
  const AwaitGuard guard = m_awaits.guard();
  const auto* held = std::get_if<NotificationLoaded>(&state());
  if (!held) {
    co_return;
  }
  try {
    const NotificationModel marked = co_await m_repo.markAsRead(event.notificationId);
    if (!guard) {
      co_return;
    }
    // The answer changes the list shown now: a read that ended meanwhile may have brought another.
    const auto* shown = std::get_if<NotificationLoaded>(&state());
    if (!shown) {
      co_return;
    }
    QList<NotificationModel> list = shown->notifications;
    for (NotificationModel& item : list) {
      if (item.id == marked.id) {
        item = marked;
      }
    }
    // isRefreshing is carried over so that a refresh under way stays visible. An id that is not in
    // the list changes no item.
    emit(NotificationLoaded{std::move(list), shown->isRefreshing});
  } catch (const std::exception& error) {
    qCInfo(lcNotification) << "marking a notification read failed:" << error.what();
  }
}

QCoro::Task<> NotificationBloc::onMarkAllAsRead(MarkAllAsRead event) {
  const AwaitGuard guard = m_awaits.guard();
  if (!std::holds_alternative<NotificationLoaded>(state())) {
    co_return;
  }
  try {
    const bool done = co_await m_repo.markAllAsRead(event.branchId);
    if (guard && done) {
      add(FetchNotifications{event.branchId});
    }
  } catch (const std::exception& error) {
    qCInfo(lcNotification) << "marking all notifications read failed:" << error.what();
  }
}

}  // namespace velto
