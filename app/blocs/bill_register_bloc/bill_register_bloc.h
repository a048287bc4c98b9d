#pragma once

#include "core/bloc/bloc.h"
#include "core/utils/app_error.h"
#include "core/utils/await_guard.h"
#include "core/utils/error_handler.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"

#include <QList>
#include <QString>

#include <exception>

namespace velto {

// The list of a bill register (sales invoices, sales returns): the branch's bills for one filter.
// Each fetch replaces the rows; only the answer to the newest fetch is published (an older answer
// that arrives later is dropped), so the rows always belong to the filter last asked for. Clearing
// drops a fetch under way too. `Kind` names the register's types, texts and repository call:
//
//   using Repo, Event, State;
//   using Fetch, Clear;                       the events: {branchId, input, …}, {}
//   using Initial, Loading, Success, Error;   {}, {rows, input}, {rows, input, hasReachedMax},
//                                             {message, rows, input, branchNotFound}
//   static inline const QString kFetchFailed;
//   static QList<BillSummaryModel> rowsOf(const Success&);
//   static QCoro::Task<QList<BillSummaryModel>> fetch(Repo&, qint64 branchId, GetBillsInput input);
template <typename Kind>
class BillRegisterBloc : public Bloc<typename Kind::Event, typename Kind::State> {
 public:
  // A reference: bound before any dynamic initialisation, whatever the order of the inline texts.
  static constexpr const QString& kFetchFailed = Kind::kFetchFailed;

  explicit BillRegisterBloc(typename Kind::Repo& repo, QObject* parent = nullptr)
      : Bloc<typename Kind::Event, typename Kind::State>(typename Kind::Initial{}, parent), m_repo(repo) {
    this->on(&BillRegisterBloc::onFetch);
    this->on(&BillRegisterBloc::onClear);
  }

 private:
  QCoro::Task<> onFetch(typename Kind::Fetch event) {
    const AwaitGuard guard = m_awaits.newest();  // a newer fetch makes this one moot
    QList<BillSummaryModel> previous;
    if (const auto* success = std::get_if<typename Kind::Success>(&this->state())) {
      previous = Kind::rowsOf(*success);
    }
    this->emit(typename Kind::Loading{previous, event.input});
    try {
      const QList<BillSummaryModel> rows = co_await Kind::fetch(m_repo, event.branchId, event.input);
      if (!guard) {
        co_return;
      }
      const bool reachedMax = !event.input.perPage || rows.size() < *event.input.perPage;
      this->emit(typename Kind::Success{rows, event.input, reachedMax});
    } catch (const std::exception&) {
      if (!guard) {
        co_return;
      }
      const std::exception_ptr failure = std::current_exception();
      const bool branchNotFound = classifyError(failure).code == error_code::kBranchNotFound;
      this->emit(
          typename Kind::Error{ErrorHandler::formatError(failure, kFetchFailed), previous, event.input, branchNotFound});
    }
  }

  QCoro::Task<> onClear(typename Kind::Clear) {
    m_awaits.renew();
    this->emit(typename Kind::Initial{});
    co_return;
  }

  typename Kind::Repo& m_repo;
  // Renewed by clearing; every fetch takes the newest guard: an earlier fetch drops its answer.
  AwaitScope m_awaits;
};

}  // namespace velto
