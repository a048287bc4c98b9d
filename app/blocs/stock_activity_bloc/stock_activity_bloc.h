#pragma once

#include "blocs/stock_activity_bloc/stock_activity_event.h"
#include "blocs/stock_activity_bloc/stock_activity_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// One purchase or closing batch in full.
class StockActivityBloc : public Bloc<StockActivityEvent, StockActivityState> {
 public:
  static inline const QString kNotFound = QStringLiteral("Activity not found");
  static inline const QString kUnsupported = QStringLiteral("Unsupported activity type");
  static inline const QString kFetchFailed = QStringLiteral("Unable to load stock activity. Please try again.");

  explicit StockActivityBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset();

 private:
  QCoro::Task<> onFetchActivity(FetchActivity event);

  InventoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
