#pragma once

#include "blocs/bill_history_bloc/bill_history_event.h"
#include "blocs/bill_history_bloc/bill_history_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "models/bill_model/bill_model.h"

#include <optional>

namespace velto {

class BillingRepo;

// The branch's bills, page by page, for bill history; one for the whole application. Only the answer
// to the newest FetchBills sets the state: an answer to an earlier filter (or an earlier page) that
// arrives after a newer request is dropped, so the rows shown always belong to the filter asked for
// last. Clearing also drops every answer still on its way.
class BillHistoryBloc : public Bloc<BillHistoryEvent, BillHistoryState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load your bill history. Please try again.");
  static constexpr qint64 kDefaultPageSize = 20;

  explicit BillHistoryBloc(BillingRepo& repo, QObject* parent = nullptr);

  // One whole bill for the preview (none when the server has none); failures pass through. The state
  // is not touched.
  QCoro::Task<std::optional<BillModel>> getBill(qint64 id);

 private:
  QCoro::Task<> onFetchBills(FetchBills event);
  QCoro::Task<> onClear(ClearBillHistory event);

  BillingRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
