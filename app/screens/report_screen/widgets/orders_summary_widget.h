#pragma once

#include "models/order_overview_model/order_overview_model.h"
#include "models/report_model/report_model.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace velto {

// The Orders tab: the completed orders of the range with the change between the last two intervals,
// the average order duration, a stacked bar chart of the orders per interval (dine-in and the rest)
// and the dine-in and delivery counts.
class OrdersSummaryWidget : public QWidget {
  Q_OBJECT
 public:
  OrdersSummaryWidget(QList<OrderOverviewModel> ordersData, GroupBy groupBy, QWidget* parent = nullptr);

  static double maxY(const QList<OrderOverviewModel>& ordersData);
  // The average duration in seconds, weighted by each interval's orders.
  static double averageDuration(const QList<OrderOverviewModel>& ordersData);
  struct Change {
    QString badge;
    QString text;
    bool rising = true;
  };
  static std::optional<Change> change(const QList<OrderOverviewModel>& ordersData);

 private:
  QList<OrderOverviewModel> m_ordersData;
  GroupBy m_groupBy;
  std::optional<int> m_touchedIndex;
  QWidget* m_chart = nullptr;
};

}  // namespace velto
