#pragma once

#include "core/utils/await_guard.h"
#include "models/order_model/order_model.h"
#include "widgets/custom_date_bottom_sheet.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

struct AppContext;
class BranchBloc;
class ListPage;
class OrderHistoryBloc;
class ProductSetupBloc;
class SilentLoadingBar;

// "/order-history": the current branch's orders of a date range (this week by default), grouped by
// day, narrowed on the device by a search text and by order types.
class OrderHistoryScreen : public QWidget {
  Q_OBJECT
 public:
  explicit OrderHistoryScreen(AppContext& context, QWidget* parent = nullptr);

  // Monday 00:00:00 of the week of `now` to the end of `now`'s day, local time.
  static DateRange thisWeek(const QDateTime& now);
  // Orders kept by the search (customer name or id) and the chosen order types.
  static QList<OrderModel> filterOrders(const QList<OrderModel>& orders, const QString& query,
                                        const QList<qint64>& typeIds);
  // "MMM d, yyyy" groups in the order of their first order.
  static QList<QPair<QString, QList<OrderModel>>> groupByDate(const QList<OrderModel>& orders);

  std::optional<DateRange> range() const { return m_range; }
  void setRange(std::optional<DateRange> range);
  void setTypeFilter(QList<qint64> ids);
  QLineEdit* searchField() const { return m_search; }
  QString typeLabel() const;
  QStringList shownGroups() const { return m_groups; }
  int shownCards() const { return m_cards; }
  void fetch();

 private:
  void render();
  // Asks for the next page when the list is scrolled to its end (or does not fill the view).
  void loadMoreAtEnd();
  QCoro::Task<> pickTypes();
  QCoro::Task<> pickDates();
  QCoro::Task<> openOrder(OrderModel order);

  AppContext& m_context;
  QPointer<BranchBloc> m_branches;
  QPointer<OrderHistoryBloc> m_history;
  QPointer<ProductSetupBloc> m_setup;
  std::optional<DateRange> m_range;
  QList<qint64> m_types;
  QLineEdit* m_search;
  QPushButton* m_typeBox;
  QPushButton* m_dateBox;
  SilentLoadingBar* m_loadingBar;
  ListPage* m_page;
  QStringList m_groups;
  int m_cards = 0;
  // The orders shown in their order and the list's closing "more" line.
  QList<qint64> m_shownIds;
  QPointer<QLabel> m_more;
  // The number of orders held when the list last asked for a page by itself: a page that failed
  // is asked for again only when the user scrolls.
  qsizetype m_autoLoadedAt = -1;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
