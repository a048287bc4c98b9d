#pragma once

#include "models/domain_model/domain_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

namespace velto {

class GraphQLService;

// The web domains of a branch on the main endpoint. The mutations' answers are not read; failures
// reach the caller.
class DomainRepo {
 public:
  static inline const QString kListFailed = QStringLiteral("ListDomains failed: Invalid data received");
  static const QString kListDomainsDocument;
  static const QString kInsertBranchDomainDocument;
  static const QString kUpdateBranchDomainDocument;
  static const QString kDeleteBranchDomainDocument;
  // Only the first page is ever requested.
  static constexpr int kPerPage = 100;

  explicit DomainRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~DomainRepo() = default;

  // The branch's domains in the server's order (at most kPerPage).
  virtual QCoro::Task<QList<DomainModel>> listDomains(qint64 branchId);
  // `idempotencyKey`: the same key sent again (a retry after a lost answer) makes no second domain;
  // empty sends none.
  virtual QCoro::Task<> insertBranchDomain(qint64 branchId, QString domainName, QString idempotencyKey = QString());
  virtual QCoro::Task<> updateBranchDomain(qint64 id, QString domainName);
  virtual QCoro::Task<> deleteBranchDomain(qint64 id);

 private:
  GraphQLService& m_graphql;
};

}  // namespace velto
