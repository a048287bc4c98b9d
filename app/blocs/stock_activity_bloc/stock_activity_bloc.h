/*
 * Declares the holder that loads a batch by branch, type and id; the repository reference and the
 * await guards it uses come from InventoryBloc.
 */
#pragma once

#include "blocs/inventory_bloc/inventory_bloc.h"
#include "blocs/stock_activity_bloc/stock_activity_event.h"
#include "blocs/stock_activity_bloc/stock_activity_state.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// One purchase or closing batch in full.
class StockActivityBloc : public InventoryBloc<StockActivityEvent, StockActivityState> {
 public:
  // Used when the repository answers without an object; a thrown error is formatted with
  // kFetchFailed instead.
  static inline const QString kNotFound = QStringLiteral("Activity not found");
  static inline const QString kUnsupported = QStringLiteral("Unsupported activity type");
  static inline const QString kFetchFailed = QStringLiteral("Unable to load stock activity. Please try again.");

  explicit StockActivityBloc(InventoryRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchActivity(FetchActivity event);
};

}  // namespace velto
