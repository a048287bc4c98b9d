#pragma once

#include "models/report_model/report_model.h"
#include "themes/app_theme.h"

#include <QColor>
#include <QList>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace velto::report_charts {
struct ChartFrame;
}  // namespace velto::report_charts

namespace velto::report_ui {

// The label of a report interval on the chart's axis (`tooltip` false) or in its detailed tooltip,
// by the interval's label and the report's preset. `ordersRule`: the orders tab also reads labels
// such as "2024 12-30 Dec-Jan".
QString formatIntervalLabel(const QString& label, GroupBy groupBy, bool tooltip, bool ordersRule = false);

// "1,234" and "1,234.50": grouped by commas, English digits.
QString groupedWhole(double value);
QString groupedCents(double value);
// "1.5K", "2M", "950": the compact short form of a chart value.
QString compactNumber(double value);
// The nearest integer, halfway cases away from zero; 0 for a value out of range.
qint64 roundedShare(double value);

// The centred empty state of a chart tab: a bold title named `name` over a muted line.
QWidget* reportEmptyContent(const QString& title, const QString& line, const QString& name, QWidget* parent);
// A white card with a light grey border and curved corners.
QWidget* reportCard(QWidget* parent, const QString& name);

// The column of a chart card: its padding and spacing, and the card's bold `title` on top.
QVBoxLayout* reportCardColumn(QWidget* card, const QString& title);
// The change against an earlier interval beside the headline total: an arrow and `badge` on a light
// pill, then `text`, both in green when `rising`, else red; named `badgeName` and `textName`.
void addChangeBadge(QHBoxLayout* headline, bool rising, const QString& badge, const QString& text,
                    const QString& badgeName, const QString& textName, QWidget* card);

// One row of a chart card's share table: a dot in `colour`, the type's name in a pill, its value and
// its share of the total in percent.
struct ShareRow {
  QString name;
  QColor colour;
  QString value;
  qint64 percent = 0;
};
// The headers and object names of a share table ("Type", `valueHeader`, "Percent").
struct ShareTableLook {
  QString valueHeader;
  int valueWidth = 60;
  int percentWidth = 60;
  QString nameName;  // none when empty
  QString valueName;
  QString percentName;
};
// The share table of a chart card, its widgets in `card`.
QGridLayout* shareTable(const ShareTableLook& look, const QList<ShareRow>& rows, QWidget* card);

// The look both charts share, set on a frame whose categories are filled: muted labels over a
// grid in the divider colour, 60 px an interval (300 at the least), and the view's names.
void frameChart(report_charts::ChartFrame& frame, const QString& objectName, const QString& accessibleName);
// The chart's view on white, in a scroll area of `card` as tall as the chart that scrolls sideways
// only and takes no focus of its own.
QWidget* chartArea(QWidget* view, QWidget* card);

inline const QColor kReportGreen = AppTheme::statusGood;
inline const QColor kReportRed = AppTheme::error;
inline const QColor kReportAccent = AppTheme::primary;
inline const QColor kReportOrange = AppTheme::chartOrange;
inline const QColor kReportAmber = AppTheme::bulletAmber;

}  // namespace velto::report_ui
