#pragma once

#include "models/order_model/order_model.h"
#include "models/property_model/property_model.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QGridLayout;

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

// One status column: a 320-wide card with its title and count, and its orders as cards.
class OrderColumn : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 320;
  static constexpr int kGap = 16;

  OrderColumn(const QString& title, const QList<OrderModel>& orders, bool showRemainingTime,
              const OpenOrderAction& open, QWidget* parent = nullptr);
  QString title() const;
  int cardCount() const { return m_cards; }

 private:
  QLabel* m_title;
  int m_cards = 0;
};

// "By Status": the status columns side by side in one horizontally scrolling row.
class OrderStatusBoard : public QWidget {
  Q_OBJECT
 public:
  explicit OrderStatusBoard(OpenOrderAction open, QWidget* parent = nullptr);

  // Rebuilds the columns (or shows the loading placeholder).
  void setOrders(const QList<OrderModel>& orders, bool showPaymentPending, bool loading);
  QScrollArea* scrollArea() const { return m_scroll; }
  QList<OrderColumn*> columns() const;

 private:
  OpenOrderAction m_open;
  QScrollArea* m_scroll;
  QWidget* m_row = nullptr;
};

// "By Tables": one card per loaded table with active orders.
class ByTableDashboardView : public QWidget {
  Q_OBJECT
 public:
  explicit ByTableDashboardView(OpenOrderAction open, QWidget* parent = nullptr);

  // `tables` none with a message shows the message (table error); none without one, a loading
  // indicator.
  void setData(const QList<OrderModel>& orders, const std::optional<QList<PropertyModel>>& tables,
               const QString& tableError, bool tablesLoading);
  QStringList shownTables() const { return m_shown; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  OpenOrderAction m_open;
  QScrollArea* m_scroll;
  QWidget* m_grid = nullptr;
  QList<QWidget*> m_cards;
  QStringList m_shown;
  int m_columns = 0;
};

}  // namespace velto
