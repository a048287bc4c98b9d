#pragma once

#include "blocs/stock_mutation_bloc/stock_mutation_event.h"
#include "blocs/stock_mutation_bloc/stock_mutation_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// Adds and deletes stock items; the last outcome stays the state until the next command.
class StockMutationBloc : public Bloc<StockMutationEvent, StockMutationState> {
 public:
  static inline const QString kAdded = QStringLiteral("Stock added successfully");
  static inline const QString kDeleted = QStringLiteral("Stock deleted successfully");
  static inline const QString kAddFailed = QStringLiteral("Failed to add stock");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete stock");

  explicit StockMutationBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset();

 private:
  QCoro::Task<> onAddStock(AddStockMutation event);
  QCoro::Task<> onDeleteStock(DeleteStockMutation event);

  InventoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
