#pragma once

#include "models/order_model/order_model.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>

namespace velto {

// Colours of the status badge and of the order-type badge.
struct BadgeColors {
  QColor text;
  QColor background;
};
BadgeColors statusBadgeColors(OrderStatus status);
BadgeColors orderTypeBadgeColors(const QString& typeName);
// The order type's name as stored, or "Unknown".
QString orderTypeName(const OrderModel& order);
// The booked tables' names joined with ", " (empty without tables).
QString bookedTableNames(const OrderModel& order);
qint64 itemQuantity(const OrderModel& order);
// The age text of the compact card: "5 mins ago", "1.5 hrs ago", "2 days ago".
QString orderAgeText(const QDateTime& createdUtc, const QDateTime& now);

// The dashboard's and the history's order card: a painted, focusable button (Enter/Space open it).
class OrderCard : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kHeight = 104;

  OrderCard(OrderModel order, bool showStatusBadge, bool showRemainingTime, bool showDelayBadge,
            QWidget* parent = nullptr);

  const OrderModel& order() const { return m_order; }
  bool isDelayed() const { return m_delayed; }
  // The texts as drawn (for tests and the accessible name).
  QString remainingText() const { return m_remaining; }
  QString tablesLine() const { return m_tables; }
  QString summaryLine() const { return m_summary; }

  QSize sizeHint() const override { return {300, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OrderModel m_order;
  bool m_showStatus;
  bool m_delayed = false;
  bool m_late = false;
  QString m_title;
  QString m_customer;
  QString m_remaining;
  QString m_tables;
  QString m_summary;
};

// The by-table view's compact card, 160 high.
class MinimalOrderCard : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kHeight = 160;

  explicit MinimalOrderCard(OrderModel order, QWidget* parent = nullptr);

  const OrderModel& order() const { return m_order; }
  QString ageText() const { return m_age; }
  QStringList itemLines() const { return m_items; }
  QString moreText() const { return m_more; }
  QString dishesText() const { return m_dishes; }
  QString priceText() const { return m_price; }

  QSize sizeHint() const override { return {260, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OrderModel m_order;
  QString m_header;
  QString m_age;
  QStringList m_items;
  QStringList m_quantities;
  QString m_more;
  QString m_dishes;
  QString m_price;
};

}  // namespace velto
