/*
 * Asks the billing endpoint for one branch's schedule rows and reads them as one list. Missing
 * data, a missing field and a null list all give an empty list; anything else goes to the JSON
 * reader, whose error reaches the caller.
 */
#include "repositories/schedule_repo/schedule_repo.h"

#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"

#include <QJsonObject>

namespace velto {

const QString ScheduleRepo::kGetScheduleDocument =
    QStringLiteral(R"(query GetScheduleMV($type: ScheduleType!, $branchId: Int!, $fiscalYear: String!) {
  getScheduleMV(type: $type, branchId: $branchId, fiscalYear: $fiscalYear) {
    serialNo
    fiscalYear
    billNo
    invoiceNumber
    billDate
    billDateBs
    customerName
    customerPan
    amount
    discount
    taxableAmount
    taxAmount
    totalAmount
    grandTotal
    vatAmount
    vatRebateAmount
    syncWithIrd
    isBillPrinted
    isBillActive
    printedTime
    enteredBy
    enteredById
    printedBy
    printedById
    paymentMethod
    vatRefundAmount
    isRealtime
    transactionId
    reprintCount
    saleDate
    billCount
    totalRevenue
    totalVat
    referenceBillNo
    reason
    cancelledAt
  }
}
)");

QCoro::Task<QList<ScheduleRowModel>> ScheduleRepo::getSchedule(qint64 branchId, QString fiscalYear) {
  // The id travels as a double, exact for whole numbers up to 2^53.
  const QJsonObject variables{
      {QStringLiteral("type"), kScheduleType},
      {QStringLiteral("branchId"), static_cast<double>(branchId)},
      {QStringLiteral("fiscalYear"), fiscalYear},
  };
  const std::optional<QJsonObject> data = co_await m_graphql.query(kGetScheduleDocument, variables, true);
  // This check must come before the lookup below, which dereferences the data.
  if (!data) {
    co_return QList<ScheduleRowModel>{};
  }
  const QJsonValue rows = data->value(QStringLiteral("getScheduleMV"));
  // A missing key reads as undefined, which differs from null, so both are tested.
  if (rows.isUndefined() || rows.isNull()) {
    co_return QList<ScheduleRowModel>{};
  }
  co_return json::readValue<QList<ScheduleRowModel>>(rows, QStringLiteral("getScheduleMV"));
}

}  // namespace velto
