/*
 * Shared text and widget helpers for the report cards. Interval labels arrive as free text:
 * formatIntervalLabel first tries to read a date from them, then tries a few fixed shapes, and
 * otherwise hands the text back. The number helpers format amounts and shares, using a fixed
 * English locale where digits are grouped. The widget helpers build a card from the outside in:
 * reportCard, then reportCardColumn for its layout and title, then badge, chart area and table
 * placed into that column. The card or page passed in becomes the Qt parent of the labels they
 * create.
 */
#include "screens/report_screen/widgets/report_labels.h"
#include "widgets/kit_text.h"

#include "engine/whole_number.h"
#include "screens/report_screen/charts/report_charts.h"
#include "themes/app_theme.h"
#include "widgets/vertical_scroll_area.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace velto::report_ui {

namespace {

// A fixed locale keeps month names, AM/PM and grouping commas the same whatever the machine's
// regional settings.
QLocale reportEnglish() { return QLocale(QLocale::English, QLocale::UnitedStates); }

// The date and time a label holds, read as step 1 of the label rules says; invalid when none.
QDateTime readIntervalDate(const QString& trimmed) {
  const auto readIso = [](const QString& text) {
    // The date must open the text and be followed by nothing, a "T" or a space. Shapes such as
    // "2024-03 4-10" therefore fail here and are left to the patterns in formatIntervalLabel.
    static const QRegularExpression isoStart(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}([T ].*)?$"));
    if (!isoStart.match(text).hasMatch()) {
      return QDateTime();
    }
    QDateTime read =
        QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    // The pattern checks digits only, so a date like 2024-13-40 gets this far and is turned away
    // here.
    if (!read.isValid()) {
      return QDateTime();
    }
    // A label with a zone is an instant, shown in UTC; one without is shown as written.
    return read.timeSpec() == Qt::LocalTime ? read : read.toUTC();
  };
  QDateTime read = readIso(trimmed);
  if (read.isValid()) {
    return read;
  }
  // When the whole text is not a date, a date and time anywhere inside it will do. Only the
  // matched part is read, so surrounding words, fractions of a second and a zone are dropped and
  // the time is shown as written.
  static const QRegularExpression dateTime(QStringLiteral("\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}:\\d{2}"));
  if (const QRegularExpressionMatch match = dateTime.match(trimmed); match.hasMatch()) {
    return readIso(match.captured(0).replace(QLatin1Char(' '), QLatin1Char('T')));
  }
  // Reached only when no date with a time was found; a bare date reads as the start of that day.
  static const QRegularExpression dateOnly(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
  if (const QRegularExpressionMatch match = dateOnly.match(trimmed); match.hasMatch()) {
    return readIso(match.captured(0));
  }
  return QDateTime();
}

// Gives nothing for text that is not a whole number or does not fit an int.
std::optional<int> intervalInteger(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

// The preset matters only for labels that hold a date; the fixed shapes are recognised whatever
// the preset. tooltip picks the longer form, and ordersRule lets in one more shape, the span of
// two months.
QString formatIntervalLabel(const QString& label, GroupBy groupBy, bool tooltip, bool ordersRule) {
  const QString trimmed = label.trimmed();
  const QDateTime date = readIntervalDate(trimmed);
  const QLocale english = reportEnglish();
  if (date.isValid()) {
    switch (groupBy) {
      // A label of 2024-03-05T14:30:00 gives "14:30" on the axis and "2:30 PM" in the tooltip.
      case GroupBy::today:
        return english.toString(date, tooltip ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm"));
      case GroupBy::lastWeek:
        return english.toString(date, tooltip ? QStringLiteral("dddd, MMM d") : QStringLiteral("ddd"));
      case GroupBy::lastMonth:
        return english.toString(date, tooltip ? QStringLiteral("dddd, MMM d") : QStringLiteral("d"));
      case GroupBy::lastYear:
        return english.toString(date, tooltip ? QStringLiteral("MMMM yyyy") : QStringLiteral("MMM"));
      // Leaves the switch without a result, so a dated label under this preset is formatted by the
      // date check after the patterns.
      case GroupBy::lastQuarter:
        break;
    }
  }
  // These patterns are anchored at both ends, and the splitting and slicing below relies on that:
  // a match fixes the number of pieces and the position of the year.
  static const QRegularExpression week(QStringLiteral("^\\d{4}-\\d{2} \\d{1,2}-\\d{1,2}$"));
  static const QRegularExpression quarter(QStringLiteral("^\\d{4}-Q\\d{1,2}$"));
  static const QRegularExpression month(QStringLiteral("^\\d{4}-\\d{2}$"));
  static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
  static const QRegularExpression crossing(QStringLiteral("^\\d{4} \\d{2}-\\d{2} [A-Za-z]+-[A-Za-z]+$"));
  if (week.match(trimmed).hasMatch()) {
    const QStringList pieces = trimmed.split(QLatin1Char(' '));
    const QStringList yearMonth = pieces.first().split(QLatin1Char('-'));
    const std::optional<int> y = intervalInteger(yearMonth.at(0));
    const std::optional<int> m = intervalInteger(yearMonth.at(1));
    // "2024-03 4-10" becomes "Mar 4-10", or "Mar 4-10, 2024" in the tooltip. A month outside 1 to
    // 12 has no name to show, so the label falls through and comes back as it was.
    if (y && m && *m >= 1 && *m <= 12) {
      const QString shortMonth = english.toString(QDate(*y, *m, 1), QStringLiteral("MMM"));
      const QString axis = shortMonth + QLatin1Char(' ') + pieces.at(1);
      return tooltip ? axis + QStringLiteral(", ") + QString::number(*y) : axis;
    }
  } else if (quarter.match(trimmed).hasMatch()) {
    // Skips the four year digits and the hyphen: "2024-Q3" gives "Q3", or "Q3 2024" in the
    // tooltip.
    const QString part = trimmed.mid(5);
    return tooltip ? part + QLatin1Char(' ') + trimmed.left(4) : part;
  } else if (month.match(trimmed).hasMatch()) {
    const std::optional<int> y = intervalInteger(trimmed.left(4));
    const std::optional<int> m = intervalInteger(trimmed.mid(5));
    if (y && m && *m >= 1) {
      // Counting on from January lets "2024-14" become February 2025, where building the date
      // directly would give an invalid one. Month 00 is stopped by the check above and returned as
      // text.
      const QDate first = QDate(*y, 1, 1).addMonths(*m - 1);  // a month beyond 12 rolls over
      return english.toString(first, tooltip ? QStringLiteral("MMMM yyyy") : QStringLiteral("MMM"));
    }
  } else if (year.match(trimmed).hasMatch()) {
    return trimmed;
  } else if (ordersRule && crossing.match(trimmed).hasMatch()) {
    // "2024 03-04 Mar-Apr" splits into three pieces and gives "Mar-Apr", or "Mar-Apr 2024" in the
    // tooltip. Without ordersRule the same label is returned unchanged.
    const QStringList pieces = trimmed.split(QLatin1Char(' '));
    return tooltip ? pieces.at(2) + QLatin1Char(' ') + pieces.at(0) : pieces.at(2);
  }
  // A dated label under the quarter preset ends here: 2024-03-05 gives "5", or "Mar 5, 2024" in
  // the tooltip.
  if (date.isValid()) {
    return english.toString(date, tooltip ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d"));
  }
  // An unknown shape is still shown, without its outer spaces, rather than leaving the axis blank.
  return trimmed;
}

// Rounds halves away from zero before formatting, so 1334.5 gives "1,335".
QString groupedWhole(double value) { return reportEnglish().toString(std::round(value), 'f', 0); }

QString groupedCents(double value) { return reportEnglish().toString(value, 'f', 2); }

// The unit follows the size without the sign, so negative values are shortened too: -1500 gives
// "-1.5K". 2000000 gives "2M" and 950 stays "950".
QString compactNumber(double value) {
  const double magnitude = std::abs(value);
  const auto shortened = [](double number) {
    QString text = QString::number(number, 'f', 1);
    // Drops a decimal that says nothing, so 2.0 is written as 2.
    if (text.endsWith(QStringLiteral(".0"))) {
      text.chop(2);
    }
    return text;
  };
  if (magnitude >= 1e6) {
    return shortened(value / 1e6) + QLatin1Char('M');
  }
  if (magnitude >= 1e3) {
    return shortened(value / 1e3) + QLatin1Char('K');
  }
  return shortened(value);
}

// A value for which the conversion yields no whole number counts as 0.
qint64 roundedShare(double value) { return numbers::rounded<qint64>(value).value_or(0); }

QWidget* reportCard(QWidget* parent, const QString& name) {
  auto* card = new QWidget(parent);
  card->setObjectName(name);
  card->setAttribute(Qt::WA_StyledBackground);
  // The rule is tied to the card's object name, so the border and rounded corners do not spread to
  // the widgets inside it. The name must therefore work as a style sheet id.
  card->setStyleSheet(
      AppTheme::themed(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 14px; }"))
          .arg(name, AppTheme::divider.name()));
  return card;
}

// Installs the card's layout, so call it once per card and add further content to the column it
// returns.
QVBoxLayout* reportCardColumn(QWidget* card, const QString& title) {
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(10);
  column->addWidget(kit::text(title, 15, QFont::Bold, AppTheme::onSurface, card));
  return column;
}

// rising chooses only the arrow and the colour. The badge text must bring its own sign, as
// "+25.0%" does.
void addChangeBadge(QHBoxLayout* headline, bool rising, const QString& badge, const QString& text,
                    const QString& badgeName, const QString& textName, QWidget* card) {
  const QColor colour = rising ? kReportGreen : kReportRed;
  QLabel* pill = kit::text((rising ? QStringLiteral("\u2197 ") : QStringLiteral("\u2198 ")) + badge, 13, QFont::Bold,
                           colour, card);
  pill->setObjectName(badgeName);
  // The background is the text colour at a tenth of its opacity. It is written with its alpha
  // digits, because the short colour name would lose the transparency.
  pill->setStyleSheet(
      AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"))
          .arg(colour.name(), AppTheme::withOpacity(colour, 0.1).name(QColor::HexArgb)));
  headline->addWidget(pill);
  QLabel* line = kit::text(text, 13, QFont::Normal, colour, card);
  line->setObjectName(textName);
  headline->addWidget(line);
}

// The grid has four columns: dot, name, value and percent. It is returned without a parent layout,
// so the caller has to add it to one, while its labels already belong to the card.
QGridLayout* shareTable(const ShareTableLook& look, const QList<ShareRow>& rows, QWidget* card) {
  auto* table = new QGridLayout();
  table->setHorizontalSpacing(12);
  // The heading spans the dot and name columns, which is why the value column starts at 2. Grid
  // row 0 holds the headings, so share number row goes to row + 1.
  table->addWidget(kit::text(QStringLiteral("Type"), 12, QFont::Bold, AppTheme::mutedText, card), 0, 0, 1, 2);
  QLabel* valueHeader = kit::text(look.valueHeader, 12, QFont::Bold, AppTheme::mutedText, card);
  valueHeader->setFixedWidth(look.valueWidth);
  valueHeader->setAlignment(Qt::AlignRight);
  table->addWidget(valueHeader, 0, 2);
  QLabel* percentHeader = kit::text(QStringLiteral("Percent"), 12, QFont::Bold, AppTheme::mutedText, card);
  percentHeader->setFixedWidth(look.percentWidth);
  percentHeader->setAlignment(Qt::AlignRight);
  table->addWidget(percentHeader, 0, 3);
  for (int row = 0; row < rows.size(); ++row) {
    const ShareRow& share = rows.at(row);
    auto* dot = new QWidget(card);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(
        AppTheme::themed(QStringLiteral("background: %1; border-radius: 3px;")).arg(share.colour.name()));
    table->addWidget(dot, row + 1, 0);
    QLabel* name = kit::text(share.name, 13, QFont::Normal, AppTheme::onSurface, card);
    // Naming the name label is optional; the value and percent labels get their object names in
    // each row, so those names repeat down the table.
    if (!look.nameName.isEmpty()) {
      name->setObjectName(look.nameName);
    }
    name->setStyleSheet(AppTheme::themed(
        QStringLiteral("color: %onSurface%; border: 1px solid %divider%; border-radius: 8px; padding: 2px 8px;")));
    table->addWidget(name, row + 1, 1, Qt::AlignLeft);
    QLabel* value = kit::text(share.value, 13, QFont::Normal, AppTheme::onSurface, card);
    value->setObjectName(look.valueName);
    value->setAlignment(Qt::AlignRight);
    table->addWidget(value, row + 1, 2);
    QLabel* percent =
        kit::text(QString::number(share.percent) + QLatin1Char('%'), 13, QFont::Normal, AppTheme::onSurface, card);
    percent->setObjectName(look.percentName);
    percent->setAlignment(Qt::AlignRight);
    table->addWidget(percent, row + 1, 3);
  }
  // The name column takes the spare width, which pushes the figures to the right edge.
  table->setColumnStretch(1, 1);
  return table;
}

void frameChart(report_charts::ChartFrame& frame, const QString& objectName, const QString& accessibleName) {
  frame.labelsColour = AppTheme::mutedText;
  frame.gridColour = AppTheme::divider;
  // Each category gets 60 pixels, with 300 as the least: 4 categories need 240 and get 300, 12 get
  // 720. The categories must be filled in before this call.
  frame.minimumWidth = std::max<int>(60 * static_cast<int>(frame.categories.size()), 300);
  frame.objectName = objectName;
  frame.accessibleName = accessibleName;
}

// The scroll area takes ownership of the view, and it is the scroll area that the caller must
// place in its layout. A chart wider than the card scrolls sideways inside the fixed height.
QWidget* chartArea(QWidget* view, QWidget* card) {
  view->setStyleSheet(AppTheme::themed(QStringLiteral("background: white; border: none;")));
  auto* scroll = framelessScrollArea(card);
  scroll->setWidget(view);
  scroll->setFixedHeight(216);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

// Equal stretches above and below hold the two texts in the middle of the page. The object name
// goes to the heading, not to the page that is returned.
QWidget* reportEmptyContent(const QString& title, const QString& line, const QString& name, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  QLabel* heading = kit::text(title, 18, QFont::Bold, AppTheme::onSurface, page);
  heading->setObjectName(name);
  column->addWidget(heading, 0, Qt::AlignHCenter);
  QLabel* text = kit::text(line, 14, QFont::Normal, AppTheme::mutedText, page);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

}  // namespace velto::report_ui
