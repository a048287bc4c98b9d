#pragma once

#include "blocs/inventory_bloc/inventory_bloc.h"
#include "blocs/ledger_bloc/ledger_event.h"
#include "blocs/ledger_bloc/ledger_state.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// One stock item's ledger, newest row first.
class LedgerBloc : public InventoryBloc<LedgerEvent, LedgerState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load the ledger details. Please try again.");

  explicit LedgerBloc(InventoryRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchLedger(FetchLedger event);
};

}  // namespace velto
