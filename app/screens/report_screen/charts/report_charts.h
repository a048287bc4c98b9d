#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace velto::report_charts {

// The two charts of the reports, described in plain values. The charts themselves are drawn by a
// library of their own (the charting module and the OpenGL libraries it pulls are loaded when the
// first chart is made, never at start-up); the screens build them through makeLineChart and
// makeStackedBarChart below.

// What both charts share: the axes' look, the view's size and names, and the hover report.
struct ChartFrame {
  QStringList categories;  // one label per interval, left to right
  double top = 10;         // the value axis runs from 0 to this
  QString valueLabelFormat;
  QColor labelsColour;
  QColor gridColour;
  int topMargin = 16;
  int height = 200;
  int minimumWidth = 300;
  QString objectName;
  QString accessibleName;
  // Called with the interval under the pointer (true) or when the pointer leaves it (false).
  std::function<void(int index, bool entered)> hovered;
};

// A line through one value per interval, with the value written at each point.
struct LineChart {
  ChartFrame frame;
  QList<double> values;
  QColor lineColour;
  int lineWidth = 3;
};

// One bar per interval, stacked from two sets.
struct StackedBarChart {
  ChartFrame frame;
  QString lowerName;
  QList<double> lower;
  QColor lowerColour;
  QString upperName;
  QList<double> upper;
  QColor upperColour;
  double barWidth = 0.4;
};

// The chart library's entry points (extern "C", resolved by name when the library is loaded).
using MakeLineChartFn = QWidget* (*)(const LineChart& chart);
using MakeStackedBarChartFn = QWidget* (*)(const StackedBarChart& chart);
inline constexpr const char* kLibraryFile = "libreport_charts.so";
inline constexpr const char* kMakeLineChartSymbol = "velto_report_make_line_chart";
inline constexpr const char* kMakeStackedBarChartSymbol = "velto_report_make_stacked_bar_chart";

// The chart as a widget without a parent, loading the chart library at the first call. When the
// library cannot be loaded, a plain label names the chart instead (and the failure is logged once).
QWidget* makeLineChart(const LineChart& chart);
QWidget* makeStackedBarChart(const StackedBarChart& chart);

// The chart library's file in `directory`, loaded and resolved; false (with the reason) when it is
// missing or lacks an entry point. The first library loaded serves every chart of the process.
bool loadChartLibrary(const QString& directory, QString* error = nullptr);
// The folder the chart library is looked for in: the one of the library holding this code.
QString chartLibraryDirectory();

}  // namespace velto::report_charts
