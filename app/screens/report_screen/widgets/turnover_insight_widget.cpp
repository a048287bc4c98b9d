/*
 * Shows one billing insight as a column of cards, built entirely in the constructor; the model is
 * read there and not kept. Two local builders make the repeated cards, one for a money figure and
 * one for a threshold with its progress bar. The static functions turn raw numbers and the warning
 * level into text, colours and a bar fill. Percentages and limits are displayed as the model gives
 * them: neither is worked out from the other or from the sales figures.
 */
#include "screens/report_screen/widgets/turnover_insight_widget.h"
#include "widgets/kit_text.h"

#include "screens/report_screen/widgets/report_labels.h"
#include "themes/app_theme.h"
#include "widgets/kit_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Builds a card of three stacked lines: muted title, bold figure in `colour`, muted caption.
// `name` goes to the card and, with a suffix, to the two changing labels, so "turnover_net" also
// yields "turnover_net_value" and "turnover_net_caption". Two cards therefore need different names
// to be told apart.
QWidget* turnoverFigureCard(const QString& title, const QString& value, const QString& caption, const QColor& colour,
                            const QString& name, QWidget* parent) {
  QWidget* card = report_ui::reportCard(parent, name);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 12);
  column->addWidget(kit::text(title, 13, QFont::Normal, AppTheme::mutedText, card));
  QLabel* figure = kit::text(value, 17, QFont::Bold, colour, card);
  figure->setObjectName(name + QStringLiteral("_value"));
  column->addWidget(figure);
  QLabel* note = kit::text(caption, 12, QFont::Normal, AppTheme::mutedText, card);
  note->setObjectName(name + QStringLiteral("_caption"));
  column->addWidget(note);
  return card;
}

// Shows the percentage twice, as text and as a bar. The text is not capped but the bar is: 130
// reads "130.0%" beside a full bar. `limit` is printed and has no influence on the fill.
QWidget* turnoverThresholdCard(const QString& title, double percent, double limit, const QColor& colour,
                               const QString& name, QWidget* parent) {
  QWidget* card = report_ui::reportCard(parent, name);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  auto* first = new QHBoxLayout();
  first->addWidget(kit::text(title, 14, QFont::Bold, AppTheme::onSurface, card), 1);
  QLabel* share = kit::text(QString::number(percent, 'f', 1) + QLatin1Char('%'), 14, QFont::Bold, colour, card);
  share->setObjectName(name + QStringLiteral("_percent"));
  first->addWidget(share);
  column->addLayout(first);
  column->addWidget(kit::text(QStringLiteral("Limit: ") + TurnoverInsightWidget::money(limit), 12, QFont::Normal,
                              AppTheme::mutedText, card));
  auto* bar = new QProgressBar(card);
  bar->setObjectName(name + QStringLiteral("_bar"));
  // A thousand steps let the bar move by tenths of a percent, in line with the label's one
  // decimal: 45.67 fills 457 steps beside "45.7%". barFill() stays within 0 and 1, so the rounded
  // value fits the range.
  bar->setRange(0, 1000);
  bar->setValue(static_cast<int>(std::lround(TurnoverInsightWidget::barFill(percent) * 1000)));
  // The label above already carries the number, so the bar draws none; its accessible name tells
  // assistive tools which threshold it belongs to.
  bar->setTextVisible(false);
  bar->setFixedHeight(8);
  bar->setAccessibleName(title);
  bar->setStyleSheet(
      AppTheme::themed(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 4px; }"))
          .arg(AppTheme::lightGreyFill.name(), colour.name()));
  column->addWidget(bar);
  return card;
}
}  // namespace

QString TurnoverInsightWidget::money(double rupees) {
  // The amount is formatted without its sign so that the minus can stand before "Rs.".
  const QString amount = QStringLiteral("Rs. ") + report_ui::groupedCents(std::abs(rupees));
  // The sign is decided on the rounded text, not on the number alone: -0.004 rounds to "0.00" and
  // is shown as "Rs. 0.00", without a minus.
  return rupees < 0 && report_ui::groupedCents(std::abs(rupees)) != QStringLiteral("0.00")
             ? QStringLiteral("-") + amount
             : amount;
}

QColor TurnoverInsightWidget::warningColour(const QString& level) {
  if (level.compare(QStringLiteral("high"), Qt::CaseInsensitive) == 0) {
    return report_ui::kReportRed;
  }
  if (level.compare(QStringLiteral("medium"), Qt::CaseInsensitive) == 0) {
    return report_ui::kReportAmber;
  }
  // Every other level ends up here, an empty or unknown one included.
  return report_ui::kReportAccent;
}

double TurnoverInsightWidget::barFill(double percent) {
  // Infinity fills the bar; minus infinity and NaN leave it empty, since NaN > 0 is false. Without
  // this test NaN would pass through clamp() unchanged and reach the rounding to an integer.
  if (!std::isfinite(percent)) {
    return percent > 0 ? 1 : 0;
  }
  // 45 gives 0.45, 130 gives 1 and -5 gives 0.
  return std::clamp(percent / 100, 0.0, 1.0);
}

