/*
 * Turns a list of order intervals into a finished card, built once in the constructor. The three
 * static functions are pure calculations on that list: one gives the chart's upper bound, one the
 * weighted mean duration, one the badge for the last step. The constructor sums the intervals for
 * the headline and the table, while the chart takes them one by one, in list order. After
 * construction only hovering changes anything: it records the touched bar and shows or hides a
 * tooltip.
 */
#include "screens/report_screen/widgets/orders_summary_widget.h"
#include "widgets/kit_text.h"

#include "core/utils/time_helper.h"
#include "screens/report_screen/charts/report_charts.h"
#include "screens/report_screen/widgets/report_labels.h"
#include "themes/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

QWidget* ordersEmptyContent(QWidget* parent) {
  return report_ui::reportEmptyContent(
      QStringLiteral("No orders yet"),
      QStringLiteral("Orders will appear here once they are placed\nfor the selected period."),
      QStringLiteral("orders_empty"), parent);
}
}  // namespace

// Leaves about a fifth of headroom above the tallest bar and rounds up to a whole number: a
// largest count of 7 gives 8.4, so the axis ends at 9.
double OrdersSummaryWidget::maxY(const QList<OrderOverviewModel>& ordersData) {
  qint64 largest = 0;
  for (const OrderOverviewModel& interval : ordersData) {
    largest = std::max(largest, interval.totalOrders);
  }
  // With an empty list or only zero counts the axis would have no height, so it ends at 10
  // instead.
  return largest > 0 ? std::ceil(static_cast<double>(largest) * 1.2) : 10;
}

// Weighting keeps a quiet interval from counting as much as a busy one: 2 orders at 600 s and 1 at
// 300 s give 1500 / 3 = 500 s, where a plain mean would give 450. No orders at all gives 0 rather
// than a division by zero.
double OrdersSummaryWidget::averageDuration(const QList<OrderOverviewModel>& ordersData) {
  double weighted = 0;
  double orders = 0;
  for (const OrderOverviewModel& interval : ordersData) {
    weighted += interval.avgDuration * static_cast<double>(interval.totalOrders);
    orders += static_cast<double>(interval.totalOrders);
  }
  return orders > 0 ? weighted / orders : 0;
}

std::optional<OrdersSummaryWidget::Change> OrdersSummaryWidget::change(const QList<OrderOverviewModel>& ordersData) {
  // The last two entries are compared by position, so the list must run from oldest to newest. A
  // previous count of zero has no percentage, and fewer than two intervals have nothing to
  // compare; both give no result.
  if (ordersData.size() < 2 || ordersData.at(ordersData.size() - 2).totalOrders <= 0) {
    return std::nullopt;
  }
  const qint64 previous = ordersData.at(ordersData.size() - 2).totalOrders;
  const qint64 diff = ordersData.last().totalOrders - previous;
  const double percent = static_cast<double>(diff) / static_cast<double>(previous) * 100;
  const bool rising = diff >= 0;
  Change result;
  result.rising = rising;
  // Only the plus sign is added by hand, since a negative number brings its own minus. From 8 to
  // 10 orders reads "+25.0%" and "+2 orders vs previous period", from 10 to 8 reads "-20.0%". No
  // change counts as rising and reads "+0.0%".
  result.badge = (rising ? QStringLiteral("+") : QString()) + QString::number(percent, 'f', 1) + QLatin1Char('%');
  result.text =
      (rising ? QStringLiteral("+") : QString()) + QString::number(diff) + QStringLiteral(" orders vs previous period");
  return result;
}

