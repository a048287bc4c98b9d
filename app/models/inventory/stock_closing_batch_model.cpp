#include "models/inventory/stock_closing_batch_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

const auto kStockClosingBatchModelFields =
    std::make_tuple(json::truncRequired("id", &StockClosingBatchModel::id),
                    json::optional("closingDatetime", &StockClosingBatchModel::closingDatetime),
                    json::truncOptional("closedById", &StockClosingBatchModel::closedById),
                    json::optional("note", &StockClosingBatchModel::note),
                    json::optional("createdAt", &StockClosingBatchModel::createdAt),
                    json::optional("updatedAt", &StockClosingBatchModel::updatedAt),
                    json::optional("items", &StockClosingBatchModel::items));

}  // namespace

StockClosingBatchModel StockClosingBatchModel::fromJson(const QJsonObject& json) {
  return json::readRecord<StockClosingBatchModel>("StockClosingBatchModel", json, kStockClosingBatchModelFields);
}
QJsonObject StockClosingBatchModel::toJson() const { return json::writeRecord(*this, kStockClosingBatchModelFields); }
QString StockClosingBatchModel::toString() const {
  return json::recordText("StockClosingBatchModel", *this, kStockClosingBatchModelFields);
}
size_t qHash(const StockClosingBatchModel& value, size_t seed) {
  return json::hashOf("StockClosingBatchModel", value.toJson(), seed);
}

}  // namespace velto
