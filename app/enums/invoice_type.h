#pragma once

#include <QString>

#include <optional>

namespace velto {

// The five kinds of bill. The order is relied on: indexes 3 and 4 are the two PAN types.
enum class InvoiceType {
  abbreviatedVat = 0,
  retailVat = 1,
  standardVat = 2,
  abbreviatedPan = 3,
  standardPan = 4,
};

// "abbreviated_vat", "retail_vat", "standard_vat", "abbreviated_pan", "standard_pan".
QString invoiceTypeToJson(InvoiceType type);
std::optional<InvoiceType> invoiceTypeFromJson(const QString& text);

// The label on the checkout screen, e.g. "Abbreviated VAT Invoice".
QString invoiceTypeLabel(InvoiceType type);

// The title of the shown and printed invoice: "ABBREVIATED TAX INVOICE", "TAX INVOICE" or "INVOICE".
// A cancelled bill is titled "CANCELLED INVOICE" instead, whatever its type.
QString invoiceTypeTitle(InvoiceType type);

// The `invoiceFormat` sent with a new bill. Both PAN types travel as "abbreviated".
QString invoiceTypeFormat(InvoiceType type);

bool isPanInvoiceType(InvoiceType type);

// The type of a stored bill, which carries none: from its `billType` and `category`, both compared
// without regard to letter case.
InvoiceType invoiceTypeForStoredBill(const QString& billType, const QString& category);

}  // namespace velto
