#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// The filter of a bill list query. A copy with changed fields is a plain copy of the value with
// those members assigned.
struct GetBillsInput {
  std::optional<QString> fromDate;  // "yyyy-MM-dd"
  std::optional<QString> toDate;    // "yyyy-MM-dd"
  std::optional<QString> sortBy;
  std::optional<QString> sortDirection;
  std::optional<QString> status;
  std::optional<QString> invoiceFormat;
  std::optional<qint64> page;  // from 1
  std::optional<qint64> perPage;
  std::optional<QString> adjustmentType;  // "sales_return" lists sales returns

  // Writes only the keys whose value is present; an empty filter writes {}.
  VELTO_RECORD(GetBillsInput);
};

// One line of a bill to create.
struct CreateBillLineInput {
  std::optional<QString> hsCode;
  QString description;
  std::optional<QString> variantName;
  qint64 quantity = 0;
  std::optional<double> unitPrice;
  std::optional<double> finalConsumerUnitPrice;
  std::optional<double> lineTotal;

  VELTO_RECORD(CreateBillLineInput);
};

// The input of a new bill.
struct CreateBillInput {
  qint64 branchId = 0;
  QString invoiceFormat;  // "abbreviated", "retail" or "standard"
  QString issueDate;      // ISO-8601 calendar date
  QString sellerPan;
  QString sellerName;
  QString sellerAddress;
  QList<CreateBillLineInput> lineItems;
  QString idempotencyKey;
  std::optional<QString> deviceId;
  std::optional<QString> deviceSecret;
  qint64 orderId = 0;
  QString orderUuid;
  std::optional<QString> transactionDate;
  std::optional<QString> buyerName;
  std::optional<QString> buyerPan;
  std::optional<QString> buyerPhone;
  std::optional<QString> buyerAddress;
  std::optional<QString> paymentMethod;
  std::optional<bool> isDigitalPayment;
  double discountRate = 0;
  double discountAmount = 0;
  double taxRate = 0;
  std::optional<double> ePaymentRefundRate;
  std::optional<QString> sellerPhone;
  std::optional<QString> sellerFax;
  std::optional<QString> sellerEmail;
  std::optional<QString> sellerWebsite;
  std::optional<bool> isIncomeTaxForm;
  std::optional<bool> useClientTotals;
  double subtotal = 0;
  double taxableAmount = 0;
  double vatAmount = 0;
  double grandTotal = 0;
  std::optional<QString> source;

  // All 34 keys are written, absent values as null (no key is dropped).
  VELTO_RECORD(CreateBillInput);
};

}  // namespace velto
