/*
 * Runs the live order dashboard: it follows the selected branch, loads that branch's data and
 * shows its orders by status or by table. Two paths drive it. follow() reacts to BranchBloc,
 * leaves for another route or queues the fetches; render() reacts to the order, table and setup
 * blocs and ends in refilter(), which hands one filtered list to both views. Search text and
 * filters work on orders already held and fetch nothing. The outer ListPage shows the branch's
 * state, the inner one the orders' state. Blocs and services that may not be provided are
 * null-checked before use.
 */
#include "screens/order_dashboard/order_dashboard_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/notification_bloc/notification_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "core/bloc/optional_provider.h"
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
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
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

namespace {

// Kept outside the class so that the chosen tab survives when the screen is destroyed and built
// again; it starts at 0 with each run of the program.
int g_rememberedTab = 0;

// The decorative diagonal gradient behind the dashboard.
class GradientBackground : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Spans the corners of the current rectangle, so the gradient stretches with the widget on a
  // resize.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, AppTheme::onSelectedFill);
    gradient.setColorAt(1, AppTheme::primaryLight);
    painter.fillRect(rect(), gradient);
  }
};

// Zero gives the "none" text alone; otherwise the count picks the noun: 1 gives "1 type selected",
// 3 gives "3 types selected".
QString filterLabel(int count, const QString& none, const QString& one, const QString& many) {
  if (count == 0) {
    return none;
  }
  return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many) + QStringLiteral(" selected");
}

QPushButton* filterBox(QWidget* parent) {
  auto* box = new QPushButton(parent);
  box->setCursor(Qt::PointingHandCursor);
  box->setMinimumHeight(34);
  box->setProperty("role", QStringLiteral("filterBox"));
  a11y::activateOnEnter(box);
  return box;
}

// The grid sheet of the two filters: "Any …" first, one toggle per entry, Cancel/Apply, "Clear all".
class FilterSheet : public QWidget {
 public:
  // Edits a private copy of the selection, so the screen's filter is untouched until Apply returns
  // the result. An empty selection stands for "no restriction", which is what the "Any" entry
  // shows.
  FilterSheet(const QString& anyLabel, const QString& emptyText, QList<QPair<qint64, QString>> entries,
              QList<qint64> selection, QWidget* parent = nullptr)
      : QWidget(parent), m_working(std::move(selection)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    // With no entries there is nothing to toggle, and Apply returns the selection just as it was
    // passed in.
    if (entries.isEmpty()) {
      auto* empty = new QLabel(emptyText, this);
      empty->setAlignment(Qt::AlignCenter);
      column->addWidget(empty);
    } else {
      auto* grid = new QGridLayout();
      grid->setSpacing(10);
      // "Any" is told apart by its negative id, so real entries must have ids of zero or more. The
      // list was taken by value, so the caller's copy does not gain this entry.
      entries.prepend({-1, anyLabel});
      for (int i = 0; i < entries.size(); ++i) {
        auto* item = new QPushButton(entries[i].second, this);
        item->setCheckable(true);
        item->setMinimumSize(150, 48);
        item->setObjectName(QStringLiteral("grid_filter_item"));
        item->setProperty("role", QStringLiteral("filterOption"));
        a11y::activateOnEnter(item);
        const qint64 id = entries[i].first;
        m_items << qMakePair(id, item);
        // A checkable button has already flipped itself when clicked() arrives. sync() then sets
        // each button from m_working, so pressing "Any" while it is selected leaves it checked
        // instead of switching it off.
        connect(item, &QPushButton::clicked, this, [this, id] {
          if (id < 0) {
            m_working.clear();
          } else if (m_working.contains(id)) {
            m_working.removeAll(id);
          } else {
            m_working << id;
          }
          sync();
        });
        // Fills two columns row by row: index 3 lands in row 1, column 1.
        grid->addWidget(item, i / 2, i % 2);
      }
      column->addLayout(grid);
      sync();
    }
    column->addStretch(1);
    auto* footer = new QHBoxLayout();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    for (QPushButton* button : {cancel, apply}) {
      button->setMinimumHeight(40);
      a11y::activateOnEnter(button);
    }
    apply->setProperty("role", QStringLiteral("primaryAction"));
    footer->addWidget(cancel, 1);
    footer->addWidget(apply, 1);
    column->addLayout(footer);
    // Cancel closes without a value and Apply with a list, possibly an empty one; callers tell the
    // two apart. The modal sheet is looked up at the click, because this widget is built before it
    // is put into one.
    connect(cancel, &QPushButton::clicked, this, [this] { ModalSheet::of(this)->pop(); });
    connect(apply, &QPushButton::clicked, this, [this] { ModalSheet::of(this)->pop(QList<qint64>(m_working)); });
  }

