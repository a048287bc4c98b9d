#pragma once

#include "blocs/marker_states.h"
#include "models/order_payment_record_model/order_payment_record_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

using OrderPaymentInitial = Marker<"OrderPaymentState.initial">;

// A request about the payments of the order `orderId` is under way.
struct OrderPaymentLoading {
  qint64 orderId = 0;
  bool operator==(const OrderPaymentLoading&) const = default;
};

// The payments of the order `orderId`, in the repository's order. `successMessage` is set only on
// the state that reports a finished deletion or refund.
struct OrderPaymentLoaded {
  QList<OrderPaymentRecordModel> payments;
  std::optional<QString> successMessage;
  qint64 orderId = 0;
  // Set when one payment of a running addition has just been recorded (not by a plain read).
  bool afterAdd = false;
  bool operator==(const OrderPaymentLoaded&) const = default;
};

// All entered payments of the order `orderId` were recorded.
struct OrderPaymentAddSuccess {
  QString message;
  qint64 orderId = 0;
  bool operator==(const OrderPaymentAddSuccess&) const = default;
};

// A request about the payments of the order `orderId` failed.
struct OrderPaymentError {
  QString message;
  qint64 orderId = 0;
  bool operator==(const OrderPaymentError&) const = default;
};

using OrderPaymentState = std::variant<OrderPaymentInitial, OrderPaymentLoading, OrderPaymentLoaded,
                                       OrderPaymentAddSuccess, OrderPaymentError>;

// "OrderPaymentState.loaded(payments: [...], successMessage: ..., orderId: ...)" and the like.
QString toString(const OrderPaymentState& state);
// The order a state is about: none for the initial state.
std::optional<qint64> orderIdOf(const OrderPaymentState& state);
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
