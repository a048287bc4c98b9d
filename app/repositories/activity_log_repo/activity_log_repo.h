#pragma once

#include "models/activity_log_model/activity_log_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

namespace velto {

class ConnectivityCheck;
class GraphQLService;

// The billing activity (audit) log of a branch for one fiscal year, read in one piece.
class ActivityLogRepo {
 public:
  static const QString kBranchActivityLogDocument;
  static inline const QString kFailurePrefix = QStringLiteral("Failed to fetch activity log: ");

  ActivityLogRepo(GraphQLService& graphql, ConnectivityCheck& connectivity)
      : m_graphql(graphql), m_connectivity(connectivity) {}
  virtual ~ActivityLogRepo() = default;

  // The entries in the server's order, from the billing endpoint when `useBillingUrl`, else from the
  // main one. Every failure (offline too) becomes an AppException "Failed to fetch activity log: …".
  virtual QCoro::Task<QList<BillAuditEntry>> getBranchActivityLog(qint64 branchId, QString fiscalYear,
                                                                  bool useBillingUrl);

 private:
  GraphQLService& m_graphql;
  ConnectivityCheck& m_connectivity;
};

}  // namespace velto