 private:
  // The one place that turns m_working into button states, for the eye and for screen readers.
  // "Any" is selected exactly when nothing else is.
  void sync() {
    for (auto& [id, item] : m_items) {
      const bool selected = id < 0 ? m_working.isEmpty() : m_working.contains(id);
      item->setChecked(selected);
      a11y::setSelected(item, selected);
    }
  }
  QList<qint64> m_working;
  QList<QPair<qint64, QPushButton*>> m_items;
};

// Texts and lists are taken by value because the coroutine suspends while the sheet is open, and
// references to the caller's temporaries could dangle by then.
QCoro::Task<std::optional<QList<qint64>>> showFilterSheet(QWidget* context, QString title, QString anyLabel,
                                                          QString emptyText, QList<QPair<qint64, QString>> entries,
                                                          QList<qint64> selection) {
  auto* sheet = new FilterSheet(anyLabel, emptyText, std::move(entries), std::move(selection));
  auto* clear = new QPushButton(QStringLiteral("Clear all"));
  clear->setFlat(true);
  clear->setProperty("role", QStringLiteral("dangerText"));
  a11y::activateOnEnter(clear);
  // "Clear all" answers at once with an empty list, without waiting for Apply. An empty list
  // resets the filter, unlike Cancel, which returns no list and leaves it alone.
  QObject::connect(clear, &QPushButton::clicked, sheet, [sheet] { ModalSheet::of(sheet)->pop(QList<qint64>{}); });
  AppBottomSheetOptions options;
  options.headerAction = clear;
  // At most six tenths of the window's height: 600 in a window 1000 high.
  options.maxHeight = static_cast<int>(context->window()->height() * 0.6);
  co_return co_await AppBottomSheet::show<QList<qint64>>(sheet, context, std::move(title), options);
}

}  // namespace

int OrderDashboardScreen::rememberedTab() { return g_rememberedTab; }

OrderDashboardScreen::OrderDashboardScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("OrderDashboardScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The branch's progress and failure on the gradient, then the dashboard.
  auto* backdrop = new GradientBackground(this);
  outer->addWidget(backdrop);
  auto* backdropColumn = new QVBoxLayout(backdrop);
  backdropColumn->setContentsMargins(0, 0, 0, 0);
  m_frame = new ListPage(QStringLiteral("orders_frame"), backdrop);
  backdropColumn->addWidget(m_frame);
  auto* waiting = new QLabel(QStringLiteral("Loading…"), m_frame);
  waiting->setAlignment(Qt::AlignCenter);
  AppTheme::setTextColor(waiting, Qt::white);
  // The frame starts on the waiting text and leaves it once follow() has found a selected branch
  // or an error.
  m_frame->setLoadingContent(waiting);
  m_frame->showLoading();

  auto* errorPage = new QWidget(m_frame);
  auto* errorColumn = new QVBoxLayout(errorPage);
  errorColumn->addStretch(1);
  m_branchError = new QLabel(errorPage);
  m_branchError->setAlignment(Qt::AlignCenter);
  m_branchError->setWordWrap(true);
  AppTheme::setTextColor(m_branchError, Qt::white);
  errorColumn->addWidget(m_branchError);
  auto* retry = new QPushButton(QStringLiteral("Retry"), errorPage);
  retry->setFixedSize(120, 40);
  a11y::activateOnEnter(retry);
  // Retry on the outer page fetches the branches again, since it is their failure that this page
  // shows. The inner page has its own retry for orders.
  connect(m_frame, &ListPage::retryRequested, this, [this] {
    if (m_branches) {
      m_branches->add(FetchBranches{});
    }
  });
  errorColumn->addWidget(retry, 0, Qt::AlignCenter);
  errorColumn->addStretch(1);
  m_frame->setFailureContent(errorPage, m_branchError, retry);

  Providers& providers = m_context.providers;
  // Each of these may be null, and the dashboard then works without that part.
  m_orders = readIfProvided<OrderBloc>(providers);
  m_properties = readIfProvided<PropertyBloc>(providers);
  m_setup = readIfProvided<ProductSetupBloc>(providers);
  m_connectivity = readIfProvided<ConnectivityService>(providers);
  m_sync = readIfProvided<SyncService>(providers);
  // Must come before the signals are connected and before render() runs, because those handlers
  // use the widgets made here.
  buildDashboard();

  m_poll = new QTimer(this);
  connect(m_poll, &QTimer::timeout, this, [this] {
    // The timer keeps running while offline and its ticks are skipped, so polling resumes by
    // itself once the connection is back.
    if (m_online) {
      detach(refresh(), QStringLiteral("OrderDashboardScreen.poll"));
    }
  });

  detach(initPaymentPending(), QStringLiteral("OrderDashboardScreen.initPaymentPending"));
  if (providers.contains<BranchBloc>()) {
    m_branches = &providers.read<BranchBloc>();
    connect(m_branches, &BlocBase::stateChanged, this, &OrderDashboardScreen::follow);
    // Branches are fetched only when nobody has asked for them yet; otherwise the state already
    // held is used.
    if (std::holds_alternative<BranchInitial>(m_branches->state())) {
      m_branches->add(FetchBranches{});
    }
  }
  if (m_connectivity) {
    // Reads the present state first, as the signal tells only of later changes.
    m_online = m_connectivity->isOnline();
    connect(m_connectivity, &ConnectivityService::onConnectivityChanged, this, [this](bool online) {
      detach(handleConnectivityChanged(online), QStringLiteral("OrderDashboardScreen.connectivity"));
    });
  }
  if (m_sync) {
    connect(m_sync, &SyncService::failedRowCountChanged, this, [this] { render(); });
  }
  // The three blocs share one handler, which reads their states afresh each time, so the order in
  // which they answer does not matter.
  for (BlocBase* bloc : std::initializer_list<BlocBase*>{m_orders, m_properties, m_setup}) {
    if (bloc) {
      connect(bloc, &BlocBase::stateChanged, this, &OrderDashboardScreen::render);
    }
  }
  startPolling();
  // Navigating away while the router is still placing this page is left to the event loop.
  QTimer::singleShot(0, this, &OrderDashboardScreen::follow);
  // Draws the widgets now, while the frame is still on its waiting page; the deferred follow()
  // decides later whether the dashboard is shown.
  render();
}

