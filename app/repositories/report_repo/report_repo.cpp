/*
 * Runs the four report queries and turns each outcome into a value with a failed flag. The fetch
 * methods build the variables and go through send, which checks connectivity before it passes the
 * query on; what is thrown there is caught one level up and becomes failed = true. The get methods
 * start the matching fetch and drop the flag in valueOf. Billing overview and turnover insight are
 * sent with the billing flag set, the other two without it. The repo holds only two references, so
 * both services must outlive a running task.
 */
#include "repositories/report_repo/report_repo.h"

#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/utils/app_exception.h"
#include "repositories/graphql_answer.h"

namespace velto {

const QString ReportRepo::kOrdersOverviewDocument =
    QStringLiteral(R"(query GetOrdersOverview($input: ReportInput!, $branchId: Int!) {
  getOrdersOverview(input: $input, branchId: $branchId) {
    date
    totalOrders
    avgDuration
    deliveryCount
    dineInCount
    statusBreakdown {
      count
      status
    }
  }
})");

const QString ReportRepo::kSalesOverviewDocument =
    QStringLiteral(R"(query GetSalesOverview($branchId: Int!, $input: ReportInput!) {
  getSalesOverview(branchId: $branchId, input: $input) {
    date
    totalRevenue
    salesByType {
      orderTypeId
      orderTypeName
      revenue
      orderCount
    }
  }
})");

const QString ReportRepo::kBillingOverviewDocument = QStringLiteral(
    R"(query GetBillingOverview($branchId: Int!, $fromDate: String!, $toDate: String!, $groupBy: GroupBy!) {
  getBillingOverview(branchId: $branchId, fromDate: $fromDate, toDate: $toDate, groupBy: $groupBy) {
    date
    totalRevenue
    salesByType {
      billType
      category
      revenue
      billCount
    }
  }
})");

// The year and both dates are nullable here, while the billing overview requires its dates.
// fetchTurnoverInsight still puts all three into the variables on every call.
const QString ReportRepo::kTurnoverInsightDocument = QStringLiteral(
    R"(query GetTurnoverInsight($branchId: Int!, $fiscalYear: String, $fromDate: String, $toDate: String) {
  getTurnoverInsight(branchId: $branchId, fiscalYear: $fiscalYear, fromDate: $fromDate, toDate: $toDate) {
    fiscalYear
    totalRevenue
    grossRevenue
    adjustments
    billCount
    adjustmentCount
    vatThreshold
    ebillingThreshold
    cbmsThreshold
    vatThresholdPercent
    ebillingThresholdPercent
    cbmsThresholdPercent
    warningLevel
    recommendedActions
  }
})");

// Being offline ends in an exception, not in an empty optional, so that the callers' catch blocks
// can report it as failed. An empty optional returned here therefore comes from the query itself
// and is passed on unchanged.
QCoro::Task<std::optional<QJsonObject>> ReportRepo::send(QString document, QJsonObject variables, bool billing) {
  QCoro::Task<bool> online = m_connectivity.knownOnline();
  if (!co_await std::move(online)) {
    throw AppException(QStringLiteral("No internet connection"));
  }
  QCoro::Task<std::optional<QJsonObject>> request = m_graphql.query(std::move(document), std::move(variables), billing);
  std::optional<QJsonObject> data = co_await std::move(request);
  co_return data;
}

// The shared path of the three list reports. The arguments are taken by value because they must
// live in the coroutine frame: the calling fetch method has already returned while the request is
// still running.
template <typename T>
QCoro::Task<Fetched<QList<T>>> ReportRepo::fetchList(QString document, QJsonObject variables, bool billing,
                                                     QString field) {
  try {
    QCoro::Task<std::optional<QJsonObject>> request = send(std::move(document), std::move(variables), billing);
    const std::optional<QJsonObject> data = co_await std::move(request);
    // The records are read inside the try, so an answer that makes answerRecords throw counts as
    // failed, just like a request that did not get through.
    co_return Fetched<QList<T>>{answerRecords<T>(data, field), false};
  } catch (const std::exception&) {
    // The list is empty in this case too; only the flag tells a failed report from one without
    // rows.
    co_return Fetched<QList<T>>{{}, true};
  }
}

// This is a plain function that hands on the task of fetchList. The input is turned into JSON
// before the call, so nothing refers to it after the return.
QCoro::Task<Fetched<QList<OrderOverviewModel>>> ReportRepo::fetchOrdersOverview(qint64 branchId, ReportInput input) {
  return fetchList<OrderOverviewModel>(
      kOrdersOverviewDocument,
      QJsonObject{{QStringLiteral("branchId"), branchId}, {QStringLiteral("input"), input.toJson()}}, false,
      QStringLiteral("getOrdersOverview"));
}

