#pragma once

#include "enums/stock_in_item_type.h"
#include "models/inventory/measurement_unit_model.h"
#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// How the goods of a stock-in row arrive: packages of one packaging, or an amount in a unit. Two
// options are the same when type, packaging and unit agree (the label does not count).
struct StockInTypeOption {
  QString label;
  StockInItemType type = StockInItemType::open;
  std::optional<qint64> stockConversionId;  // packaged options
  std::optional<qint64> measurementUnitId;  // the open option (0: no unit matched)

  bool operator==(const StockInTypeOption& other) const {
    return type == other.type && stockConversionId == other.stockConversionId &&
           measurementUnitId == other.measurementUnitId;
  }
};

// The options of a row's stock: one per packaging, in order, then the open one in the unit that
// matches the stock's balance unit (by name, abbreviation or plural, any case).
QList<StockInTypeOption> stockInTypeOptions(const StockModel& stock, const QList<StockConversionModel>& packagings,
                                            const QList<MeasurementUnitModel>& units);

// The messages of a row's checks; none where the value passes.
struct StockInRowErrors {
  std::optional<QString> stock;
  std::optional<QString> type;
  std::optional<QString> quantity;
  std::optional<QString> cost;
  bool ok() const { return !stock && !type && !quantity && !cost; }
};

namespace stock_in_messages {
inline const QString kRequired = QStringLiteral("Required");
inline const QString kSelectType = QStringLiteral("Select a type");
inline const QString kUnitNotFound = QStringLiteral("Unit not found");
inline const QString kQuantity = QStringLiteral("Enter a number greater than 0");
inline const QString kWholeNumber = QStringLiteral("Whole number only");
inline const QString kCost = QStringLiteral("Enter a whole number, 0 or more");
}  // namespace stock_in_messages

// A row is sent only with a stock, a type whose unit is known, a quantity that is a number above 0
// (whole packages for a packaged row) and a cost that is a whole number of 0 or more.
StockInRowErrors checkStockInRow(std::optional<qint64> stockId, const std::optional<StockInTypeOption>& type,
                                 const QString& quantity, const QString& cost);

// The item map of a row that passed its checks: "stockId", "stockType", "stockConversionId"
// (packaged), "value", "cost", "measurementUnitId" (open), "note" (when not empty).
QJsonObject stockInItemMap(qint64 stockId, const StockInTypeOption& type, const QString& quantity, const QString& cost,
                           const QString& note);

// A whole number of 0 or more as typed (digits only, white space around them), or none.
std::optional<qint64> parseWholeNumber(const QString& text);

}  // namespace velto
