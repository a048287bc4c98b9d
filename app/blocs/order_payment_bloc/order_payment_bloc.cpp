/*
 * Turns payment events into repository calls and a sequence of states. The coroutines that make
 * the requests take a guard first and stop after a wait if it no longer holds, since the members
 * may then be gone. m_adding and m_changingPayments record what is under way, and an entry has to
 * leave them once the answer or the failure is in. A change that succeeds ends by adding
 * FetchPayments, so the final list comes from a fresh read; one that fails emits an error and then
 * the earlier loaded state, if there was one.
 */
#include "blocs/order_payment_bloc/order_payment_bloc.h"

#include "blocs/marker_states.h"
#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/utils/error_handler.h"
#include "core/utils/money.h"
#include "repositories/order_repo/order_repo.h"

#include <QPointer>

namespace velto {

namespace {

// A deletion's or refund's list: the answer's payments, else those of the same order shown when the
// change began.
QList<OrderPaymentRecordModel> listAfterChange(const PaymentOperationResponseModel& response,
                                               const OrderPaymentState& start, qint64 orderId) {
  // An empty list in the answer counts as no list given, so the earlier one stands in until the
  // following fetch answers.
  if (!response.payments.isEmpty()) {
    return response.payments;
  }
  // A start state for order 7 gives nothing to a change on order 9, which gets an empty list
  // instead of another order's payments.
  if (const auto* loaded = std::get_if<OrderPaymentLoaded>(&start); loaded && loaded->orderId == orderId) {
    return loaded->payments;
  }
  return {};
}

}  // namespace

QString toString(const OrderPaymentEvent& event) {
  return std::visit(
      [](const auto& e) -> QString {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, FetchPayments>) {
          return QStringLiteral("OrderPaymentEvent.fetchPayments(orderId: %1)").arg(e.orderId);
        } else if constexpr (std::is_same_v<E, AddPayments>) {
          return QStringLiteral("OrderPaymentEvent.addPayments(orderId: %1, payments: %2)")
              .arg(QString::number(e.orderId), json::show(e.payments));
        } else if constexpr (std::is_same_v<E, DeletePayment>) {
          return QStringLiteral("OrderPaymentEvent.deletePayment(paymentId: %1, orderId: %2)")
              .arg(e.paymentId)
              .arg(e.orderId);
        } else {
          return QStringLiteral("OrderPaymentEvent.refundPayment(paymentId: %1, orderId: %2, amount: %3, reason: %4)")
              .arg(QString::number(e.paymentId), QString::number(e.orderId), json::show(e.amount), e.reason);
        }
      },
      event);
}

size_t qHash(const OrderPaymentEvent& event, size_t seed) { return qHash(toString(event), seed); }

QString toString(const OrderPaymentState& state) {
  return familyText(state, [](const auto& s) -> QString {
    using S = std::decay_t<decltype(s)>;
    if constexpr (std::is_same_v<S, OrderPaymentLoading>) {
      return QStringLiteral("OrderPaymentState.loading(orderId: %1)").arg(s.orderId);
    } else if constexpr (std::is_same_v<S, OrderPaymentLoaded>) {
      return QStringLiteral("OrderPaymentState.loaded(payments: %1, successMessage: %2, orderId: %3)")
          .arg(json::show(s.payments), json::show(s.successMessage), QString::number(s.orderId));
    } else if constexpr (std::is_same_v<S, OrderPaymentAddSuccess>) {
      // Both values go in through one arg() call: a message that itself contains "%2" stays as it
      // is, while a chained second arg() would write the order id into it.
      return QStringLiteral("OrderPaymentState.addSuccess(message: %1, orderId: %2)")
          .arg(s.message, QString::number(s.orderId));
    } else {
      return QStringLiteral("OrderPaymentState.error(message: %1, orderId: %2)")
          .arg(s.message, QString::number(s.orderId));
    }
  });
}

// Only the initial state has a branch of its own; an alternative added to the variant needs an
// orderId field or this does not compile.
std::optional<qint64> orderIdOf(const OrderPaymentState& state) {
  return std::visit(
      [](const auto& s) -> std::optional<qint64> {
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, OrderPaymentInitial>) {
          return std::nullopt;
        } else {
          return s.orderId;
        }
      },
      state);
}

// afterAdd is not part of the text, so two loaded states that differ only in it hash alike;
// operator== still tells them apart.
size_t qHash(const OrderPaymentState& state, size_t seed) { return qHash(toString(state), seed); }

OrderPaymentBloc::OrderPaymentBloc(OrderRepo& repo, QObject* parent)
    : Bloc(OrderPaymentInitial{}, parent), m_repo(repo) {
  on<FetchPayments>(&OrderPaymentBloc::onFetch);
  on<AddPayments>(&OrderPaymentBloc::onAdd);
  on<DeletePayment>(&OrderPaymentBloc::onDelete);
  on<RefundPayment>(&OrderPaymentBloc::onRefund);
}

