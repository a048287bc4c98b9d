#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QObject>

#include <optional>

namespace velto {

class StorageService;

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

// The cart snapshot kept in the secure entry "pendingCartSnapshot", with the in-memory snapshot
// held here.
class StoredPosCartStore : public PosCartStore {
 public:
  explicit StoredPosCartStore(StorageService& storage) : m_storage(storage) {}

  QCoro::Task<std::optional<QJsonObject>> pendingSnapshot() override;
  QCoro::Task<> saveCurrentIfAny() override;
  QCoro::Task<> clearPending() override;
  std::optional<QJsonObject> current() const override { return m_current; }
  void setCurrent(std::optional<QJsonObject> snapshot) override { m_current = std::move(snapshot); }

 private:
  StorageService& m_storage;
  std::optional<QJsonObject> m_current;
};

}  // namespace velto
