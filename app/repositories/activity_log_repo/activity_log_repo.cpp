/*
 * Reads a branch's activity log with one GraphQL query, sent only after the connectivity check
 * says the terminal is online, and decodes the answer into entries. The failures it catches, the
 * offline one included, leave as one AppException with a common prefix.
 */
#include "repositories/activity_log_repo/activity_log_repo.h"

#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/error_handler.h"
#include "repositories/graphql_answer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velto {

// description, entityId and entityType stay comment lines: they are not asked for.
const QString ActivityLogRepo::kBranchActivityLogDocument =
    QStringLiteral(R"(query GetBranchActivityLog($branchId: Int!, $fiscalYear: String!) {
  getBranchActivityLog(branchId: $branchId, fiscalYear: $fiscalYear) {
    id
    action
    billId
    branchId
    userId
    userDisplayName
    # description
    # entityId
    # entityType
    reason
    deviceId
    invoiceNumber
    invoiceFormat
    grandTotal
    createdAt
  }
})");

QCoro::Task<QList<BillAuditEntry>> ActivityLogRepo::getBranchActivityLog(qint64 branchId, QString fiscalYear,
                                                                         bool useBillingUrl) {
  // Carries the text out of the handlers, so that the one throw at the end adds the prefix for
  // both. The success path leaves by co_return inside the try and never gets there.
  QString failure;
  try {
    QCoro::Task<bool> online = m_connectivity.knownOnline();
    if (!co_await std::move(online)) {
      // Thrown inside the try on purpose of the prefix: the caller reads "Failed to fetch activity
      // log: No internet connection".
      throw AppException(QStringLiteral("No internet connection"));
    }
    QCoro::Task<std::optional<QJsonObject>> request = m_graphql.query(
        kBranchActivityLogDocument,
        QJsonObject{{QStringLiteral("branchId"), branchId}, {QStringLiteral("fiscalYear"), fiscalYear}}, useBillingUrl);
    const std::optional<QJsonObject> data = co_await std::move(request);
    co_return answerRecords<BillAuditEntry>(data, QStringLiteral("getBranchActivityLog"));
  } catch (const AppException& error) {
    failure = error.message();
  } catch (const std::exception& error) {
    failure = ErrorHandler::describe(error);
  }
  throw AppException(kFailurePrefix + failure);
}

}  // namespace velto
