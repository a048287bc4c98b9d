#pragma once

#include "enums/payment_status.h"
#include "models/order_payment_record_model/order_payment_record_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// The server's answer to adding, deleting or refunding a payment.
struct PaymentOperationResponseModel {
  std::optional<OrderPaymentRecordModel> payment;
  qint64 orderId = 0;
  PaymentStatus paymentStatus = PaymentStatus::unpaid;
  double totalPaid = 0;                     // rupees with paisa
  double remainingBalance = 0;              // rupees with paisa
  QList<OrderPaymentRecordModel> payments;  // empty when absent or null

  bool operator==(const PaymentOperationResponseModel&) const = default;
  static PaymentOperationResponseModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

size_t qHash(const PaymentOperationResponseModel& value, size_t seed = 0);

}  // namespace velto
