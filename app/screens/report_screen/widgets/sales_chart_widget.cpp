#include "screens/report_screen/widgets/sales_chart_widget.h"
#include "widgets/kit_text.h"

#include "screens/report_screen/charts/report_charts.h"
#include "screens/report_screen/widgets/report_labels.h"
#include "themes/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

QWidget* salesEmptyContent(QWidget* parent) {
  return report_ui::reportEmptyContent(
      QStringLiteral("No sales data yet"),
      QStringLiteral("Sales will appear here once orders are placed\nfor the selected period."),
      QStringLiteral("sales_empty"), parent);
}
}  // namespace

double SalesChartWidget::maxY(const QList<SalesOverviewModel>& salesData) {
  double largest = 0;
  for (const SalesOverviewModel& interval : salesData) {
    largest = std::max(largest, interval.totalRevenue);
  }
  return largest > 0 ? std::ceil(largest * 1.2) : 10;
}

std::optional<SalesChartWidget::Change> SalesChartWidget::change(const QList<SalesOverviewModel>& salesData) {
  if (salesData.size() < 2 || salesData.first().totalRevenue <= 0) {
    return std::nullopt;
  }
  const double first = salesData.first().totalRevenue;
  const double diff = salesData.last().totalRevenue - first;
  const double percent = diff / first * 100;
  const bool rising = percent >= 0;
  Change result;
  result.rising = rising;
  result.badge = (rising ? QStringLiteral("+") : QString()) + QString::number(percent, 'f', 0) + QLatin1Char('%');
  result.amount = (diff >= 0 ? QStringLiteral("+") : QString()) + QStringLiteral("Rs.") +
                  report_ui::groupedWhole(std::abs(diff)) + QStringLiteral(" vs first day");
  return result;
}

