#pragma once

#include "blocs/order_detail_bloc/order_detail_event.h"
#include "blocs/order_detail_bloc/order_detail_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>
#include <QSet>

#include <exception>

namespace velto {

class OrderRepo;

// Work on one order at a time: create one from the add-order screen, read one's detail (server,
// else local store), save edits and status changes, cancel, remove a line. After a successful
// change it asks for the order's detail again, so listeners get the fresh detail next.
//
// A request is never sent twice while it is under way: a creation with the same key, an identical
// save, a second cancellation of the same order or removal of the same line that arrives before
// the first has answered is ignored (its states are those of the first).
class OrderDetailBloc : public Bloc<OrderDetailEvent, OrderDetailState> {
  Q_OBJECT
 public:
  static inline const QString kCreateFailed = QStringLiteral("Failed to create order");
  static inline const QString kNotFound = QStringLiteral("Order not found");
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch order details");
  static inline const QString kStatusFailed = QStringLiteral("Failed to update status");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update order");
  static inline const QString kCancelFailed = QStringLiteral("Failed to cancel order");
  static inline const QString kDeleteItemFailed = QStringLiteral("Failed to delete item");
  static inline const QString kEarlierAttemptUnknown =
      QStringLiteral("Could not check whether the earlier attempt made this order. Please try again.");

  explicit OrderDetailBloc(OrderRepo& repo, QObject* parent = nullptr);

  // Whether a creation with this input's key is under way.
  bool isCreating(const OrderCreation& input) const;

 private:
  QCoro::Task<> onCreate(CreateOrder event);
  // Puts `input` onto the order `orderId` that an earlier attempt made: its lines, customer and tables
  // become the input's; its status stays.
  QCoro::Task<> joinEarlier(qint64 orderId, OrderCreation input);
  QCoro::Task<> onFetch(FetchOrderDetails event);
  QCoro::Task<> onUpdate(UpdateOrder event);
  QCoro::Task<> onCancel(CancelOrder event);
  QCoro::Task<> onDeleteItem(DeleteItem event);
  // The outcome of a change of the order: the failure's message (with `failed` as its fallback),
  // `unanswered` for an answer without a message, or the answer's message and a fresh fetch.
  void emitChange(qint64 orderId, const std::exception_ptr& failure, const QString& message, const QString& failed,
                  const QString& unanswered);

  OrderRepo& m_repo;
  QSet<QString> m_creating;       // creation keys under way
  QList<UpdateOrder> m_updating;  // saves under way
  QSet<qint64> m_cancelling;      // order ids
  QSet<qint64> m_deletingItems;   // line ids
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
