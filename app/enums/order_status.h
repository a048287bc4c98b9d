#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// Order statuses, in the order used wherever statuses are listed or compared by position.
enum class OrderStatus { cancelled, pending, paymentPending, confirmed, inProgress, completed };

template <>
struct EnumTraits<OrderStatus> {
  static constexpr const char* enumName = "OrderStatus";
  static constexpr std::array<EnumEntry<OrderStatus>, 6> entries{{
      {OrderStatus::cancelled, "cancelled", "cancelled"},
      {OrderStatus::pending, "pending", "pending"},
      {OrderStatus::paymentPending, "pending_payment", "paymentPending"},
      {OrderStatus::confirmed, "confirmed", "confirmed"},
      {OrderStatus::inProgress, "in_progress", "inProgress"},
      {OrderStatus::completed, "completed", "completed"},
  }};
};
using OrderStatusCodec = EnumCodec<OrderStatus>;

// The wire value ("pending_payment"), as the JSON mapping and the order edit send it.
inline QString apiValue(OrderStatus status) { return OrderStatusCodec::wireValue(status); }
// Strict: exactly one of the six wire values, else EnumValueError.
inline OrderStatus orderStatusFromWire(const QString& wire) { return OrderStatusCodec::parse(wire); }
// The label the order screens show ("Pending Payment").
QString orderStatusLabel(OrderStatus status);

}  // namespace velto
