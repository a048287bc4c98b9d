#pragma once

#include "core/utils/await_guard.h"
#include "models/order_model/order_model.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;

namespace velto {

struct AppContext;
class BranchBloc;
class ByTableDashboardView;
class ConnectivityBanner;
class ConnectivityService;
class ListPage;
class OrderBloc;
class OrderStatusBoard;
class PrimaryButton;
class PropertyBloc;
class ProductSetupBloc;
class SilentLoadingBar;
class SyncService;

// "/orders": the counter's working screen. It watches the current branch (sending users without one
// elsewhere), loads what a branch needs, keeps today's orders fresh by polling while online and
// the window is shown, and shows them by status or by table with search and filters.
class OrderDashboardScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Orders");
  static constexpr int kPollIntervalMs = 60'000;

  explicit OrderDashboardScreen(AppContext& context, QWidget* parent = nullptr);
  ~OrderDashboardScreen() override;

  QString branchText() const;
  // Tests shorten the poll period; a running timer restarts with it.
  void setPollInterval(int milliseconds);
  bool isPolling() const;
  bool isOnline() const { return m_online; }
  int currentTab() const;
  void setCurrentTab(int index);
  bool showPaymentPending() const { return m_showPaymentPending; }
  QList<OrderModel> filteredOrders() const { return m_filtered; }
  OrderStatusBoard* statusBoard() const { return m_board; }
  ByTableDashboardView* tableView() const { return m_tables; }
  ConnectivityBanner* banner() const { return m_banner; }
  QLineEdit* searchField() const { return m_search; }
  PrimaryButton* addButton() const { return m_addButton; }
  void setOrderTypeFilter(QList<qint64> ids);
  void setTableFilter(QList<qint64> ids);
  // One guarded refresh; completes when the list is no longer refreshing (or failed).
  QCoro::Task<> refresh();

  // The tab shown by the next dashboard of this process.
  static int rememberedTab();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildDashboard();
  void follow();
  void render();
  void refilter();
  void startPolling();
  void stopPolling();
  void windowVisibilityChanged();
  QCoro::Task<> handleConnectivityChanged(bool online);
  QCoro::Task<> initPaymentPending();
  QCoro::Task<> openOrder(OrderModel order);
  QCoro::Task<> openTypeSheet();
  QCoro::Task<> openTableSheet();
  QCoro::Task<> onAddOrder();
  void fetchOrders();
  std::optional<qint64> selectedBranchId() const;
  void updateFilterLabels();
  void updatePendingBadge(int count);
  void placeAddButton();
  void updateAddButton();

  AppContext& m_context;
  QPointer<BranchBloc> m_branches;
  QPointer<OrderBloc> m_orders;
  QPointer<PropertyBloc> m_properties;
  QPointer<ProductSetupBloc> m_setup;
  QPointer<ConnectivityService> m_connectivity;
  QPointer<SyncService> m_sync;

  ListPage* m_frame = nullptr;
  QLabel* m_branch = nullptr;
  QLabel* m_branchError = nullptr;
  QLabel* m_posChip = nullptr;
  QTabBar* m_tabBar = nullptr;
  SilentLoadingBar* m_loadingBar = nullptr;
  ConnectivityBanner* m_banner = nullptr;
  QLineEdit* m_search = nullptr;
  ListPage* m_content = nullptr;  // error view or the two tabs
  QStackedWidget* m_tabs = nullptr;
  QLabel* m_orderError = nullptr;
  OrderStatusBoard* m_board = nullptr;
  ByTableDashboardView* m_tables = nullptr;
  QToolButton* m_pendingToggle = nullptr;
  QLabel* m_pendingBadge = nullptr;
  QPushButton* m_typeBox = nullptr;
  QPushButton* m_tableBox = nullptr;
  PrimaryButton* m_addButton = nullptr;
  QWidget* m_setupOverlay = nullptr;
  QTimer* m_poll = nullptr;

  std::optional<qint64> m_lastBranchId;
  QList<qint64> m_typeFilter;
  QList<qint64> m_tableFilter;
  QList<OrderModel> m_filtered;
  bool m_online = true;
  bool m_refreshing = false;
  bool m_showPaymentPending = false;
  bool m_left = false;
  bool m_windowHidden = false;
  bool m_promotionConsidered = false;
  int m_pollInterval = kPollIntervalMs;
  QPointer<QWidget> m_watchedWindow;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
