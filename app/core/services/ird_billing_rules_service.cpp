/*
 * Works out what a bill charges and which invoice type it gets. The bill type gives the tax rate,
 * the rate and the discount give the amounts, and the taxable amount helps to pick the invoice
 * type. The caller carries these values from step to step, since nothing is kept between calls.
 */
#include "core/services/ird_billing_rules_service.h"

#include "core/utils/money.h"

namespace velto {

bool IrdBillingRulesService::isVatBillType(const QString& billType) {
  return billType.compare(QLatin1String("vat"), Qt::CaseInsensitive) == 0;
}

double IrdBillingRulesService::taxRateForBillType(const QString& billType) {
  return isVatBillType(billType) ? kVatRate : 0.0;
}

BillSummaryViewModel IrdBillingRulesService::calculateSummary(const CheckoutDiscountViewModel& discount,
                                                              bool isVatInclusive, double subtotal, double taxRate) {
  using money::roundToCents;
  double requested = discount.amount;
  // A discount above the subtotal is cut down to it, so the net amount stops at zero: 150 off 100
  // leaves 0.
  if (requested > subtotal) {
    requested = subtotal;
  }
  const double discountAmount = roundToCents(requested);
  const double net = roundToCents(subtotal - discountAmount);

  double taxable = net;
  double vat = 0.0;
  double total = net;
  if (taxRate > 0) {  // false for zero, negative and NaN
    if (isVatInclusive) {
      // The customer pays the net amount; the VAT is carved out of it.
      taxable = roundToCents(net / (taxRate / 100.0 + 1.0));
      // VAT is taken as the remainder, not multiplied out separately, so both parts add up to the
      // net: 100 at 13 % gives 88.50 and 11.50.
      vat = roundToCents(net - taxable);
      total = net;
    } else {
      // The VAT is added on top.
      taxable = roundToCents(net);
      vat = roundToCents((taxRate / 100.0) * taxable);
      total = roundToCents(taxable + vat);
    }
  }
  return BillSummaryViewModel{
      .subtotal = roundToCents(subtotal),
      .discountAmount = discountAmount,
      .discountType = QStringLiteral("amount"),
      .taxableAmount = taxable,
      .taxRate = taxRate,
      .taxAmount = vat,
      .totalAmountPayable = total,
  };
}

InvoiceType IrdBillingRulesService::determineInvoiceType(const QString& billType, std::optional<bool> cbmsEnabled,
                                                         const CheckoutBuyerInfoViewModel& buyer,
                                                         double taxableAmount) {
  // A PAN of blanks is no PAN.
  const bool buyerHasPan = buyer.pan.has_value() && !buyer.pan->trimmed().isEmpty();
  const bool aboveThreshold = taxableAmount > kInvoiceThreshold;
  if (isVatBillType(billType)) {
    if (buyerHasPan) {
      return InvoiceType::standardVat;
    }
    // Tested before the threshold, so a linked VAT seller gets the retail type for a buyer without
    // a PAN even at 50,000.
    if (cbmsEnabled.value_or(false)) {
      return InvoiceType::retailVat;
    }
    return aboveThreshold ? InvoiceType::standardVat : InvoiceType::abbreviatedVat;
  }
  return buyerHasPan || aboveThreshold ? InvoiceType::standardPan : InvoiceType::abbreviatedPan;
}

}  // namespace velto