OrderDashboardScreen::~OrderDashboardScreen() { stopPolling(); }

// Builds the page once and stores the widgets that render(), refilter() and the label updates
// change later. Handlers connected early on refer to widgets made further down, so nothing here
// may trigger them before the end.
void OrderDashboardScreen::buildDashboard() {
  auto* page = new GradientBackground(m_frame);
  auto* column = kit::flushColumn(page);

  // App bar: title, POS chip, tabs, actions.
  kit::TitleBarLook look;
  look.name = QStringLiteral("orders_app_bar");
  look.margins = QMargins(20, 10, 16, 8);
  look.spacing = 12;
  look.trailingSpacing = 12;
  look.titleFont = AppTheme::font(22, QFont::Bold);
  look.titleColor = QColor(Qt::white);
  look.speaksTitle = false;
  look.titleTakesRoom = false;
  look.subtitled = true;
  look.subtitleFont = AppTheme::font(12);
  look.subtitleColor = AppTheme::onPrimaryMuted;
  const kit::TitleBar appBar = kit::titleBar(kTitle, look, nullptr, {}, page);
  QWidget* bar = appBar.widget;
  QHBoxLayout* barRow = appBar.trailing;
  m_branch = appBar.subtitle;
  m_branch->setObjectName(QStringLiteral("orders_branch"));
  m_posChip = new QLabel(QStringLiteral("POS MODE"), bar);
  m_posChip->setStyleSheet(AppTheme::themed(QStringLiteral(
      "background: %success%; color: white; border-radius: 10px; padding: 2px 10px; font-weight: bold;")));
  m_posChip->hide();
  barRow->addWidget(m_posChip);
  if (m_context.providers.contains<PosModeService>()) {
    PosModeService& pos = m_context.providers.read<PosModeService>();
    // Takes the present mode by hand, then lets the signal drive the chip's visibility directly.
    m_posChip->setVisible(pos.isPosMode());
    connect(&pos, &PosModeService::isPosModeChanged, m_posChip, &QWidget::setVisible);
  }
  m_tabBar = new QTabBar(bar);
  m_tabBar->addTab(QStringLiteral("By Status"));
  m_tabBar->addTab(QStringLiteral("By Tables"));
  m_tabBar->setExpanding(true);
  m_tabBar->setFixedSize(220, 44);
  m_tabBar->setAccessibleName(QStringLiteral("Order views"));
  m_tabBar->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QTabBar::tab { color: %onPrimaryMuted%; padding: 8px 10px; background: transparent; border: none; }"
      "QTabBar::tab:selected { color: white; font-weight: bold; border-bottom: 3px solid white; }"
      "QTabBar:focus { border: 1px dashed white; }")));
  barRow->addWidget(m_tabBar);
  barRow->addStretch(1);
  barRow->addWidget(new AppBarActions(m_context, true, false, bar));
  column->addWidget(bar);

  m_loadingBar = new SilentLoadingBar(false, Qt::white, page);
  column->addWidget(m_loadingBar);
  m_banner = new ConnectivityBanner(page);
  column->addWidget(m_banner);

  // Search row.
  auto* searchRow = new QHBoxLayout();
  searchRow->setContentsMargins(20, 10, 20, 10);
  m_search = new QLineEdit(page);
  m_search->setPlaceholderText(QStringLiteral("Search orders by customer name"));
  m_search->setAccessibleName(QStringLiteral("Search orders by customer name"));
  m_search->setClearButtonEnabled(true);
  m_search->setFixedHeight(45);
  m_search->setStyleSheet(AppTheme::themed(
      QStringLiteral("QLineEdit { background: white; border-radius: 10px; padding: 0 12px; "
                     "border: 1px solid %inputBorder%; } QLineEdit:focus { border: 2px solid %focusRing%; }")));
  // Runs on each edit of the text and filters the orders already loaded, so typing causes no
  // requests.
  connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
  searchRow->addWidget(m_search, 1);
  auto* history = new QToolButton(page);
  history->setIcon(AppIcons::icon(AppIcon::History, AppTheme::onSurface, 22));
  history->setIconSize(QSize(22, 22));
  history->setFixedSize(45, 45);
  history->setAccessibleName(QStringLiteral("Order history"));
  history->setToolTip(QStringLiteral("Order history"));
  history->setStyleSheet(
      AppTheme::themed(QStringLiteral("QToolButton { background: white; border-radius: 10px; font-size: 18px; }"
                                      "QToolButton:focus { border: 2px solid %focusRing%; }")));
  a11y::activateOnEnter(history);
  connect(history, &QToolButton::clicked, this, [this] { m_context.router.push(QStringLiteral("/order-history")); });
  searchRow->addWidget(history);
  column->addLayout(searchRow);

  m_content = new ListPage(QStringLiteral("orders"), page);
  // Error view.
  auto* errorView = new QWidget(m_content);
  auto* errorColumn = new QVBoxLayout(errorView);
  errorColumn->addStretch(1);
  m_orderError = new QLabel(errorView);
  m_orderError->setAlignment(Qt::AlignCenter);
  m_orderError->setWordWrap(true);
  AppTheme::setTextColor(m_orderError, Qt::white);
  errorColumn->addWidget(m_orderError);
  auto* retry = new QPushButton(QStringLiteral("Retry"), errorView);
  retry->setFixedSize(100, 40);
  a11y::activateOnEnter(retry);
  connect(m_content, &ListPage::retryRequested, this, [this] { fetchOrders(); });
  errorColumn->addWidget(retry, 0, Qt::AlignCenter);
  errorColumn->addStretch(1);
  m_content->setFailureContent(errorView, m_orderError, retry);

  m_tabs = new QStackedWidget(m_content);
  // "By Status": header row and the columns.
  auto* statusPage = new QWidget(m_tabs);
  auto* statusColumn = new QVBoxLayout(statusPage);
  statusColumn->setContentsMargins(20, 0, 0, 12);
  auto* header = new QHBoxLayout();
  header->setContentsMargins(0, 0, 20, 8);
  m_pendingToggle = new QToolButton(statusPage);
  m_pendingToggle->setFixedSize(34, 34);
  m_pendingToggle->setIconSize(QSize(20, 20));
  m_pendingToggle->setCheckable(true);
  m_pendingToggle->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QToolButton { background: white; border-radius: 8px; } QToolButton:focus { border: 2px solid %focusRing%; }")));
  a11y::activateOnEnter(m_pendingToggle);
  m_pendingBadge = new QLabel(m_pendingToggle);
  m_pendingBadge->setAlignment(Qt::AlignCenter);
  m_pendingBadge->setStyleSheet(AppTheme::themed(
      QStringLiteral("background: %alert%; color: white; border-radius: 8px; font-size: 9px; font-weight: bold;")));
  // Puts the badge into the toggle's top right corner without a layout: 18 + 16 = 34, the toggle's
  // full width.
  m_pendingBadge->setGeometry(18, 0, 16, 16);
  m_pendingBadge->hide();
  // The field is the truth here, not the button's own checked state; refilter() ends in
  // updatePendingBadge(), which sets the button to match. The choice is saved only where a
  // StorageService is provided.
  connect(m_pendingToggle, &QToolButton::clicked, this, [this] {
    m_showPaymentPending = !m_showPaymentPending;
    if (m_context.providers.contains<StorageService>()) {
      detach(m_context.providers.read<StorageService>().saveShowPaymentPending(m_showPaymentPending),
             QStringLiteral("OrderDashboardScreen.saveShowPaymentPending"));
    }
    refilter();
  });
  header->addWidget(m_pendingToggle);
  m_typeBox = filterBox(statusPage);
  m_typeBox->setObjectName(QStringLiteral("order_type_filter"));
  connect(m_typeBox, &QPushButton::clicked, this,
          [this] { detach(openTypeSheet(), QStringLiteral("OrderDashboardScreen.typeSheet")); });
  header->addWidget(m_typeBox, 1);
  m_tableBox = filterBox(statusPage);
  m_tableBox->setObjectName(QStringLiteral("table_filter"));
  connect(m_tableBox, &QPushButton::clicked, this,
          [this] { detach(openTableSheet(), QStringLiteral("OrderDashboardScreen.tableSheet")); });
  header->addWidget(m_tableBox, 1);
  statusColumn->addLayout(header);
  // Both views get a copy of the same handler, so an order opens the same way from either tab. It
  // captures this, and the views are children of this screen.
  auto open = [this](const OrderModel& order) {
    detach(openOrder(order), QStringLiteral("OrderDashboardScreen.open"));
  };
  m_board = new OrderStatusBoard(open, statusPage);
  statusColumn->addWidget(m_board, 1);
  m_tabs->addWidget(statusPage);
  m_tables = new ByTableDashboardView(open, m_tabs);
  m_tabs->addWidget(m_tables);
  m_content->setContent(m_tabs);
  column->addWidget(m_content, 1);
  m_frame->setContent(page);

  // Both the bar and the stack are set here because the handler that links them is not connected
  // yet; connecting first would run it during the restore. From then on a change of tab updates
  // the memory and the page together.
  m_tabBar->setCurrentIndex(g_rememberedTab);
  m_tabs->setCurrentIndex(g_rememberedTab);
  connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
    g_rememberedTab = index;
    m_tabs->setCurrentIndex(index);
  });

  // The add button: a new order of the branch's first order type. It takes presses once the
  // branch's setup data has answered (until then the setup overlay covers the page).
  PrimaryButton::Options addOptions;
  addOptions.width = 150;
  addOptions.height = 48;
  addOptions.borderSide = QPen(Qt::white, 2);
  // A child of the page but in no layout, so it floats over the columns and has to be positioned
  // separately.
  m_addButton = new PrimaryButton(QStringLiteral("+  Add Order"), addOptions, page);
  m_addButton->setObjectName(QStringLiteral("orders_add_order"));
  m_addButton->setAccessibleName(QStringLiteral("Add order"));
  m_addButton->setToolTip(QStringLiteral("Add order"));
  updateAddButton();

  // Made after the add button and therefore stacked above it, which keeps presses away from the
  // button and the rest of the page while the overlay shows.
  m_setupOverlay = new QWidget(page);
  m_setupOverlay->setObjectName(QStringLiteral("setup_overlay"));
  m_setupOverlay->setAttribute(Qt::WA_StyledBackground, true);
  m_setupOverlay->setStyleSheet(AppTheme::themed(QStringLiteral("#setup_overlay { background: %1; }"))
                                    .arg(AppTheme::shadow(89).name(QColor::HexArgb)));
  auto* overlayColumn = new QVBoxLayout(m_setupOverlay);
  auto* overlayText = new QLabel(QStringLiteral("Loading…"), m_setupOverlay);
  AppTheme::setTextColor(overlayText, Qt::white);
  overlayColumn->addWidget(overlayText, 0, Qt::AlignCenter);
  m_setupOverlay->hide();
  // Possible only now that both filter boxes exist.
  updateFilterLabels();
}

