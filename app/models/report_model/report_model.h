#pragma once

#include "core/json/record.h"
#include "models/order_overview_model/order_overview_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

namespace velto {

// The date preset of a report, in chip order.
enum class GroupBy { today, lastWeek, lastMonth, lastQuarter, lastYear };

inline constexpr std::array<GroupBy, 5> kAllGroupBy = {GroupBy::today, GroupBy::lastWeek, GroupBy::lastMonth,
                                                       GroupBy::lastQuarter, GroupBy::lastYear};

// "today", "lastWeek", ...: the name in ReportInput.
QString groupByWireName(GroupBy value);
// "DAY", "WEEK", "MONTH", "QUARTER", "YEAR": the grouping of the billing overview.
QString groupByBillingName(GroupBy value);
// "Today", "Last Week", ...: the chip's label.
QString groupByLabel(GroupBy value);
// Days back to the local midnight the range starts at: 0, 7, 30, 90, 365.
int groupByDaysBack(GroupBy value);
// "GroupBy.lastWeek".
QString toString(GroupBy value);

// The range and preset of one report request.
struct ReportInput {
  QString fromDate;
  QString toDate;
  GroupBy groupBy = GroupBy::today;

  // {"fromDate", "toDate", "groupBy": the wire name}.
  VELTO_WRITTEN_RECORD(ReportInput);
};

// One bill type's share of a billing interval.
struct BillingSalesByType {
  QString billType;
  QString category;
  double revenue = 0;
  qint64 billCount = 0;

  VELTO_RECORD(BillingSalesByType);
};

// One interval of the billing overview (billed sales).
struct BillingTimeSeriesInterval {
  QString date;
  double totalRevenue = 0;
  QList<BillingSalesByType> salesByType;

  VELTO_RECORD(BillingTimeSeriesInterval);

  // The interval as a sales interval: each bill type becomes an order type with id 0, named after
  // its bill type or, when that is empty, its category.
  SalesOverviewModel toSalesOverview() const;
};

// The sort key year × 10000 + month × 100 + day of an interval label ("2024-05-13", "2024-05",
// "2024-05 13-19", an ISO date-time); 0 when none can be read.
qint64 getSortableDate(const QString& label);

}  // namespace velto
