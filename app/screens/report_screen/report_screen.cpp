/*
 * Shows a branch's sales and order figures for a chosen period, with totals above and a chart tab
 * below. Choosing a chip or retrying sends FetchReports to the bloc; its answer comes back through
 * onState, which works out the totals, keeps a copy of the state and calls render. render picks
 * the loading, blank, empty, failure or content page, and showTab builds the view of the selected
 * tab from the kept state. A tab change therefore needs no new fetch, but the kept state must be
 * replaced before render runs.
 */
#include "screens/report_screen/report_screen.h"
#include "widgets/kit_form.h"
#include "widgets/kit_text.h"

#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/report_bloc/report_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/utils/clock.h"
#include "screens/report_screen/widgets/orders_summary_widget.h"
#include "screens/report_screen/widgets/report_labels.h"
#include "screens/report_screen/widgets/sales_chart_widget.h"
#include "screens/report_screen/widgets/turnover_insight_widget.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/list_page.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

// Centres an icon, a heading and an optional text between two stretches. With a text the layout
// items are stretch 0, circle 1, heading 2, text 3 and stretch 4; the constructor relies on this
// numbering to place the retry button.
QWidget* reportStatePage(QWidget* parent, AppIcon icon, const QString& title, const QString& text,
                         const QString& name) {
  auto* page = new QWidget(parent);
  page->setObjectName(name);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  auto* circle = new QLabel(page);
  circle->setFixedSize(72, 72);
  circle->setAlignment(Qt::AlignCenter);
  circle->setPixmap(AppIcons::pixmap(icon, 36, AppTheme::mutedText));
  circle->setStyleSheet(AppTheme::themed(QStringLiteral("background: %lightGreyFill%; border-radius: 36px;")));
  column->addWidget(circle, 0, Qt::AlignHCenter);
  QLabel* heading = kit::text(title, 17, QFont::Bold, AppTheme::onSurface, page);
  heading->setObjectName(name + QStringLiteral("_title"));
  column->addWidget(heading, 0, Qt::AlignHCenter);
  if (!text.isEmpty()) {
    column->addWidget(kit::text(text, 14, QFont::Normal, AppTheme::mutedText, page), 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return page;
}

// Takes over a value label made without a parent. The label's object name must be set beforehand,
// because the tile's own name is derived from it: report_orders gives tile_report_orders.
QWidget* reportTile(const QString& title, QLabel* value, QWidget* parent) {
  QWidget* tile = report_ui::reportCard(parent, QStringLiteral("tile_") + value->objectName());
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(16, 12, 16, 12);
  column->addWidget(kit::text(title, 13, QFont::Normal, AppTheme::mutedText, tile));
  value->setParent(tile);
  column->addWidget(value);
  return tile;
}

// Writes the local clock's digits and adds a Z without converting to UTC. A local time of 09:05
// becomes T09:05:00.000Z in whichever zone the till runs.
QString reportWallClock(const QDateTime& local) {
  const QString base = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  return base + QLatin1Char('Z');
}

}  // namespace

// The period starts at midnight of the day the preset reaches back to and ends at the current
// moment. With 7 days back, 10 March 15:00 gives 3 March 00:00 to 10 March 15:00.
ReportInput ReportScreen::reportInput(GroupBy preset, const QDateTime& now) {
  const QDateTime local = now.toLocalTime();
  const QDate startDay = local.addSecs(-static_cast<qint64>(groupByDaysBack(preset)) * 24 * 3600).date();
  const QDateTime start(startDay, QTime(0, 0));
  return ReportInput{reportWallClock(start), reportWallClock(local), preset};
}

// Reduces each interval to its completed orders. The status breakdown gives the exact completed
// count, but dine-in and delivery are known only for all orders, so they are scaled by the
// completed share. With 10 orders, 6 of them completed, and 5 dine-in, the ratio is 0.6 and
// dine-in becomes 3. The results are estimates, and after rounding they need not add up to the
// total.
QList<OrderOverviewModel> ReportScreen::completedOrders(const QList<OrderOverviewModel>& intervals) {
  QList<OrderOverviewModel> completed;
  for (const OrderOverviewModel& interval : intervals) {
    qint64 done = 0;
    for (const StatusBreakdown& entry : interval.statusBreakdown) {
      if (entry.status == OrderStatus::completed) {
        done += entry.count;
      }
    }
    // An interval without orders gets a ratio of 0 instead of a division by zero.
    const double ratio =
        interval.totalOrders > 0 ? static_cast<double>(done) / static_cast<double>(interval.totalOrders) : 0;
    // Fields not overwritten below, the status breakdown among them, keep the values for all
    // orders.
    OrderOverviewModel copy = interval;
    copy.totalOrders = done;
    copy.dineInCount = report_ui::roundedShare(static_cast<double>(interval.dineInCount) * ratio);
    copy.deliveryCount = report_ui::roundedShare(static_cast<double>(interval.deliveryCount) * ratio);
    completed.append(copy);
  }
  return completed;
}

QString ReportScreen::revenueText(double rupees) { return QStringLiteral("Rs. ") + report_ui::groupedCents(rupees); }

// Builds the fixed parts once: title bar, period chips, total tiles, tabs and the content pages.
// Later changes go through render, which needs all of these to exist, so it is called last.
ReportScreen::ReportScreen(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_bloc(context.providers.read<ReportBloc>()),
      m_branches(context.providers.read<BranchBloc>()),
      m_profiles(context.providers.read<BranchBillingProfileBloc>()),
      m_insightEnabled([] { return AppConfig::enableBillingInsight(); }) {
  setObjectName(QStringLiteral("ReportScreen"));
  kit::onFirstShow(this, [this] { fetchReports(); });
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", QStringLiteral("surfacePanel"));
  auto* layout = kit::flushColumn(this);

  const kit::TitleBar bar = kit::panelTitleBar(kTitle, QStringLiteral("report_title"), this);
  bar.trailing->addWidget(new AppBarActions(context, true, false, bar.widget));
  layout->addWidget(bar.widget);

  auto* controls = new QWidget(this);
  auto* controlColumn = new QVBoxLayout(controls);
  controlColumn->setContentsMargins(20, 8, 20, 0);
  controlColumn->setSpacing(12);
  auto* chipRow = new QHBoxLayout();
  chipRow->setSpacing(8);
  // selectPreset finds a chip by its preset's numeric value, so kAllGroupBy must list the presets
  // in enum order starting from 0.
  for (GroupBy preset : kAllGroupBy) {
    auto* chip = new QPushButton(groupByLabel(preset), controls);
    chip->setObjectName(QStringLiteral("report_chip_") + groupByWireName(preset));
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::StrongFocus);
    chip->setAccessibleName(groupByLabel(preset));
    // One of the five periods is chosen: read as radio buttons, the chosen one checked.
    a11y::describe(chip, QAccessible::RadioButton);
    a11y::activateOnEnter(chip);
    chip->setMinimumHeight(34);
    chip->setStyleSheet(
        AppTheme::themed(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 17px;"
                                        " padding: 0 16px; font-size: 13px; }"
                                        "QPushButton:checked { background: %3; color: white; font-weight: bold; }"
                                        "QPushButton:focus { border: 2px solid %4; }"))
            .arg(AppTheme::lightGreyFill.name(), AppTheme::mutedText.name(), report_ui::kReportAccent.name(),
                 AppTheme::onSurface.name()));
    // Wide enough for the bold label of the selected chip.
    chip->setMinimumWidth(QFontMetrics(AppTheme::font(13, QFont::Bold)).horizontalAdvance(groupByLabel(preset)) + 40);
    connect(chip, &QPushButton::clicked, this, [this, preset] { selectPreset(preset); });
    chipRow->addWidget(chip);
    m_chips.append(chip);
  }
  // Only the highlight is set here, without a fetch. The initial m_preset must be the first preset
  // for the chip to match what is fetched.
  m_chips.first()->setChecked(true);
  chipRow->addStretch(1);
  controlColumn->addLayout(chipRow);

  auto* tiles = new QHBoxLayout();
  tiles->setSpacing(12);
  // Both value labels are made without a parent because reportTile adopts them; the members are
  // kept so that render can change their text.
  m_revenue = kit::text(revenueText(0), 22, QFont::Bold, AppTheme::onSurface, nullptr);
  m_revenue->setObjectName(QStringLiteral("report_revenue"));
  m_orders = kit::text(QStringLiteral("0"), 22, QFont::Bold, AppTheme::onSurface, nullptr);
  m_orders->setObjectName(QStringLiteral("report_orders"));
  tiles->addWidget(reportTile(QStringLiteral("\u0930\u0942 Sales Revenue"), m_revenue, controls), 1);
  tiles->addWidget(reportTile(QStringLiteral("Orders"), m_orders, controls), 1);
  controlColumn->addLayout(tiles);

  m_tabs = kit::tabStrip(QStringLiteral("report_tabs"), QStringLiteral("Report views"), controls);
  m_tabs->addTab(QStringLiteral("Sales"));
  m_tabs->addTab(QStringLiteral("Orders"));
  // Connected after the two tabs are added, so the automatic selection of the first one does not
  // reach showTab before the page it fills is built.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
  controlColumn->addWidget(m_tabs, 0, Qt::AlignLeft);
  layout->addWidget(controls);

  m_content = new ListPage(QStringLiteral("report"), this);
  layout->addWidget(m_content, 1);
  m_content->setBlankContent(reportStatePage(m_content, AppIcon::DateRange,
                                             QStringLiteral("Loading your reports\u2026"), QString(),
                                             QStringLiteral("report_initial")));
  m_content->setEmptyContent(reportStatePage(m_content, AppIcon::SearchOff, kNoData,
                                             QStringLiteral("Try selecting a different date range."),
                                             QStringLiteral("report_empty")));
  QWidget* failed =
      reportStatePage(m_content, AppIcon::Error, kNotLoaded, QStringLiteral("Check your connection and try again."),
                      QStringLiteral("report_failed"));
  auto* retry = new QPushButton(QStringLiteral("Try Again"), failed);
  retry->setObjectName(QStringLiteral("report_retry"));
  retry->setAccessibleName(QStringLiteral("Try Again"));
  retry->setCursor(Qt::PointingHandCursor);
  a11y::activateOnEnter(retry);
  // Index 4 is the closing stretch of the state page, so the button lands under the text and stays
  // centred with it. This holds only while the page has a text.
  static_cast<QVBoxLayout*>(failed->layout())->insertWidget(4, retry, 0, Qt::AlignHCenter);
  m_content->setFailureContent(failed, nullptr, retry);
  connect(m_content, &ListPage::retryRequested, this, &ReportScreen::fetchReports);
  m_tabPage = new QWidget(m_content);
  m_tabLayout = new QVBoxLayout(m_tabPage);
  m_tabLayout->setContentsMargins(20, 12, 20, 12);
  // The note is the first item of the tab page and stays there; showTab replaces only the view
  // below it.
  m_partialNote = kit::text(QStringLiteral("Some figures of this report could not be loaded."), 13, QFont::Normal,
                            report_ui::kReportRed, m_tabPage);
  m_partialNote->setObjectName(QStringLiteral("report_partial"));
  m_partialNote->hide();
  m_tabLayout->addWidget(m_partialNote);
  m_content->setContent(m_tabPage);

  connect(&m_bloc, &BlocBase::stateChanged, this, &ReportScreen::onState);
  m_shown = m_bloc.state();
  render();
}

