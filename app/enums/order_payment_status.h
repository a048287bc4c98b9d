/*
 * Lists the states of a single payment with their wire texts; the state of a whole order has its
 * own type, PaymentStatus.
 */
#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// The state of one payment.
enum class OrderPaymentStatus { pending, completed, failed };

template <>
struct EnumTraits<OrderPaymentStatus> {
  static constexpr const char* enumName = "OrderPaymentStatus";
  // Parsing compares exactly, so "Pending" fails with EnumValueError.
  static constexpr std::array<EnumEntry<OrderPaymentStatus>, 3> entries{{
      {OrderPaymentStatus::pending, "pending", "pending"},
      {OrderPaymentStatus::completed, "completed", "completed"},
      {OrderPaymentStatus::failed, "failed", "failed"},
  }};
};
using OrderPaymentStatusCodec = EnumCodec<OrderPaymentStatus>;

inline QString wireValue(OrderPaymentStatus value) { return OrderPaymentStatusCodec::wireValue(value); }

}  // namespace velto
