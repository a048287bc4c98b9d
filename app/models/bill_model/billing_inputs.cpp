/*
 * Holds the JSON mapping of what is sent to the billing side: the filter of a bill list, and a new
 * bill with its lines. The two top-level inputs treat absent values differently when written: the
 * filter leaves their keys out, while a new bill keeps them. Both therefore define their methods
 * by hand, the filter to pass that choice and the new bill to hide its device secret in the text
 * form. The line input needs neither and uses the macro.
 */
#include "models/bill_model/billing_inputs.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::defaulted;
using json::optional;
using json::required;

// Declared order, which is also the text form's order.
const auto kFilterFields = std::make_tuple(
    optional("fromDate", &GetBillsInput::fromDate), optional("toDate", &GetBillsInput::toDate),
    optional("sortBy", &GetBillsInput::sortBy), optional("sortDirection", &GetBillsInput::sortDirection),
    optional("status", &GetBillsInput::status), optional("invoiceFormat", &GetBillsInput::invoiceFormat),
    optional("page", &GetBillsInput::page), optional("perPage", &GetBillsInput::perPage),
    optional("adjustmentType", &GetBillsInput::adjustmentType));

// A line must have a description and a quantity; its two prices and its total may each be absent.
// Code that uses a line has to check them before doing arithmetic.
const auto kLineInputFields = std::make_tuple(
    optional("hsCode", &CreateBillLineInput::hsCode), required("description", &CreateBillLineInput::description),
    optional("variantName", &CreateBillLineInput::variantName), required("quantity", &CreateBillLineInput::quantity),
    optional("unitPrice", &CreateBillLineInput::unitPrice),
    optional("finalConsumerUnitPrice", &CreateBillLineInput::finalConsumerUnitPrice),
    optional("lineTotal", &CreateBillLineInput::lineTotal));

using I = CreateBillInput;
// The totals are required whether or not useClientTotals is present, so a caller fills subtotal,
// taxableAmount, vatAmount and grandTotal in any case. Required members are plain values that
// start at 0 or as an empty text, so one the caller forgets is written with that value and doesn't
// show up as absent.
const auto kInputFields = std::make_tuple(
    required("branchId", &I::branchId), required("invoiceFormat", &I::invoiceFormat),
    required("issueDate", &I::issueDate), required("sellerPan", &I::sellerPan), required("sellerName", &I::sellerName),
    required("sellerAddress", &I::sellerAddress), defaulted("lineItems", &I::lineItems),
    required("idempotencyKey", &I::idempotencyKey), optional("deviceId", &I::deviceId),
    optional("deviceSecret", &I::deviceSecret), required("orderId", &I::orderId), required("orderUuid", &I::orderUuid),
    optional("transactionDate", &I::transactionDate), optional("buyerName", &I::buyerName),
    optional("buyerPan", &I::buyerPan), optional("buyerPhone", &I::buyerPhone),
    optional("buyerAddress", &I::buyerAddress), optional("paymentMethod", &I::paymentMethod),
    optional("isDigitalPayment", &I::isDigitalPayment), required("discountRate", &I::discountRate),
    required("discountAmount", &I::discountAmount), required("taxRate", &I::taxRate),
    optional("ePaymentRefundRate", &I::ePaymentRefundRate), optional("sellerPhone", &I::sellerPhone),
    optional("sellerFax", &I::sellerFax), optional("sellerEmail", &I::sellerEmail),
    optional("sellerWebsite", &I::sellerWebsite), optional("isIncomeTaxForm", &I::isIncomeTaxForm),
    optional("useClientTotals", &I::useClientTotals), required("subtotal", &I::subtotal),
    required("taxableAmount", &I::taxableAmount), required("vatAmount", &I::vatAmount),
    required("grandTotal", &I::grandTotal), optional("source", &I::source));

}  // namespace

GetBillsInput GetBillsInput::fromJson(const QJsonObject& json) {
  return json::readRecord<GetBillsInput>("GetBillsInput", json, kFilterFields);
}
// Skip keeps absent members out of the object: a filter with only page 2 and perPage 20 set gives
// {"page":2,"perPage":20}. Without it the unset filters would be sent as well.
QJsonObject GetBillsInput::toJson() const { return json::writeRecord(*this, kFilterFields, json::Absent::Skip); }
QString GetBillsInput::toString() const { return json::recordText("GetBillsInput", *this, kFilterFields); }

VELTO_RECORD_FIELDS(CreateBillLineInput, kLineInputFields)

CreateBillInput CreateBillInput::fromJson(const QJsonObject& json) {
  return json::readRecord<CreateBillInput>("CreateBillInput", json, kInputFields);
}
// Called without Skip, so an absent buyerName is written as null. The record itself is written,
// with the device secret as stored; the mask exists only in toString.
QJsonObject CreateBillInput::toJson() const { return json::writeRecord(*this, kInputFields); }
QString CreateBillInput::toString() const {
  // The device secret never appears in a text form.
  CreateBillInput shown = *this;
  // The mask goes on the copy, so the record keeps the secret that toJson has to write. An absent
  // secret is left absent, which lets the text show whether one was set.
  if (shown.deviceSecret) {
    shown.deviceSecret = QStringLiteral("***");
  }
  return json::recordText("CreateBillInput", shown, kInputFields);
}

}  // namespace velto