// Renders at once, so the insight tab appears or goes without waiting for the next bloc state. An
// empty function counts as disabled.
void ReportScreen::setInsightEnabled(std::function<bool()> enabled) {
  m_insightEnabled = std::move(enabled);
  render();
}

// Choosing the current period again does not fetch; a new one moves the highlight and loads its
// reports.
void ReportScreen::selectPreset(GroupBy preset) {
  if (preset == m_preset) {
    // The click has already toggled the checkable chip off, so it is checked again to keep one
    // period chosen.
    m_chips.at(static_cast<int>(preset))->setChecked(true);
    return;
  }
  m_preset = preset;
  // The chips belong to no exclusive group, so the others have to be unchecked by hand.
  for (int i = 0; i < m_chips.size(); ++i) {
    m_chips.at(i)->setChecked(i == static_cast<int>(preset));
  }
  fetchReports();
}

// Without a selected branch nothing is sent and the screen stays as it is. The clock is read on
// each call, so a retry asks for a period ending now, not at the time of the failed attempt.
void ReportScreen::fetchReports() {
  const std::optional<qint64> branchId = m_branches.selectedBranchId();
  if (!branchId) {
    return;
  }
  const bool hasProfile = std::holds_alternative<BranchBillingProfileSuccess>(m_profiles.state());
  m_bloc.add(FetchReports{*branchId, reportInput(m_preset, Clock::current().now()), hasProfile});
}

