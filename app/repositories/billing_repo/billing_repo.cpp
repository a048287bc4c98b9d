/*
 * Builds the GraphQL documents for bills and turns each public call into one request on the
 * billing endpoint. Reads of a single bill go through queryBill, where a null answer is a normal
 * "none"; the four mutations go through mutateBill, where an answer without the bill is a failure.
 * getBills stands apart because it reads a list of a lighter summary type. The object keeps no
 * state between calls beyond the service reference, so calls need no particular order.
 */
#include "repositories/billing_repo/billing_repo.h"

#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"
#include "repositories/graphql_answer.h"

#include <QJsonArray>

namespace velto {

// The documents below append this text while static objects are initialized, which runs top to
// bottom within a source file. Keep both fragments above the documents, or these would be joined
// with a string that is not yet constructed.
const QString BillingRepo::kBillFieldsFragment = QStringLiteral(R"(fragment BillFields on Bill {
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

// Fits the BillSummary type only, so it can't be swapped with BillFields: it has no lines or
// qrPayload, but adds wasOffline, syncStatus, deviceId and invoiceFormat.
const QString BillingRepo::kBillSummaryFieldsFragment = QStringLiteral(R"(fragment BillSummaryFields on BillSummary {
  id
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
  status
  fiscalYear
  invoiceDateBs
  invoiceDateAd
  customerName
  customerPan
  isCreditNote
  wasOffline
  syncStatus
  deviceId
  invoiceFormat
  createdBy
  createdAt
  updatedAt
})");

// A GraphQL document must define each fragment it spreads, hence the fragment appended after the
// operation; the newline that ends the raw string keeps the two apart.
const QString BillingRepo::kGetBillsDocument = QStringLiteral(
                                                   R"(query GetBills($branchId: Int!, $input: GetBillsInput) {
  getBills(branchId: $branchId, input: $input) {
    ...BillSummaryFields
  }
}
)") + kBillSummaryFieldsFragment;

const QString BillingRepo::kGetBillDocument = QStringLiteral(R"(query GetBill($id: Int!) {
  getBill(id: $id) {
    ...BillFields
  }
}
)") + kBillFieldsFragment;

const QString BillingRepo::kGetBillByOrderUuidDocument =
    QStringLiteral(R"(query GetBillByOrderUuid($orderUuid: String!, $branchId: Int!) {
  getBillByOrderUuid(orderUuid: $orderUuid, branchId: $branchId) {
    ...BillFields
  }
}
)") +
    kBillFieldsFragment;

// This mutation and the three below select the same BillFields as the single-bill queries, so one
// BillModel reader serves them all.
const QString BillingRepo::kCreateBillDocument = QStringLiteral(R"(mutation CreateBill($input: CreateBillInput!) {
  createBill(input: $input) {
    ...BillFields
  }
}
)") + kBillFieldsFragment;

const QString BillingRepo::kCancelBillDocument = QStringLiteral(
                                                     R"(mutation CancelBill($billId: Int!, $reason: String!) {
  cancelBill(billId: $billId, reason: $reason) {
    ...BillFields
  }
}
)") + kBillFieldsFragment;

const QString BillingRepo::kRecordBillPrintDocument = QStringLiteral(R"(mutation RecordBillPrint($billId: Int!) {
  recordBillPrint(billId: $billId) {
    ...BillFields
  }
}
)") + kBillFieldsFragment;

const QString BillingRepo::kReprintBillDocument = QStringLiteral(R"(mutation ReprintBill($billId: Int!) {
  reprintBill(billId: $billId) {
    ...BillFields
  }
}
)") + kBillFieldsFragment;

// The arguments are taken by value, so they live in the coroutine frame while the request is
// pending.
QCoro::Task<QList<BillSummaryModel>> BillingRepo::getBills(qint64 branchId, GetBillsInput filter) {
  // Ids travel as double, which is exact up to 2^53: 9007199254740992 survives, 9007199254740993
  // would not.
  const QJsonObject variables{
      {QStringLiteral("branchId"), static_cast<double>(branchId)},
      {QStringLiteral("input"), filter.toJson()},
  };
  const std::optional<QJsonObject> data = co_await m_graphql.query(kGetBillsDocument, variables, true);
  co_return json::readList<BillSummaryModel>(answerField(data, QStringLiteral("getBills")), QStringLiteral("getBills"));
}

// Not a coroutine itself: it hands back queryBill's task. The temporaries built here may end at
// the return because queryBill takes its parameters by value.
QCoro::Task<std::optional<BillModel>> BillingRepo::getBill(qint64 id) {
  return queryBill(kGetBillDocument, QJsonObject{{QStringLiteral("id"), static_cast<double>(id)}},
                   QStringLiteral("getBill"));
}

QCoro::Task<std::optional<BillModel>> BillingRepo::getBillByOrderUuid(QString orderUuid, qint64 branchId) {
  return queryBill(kGetBillByOrderUuidDocument,
                   QJsonObject{{QStringLiteral("orderUuid"), orderUuid},
                               {QStringLiteral("branchId"), static_cast<double>(branchId)}},
                   QStringLiteral("getBillByOrderUuid"));
}

// input.toJson() runs before mutateBill is entered, so an exception from it would reach the caller
// at the call and not at the co_await.
QCoro::Task<BillModel> BillingRepo::createBill(CreateBillInput input) {
  return mutateBill(kCreateBillDocument, QJsonObject{{QStringLiteral("input"), input.toJson()}},
                    QStringLiteral("createBill"), kCreateFailed);
}

QCoro::Task<BillModel> BillingRepo::cancelBill(qint64 billId, QString reason) {
  return mutateBill(
      kCancelBillDocument,
      QJsonObject{{QStringLiteral("billId"), static_cast<double>(billId)}, {QStringLiteral("reason"), reason}},
      QStringLiteral("cancelBill"), kCancelFailed);
}

QCoro::Task<BillModel> BillingRepo::recordBillPrint(qint64 billId) {
  return mutateBill(kRecordBillPrintDocument, QJsonObject{{QStringLiteral("billId"), static_cast<double>(billId)}},
                    QStringLiteral("recordBillPrint"), kRecordPrintFailed);
}

QCoro::Task<BillModel> BillingRepo::reprintBill(qint64 billId) {
  return mutateBill(kReprintBillDocument, QJsonObject{{QStringLiteral("billId"), static_cast<double>(billId)}},
                    QStringLiteral("reprintBill"), kReprintFailed);
}

// field must be the root field that document selects, such as "getBill", since the answer is
// looked up under it. After the await only values in the coroutine frame are used, not members.
QCoro::Task<std::optional<BillModel>> BillingRepo::queryBill(QString document, QJsonObject variables, QString field) {
  const std::optional<QJsonObject> data = co_await m_graphql.query(document, variables, true);
  co_return json::readOptional<BillModel>(answerField(data, field), field);
}

// Same path as queryBill, but a missing bill becomes an error carrying the failure sentence.
// Errors thrown by the request itself pass through unchanged.
QCoro::Task<BillModel> BillingRepo::mutateBill(QString document, QJsonObject variables, QString field,
                                               QString failure) {
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(document, variables, true);
  co_return answerValue<BillModel>(data, field, failure);
}

}  // namespace velto
