/*
 * Takes payments of an order to the server and back, online only: reading the list, adding,
 * deleting and refunding, plus today's sales and order overviews. Adding is the careful path. A
 * payment whose answer was lost is remembered in m_paymentAttempts, and a retry first compares the
 * server's list with that memory, so that a payment already recorded is reported instead of being
 * sent twice. Deleting and refunding share one send routine. The coroutines check a guard after
 * waiting, before they touch the object's members again. The overviews never throw a
 * std::exception to their caller and give no value instead.
 */
#include "repositories/order_repo/order_repo.h"

#include "core/logging/log_categories.h"

#include "core/database/app_database.h"
#include "core/json/json_fields.h"
#include "core/network/app_config.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/socket_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_handlers/order_sync_handler.h"
#include "core/services/sync_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "models/order_model/order_mapper.h"
#include "repositories/graphql_answer.h"
#include "repositories/order_repo/order_cache.h"
#include "repositories/order_repo/order_repo_closed.h"

#include <qcoro/qcorofuture.h>
#include <QJsonArray>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace velto {

using order_repo_parts::throwClosed;

namespace {

// The day is the terminal's own because toLocalTime() runs before date(). With 20:30 UTC on 4 May,
// a terminal at UTC+6 gets 5 May.
QString localDateText() { return Clock::current().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// Reads the payments the server holds and hands them to m_paymentAttempts, which addPayment relies
// on. An empty list is ambiguous for a caller: it comes back for an order without payments, but
// also for an order id of 0 or less, when offline, and when the answer holds no list.
QCoro::Task<QList<OrderPaymentRecordModel>> OrderRepo::getOrderPayments(qint64 orderId) {
  const AwaitGuard guard = m_awaits.guard();
  QList<OrderPaymentRecordModel> payments;
  if (orderId <= 0) {
    co_return payments;
  }
  QCoro::Task<bool> check = knownOnline();
  const bool online = co_await std::move(check);
  if (!guard) {
    throwClosed();
  }
  if (!online) {
    co_return payments;
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("orderId"), orderId);
  QCoro::Task<std::optional<QJsonObject>> request = query(kOrderPaymentsDocument, variables);
  const std::optional<QJsonObject> data = co_await std::move(request);
  const QJsonValue list = answerField(data, QStringLiteral("getOrderPayments"));
  // Leaves before learn() is reached: an answer without a list says nothing about the order's
  // payments and must not be remembered as "none".
  if (!list.isArray()) {
    co_return payments;
  }
  for (const QJsonValue& element : list.toArray()) {
    if (element.isObject()) {
      payments.append(OrderPaymentRecordModel::fromJson(element.toObject()));
    }
  }
  // The list is complete without this object, so a closed repository only skips the memory here
  // and the caller still gets its payments.
  if (guard) {
    m_paymentAttempts.learn(orderId, payments);
  }
  co_return payments;
}

// Shared path of deletePayment and refundPayment: check the connection, send, and turn the
// answer's field into a model. The two sentences are the messages shown for being offline and for
// an answer without an object. Parameters are taken by value because the coroutine outlives the
// caller's expression, and a reference could dangle after the first wait. No guard check follows
// the request, since nothing after it uses a member.
QCoro::Task<PaymentOperationResponseModel> OrderRepo::paymentChange(QString document, QJsonObject variables,
                                                                    QString field, QString offlineSentence,
                                                                    QString failureSentence) {
  const AwaitGuard guard = m_awaits.guard();
  QCoro::Task<bool> check = knownOnline();
  const bool online = co_await std::move(check);
  if (!guard) {
    throwClosed();
  }
  if (!online) {
    throw AppException(offlineSentence);
  }
  QCoro::Task<std::optional<QJsonObject>> request = mutate(std::move(document), std::move(variables));
  const std::optional<QJsonObject> data = co_await std::move(request);
  const QJsonValue answer = answerField(data, field);
  if (!answer.isObject()) {
    throw AppException(failureSentence);
  }
  co_return PaymentOperationResponseModel::fromJson(answer.toObject());
}

namespace {
// The amount keeps its paisa; an amount that rounds to nothing is refused before anything is sent.
QJsonObject withPaisa(const QVariantMap& input, const QString& tooSmall) {
  QJsonObject object = QJsonObject::fromVariantMap(input);
  const double amount = money::roundToCents(input.value(QStringLiteral("amount")).toDouble());
  // Written as a negated comparison so that NaN is refused too, which "amount < 0.01" would let
  // through. A missing or unreadable amount becomes 0 and is refused; 0.004 rounds to 0 and is
  // refused as well.
  if (!(amount >= 0.01)) {
    throw AppException(tooSmall);
  }
  // Replaces the raw amount copied from the input, so the value sent and the value later compared
  // by m_paymentAttempts are the same rounded one.
  object.insert(QStringLiteral("amount"), amount);
  return object;
}
}  // namespace

// Adds a payment without repeating one whose answer was lost. The amount is checked before any
// request; then, if needed, the server's list is read and settled against the earlier attempt;
// only then is the payment sent. A failed send is remembered, and the next call with the same
// payment starts with that comparison.
QCoro::Task<PaymentOperationResponseModel> OrderRepo::addPayment(qint64 orderId, QVariantMap input) {
  const AwaitGuard guard = m_awaits.guard();
  if (orderId <= 0) {
    throw AppException(kNotSyncedYet);
  }
  const QJsonObject payment = withPaisa(input, kAmountTooSmall);
  QCoro::Task<bool> check = knownOnline();
  const bool online = co_await std::move(check);
  if (!guard) {
    throwClosed();
  }
  if (!online) {
    throw AppException(QStringLiteral("No internet connection. Cannot add payment offline."));
  }
  // Two cases need the extra read: this same payment was sent earlier without an answer, or
  // nothing is known yet of the order's payments. In the ordinary case, a known order and a
  // payment not in doubt, the request goes out directly.
  if (m_paymentAttempts.isUnanswered(orderId, payment) || !m_paymentAttempts.knows(orderId)) {
    // The payments the server holds now: after a lost answer they tell whether that attempt made
    // this payment; before the first payment they are what a later lost answer is compared with.
    QCoro::Task<QList<OrderPaymentRecordModel>> read = getOrderPayments(orderId);
    QList<OrderPaymentRecordModel> held = co_await std::move(read);
    if (!guard) {
      throwClosed();
    }
    // A value here means the earlier attempt did reach the server, so the user's retry ends as a
    // success built from the list just read. Without a value the payment is sent below.
    if (std::optional<OrderPaymentRecordModel> made = m_paymentAttempts.settle(orderId, payment, held)) {
      qCInfo(lcOrders) << "payment" << made->id << "of order" << orderId
                       << "was made by an attempt whose answer was lost; not sent again";
      QCoro::Task<PaymentOperationResponseModel> answer =
          answerForMadePayment(orderId, std::move(*made), std::move(held));
      co_return co_await std::move(answer);
    }
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("orderId"), orderId);
  variables.insert(QStringLiteral("input"), payment);
  std::optional<PaymentOperationResponseModel> response;
  // The failure is kept and rethrown later so that success and failure both pass the guard check
  // before m_paymentAttempts is touched.
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QJsonObject>> request = mutate(kAddPaymentDocument, variables);
    const std::optional<QJsonObject> data = co_await std::move(request);
    const QJsonValue answer = answerField(data, QStringLiteral("addPayment"));
    // Thrown inside the try on purpose: an answer without a payment object leaves it just as open
    // whether the payment was recorded, so it is remembered like a lost answer.
    if (!answer.isObject()) {
      throw AppException(QStringLiteral("Failed to add payment"));
    }
    response = PaymentOperationResponseModel::fromJson(answer.toObject());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!guard) {
    throwClosed();
  }
  if (failure) {
    // Sent, but no answer says it was recorded: a retry looks for it before sending it again.
    m_paymentAttempts.unanswered(orderId, payment);
    std::rethrow_exception(failure);
  }
  // An answer that carries no list is not learned, as it would otherwise pass for an order without
  // payments.
  if (!response->payments.isEmpty()) {
    m_paymentAttempts.learn(orderId, response->payments);
  }
  qCInfo(lcOrders) << "payment" << (response->payment ? response->payment->id : 0) << "added to order" << orderId;
  co_return std::move(*response);
}

// Builds the response the lost answer would have carried, from the payment found, the list read
// with it and the order itself. If the order cannot be found, the remaining balance and payment
// status keep the model's defaults.
QCoro::Task<PaymentOperationResponseModel> OrderRepo::answerForMadePayment(qint64 orderId,
                                                                           OrderPaymentRecordModel payment,
                                                                           QList<OrderPaymentRecordModel> payments) {
  const AwaitGuard guard = m_awaits.guard();
  PaymentOperationResponseModel answer;
  answer.orderId = orderId;
  answer.payment = std::move(payment);
  double paid = 0;
  double refunded = 0;
  for (const OrderPaymentRecordModel& each : std::as_const(payments)) {
    // Only completed payments count. With completed payments of 100 (20 of it refunded) and 50,
    // the total paid is 150 - 20 = 130.
    if (each.status == OrderPaymentStatus::completed) {
      paid += each.amount;
      refunded += each.refundedAmount;
    }
  }
  answer.totalPaid = money::roundToCents(paid - refunded);
  answer.payments = std::move(payments);
  QCoro::Task<std::optional<OrderDetailModel>> read = getOrderById(orderId);
  const std::optional<OrderDetailModel> order = co_await std::move(read);
  if (!guard) {
    throwClosed();
  }
  if (order) {
    const double due = order->totalPrice - order->discount.value_or(0);
    // For a price of 200, a discount of 10 and 130 paid, 60 remains. An overpaid order shows 0,
    // not a negative balance.
    answer.remainingBalance = std::max(0.0, money::roundToCents(due - answer.totalPaid));
    if (order->paymentStatus) {
      try {
        answer.paymentStatus = PaymentStatusCodec::parse(*order->paymentStatus);
      } catch (const EnumValueError&) {
        qCWarning(lcOrders) << "order" << orderId << "has an unknown payment status" << *order->paymentStatus;
      }
    }
  }
  co_return answer;
}

QCoro::Task<PaymentOperationResponseModel> OrderRepo::deletePayment(qint64 paymentId) {
  QJsonObject variables;
  variables.insert(QStringLiteral("deletePaymentId"), paymentId);
  QCoro::Task<PaymentOperationResponseModel> change =
      paymentChange(kDeletePaymentDocument, variables, QStringLiteral("deletePayment"),
                    QStringLiteral("No internet connection. Cannot delete payment offline."),
                    QStringLiteral("Failed to delete payment"));
  PaymentOperationResponseModel response = co_await std::move(change);
  co_return response;
}

// The amount passes the same rounding and minimum as a new payment, before the connection is
// checked, so a too small refund is refused with that message even when offline.
QCoro::Task<PaymentOperationResponseModel> OrderRepo::refundPayment(qint64 paymentId, QVariantMap input) {
  QJsonObject variables;
  variables.insert(QStringLiteral("id"), paymentId);
  variables.insert(QStringLiteral("input"), withPaisa(input, kAmountTooSmall));
  QCoro::Task<PaymentOperationResponseModel> change =
      paymentChange(kRefundPaymentDocument, variables, QStringLiteral("refundPayment"),
                    QStringLiteral("No internet connection. Cannot refund payment offline."),
                    QStringLiteral("Failed to refund payment"));
  PaymentOperationResponseModel response = co_await std::move(change);
  co_return response;
}

// Fetches one day's figures, with both ends of the range set to today, and returns the first entry
// of the answer. Being offline, a closed repository, an empty or missing list and a thrown
// std::exception all end as no value, so a caller cannot tell them apart.
template <typename T>
QCoro::Task<std::optional<T>> OrderRepo::todayOverview(QString document, QString field, qint64 branchId) {
  const AwaitGuard guard = m_awaits.guard();
  try {
    QCoro::Task<bool> check = knownOnline();
    const bool online = co_await std::move(check);
    if (!guard || !online) {
      co_return std::nullopt;
    }
    const QString today = localDateText();
    QJsonObject input{{QStringLiteral("fromDate"), today},
                      {QStringLiteral("toDate"), today},
                      {QStringLiteral("groupBy"), QStringLiteral("today")}};
    QJsonObject variables{{QStringLiteral("branchId"), branchId}, {QStringLiteral("input"), input}};
    QCoro::Task<std::optional<QJsonObject>> request = query(std::move(document), variables);
    const std::optional<QJsonObject> data = co_await std::move(request);
    const QJsonArray list = answerField(data, field).toArray();
    if (list.isEmpty()) {
      co_return std::nullopt;
    }
    co_return T::fromJson(list.first().toObject());
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

// Not a coroutine itself: it hands on the task of todayOverview, which holds the guard and does
// the waiting.
QCoro::Task<std::optional<SalesOverviewModel>> OrderRepo::getSalesOverview(qint64 branchId) {
  return todayOverview<SalesOverviewModel>(kSalesOverviewDocument, QStringLiteral("getSalesOverview"), branchId);
}

QCoro::Task<std::optional<OrderOverviewModel>> OrderRepo::getOrderOverview(qint64 branchId) {
  return todayOverview<OrderOverviewModel>(kOrdersOverviewDocument, QStringLiteral("getOrdersOverview"), branchId);
}

}  // namespace velto