OrdersSummaryWidget::OrdersSummaryWidget(QList<OrderOverviewModel> ordersData, GroupBy groupBy, QWidget* parent)
    : QWidget(parent), m_ordersData(std::move(ordersData)), m_groupBy(groupBy) {
  setObjectName(QStringLiteral("OrdersSummaryWidget"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The empty page replaces the whole card. Returning here leaves m_chart null and means the code
  // below can count on at least one interval.
  if (m_ordersData.isEmpty()) {
    outer->addWidget(ordersEmptyContent(this));
    return;
  }
  QWidget* card = report_ui::reportCard(this, QStringLiteral("orders_card"));
  outer->addWidget(card);
  QVBoxLayout* column = report_ui::reportCardColumn(card, QStringLiteral("Total Orders"));

  // The three sums are kept apart because dine-in and delivery need not add up to the total.
  qint64 total = 0;
  qint64 dineIn = 0;
  qint64 delivery = 0;
  for (const OrderOverviewModel& interval : m_ordersData) {
    total += interval.totalOrders;
    dineIn += interval.dineInCount;
    delivery += interval.deliveryCount;
  }
  auto* headline = new QHBoxLayout();
  QLabel* totalLabel = kit::text(QString::number(total), 26, QFont::Bold, AppTheme::onSurface, card);
  totalLabel->setObjectName(QStringLiteral("orders_total"));
  headline->addWidget(totalLabel);
  // Without a comparable previous interval the headline shows the total alone.
  if (const std::optional<Change> moved = change(m_ordersData)) {
    report_ui::addChangeBadge(headline, moved->rising, moved->badge, moved->text, QStringLiteral("orders_change_badge"),
                              QStringLiteral("orders_change_text"), card);
  }
  headline->addStretch(1);
  column->addLayout(headline);
  auto* duration = new QHBoxLayout();
  duration->addWidget(
      kit::text(QStringLiteral("\u23F1 Avg Order Duration:"), 13, QFont::Normal, AppTheme::mutedText, card));
  QLabel* average = kit::text(TimeHelper::formatDurationSeconds(averageDuration(m_ordersData)), 13, QFont::Bold,
                              AppTheme::onSurface, card);
  average->setObjectName(QStringLiteral("orders_average_duration"));
  duration->addWidget(average);
  duration->addStretch(1);
  column->addLayout(duration);
  column->addWidget(kit::text(QStringLiteral("Orders by Type"), 14, QFont::Bold, AppTheme::onSurface, card));

  report_charts::StackedBarChart barChart;
  report_charts::ChartFrame& frame = barChart.frame;
  barChart.lowerName = QStringLiteral("Dine-In");
  barChart.lowerColour = report_ui::kReportAccent;
  barChart.upperName = QStringLiteral("Other");
  barChart.upperColour = report_ui::kReportOrange;
  for (int i = 0; i < m_ordersData.size(); ++i) {
    const OrderOverviewModel& interval = m_ordersData.at(i);
    // Capping dine-in at the interval's total keeps the upper segment from going negative: 7
    // dine-in of 5 orders is drawn as 5 and 0, while 3 of 5 is drawn as 3 and 2. The stack is then
    // as high as totalOrders, which is what maxY measures.
    const qint64 inside = std::min(interval.dineInCount, interval.totalOrders);
    barChart.lower << static_cast<double>(inside);
    barChart.upper << static_cast<double>(interval.totalOrders - inside);
    // The label gets as many zero-width spaces as its index, so two intervals that both read "Mon"
    // look the same but remain different category strings.
    frame.categories << report_ui::formatIntervalLabel(interval.date, m_groupBy, false, true) +
                            QString(i, QChar(0x200B));
  }
  frame.top = maxY(m_ordersData);
  frame.valueLabelFormat = QStringLiteral("%d");
  frame.topMargin = 16;
  // Must come after the loop, because frameChart works out the minimum width from the number of
  // categories.
  report_ui::frameChart(frame, QStringLiteral("orders_chart"), QStringLiteral("Orders by Type chart"));
  const QList<OrderOverviewModel> data = m_ordersData;
  const GroupBy preset = m_groupBy;
  // Called through a connection held by the chart view, a child of this widget.
  frame.hovered = [this, data, preset](int index, bool state) {
    // -1 stands for no bar, whether the pointer has left or the index lies outside the data. The
    // optional is empty only until the first hover.
    m_touchedIndex = state && index >= 0 && index < data.size() ? index : -1;
    if (m_touchedIndex && *m_touchedIndex >= 0) {
      const OrderOverviewModel& interval = data.at(*m_touchedIndex);
      // The first two arg calls fill %1 and %2. The last one fills %3, %4 and %5 together in
      // argument order, so the label goes to %4 and its colour to %5, although the colour comes
      // first in the text.
      QToolTip::showText(
          QCursor::pos(),
          QStringLiteral("<b>%1 orders</b><br/><span style='color:%2'>Avg duration: %3</span>"
                         "<br/><span style='color:%5'>%4</span>")
              .arg(interval.totalOrders)
              .arg(AppTheme::primary.name())
              .arg(TimeHelper::formatDurationSeconds(interval.avgDuration),
                   report_ui::formatIntervalLabel(interval.date, preset, true, true), AppTheme::mutedText.name()),
          m_chart);
    } else {
      QToolTip::hideText();
    }
  };
  // The hover callback reads m_chart through this when it runs, so it sees the view assigned here
  // although the callback was set up earlier.
  m_chart = report_charts::makeStackedBarChart(barChart);
  column->addWidget(report_ui::chartArea(m_chart, card));

  // Shares are taken of all orders, so they need not reach 100: with 10 orders, 6 dine-in and 3
  // delivery show 60 and 30. A total of zero shows 0.
  const auto percentOf = [total](qint64 count) {
    return total > 0 ? report_ui::roundedShare(static_cast<double>(count) / static_cast<double>(total) * 100) : 0;
  };
  report_ui::ShareTableLook look;
  look.valueHeader = QStringLiteral("Orders");
  look.valueName = QStringLiteral("orders_type_count");
  look.percentName = QStringLiteral("orders_type_percent");
  // The second row counts deliveries only, whereas the chart's segment in the same colour holds
  // whatever is not dine-in, so the two can differ.
  const QList<report_ui::ShareRow> rows{
      {QStringLiteral("Dine-In"), report_ui::kReportAccent, QString::number(dineIn), percentOf(dineIn)},
      {QStringLiteral("Delivery"), report_ui::kReportOrange, QString::number(delivery), percentOf(delivery)}};
  QGridLayout* table = report_ui::shareTable(look, rows, card);
  column->addLayout(table);
}

}  // namespace velto
