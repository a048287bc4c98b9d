#include "blocs/order_history_bloc/order_history_bloc.h"

#include "core/json/json_fields.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/order_repo/order_repo.h"

#include <QPointer>

namespace velto {

QString toString(const OrderHistoryEvent& event) {
  const auto& e = std::get<FetchOrderHistory>(event);
  return QStringLiteral("OrderHistoryEvent.fetch(branchId: %1, fromDate: %2, toDate: %3)")
      .arg(e.branchId)
      .arg(e.fromDate, e.toDate);
}

size_t qHash(const OrderHistoryEvent& event, size_t seed) { return qHash(toString(event), seed); }

QString toString(const OrderHistoryState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, OrderHistoryInitial>) {
          return QStringLiteral("OrderHistoryState.initial()");
        } else if constexpr (std::is_same_v<S, OrderHistoryLoading>) {
          return QStringLiteral("OrderHistoryState.loading()");
        } else if constexpr (std::is_same_v<S, OrderHistoryLoaded>) {
          return QStringLiteral("OrderHistoryState.loaded(orders: %1, isRefreshing: %2)")
              .arg(json::show(s.orders), json::show(s.isRefreshing));
        } else {
          return QStringLiteral("OrderHistoryState.error(message: %1)").arg(s.message);
        }
      },
      state);
}

size_t qHash(const OrderHistoryState& state, size_t seed) { return qHash(toString(state), seed); }

OrderHistoryBloc::OrderHistoryBloc(OrderRepo& repo, QObject* parent)
    : Bloc(OrderHistoryInitial{}, parent), m_repo(repo) {
  on<FetchOrderHistory>(&OrderHistoryBloc::onFetch);
}

QCoro::Task<> OrderHistoryBloc::onFetch(FetchOrderHistory event) {
  QPointer self(this);
  const quint64 generation = ++m_fetchGeneration;
  const auto current = [&] { return self && generation == m_fetchGeneration; };

  const OrderHistoryState start = state();
  const auto* held = std::get_if<OrderHistoryLoaded>(&start);
  if (held && m_lastBranchId == event.branchId) {
    emit(held->copyWith(true));
  } else {
    emit(OrderHistoryLoading{});
    QCoro::Task<> pause = Clock::current().sleep(std::chrono::milliseconds(300));
    co_await std::move(pause);
    if (!current()) {
      co_return;
    }
  }
  m_lastBranchId = event.branchId;
  try {
    QCoro::Task<QList<OrderModel>> read = m_repo.getOrderHistory(event.branchId, event.fromDate, event.toDate);
    QList<OrderModel> orders = co_await std::move(read);
    if (!current()) {
      co_return;
    }
    emit(OrderHistoryLoaded{std::move(orders), false});
  } catch (...) {
    if (current()) {
      emit(OrderHistoryError{ErrorHandler::formatError(std::current_exception(), kFetchFailed)});
    }
  }
}

}  // namespace velto
