/*
 * Loads the chart library on demand and passes chart requests to it. The first makeLineChart or
 * makeStackedBarChart call looks for the library beside the binary holding this code, resolves its
 * two entry points and keeps them in one process-wide record that later calls use directly. While
 * no library is loaded, a request gets a label of the same size and object name instead.
 */
#include "core/logging/log_categories.h"
#include "screens/report_screen/charts/report_charts.h"

#include <QFileInfo>
#include <QLabel>
#include <QLibrary>

#include <dlfcn.h>

namespace velto::report_charts {

namespace {

struct ChartLibraryEntries {
  MakeLineChartFn line = nullptr;
  MakeStackedBarChartFn stackedBar = nullptr;
};

ChartLibraryEntries& chartLibraryEntries() {
  static ChartLibraryEntries entries;
  return entries;
}

// Both entry points are stored together, so testing the line one is enough. After a failure each
// later chart tries to load again; `tried` only keeps the warning from being repeated.
bool chartLibraryReady() {
  static bool tried = false;
  if (chartLibraryEntries().line) {
    return true;
  }
  QString error;
  if (!loadChartLibrary(chartLibraryDirectory(), &error) && !tried) {
    qCWarning(lcGuards).noquote() << "the chart library could not be loaded:" << error;
  }
  tried = true;
  return chartLibraryEntries().line != nullptr;
}

QWidget* chartUnavailable(const ChartFrame& frame) {
  auto* label = new QLabel(frame.accessibleName);
  label->setObjectName(frame.objectName);
  label->setAlignment(Qt::AlignCenter);
  label->setFixedHeight(frame.height);
  label->setMinimumWidth(frame.minimumWidth);
  return label;
}

}  // namespace

// Asks the dynamic linker which binary contains this very function and returns that file's folder,
// or an empty string when it cannot tell.
QString chartLibraryDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&chartLibraryDirectory), &info) != 0 && info.dli_fname) {
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
  }
  return QString();
}

bool loadChartLibrary(const QString& directory, QString* error) {
  ChartLibraryEntries& entries = chartLibraryEntries();
  // Destroying a QLibrary does not unload the file, so the resolved pointers stay valid after this
  // local object is gone.
  QLibrary library(directory + QLatin1Char('/') + QString::fromLatin1(kLibraryFile));
  if (!library.load()) {
    if (error) {
      *error = library.errorString();
    }
    return false;
  }
  auto line = reinterpret_cast<MakeLineChartFn>(library.resolve(kMakeLineChartSymbol));
  auto stackedBar = reinterpret_cast<MakeStackedBarChartFn>(library.resolve(kMakeStackedBarChartSymbol));
  if (!line || !stackedBar) {
    if (error) {
      *error = QStringLiteral("%1 lacks its entry points").arg(library.fileName());
    }
    library.unload();
    return false;
  }
  // The library stays loaded for the rest of the process: its widgets may live until the end.
  if (!entries.line) {
    // A later successful call returns true but leaves the first library's entry points in place.
    entries.line = line;
    entries.stackedBar = stackedBar;
  }
  return true;
}

QWidget* makeLineChart(const LineChart& chart) {
  return chartLibraryReady() ? chartLibraryEntries().line(chart) : chartUnavailable(chart.frame);
}

QWidget* makeStackedBarChart(const StackedBarChart& chart) {
  return chartLibraryReady() ? chartLibraryEntries().stackedBar(chart) : chartUnavailable(chart.frame);
}

}  // namespace velto::report_charts