QString OrderDashboardScreen::branchText() const { return m_branch->text(); }

// Restarts the timer only if it is running; otherwise the value is just stored. A restart counts
// from zero: going from 30000 to 5000 gives the next tick 5 seconds after this call.
void OrderDashboardScreen::setPollInterval(int milliseconds) {
  m_pollInterval = milliseconds;
  if (m_poll->isActive()) {
    m_poll->start(m_pollInterval);
  }
}

bool OrderDashboardScreen::isPolling() const { return m_poll->isActive(); }
int OrderDashboardScreen::currentTab() const { return m_tabBar->currentIndex(); }
// Goes through the tab bar so that its signal also switches the page and updates the remembered
// tab.
void OrderDashboardScreen::setCurrentTab(int index) { m_tabBar->setCurrentIndex(index); }

// Replaces the whole selection, and an empty list removes the restriction. The label and the shown
// orders are both brought up to date here, so callers need no further step.
void OrderDashboardScreen::setOrderTypeFilter(QList<qint64> ids) {
  m_typeFilter = std::move(ids);
  updateFilterLabels();
  refilter();
}

void OrderDashboardScreen::setTableFilter(QList<qint64> ids) {
  m_tableFilter = std::move(ids);
  updateFilterLabels();
  refilter();
}

// Gives no id without a BranchBloc, before the branches are loaded, and when none is selected.
// Callers treat the three cases alike and do nothing.
std::optional<qint64> OrderDashboardScreen::selectedBranchId() const {
  if (!m_branches) {
    return std::nullopt;
  }
  const auto* loaded = std::get_if<BranchLoaded>(&m_branches->state());
  if (!loaded || !loaded->selectedBranch) {
    return std::nullopt;
  }
  return loaded->selectedBranch->id;
}

