#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QObject>

#include <optional>

namespace velto {

class CartRepository;

// The unfinished cart that survives a change of staff member in POS mode, as the POS session and
// the staff log-in screen see it. A snapshot is the cart's JSON object ("items", "orderType",
// "customerName", "address", "phone", "selectedTables").
class PosCartStore {
 public:
  virtual ~PosCartStore() = default;

  // The stored snapshot, or none when nothing (or nothing readable) is stored.
  virtual QCoro::Task<std::optional<QJsonObject>> pendingSnapshot() = 0;
  // Stores the in-memory snapshot when it holds at least one line; otherwise does nothing.
  virtual QCoro::Task<> saveCurrentIfAny() = 0;
  // Deletes the stored snapshot (the in-memory one is kept).
  virtual QCoro::Task<> clearPending() = 0;
  // The in-memory snapshot the order page takes its cart from when it opens.
  virtual std::optional<QJsonObject> current() const = 0;
  virtual void setCurrent(std::optional<QJsonObject> snapshot) = 0;

  // A snapshot with at least one line.
  static bool hasItems(const std::optional<QJsonObject>& snapshot);
};

// The POS session's view of the one cart store of the process: the add-order screen and the POS
// session share the in-memory snapshot, and the stored copy lives under the secure entry
// "pendingCartSnapshot".
class StoredPosCartStore : public PosCartStore {
 public:
  explicit StoredPosCartStore(CartRepository& cart) : m_cart(cart) {}

  QCoro::Task<std::optional<QJsonObject>> pendingSnapshot() override;
  QCoro::Task<> saveCurrentIfAny() override;
  QCoro::Task<> clearPending() override;
  std::optional<QJsonObject> current() const override;
  // A snapshot that is not a readable cart leaves no in-memory snapshot.
  void setCurrent(std::optional<QJsonObject> snapshot) override;

 private:
  CartRepository& m_cart;
};

}  // namespace velto
