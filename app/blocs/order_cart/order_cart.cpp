/*
 * Each call goes straight to the cart repository it refers to and keeps no copy here, so whoever
 * shares that repository sees the same snapshot.
 */
#include "blocs/order_cart/order_cart.h"

#include "repositories/cart_repo/cart_repo.h"

namespace velto {

std::optional<CartSnapshotModel> OrderCart::current() const { return m_cart.currentSnapshot; }

void OrderCart::setCurrent(CartSnapshotModel snapshot) { m_cart.currentSnapshot = std::move(snapshot); }

void OrderCart::clearCurrent() { m_cart.clearCurrentSnapshot(); }

QCoro::Task<> OrderCart::clearPending() { return m_cart.clearPendingCartSnapshot(); }

}  // namespace velto
