#pragma once

#include "blocs/order_bill_bloc/order_bill_event.h"
#include "blocs/order_bill_bloc/order_bill_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

namespace velto {

class BillingRepo;

// The bill of the order on screen: the order details ask whether the order has a bill (which decides
// between offering checkout and the bill's actions) and cancel it. One application-wide instance.
// The state answers the event sent last: an answer that arrives after a newer event is dropped.
class OrderBillBloc : public Bloc<OrderBillEvent, OrderBillState> {
 public:
  static inline const QString kFallbackMessage = QStringLiteral("Unable to process the order bill. Please try again.");
  static inline const QString kFetchFallbackMessage =
      QStringLiteral("Could not check this order's bill. Please try again.");

  explicit OrderBillBloc(BillingRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchBillForOrder(FetchBillForOrder event);
  QCoro::Task<> onCancelBill(CancelBill event);

  BillingRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
