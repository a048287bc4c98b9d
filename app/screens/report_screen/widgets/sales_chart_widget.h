#pragma once

#include "models/order_overview_model/order_overview_model.h"
#include "models/report_model/report_model.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace velto {

// The Sales tab: the range's revenue with its change from the first to the last interval, a line
// chart of the revenue per interval and the revenue by order type.
class SalesChartWidget : public QWidget {
  Q_OBJECT
 public:
  SalesChartWidget(QList<SalesOverviewModel> salesData, GroupBy groupBy, QWidget* parent = nullptr);

  // 10 for no intervals or no revenue, else ceil(largest × 1.2).
  static double maxY(const QList<SalesOverviewModel>& salesData);
  // The badge ("+25%") and amount text ("+Rs.500 vs first day") of the change, when there is one.
  struct Change {
    QString badge;
    QString amount;
    bool rising = true;
  };
  static std::optional<Change> change(const QList<SalesOverviewModel>& salesData);

  std::optional<int> touchedIndex() const { return m_touchedIndex; }

 private:
  QList<SalesOverviewModel> m_salesData;
  GroupBy m_groupBy;
  std::optional<int> m_touchedIndex;
  QWidget* m_chart = nullptr;
};

}  // namespace velto
