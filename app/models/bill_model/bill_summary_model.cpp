/*
 * Maps one row of a bill list to and from JSON through a single table. The row is a flat record
 * with no nested lines or QR payload, and is separate from BillModel: a key added to one isn't
 * picked up by the other.
 */
#include "models/bill_model/bill_summary_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;

// The row has no invoice number, seller details or lines, so code that needs them must work from a
// BillModel. syncStatus and deviceId may be absent even though wasOffline is required, so a reader
// can't take either for granted on an offline bill.
const auto kBillSummaryFields = std::make_tuple(
    required("id", &BillSummaryModel::id), required("orderId", &BillSummaryModel::orderId),
    optional("orderUuid", &BillSummaryModel::orderUuid), required("branchId", &BillSummaryModel::branchId),
    required("billType", &BillSummaryModel::billType), required("category", &BillSummaryModel::category),
    required("subtotal", &BillSummaryModel::subtotal), required("discountAmount", &BillSummaryModel::discountAmount),
    required("taxableAmount", &BillSummaryModel::taxableAmount), required("vatRate", &BillSummaryModel::vatRate),
    required("vatAmount", &BillSummaryModel::vatAmount), required("grandTotal", &BillSummaryModel::grandTotal),
    required("vatRebateAmount", &BillSummaryModel::vatRebateAmount), required("status", &BillSummaryModel::status),
    required("fiscalYear", &BillSummaryModel::fiscalYear), required("invoiceDateBs", &BillSummaryModel::invoiceDateBs),
    required("invoiceDateAd", &BillSummaryModel::invoiceDateAd),
    optional("customerName", &BillSummaryModel::customerName), optional("customerPan", &BillSummaryModel::customerPan),
    required("isCreditNote", &BillSummaryModel::isCreditNote), required("wasOffline", &BillSummaryModel::wasOffline),
    optional("syncStatus", &BillSummaryModel::syncStatus), optional("deviceId", &BillSummaryModel::deviceId),
    required("invoiceFormat", &BillSummaryModel::invoiceFormat), optional("createdBy", &BillSummaryModel::createdBy),
    required("createdAt", &BillSummaryModel::createdAt), required("updatedAt", &BillSummaryModel::updatedAt));

}  // namespace

// Uses the same table in every direction, so keys can't drift apart between them.
VELTO_RECORD_FIELDS(BillSummaryModel, kBillSummaryFields)

}  // namespace velto
