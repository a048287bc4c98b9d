/*
 * Loads one stock item's detail by running three repository requests side by side and merging
 * their answers into a single loaded state. A newer fetch takes over from an older one, whose
 * result or error is then discarded. Errors are held back until all three tasks have been awaited,
 * and the holder then emits either the full detail or one failure message, never a partial detail.
 */
#include "blocs/stock_detail_bloc/stock_detail_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <qcoro/qcorotask.h>
#include <QPointer>

namespace velto {

StockDetailBloc::StockDetailBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<FetchStockDetail>(&StockDetailBloc::onFetch);
}

QCoro::Task<> StockDetailBloc::onFetch(FetchStockDetail event) {
  // The stock asked for last: an older fetch (another stock's) answering later shows nothing.
  const AwaitGuard guard = m_awaits.newest();
  try {
    emit(StockDetailLoading{});
    // The three requests run at once; the first failure fails the detail, once all have ended.
    QCoro::Task<QList<StockConversionModel>> conversionsTask =
        m_repo.getStockConversions(event.branchId, event.stockId);
    QCoro::Task<QList<MeasurementUnitModel>> unitsTask = m_repo.getMeasurementUnits();
    QCoro::Task<InventoryPage<StockUsageItemModel>> usageTask =
        m_repo.getStockUsageItems(event.branchId, event.stockId, event.fromDate, event.toDate);
    // Keeps the first error in await order, not in time: if the units and the usage both fail, the
    // units' error is the one reported.
    std::exception_ptr failure;
    QList<StockConversionModel> conversions;
    QList<MeasurementUnitModel> units;
    InventoryPage<StockUsageItemModel> usage;
    try {
      conversions = co_await std::move(conversionsTask);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    try {
      units = co_await std::move(unitsTask);
    } catch (const std::exception&) {
      failure = failure ? failure : std::current_exception();
    }
    try {
      usage = co_await std::move(usageTask);
    } catch (const std::exception&) {
      failure = failure ? failure : std::current_exception();
    }
    // Checked once after the last await and before any result is emitted, since a newer fetch may
    // have started during any of the three waits.
    if (!guard) {
      co_return;
    }
    if (failure) {
      std::rethrow_exception(failure);
    }
    QMap<qint64, QString> unitNames;
    for (const MeasurementUnitModel& unit : units) {
      // A unit without a name still gets an entry, with empty text; a repeated id keeps the later
      // name.
      unitNames.insert(unit.id, unit.name.value_or(QString()));
    }
    QMap<QString, double> dailyUsage;
    for (const StockUsageItemModel& row : usage.items) {
      // A date's first row starts from 0.0, so rows of 2.0 and 1.5 on one date give 3.5. Rows
      // without a date add up under the empty key, and a missing value counts as 0.
      dailyUsage[row.closingDate.value_or(QString())] += row.value.value_or(0.0);
    }
    emit(StockDetailLoaded{conversions, unitNames, dailyUsage});
  } catch (const std::exception& error) {
    // Tested again because an error thrown while starting the requests gets here without passing
    // the check above.
    if (guard) {
      emit(StockDetailFailure{ErrorHandler::formatError(error, kFetchFailed)});
    }
  }
}

}  // namespace velto
