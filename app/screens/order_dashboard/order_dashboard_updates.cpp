/*
 * Keeps the order list current and reacts to changes around the screen. Two conditions gate the
 * poll timer, being online and having a visible window, and each has a handler that records its
 * new state before starting or stopping the timer. Work that waits is written as coroutines on the
 * screen's own thread; each takes a guard from the shared await scope first and tests it after a
 * wait before touching members again. Opening an order or regaining the connection ends in a new
 * fetch, while a window coming back goes through the guarded refresh.
 */
#include "screens/order_dashboard/order_dashboard_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/notification_bloc/notification_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/connectivity_service.h"
#include "core/services/notification_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_service.h"
#include "core/utils/detach.h"
#include "screens/order_dashboard/widgets/order_board_views.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/shell_sources.h"
#include "widgets/silent_loading_bar.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace velto {

// Refreshing, polling and following the connection; the add button and the window's events.

QCoro::Task<> OrderDashboardScreen::refresh() {
  const AwaitGuard guard = m_awaits.guard();
  // A refresh already under way, or a first load still in the loading state, makes this call a
  // no-op, so overlapping triggers do not queue several fetches.
  if (m_refreshing || !m_orders || std::holds_alternative<OrderLoading>(m_orders->state())) {
    co_return;
  }
  const std::optional<qint64> branch = selectedBranchId();
  if (!branch) {
    co_return;
  }
  m_refreshing = true;
  // The wait loop uses this local copy, which lives in the coroutine frame, because the member is
  // gone if the screen is destroyed during a wait. It turns null when the bloc is deleted, which
  // ends the loop.
  QPointer<OrderBloc> orders = m_orders;
  orders->add(FetchOrders{*branch});
  // Wait for a list that is no longer refreshing, or an error: the refreshing copy emitted at the
  // start of the fetch does not end the wait.
  while (orders) {
    // Read again on each pass, since a state change may replace the value an earlier reference
    // pointed into.
    const auto& state = orders->state();
    if (std::holds_alternative<OrderError>(state)) {
      break;
    }
    if (const auto* loaded = std::get_if<OrderLoaded>(&state); loaded && !loaded->isRefreshing) {
      break;
    }
    co_await qCoro(orders.data(), &BlocBase::stateChanged);
  }
  if (guard) {
    m_refreshing = false;
  }
}

void OrderDashboardScreen::startPolling() {
  // Callers need not check the other condition: coming online with a minimised window, or
  // restoring the window while offline, leaves the timer stopped.
  if (!m_online || m_windowHidden) {
    return;
  }
  m_poll->start(m_pollInterval);
}

void OrderDashboardScreen::stopPolling() {
  if (m_poll) {
    m_poll->stop();
  }
}

QCoro::Task<> OrderDashboardScreen::handleConnectivityChanged(bool online) {
  const AwaitGuard guard = m_awaits.guard();
  // The service repeats its answer on every check; only a change of state is acted on.
  if (online == m_online) {
    co_return;
  }
  try {
    // Must be set before startPolling(), which returns early while this is still false.
    m_online = online;
    render();
    if (!online) {
      stopPolling();
      co_return;
    }
    startPolling();
    if (m_sync) {
      // The fetch below waits until the sync queue has been processed. An exception from here
      // lands in the catch, which skips that fetch but leaves polling running.
      co_await m_sync->processQueue();
    }
    if (guard) {
      render();
      fetchOrders();
    }
  } catch (const std::exception& error) {
    qCWarning(lcOrders) << "[CONNECTIVITY] OrderDashboard handler error: " << error.what();
  }
}

QCoro::Task<> OrderDashboardScreen::initPaymentPending() {
  const AwaitGuard guard = m_awaits.guard();
  if (!m_context.providers.contains<StorageService>()) {
    co_return;
  }
  const std::optional<bool> stored = co_await m_context.providers.read<StorageService>().getShowPaymentPending();
  // With nothing stored the current value stays, and an equal value skips the needless refilter.
  if (guard && stored && *stored != m_showPaymentPending) {
    m_showPaymentPending = *stored;
    refilter();
  }
}

QCoro::Task<> OrderDashboardScreen::openOrder(OrderModel order) {
  const AwaitGuard guard = m_awaits.guard();
  // The order was taken by value, so it stays valid however long the details page is open. The
  // page's result is ignored: orders are fetched again whichever way it closes.
  co_await m_context.router.pushForResult(QStringLiteral("/order-details"), std::any(order));
  if (guard) {
    fetchOrders();
  }
}

