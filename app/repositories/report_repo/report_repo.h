#pragma once

#include "models/order_overview_model/order_overview_model.h"
#include "models/report_model/report_model.h"
#include "models/report_model/turnover_insight_model.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

class ConnectivityCheck;
class GraphQLService;

// A report answer with whether it could be loaded: `failed` is set when nothing was sent (offline),
// the request failed or the answer could not be read; `value` is then empty.
template <typename T>
struct Fetched {
  T value{};
  bool failed = false;
};

// The report screen's figures: four read-only queries for a branch. No operation fails: offline, a
// failed request and an unreadable answer all give an empty list (or no insight). The fetch forms
// say beside the same result whether it could be loaded, so that a failed report is not shown as an
// empty one.
class ReportRepo {
 public:
  static const QString kOrdersOverviewDocument;
  static const QString kSalesOverviewDocument;
  static const QString kBillingOverviewDocument;
  static const QString kTurnoverInsightDocument;

  ReportRepo(GraphQLService& graphql, ConnectivityCheck& connectivity)
      : m_graphql(graphql), m_connectivity(connectivity) {}
  virtual ~ReportRepo() = default;

  QCoro::Task<QList<OrderOverviewModel>> getOrdersOverview(qint64 branchId, ReportInput input);
  QCoro::Task<QList<SalesOverviewModel>> getSalesOverview(qint64 branchId, ReportInput input);
  QCoro::Task<QList<BillingTimeSeriesInterval>> getBillingOverview(qint64 branchId, ReportInput input);
  QCoro::Task<std::optional<TurnoverInsightModel>> getTurnoverInsight(qint64 branchId, QString fiscalYear,
                                                                      QString fromDate, QString toDate);

  virtual QCoro::Task<Fetched<QList<OrderOverviewModel>>> fetchOrdersOverview(qint64 branchId, ReportInput input);
  virtual QCoro::Task<Fetched<QList<SalesOverviewModel>>> fetchSalesOverview(qint64 branchId, ReportInput input);
  virtual QCoro::Task<Fetched<QList<BillingTimeSeriesInterval>>> fetchBillingOverview(qint64 branchId,
                                                                                      ReportInput input);
  virtual QCoro::Task<Fetched<std::optional<TurnoverInsightModel>>> fetchTurnoverInsight(qint64 branchId,
                                                                                         QString fiscalYear,
                                                                                         QString fromDate,
                                                                                         QString toDate);

 private:
  // The data of one query, or none when offline (nothing is sent then).
  QCoro::Task<std::optional<QJsonObject>> send(QString document, QJsonObject variables, bool billing);
  // The list answer `field` of one query, read by answerRecords; failed when offline or on any failure.
  template <typename T>
  QCoro::Task<Fetched<QList<T>>> fetchList(QString document, QJsonObject variables, bool billing, QString field);
  // The value of a fetch, whether it could be loaded or not.
  template <typename T>
  static QCoro::Task<T> valueOf(QCoro::Task<Fetched<T>> fetch);

  GraphQLService& m_graphql;
  ConnectivityCheck& m_connectivity;
};

}  // namespace velto
