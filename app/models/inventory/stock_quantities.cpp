/*
 * Converts stock quantities between base units, a stock item's own unit and packages. Unit sizes
 * go through effectiveMultiplier, so an unusable size counts as 1 instead of causing a division by
 * zero. Only contentInStockUnit rounds; the other conversions keep full double precision.
 */
#include "models/inventory/stock_quantities.h"

#include <cmath>

namespace velto::inventory {

double effectiveMultiplier(std::optional<double> multiplier) {
  if (!multiplier || !std::isfinite(*multiplier) || *multiplier <= 0) {
    return 1.0;
  }
  return *multiplier;
}

double roundQuantity(double value) {
  // NaN and infinity pass through unchanged.
  if (!std::isfinite(value)) {
    return value;
  }
  const double scale = std::pow(10.0, kQuantityDecimals);
  const double scaled = value * scale;
  // Beyond 2^53 a double holds no fraction to round away.
  if (std::fabs(scaled) >= 9007199254740992.0) {
    return value;
  }
  return std::round(scaled) / scale;
}

double balanceInStockUnit(const StockModel& stock) {
  if (!stock.measurementUnit || stock.measurementUnit->isBase) {
    return stock.balanceTotal;
  }
  // 2500 base units at a multiplier of 1000 give 2.5.
  return stock.balanceTotal / effectiveMultiplier(stock.measurementUnit->baseMultiplier);
}

double packageBaseContent(const StockConversionModel& packaging) {
  const double value = packaging.value.value_or(1.0);
  return value * effectiveMultiplier(packaging.unit ? packaging.unit->baseMultiplier : std::nullopt);
}

double packagesOnHand(double baseValue, const StockConversionModel& packaging) {
  const double content = packageBaseContent(packaging);
  // The negated test also catches a NaN content, which `content <= 0` would let through to the
  // division.
  if (!(content > 0)) {
    return 0;
  }
  return baseValue / content;
}

double contentInStockUnit(double typed, std::optional<double> quantityMultiplier,
                          std::optional<double> stockMultiplier) {
  // Rounds once, after both steps: 500 × 1 ÷ 1000 gives 0.5.
  return roundQuantity(typed * effectiveMultiplier(quantityMultiplier) / effectiveMultiplier(stockMultiplier));
}

}  // namespace velto::inventory