TurnoverInsightWidget::TurnoverInsightWidget(TurnoverInsightModel insight, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TurnoverInsightWidget"));
  auto* column = kit::flushColumn(this, 12);

  QWidget* summary = report_ui::reportCard(this, QStringLiteral("turnover_summary"));
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(20, 16, 20, 16);
  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->addWidget(kit::text(QStringLiteral("Gross Billed Sales"), 15, QFont::Bold, AppTheme::onSurface, summary));
  titles->addWidget(
      kit::text(QStringLiteral("Fiscal Year ") + insight.fiscalYear, 12, QFont::Normal, AppTheme::mutedText, summary));
  // The titles take the spare width, which pushes the bill count to the right edge.
  header->addLayout(titles, 1);
  QLabel* bills = kit::text(QString::number(insight.billCount) + QStringLiteral(" Bills"), 12, QFont::Bold,
                            report_ui::kReportAccent, summary);
  bills->setObjectName(QStringLiteral("turnover_bill_count"));
  // The background must be written as HexArgb: the default name() gives #RRGGBB and would drop the
  // opacity, turning the light tint into the full accent colour and hiding the text of the same
  // colour.
  bills->setStyleSheet(
      AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"))
          .arg(report_ui::kReportAccent.name(),
               AppTheme::withOpacity(report_ui::kReportAccent, 0.1).name(QColor::HexArgb)));
  header->addWidget(bills, 0, Qt::AlignTop);
  summaryColumn->addLayout(header);
  QLabel* gross = kit::text(money(insight.grossRevenue), 28, QFont::Bold, report_ui::kReportAccent, summary);
  gross->setObjectName(QStringLiteral("turnover_gross"));
  summaryColumn->addWidget(gross);
  auto* figures = new QHBoxLayout();
  // A negative net is shown as zero, so -500 reads "Rs. 0.00". The returns beside it are not
  // floored and keep their sign.
  figures->addWidget(turnoverFigureCard(QStringLiteral("\u03A3 Net Revenue"),
                                        money(std::max(0.0, insight.totalRevenue)), QStringLiteral("After adjustments"),
                                        report_ui::kReportAccent, QStringLiteral("turnover_net"), summary),
                     1);
  figures->addWidget(turnoverFigureCard(QStringLiteral("\u2198 Returns"), money(insight.adjustments),
                                        QString::number(insight.adjustmentCount) + QStringLiteral(" processed"),
                                        report_ui::kReportRed, QStringLiteral("turnover_returns"), summary),
                     1);
  summaryColumn->addLayout(figures);
  column->addWidget(summary);

  // The three threshold cards have fixed colours that tell them apart; these do not follow the
  // percentage or the warning level.
  column->addWidget(turnoverThresholdCard(QStringLiteral("VAT Threshold"), insight.vatThresholdPercent,
                                          insight.vatThreshold, report_ui::kReportAccent,
                                          QStringLiteral("turnover_vat"), this));
  column->addWidget(turnoverThresholdCard(QStringLiteral("E-Billing Threshold"), insight.ebillingThresholdPercent,
                                          insight.ebillingThreshold, report_ui::kReportOrange,
                                          QStringLiteral("turnover_ebilling"), this));
  column->addWidget(turnoverThresholdCard(QStringLiteral("CBMS Threshold"), insight.cbmsThresholdPercent,
                                          insight.cbmsThreshold, report_ui::kReportAmber,
                                          QStringLiteral("turnover_cbms"), this));

  auto* warning = new QHBoxLayout();
  warning->addWidget(kit::text(QStringLiteral("Warning Level: "), 14, QFont::Bold, AppTheme::onSurface, this));
  // One colour drives the whole badge: full strength for the text, a tenth for the fill and half
  // for the border. The level is put in capitals for display, while the colour lookup ignores
  // case.
  const QColor colour = warningColour(insight.warningLevel);
  QLabel* badge = kit::text(insight.warningLevel.toUpper(), 12, QFont::Bold, colour, this);
  badge->setObjectName(QStringLiteral("turnover_warning"));
  badge->setStyleSheet(
      AppTheme::themed(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px;"
                                      " padding: 2px 10px;"))
          .arg(colour.name(), AppTheme::withOpacity(colour, 0.1).name(QColor::HexArgb),
               AppTheme::withOpacity(colour, 0.5).name(QColor::HexArgb)));
  warning->addWidget(badge);
  warning->addStretch(1);
  column->addLayout(warning);

  // Without actions the heading is left out too, so no empty section appears.
  if (!insight.recommendedActions.isEmpty()) {
    QLabel* heading = kit::text(QStringLiteral("Recommended Actions"), 14, QFont::Bold, AppTheme::onSurface, this);
    heading->setObjectName(QStringLiteral("turnover_actions_heading"));
    column->addWidget(heading);
    for (const QString& action : insight.recommendedActions) {
      QLabel* row = kit::text(QStringLiteral("\u24D8  ") + action, 13, QFont::Normal, AppTheme::onSurface, this);
      // The rows share one object name, so a lookup by name has to expect several matches. Word
      // wrap keeps a long action from forcing the column wider.
      row->setObjectName(QStringLiteral("turnover_action"));
      row->setWordWrap(true);
      column->addWidget(row);
    }
  }
  // Takes the spare height, so the cards stay together at the top of a tall window.
  column->addStretch(1);
}

}  // namespace velto
