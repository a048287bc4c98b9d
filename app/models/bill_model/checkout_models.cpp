/*
 * Turns a bill into the document that the preview shows, and maps the checkout view models to
 * JSON. There are two ways in: fromCheckout for a bill just made, and fromStoredBill for one
 * loaded later. Both start from commonFields, which copies what depends on the bill alone, and
 * then set what differs: issuer, payment method, invoice type, cancellation and table names.
 * Amounts are carried over from the bill and never calculated here.
 */
#include "models/bill_model/checkout_models.h"

#include "core/json/json_fields.h"
#include "core/utils/clock.h"
#include "models/bill_model/bill_dates.h"

namespace velto {

namespace json {
// A named array is needed because a string literal can't be a template argument. The
// specialization must come before the preview table below, which has an InvoiceType member and
// would otherwise meet the general Codec first.
constexpr char kInvoiceTypeKind[] = "invoice type";
template <>
struct Codec<InvoiceType> : TextCodec<InvoiceType, invoiceTypeFromJson, invoiceTypeToJson, kInvoiceTypeKind> {};
}  // namespace json

namespace {

using json::optional;
using json::required;

const auto kDiscountFields = std::make_tuple(required("amount", &CheckoutDiscountViewModel::amount),
                                             required("percentage", &CheckoutDiscountViewModel::percentage),
                                             required("isPercentage", &CheckoutDiscountViewModel::isPercentage),
                                             optional("reason", &CheckoutDiscountViewModel::reason));

using P = CheckoutPaymentViewModel;
const auto kPaymentFields = std::make_tuple(required("method", &P::method), required("isDigital", &P::isDigital),
                                            required("vatRefundAmount", &P::vatRefundAmount));

const auto kBuyerFields = std::make_tuple(
    optional("name", &CheckoutBuyerInfoViewModel::name), optional("phone", &CheckoutBuyerInfoViewModel::phone),
    optional("address", &CheckoutBuyerInfoViewModel::address), optional("pan", &CheckoutBuyerInfoViewModel::pan));

// taxRate, taxAmount and totalAmountPayable are this view's names for the bill's vatRate,
// vatAmount and grandTotal; fromBill makes the match.
const auto kSummaryFields = std::make_tuple(required("subtotal", &BillSummaryViewModel::subtotal),
                                            required("discountAmount", &BillSummaryViewModel::discountAmount),
                                            required("discountType", &BillSummaryViewModel::discountType),
                                            required("taxableAmount", &BillSummaryViewModel::taxableAmount),
                                            required("taxRate", &BillSummaryViewModel::taxRate),
                                            required("taxAmount", &BillSummaryViewModel::taxAmount),
                                            required("totalAmountPayable", &BillSummaryViewModel::totalAmountPayable));

const auto kLinePreviewFields = std::make_tuple(required("itemName", &BillLinePreviewViewModel::itemName),
                                                optional("variantName", &BillLinePreviewViewModel::variantName),
                                                required("quantity", &BillLinePreviewViewModel::quantity),
                                                required("unitRate", &BillLinePreviewViewModel::unitRate),
                                                required("lineAmount", &BillLinePreviewViewModel::lineAmount));

using V = BillPreviewViewModel;
// Required members are plain values here, even where the bill holds an optional: sellerPhone,
// paymentMethod and issuedBy get a fallback while the document is built. The buyer's details stay
// optional, so their absence reaches the reader.
const auto kPreviewFields = std::make_tuple(
    required("billId", &V::billId), required("invoiceNumber", &V::invoiceNumber),
    required("invoiceDateBs", &V::invoiceDateBs), required("invoiceDateAd", &V::invoiceDateAd),
    required("transactionDate", &V::transactionDate), required("sellerPan", &V::sellerPan),
    required("sellerName", &V::sellerName), required("sellerAddress", &V::sellerAddress),
    required("sellerPhone", &V::sellerPhone), optional("buyerName", &V::buyerName), optional("buyerPan", &V::buyerPan),
    optional("buyerAddress", &V::buyerAddress), optional("buyerPhone", &V::buyerPhone),
    required("issuedBy", &V::issuedBy), required("reprintCount", &V::reprintCount),
    required("isOriginalPrinted", &V::isOriginalPrinted), optional("qrPayload", &V::qrPayload),
    optional("qrImageBase64", &V::qrImageBase64), optional("cbmsSyncState", &V::cbmsSyncState),
    required("isRealtime", &V::isRealtime), optional("referenceInvoiceNumber", &V::referenceInvoiceNumber),
    required("paymentMethod", &V::paymentMethod), required("vatRefundAmount", &V::vatRefundAmount),
    optional("orderSlipNo", &V::orderSlipNo), required("isCancelled", &V::isCancelled),
    optional("cancellationReason", &V::cancellationReason), required("fiscalYear", &V::fiscalYear),
    required("invoiceType", &V::invoiceType), required("lines", &V::lines), required("summary", &V::summary),
    optional("orderId", &V::orderId), optional("tableName", &V::tableName));

// The fields both producers copy from the bill unchanged.
BillPreviewViewModel commonFields(const BillModel& bill) {
  // Whatever needs a context or differs between the two producers is left for them to set. A field
  // set here reaches both documents.
  BillPreviewViewModel doc;
  doc.billId = bill.id;
  doc.invoiceNumber = bill.invoiceNumber;
  doc.invoiceDateBs = bill.invoiceDateBs;
  doc.invoiceDateAd = bill.invoiceDateAd;
  // The bill's own transaction date may be absent, while the document needs a text, so the
  // fallbacks of billTransactionDate apply.
  doc.transactionDate = billTransactionDate(bill);
  doc.sellerPan = bill.sellerPan;
  doc.sellerName = bill.sellerName;
  doc.sellerAddress = bill.sellerAddress;
  // An absent phone becomes an empty text, as the document's member isn't optional.
  doc.sellerPhone = bill.sellerPhone.value_or(QString());
  doc.buyerName = bill.customerName;
  doc.buyerPan = bill.customerPan;
  doc.buyerAddress = bill.customerAddress;
  doc.buyerPhone = bill.customerPhone;
  doc.reprintCount = bill.reprintCount;
  doc.isOriginalPrinted = bill.isOriginalPrinted;
  // Only the offline text goes into the document; the address to verify it stays behind in the
  // bill.
  if (bill.qrPayload) {
    doc.qrPayload = bill.qrPayload->offlineText;
  }
  doc.qrImageBase64 = bill.qrImageBase64;
  // The same amount under another name: the bill calls it a rebate, the document a refund.
  doc.vatRefundAmount = bill.vatRebateAmount;
  doc.fiscalYear = bill.fiscalYear;
  // Reserving first avoids repeated growth. The lines keep the bill's order, and equal lines
  // aren't merged.
  doc.lines.reserve(bill.lines.size());
  for (const BillLineModel& line : bill.lines) {
    doc.lines.append(BillLinePreviewViewModel::fromBillLine(line));
  }
  doc.summary = BillSummaryViewModel::fromBill(bill);
  return doc;
}

}  // namespace

// Takes the first date it finds: the transaction date, then the invoice date, then the present
// moment. A bill with no transaction date and the invoice date "2026-12-14" gives "2026-12-14".
// The texts of the bill are returned as they are, without being parsed.
QString billTransactionDate(const BillModel& bill) {
  if (bill.transactionDateAd) {
    return *bill.transactionDateAd;
  }
  // A bill printed again days later keeps the day it was issued.
  if (!bill.invoiceDateAd.isEmpty()) {
    return bill.invoiceDateAd;
  }
  // Reached only when the bill has neither date. The result follows the clock, so two calls for
  // the same bill can differ.
  return localIsoDateTime(Clock::current().now());
}

// An empty list gives no value instead of an empty text, so a bill without tables can be told from
// one with them. "T1" and "T2" give "T1, T2"; a single name comes back without a separator.
std::optional<QString> joinTableNames(const QStringList& names) {
  if (names.isEmpty()) {
    return std::nullopt;
  }
  return names.join(QStringLiteral(", "));
}

// A bill holds its discount as an amount and has no rate for it, so the type is fixed to "amount".
// The initializers must follow the order in which the struct declares its members.
BillSummaryViewModel BillSummaryViewModel::fromBill(const BillModel& bill) {
  return BillSummaryViewModel{
      .subtotal = bill.subtotal,
      .discountAmount = bill.discountAmount,
      .discountType = QStringLiteral("amount"),
      .taxableAmount = bill.taxableAmount,
      .taxRate = bill.vatRate,
      .taxAmount = bill.vatAmount,
      .totalAmountPayable = bill.grandTotal,
  };
}

BillLinePreviewViewModel BillLinePreviewViewModel::fromBillLine(const BillLineModel& line) {
  std::optional<QString> variant = line.variantName;
  // An empty name and "Default" say nothing about the item, so both count as no variant. The match
  // is exact: "default" would be kept. Only the local copy is reset, and the bill line keeps its
  // name.
  if (variant && (variant->isEmpty() || *variant == QLatin1String("Default"))) {
    variant.reset();
  }
  // The quantity is a whole number in the bill and a double here. The cast is written out because
  // initialization in braces doesn't allow that narrowing by itself.
  return BillLinePreviewViewModel{
      .itemName = line.productName,
      .variantName = variant,
      .quantity = static_cast<double>(line.quantity),
      .unitRate = line.unitPrice,
      .lineAmount = line.lineTotal,
  };
}

// Builds the document from the bill and from what the checkout knows: the context supplies the
// invoice type and table names outright, and the issuer and payment method only where the bill has
// none.
BillPreviewViewModel BillPreviewViewModel::fromCheckout(const BillModel& bill, const CheckoutBillContext& context) {
  BillPreviewViewModel doc = commonFields(bill);
  doc.issuedBy = bill.issuedByName.value_or(context.issuerName);
  // Fixed here, even if the bill is already marked as synced; only a stored bill takes the flag
  // from cbmsSynced.
  doc.isRealtime = false;
  doc.paymentMethod = bill.paymentMethod.value_or(context.paymentMethod);
  doc.isCancelled = false;
  doc.invoiceType = context.invoiceType;
  doc.tableName = joinTableNames(context.bookedTableNames);
  return doc;
}

// Builds the document from the bill's saved state. Sync, cancellation and invoice type are all
// read from the bill, and the context fills only the issuer's fallback, the table names and the
// choice to include the order id.
BillPreviewViewModel BillPreviewViewModel::fromStoredBill(const BillModel& bill, const StoredBillContext& context) {
  BillPreviewViewModel doc = commonFields(bill);
  doc.issuedBy = bill.issuedByName.value_or(context.issuedByFallback);
  doc.isRealtime = bill.cbmsSynced;
  // A stored bill that names no payment method was paid in cash.
  doc.paymentMethod = bill.paymentMethod.value_or(QStringLiteral("Cash"));
  // Searching the lowered text for the common stem accepts "cancelled", "Canceled" and "CANCELLED"
  // alike, while "issued" and "draft" don't match.
  doc.isCancelled = bill.status.toLower().contains(QLatin1String("cancel"));
  doc.cancellationReason = bill.cancellationReason;
  // A stored bill has no InvoiceType of its own, so it is worked out from the bill type and the
  // category together.
  doc.invoiceType = invoiceTypeForStoredBill(bill.billType, bill.category);
  // The bill always has an order id, so the caller decides whether the document shows it;
  // otherwise the member is left untouched.
  if (context.withOrderId) {
    doc.orderId = bill.orderId;
  }
  doc.tableName = joinTableNames(context.bookedTableNames);
  return doc;
}

VELTO_WRITTEN_RECORD_FIELDS(CheckoutDiscountViewModel, kDiscountFields)
VELTO_WRITTEN_RECORD_FIELDS(CheckoutPaymentViewModel, kPaymentFields)
VELTO_WRITTEN_RECORD_FIELDS(CheckoutBuyerInfoViewModel, kBuyerFields)
VELTO_WRITTEN_RECORD_FIELDS(BillSummaryViewModel, kSummaryFields)
VELTO_WRITTEN_RECORD_FIELDS(BillLinePreviewViewModel, kLinePreviewFields)
VELTO_WRITTEN_RECORD_FIELDS(BillPreviewViewModel, kPreviewFields)

}  // namespace velto