void OrderDashboardScreen::fetchOrders() {
  if (const std::optional<qint64> branch = selectedBranchId(); branch && m_orders) {
    m_orders->add(FetchOrders{*branch});
  }
}

// Takes the branch state through its cases in order: failed, not loaded, no branches, none
// selected, ready. Each but the last returns early, so the code below can rely on a selected
// branch. m_left ends the routing once this screen has sent the user elsewhere, so that a later
// state change does not navigate a second time.
void OrderDashboardScreen::follow() {
  if (!m_branches || m_left) {
    return;
  }
  const auto& state = m_branches->state();
  if (const auto* error = std::get_if<BranchError>(&state)) {
    m_frame->showFailure(error->error);
    return;
  }
  const auto* loaded = std::get_if<BranchLoaded>(&state);
  if (!loaded) {
    m_branch->clear();
    m_frame->showLoading();
    return;
  }
  // An empty list during a refresh is not final, so the user is sent to the welcome page only when
  // no refresh is running.
  if (loaded->branches.isEmpty() && !loaded->isRefreshing) {
    m_left = true;
    m_context.router.go(QStringLiteral("/welcome"));
    return;
  }
  // The same caution applies to a missing selection: the waiting page shows meanwhile, and the
  // route changes only once the refresh is over.
  if (!loaded->selectedBranch) {
    m_frame->showLoading();
    if (!loaded->isRefreshing) {
      m_left = true;
      m_context.router.go(QStringLiteral("/select-branch"));
    }
    return;
  }
  m_frame->showContent();
  placeAddButton();
  m_branch->setText(loaded->selectedBranch->name.value_or(QString()));
  const qint64 id = loaded->selectedBranch->id;
  if (!m_promotionConsidered) {
    // Once per dashboard, on its first routing with a selected branch.
    m_promotionConsidered = true;
    if (m_context.providers.contains<ShellFlows>()) {
      m_context.providers.read<ShellFlows>().considerBillingPromotion(m_context, this, id);
    }
  }
  // BranchBloc may report the same branch many times, for instance around a refresh. Going from
  // branch 4 to 7 reloads everything below, while a second report of 7 fetches only for blocs
  // still in their initial state.
  const bool changed = m_lastBranchId != id;
  m_lastBranchId = id;
  Providers& providers = m_context.providers;
  if (m_orders && (changed || std::holds_alternative<OrderInitial>(m_orders->state()))) {
    m_orders->add(FetchOrders{id});
  }
  if (providers.contains<CategoryBloc>()) {
    CategoryBloc& categories = providers.read<CategoryBloc>();
    if (changed || std::holds_alternative<CategoryInitial>(categories.state())) {
      categories.add(FetchCategories{id});
    }
  }
  if (providers.contains<ProductBloc>()) {
    ProductBloc& products = providers.read<ProductBloc>();
    if (changed || std::holds_alternative<ProductInitial>(products.state())) {
      products.add(FetchProducts{id, QString()});
    }
  }
  if (m_properties && (changed || std::holds_alternative<PropertyInitial>(m_properties->state()))) {
    m_properties->add(FetchProperties{id});
  }
  if (m_setup && (changed || std::holds_alternative<ProductSetupInitial>(m_setup->state()))) {
    m_setup->add(FetchSetupData{id, loaded->selectedBranch->branchTypeId});
  }
  if (providers.contains<NotificationBloc>()) {
    NotificationBloc& notifications = providers.read<NotificationBloc>();
    if (changed || std::holds_alternative<NotificationInitial>(notifications.state())) {
      notifications.add(FetchNotifications{id});
    }
  }
  // Tied to the change of branch alone, so repeated reports of the same branch do not start it
  // again.
  if (changed && providers.contains<NotificationService>()) {
    providers.read<NotificationService>().listenToDesktopNotifications();
  }
}

