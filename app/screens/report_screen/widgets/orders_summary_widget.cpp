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

double OrdersSummaryWidget::maxY(const QList<OrderOverviewModel>& ordersData) {
  qint64 largest = 0;
  for (const OrderOverviewModel& interval : ordersData) {
    largest = std::max(largest, interval.totalOrders);
  }
  return largest > 0 ? std::ceil(static_cast<double>(largest) * 1.2) : 10;
}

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
  if (ordersData.size() < 2 || ordersData.at(ordersData.size() - 2).totalOrders <= 0) {
    return std::nullopt;
  }
  const qint64 previous = ordersData.at(ordersData.size() - 2).totalOrders;
  const qint64 diff = ordersData.last().totalOrders - previous;
  const double percent = static_cast<double>(diff) / static_cast<double>(previous) * 100;
  const bool rising = diff >= 0;
  Change result;
  result.rising = rising;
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
  if (m_ordersData.isEmpty()) {
    outer->addWidget(ordersEmptyContent(this));
    return;
  }
  QWidget* card = report_ui::reportCard(this, QStringLiteral("orders_card"));
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(10);
  column->addWidget(kit::text(QStringLiteral("Total Orders"), 15, QFont::Bold, AppTheme::onSurface, card));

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
  if (const std::optional<Change> moved = change(m_ordersData)) {
    const QColor colour = moved->rising ? report_ui::kReportGreen : report_ui::kReportRed;
    QLabel* badge = kit::text((moved->rising ? QStringLiteral("\u2197 ") : QStringLiteral("\u2198 ")) + moved->badge,
                              13, QFont::Bold, colour, card);
    badge->setObjectName(QStringLiteral("orders_change_badge"));
    badge->setStyleSheet(
        AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"))
            .arg(colour.name(), AppTheme::withOpacity(colour, 0.1).name(QColor::HexArgb)));
    headline->addWidget(badge);
    QLabel* text = kit::text(moved->text, 13, QFont::Normal, colour, card);
    text->setObjectName(QStringLiteral("orders_change_text"));
    headline->addWidget(text);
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
    const qint64 inside = std::min(interval.dineInCount, interval.totalOrders);
    barChart.lower << static_cast<double>(inside);
    barChart.upper << static_cast<double>(interval.totalOrders - inside);
    frame.categories << report_ui::formatIntervalLabel(interval.date, m_groupBy, false, true) +
                            QString(i, QChar(0x200B));
  }
  frame.top = maxY(m_ordersData);
  frame.valueLabelFormat = QStringLiteral("%d");
  frame.topMargin = 16;
  report_ui::frameChart(frame, QStringLiteral("orders_chart"), QStringLiteral("Orders by Type chart"));
  const QList<OrderOverviewModel> data = m_ordersData;
  const GroupBy preset = m_groupBy;
  // Called through a connection held by the chart view, a child of this widget.
  frame.hovered = [this, data, preset](int index, bool state) {
    m_touchedIndex = state && index >= 0 && index < data.size() ? index : -1;
    if (m_touchedIndex && *m_touchedIndex >= 0) {
      const OrderOverviewModel& interval = data.at(*m_touchedIndex);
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
  m_chart = report_charts::makeStackedBarChart(barChart);
  column->addWidget(report_ui::chartArea(m_chart, card));

  auto* table = new QGridLayout();
  table->setHorizontalSpacing(12);
  table->addWidget(kit::text(QStringLiteral("Type"), 12, QFont::Bold, AppTheme::mutedText, card), 0, 0, 1, 2);
  QLabel* countHeader = kit::text(QStringLiteral("Orders"), 12, QFont::Bold, AppTheme::mutedText, card);
  countHeader->setFixedWidth(60);
  countHeader->setAlignment(Qt::AlignRight);
  table->addWidget(countHeader, 0, 2);
  QLabel* shareHeader = kit::text(QStringLiteral("Percent"), 12, QFont::Bold, AppTheme::mutedText, card);
  shareHeader->setFixedWidth(60);
  shareHeader->setAlignment(Qt::AlignRight);
  table->addWidget(shareHeader, 0, 3);
  const QList<std::tuple<QString, QColor, qint64>> rows{
      {QStringLiteral("Dine-In"), report_ui::kReportAccent, dineIn},
      {QStringLiteral("Delivery"), report_ui::kReportOrange, delivery}};
  for (int row = 0; row < rows.size(); ++row) {
    const auto& [label, colour, count] = rows.at(row);
    auto* dot = new QWidget(card);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(AppTheme::themed(QStringLiteral("background: %1; border-radius: 3px;")).arg(colour.name()));
    table->addWidget(dot, row + 1, 0);
    QLabel* name = kit::text(label, 13, QFont::Normal, AppTheme::onSurface, card);
    name->setStyleSheet(AppTheme::themed(
        QStringLiteral("color: %onSurface%; border: 1px solid %divider%; border-radius: 8px; padding: 2px 8px;")));
    table->addWidget(name, row + 1, 1, Qt::AlignLeft);
    QLabel* countLabel = kit::text(QString::number(count), 13, QFont::Normal, AppTheme::onSurface, card);
    countLabel->setObjectName(QStringLiteral("orders_type_count"));
    countLabel->setAlignment(Qt::AlignRight);
    table->addWidget(countLabel, row + 1, 2);
    const qint64 share =
        total > 0 ? report_ui::roundedShare(static_cast<double>(count) / static_cast<double>(total) * 100) : 0;
    QLabel* shareLabel =
        kit::text(QString::number(share) + QLatin1Char('%'), 13, QFont::Normal, AppTheme::onSurface, card);
    shareLabel->setObjectName(QStringLiteral("orders_type_percent"));
    shareLabel->setAlignment(Qt::AlignRight);
    table->addWidget(shareLabel, row + 1, 3);
  }
  table->setColumnStretch(1, 1);
  column->addLayout(table);
}

}  // namespace velto
