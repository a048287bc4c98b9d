#include "models/order_overview_model/order_overview_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::required;

const auto kBreakdownFields =
    std::make_tuple(required("count", &StatusBreakdown::count), required("status", &StatusBreakdown::status));
const auto kOrderOverviewFields = std::make_tuple(required("totalOrders", &OrderOverviewModel::totalOrders),
                                                  required("date", &OrderOverviewModel::date),
                                                  required("avgDuration", &OrderOverviewModel::avgDuration),
                                                  required("deliveryCount", &OrderOverviewModel::deliveryCount),
                                                  required("dineInCount", &OrderOverviewModel::dineInCount),
                                                  required("statusBreakdown", &OrderOverviewModel::statusBreakdown));
const auto kSalesByTypeFields = std::make_tuple(required("orderTypeId", &SalesByTypeModel::orderTypeId),
                                                required("orderTypeName", &SalesByTypeModel::orderTypeName),
                                                required("revenue", &SalesByTypeModel::revenue),
                                                required("orderCount", &SalesByTypeModel::orderCount));
const auto kSalesOverviewFields = std::make_tuple(required("totalRevenue", &SalesOverviewModel::totalRevenue),
                                                  required("salesByType", &SalesOverviewModel::salesByType),
                                                  required("date", &SalesOverviewModel::date));
}  // namespace

#define VELTO_RECORD(Type, fields)                                                                     \
  Type Type::fromJson(const QJsonObject& json) { return json::readRecord<Type>(#Type, json, fields); } \
  QJsonObject Type::toJson() const { return json::writeRecord(*this, fields); }                        \
  QString Type::toString() const { return json::recordText(#Type, *this, fields); }                    \
  size_t qHash(const Type& value, size_t seed) { return json::hashOf(#Type, value.toJson(), seed); }

VELTO_RECORD(StatusBreakdown, kBreakdownFields)
VELTO_RECORD(OrderOverviewModel, kOrderOverviewFields)
VELTO_RECORD(SalesByTypeModel, kSalesByTypeFields)
VELTO_RECORD(SalesOverviewModel, kSalesOverviewFields)

#undef VELTO_RECORD

}  // namespace velto