// Brings the parts around the orders up to date: banner, refresh bar, overlay, add button and
// table filter. It reads the blocs' current states and takes no argument, so it can be called
// after any change and as often as needed.
void OrderDashboardScreen::render() {
  const int failed = m_sync ? m_sync->failedRowCount() : 0;
  m_banner->setState(m_online, failed);
  // One bar serves three sources and runs while at least one of them is refreshing.
  bool refreshing = false;
  if (m_orders) {
    if (const auto* loaded = std::get_if<OrderLoaded>(&m_orders->state())) {
      refreshing = loaded->isRefreshing;
    }
  }
  if (m_properties) {
    if (const auto* loaded = std::get_if<PropertyLoaded>(&m_properties->state())) {
      refreshing = refreshing || loaded->isRefreshing;
    }
  }
  if (m_setup) {
    if (const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state())) {
      refreshing = refreshing || loaded->isRefreshing;
    }
    // The initial state counts as setting up too, so the page is covered from before the fetch
    // until the setup data arrives or fails.
    const bool settingUp = std::holds_alternative<ProductSetupLoading>(m_setup->state()) ||
                           std::holds_alternative<ProductSetupInitial>(m_setup->state());
    // Shown only over the dashboard itself; while the frame is on its waiting or failure page the
    // overlay stays hidden.
    m_setupOverlay->setVisible(settingUp && m_frame->view() == ListPage::View::Content);
    if (settingUp) {
      m_setupOverlay->raise();
    }
  }
  m_loadingBar->setLoading(refreshing);
  updateAddButton();
  // Mart branches get no table filter; without a BranchBloc it stays visible.
  m_tableBox->setVisible(!(m_branches && m_branches->isMart()));
  refilter();
}

