#pragma once

#include "enums/invoice_type.h"
#include "models/bill_model/checkout_models.h"

#include <QString>

#include <optional>

namespace velto {

// The tax rules checkout applies before a bill is created: the amounts of a bill and its invoice
// type. Stateless; every operation is pure and never fails.
class IrdBillingRulesService {
 public:
  // The one non-zero VAT rate, in percent.
  static constexpr double kVatRate = 13.0;
  // Taxable amounts strictly above this many rupees need a standard invoice.
  static constexpr double kInvoiceThreshold = 10000.0;

  // Whether the seller's bill type is VAT, compared without regard to letter case ("vat", "VAT").
  static bool isVatBillType(const QString& billType);
  // kVatRate for a VAT seller, 0 for every other bill type.
  static double taxRateForBillType(const QString& billType);

  // The amounts of a bill from its subtotal, the discount (only `amount` is read), whether prices
  // already include VAT, and the rate in percent. Every intermediate amount is rounded to cents.
  static BillSummaryViewModel calculateSummary(const CheckoutDiscountViewModel& discount, bool isVatInclusive,
                                               double subtotal, double taxRate);

  // The invoice type of a new bill from the seller's bill type, its CBMS link (absent = off), the
  // buyer (only `pan` is read: present and not empty) and the taxable amount.
  static InvoiceType determineInvoiceType(const QString& billType, std::optional<bool> cbmsEnabled,
                                          const CheckoutBuyerInfoViewModel& buyer, double taxableAmount);
};

}  // namespace velto
