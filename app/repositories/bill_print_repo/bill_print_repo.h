#pragma once

#include "models/bill_model/bill_model.h"

#include <qcoro/qcorotask.h>
#include <QString>

namespace velto {

class GraphQLService;

// Records the prints of a bill on the billing endpoint: the first print (the original) and every
// later copy. The bill preview's state holder asks through this interface, so any repository that
// speaks the two operations can serve it.
class BillPrintRecorder {
 public:
  virtual ~BillPrintRecorder() = default;
  virtual QCoro::Task<BillModel> recordBillPrint(qint64 billId) = 0;
  virtual QCoro::Task<BillModel> reprintBill(qint64 billId) = 0;
};

// The two print-recording operations of the bills on the billing endpoint. Each returns the stored
// bill with its updated print counters.
class BillPrintRepo : public BillPrintRecorder {
 public:
  static inline const QString kRecordFailed = QStringLiteral("Failed to record bill print");
  static inline const QString kReprintFailed = QStringLiteral("Failed to reprint bill");
  static const QString kBillFieldsFragment;
  static const QString kRecordBillPrintDocument;
  static const QString kReprintBillDocument;

  explicit BillPrintRepo(GraphQLService& graphql) : m_graphql(graphql) {}

  QCoro::Task<BillModel> recordBillPrint(qint64 billId) override;
  QCoro::Task<BillModel> reprintBill(qint64 billId) override;

 private:
  QCoro::Task<BillModel> send(QString document, QString rootField, qint64 billId, QString failure);

  GraphQLService& m_graphql;
};

}  // namespace velto
