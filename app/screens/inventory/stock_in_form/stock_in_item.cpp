/*
 * Turns what is typed into a stock-in row into a checked item for the API. stockInTypeOptions()
 * builds the choices of how the goods arrive, checkStockInRow() judges the chosen type together
 * with the raw quantity and cost text, and stockInItemMap() converts the same text to JSON.
 * Nothing is remembered between these calls, so the map step can't tell whether the check ran:
 * callers check first, then build the map.
 */
#include "screens/inventory/stock_in_form/stock_in_item.h"

#include "widgets/kit_numbers.h"

#include <QRegularExpression>

#include <cmath>

namespace velto {

QList<StockInTypeOption> stockInTypeOptions(const StockModel& stock, const QList<StockConversionModel>& packagings,
                                            const QList<MeasurementUnitModel>& units) {
  QList<StockInTypeOption> options;
  for (const StockConversionModel& packaging : packagings) {
    QString contentUnit = QStringLiteral("unit");
    if (packaging.unit) {
      // The abbreviation wins, then the name, then the fallback word: a value of 25 in kg, packed
      // by the bag, reads "25 kg per bag".
      contentUnit = packaging.unit->abbreviation.value_or(packaging.unit->name.value_or(contentUnit));
    }
    QString packageUnit = QStringLiteral("pkg");
    if (packaging.packagingUnit) {
      packageUnit = packaging.packagingUnit->abbreviation.value_or(packaging.packagingUnit->name.value_or(packageUnit));
    }
    const QString content = packaging.value ? kit::plainNumber(*packaging.value) : QStringLiteral("?");
    options.append({content + QLatin1Char(' ') + contentUnit + QStringLiteral(" per ") + packageUnit,
                    StockInItemType::packaged, packaging.id, std::nullopt});
  }
  // The unit id starts at 0 rather than empty to mark an open amount whose unit is not known;
  // checkStockInRow() turns that 0 into the "Unit not found" message.
  StockInTypeOption open{QString(), StockInItemType::open, std::nullopt, 0};
  if (stock.balanceUnit) {
    const QString wanted = *stock.balanceUnit;
    auto same = [&](const std::optional<QString>& text) {
      return text && text->compare(wanted, Qt::CaseInsensitive) == 0;
    };
    const MeasurementUnitModel* match = nullptr;
    for (const MeasurementUnitModel& unit : units) {
      if (same(unit.name) || same(unit.abbreviation) || same(unit.plural)) {
        match = &unit;
        break;
      }
    }
    if (match) {
      open.label = match->abbreviation.value_or(match->name.value_or(wanted));
      open.measurementUnitId = match->id;
    } else {
      // The stock's own unit text still shows, but the id stays 0, so a row with this option can't
      // pass its checks.
      open.label = wanted;
    }
  }
  options.append(open);
  return options;
}

std::optional<qint64> parseWholeNumber(const QString& text) {
  // Fifteen digits stay far below the qint64 limit of about 9.2e18, so toLongLong() can't
  // overflow; a sixteenth digit gives none.
  static const QRegularExpression digits(QStringLiteral(R"(^\s*\d{1,15}\s*$)"));
  if (!digits.match(text).hasMatch()) {
    return std::nullopt;
  }
  return text.trimmed().toLongLong();
}

StockInRowErrors checkStockInRow(std::optional<qint64> stockId, const std::optional<StockInTypeOption>& type,
                                 const QString& quantity, const QString& cost) {
  using namespace stock_in_messages;
  static const QRegularExpression costDigits(QStringLiteral(R"(^\s*\d+\s*$)"));
  StockInRowErrors errors;
  if (!stockId) {
    // A missing stock hides the missing type: the type depends on the stock, so "Select a type"
    // waits until there is one.
    errors.stock = kRequired;
  }
  if (stockId && !type) {
    errors.type = kSelectType;
  } else if (type && type->type == StockInItemType::open && type->measurementUnitId.value_or(0) == 0) {
    errors.type = kUnitNotFound;
  }
  if (quantity.isEmpty()) {
    errors.quantity = kRequired;
  } else if (const std::optional<double> value = kit::parseDecimal(quantity); !value || *value <= 0) {
    errors.quantity = kQuantity;
  } else if (*value > kit::kMaxQuantity) {
    errors.quantity = kit::kQuantityLimitMessage;
  } else if (type && type->type == StockInItemType::packaged && *value != std::floor(*value)) {
    // Packages are counted whole: 2.5 fails for a packaged type but passes for an open one.
    errors.quantity = kWholeNumber;
  }
  if (cost.isEmpty()) {
    errors.cost = kRequired;
  } else if (!costDigits.match(cost).hasMatch()) {
    // Spaces alone end up here and not under "Required", because the text is not empty.
    errors.cost = kCost;
  } else if (const std::optional<qint64> whole = parseWholeNumber(cost); !whole || *whole > kit::kMaxCost) {
    // Digits beyond what a number of 15 figures holds are over the limit too.
    errors.cost = kit::kCostLimitMessage;
  }
  return errors;
}

QJsonObject stockInItemMap(qint64 stockId, const StockInTypeOption& type, const QString& quantity, const QString& cost,
                           const QString& note) {
  QJsonObject map;
  map.insert(QStringLiteral("stockId"), stockId);
  map.insert(QStringLiteral("stockType"), apiValue(type.type));
  if (type.type == StockInItemType::packaged && type.stockConversionId) {
    map.insert(QStringLiteral("stockConversionId"), *type.stockConversionId);
  }
  // The fallbacks to 0, here and for the cost, apply to text that doesn't parse, which a passed
  // check rules out.
  map.insert(QStringLiteral("value"), kit::parseDecimal(quantity).value_or(0));
  map.insert(QStringLiteral("cost"), parseWholeNumber(cost).value_or(0));
  if (type.type == StockInItemType::open) {
    map.insert(QStringLiteral("measurementUnitId"), type.measurementUnitId.value_or(0));
  }
  if (!note.isEmpty()) {
    map.insert(QStringLiteral("note"), note);
  }
  return map;
}

}  // namespace velto
