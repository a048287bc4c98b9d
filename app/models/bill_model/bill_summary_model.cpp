#include "models/bill_model/bill_summary_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;
using M = BillSummaryModel;

const auto kFields = std::make_tuple(
    required("id", &M::id), required("orderId", &M::orderId), optional("orderUuid", &M::orderUuid),
    required("branchId", &M::branchId), required("billType", &M::billType), required("category", &M::category),
    required("subtotal", &M::subtotal), required("discountAmount", &M::discountAmount),
    required("taxableAmount", &M::taxableAmount), required("vatRate", &M::vatRate),
    required("vatAmount", &M::vatAmount), required("grandTotal", &M::grandTotal),
    required("vatRebateAmount", &M::vatRebateAmount), required("status", &M::status),
    required("fiscalYear", &M::fiscalYear), required("invoiceDateBs", &M::invoiceDateBs),
    required("invoiceDateAd", &M::invoiceDateAd), optional("customerName", &M::customerName),
    optional("customerPan", &M::customerPan), required("isCreditNote", &M::isCreditNote),
    required("wasOffline", &M::wasOffline), optional("syncStatus", &M::syncStatus), optional("deviceId", &M::deviceId),
    required("invoiceFormat", &M::invoiceFormat), optional("createdBy", &M::createdBy),
    required("createdAt", &M::createdAt), required("updatedAt", &M::updatedAt));

}  // namespace

BillSummaryModel BillSummaryModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BillSummaryModel>("BillSummaryModel", json, kFields);
}
QJsonObject BillSummaryModel::toJson() const { return json::writeRecord(*this, kFields); }
QString BillSummaryModel::toString() const { return json::recordText("BillSummaryModel", *this, kFields); }

size_t qHash(const BillSummaryModel& value, size_t seed) {
  return json::hashOf("BillSummaryModel", value.toJson(), seed);
}

}  // namespace velto
