#pragma once

#include "core/json/record.h"
#include "enums/invoice_type.h"
#include "models/bill_model/bill_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace velto {

// The discount of a checkout. Only `amount` enters the computation.
struct CheckoutDiscountViewModel {
  double amount = 0;
  double percentage = 0;
  bool isPercentage = false;
  std::optional<QString> reason;

  VELTO_WRITTEN_RECORD(CheckoutDiscountViewModel);
};

// The payment choice of a checkout: "Cash", "Card" or "Bank Transfer".
struct CheckoutPaymentViewModel {
  QString method = QStringLiteral("Cash");
  bool isDigital = false;
  double vatRefundAmount = 0;

  VELTO_WRITTEN_RECORD(CheckoutPaymentViewModel);
};

// The buyer's details as typed (not trimmed).
struct CheckoutBuyerInfoViewModel {
  std::optional<QString> name;
  std::optional<QString> phone;
  std::optional<QString> address;
  std::optional<QString> pan;

  VELTO_WRITTEN_RECORD(CheckoutBuyerInfoViewModel);
};

// The amounts of a bill, while checking out and inside the bill document.
struct BillSummaryViewModel {
  double subtotal = 0;
  double discountAmount = 0;
  QString discountType = QStringLiteral("amount");
  double taxableAmount = 0;
  double taxRate = 0;  // percent
  double taxAmount = 0;
  double totalAmountPayable = 0;

  // The stored bill's own amounts, never recomputed.
  static BillSummaryViewModel fromBill(const BillModel& bill);
  VELTO_WRITTEN_RECORD(BillSummaryViewModel);
};

// One line of the bill document.
struct BillLinePreviewViewModel {
  QString itemName;
  std::optional<QString> variantName;  // absent for no variant, an empty one or exactly "Default"
  double quantity = 0;
  double unitRate = 0;
  double lineAmount = 0;

  // The one rule shared by checkout, bill history and the print choice sheet.
  static BillLinePreviewViewModel fromBillLine(const BillLineModel& line);
  VELTO_WRITTEN_RECORD(BillLinePreviewViewModel);
};

// What checkout knows of a bill it has just created or fetched.
struct CheckoutBillContext {
  InvoiceType invoiceType = InvoiceType::abbreviatedVat;  // the type decided at checkout
  QString issuerName;                                     // when the bill names no issuer
  QString paymentMethod = QStringLiteral("Cash");         // the method chosen, when the bill has none
  QStringList bookedTableNames;                           // the order's booked tables, in order
};

// What bill history and the print choice sheet know of a stored bill.
struct StoredBillContext {
  QString issuedByFallback = QStringLiteral("Cashier");  // when the bill names no issuer
  bool withOrderId = true;       // bill history links the order; the print choice sheet does not
  QStringList bookedTableNames;  // the print choice sheet passes the order's tables
};

// The bill document: the bill as shown in the preview and laid out on paper. A copy with changed
// fields is a plain copy of the value with those members assigned (an optional member can be set
// to std::nullopt).
struct BillPreviewViewModel {
  qint64 billId = 0;
  QString invoiceNumber;
  QString invoiceDateBs;
  QString invoiceDateAd;
  QString transactionDate;
  QString sellerPan;
  QString sellerName;
  QString sellerAddress;
  QString sellerPhone;
  std::optional<QString> buyerName;
  std::optional<QString> buyerPan;
  std::optional<QString> buyerAddress;
  std::optional<QString> buyerPhone;
  QString issuedBy;
  qint64 reprintCount = 0;
  bool isOriginalPrinted = false;
  std::optional<QString> qrPayload;
  std::optional<QString> qrImageBase64;
  std::optional<QString> cbmsSyncState;
  bool isRealtime = false;
  std::optional<QString> referenceInvoiceNumber;
  QString paymentMethod;
  double vatRefundAmount = 0;
  std::optional<QString> orderSlipNo;
  bool isCancelled = false;
  std::optional<QString> cancellationReason;
  QString fiscalYear;
  InvoiceType invoiceType = InvoiceType::abbreviatedVat;
  QList<BillLinePreviewViewModel> lines;
  BillSummaryViewModel summary;
  std::optional<qint64> orderId;
  std::optional<QString> tableName;

  // Built at checkout from the bill the server returned.
  static BillPreviewViewModel fromCheckout(const BillModel& bill, const CheckoutBillContext& context);
  // Built from a stored bill (bill history, the print choice sheet).
  static BillPreviewViewModel fromStoredBill(const BillModel& bill, const StoredBillContext& context = {});

  // The 32 keys in declared order; `invoiceType` as its JSON text.
  VELTO_WRITTEN_RECORD(BillPreviewViewModel);
};

// The transaction date of the document: the bill's own transaction date, else its invoice date;
// the local date and time of building only when the bill carries neither.
QString billTransactionDate(const BillModel& bill);

// The booked tables joined with ", ", absent when there are none.
std::optional<QString> joinTableNames(const QStringList& names);

}  // namespace velto
