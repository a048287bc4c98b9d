#pragma once

#include "models/order_model/order_model.h"
#include "models/property_model/property_model.h"

#include "widgets/order_cards.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QListView>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QGridLayout;
class QStackedWidget;

namespace velto {

using OpenOrderAction = std::function<void(const OrderModel&)>;

// The dashboard's filtering: search text (customer name, id, phone, booked table names), order
// types, and tables (by the names of the chosen loaded tables; `tables` is none while the branch's
// tables are not loaded, and then the table filter is not applied).
QList<OrderModel> filterDashboardOrders(const QList<OrderModel>& orders, const QString& search,
                                        const QList<qint64>& orderTypeIds, const QList<qint64>& tableIds,
                                        const std::optional<QList<PropertyModel>>& tables);

// The red strip shown while offline, also telling how many offline orders could not be sent.
class ConnectivityBanner : public QWidget {
  Q_OBJECT
 public:
  explicit ConnectivityBanner(QWidget* parent = nullptr);
  void setState(bool online, int failedRows);
  QString text() const;

 private:
  QLabel* m_label;
  QLabel* m_failed;
};

// The orders of one list of cards. A card's texts are worked out when its row is first drawn or
// read (by the delegate or an assistive tool), so a long list costs little until it is scrolled.
class OrderCardListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum class Kind { full, minimal };

  OrderCardListModel(Kind kind, bool showRemainingTime, QObject* parent = nullptr);

  Kind kind() const { return m_kind; }
  void setOrders(QList<OrderModel> orders);
  const QList<OrderModel>& orders() const { return m_orders; }
  const OrderModel& order(int row) const { return m_orders.at(row); }
  const OrderCardContent& fullContent(int row) const;
  const MinimalCardContent& minimalContent(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  Kind m_kind;
  bool m_showRemainingTime;
  QList<OrderModel> m_orders;
  mutable QList<std::optional<OrderCardContent>> m_full;
  mutable QList<std::optional<MinimalCardContent>> m_minimal;
  QDateTime m_now;
};

// A scrolling list of painted order cards. Arrow keys move between the cards, Enter, Return or
// Space open the current one, a click opens the clicked one.
class OrderCardList : public QListView {
  Q_OBJECT
 public:
  OrderCardList(OrderCardListModel::Kind kind, bool showRemainingTime, OpenOrderAction open, QWidget* parent = nullptr);

  OrderCardListModel* cards() const { return m_model; }
  // The card of `row` as shown now, for tests and pictures.
  QRect cardRect(int row) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  OrderCardListModel* m_model;
  OpenOrderAction m_open;
};

// One status column: a card (kWidth wide, or as the board fits it) with its title and count, and its
// orders as a card list.
class OrderColumn : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 320;
  static constexpr int kGap = 16;

  OrderColumn(QString title, bool showRemainingTime, const OpenOrderAction& open, QWidget* parent = nullptr);
  void setOrders(const QList<OrderModel>& orders);
  QString title() const;
  int cardCount() const;
  OrderCardList* list() const { return m_list; }
  // The text shown while the column has no orders (it takes Tab, so the column can be reached).
  QLabel* emptyText() const { return m_empty; }

 private:
  QString m_name;
  QLabel* m_title;
  QLabel* m_empty;
  QStackedWidget* m_body;
  OrderCardList* m_list;
};

// "By Status": the status columns side by side in one horizontally scrolling row. Only whole
// columns are shown: when the row is wider than the board, the columns share the board's width
// (each at least kMinWidth) and the row scrolls a column at a time; the keyboard's column (a card
// list, or the text of an empty column, both reached by Tab) is always wholly in view.
class OrderStatusBoard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 300;

  explicit OrderStatusBoard(OpenOrderAction open, QWidget* parent = nullptr);
  ~OrderStatusBoard() override;

  // Fills the columns (built again only when the pending columns are shown or hidden), or shows
  // the loading placeholder.
  void setOrders(const QList<OrderModel>& orders, bool showPaymentPending, bool loading);
  QScrollArea* scrollArea() const { return m_scroll; }
  QList<OrderColumn*> columns() const { return m_columns; }
  // The width every column has now, and how many of them are in view at once.
  int columnWidth() const { return m_columnWidth; }
  int visibleColumns() const { return m_visibleColumns; }
  // Scrolls the row so that column `index` is the first one in view (as far as the row goes).
  void scrollToColumn(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildColumns(bool showPaymentPending);
  void showPlaceholder(bool showPaymentPending);
  void fitColumns();
  void showFocused(QWidget* focused);

  OpenOrderAction m_open;
  QScrollArea* m_scroll;
  QList<OrderColumn*> m_columns;
  QList<QWidget*> m_shown;  // the columns or their placeholders, left to right
  std::optional<bool> m_builtWithPending;
  int m_columnWidth;
  int m_visibleColumns = 0;
  QMetaObject::Connection m_focusWatch;
};

class ListPage;
class TableDashboardCard;

// "By Tables": one card per loaded table with active orders. The cards are kept by table id and
// updated in place when the data changes; a card's contents (its title, order list and counts) are
// built only when it first comes near the visible part of the grid or takes the keyboard focus.
class ByTableDashboardView : public QWidget {
  Q_OBJECT
 public:
  explicit ByTableDashboardView(OpenOrderAction open, QWidget* parent = nullptr);
  ~ByTableDashboardView() override;

  // `tables` none with a message shows the message (table error); none without one, a loading
  // indicator.
  void setData(const QList<OrderModel>& orders, const std::optional<QList<PropertyModel>>& tables,
               const QString& tableError, bool tablesLoading);
  QStringList shownTables() const;
  // The card list of each shown table, in the order shown (building the cards not built yet).
  QList<OrderCardList*> lists();
  // How many of the shown cards have their contents built.
  int builtCards() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void relayout();
  void buildVisible();
  void restoreTabOrder();

  struct Input {
    QList<OrderModel> orders;
    std::optional<QList<PropertyModel>> tables;
    QString tableError;
    bool tablesLoading = false;
    bool operator==(const Input&) const = default;
  };

  OpenOrderAction m_open;
  std::optional<Input> m_input;
  QScrollArea* m_scroll;
  ListPage* m_page;  // the tables' spinner, failure, empty notice or grid
  QWidget* m_grid;
  QGridLayout* m_gridLayout;
  QHash<qint64, TableDashboardCard*> m_cards;  // every shown table's card, by table id
  QList<TableDashboardCard*> m_order;          // the shown cards, in the order shown
  int m_columns = 0;
  int m_cellHeight = 0;
  int m_spacing = 0;
};

}  // namespace velto
