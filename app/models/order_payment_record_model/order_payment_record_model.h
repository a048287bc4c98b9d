#pragma once

#include "core/json/record.h"
#include "enums/order_payment_method.h"
#include "enums/order_payment_status.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A payment as the server stores it. Amounts are whole rupees (a JSON real is truncated).
struct OrderPaymentRecordModel {
  qint64 id = 0;
  qint64 orderId = 0;
  double amount = 0;  // rupees with paisa
  OrderPaymentMethod method = OrderPaymentMethod::cash;
  std::optional<QString> sourceProvider;
  std::optional<QString> transactionId;
  OrderPaymentStatus status = OrderPaymentStatus::pending;
  std::optional<QDateTime> dueDate;
  std::optional<QString> note;
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<qint64> createdBy;
  double refundedAmount = 0;  // rupees with paisa; 0 when absent or null
  std::optional<QDateTime> refundedAt;
  std::optional<QString> refundReason;

  VELTO_RECORD(OrderPaymentRecordModel);
};

}  // namespace velto