QCoro::Task<Fetched<QList<SalesOverviewModel>>> ReportRepo::fetchSalesOverview(qint64 branchId, ReportInput input) {
  return fetchList<SalesOverviewModel>(
      kSalesOverviewDocument,
      QJsonObject{{QStringLiteral("branchId"), branchId}, {QStringLiteral("input"), input.toJson()}}, false,
      QStringLiteral("getSalesOverview"));
}

QCoro::Task<Fetched<QList<BillingTimeSeriesInterval>>> ReportRepo::fetchBillingOverview(qint64 branchId,
                                                                                        ReportInput input) {
  // This query takes the range and the grouping as separate variables, not as one input object,
  // and groupByBillingName supplies the grouping's name for it.
  const QJsonObject variables{{QStringLiteral("branchId"), branchId},
                              {QStringLiteral("fromDate"), input.fromDate},
                              {QStringLiteral("toDate"), input.toDate},
                              {QStringLiteral("groupBy"), groupByBillingName(input.groupBy)}};
  return fetchList<BillingTimeSeriesInterval>(kBillingOverviewDocument, variables, true,
                                              QStringLiteral("getBillingOverview"));
}

// The answer is a single object and not a list, so this method does the work of fetchList itself,
// with its own try block around sending and reading.
QCoro::Task<Fetched<std::optional<TurnoverInsightModel>>> ReportRepo::fetchTurnoverInsight(qint64 branchId,
                                                                                           QString fiscalYear,
                                                                                           QString fromDate,
                                                                                           QString toDate) {
  using Answer = Fetched<std::optional<TurnoverInsightModel>>;
  try {
    const QJsonObject variables{{QStringLiteral("branchId"), branchId},
                                {QStringLiteral("fiscalYear"), fiscalYear},
                                {QStringLiteral("fromDate"), fromDate},
                                {QStringLiteral("toDate"), toDate}};
    QCoro::Task<std::optional<QJsonObject>> request = send(kTurnoverInsightDocument, variables, true);
    const std::optional<QJsonObject> data = co_await std::move(request);
    const QJsonValue entry = answerField(data, QStringLiteral("getTurnoverInsight"));
    // A missing or null field means that the report was loaded and there is no insight, so the
    // flag stays false.
    if (entry.isUndefined() || entry.isNull()) {
      co_return Answer{std::nullopt, false};
    }
    // Any other value that is not an object, such as a list or the number 5, is an unreadable
    // answer and gives no insight with failed = true.
    if (!entry.isObject()) {
      co_return Answer{std::nullopt, true};
    }
    co_return Answer{TurnoverInsightModel::fromJson(entry.toObject()), false};
  } catch (const std::exception&) {
    co_return Answer{std::nullopt, true};
  }
}

// Takes over the task, waits for it and moves the value out. After this step a failed list report
// and an empty one look the same, so callers that must tell them apart use the fetch forms.
template <typename T>
QCoro::Task<T> ReportRepo::valueOf(QCoro::Task<Fetched<T>> fetch) {
  Fetched<T> fetched = co_await std::move(fetch);
  co_return std::move(fetched.value);
}

// The fetch methods are virtual and the get methods are not: a subclass that overrides a fetch
// changes the result of its get form as well.
QCoro::Task<QList<OrderOverviewModel>> ReportRepo::getOrdersOverview(qint64 branchId, ReportInput input) {
  return valueOf(fetchOrdersOverview(branchId, std::move(input)));
}

QCoro::Task<QList<SalesOverviewModel>> ReportRepo::getSalesOverview(qint64 branchId, ReportInput input) {
  return valueOf(fetchSalesOverview(branchId, std::move(input)));
}

QCoro::Task<QList<BillingTimeSeriesInterval>> ReportRepo::getBillingOverview(qint64 branchId, ReportInput input) {
  return valueOf(fetchBillingOverview(branchId, std::move(input)));
}

QCoro::Task<std::optional<TurnoverInsightModel>> ReportRepo::getTurnoverInsight(qint64 branchId, QString fiscalYear,
                                                                                QString fromDate, QString toDate) {
  return valueOf(fetchTurnoverInsight(branchId, std::move(fiscalYear), std::move(fromDate), std::move(toDate)));
}

}  // namespace velto
