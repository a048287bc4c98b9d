// The chart library: loaded by the reports when their first chart is made (report_charts.h).
#include "screens/report_screen/charts/report_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

using velto::report_charts::ChartFrame;

// Builds the value axis both charts share. Five ticks over 0 to frame.top make four equal steps,
// so a top of 10 is marked at 0, 2.5, 5, 7.5 and 10, each written through valueLabelFormat.
QValueAxis* reportValueAxis(const ChartFrame& frame) {
  auto* axis = new QValueAxis();
  axis->setRange(0, frame.top);
  axis->setTickCount(5);
  axis->setLabelFormat(frame.valueLabelFormat);
  axis->setLabelsColor(frame.labelsColour);
  axis->setGridLinePen(QPen(frame.gridColour, 1, Qt::DashLine));
  axis->setLineVisible(false);
  return axis;
}

// The chart takes ownership of the series. The series has to be in the chart before the callers
// attach axes to it, so this runs ahead of every addAxis and attachAxis.
QChart* reportChart(QAbstractSeries* series, int topMargin) {
  auto* chart = new QChart();
  chart->addSeries(series);
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(8, topMargin, 8, 0));
  chart->setAnimationOptions(QChart::SeriesAnimations);
  chart->setAnimationDuration(150);
  return chart;
}

// The view takes ownership of the chart but has no parent itself, so whoever receives it must
// place or delete it.
QChartView* reportChartView(QChart* chart, const ChartFrame& frame) {
  auto* view = new QChartView(chart);
  view->setObjectName(frame.objectName);
  view->setRenderHint(QPainter::Antialiasing);
  // The values written at the points stand outside the series' own bounds: a partial update while the
  // series is drawn in would leave them cut. The view is small; it is painted whole.
  view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  view->setBackgroundBrush(Qt::white);
  view->setFixedHeight(frame.height);
  view->setMinimumWidth(frame.minimumWidth);
  view->setAccessibleName(frame.accessibleName);
  view->setFocusPolicy(Qt::NoFocus);
  view->viewport()->setFocusPolicy(Qt::NoFocus);  // the picture is read by the view's name; no Tab stop
  return view;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) QWidget* velto_report_make_line_chart(
    const velto::report_charts::LineChart& spec) {
  const ChartFrame& frame = spec.frame;
  auto* line = new QLineSeries();
  for (int i = 0; i < spec.values.size(); ++i) {
    // The interval's index is its x position, which is what the category limits and the hover
    // report below count on.
    line->append(i, spec.values.at(i));
  }
  line->setPen(QPen(spec.lineColour, spec.lineWidth));
  line->setPointsVisible(true);
  line->setPointLabelsVisible(true);
  line->setPointLabelsFormat(QStringLiteral("@yPoint"));
  line->setPointLabelsColor(frame.labelsColour);
  QChart* chart = reportChart(line, frame.topMargin);
  QValueAxis* yAxis = reportValueAxis(frame);
  auto* xAxis = new QCategoryAxis();
  const int count = static_cast<int>(frame.categories.size());
  // The axis reaches half a step past the first and last points so that each point sits in the
  // middle of its category. With three categories it runs from -0.5 to 2.5, and the point at 1
  // lies midway between the limits 0.5 and 1.5.
  xAxis->setMin(-0.5);
  xAxis->setMax(count - 0.5);
  xAxis->setStartValue(-0.5);
  for (int i = 0; i < count; ++i) {
    // The number is the upper end of the category; its lower end is where the previous one
    // stopped. QCategoryAxis does not append a label it already holds, so the labels must differ.
    xAxis->append(frame.categories.at(i), i + 0.5);
  }
  xAxis->setGridLineVisible(false);
  xAxis->setLineVisible(false);
  xAxis->setLabelsColor(frame.labelsColour);
  chart->addAxis(yAxis, Qt::AlignLeft);
  chart->addAxis(xAxis, Qt::AlignBottom);
  // An axis can be attached only once the chart holds both it and the series.
  line->attachAxis(xAxis);
  line->attachAxis(yAxis);
  QChartView* view = reportChartView(chart, frame);
  if (frame.hovered) {
    // The callback is copied because spec is only borrowed for this call, and the view as context
    // ends the connection with it. The x is rounded to the nearest interval: 1.4 reports 1 and 1.6
    // reports 2.
    QObject::connect(line, &QLineSeries::hovered, view, [hovered = frame.hovered](const QPointF& point, bool state) {
      hovered(static_cast<int>(std::lround(point.x())), state);
    });
  }
  return view;
}

extern "C" __attribute__((visibility("default"))) QWidget* velto_report_make_stacked_bar_chart(
    const velto::report_charts::StackedBarChart& spec) {
  const ChartFrame& frame = spec.frame;
  auto* lowerSet = new QBarSet(spec.lowerName);
  auto* upperSet = new QBarSet(spec.upperName);
  lowerSet->setColor(spec.lowerColour);
  lowerSet->setBorderColor(spec.lowerColour);
  upperSet->setColor(spec.upperColour);
  upperSet->setBorderColor(spec.upperColour);
  // Values are matched to the categories by position, so both lists must follow the order of
  // frame.categories.
  lowerSet->append(spec.lower);
  upperSet->append(spec.upper);
  auto* bars = new QStackedBarSeries();
  // The set appended first is at the bottom of the stack.
  bars->append(lowerSet);
  bars->append(upperSet);
  bars->setBarWidth(spec.barWidth);
  QChart* chart = reportChart(bars, frame.topMargin);
  QValueAxis* yAxis = reportValueAxis(frame);
  auto* xAxis = new QBarCategoryAxis();
  xAxis->append(frame.categories);
  xAxis->setGridLineVisible(false);
  xAxis->setLineVisible(false);
  xAxis->setLabelsColor(frame.labelsColour);
  chart->addAxis(yAxis, Qt::AlignLeft);
  chart->addAxis(xAxis, Qt::AlignBottom);
  bars->attachAxis(xAxis);
  bars->attachAxis(yAxis);
  bars->setLabelsVisible(true);
  bars->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
  QChartView* view = reportChartView(chart, frame);
  if (frame.hovered) {
    // The signal gives the state before the index, so the two are swapped for the callback. The
    // set is ignored: both parts of a bar report the same interval.
    QObject::connect(bars, &QStackedBarSeries::hovered, view,
                     [hovered = frame.hovered](bool state, int index, QBarSet*) { hovered(index, state); });
  }
  return view;
}