// Works out the visible orders from the bloc's state, search text and both filters, then feeds the
// two views and the badge. It needs to run after a change to any of these inputs.
void OrderDashboardScreen::refilter() {
  if (!m_orders) {
    return;
  }
  const auto& state = m_orders->state();
  // A failure replaces the tabs and leaves at once; the views keep their old data behind it until
  // the next state that is not an error.
  if (const auto* error = std::get_if<OrderError>(&state)) {
    m_content->showFailure(error->message);
    return;
  }
  m_content->showContent();
  // An empty optional means that the tables are not known, while an empty list means the branch
  // has none. The filter and the table view both receive this distinction.
  std::optional<QList<PropertyModel>> tables;
  QString tableError;
  bool tablesLoading = false;
  if (m_properties) {
    const auto& tableState = m_properties->state();
    if (const auto* loaded = std::get_if<PropertyLoaded>(&tableState)) {
      tables = loaded->properties;
    } else if (const auto* failed = std::get_if<PropertyError>(&tableState)) {
      tableError = failed->message;
    } else {
      tablesLoading =
          std::holds_alternative<PropertyLoading>(tableState) || std::holds_alternative<PropertyInitial>(tableState);
    }
  }
  // Stays empty unless orders are loaded. The loading flag below lets the board tell "still
  // loading" from "no orders".
  QList<OrderModel> orders;
  if (const auto* loaded = std::get_if<OrderLoaded>(&state)) {
    orders = loaded->orders;
  }
  m_filtered = filterDashboardOrders(orders, m_search->text(), m_typeFilter, m_tableFilter, tables);
  const bool loading = std::holds_alternative<OrderLoading>(state) || std::holds_alternative<OrderInitial>(state);
  // Both tabs are fed each time, the hidden one included, so switching tabs needs no new
  // filtering.
  m_board->setOrders(m_filtered, m_showPaymentPending, loading);
  m_tables->setData(m_filtered, tables, tableError, tablesLoading);
  // Counts within the filtered list, so the badge follows the search and filters. Orders that are
  // pending and those waiting for payment are added together.
  int pending = 0;
  for (const OrderModel& order : m_filtered) {
    if (order.status == OrderStatus::pending || order.status == OrderStatus::paymentPending) {
      ++pending;
    }
  }
  updatePendingBadge(pending);
}

