#include "models/inventory/stock_timeline_entry_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

const auto kStockTimelineEntryModelFields = std::make_tuple(
    json::truncRequired("id", &StockTimelineEntryModel::id), json::required("type", &StockTimelineEntryModel::type),
    json::required("date", &StockTimelineEntryModel::date),
    json::truncRequired("itemCount", &StockTimelineEntryModel::itemCount),
    json::optional("note", &StockTimelineEntryModel::note),
    json::optional("supplierName", &StockTimelineEntryModel::supplierName));

}  // namespace

StockTimelineEntryModel StockTimelineEntryModel::fromJson(const QJsonObject& json) {
  return json::readRecord<StockTimelineEntryModel>("StockTimelineEntryModel", json, kStockTimelineEntryModelFields);
}
QJsonObject StockTimelineEntryModel::toJson() const { return json::writeRecord(*this, kStockTimelineEntryModelFields); }
QString StockTimelineEntryModel::toString() const {
  return json::recordText("StockTimelineEntryModel", *this, kStockTimelineEntryModelFields);
}
size_t qHash(const StockTimelineEntryModel& value, size_t seed) {
  return json::hashOf("StockTimelineEntryModel", value.toJson(), seed);
}

}  // namespace velto
