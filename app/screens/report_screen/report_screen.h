#pragma once

#include "blocs/report_bloc/report_state.h"
#include "models/order_overview_model/order_overview_model.h"
#include "models/report_model/report_model.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace velto {

class BranchBillingProfileBloc;
class BranchBloc;
class ListPage;
class ReportBloc;
struct AppContext;

// The report screen: five date presets, the sales revenue and completed orders of the range, and the
// Sales, Orders and (behind the remote flag) Billing Insight tabs.
class ReportScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Reports");
  static inline const QString kNoData = QStringLiteral("No data for this range");
  static inline const QString kNotLoaded = QStringLiteral("The report could not be loaded");

  explicit ReportScreen(AppContext& context, QWidget* parent = nullptr);

  // The request's range for a preset at `now` (local time): the start at local midnight of now's day
  // less N × 24 h, both written as local wall-clock time with "Z" appended.
  static ReportInput reportInput(GroupBy preset, const QDateTime& now);
  // Each interval with only its completed orders, dine-in and delivery scaled to match.
  static QList<OrderOverviewModel> completedOrders(const QList<OrderOverviewModel>& intervals);
  // "Rs. 1,334.50".
  static QString revenueText(double rupees);

  GroupBy selectedPreset() const { return m_preset; }
  void selectPreset(GroupBy preset);
  QTabBar* tabBar() const { return m_tabs; }
  // Whether the billing insight tab is shown (the remote flag); tests set it.
  void setInsightEnabled(std::function<bool()> enabled);

  void fetchReports();

 private:
  void onState();
  void render();
  void rebuildTabs();
  void showTab(int index);

  AppContext& m_context;
  ReportBloc& m_bloc;
  BranchBloc& m_branches;
  BranchBillingProfileBloc& m_profiles;
  std::function<bool()> m_insightEnabled;
  GroupBy m_preset = GroupBy::today;
  double m_revenueTotal = 0;
  qint64 m_completedTotal = 0;
  // Nothing of the range could be read: the tiles say so instead of totals of zero.
  bool m_totalsUnknown = false;
  QList<QPushButton*> m_chips;
  QLabel* m_revenue = nullptr;
  QLabel* m_orders = nullptr;
  QTabBar* m_tabs = nullptr;
  ListPage* m_content = nullptr;
  QWidget* m_tabPage = nullptr;
  QVBoxLayout* m_tabLayout = nullptr;
  QLabel* m_partialNote = nullptr;
  QWidget* m_tabView = nullptr;
  ReportState m_shown;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
};

}  // namespace velto
