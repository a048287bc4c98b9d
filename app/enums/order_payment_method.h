/*
 * Lists the ways of paying with their wire texts, which EnumCodec uses for JSON in both
 * directions.
 */
#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// How one payment was made.
enum class OrderPaymentMethod { cash, card, onlineTransfer };

template <>
struct EnumTraits<OrderPaymentMethod> {
  static constexpr const char* enumName = "OrderPaymentMethod";
  // Wire text and name differ for onlineTransfer: JSON carries "online_transfer", while enumText
  // gives "OrderPaymentMethod.onlineTransfer". Parsing accepts the wire form alone.
  static constexpr std::array<EnumEntry<OrderPaymentMethod>, 3> entries{{
      {OrderPaymentMethod::cash, "cash", "cash"},
      {OrderPaymentMethod::card, "card", "card"},
      {OrderPaymentMethod::onlineTransfer, "online_transfer", "onlineTransfer"},
  }};
};
using OrderPaymentMethodCodec = EnumCodec<OrderPaymentMethod>;

inline QString wireValue(OrderPaymentMethod value) { return OrderPaymentMethodCodec::wireValue(value); }

}  // namespace velto
