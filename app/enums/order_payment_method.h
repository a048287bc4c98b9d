#pragma once

#include "enums/enum_codec.h"

#include <QString>

#include <array>

namespace velto {

// How one payment was made.
enum class OrderPaymentMethod { cash, card, onlineTransfer };

struct OrderPaymentMethodTraits {
  static constexpr const char* enumName = "OrderPaymentMethod";
  static constexpr std::array<EnumEntry<OrderPaymentMethod>, 3> entries{{
      {OrderPaymentMethod::cash, "cash", "cash"},
      {OrderPaymentMethod::card, "card", "card"},
      {OrderPaymentMethod::onlineTransfer, "online_transfer", "onlineTransfer"},
  }};
};
using OrderPaymentMethodCodec = EnumCodec<OrderPaymentMethod, OrderPaymentMethodTraits>;

inline QString wireValue(OrderPaymentMethod value) { return OrderPaymentMethodCodec::wireValue(value); }
inline QString enumText(OrderPaymentMethod value) { return OrderPaymentMethodCodec::text(value); }

}  // namespace velto

namespace velto::json {
template <>
struct Codec<OrderPaymentMethod> : OrderPaymentMethodCodec {};
}  // namespace velto::json
