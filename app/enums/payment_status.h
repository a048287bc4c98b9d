/*
 * Lists the payment states of a whole order with their wire texts, from which the shared codec
 * reads and writes JSON.
 */
#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// The payment state of a whole order.
enum class PaymentStatus { paid, unpaid, partiallyPaid, refunded, partiallyRefunded };

template <>
struct EnumTraits<PaymentStatus> {
  static constexpr const char* enumName = "PaymentStatus";
  // The partial states have snake-case wire texts: partiallyPaid travels as "partially_paid", and
  // the text "partiallyPaid" is refused when read.
  static constexpr std::array<EnumEntry<PaymentStatus>, 5> entries{{
      {PaymentStatus::paid, "paid", "paid"},
      {PaymentStatus::unpaid, "unpaid", "unpaid"},
      {PaymentStatus::partiallyPaid, "partially_paid", "partiallyPaid"},
      {PaymentStatus::refunded, "refunded", "refunded"},
      {PaymentStatus::partiallyRefunded, "partially_refunded", "partiallyRefunded"},
  }};
};
using PaymentStatusCodec = EnumCodec<PaymentStatus>;

inline QString wireValue(PaymentStatus value) { return PaymentStatusCodec::wireValue(value); }

}  // namespace velto
