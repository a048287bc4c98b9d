/*
 * Declares the holder for adding and deleting stock items, together with the texts its outcomes
 * show. Callers send events through add(), which picks one of the private handlers by the event's
 * type.
 */
#pragma once

#include "blocs/inventory_bloc/inventory_bloc.h"
#include "blocs/stock_mutation_bloc/stock_mutation_event.h"
#include "blocs/stock_mutation_bloc/stock_mutation_state.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// Adds and deletes stock items; the last outcome stays the state until the next command.
class StockMutationBloc : public InventoryBloc<StockMutationEvent, StockMutationState> {
 public:
  static inline const QString kAdded = QStringLiteral("Stock added successfully");
  static inline const QString kDeleted = QStringLiteral("Stock deleted successfully");
  static inline const QString kAddFailed = QStringLiteral("Failed to add stock");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete stock");

  explicit StockMutationBloc(InventoryRepo& repo, QObject* parent = nullptr);

 private:
  // The handlers take their event by value because a coroutine may resume after the caller's own
  // event is gone.
  QCoro::Task<> onAddStock(AddStockMutation event);
  QCoro::Task<> onDeleteStock(DeleteStockMutation event);
};

}  // namespace velto
