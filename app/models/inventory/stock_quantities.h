#pragma once

// The arithmetic of stock quantities that several screens share: balances in a stock item's own
// unit, the base content of one package, packages on hand, and a package's content stated in the
// stock item's unit. Balances and converted amounts are in the base unit of the measurement type;
// one unit makes `baseMultiplier` base units.

#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_model.h"

#include <optional>

namespace velto::inventory {

// Decimal places of a computed quantity sent to the server.
inline constexpr int kQuantityDecimals = 6;

// The multiplier to compute with: a multiplier that is absent, not a number, zero or negative cannot
// stand for a unit's size and counts as 1.
double effectiveMultiplier(std::optional<double> multiplier);

// `value` rounded to six decimal places, halfway cases away from zero (1/3 gives 0.333333).
double roundQuantity(double value);

// The stock item's balance in its own unit: balanceTotal when the unit is the base unit or absent,
// else balanceTotal divided by the unit's (effective) multiplier.
double balanceInStockUnit(const StockModel& stock);

// The base units one package of a packaging holds: its value (1 when absent) times the effective
// multiplier of its content unit.
double packageBaseContent(const StockConversionModel& packaging);

// Whole and partial packages a base-unit holding makes; 0 when a package holds nothing.
double packagesOnHand(double baseValue, const StockConversionModel& packaging);

// A package's content typed in one unit, stated in the stock item's unit and rounded for sending:
// typed × quantity multiplier ÷ stock multiplier (500 typed in g for a stock in kg gives 0.5).
double contentInStockUnit(double typed, std::optional<double> quantityMultiplier,
                          std::optional<double> stockMultiplier);

}  // namespace velto::inventory
