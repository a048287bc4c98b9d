/*
 * Maps the JSON keys of one timeline batch to its struct, one table serving both reading and
 * writing.
 */
#include "models/inventory/stock_timeline_entry_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// Only note and supplierName may be absent; itemCount, like id, loses any fraction when read.
const auto kStockTimelineEntryModelFields = std::make_tuple(
    json::truncRequired("id", &StockTimelineEntryModel::id), json::required("type", &StockTimelineEntryModel::type),
    json::required("date", &StockTimelineEntryModel::date),
    json::truncRequired("itemCount", &StockTimelineEntryModel::itemCount),
    json::optional("note", &StockTimelineEntryModel::note),
    json::optional("supplierName", &StockTimelineEntryModel::supplierName));

}  // namespace

VELTO_RECORD_FIELDS(StockTimelineEntryModel, kStockTimelineEntryModelFields)

}  // namespace velto
