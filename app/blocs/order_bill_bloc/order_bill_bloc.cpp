/*
 * Looks up and cancels the bill of an order, and answers questions about the resulting state. Both
 * handlers follow one path: take the newest guard, emit loading, then hand the request and its two
 * outcomes to guardedRequest. They share m_awaits, so a lookup supersedes a cancellation and the
 * other way round. The order's uuid is copied from the event into each state, which lets a reader
 * tell which order an answer is about.
 */
#include "blocs/order_bill_bloc/order_bill_bloc.h"

#include "blocs/marker_states.h"
#include "core/logging/log_categories.h"
#include "core/utils/error_handler.h"
#include "repositories/billing_repo/billing_repo.h"

#include <QPointer>

namespace velto {

QString toString(const OrderBillState& state) {
  return familyText(state, [](const auto& s) -> QString {
    using S = std::decay_t<decltype(s)>;
    if constexpr (std::is_same_v<S, OrderBillLoading>) {
      return QStringLiteral("OrderBillState.loading()");
    } else if constexpr (std::is_same_v<S, OrderBillLoaded>) {
      return QStringLiteral("OrderBillState.loaded(bill: %1)")
          .arg(s.bill ? QString::number(s.bill->id) : QStringLiteral("null"));
    } else if constexpr (std::is_same_v<S, OrderBillCancelSuccess>) {
      return QStringLiteral("OrderBillState.cancelSuccess(bill: %1)").arg(s.bill.id);
    } else if constexpr (std::is_same_v<S, OrderBillError>) {
      return QStringLiteral("OrderBillState.error(message: %1)").arg(s.message);
    } else {
      // This last branch serves OrderBillFetchFailed; a new state type with a message needs its
      // own test above, or it would be printed as fetchFailed.
      return QStringLiteral("OrderBillState.fetchFailed(message: %1)").arg(s.message);
    }
  });
}

// False does not mean that a bill exists: it is also the result while loading and after a failed
// lookup, when the answer is unknown.
bool orderHasNoBill(const OrderBillState& state) {
  const auto* loaded = std::get_if<OrderBillLoaded>(&state);
  return loaded && !loaded->bill;
}

QString orderUuidOf(const OrderBillState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        // The test has to be `if constexpr`: the initial state has no orderUuid member, so the
        // other branch must not be compiled for it.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, OrderBillInitial>) {
          return {};
        } else {
          return s.orderUuid;
        }
      },
      state);
}

OrderBillBloc::OrderBillBloc(BillingRepo& repo, QObject* parent) : Bloc(OrderBillInitial{}, parent), m_repo(repo) {
  on<FetchBillForOrder>(&OrderBillBloc::onFetchBillForOrder);
  on<CancelBill>(&OrderBillBloc::onCancelBill);
}

QCoro::Task<> OrderBillBloc::onFetchBillForOrder(FetchBillForOrder event) {
  const AwaitGuard guard = m_awaits.newest();  // a newer lookup or cancellation makes this one moot
  emit(OrderBillLoading{event.orderUuid});
  auto lookUp = [this, event] { return m_repo.getBillByOrderUuid(event.orderUuid, event.branchId); };
  auto found = [this, uuid = event.orderUuid](std::optional<BillModel> bill) {
    emit(OrderBillLoaded{std::move(bill), uuid});
  };
  auto failed = [this, event](const std::exception_ptr& error) {
    // Not "no bill": offering checkout on a failed lookup could settle a billed order again.
    qCInfo(lcOrders) << "Bill lookup failed for an order of branch" << event.branchId;
    emit(OrderBillFetchFailed{ErrorHandler::formatError(error, kFetchFallbackMessage), event.orderUuid});
  };
  // Nothing has been requested before this line; the callables above are only defined there, and
  // they hold their own copies of the event's data.
  co_await guardedRequest(guard, std::move(lookUp), std::move(found), std::move(failed));
}

QCoro::Task<> OrderBillBloc::onCancelBill(CancelBill event) {
  const AwaitGuard guard = m_awaits.newest();  // a newer lookup or cancellation makes this one moot
  emit(OrderBillLoading{event.orderUuid});
  auto cancel = [this, event] { return m_repo.cancelBill(event.billId, event.reason); };
  auto cancelled = [this, uuid = event.orderUuid](BillModel bill) {
    // The first emission copies the bill because the second moves it away. The order also matters
    // for the screen: the success state is momentary, and the loaded state with the returned bill
    // is the one that stays.
    emit(OrderBillCancelSuccess{bill, uuid});
    emit(OrderBillLoaded{std::move(bill), uuid});
  };
  auto failed = [this, uuid = event.orderUuid](const std::exception_ptr& error) {
    // This state carries no bill, and loading has already replaced the one shown before; a new
    // FetchBillForOrder brings it back.
    emit(OrderBillError{ErrorHandler::formatError(error, kFallbackMessage), uuid});
  };
  co_await guardedRequest(guard, std::move(cancel), std::move(cancelled), std::move(failed));
}

}  // namespace velto
