/*
 * Lists sales returns and creates them through the billing endpoint. The list reuses the general
 * bills query and narrows it by its filter, while creation has a mutation of its own; errors from
 * either go on to the caller.
 */
#include "repositories/sales_return_repo/sales_return_repo.h"

#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/graphql_answer.h"

namespace velto {

// GraphQL needs a fragment's definition in the same document as its use, so the bill fragment is
// appended to the mutation.
const QString SalesReturnRepo::kCreateSalesReturnDocument =
    QStringLiteral(R"(mutation CreateSalesReturn($input: CreateSalesReturnInput!) {
  createSalesReturn(input: $input) {
    ...BillFields
  }
}
)") +
    BillingRepo::kBillFieldsFragment;

QCoro::Task<QList<BillSummaryModel>> SalesReturnRepo::getSalesReturns(qint64 branchId, GetBillsInput input) {
  GetBillsInput filter = input;
  // Set on a copy, replacing any adjustment type the caller chose.
  filter.adjustmentType = QStringLiteral("sales_return");
  // A double holds whole numbers exactly up to 2^53, which bounds the branch ids.
  const QJsonObject variables{
      {QStringLiteral("branchId"), static_cast<double>(branchId)},
      {QStringLiteral("input"), filter.toJson()},
  };
  const std::optional<QJsonObject> data = co_await m_graphql.query(BillingRepo::kGetBillsDocument, variables, true);
  co_return json::readList<BillSummaryModel>(answerField(data, QStringLiteral("getBills")), QStringLiteral("getBills"));
}

QCoro::Task<BillModel> SalesReturnRepo::createSalesReturn(CreateSalesReturnInput input) {
  const QJsonObject variables{{QStringLiteral("input"), input.toJson()}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kCreateSalesReturnDocument, variables, true);
  co_return answerValue<BillModel>(data, QStringLiteral("createSalesReturn"), kCreateFailed);
}

}  // namespace velto
