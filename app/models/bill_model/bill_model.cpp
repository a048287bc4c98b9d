/*
 * Ties the JSON keys of an issued bill, its lines and its QR payload to struct members, with one
 * table for each record. A bill contains the other two records: its lines as a list and its QR
 * payload as an optional member. Each table is handed to a macro at the end, so a new member has
 * to be added to both the struct and its table to take part in the JSON.
 */
#include "models/bill_model/bill_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::defaulted;
using json::optional;
using json::required;

// A payload may come without an address to verify it, but not without the text the invoice
// encodes.
const auto kQrFields =
    std::make_tuple(required("offlineText", &BillQrModel::offlineText), optional("verifyUrl", &BillQrModel::verifyUrl));

// lineTotal has a key of its own and isn't derived from quantity and unitPrice: a line of 3 at 100
// keeps whatever total the JSON gives.
const auto kBillLineFields = std::make_tuple(
    required("id", &BillLineModel::id), required("billId", &BillLineModel::billId),
    required("productName", &BillLineModel::productName), optional("variantName", &BillLineModel::variantName),
    optional("hsCode", &BillLineModel::hsCode), required("quantity", &BillLineModel::quantity),
    required("unitPrice", &BillLineModel::unitPrice), required("lineTotal", &BillLineModel::lineTotal),
    optional("productVariantPriceId", &BillLineModel::productVariantPriceId),
    required("createdAt", &BillLineModel::createdAt));

// The wrapper follows the member's type and meaning. Members held in std::optional use optional,
// so a missing customerName stays distinct from an empty one. Flags, the reprint count and the
// lines are plain members that a bill may leave out, so they use defaulted. The rest, the amounts
// among them, are required, so that a bill lacking one isn't taken for a bill with an amount of 0.
const auto kBillFields = std::make_tuple(
    required("id", &BillModel::id), required("invoiceNumber", &BillModel::invoiceNumber),
    required("orderId", &BillModel::orderId), optional("orderUuid", &BillModel::orderUuid),
    required("branchId", &BillModel::branchId), required("billType", &BillModel::billType),
    required("category", &BillModel::category), required("subtotal", &BillModel::subtotal),
    required("discountAmount", &BillModel::discountAmount), required("taxableAmount", &BillModel::taxableAmount),
    required("vatRate", &BillModel::vatRate), required("vatAmount", &BillModel::vatAmount),
    required("grandTotal", &BillModel::grandTotal), required("vatRebateAmount", &BillModel::vatRebateAmount),
    optional("customerName", &BillModel::customerName), optional("customerPan", &BillModel::customerPan),
    optional("customerPhone", &BillModel::customerPhone), optional("customerAddress", &BillModel::customerAddress),
    optional("paymentMethod", &BillModel::paymentMethod), defaulted("isDigitalPayment", &BillModel::isDigitalPayment),
    required("fiscalYear", &BillModel::fiscalYear), required("invoiceDateBs", &BillModel::invoiceDateBs),
    required("invoiceDateAd", &BillModel::invoiceDateAd), optional("transactionDateAd", &BillModel::transactionDateAd),
    required("sellerPan", &BillModel::sellerPan), required("sellerName", &BillModel::sellerName),
    required("sellerAddress", &BillModel::sellerAddress), optional("sellerPhone", &BillModel::sellerPhone),
    optional("sellerFax", &BillModel::sellerFax), optional("sellerEmail", &BillModel::sellerEmail),
    optional("sellerWebsite", &BillModel::sellerWebsite), required("status", &BillModel::status),
    optional("cancellationReason", &BillModel::cancellationReason), defaulted("reprintCount", &BillModel::reprintCount),
    defaulted("isOriginalPrinted", &BillModel::isOriginalPrinted), optional("serialInFy", &BillModel::serialInFy),
    optional("issuedByName", &BillModel::issuedByName), optional("qrPayload", &BillModel::qrPayload),
    optional("qrImageBase64", &BillModel::qrImageBase64), defaulted("isCreditNote", &BillModel::isCreditNote),
    optional("referenceInvoiceNumber", &BillModel::referenceInvoiceNumber),
    defaulted("cbmsSynced", &BillModel::cbmsSynced), optional("cbmsSyncedAt", &BillModel::cbmsSyncedAt),
    optional("cbmsRef", &BillModel::cbmsRef), optional("cbmsErrorMessage", &BillModel::cbmsErrorMessage),
    optional("createdBy", &BillModel::createdBy), defaulted("lines", &BillModel::lines),
    required("createdAt", &BillModel::createdAt), required("updatedAt", &BillModel::updatedAt));

}  // namespace

// These stand outside the unnamed namespace because a type's members can only be defined in a
// namespace that encloses the type.
VELTO_RECORD_FIELDS(BillQrModel, kQrFields)

VELTO_RECORD_FIELDS(BillLineModel, kBillLineFields)

VELTO_RECORD_FIELDS(BillModel, kBillFields)

}  // namespace velto
