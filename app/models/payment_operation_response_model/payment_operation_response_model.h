#pragma once

#include "core/json/record.h"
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
  // Rupees with their paisa: payments may be fractional, so their sums are too.
  double totalPaid = 0;
  double remainingBalance = 0;
  QList<OrderPaymentRecordModel> payments;  // empty when absent or null

  VELTO_RECORD(PaymentOperationResponseModel);
};

}  // namespace velto