QCoro::Task<> OrderDashboardScreen::onAddOrder() {
  const AwaitGuard guard = m_awaits.guard();
  const ProductSetupLoaded* setup = m_setup ? std::get_if<ProductSetupLoaded>(&m_setup->state()) : nullptr;
  // Reachable from an enabled button, because updateAddButton() also enables it when the setup
  // ended in an error.
  if (!setup || setup->orderTypes.isEmpty()) {
    CustomSnackbar::show(this, QStringLiteral("No order types available"), SnackbarType::error);
    co_return;
  }
  // Copied out of the bloc's state, which may be replaced while a dialog or page is awaited below.
  const OrderTypeModel type = setup->orderTypes.first();
  const bool mart = m_branches && m_branches->isMart();
  if (!mart && type.name.toLower().contains(QStringLiteral("dine in")) && m_properties) {
    // Only a loaded, empty list stops the order. If the tables are still loading or failed to
    // load, the add page opens as usual.
    if (const auto* tables = std::get_if<PropertyLoaded>(&m_properties->state());
        tables && tables->properties.isEmpty()) {
      AppConfirmDialog::Options options;
      options.title = QStringLiteral("No Tables Found");
      options.message = QStringLiteral(
          "You need to add tables to your branch before you can create a Dine In order. Would you like to go to "
          "properties to add them?");
      options.confirmText = QStringLiteral("Add Tables");
      const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
      // A dialog closed without an answer counts as a refusal.
      if (guard && answer.value_or(false)) {
        m_context.router.push(QStringLiteral("/properties"));
      }
      co_return;
    }
  }
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/add-order"), std::any(type));
  if (!guard) {
    co_return;
  }
  // The pointer form of any_cast gives null for an empty result or another type instead of
  // throwing, so only an explicit true scrolls the board.
  if (const bool* created = std::any_cast<bool>(&result); created && *created) {
    // Put the Confirmed column at the left edge (the third when the pending columns are shown).
    QTimer::singleShot(300, this, [this] { m_board->scrollToColumn(m_showPaymentPending ? 2 : 0); });
  }
}

void OrderDashboardScreen::updateAddButton() {
  const bool answered = m_setup && (std::holds_alternative<ProductSetupLoaded>(m_setup->state()) ||
                                    std::holds_alternative<ProductSetupError>(m_setup->state()));
  if (!answered) {
    m_addButton->setOnPressed({});
    return;
  }
  // The handler is installed only if the button is not yet interactive, so repeated state changes
  // do not set it again.
  if (!m_addButton->isInteractive()) {
    m_addButton->setOnPressed([this] { detach(onAddOrder(), QStringLiteral("OrderDashboardScreen.add")); });
  }
}

void OrderDashboardScreen::placeAddButton() {
  // Show and resize events can arrive before the button exists.
  if (!m_addButton || !m_addButton->parentWidget()) {
    return;
  }
  QWidget* page = m_addButton->parentWidget();
  // Keeps a 24 pixel margin at the bottom right: a 160 by 48 button on a 1000 by 700 page goes to
  // x 816, y 628.
  m_addButton->move(page->width() - m_addButton->width() - 24, page->height() - m_addButton->height() - 24);
  m_addButton->raise();
  m_setupOverlay->setGeometry(page->rect());
}

void OrderDashboardScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAddButton();
}

void OrderDashboardScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeAddButton();
  // The top-level window can differ between shows if the screen was reparented, so the filter
  // moves from the old window to the new one.
  if (window() != m_watchedWindow) {
    if (m_watchedWindow) {
      m_watchedWindow->removeEventFilter(this);
    }
    m_watchedWindow = window();
    m_watchedWindow->installEventFilter(this);
  }
}

bool OrderDashboardScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_watchedWindow) {
    switch (event->type()) {
      case QEvent::WindowStateChange:
      case QEvent::Hide:
      case QEvent::Show:
        // Checked after the event has been applied to the window.
        QTimer::singleShot(0, this, &OrderDashboardScreen::windowVisibilityChanged);
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void OrderDashboardScreen::windowVisibilityChanged() {
  if (!m_watchedWindow) {
    return;
  }
  // Only a hidden or minimised window pauses polling; losing the keyboard focus does not.
  const bool hidden = !m_watchedWindow->isVisible() || m_watchedWindow->isMinimized();
  // One minimise or restore can send several of the watched events; only the first that changes
  // the answer goes further.
  if (hidden == m_windowHidden) {
    return;
  }
  m_windowHidden = hidden;
  if (hidden) {
    stopPolling();
  } else {
    // Refreshes at once, since the restarted timer first fires after a full interval, 60 seconds
    // by default.
    detach(refresh(), QStringLiteral("OrderDashboardScreen.resume"));
    startPolling();
  }
}

}  // namespace velto
