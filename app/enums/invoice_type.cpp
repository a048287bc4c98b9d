/*
 * Maps the invoice types to their texts and back. The wire text identifies a type exactly and can
 * be parsed again, while titles and formats are shared by several types and cannot. Stored bills
 * take another path: invoiceTypeForStoredBill derives the type from two fields and always settles
 * on one.
 */
#include "enums/invoice_type.h"

namespace velto {

QString invoiceTypeToJson(InvoiceType type) {
  switch (type) {
    case InvoiceType::abbreviatedVat:
      return QStringLiteral("abbreviated_vat");
    case InvoiceType::retailVat:
      return QStringLiteral("retail_vat");
    case InvoiceType::standardVat:
      return QStringLiteral("standard_vat");
    case InvoiceType::abbreviatedPan:
      return QStringLiteral("abbreviated_pan");
    case InvoiceType::standardPan:
      return QStringLiteral("standard_pan");
  }
  return {};
}

std::optional<InvoiceType> invoiceTypeFromJson(const QString& text) {
  // Searches by writing out each type, so the texts stay in invoiceTypeToJson alone. A new type
  // must be added to this list too, or its text will not be read back.
  for (auto type : {InvoiceType::abbreviatedVat, InvoiceType::retailVat, InvoiceType::standardVat,
                    InvoiceType::abbreviatedPan, InvoiceType::standardPan}) {
    // The match is exact, letter case included: "Retail_VAT" gives nullopt, and so does an empty
    // text.
    if (invoiceTypeToJson(type) == text) {
      return type;
    }
  }
  return std::nullopt;
}

QString invoiceTypeLabel(InvoiceType type) {
  switch (type) {
    case InvoiceType::abbreviatedVat:
      return QStringLiteral("Abbreviated VAT Invoice");
    case InvoiceType::retailVat:
      return QStringLiteral("Retail VAT Invoice");
    case InvoiceType::standardVat:
      return QStringLiteral("Standard VAT Invoice");
    case InvoiceType::abbreviatedPan:
      return QStringLiteral("Abbreviated PAN Invoice");
    case InvoiceType::standardPan:
      return QStringLiteral("Standard PAN Invoice");
  }
  return {};
}

QString invoiceTypeTitle(InvoiceType type) {
  switch (type) {
    case InvoiceType::abbreviatedVat:
      return QStringLiteral("ABBREVIATED TAX INVOICE");
    case InvoiceType::retailVat:
    case InvoiceType::standardVat:
      return QStringLiteral("TAX INVOICE");
    case InvoiceType::abbreviatedPan:
    case InvoiceType::standardPan:
      return QStringLiteral("INVOICE");
  }
  return {};
}

QString invoiceTypeFormat(InvoiceType type) {
  switch (type) {
    case InvoiceType::retailVat:
      return QStringLiteral("retail");
    case InvoiceType::standardVat:
      return QStringLiteral("standard");
    // Three types share this format, so the type cannot be told from it.
    case InvoiceType::abbreviatedVat:
    case InvoiceType::abbreviatedPan:
    case InvoiceType::standardPan:
      return QStringLiteral("abbreviated");
  }
  return {};
}

bool isPanInvoiceType(InvoiceType type) {
  return type == InvoiceType::abbreviatedPan || type == InvoiceType::standardPan;
}

InvoiceType invoiceTypeForStoredBill(const QString& billType, const QString& category) {
  const bool standard = category.compare(QLatin1String("standard"), Qt::CaseInsensitive) == 0;
  // PAN is decided first, so a retail category has no effect there: "PAN" with "retail" gives
  // abbreviatedPan, and "pan" with "Standard" gives standardPan.
  if (billType.compare(QLatin1String("pan"), Qt::CaseInsensitive) == 0) {
    return standard ? InvoiceType::standardPan : InvoiceType::abbreviatedPan;
  }
  if (standard) {
    return InvoiceType::standardVat;
  }
  if (category.compare(QLatin1String("retail"), Qt::CaseInsensitive) == 0) {
    return InvoiceType::retailVat;
  }
  // The fallback for unknown or empty fields: a billType other than "pan" counts as VAT, and a
  // category other than "standard" or "retail" as abbreviated.
  return InvoiceType::abbreviatedVat;
}

}  // namespace velto
