/*
 * Fetches one batch as JSON, brings its lines under a common key and builds the purchase or
 * closing model that the requested type calls for. A missing answer, an unknown type and an
 * exception each end in a failure with its own text.
 */
#include "blocs/stock_activity_bloc/stock_activity_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

StockActivityBloc::StockActivityBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<FetchActivity>(&StockActivityBloc::onFetchActivity);
}

QCoro::Task<> StockActivityBloc::onFetchActivity(FetchActivity event) {
  // The activity asked for last: an older fetch (another batch's) answering later shows nothing.
  const AwaitGuard guard = m_awaits.newest();
  emit(StockActivityLoading{});
  try {
    const std::optional<QJsonObject> answer = co_await m_repo.getStockActivity(event.branchId, event.type, event.id);
    if (!guard) {
      co_return;
    }
    if (!answer) {
      emit(StockActivityFailure{kNotFound});
      co_return;
    }
    // The two kinds of batch carry their lines under aliases; the records read them from "items".
    QJsonObject activity = *answer;
    if (activity.contains(QStringLiteral("inItems"))) {
      activity.insert(QStringLiteral("items"), activity.value(QStringLiteral("inItems")));
    }
    // This runs second, so closingItems wins if both aliases are present; with neither, an
    // existing "items" entry is left alone.
    if (activity.contains(QStringLiteral("closingItems"))) {
      activity.insert(QStringLiteral("items"), activity.value(QStringLiteral("closingItems")));
    }
    // Upper-casing makes the comparison ignore case, so "stock_in" reaches the purchase branch.
    const QString type = event.type.toUpper();
    if (type == QLatin1String("PURCHASE") || type == QLatin1String("STOCK_IN")) {
      emit(StockActivityLoadedPurchase{StockInBatchModel::fromJson(activity)});
    } else if (type == QLatin1String("CLOSING") || type == QLatin1String("STOCK_CLOSING")) {
      emit(StockActivityLoadedClosing{StockClosingBatchModel::fromJson(activity)});
    } else {
      emit(StockActivityFailure{kUnsupported});
    }
  } catch (const std::exception& error) {
    // An exception skips the check after the await, so the guard is tested again before emitting.
    if (guard) {
      emit(StockActivityFailure{ErrorHandler::formatError(error, kFetchFailed)});
    }
  }
}

}  // namespace velto
