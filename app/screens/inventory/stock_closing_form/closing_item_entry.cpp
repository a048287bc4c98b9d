/*
 * Turns a stock item's balance into countable sources, lets each count be stepped or typed within
 * what is on hand, and turns the edited counts into the objects to send. populateSources runs
 * first and makes one source per packaging, then one per loose balance. Counts are held as text
 * and stepped as whole tenths, which avoids drift from repeated decimal sums: a package moves by
 * 10 tenths, a loose amount by 1. toMaps reads that text back and leaves out sources that were not
 * counted.
 */
#include "screens/inventory/stock_closing_form/closing_item_entry.h"

#include "models/inventory/stock_quantities.h"
#include "widgets/kit_numbers.h"

#include <QSet>

#include <cmath>

namespace velto {

// Unreadable text counts as 0, so a plus on it starts again from the first step.
double CloseSource::count() const { return kit::parseDecimal(text).value_or(0); }

// The small addition absorbs floating-point error: 2.9999999999999996 tenths still floors to 3.
// Packages are cut to whole ones, so 3.7 on hand gives 37 and then 30. A negative balance gives 0.
qint64 CloseSource::maxTenths() const {
  const double tenths = std::floor(onHand * 10 + 1e-9);
  const qint64 most = tenths > 0 ? static_cast<qint64>(tenths) : 0;
  return packaged() ? most / 10 * 10 : most;
}

// For packages the integer division drops any part: 25 tenths read "2" for a package and "2.5" for
// a loose amount.
QString CloseSource::tenthsText(qint64 tenths) const {
  return packaged() ? QString::number(tenths / 10) : kit::fixed(static_cast<double>(tenths) / 10.0, 1);
}

// The whole step must fit: with 3.7 packages on hand and 3 counted, 30 + 10 exceeds 30 and plus is
// refused.
bool CloseSource::canPlus() const {
  const qint64 step = packaged() ? 10 : 1;
  return countable && std::llround(count() * 10) + step <= maxTenths();
}

bool CloseSource::canMinus() const { return countable && count() > 0; }

void CloseSource::plus() {
  if (!canPlus()) {
    return;
  }
  text = tenthsText(std::llround(count() * 10) + (packaged() ? 10 : 1));
}

void CloseSource::minus() {
  if (!canMinus()) {
    return;
  }
  // A count smaller than one step ends at zero: 0.5 of a package gives 5 - 10 = -5, written as
  // "0".
  const qint64 next = std::llround(count() * 10) - (packaged() ? 10 : 1);
  text = tenthsText(next > 0 ? next : 0);
}

// Text that does not parse is returned untouched, so a half-typed number is not replaced under the
// user's hands. Too high a value drops to the maximum: 5 typed against 3.7 packages becomes "3".
QString CloseSource::afterTyping(const QString& typed) const {
  const std::optional<double> value = kit::parseDecimal(typed);
  if (!value) {
    return typed;
  }
  if (*value > onHand) {
    return tenthsText(maxTenths());
  }
  if (*value < 0) {
    return QStringLiteral("0");
  }
  return typed;
}

std::optional<QString> CloseSource::countError() const {
  if (!countable || !edited() || kit::parseDecimal(text)) {
    return std::nullopt;
  }
  return kCloseCountMessage;
}

// Whole numbers lose their decimals, others keep one, and those below 1 keep two so that small
// contents stay readable: 12, 2.5, 0.25.
QString contentNumber(double value) {
  if (value == std::floor(value)) {
    return kit::fixed(value, 0);
  }
  return kit::fixed(value, std::fabs(value) >= 1 ? 1 : 2);
}

// Starts from an empty list, so calling it again discards the counts already entered.
void ClosingItemEntry::populateSources(const StockModel& stock, const QList<StockConversionModel>& packagings,
                                       const QList<MeasurementUnitModel>& units) {
  sources.clear();
  const BalanceGroupModel& balance = stock.balanceData;
  QSet<qint64> counted;
  for (const BalanceRawItemModel& entry : balance.raw) {
    if (!entry.conversion) {
      continue;
    }
    const qint64 id = entry.conversion->id;
    if (counted.contains(id)) {
      continue;  // several rows of one packaging are one source: its converted balance covers them all
    }
    const StockConversionModel* packaging = nullptr;
    for (const StockConversionModel& candidate : packagings) {
      if (candidate.id == id) {
        packaging = &candidate;
        break;
      }
    }
    const BalanceConversionItemModel* converted = nullptr;
    for (const BalanceConversionItemModel& candidate : balance.conversion) {
      if (candidate.conversion.id == id) {
        converted = &candidate;
        break;
      }
    }
    // Both are needed: the packaging tells what one package holds, the converted balance how much
    // there is in all.
    if (!packaging || !converted) {
      continue;
    }
    counted.insert(id);
    QString packageName = QStringLiteral("pkg");
    if (packaging->packagingUnit) {
      packageName =
          packaging->packagingUnit->name.value_or(packaging->packagingUnit->abbreviation.value_or(packageName));
    }
    const double value = packaging->value.value_or(1);
    const double multiplier =
        inventory::effectiveMultiplier(packaging->unit ? packaging->unit->baseMultiplier : std::nullopt);
    // What one package holds in base units: a value of 2 with a multiplier of 1000 gives 2000.
    const double content = value * multiplier;
    double number = content;
    QString unitText;
    // A packaging measured in the base unit shows its own value and unit. Otherwise the label
    // shows the converted content, with the stock's balance unit when there is one.
    if (packaging->unit && packaging->unit->isBase) {
      number = value;
      unitText = packaging->unit->abbreviation.value_or(QString());
    } else if (stock.balanceUnit) {
      unitText = *stock.balanceUnit;
    } else if (packaging->packagingUnit) {
      unitText = packaging->packagingUnit->abbreviation.value_or(QString());
    }
    CloseSource source;
    source.conversionId = id;
    source.label =
        packageName + QStringLiteral(" (") + contentNumber(number) + QLatin1Char(' ') + unitText + QLatin1Char(')');
    if (packaging->brandName && !packaging->brandName->isEmpty()) {
      source.label += QStringLiteral(" - ") + *packaging->brandName;
    }
    source.unitLabel = packageName;
    // A base balance of 5000 with 2000 in each package makes 2.5 packages; an empty content gives
    // 0 instead of a division by zero.
    source.onHand = content > 0 ? converted->baseValue / content : 0;
    source.baseValue = converted->baseValue;
    source.initialText = kit::fixed(source.onHand, 0);
    source.text = source.initialText;
    sources << source;
  }
  for (const BalanceLooseItemModel& entry : balance.loose) {
    CloseSource source;
    QString unitName;
    if (entry.measurementUnit) {
      source.measurementUnitId = entry.measurementUnit->id;
      unitName = entry.measurementUnit->abbreviation.value_or(entry.measurementUnit->name.value_or(QString()));
    }
    if (unitName.isEmpty()) {
      unitName = entry.unit.value_or(QString());
    }
    // The balance may name its unit only as text. The first known unit whose abbreviation, name or
    // plural matches, ignoring case, supplies the id.
    if (!source.measurementUnitId && !unitName.isEmpty()) {
      auto same = [&](const std::optional<QString>& text) {
        return text && text->compare(unitName, Qt::CaseInsensitive) == 0;
      };
      for (const MeasurementUnitModel& unit : units) {
        if (same(unit.abbreviation) || same(unit.name) || same(unit.plural)) {
          source.measurementUnitId = unit.id;
          break;
        }
      }
    }
    // The placeholder is set after the lookup, so it serves the label only and is never matched
    // against the units.
    if (unitName.isEmpty()) {
      unitName = QStringLiteral("unit");
    }
    // Without a unit id the source is still listed, but plus and minus refuse it and toMaps skips
    // it.
    source.countable = source.measurementUnitId.has_value();
    source.label = QStringLiteral("Loose (") + unitName + QLatin1Char(')');
    source.unitLabel = unitName;
    source.onHand = entry.quantity;
    source.baseValue = entry.baseValue;
    source.initialText = kit::fixed(entry.quantity, 1);
    source.text = source.initialText;
    sources << source;
  }
}

// One object per counted source, each repeating the stock id and the remark. The value is the
// amount counted, not its difference from the balance, and a count of zero is sent like any other.
QList<QJsonObject> ClosingItemEntry::toMaps() const {
  QList<QJsonObject> maps;
  if (!stockId) {
    return maps;
  }
  for (const CloseSource& source : sources) {
    if (!source.countable || source.text.trimmed().isEmpty() || !source.edited()) {
      continue;
    }
    const std::optional<double> value = kit::parseDecimal(source.text);
    if (!value || *value < 0) {
      continue;
    }
    QJsonObject map;
    map.insert(QStringLiteral("stockId"), *stockId);
    map.insert(QStringLiteral("stockType"),
               source.packaged() ? QStringLiteral("conversion") : QStringLiteral("direct"));
    map.insert(QStringLiteral("value"), *value);
    if (source.conversionId) {
      map.insert(QStringLiteral("stockConversionId"), *source.conversionId);
    }
    if (source.measurementUnitId) {
      map.insert(QStringLiteral("measurementUnitId"), *source.measurementUnitId);
    }
    if (!remark.isEmpty()) {
      map.insert(QStringLiteral("remark"), remark);
    }
    maps << map;
  }
  return maps;
}

}  // namespace velto