// The label is compared in lower case, so "Online Transfer" matches too; an empty label ends up as
// "cash".
QVariantMap OrderPaymentBloc::paymentInput(const OrderPaymentModel& payment) {
  const QString label = payment.method.toLower();
  QString method = QStringLiteral("cash");
  if (label == QLatin1String("online transfer")) {
    method = QStringLiteral("online_transfer");
  } else if (label == QLatin1String("card")) {
    method = QStringLiteral("card");
  }
  QVariantMap input;
  input.insert(QStringLiteral("amount"), money::roundToCents(payment.amount));
  input.insert(QStringLiteral("method"), method);
  input.insert(QStringLiteral("status"), QStringLiteral("completed"));
  // Trimming only decides whether there is a note: "  " is left out, while " paid " is sent with
  // its spaces.
  if (!payment.note.trimmed().isEmpty()) {
    input.insert(QStringLiteral("note"), payment.note);
  }
  return input;
}

QCoro::Task<> OrderPaymentBloc::onFetch(FetchPayments event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(OrderPaymentLoading{event.orderId});
  auto read = [this, orderId = event.orderId] { return m_repo.getOrderPayments(orderId); };
  auto loaded = [this, orderId = event.orderId](QList<OrderPaymentRecordModel> payments) {
    emit(OrderPaymentLoaded{std::move(payments), std::nullopt, orderId});
  };
  auto failed = [this, orderId = event.orderId](const std::exception_ptr& error) {
    emit(OrderPaymentError{ErrorHandler::formatError(error, kFetchFailed), orderId});
  };
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

// Sends the payments one at a time and stops at the first failure. If the second of three fails,
// the first is recorded, the third is not sent and the log says 1 of 3. An empty list sends
// nothing and goes straight to the success state.
QCoro::Task<> OrderPaymentBloc::onAdd(AddPayments event) {
  const AwaitGuard guard = m_awaits.guard();
  if (m_adding.contains(event)) {
    qCInfo(lcOrders) << "the same payments for order" << event.orderId << "are being added; not sent again";
    co_return;
  }
  m_adding.append(event);
  // A copy, because the emits in the loop replace the current state before this one is needed.
  const OrderPaymentState start = state();
  std::exception_ptr failure;
  int sent = 0;
  for (const OrderPaymentModel& payment : event.payments) {
    try {
      QCoro::Task<PaymentOperationResponseModel> request = m_repo.addPayment(event.orderId, paymentInput(payment));
      const PaymentOperationResponseModel response = co_await std::move(request);
      if (!guard) {
        co_return;
      }
      ++sent;
      emit(OrderPaymentLoaded{response.payments, std::nullopt, event.orderId, true});
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    // A failed request arrives here without passing the check inside the try block, and m_adding
    // must not be touched once the owner is gone.
    if (!guard) {
      co_return;
    }
    if (failure) {
      break;
    }
  }
  // Released on success and failure alike, before the outcome is emitted; otherwise the same
  // payments could not be added again.
  m_adding.removeOne(event);
  if (failure) {
    qCInfo(lcOrders) << "adding payments to order" << event.orderId << "stopped after" << sent << "of"
                     << event.payments.size();
    emit(OrderPaymentError{ErrorHandler::formatError(failure, kAddFailed), event.orderId});
    if (std::holds_alternative<OrderPaymentLoaded>(start)) {
      emit(start);
    }
    co_return;
  }
  emit(OrderPaymentAddSuccess{kAdded, event.orderId});
  add(FetchPayments{event.orderId});
}

QCoro::Task<> OrderPaymentBloc::onDelete(DeletePayment event) {
  co_await changePayment(PaymentChange::Delete, event.paymentId, event.orderId, QVariantMap());
}

QCoro::Task<> OrderPaymentBloc::onRefund(RefundPayment event) {
  QVariantMap input;
  input.insert(QStringLiteral("amount"), money::roundToCents(event.amount));
  input.insert(QStringLiteral("reason"), event.reason);
  co_await changePayment(PaymentChange::Refund, event.paymentId, event.orderId, std::move(input));
}

QCoro::Task<> OrderPaymentBloc::changePayment(PaymentChange kind, qint64 paymentId, qint64 orderId,
                                              QVariantMap refund) {
  const AwaitGuard guard = m_awaits.guard();
  const bool deletion = kind == PaymentChange::Delete;
  // Deletions and refunds share this set, so a refund of payment 5 is ignored while its deletion
  // runs, whereas payment 6 can be changed at the same time.
  if (m_changingPayments.contains(paymentId)) {
    qCInfo(lcOrders) << "payment" << paymentId << "is being changed; the" << (deletion ? "deletion" : "refund")
                     << "is not sent again";
    co_return;
  }
  m_changingPayments.insert(paymentId);
  const OrderPaymentState start = state();
  std::optional<PaymentOperationResponseModel> response;
  std::exception_ptr failure;
  try {
    QCoro::Task<PaymentOperationResponseModel> change =
        deletion ? m_repo.deletePayment(paymentId) : m_repo.refundPayment(paymentId, refund);
    response = co_await std::move(change);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  m_changingPayments.remove(paymentId);
  if (failure) {
    emit(OrderPaymentError{ErrorHandler::formatError(failure, deletion ? kDeleteFailed : kRefundFailed), orderId});
    if (std::holds_alternative<OrderPaymentLoaded>(start)) {
      emit(start);
    }
    co_return;
  }
  // The response holds a value here, because a caught failure has already returned above. The
  // success message is on this state only: the fetch added next emits a loading state and, when it
  // succeeds, a list without a message.
  emit(OrderPaymentLoaded{listAfterChange(*response, start, orderId), deletion ? kDeleted : kRefunded, orderId});
  add(FetchPayments{orderId});
}

}  // namespace velto
