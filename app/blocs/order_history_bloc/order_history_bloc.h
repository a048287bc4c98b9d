#pragma once

#include "blocs/order_history_bloc/order_history_event.h"
#include "blocs/order_history_bloc/order_history_state.h"
#include "core/bloc/bloc.h"

#include <optional>

namespace velto {

class OrderRepo;

// A branch's orders of a date range for the order history screen. Only the newest fetch counts: an
// older one that answers late (another range, another branch) neither emits nor replaces the list.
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

  OrderRepo& m_repo;
  std::optional<qint64> m_lastBranchId;
  quint64 m_fetchGeneration = 0;
};

}  // namespace velto
