#include "blocs/ledger_bloc/ledger_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

#include <algorithm>

namespace velto {

LedgerBloc::LedgerBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<FetchLedger>(&LedgerBloc::onFetchLedger);
}

QCoro::Task<> LedgerBloc::onFetchLedger(FetchLedger event) {
  // The ledger of the stock asked for last: an older fetch (another stock's) answering later shows nothing.
  const AwaitGuard guard = m_awaits.newest();
  emit(LedgerLoading{});
  auto read = [this, event] { return m_repo.getStockLedger(event.branchId, event.stockId); };
  auto loaded = [this](QList<StockLedgerItemModel> rows) {
    std::reverse(rows.begin(), rows.end());  // the server's last row first
    const std::optional<QString> unit = rows.isEmpty() ? std::nullopt : rows.first().unitAbbreviation;
    emit(LedgerLoaded{rows, unit});
  };
  auto failed = failureAs<LedgerFailure>(kFetchFailed);
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

}  // namespace velto