// Only a success replaces the totals. During loading and after an error the tiles keep the figures
// of the last success, while the content below follows the new state.
void ReportScreen::onState() {
  const ReportState& state = m_bloc.state();
  if (const auto* success = std::get_if<ReportSuccess>(&state)) {
    double revenue = 0;
    for (const SalesOverviewModel& interval : success->salesOverview) {
      revenue += interval.totalRevenue;
    }
    qint64 completed = 0;
    // The Orders tile sums the same reduced intervals that the Orders tab shows, so the two agree.
    for (const OrderOverviewModel& interval : completedOrders(success->ordersOverview)) {
      completed += interval.totalOrders;
    }
    m_revenueTotal = revenue;
    m_completedTotal = completed;
    // A failed load with no data at all shows dashes, since a zero would read as a real figure.
    // When part of the data arrived, the totals cover that part and the partial note says so.
    m_totalsUnknown = success->loadFailed && !success->hasData();
  } else if (const auto* error = std::get_if<ReportError>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  }
  // The state is stored before render because render can reach showTab, which reads m_shown.
  m_shown = state;
  render();
}

// The tab count tells whether the insight tab is present: 2 without it, 3 with it. Repeated calls
// therefore change nothing. Removing it while it is selected makes the tab bar pick another tab,
// which calls showTab through currentChanged.
void ReportScreen::rebuildTabs() {
  const bool insight = m_insightEnabled && m_insightEnabled();
  if (insight && m_tabs->count() == 2) {
    m_tabs->addTab(QStringLiteral("Billing Insight"));
  } else if (!insight && m_tabs->count() == 3) {
    m_tabs->removeTab(2);
  }
}

