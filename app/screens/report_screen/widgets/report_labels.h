#pragma once

#include "models/report_model/report_model.h"
#include "themes/app_theme.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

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

inline const QColor kReportGreen = AppTheme::statusGood;
inline const QColor kReportRed = AppTheme::error;
inline const QColor kReportAccent = AppTheme::primary;
inline const QColor kReportOrange{0xF9, 0x73, 0x16};
inline const QColor kReportAmber = AppTheme::bulletAmber;

}  // namespace velto::report_ui
