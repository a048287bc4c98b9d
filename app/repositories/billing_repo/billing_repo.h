#pragma once

#include "core/services/bill_print_recorder.h"
#include "models/bill_model/bill_model.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

class GraphQLService;

// The bills kept by the billing endpoint: lists, one bill by id or by the order it settles,
// creation, cancellation and the recording of prints. Every operation is one request on the billing
// endpoint; nothing is cached, retried, logged or caught here.
class BillingRepo : public BillPrintRecorder {
 public:
  static inline const QString kCreateFailed = QStringLiteral("Failed to create bill");
  static inline const QString kCancelFailed = QStringLiteral("Failed to cancel bill");
  static inline const QString kRecordPrintFailed = QStringLiteral("Failed to record bill print");
  static inline const QString kReprintFailed = QStringLiteral("Failed to reprint bill");

  static const QString kBillFieldsFragment;
  static const QString kBillSummaryFieldsFragment;
  static const QString kGetBillsDocument;
  static const QString kGetBillDocument;
  static const QString kGetBillByOrderUuidDocument;
  static const QString kCreateBillDocument;
  static const QString kCancelBillDocument;
  static const QString kRecordBillPrintDocument;
  static const QString kReprintBillDocument;

  explicit BillingRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~BillingRepo() = default;

  // The branch's bills by the filter (always sent, {} when it sets nothing); empty when the server
  // answers null.
  virtual QCoro::Task<QList<BillSummaryModel>> getBills(qint64 branchId, GetBillsInput filter);
  // One bill, or none when the server answers null.
  QCoro::Task<std::optional<BillModel>> getBill(qint64 id) override;
  // The bill of an order, or none when the server answers that the order has none.
  virtual QCoro::Task<std::optional<BillModel>> getBillByOrderUuid(QString orderUuid, qint64 branchId);
  // The four mutations fail with their fixed sentence when the server answers without the bill.
  virtual QCoro::Task<BillModel> createBill(CreateBillInput input);
  virtual QCoro::Task<BillModel> cancelBill(qint64 billId, QString reason);
  QCoro::Task<BillModel> recordBillPrint(qint64 billId) override;
  QCoro::Task<BillModel> reprintBill(qint64 billId) override;

 private:
  QCoro::Task<std::optional<BillModel>> queryBill(QString document, QJsonObject variables, QString field);
  QCoro::Task<BillModel> mutateBill(QString document, QJsonObject variables, QString field, QString failure);

  GraphQLService& m_graphql;
};

}  // namespace velto
