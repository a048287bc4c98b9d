/*
 * Formats a stock's balance as text and draws that text as a small bordered box. of() does all the
 * arithmetic and leaves finished strings in the struct; widget() lays those strings out and joins
 * them into one accessible name. The box keeps no link to the stock, so a changed balance needs a
 * new of() and a new widget.
 */
#include "screens/inventory/stock_in_form/widgets/balance_breakdown.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "themes/app_theme.h"
#include "widgets/kit_form.h"
#include "widgets/kit_numbers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QVBoxLayout>

namespace velto {

BalanceBreakdown BalanceBreakdown::of(const StockModel& stock) {
  BalanceBreakdown result;
  const QString unit = stock.balanceUnit.value_or(QString());
  result.heading = QStringLiteral("Remaining: ") + kit::fixed(stock.balanceTotal, 2) + QLatin1Char(' ') + unit;
  const BalanceGroupModel& balance = stock.balanceData;
  // Sums the raw entries per packaging id, since the conversion entries carry a base value but no
  // package count. Entries of 3 and 2 for packaging 7 give packages[7] = 5; entries without a
  // packaging gather under 0.
  QMap<qint64, double> packages;
  for (const BalanceRawItemModel& entry : balance.raw) {
    packages[entry.conversion ? entry.conversion->id : 0] += entry.quantity;
  }
  if (balance.conversion.isEmpty() && balance.loose.isEmpty()) {
    // The heading is already set, while the lines and the total stay empty; widget() then leaves
    // out the divider and the total row.
    return result;
  }
  for (const BalanceConversionItemModel& entry : balance.conversion) {
    const double count = packages.value(entry.conversion.id, 0);
    const QString packagingUnit = entry.conversion.packagingUnit
                                      ? entry.conversion.packagingUnit->abbreviation.value_or(QStringLiteral("pkg"))
                                      : QStringLiteral("pkg");
    const QString baseUnit = entry.baseUnit.value_or(QString());
    // The size of one package is worked out backwards: 125 kg in 5 packages gives 25.00 kg each.
    // With no raw entry for the packaging the count is 0, and the test avoids a division by zero.
    const double each = count > 0 ? entry.baseValue / count : 0;
    result.lines.append({kit::fixed(count, 0) + QLatin1Char(' ') + packagingUnit + QStringLiteral(" × ") +
                             kit::fixed(each, 2) + QLatin1Char(' ') + baseUnit,
                         kit::fixed(entry.baseValue, 2) + QLatin1Char(' ') + baseUnit, false});
  }
  for (const BalanceLooseItemModel& entry : balance.loose) {
    result.lines.append({kit::fixed(entry.quantity, 2) + QLatin1Char(' ') + entry.unit.value_or(QString()),
                         kit::fixed(entry.baseValue, 2) + QLatin1Char(' ') + entry.baseUnit.value_or(QString()), true});
  }
  // Comes from the stock's own total, as the heading does, and is not a sum of the lines above.
  result.total = kit::fixed(stock.balanceTotal, 2) + QLatin1Char(' ') + unit;
  return result;
}

QWidget* BalanceBreakdown::widget(QWidget* parent) const {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("balance_breakdown"));
  box->setAttribute(Qt::WA_StyledBackground);
  // The selector is tied to the object name set above, so the border and background go to the box
  // and not to the labels inside it.
  box->setStyleSheet(AppTheme::themed(QStringLiteral(
      "#balance_breakdown { background: %pageWash%; border: 1px solid %divider%; border-radius: 8px; }")));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  auto* head = new QHBoxLayout();
  head->setSpacing(6);
  head->addWidget(kit::glyphLabel(AppIcon::Wallet, 16, AppTheme::primary, box));
  QLabel* heading = kit::text(this->heading, 13, QFont::DemiBold, AppTheme::onSelectedFill, box);
  heading->setObjectName(QStringLiteral("balance_heading"));
  head->addWidget(heading, 1);
  column->addLayout(head);
  // Collects the text for screen readers: the heading, then "left: right" per line, without the
  // bullet of loose lines. The total row is left out because the heading already gives that
  // figure.
  QStringList spoken{heading->text()};
  for (const Line& line : lines) {
    auto* row = new QHBoxLayout();
    QLabel* left = kit::text((line.loose ? QStringLiteral("• ") : QString()) + line.left, 12, QFont::Normal,
                             AppTheme::slateText, box);
    QLabel* right = kit::text(line.right, 12, QFont::Normal, AppTheme::onSurface, box);
    row->addWidget(left, 1);
    row->addWidget(right);
    column->addLayout(row);
    spoken << line.left + QStringLiteral(": ") + line.right;
  }
  if (!lines.isEmpty()) {
    column->addWidget(kit::accentDivider(box));
    auto* row = new QHBoxLayout();
    row->addWidget(kit::text(QStringLiteral("Total"), 13, QFont::Bold, AppTheme::primary, box), 1);
    row->addWidget(kit::text(total, 13, QFont::Bold, AppTheme::primary, box));
    column->addLayout(row);
  }
  box->setAccessibleName(spoken.join(QStringLiteral("; ")));
  return box;
}

}  // namespace velto