SalesChartWidget::SalesChartWidget(QList<SalesOverviewModel> salesData, GroupBy groupBy, QWidget* parent)
    : QWidget(parent), m_salesData(std::move(salesData)), m_groupBy(groupBy) {
  setObjectName(QStringLiteral("SalesChartWidget"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (m_salesData.isEmpty()) {
    outer->addWidget(salesEmptyContent(this));
    return;
  }
  QWidget* card = report_ui::reportCard(this, QStringLiteral("sales_card"));
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(10);
  column->addWidget(kit::text(QStringLiteral("Total Sales Revenue"), 15, QFont::Bold, AppTheme::onSurface, card));

  double total = 0;
  QList<QPair<QString, double>> byType;
  for (const SalesOverviewModel& interval : m_salesData) {
    total += interval.totalRevenue;
    for (const SalesByTypeModel& type : interval.salesByType) {
      auto found = std::find_if(byType.begin(), byType.end(), [&type](const QPair<QString, double>& entry) {
        return entry.first == type.orderTypeName;
      });
      if (found == byType.end()) {
        byType.append({type.orderTypeName, type.revenue});
      } else {
        found->second += type.revenue;
      }
    }
  }
  auto* headline = new QHBoxLayout();
  QLabel* totalLabel =
      kit::text(QStringLiteral("Rs. ") + report_ui::groupedWhole(total), 26, QFont::Bold, AppTheme::onSurface, card);
  totalLabel->setObjectName(QStringLiteral("sales_total"));
  headline->addWidget(totalLabel);
  if (const std::optional<Change> moved = change(m_salesData)) {
    const QColor colour = moved->rising ? report_ui::kReportGreen : report_ui::kReportRed;
    QLabel* badge = kit::text((moved->rising ? QStringLiteral("\u2197 ") : QStringLiteral("\u2198 ")) + moved->badge,
                              13, QFont::Bold, colour, card);
    badge->setObjectName(QStringLiteral("sales_change_badge"));
    badge->setStyleSheet(
        AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"))
            .arg(colour.name(), AppTheme::withOpacity(colour, 0.1).name(QColor::HexArgb)));
    headline->addWidget(badge);
    QLabel* amount = kit::text(moved->amount, 13, QFont::Normal, colour, card);
    amount->setObjectName(QStringLiteral("sales_change_amount"));
    headline->addWidget(amount);
  }
  headline->addStretch(1);
  column->addLayout(headline);
  column->addWidget(kit::text(QStringLiteral("Revenue by Day"), 14, QFont::Bold, AppTheme::onSurface, card));

  // The chart: the revenue line through the intervals.
  report_charts::LineChart lineChart;
  report_charts::ChartFrame& frame = lineChart.frame;
  for (int i = 0; i < m_salesData.size(); ++i) {
    lineChart.values << m_salesData.at(i).totalRevenue;
    frame.categories << report_ui::formatIntervalLabel(m_salesData.at(i).date, m_groupBy, false) +
                            QString(i, QChar(0x200B));
  }
  lineChart.lineColour = report_ui::kReportAccent;
  frame.top = maxY(m_salesData);
  frame.valueLabelFormat = QStringLiteral("%.0f");
  frame.topMargin = 24;
  report_ui::frameChart(frame, QStringLiteral("sales_chart"), QStringLiteral("Revenue by Day chart"));
  const QList<SalesOverviewModel> data = m_salesData;
  const GroupBy preset = m_groupBy;
  // Called through a connection held by the chart view, a child of this widget.
  frame.hovered = [this, data, preset](int index, bool state) {
    m_touchedIndex = state && index >= 0 && index < data.size() ? index : -1;
    if (m_touchedIndex && *m_touchedIndex >= 0) {
      const SalesOverviewModel& interval = data.at(*m_touchedIndex);
      QToolTip::showText(
          QCursor::pos(),
          QStringLiteral("<b>Rs. %1</b><br/><span style='color:%3'>%2</span>")
              .arg(report_ui::groupedWhole(interval.totalRevenue),
                   report_ui::formatIntervalLabel(interval.date, preset, true), AppTheme::mutedText.name()),
          m_chart);
    } else {
      QToolTip::hideText();
    }
  };
  m_chart = report_charts::makeLineChart(lineChart);
  column->addWidget(report_ui::chartArea(m_chart, card));

  // Revenue by type.
  if (!byType.isEmpty()) {
    auto* table = new QGridLayout();
    table->setHorizontalSpacing(12);
    table->addWidget(kit::text(QStringLiteral("Type"), 12, QFont::Bold, AppTheme::mutedText, card), 0, 0, 1, 2);
    QLabel* revenueHeader = kit::text(QStringLiteral("Revenue"), 12, QFont::Bold, AppTheme::mutedText, card);
    revenueHeader->setFixedWidth(80);
    revenueHeader->setAlignment(Qt::AlignRight);
    table->addWidget(revenueHeader, 0, 2);
    QLabel* percentHeader = kit::text(QStringLiteral("Percent"), 12, QFont::Bold, AppTheme::mutedText, card);
    percentHeader->setFixedWidth(55);
    percentHeader->setAlignment(Qt::AlignRight);
    table->addWidget(percentHeader, 0, 3);
    for (int row = 0; row < byType.size(); ++row) {
      const QColor colour = AppTheme::chartSeries().at(row % AppTheme::chartSeries().size());
      auto* dot = new QWidget(card);
      dot->setFixedSize(6, 6);
      dot->setStyleSheet(AppTheme::themed(QStringLiteral("background: %1; border-radius: 3px;")).arg(colour.name()));
      table->addWidget(dot, row + 1, 0);
      QLabel* name = kit::text(byType.at(row).first, 13, QFont::Normal, AppTheme::onSurface, card);
      name->setObjectName(QStringLiteral("sales_type_name"));
      name->setStyleSheet(AppTheme::themed(
          QStringLiteral("color: %onSurface%; border: 1px solid %divider%; border-radius: 8px; padding: 2px 8px;")));
      table->addWidget(name, row + 1, 1, Qt::AlignLeft);
      QLabel* revenue =
          kit::text(report_ui::groupedWhole(byType.at(row).second), 13, QFont::Normal, AppTheme::onSurface, card);
      revenue->setObjectName(QStringLiteral("sales_type_revenue"));
      revenue->setAlignment(Qt::AlignRight);
      table->addWidget(revenue, row + 1, 2);
      const qint64 share = total > 0 ? report_ui::roundedShare(byType.at(row).second / total * 100) : 0;
      QLabel* percent =
          kit::text(QString::number(share) + QLatin1Char('%'), 13, QFont::Normal, AppTheme::onSurface, card);
      percent->setObjectName(QStringLiteral("sales_type_percent"));
      percent->setAlignment(Qt::AlignRight);
      table->addWidget(percent, row + 1, 3);
    }
    table->setColumnStretch(1, 1);
    column->addLayout(table);
  }
}

}  // namespace velto