// Rebuilds the view of one tab from the kept state. It does nothing while no success is shown, or
// for the index -1 that a tab bar reports when it has no current tab.
void ReportScreen::showTab(int index) {
  const auto* success = std::get_if<ReportSuccess>(&m_shown);
  if (!success || index < 0) {
    return;
  }
  if (m_tabView) {
    // The old view leaves the layout and is hidden at once, so it never shares the page with the
    // new one; its deletion waits for the event loop.
    m_tabLayout->removeWidget(m_tabView);
    m_tabView->hide();
    m_tabView->deleteLater();
    m_tabView = nullptr;
  }
  QWidget* view = nullptr;
  // Set for views that only carry a message. They get the page directly and can centre themselves
  // in its full height, while views with figures go into a scroll area.
  bool fill = false;
  const GroupBy groupBy = success->input.groupBy;
  if (index == 0) {
    view = new SalesChartWidget(success->salesOverview, groupBy);
    fill = success->salesOverview.isEmpty();
  } else if (index == 1) {
    view = new OrdersSummaryWidget(completedOrders(success->ordersOverview), groupBy);
    fill = success->ordersOverview.isEmpty();
  } else if (success->turnoverInsight) {
    view = new TurnoverInsightWidget(*success->turnoverInsight);
  } else {
    view = kit::text(QStringLiteral("No billing insight available."), 14, QFont::Normal, AppTheme::mutedText, nullptr);
    static_cast<QLabel*>(view)->setAlignment(Qt::AlignCenter);
    view->setObjectName(QStringLiteral("report_no_insight"));
    fill = true;
  }
  if (fill) {
    m_tabView = view;
  } else {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("report_tab_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the view, so deleting m_tabView later removes both.
    scroll->setWidget(view);
    // Read-only figures: the keyboard scrolls them from here, read as the tab's pane.
    scroll->setAccessibleName(m_tabs->tabText(index));
    a11y::describe(scroll, QAccessible::Pane);
    m_tabView = scroll;
  }
  m_tabView->setParent(m_tabPage);
  m_tabLayout->addWidget(m_tabView, 1);
  // setParent leaves a widget hidden, and a child added to a page already on screen is not shown
  // by itself.
  m_tabView->show();
}

// Brings the whole screen in line with m_shown and the stored totals. The tabs are settled first,
// because showTab below uses the current index.
void ReportScreen::render() {
  rebuildTabs();
  m_revenue->setText(m_totalsUnknown ? QStringLiteral("-") : revenueText(m_revenueTotal));
  m_orders->setText(m_totalsUnknown ? QStringLiteral("-") : QString::number(m_completedTotal));
  // The tiles are already updated here, so they stay readable above the loading indicator.
  if (std::holds_alternative<ReportLoading>(m_shown)) {
    m_content->showLoading();
    return;
  }
  const auto* success = std::get_if<ReportSuccess>(&m_shown);
  // Covers the state before the first fetch and an error state; the message of the latter was
  // shown by onState.
  if (!success) {
    m_content->showBlank();
    return;
  }
  if (!success->hasData()) {
    // No data after a failed load offers the retry page; no data after a complete load means the
    // period is empty.
    if (success->loadFailed) {
      m_content->showFailure(QString());
    } else {
      m_content->showEmpty();
    }
    return;
  }
  m_partialNote->setVisible(success->loadFailed);
  // The view is built before the page is switched, so the content never appears with the previous
  // report's charts. It is a new widget each time, even on the same tab, so its scroll position
  // starts again at the top.
  showTab(m_tabs->currentIndex());
  m_content->showContent();
}

}  // namespace velto
