#pragma once

#include "blocs/order_history_bloc/order_history_event.h"
#include "blocs/order_history_bloc/order_history_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class OrderRepo;

// A branch's orders of a date range for the order history screen, one page at a time: a fetch reads
// the first page, each load-more the next one. Only the newest fetch counts: an older one that
// answers late (another range, another branch) neither emits nor replaces the list, and a page of
// an older range is dropped.
class OrderHistoryBloc : public Bloc<OrderHistoryEvent, OrderHistoryState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch order history");

  explicit OrderHistoryBloc(OrderRepo& repo, QObject* parent = nullptr);

  // Sign-out: the next fetch shows the loading state even for the same branch.
  void clearLastBranchId() { m_lastBranchId.reset(); }
  std::optional<qint64> lastBranchId() const { return m_lastBranchId; }

 private:
  QCoro::Task<> onFetch(FetchOrderHistory event);
  QCoro::Task<> onLoadMore(LoadMoreOrderHistory event);

  OrderRepo& m_repo;
  std::optional<qint64> m_lastBranchId;
  // The range of the list shown and the number of its pages read.
  std::optional<FetchOrderHistory> m_range;
  int m_pages = 0;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
