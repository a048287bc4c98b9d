/*
 * Sends the two print-recording mutations for a bill and decodes the bill that comes back. The
 * public methods only pick the document, the answer's root field and the failure text; send()
 * makes the request for both.
 */
#include "repositories/bill_print_repo/bill_print_repo.h"

#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"

#include <QJsonObject>

namespace velto {

// Has to stay above the two documents, which append it: objects in one file are initialised in
// order of definition. Both spread ...BillFields, which GraphQL rejects without this definition.
const QString BillPrintRepo::kBillFieldsFragment = QStringLiteral(R"(fragment BillFields on Bill {
  id
  invoiceNumber
  orderId
  orderUuid
  branchId
  billType
  category
  subtotal
  discountAmount
  taxableAmount
  vatRate
  vatAmount
  grandTotal
  vatRebateAmount
  customerName
  customerPan
  customerPhone
  customerAddress
  paymentMethod
  isDigitalPayment
  fiscalYear
  invoiceDateBs
  invoiceDateAd
  transactionDateAd
  sellerPan
  sellerName
  sellerAddress
  sellerPhone
  sellerFax
  sellerEmail
  sellerWebsite
  status
  cancellationReason
  reprintCount
  isOriginalPrinted
  serialInFy
  issuedByName
  qrImageBase64
  isCreditNote
  referenceInvoiceNumber
  cbmsSynced
  cbmsSyncedAt
  cbmsRef
  cbmsErrorMessage
  createdBy
  createdAt
  updatedAt
  qrPayload {
    offlineText
    verifyUrl
  }
  lines {
    id
    billId
    productName
    variantName
    hsCode
    quantity
    unitPrice
    lineTotal
    productVariantPriceId
    createdAt
  }
})");

const QString BillPrintRepo::kRecordBillPrintDocument = QStringLiteral(R"(mutation RecordBillPrint($billId: Int!) {
  recordBillPrint(billId: $billId) {
    ...BillFields
  }
}
)") + kBillFieldsFragment;

const QString BillPrintRepo::kReprintBillDocument = QStringLiteral(R"(mutation ReprintBill($billId: Int!) {
  reprintBill(billId: $billId) {
    ...BillFields
  }
}
)") + kBillFieldsFragment;

// Not a coroutine itself: send() takes its strings by value, so they stay alive in its own frame
// while the request is pending.
QCoro::Task<BillModel> BillPrintRepo::recordBillPrint(qint64 billId) {
  return send(kRecordBillPrintDocument, QStringLiteral("recordBillPrint"), billId, kRecordFailed);
}

QCoro::Task<BillModel> BillPrintRepo::reprintBill(qint64 billId) {
  return send(kReprintBillDocument, QStringLiteral("reprintBill"), billId, kReprintFailed);
}

QCoro::Task<BillModel> BillPrintRepo::send(QString document, QString rootField, qint64 billId, QString failure) {
  // A double holds whole numbers exactly up to 2^53, which bounds the ids that pass unchanged.
  const QJsonObject variables{{QStringLiteral("billId"), static_cast<double>(billId)}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(document, variables, true);
  const QJsonValue bill = data ? data->value(rootField) : QJsonValue();
  // No data, a missing field and a null field all end up as a non-object value and throw the
  // caller's failure text.
  if (!bill.isObject()) {
    throw AppException(failure);
  }
  co_return BillModel::fromJson(bill.toObject());
}

}  // namespace velto
