#pragma once

#include "blocs/order_detail_bloc/order_detail_bloc.h"
#include "blocs/order_payment_bloc/order_payment_bloc.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_payment_model/order_payment_model.h"
#include "models/order_payment_record_model/order_payment_record_model.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace velto {

struct AppContext;

// What both order-details screens share: they listen to the application-wide detail and payment
// holders, but act only on states that carry their own order's id (a detail, payment list, save or
// failure of another order is ignored), and only on outcomes of requests this screen sent. Saving is sequential: the
// order update first, then the entered payments; the save has succeeded only when both have. A
// payment the server has recorded leaves the pending list at once, so a later save never sends it
// again; the ones not recorded stay pending.
class OrderDetailsController : public QObject {
  Q_OBJECT
 public:
  OrderDetailsController(AppContext& context, std::optional<qint64> orderId, QWidget* host);

  std::optional<qint64> orderId() const { return m_orderId; }
  const std::optional<OrderDetailModel>& detail() const { return m_detail; }
  const QList<OrderPaymentRecordModel>& payments() const { return m_payments; }
  bool paymentsLoaded() const { return m_paymentsLoaded; }
  const QList<OrderPaymentModel>& pendingPayments() const { return m_pending; }
  void setPendingPayments(QList<OrderPaymentModel> payments) { m_pending = std::move(payments); }
  bool isSaving() const { return m_stage != Stage::idle; }

  void fetch();
  // Sends the update (when given), then the pending payments. Does nothing while a save runs.
  void save(std::optional<UpdateOrder> update);
  void cancelOrder(std::optional<QString> remarks);
  void deleteItem(qint64 itemId);
  bool deletePayment(qint64 paymentId);
  bool refundPayment(qint64 paymentId, double amount, QString reason);
  // Asks FetchOrders for the current branch.
  void refreshDashboard();

  // The reason dialog ("Cancel Order" and its kin): the trimmed reason, or none when backed out.
  static QCoro::Task<std::optional<QString>> askReason(QWidget* context, QString title, QString message, QString hint,
                                                       QString confirmText);

 Q_SIGNALS:
  void detailLoaded(const velto::OrderDetailModel& detail);
  void detailLoading();
  void paymentsChanged();
  // The whole save (or a cancellation or line removal) succeeded, with the server's message.
  void saved(const QString& message);
  // A change of this screen failed; the message is already shown.
  void saveFailed(const QString& message);
  void paymentMessage(const QString& message);

 private:
  enum class Stage { idle, updating, paying, cancelling, deleting };
  void onDetailState();
  void onPaymentState();
  void sendPayments();
  // Both take their own copy: the message may live in a holder's state, which the listeners of
  // the signals can replace (by asking for the order again) before the last of them has run.
  void finish(QString message);
  void fail(QString message);

  AppContext& m_context;
  QPointer<QWidget> m_host;
  std::optional<qint64> m_orderId;
  QPointer<OrderDetailBloc> m_detailBloc;
  QPointer<OrderPaymentBloc> m_paymentBloc;
  std::optional<OrderDetailModel> m_detail;
  QList<OrderPaymentRecordModel> m_payments;
  QList<OrderPaymentModel> m_pending;
  QList<OrderPaymentModel> m_sending;
  Stage m_stage = Stage::idle;
  bool m_fetchingDetail = false;
  bool m_fetchingPayments = false;
  bool m_paymentsLoaded = false;
  int m_paymentChanges = 0;  // deletions and refunds this screen sent and not yet answered
  QString m_updateMessage;
};

}  // namespace velto
