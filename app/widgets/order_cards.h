#pragma once

#include "models/order_model/order_model.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QStringList>

class QPainter;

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

// What the full order card shows, worked out once per order; painted by the card widget and by the
// dashboard's list delegate alike.
struct OrderCardContent {
  QString title;
  QString type;
  QString status;
  OrderStatus statusValue = OrderStatus::pending;
  QString customer;
  QString remaining;
  QString tables;
  QString summary;
  QString accessibleName;
  bool showStatus = false;
  bool delayed = false;
  bool late = false;
};
OrderCardContent orderCardContent(const OrderModel& order, bool showStatusBadge, bool showRemainingTime,
                                  bool showDelayBadge);
void paintOrderCard(QPainter& painter, const QRect& rect, const OrderCardContent& card, bool focused, bool down);

// What the by-table view's compact card shows.
struct MinimalCardContent {
  QString header;
  QString age;
  QStringList items;
  QStringList quantities;
  QString more;
  QString dishes;
  QString price;
  QString accessibleName;
};
MinimalCardContent minimalCardContent(const OrderModel& order, const QDateTime& nowUtc);
void paintMinimalCard(QPainter& painter, const QRect& rect, const MinimalCardContent& card, bool focused, bool down);

// The history's order card: a painted, focusable button (Enter/Space open it).
class OrderCard : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kHeight = 104;

  OrderCard(OrderModel order, bool showStatusBadge, bool showRemainingTime, bool showDelayBadge,
            QWidget* parent = nullptr);

  const OrderModel& order() const { return m_order; }
  bool isDelayed() const { return m_content.delayed; }
  // The texts as drawn (for tests and the accessible name).
  QString remainingText() const { return m_content.remaining; }
  QString tablesLine() const { return m_content.tables; }
  QString summaryLine() const { return m_content.summary; }

  QSize sizeHint() const override { return {300, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OrderModel m_order;
  OrderCardContent m_content;
};

// The by-table view's compact card, 160 high.
class MinimalOrderCard : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kHeight = 160;

  explicit MinimalOrderCard(OrderModel order, QWidget* parent = nullptr);

  const OrderModel& order() const { return m_order; }
  QString ageText() const { return m_content.age; }
  QStringList itemLines() const { return m_content.items; }
  QString moreText() const { return m_content.more; }
  QString dishesText() const { return m_content.dishes; }
  QString priceText() const { return m_content.price; }

  QSize sizeHint() const override { return {260, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OrderModel m_order;
  MinimalCardContent m_content;
};

}  // namespace velto