// The badge stands in for the hidden columns, so it appears only while they are hidden and
// something is pending. A count of 9 shows "9" and 10 already shows "9+".
void OrderDashboardScreen::updatePendingBadge(int count) {
  m_pendingToggle->setChecked(m_showPaymentPending);
  m_pendingToggle->setIcon(AppIcons::icon(m_showPaymentPending ? AppIcon::Eye : AppIcon::EyeOff,
                                          m_showPaymentPending ? AppTheme::primary : AppTheme::mutedText, 20));
  const QString action =
      m_showPaymentPending ? QStringLiteral("Hide pending columns") : QStringLiteral("Show pending columns");
  const bool badge = !m_showPaymentPending && count > 0;
  m_pendingBadge->setText(count >= 10 ? QStringLiteral("9+") : QString::number(count));
  m_pendingBadge->setVisible(badge);
  // The badge is spoken as part of the button, for example "Show pending columns, 9+ pending";
  // without a badge only the action is read.
  m_pendingToggle->setAccessibleName(
      badge ? action + QStringLiteral(", ") + m_pendingBadge->text() + QStringLiteral(" pending") : action);
  m_pendingToggle->setToolTip(action);
}

void OrderDashboardScreen::updateFilterLabels() {
  m_typeBox->setText(
      filterLabel(m_typeFilter.size(), QStringLiteral("Any types"), QStringLiteral("type"), QStringLiteral("types")));
  m_tableBox->setText(filterLabel(m_tableFilter.size(), QStringLiteral("Select table"), QStringLiteral("table"),
                                  QStringLiteral("tables")));
  // Built from the texts just set, so these lines must follow them: two chosen types are read as
  // "Order type filter: 2 types selected".
  m_typeBox->setAccessibleName(QStringLiteral("Order type filter: ") + m_typeBox->text());
  m_tableBox->setAccessibleName(QStringLiteral("Table filter: ") + m_tableBox->text());
}

// Offers the order types of the loaded setup data and applies the answer. Before that data is
// loaded the press has no effect.
QCoro::Task<> OrderDashboardScreen::openTypeSheet() {
  const AwaitGuard guard = m_awaits.guard();
  if (!m_setup) {
    co_return;
  }
  const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state());
  if (!loaded) {
    co_return;
  }
  // Ids and names are copied before the wait, because loaded points into the bloc's state, which
  // may be replaced while the sheet is open.
  QList<QPair<qint64, QString>> entries;
  for (const OrderTypeModel& type : loaded->orderTypes) {
    entries << qMakePair(type.id, type.name);
  }
  const std::optional<QList<qint64>> chosen =
      co_await showFilterSheet(this, QStringLiteral("Select order type"), QStringLiteral("Any types"),
                               QStringLiteral("No order types found"), entries, m_typeFilter);
  // The guard comes first, as the screen may be gone by now. No list means the sheet was closed
  // without a choice and the filter stays; an empty list clears it.
  if (guard && chosen) {
    setOrderTypeFilter(*chosen);
  }
}

// Works like openTypeSheet(), with the tables taken from PropertyBloc, so it stays closed until
// those are loaded.
QCoro::Task<> OrderDashboardScreen::openTableSheet() {
  const AwaitGuard guard = m_awaits.guard();
  if (!m_properties) {
    co_return;
  }
  const auto* loaded = std::get_if<PropertyLoaded>(&m_properties->state());
  if (!loaded) {
    co_return;
  }
  QList<QPair<qint64, QString>> entries;
  for (const PropertyModel& table : loaded->properties) {
    entries << qMakePair(table.id, table.name);
  }
  const std::optional<QList<qint64>> chosen =
      co_await showFilterSheet(this, QStringLiteral("Select table"), QStringLiteral("Any tables"),
                               QStringLiteral("No tables found"), entries, m_tableFilter);
  // setTableFilter() updates the label and refilters, so nothing more is needed after the choice.
  if (guard && chosen) {
    setTableFilter(*chosen);
  }
}

}  // namespace velto
