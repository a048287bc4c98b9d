/*
 * Keeps the order list of one branch current from two sources: fetches, which replace the whole
 * list, and a live stream, whose orders come back as OrderUpdated events and are merged one at a
 * time. A fetch ends the old subscription before it asks the repository, and opens a new one only
 * after its loaded state is out. Since a fetch suspends several times, it checks its guard after
 * each wait, before it touches the state or the subscription.
 */
#include "blocs/order_bloc/order_bloc.h"

#include "blocs/marker_states.h"
#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/order_repo/order_repo.h"

#include <algorithm>

namespace velto {

QString toString(const OrderEvent& event) {
  return std::visit(
      [](const auto& e) -> QString {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, FetchOrders>) {
          return QStringLiteral("OrderEvent.fetch(branchId: %1)").arg(e.branchId);
        } else {
          return QStringLiteral("OrderEvent.orderUpdated(order: %1)").arg(e.order.toString());
        }
      },
      event);
}

// Hashes the printed text, so two fetches of branch 3 both hash "OrderEvent.fetch(branchId: 3)".
// Whatever toString leaves out does not influence the hash.
size_t qHash(const OrderEvent& event, size_t seed) { return qHash(toString(event), seed); }

QString toString(const OrderState& state) {
  return familyText(state, [](const OrderLoaded& s) {
    return QStringLiteral(
               "OrderState.loaded(orders: %1, orderOverview: %2, salesOverview: %3, isRefreshing: %4, "
               "selectedOrderTypeIds: %5, selectedTableIds: %6, branchId: %7)")
        .arg(json::show(s.orders), json::show(s.orderOverview), json::show(s.salesOverview), json::show(s.isRefreshing),
             json::show(s.selectedOrderTypeIds), json::show(s.selectedTableIds))
        .arg(s.branchId);
  });
}

size_t qHash(const OrderState& state, size_t seed) { return qHash(toString(state), seed); }

OrderBloc::OrderBloc(OrderRepo& repo, SocketService& socket, QObject* parent)
    : Bloc(OrderInitial{}, parent), m_repo(repo), m_socket(socket) {
  on<FetchOrders>(&OrderBloc::onFetch);
  on<OrderUpdated>(&OrderBloc::onOrderUpdated);
}

OrderBloc::~OrderBloc() { dropLiveUpdates(); }

// Both steps are needed: dropping ends the present subscription, and renewing stops a pending
// fetch at its guard, which would otherwise subscribe again later.
void OrderBloc::close() {
  m_awaits.renew();
  dropLiveUpdates();
}

bool OrderBloc::hasLiveUpdates() const { return m_updates && m_updates->isActive(); }

void OrderBloc::dropLiveUpdates() {
  if (m_updates) {
    m_updates->cancel();
    m_updates.reset();
  }
}

QCoro::Task<> OrderBloc::onFetch(FetchOrders event) {
  // Only the newest fetch counts: every older one drops its result.
  const AwaitGuard guard = m_awaits.newest();

  // A copy, not a reference: `held` is read again in the catch block, after waits during which the
  // bloc's own state has been replaced.
  const OrderState start = state();
  const auto* held = std::get_if<OrderLoaded>(&start);
  QList<qint64> typeIds;
  QList<qint64> tableIds;
  // Only a refresh of the same branch carries the selected order types and tables over; they stay
  // empty for another branch, where those ids need not apply.
  if (held && m_lastBranchId == event.branchId) {
    typeIds = held->selectedOrderTypeIds;
    tableIds = held->selectedTableIds;
    emit(held->copyWith(std::nullopt, true));
  } else {
    emit(OrderLoading{});
    QCoro::Task<> pause = Clock::current().sleep(std::chrono::milliseconds(300));
    co_await std::move(pause);
    // A fetch superseded during the pause must stop here, before it overwrites the newer fetch's
    // branch or cancels its subscription.
    if (!guard) {
      co_return;
    }
  }
  m_lastBranchId = event.branchId;
  // The subscription of the previous fetch ends here; a successful fetch makes the next one.
  dropLiveUpdates();

  try {
    // The orders and the two overviews are asked for together; the board waits for the slowest
    // of the three instead of their sum. An overview that fails answers nothing.
    QCoro::Task<QList<OrderModel>> read = m_repo.getOrdersByBranch(event.branchId);
    QCoro::Task<std::optional<OrderOverviewModel>> orderOverviewRead = m_repo.getOrderOverview(event.branchId);
    QCoro::Task<std::optional<SalesOverviewModel>> salesOverviewRead = m_repo.getSalesOverview(event.branchId);
    // Awaiting starts only once all three requests exist. With answers after 200, 300 and 100 ms,
    // the loaded state comes after about 300 ms, not 600.
    QList<OrderModel> orders = co_await std::move(read);
    if (!guard) {
      co_return;
    }
    std::optional<OrderOverviewModel> orderOverview = co_await std::move(orderOverviewRead);
    if (!guard) {
      co_return;
    }
    std::optional<SalesOverviewModel> salesOverview = co_await std::move(salesOverviewRead);
    if (!guard) {
      co_return;
    }
    emit(OrderLoaded{std::move(orders), std::move(orderOverview), std::move(salesOverview), false, typeIds, tableIds,
                     event.branchId});

    dropLiveUpdates();
    // Subscribing follows the emission because onOrderUpdated ignores an order unless a loaded
    // state of its branch is current.
    std::unique_ptr<BranchOrderStream> stream = m_repo.branchUpdates(event.branchId, m_socket);
    connect(stream.get(), &BranchOrderStream::order, this,
            [this](const OrderModel& order) { add(OrderUpdated{order}); });
    // Unreadable updates on the stream are dropped.
    m_updates = std::move(stream);
  } catch (const std::exception& error) {
    if (!guard) {
      co_return;
    }
    // Compares with the held list's own branch, because m_lastBranchId already equals
    // event.branchId by now. If branch 3 was held and the fetch of 4 fails, the error is shown,
    // not the orders of 3.
    if (held && held->branchId == event.branchId) {
      emit(held->copyWith(std::nullopt, false));
    } else {
      emit(OrderError{ErrorHandler::formatError(error, kFetchFailed)});
    }
  }
}

QCoro::Task<> OrderBloc::onOrderUpdated(OrderUpdated event) {
  const auto* loaded = std::get_if<OrderLoaded>(&state());
  if (!loaded || event.order.branchId != loaded->branchId) {
    co_return;
  }
  QList<OrderModel> orders = loaded->orders;
  const auto found =
      std::find_if(orders.begin(), orders.end(), [&](const OrderModel& order) { return order.id == event.order.id; });
  // A known order is replaced where it stands and an unknown one goes to the front: with ids 7, 5
  // an update of 5 keeps the order 7, 5, and a new 9 gives 9, 7, 5.
  if (found == orders.end()) {
    orders.prepend(event.order);
  } else {
    *found = event.order;
  }
  // `loaded` may point into the live state here, since no co_await lies between reading it and
  // this emission.
  emit(loaded->copyWith(std::move(orders)));
  co_return;
}

}  // namespace velto
