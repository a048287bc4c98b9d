#pragma once

#include "blocs/order_bloc/order_event.h"
#include "blocs/order_bloc/order_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <memory>
#include <optional>

namespace velto {

class BranchOrderStream;
class OrderRepo;
class SocketService;

// Today's orders of the current branch for the order dashboard and the add-order form's table
// picker, refetched on request, with the branch's live order updates folded in.
//
// Fetches may overlap; only the newest one counts. A fetch that a newer one started after has
// superseded neither emits nor subscribes, so there is at most one live subscription, that of the
// branch of the newest successful fetch. A failed fetch keeps the list shown only when that list
// belongs to the fetched branch; otherwise the error is reported.
class OrderBloc : public Bloc<OrderEvent, OrderState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch orders");

  OrderBloc(OrderRepo& repo, SocketService& socket, QObject* parent = nullptr);
  ~OrderBloc() override;

  // Sign-out: the next fetch shows the loading state even for the same branch.
  void clearLastBranchId() { m_lastBranchId.reset(); }
  std::optional<qint64> lastBranchId() const { return m_lastBranchId; }
  // Ends the live subscription; fetches still under way are dropped.
  void close();
  // Whether a live update subscription is held.
  bool hasLiveUpdates() const;

 private:
  QCoro::Task<> onFetch(FetchOrders event);
  QCoro::Task<> onOrderUpdated(OrderUpdated event);
  void dropLiveUpdates();

  OrderRepo& m_repo;
  SocketService& m_socket;
  std::unique_ptr<BranchOrderStream> m_updates;
  std::optional<qint64> m_lastBranchId;
  // Renewed by every fetch and by close(): a fetch whose guard no longer holds is superseded.
  AwaitScope m_awaits;
};

}  // namespace velto
