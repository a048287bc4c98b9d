#pragma once

#include "models/bill_model/bill_model.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"
#include "models/bill_model/sales_return_input.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

namespace velto {

class GraphQLService;

// Sales returns (credit notes) on the billing endpoint: the branch's list, and the creation of one
// against an issued bill. Nothing is cached, retried or caught here.
class SalesReturnRepo {
 public:
  static inline const QString kCreateFailed = QStringLiteral("Failed to create sales return");
  static const QString kCreateSalesReturnDocument;

  explicit SalesReturnRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~SalesReturnRepo() = default;

  // The branch's sales returns by the filter, whose adjustment type is always sent as
  // "sales_return"; empty when the server answers null.
  virtual QCoro::Task<QList<BillSummaryModel>> getSalesReturns(qint64 branchId, GetBillsInput input);
  // The credit note as the server stored it; fails with kCreateFailed when it answers without one.
  virtual QCoro::Task<BillModel> createSalesReturn(CreateSalesReturnInput input);

 private:
  GraphQLService& m_graphql;
};

}  // namespace velto
