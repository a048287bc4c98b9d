/*
 * Builds the revenue tab once, in the constructor, from the list of intervals it is handed. A
 * single pass over the intervals yields both the range total and the sums per order type: the
 * total feeds the headline and the percentages, the sums feed the table under the chart. The
 * static helpers supply the axis top and the change badge from the same list. After construction
 * the hover callback takes over: it records the touched interval and shows or hides the tooltip.
 * With no intervals the empty state is the sole content, and the chart pointer stays null.
 */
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
  // Starting from 0 keeps negative revenues from setting the top. The factor leaves headroom above
  // the highest point: 1234 gives 1480.8, rounded up to 1481.
  double largest = 0;
  for (const SalesOverviewModel& interval : salesData) {
    largest = std::max(largest, interval.totalRevenue);
  }
  return largest > 0 ? std::ceil(largest * 1.2) : 10;
}

std::optional<SalesChartWidget::Change> SalesChartWidget::change(const QList<SalesOverviewModel>& salesData) {
  // The first interval's revenue is the divisor below, so it must be above zero, and a change
  // needs two intervals to compare.
  if (salesData.size() < 2 || salesData.first().totalRevenue <= 0) {
    return std::nullopt;
  }
  const double first = salesData.first().totalRevenue;
  const double diff = salesData.last().totalRevenue - first;
  // Revenue going from 400 to 500 gives a diff of 100 and 25 percent: "+25%" and "+Rs.100 vs first
  // day". Going from 400 to 300, the badge gets its minus from the number itself, "-25%", while
  // the amount is shown without a sign and `rising` is false. Intervals between the first and the
  // last play no part.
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
  QVBoxLayout* column = report_ui::reportCardColumn(card, QStringLiteral("Total Sales Revenue"));

  double total = 0;
  // A list rather than a map, so the types keep the order in which they first appear; that order
  // decides the table's rows and their colours. Entries with the same name are merged across
  // intervals.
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
    report_ui::addChangeBadge(headline, moved->rising, moved->badge, moved->amount,
                              QStringLiteral("sales_change_badge"), QStringLiteral("sales_change_amount"), card);
  }
  headline->addStretch(1);
  column->addLayout(headline);
  column->addWidget(kit::text(QStringLiteral("Revenue by Day"), 14, QFont::Bold, AppTheme::onSurface, card));

  // The chart: the revenue line through the intervals.
  report_charts::LineChart lineChart;
  report_charts::ChartFrame& frame = lineChart.frame;
  for (int i = 0; i < m_salesData.size(); ++i) {
    lineChart.values << m_salesData.at(i).totalRevenue;
    // Two intervals can format to the same label. Appending i zero-width spaces makes equal labels
    // distinct strings that still look alike: the first gets none, the second one, and so on.
    frame.categories << report_ui::formatIntervalLabel(m_salesData.at(i).date, m_groupBy, false) +
                            QString(i, QChar(0x200B));
  }
  lineChart.lineColour = report_ui::kReportAccent;
  frame.top = maxY(m_salesData);
  frame.valueLabelFormat = QStringLiteral("%.0f");
  frame.topMargin = 24;
  // Runs after the loop because the frame's width is worked out from its filled categories.
  report_ui::frameChart(frame, QStringLiteral("sales_chart"), QStringLiteral("Revenue by Day chart"));
  const QList<SalesOverviewModel> data = m_salesData;
  const GroupBy preset = m_groupBy;
  // Called through a connection held by the chart view, a child of this widget.
  frame.hovered = [this, data, preset](int index, bool state) {
    // -1 means that the hover ended or the index lies outside the data; an unset value means that
    // no hover has happened yet. The range check also guards the at() below.
    m_touchedIndex = state && index >= 0 && index < data.size() ? index : -1;
    if (m_touchedIndex && *m_touchedIndex >= 0) {
      const SalesOverviewModel& interval = data.at(*m_touchedIndex);
      // The three-argument arg() fills the places in one pass, so a percent sign inside a label is
      // not taken for a place marker.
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
  // The callback above reads m_chart through `this` when it runs, so it sees the view assigned
  // here although it was written earlier.
  m_chart = report_charts::makeLineChart(lineChart);
  column->addWidget(report_ui::chartArea(m_chart, card));

  // Revenue by type.
  if (!byType.isEmpty()) {
    report_ui::ShareTableLook look;
    look.valueHeader = QStringLiteral("Revenue");
    look.valueWidth = 80;
    look.percentWidth = 55;
    look.nameName = QStringLiteral("sales_type_name");
    look.valueName = QStringLiteral("sales_type_revenue");
    look.percentName = QStringLiteral("sales_type_percent");
    QList<report_ui::ShareRow> rows;
    for (int row = 0; row < byType.size(); ++row) {
      const auto& [name, revenue] = byType.at(row);
      // Colours repeat once there are more types than series colours. The share is taken of the
      // range total, with 0 when that total is not positive. Shares are rounded one by one, so
      // three equal types show 33 each and add up to 99.
      rows.append({name, AppTheme::chartSeries().at(row % AppTheme::chartSeries().size()),
                   report_ui::groupedWhole(revenue), total > 0 ? report_ui::roundedShare(revenue / total * 100) : 0});
    }
    QGridLayout* table = report_ui::shareTable(look, rows, card);
    column->addLayout(table);
  }
}

}  // namespace velto
