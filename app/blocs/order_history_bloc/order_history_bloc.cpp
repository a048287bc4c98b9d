/*
 * Reads a branch's order history page by page and keeps the pages read so far in one loaded state.
 * A fetch starts the list anew with page 1 and records the range and page count; load-more relies
 * on both to ask for the next page and append it. Fetches take a guard that a newer fetch ends,
 * and load-more runs under the guard of the newest fetch, so late answers are dropped instead of
 * mixed into another list.
 */
#include "blocs/order_history_bloc/order_history_bloc.h"

#include "blocs/marker_states.h"
#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/order_repo/order_repo.h"

#include <QPointer>
#include <QSet>

namespace velto {

QString toString(const OrderHistoryEvent& event) {
  if (const auto* more = std::get_if<LoadMoreOrderHistory>(&event)) {
    return more->toString();
  }
  // std::get throws on a wrong alternative; it holds here because the variant has just these two.
  const auto& e = std::get<FetchOrderHistory>(event);
  return QStringLiteral("OrderHistoryEvent.fetch(branchId: %1, fromDate: %2, toDate: %3)")
      .arg(e.branchId)
      .arg(e.fromDate, e.toDate);
}

size_t qHash(const OrderHistoryEvent& event, size_t seed) { return qHash(toString(event), seed); }

QString toString(const OrderHistoryState& state) {
  return familyText(state, [](const OrderHistoryLoaded& s) {
    return QStringLiteral(
               "OrderHistoryState.loaded(orders: %1, isRefreshing: %2, hasReachedMax: %3, "
               "isLoadingMore: %4)")
        .arg(json::show(s.orders), json::show(s.isRefreshing), json::show(s.hasReachedMax),
             json::show(s.isLoadingMore));
  });
}

size_t qHash(const OrderHistoryState& state, size_t seed) { return qHash(toString(state), seed); }

OrderHistoryBloc::OrderHistoryBloc(OrderRepo& repo, QObject* parent)
    : Bloc(OrderHistoryInitial{}, parent), m_repo(repo) {
  on<FetchOrderHistory>(&OrderHistoryBloc::onFetch);
  on<LoadMoreOrderHistory>(&OrderHistoryBloc::onLoadMore);
}

QCoro::Task<> OrderHistoryBloc::onFetch(FetchOrderHistory event) {
  const AwaitGuard guard = m_awaits.newest();  // a newer fetch makes this one, and its pages, moot

  // A copy, because `held` points into it while emit replaces the bloc's own state.
  const OrderHistoryState start = state();
  const auto* held = std::get_if<OrderHistoryLoaded>(&start);
  // For the same branch the old list stays visible, marked as refreshing, even if the dates
  // differ. Otherwise the loading state shows first, and a newer fetch during the 300 ms pause
  // ends this one before it asks the repository.
  if (held && m_lastBranchId == event.branchId) {
    emit(held->copyWith(true));
  } else {
    emit(OrderHistoryLoading{});
    QCoro::Task<> pause = Clock::current().sleep(std::chrono::milliseconds(300));
    co_await std::move(pause);
    if (!guard) {
      co_return;
    }
  }
  m_lastBranchId = event.branchId;
  m_range = event;
  // Stays 0 until page 1 has arrived, which makes onLoadMore refuse in the meantime and after a
  // failed fetch.
  m_pages = 0;
  try {
    QCoro::Task<QList<OrderModel>> read = m_repo.getOrderHistory(event.branchId, event.fromDate, event.toDate, 1);
    QList<OrderModel> orders = co_await std::move(read);
    if (!guard) {
      co_return;
    }
    m_pages = 1;
    // Worked out before the orders are moved away. A full page may still be the last; the next
    // load-more then finds nothing and sets the flag.
    const bool last = orders.size() < OrderRepo::kOrdersPerPage;
    emit(OrderHistoryLoaded{std::move(orders), false, last, false});
  } catch (const std::exception& error) {
    if (guard) {
      emit(OrderHistoryError{ErrorHandler::formatError(error, kFetchFailed)});
    }
  }
}

QCoro::Task<> OrderHistoryBloc::onLoadMore(LoadMoreOrderHistory) {
  const AwaitGuard guard = m_awaits.underNewest();  // a page of the newest fetch
  const OrderHistoryState start = state();
  const auto* held = std::get_if<OrderHistoryLoaded>(&start);
  if (!held || held->hasReachedMax || held->isLoadingMore || held->isRefreshing || !m_range || m_pages < 1) {
    co_return;
  }
  const FetchOrderHistory range = *m_range;
  // m_pages moves on only after success, so a failed page is asked for again under the same
  // number.
  const int page = m_pages + 1;
  OrderHistoryLoaded loading = *held;
  loading.isLoadingMore = true;
  emit(loading);
  try {
    QCoro::Task<QList<OrderModel>> read = m_repo.getOrderHistory(range.branchId, range.fromDate, range.toDate, page);
    const QList<OrderModel> more = co_await std::move(read);
    if (!guard) {
      co_return;
    }
    // The state is read afresh, as it may have changed during the wait.
    const auto* now = std::get_if<OrderHistoryLoaded>(&state());
    if (!now) {
      co_return;
    }
    // Orders taken since the first page shift the newest-first pages: one already listed stays once.
    QSet<qint64> listed;
    for (const OrderModel& order : now->orders) {
      listed.insert(order.id);
    }
    OrderHistoryLoaded grown{now->orders, now->isRefreshing, false, false};
    int added = 0;
    for (const OrderModel& order : more) {
      if (!listed.contains(order.id)) {
        listed.insert(order.id);
        grown.orders.append(order);
        ++added;
      }
    }
    m_pages = page;
    // A full page that held only listed orders ends the paging too.
    grown.hasReachedMax = more.size() < OrderRepo::kOrdersPerPage || added == 0;
    emit(grown);
  } catch (const std::exception& error) {
    // The pages already shown stay; the next scroll to the end asks for the page again.
    qCWarning(lcOrders).noquote() << "page" << page
                                  << "of the order history failed:" << ErrorHandler::formatError(error, kFetchFailed);
    if (guard) {
      if (const auto* now = std::get_if<OrderHistoryLoaded>(&state())) {
        OrderHistoryLoaded kept = *now;
        // Were the flag left set, the check at the top would refuse every later load-more of this
        // list.
        kept.isLoadingMore = false;
        emit(kept);
      }
    }
  }
}

}  // namespace velto
