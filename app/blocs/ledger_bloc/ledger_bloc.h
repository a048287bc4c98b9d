#pragma once

#include "blocs/ledger_bloc/ledger_event.h"
#include "blocs/ledger_bloc/ledger_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// One stock item's ledger, newest row first.
class LedgerBloc : public Bloc<LedgerEvent, LedgerState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load the ledger details. Please try again.");

  explicit LedgerBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset();

 private:
  QCoro::Task<> onFetchLedger(FetchLedger event);

  InventoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
