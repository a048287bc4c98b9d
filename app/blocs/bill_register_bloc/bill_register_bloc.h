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
#include <variant>

namespace velto {

// The list of a bill register (sales invoices, sales returns): the branch's bills for one filter.
// Each fetch replaces the rows; only the answer to the newest fetch is published (an older answer
// that arrives later is dropped), so the rows always belong to the filter last asked for. Clearing
// drops a fetch under way too. The events are, in this order, the fetch ({branchId, input}) and the
// clearing; the states the initial one, loading ({rows, input}), success ({rows, input,
// hasReachedMax}) and error ({message, rows, input, branchNotFound}).
template <typename Event, typename State, typename Repo>
class BillRegisterBloc : public Bloc<Event, State> {
  using Fetch = std::variant_alternative_t<0, Event>;
  using Clear = std::variant_alternative_t<1, Event>;
  using Initial = std::variant_alternative_t<0, State>;
  using Loading = std::variant_alternative_t<1, State>;
  using Success = std::variant_alternative_t<2, State>;
  using Error = std::variant_alternative_t<3, State>;

 protected:
  // The repository's list call, and the rows of a success.
  using ListCall = QCoro::Task<QList<BillSummaryModel>> (Repo::*)(qint64 branchId, GetBillsInput input);
  using Rows = QList<BillSummaryModel> Success::*;

  BillRegisterBloc(Repo& repo, ListCall list, Rows rows, const QString& fetchFailed, QObject* parent)
      : Bloc<Event, State>(Initial{}, parent), m_repo(repo), m_list(list), m_rows(rows), m_fetchFailed(fetchFailed) {
    this->on(&BillRegisterBloc::onFetch);
    this->on(&BillRegisterBloc::onClear);
  }

 private:
  QCoro::Task<> onFetch(Fetch event) {
    const AwaitGuard guard = m_awaits.newest();  // a newer fetch makes this one moot
    QList<BillSummaryModel> previous;
    if (const auto* success = std::get_if<Success>(&this->state())) {
      previous = success->*m_rows;
    }
    this->emit(Loading{previous, event.input});
    auto read = [this, event] { return list(event.branchId, event.input); };
    auto loaded = [this, input = event.input](QList<BillSummaryModel> rows) {
      const bool reachedMax = !input.perPage || rows.size() < *input.perPage;
      this->emit(Success{std::move(rows), input, reachedMax});
    };
    auto failed = [this, previous, input = event.input](const std::exception_ptr& failure) {
      const bool branchNotFound = classifyError(failure).code == error_code::kBranchNotFound;
      this->emit(Error{ErrorHandler::formatError(failure, m_fetchFailed), previous, input, branchNotFound});
    };
    co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
  }

  QCoro::Task<QList<BillSummaryModel>> list(qint64 branchId, const GetBillsInput& input) {
    return (m_repo.*m_list)(branchId, input);
  }

  QCoro::Task<> onClear(Clear) {
    m_awaits.renew();
    this->emit(Initial{});
    co_return;
  }

  Repo& m_repo;
  ListCall m_list;
  Rows m_rows;
  const QString& m_fetchFailed;
  // Renewed by clearing; every fetch takes the newest guard: an earlier fetch drops its answer.
  AwaitScope m_awaits;
};

}  // namespace velto
