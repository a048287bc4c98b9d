/*
 * Ties the order and sales overview records of a branch to their JSON keys. Each overview holds a
 * list of smaller records, the counts by status or the sales by order type, which have tables of
 * their own. Counts and ids go through the truncating reader, while averages and money keep their
 * fraction.
 */
#include "models/order_overview_model/order_overview_model.h"

#include "core/json/json_fields.h"
#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {
using json::required;
using json::truncRequired;

// Integers arrive as JSON numbers and are truncated toward zero (2.9 reads as 2).

const auto kBreakdownFields =
    std::make_tuple(truncRequired("count", &StatusBreakdown::count), required("status", &StatusBreakdown::status));
// A `totalOrders` of 12.7 reads as 12, but an `avgDuration` of 12.7 stays 12.7. The breakdown is
// required too, so an interval without orders still has to carry the list, even if it is empty.
const auto kOrderOverviewFields = std::make_tuple(truncRequired("totalOrders", &OrderOverviewModel::totalOrders),
                                                  required("date", &OrderOverviewModel::date),
                                                  required("avgDuration", &OrderOverviewModel::avgDuration),
                                                  truncRequired("deliveryCount", &OrderOverviewModel::deliveryCount),
                                                  truncRequired("dineInCount", &OrderOverviewModel::dineInCount),
                                                  required("statusBreakdown", &OrderOverviewModel::statusBreakdown));
const auto kSalesByTypeFields = std::make_tuple(truncRequired("orderTypeId", &SalesByTypeModel::orderTypeId),
                                                required("orderTypeName", &SalesByTypeModel::orderTypeName),
                                                required("revenue", &SalesByTypeModel::revenue),
                                                truncRequired("orderCount", &SalesByTypeModel::orderCount));
// The total is taken as sent and is not compared with the sum of the revenues in `salesByType`.
const auto kSalesOverviewFields = std::make_tuple(required("totalRevenue", &SalesOverviewModel::totalRevenue),
                                                  required("salesByType", &SalesOverviewModel::salesByType),
                                                  required("date", &SalesOverviewModel::date));
}  // namespace

VELTO_RECORD_FIELDS(StatusBreakdown, kBreakdownFields)
VELTO_RECORD_FIELDS(OrderOverviewModel, kOrderOverviewFields)
VELTO_RECORD_FIELDS(SalesByTypeModel, kSalesByTypeFields)
VELTO_RECORD_FIELDS(SalesOverviewModel, kSalesOverviewFields)

}  // namespace velto
