/*
 * Lists, adds, renames and deletes the web domains of a branch through the GraphQL service, with
 * nothing stored locally. Each call builds its variables, awaits the service and, for the list
 * alone, converts the answer into models. The mutations finish without a value, so a caller that
 * wants the new state has to list again.
 */
#include "repositories/domain_repo/domain_repo.h"

#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"
#include "repositories/graphql_answer.h"

#include <QJsonArray>

namespace velto {

const QString DomainRepo::kListDomainsDocument = QStringLiteral(R"(query ListDomains($input: getDomainInput!) {
  listDomains(input: $input) {
    id
    domainName
    isActive
    isArchived
    isPrimary
    createdAt
  }
})");

const QString DomainRepo::kInsertBranchDomainDocument =
    QStringLiteral(R"(mutation InsertBranchDomain($input: BranchDomainInput!) {
  insertBranchDomain(input: $input) {
    id
    message
  }
})");

const QString DomainRepo::kUpdateBranchDomainDocument =
    QStringLiteral(R"(mutation UpdateBranchDomain($input: UpdateBranchDomainInput!) {
  updateBranchDomain(input: $input) {
    message
    id
  }
})");

const QString DomainRepo::kDeleteBranchDomainDocument =
    QStringLiteral(R"(mutation DeleteBranchDomain($deleteBranchDomainId: Int!) {
  deleteBranchDomain(id: $deleteBranchDomainId) {
    message
    id
  }
})");

namespace {
// Ids are passed as doubles, the number type of JSON, which hold integers exactly up to 2^53.
QJsonObject listDomainsVariables(qint64 branchId) {
  QJsonObject input;
  input.insert(QStringLiteral("branchId"), static_cast<double>(branchId));
  input.insert(QStringLiteral("perPage"), DomainRepo::kPerPage);
  return {{QStringLiteral("input"), input}};
}
}  // namespace

QCoro::Task<QList<DomainModel>> DomainRepo::listDomains(qint64 branchId) {
  const std::optional<QJsonObject> data =
      co_await m_graphql.query(kListDomainsDocument, listDomainsVariables(branchId));
  QList<DomainModel> domains;
  // A malformed answer is turned into an AppException with this operation's message, so callers
  // need not know the JSON readers' error type. Errors of the query itself pass through unchanged,
  // as it is awaited outside the try. A missing or null list is no error and reads as empty.
  try {
    domains = answerList<DomainModel>(data, QStringLiteral("listDomains"));
  } catch (const json::JsonTypeError&) {
    throw AppException(kListFailed);
  }
  // The server answers one page; more than that is never shown.
  if (domains.size() > kPerPage) {
    // From 103 domains the first 100 stay, in order. The size check matters because resize would
    // pad a shorter list with default models.
    domains.resize(kPerPage);
  }
  co_return domains;
}

QCoro::Task<> DomainRepo::insertBranchDomain(qint64 branchId, QString domainName, QString idempotencyKey) {
  QJsonObject input;
  input.insert(QStringLiteral("branchId"), static_cast<double>(branchId));
  // Surrounding whitespace is removed here and in updateBranchDomain, so " shop.example " is sent
  // as "shop.example"; an empty name is not rejected.
  input.insert(QStringLiteral("domainName"), domainName.trimmed());
  if (!idempotencyKey.isEmpty()) {
    input.insert(QStringLiteral("idempotencyKey"), idempotencyKey);
  }
  const QJsonObject variables{{QStringLiteral("input"), input}};
  co_await m_graphql.mutate(kInsertBranchDomainDocument, variables);
}

QCoro::Task<> DomainRepo::updateBranchDomain(qint64 id, QString domainName) {
  QJsonObject input;
  input.insert(QStringLiteral("id"), static_cast<double>(id));
  input.insert(QStringLiteral("domainName"), domainName.trimmed());
  const QJsonObject variables{{QStringLiteral("input"), input}};
  co_await m_graphql.mutate(kUpdateBranchDomainDocument, variables);
}

QCoro::Task<> DomainRepo::deleteBranchDomain(qint64 id) {
  const QJsonObject variables{{QStringLiteral("deleteBranchDomainId"), static_cast<double>(id)}};
  co_await m_graphql.mutate(kDeleteBranchDomainDocument, variables);
}

}  // namespace velto
