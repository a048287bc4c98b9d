#pragma once

#include "models/cart_snapshot_model/cart_snapshot_model.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace velto {

class CartRepository;

// The cart of the order being taken, as the add-order and checkout screens see the cart store: the
// in-memory snapshot the add-order screen mirrors its input into and starts from, and the stored
// copy a POS staff change leaves behind. One for the whole process, over the one cart store.
class OrderCart {
 public:
  explicit OrderCart(CartRepository& cart) : m_cart(cart) {}

  std::optional<CartSnapshotModel> current() const;
  void setCurrent(CartSnapshotModel snapshot);
  // Forgets the in-memory snapshot; the stored copy stays.
  void clearCurrent();
  // Deletes the stored copy (awaited); the in-memory snapshot stays.
  QCoro::Task<> clearPending();

 private:
  CartRepository& m_cart;
};

}  // namespace velto
