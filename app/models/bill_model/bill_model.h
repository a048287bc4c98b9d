#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// The QR payload of a bill: the text the printed invoice encodes, and the address to verify it.
struct BillQrModel {
  QString offlineText;
  std::optional<QString> verifyUrl;

  VELTO_RECORD(BillQrModel);
};

// One line of an issued bill.
struct BillLineModel {
  qint64 id = 0;
  qint64 billId = 0;
  QString productName;
  std::optional<QString> variantName;
  std::optional<QString> hsCode;
  qint64 quantity = 0;
  double unitPrice = 0;
  double lineTotal = 0;
  std::optional<qint64> productVariantPriceId;
  QString createdAt;

  VELTO_RECORD(BillLineModel);
};

// One issued bill as the billing endpoint returns it. Its amounts are the server's and are never
// recomputed. Dates stay text exactly as the server sends them.
struct BillModel {
  qint64 id = 0;
  QString invoiceNumber;
  qint64 orderId = 0;
  std::optional<QString> orderUuid;
  qint64 branchId = 0;
  QString billType;  // "vat" or "pan", compared without regard to case
  QString category;  // "standard", "retail", anything else abbreviated; compared without regard to case
  double subtotal = 0;
  double discountAmount = 0;
  double taxableAmount = 0;
  double vatRate = 0;
  double vatAmount = 0;
  double grandTotal = 0;
  double vatRebateAmount = 0;
  std::optional<QString> customerName;
  std::optional<QString> customerPan;
  std::optional<QString> customerPhone;
  std::optional<QString> customerAddress;
  std::optional<QString> paymentMethod;
  bool isDigitalPayment = false;
  QString fiscalYear;
  QString invoiceDateBs;
  QString invoiceDateAd;
  std::optional<QString> transactionDateAd;
  QString sellerPan;
  QString sellerName;
  QString sellerAddress;
  std::optional<QString> sellerPhone;
  std::optional<QString> sellerFax;
  std::optional<QString> sellerEmail;
  std::optional<QString> sellerWebsite;
  QString status;  // "issued", "draft" or "cancelled"
  std::optional<QString> cancellationReason;
  qint64 reprintCount = 0;
  bool isOriginalPrinted = false;
  std::optional<qint64> serialInFy;
  std::optional<QString> issuedByName;
  std::optional<BillQrModel> qrPayload;
  std::optional<QString> qrImageBase64;
  bool isCreditNote = false;
  std::optional<QString> referenceInvoiceNumber;
  bool cbmsSynced = false;
  std::optional<QString> cbmsSyncedAt;
  std::optional<QString> cbmsRef;
  std::optional<QString> cbmsErrorMessage;
  std::optional<QString> createdBy;
  QList<BillLineModel> lines;
  QString createdAt;
  QString updatedAt;

  VELTO_RECORD(BillModel);
};

}  // namespace velto
