#pragma once

#include "models/order_payment_record_model/order_payment_record_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct OrderPaymentInitial {
  bool operator==(const OrderPaymentInitial&) const = default;
};

struct OrderPaymentLoading {
  bool operator==(const OrderPaymentLoading&) const = default;
};

// The payments of the order fetched last, in the repository's order. `successMessage` is set only
// on the state that reports a finished deletion or refund.
struct OrderPaymentLoaded {
  QList<OrderPaymentRecordModel> payments;
  std::optional<QString> successMessage;
  bool operator==(const OrderPaymentLoaded&) const = default;
};

struct OrderPaymentAddSuccess {
  QString message;
  bool operator==(const OrderPaymentAddSuccess&) const = default;
};

struct OrderPaymentError {
  QString message;
  bool operator==(const OrderPaymentError&) const = default;
};

using OrderPaymentState = std::variant<OrderPaymentInitial, OrderPaymentLoading, OrderPaymentLoaded,
                                       OrderPaymentAddSuccess, OrderPaymentError>;

// "OrderPaymentState.loaded(payments: [...], successMessage: ...)" and the like.
QString toString(const OrderPaymentState& state);
size_t qHash(const OrderPaymentState& state, size_t seed = 0);

// Pattern matching on a payment state: `loaded(payments, successMessage)` for a loaded state,
// `orElse()` for every other one.
struct OrderPaymentStatePatterns {
  template <typename Loaded, typename OrElse>
  static auto maybeWhen(const OrderPaymentState& state, Loaded loaded, OrElse orElse) {
    if (const auto* l = std::get_if<OrderPaymentLoaded>(&state)) {
      return loaded(l->payments, l->successMessage);
    }
    return orElse();
  }
};

}  // namespace velto
