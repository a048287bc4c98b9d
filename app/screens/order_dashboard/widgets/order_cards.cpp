/*
 * Works out the texts and colours of the two order cards and paints them. Both constructors turn
 * an order into finished strings once, and the paint events only measure, shorten and place those
 * strings. Ages, remaining times and delay marks therefore show the moment the card was built, and
 * a new card is needed to bring them up to date. The free helpers hold no state and give the badge
 * colours, names, quantities and ages that the constructors and paint events use.
 */
#include "screens/order_dashboard/widgets/order_cards.h"

#include "core/themes/app_theme.h"
#include "core/utils/time_helper.h"
#include "repositories/order_repo/mappers/order_mapper.h"
#include "widgets/accessibility.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velto {

namespace {

const QColor kDelayRed(0xB0, 0x00, 0x20);
const QColor kDarkText(0x20, 0x21, 0x24);
const QColor kGreyText(0x5F, 0x63, 0x68);
const QColor kCardBorder(0xE0, 0xE0, 0xE0);

// Draws a rounded badge at (x, y) and gives its width.
int drawBadge(QPainter& painter, int x, int y, const QString& text, const BadgeColors& colors) {
  QFont font = AppTheme::font(9, QFont::DemiBold);
  const QFontMetrics metrics(font);
  // The centred text gets 7 pixels of room on each side: a text 40 wide gives a badge 54 wide. The
  // radius of 9 is half the height of 18, which makes the ends round.
  const int width = metrics.horizontalAdvance(text) + 14;
  const QRect box(x, y, width, 18);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colors.background);
  painter.drawRoundedRect(box, 9, 9);
  painter.setFont(font);
  painter.setPen(colors.text);
  painter.drawText(box, Qt::AlignCenter, text);
  // The caller adds this width to place the next badge. The painter keeps the badge's font, pen
  // and brush, so callers must set their own again before drawing more.
  return width;
}

// Cuts the fraction off instead of rounding, so 249.99 gives "249". Going through qint64 also
// keeps large totals out of exponent notation.
QString wholeRupees(double value) { return QString::number(static_cast<qint64>(std::trunc(value))); }

void paintCardFrame(QPainter& painter, const QRectF& rect, const QColor& border, bool focused, bool down) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(border, 1));
  painter.setBrush(down ? QColor(0xF5, 0xF3, 0xFF) : QColor(Qt::white));
  // A pen 1 wide is centred on the outline, so the half-pixel inset keeps the whole stroke inside
  // the rectangle and on one row of pixels.
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  if (focused) {
    // Painted last so that the ring lies over the border and the fill.
    a11y::paintFocusRing(painter, rect, 10);
  }
}

}  // namespace

BadgeColors statusBadgeColors(OrderStatus status) {
  switch (status) {
    case OrderStatus::cancelled:
      return {QColor(0xC6, 0x28, 0x28), QColor(0xFF, 0xEB, 0xEE)};
    case OrderStatus::pending:
    case OrderStatus::paymentPending:
      return {QColor(0xF5, 0x7F, 0x17), QColor(0xFF, 0xF8, 0xE1)};
    case OrderStatus::confirmed:
    case OrderStatus::inProgress:
      return {QColor(0x00, 0x79, 0x6B), QColor(0xE0, 0xF2, 0xF1)};
    // Completed shares the green below with any value outside the enum. The switch has no default,
    // so compilers that check switches can point out a newly added status.
    case OrderStatus::completed:
      break;
  }
  return {QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9)};
}

BadgeColors orderTypeBadgeColors(const QString& typeName) {
  // Case and hyphens are evened out before comparing, so "Dine-In" and "dine in" get the same
  // colours. A name that matches none of the three, including the "Unknown" of orderTypeName, ends
  // up grey.
  const QString normal = typeName.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
  if (normal == QStringLiteral("dine in")) {
    return {QColor(0x4B, 0x3A, 0x9B), AppTheme::withOpacity(AppTheme::primary, 0.15)};
  }
  if (normal == QStringLiteral("delivery")) {
    return {QColor(0x00, 0x79, 0x6B), QColor(0xE0, 0xF2, 0xF1)};
  }
  if (normal == QStringLiteral("pickup")) {
    return {QColor(0x00, 0x60, 0x64), QColor(0xE0, 0xF7, 0xFA)};
  }
  return {kGreyText, QColor(0xF1, 0xF3, 0xF4)};
}

QString orderTypeName(const OrderModel& order) {
  return order.orderType ? order.orderType->name : QStringLiteral("Unknown");
}

QString bookedTableNames(const OrderModel& order) {
  QStringList names;
  // The booking and its table list can each be absent. Either case leaves the result empty, and
  // OrderCard then adds no table text.
  if (order.bookingDetails && order.bookingDetails->bookedProperties) {
    for (const OrderBookedProperty& property : *order.bookingDetails->bookedProperties) {
      names << property.name;
    }
  }
  return names.join(QStringLiteral(", "));
}

// Adds up quantities, not lines: two lines of 2 and 3 give 5. An order without an item list gives
// 0.
qint64 itemQuantity(const OrderModel& order) {
  qint64 sum = 0;
  if (order.items) {
    for (const OrderExtendedItem& item : *order.items) {
      sum += item.quantity;
    }
  }
  return sum;
}

QString orderAgeText(const QDateTime& createdUtc, const QDateTime& now) {
  if (!createdUtc.isValid() || !now.isValid()) {
    return {};
  }
  // All units are whole and cut down from the same seconds: 59 seconds is 0 minutes, and 5400
  // seconds is 90 minutes, 1 hour and 0 days.
  const qint64 seconds = createdUtc.secsTo(now);
  const qint64 minutes = seconds / 60;
  const qint64 hours = seconds / 3600;
  const qint64 days = seconds / 86400;
  if (days < 1 && hours < 1) {
    return QString::number(minutes) + QStringLiteral(" mins ago");
  }
  if (days < 1) {
    // Hours are worked out from the minutes to keep one decimal: 90 minutes gives "1.5", while 120
    // gives "2.0", which loses its ".0" and reads "2 hrs ago".
    QString text = QString::number(static_cast<double>(minutes) / 60.0, 'f', 1);
    text.remove(QStringLiteral(".0"));
    return text + QStringLiteral(" hrs ago");
  }
  return QString::number(days) + QStringLiteral(" days ago");
}

OrderCard::OrderCard(OrderModel order, bool showStatusBadge, bool showRemainingTime, bool showDelayBadge,
                     QWidget* parent)
    : QAbstractButton(parent), m_order(std::move(order)), m_showStatus(showStatusBadge) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  setMinimumWidth(240);
  // A finished or cancelled order shows neither a delay nor a remaining time, whatever the caller
  // asked for.
  const bool closed = m_order.status == OrderStatus::completed || m_order.status == OrderStatus::cancelled;
  const std::optional<OrderMapper::Duration> remaining = OrderMapper::remainingTimeOf(m_order);
  const DelayStatus delay = OrderMapper::computeDelayStatus(remaining);
  m_delayed = showDelayBadge && !closed && delay == DelayStatus::delayed;
  if (showRemainingTime && !closed && remaining) {
    m_remaining = TimeHelper::formatRemainingTime(*remaining);
    // A negative remainder means the time has run out. It does not depend on showDelayBadge, so
    // the time can be red on a card without the badge.
    m_late = remaining->count() < 0;
  }
  m_title = QStringLiteral("Order-") + QString::number(m_order.id);
  m_customer = m_order.customerName.value_or(QStringLiteral("Customer"));
  const QString tables = bookedTableNames(m_order);
  if (!tables.isEmpty()) {
    // The word is added once for the whole list, and only if no name already contains it: "T1, T2"
    // becomes "Table T1, T2", while "Table 4" stays as it is.
    m_tables = tables.toLower().contains(QStringLiteral("table")) ? tables : QStringLiteral("Table ") + tables;
  }
  const QDateTime local = OrderMapper::parseDateTimeUtc(m_order.createdAt).toLocalTime();
  // Quantities 2 and 1 with a total of 450.75, ordered at 13:05 local time, give "3 items • Rs.
  // 450 1:05 PM". The fixed English locale keeps AM and PM the same on every system.
  m_summary = QString::number(itemQuantity(m_order)) + QStringLiteral(" items • Rs. ") +
              wholeRupees(m_order.totalPrice) + QStringLiteral(" ") +
              QLocale(QLocale::English, QLocale::UnitedStates).toString(local.time(), QStringLiteral("h:mm AP"));
  a11y::describe(this, QAccessible::Button);
  a11y::activateOnEnter(this);
  // The texts are painted, not held by child widgets or the button's own text, so assistive tools
  // learn them from this name. A text added to the painting has to be added here as well.
  QStringList name{m_title, orderTypeName(m_order), orderStatusLabel(m_order.status), m_customer};
  if (m_delayed) {
    name << QStringLiteral("Delayed");
  }
  if (!m_remaining.isEmpty()) {
    name << m_remaining;
  }
  if (!m_tables.isEmpty()) {
    name << m_tables;
  }
  name << m_summary;
  setAccessibleName(name.join(QStringLiteral(", ")));
  setToolTip(QStringLiteral("View ") + m_title);
}

void OrderCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A delayed card's frame starts 8 lower, so the badge, 16 high and drawn at the top edge, sits
  // half above the border. The three text lines follow the frame and still end within kHeight: 18
  // + 26 + 24 + 20 = 88 of 104.
  const QRectF frame = QRectF(rect()).adjusted(0, m_delayed ? 8 : 0, 0, 0);
  paintCardFrame(painter, frame, m_delayed ? AppTheme::withOpacity(kDelayRed, 0.2) : kCardBorder, hasFocus(), isDown());
  const int left = 12;
  const int right = width() - 12;
  int top = static_cast<int>(frame.top()) + 10;
  // First line: title, badges, "View".
  painter.setFont(AppTheme::font(14, QFont::Bold));
  painter.setPen(kDarkText);
  const QFontMetrics titleMetrics(painter.font());
  painter.drawText(QRect(left, top, titleMetrics.horizontalAdvance(m_title) + 2, 20), Qt::AlignVCenter, m_title);
  int x = left + titleMetrics.horizontalAdvance(m_title) + 8;
  const QString type = orderTypeName(m_order);
  // The badge is 18 high in a line of 20, so it starts 1 lower to be centred.
  x += drawBadge(painter, x, top + 1, type, orderTypeBadgeColors(type)) + 6;
  if (m_showStatus) {
    drawBadge(painter, x, top + 1, orderStatusLabel(m_order.status), statusBadgeColors(m_order.status));
  }
  QFont view = AppTheme::font(13, QFont::Bold);
  view.setUnderline(true);
  painter.setFont(view);
  painter.setPen(AppTheme::primary);
  painter.drawText(QRect(right - 40, top, 40, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("View"));
  top += 26;
  // Second line: customer, remaining time.
  painter.setFont(AppTheme::font(13));
  painter.setPen(kDarkText);
  int remainingWidth = 0;
  if (!m_remaining.isEmpty()) {
    QFont bold = AppTheme::font(12, QFont::Bold);
    // Measured in the bold font it is drawn with, before the customer is drawn, because the name
    // gets what is left. On a card 300 wide with 60 taken here, the name has 288 - 12 - 60 - 8 =
    // 208.
    remainingWidth = QFontMetrics(bold).horizontalAdvance(m_remaining) + 4;
  }
  const QFontMetrics body(painter.font());
  painter.drawText(QRect(left, top, right - left - remainingWidth - 8, 20), Qt::AlignVCenter,
                   body.elidedText(m_customer, Qt::ElideRight, right - left - remainingWidth - 8));
  if (!m_remaining.isEmpty()) {
    painter.setFont(AppTheme::font(12, QFont::Bold));
    painter.setPen(m_late ? kDelayRed : kDarkText);
    painter.drawText(QRect(right - remainingWidth, top, remainingWidth, 20), Qt::AlignRight | Qt::AlignVCenter,
                     m_remaining);
  }
  top += 24;
  // Third line: tables, items, price, time.
  painter.setFont(AppTheme::font(12));
  painter.setPen(kGreyText);
  const QFontMetrics small(painter.font());
  const int summaryWidth = small.horizontalAdvance(m_summary) + 4;
  // The summary keeps its full width and the table names are shortened to the rest. The lower
  // limit of 0 stops a long summary from giving a negative width.
  const int tableWidth = std::max(0, right - left - summaryWidth - 8);
  painter.drawText(QRect(left, top, tableWidth, 20), Qt::AlignVCenter,
                   small.elidedText(m_tables, Qt::ElideRight, tableWidth));
  painter.drawText(QRect(right - summaryWidth, top, summaryWidth, 20), Qt::AlignRight | Qt::AlignVCenter, m_summary);
  // Drawn after the frame so that the badge covers the border running behind it.
  if (m_delayed) {
    QFont font = AppTheme::font(9, QFont::Bold);
    painter.setFont(font);
    const QString text = QStringLiteral("DELAYED");
    const QRect badge(12, 0, QFontMetrics(font).horizontalAdvance(text) + 14, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDelayRed);
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
  }
}

MinimalOrderCard::MinimalOrderCard(OrderModel order, QWidget* parent)
    : QAbstractButton(parent), m_order(std::move(order)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  m_header = orderTypeName(m_order) + QStringLiteral(" • ") + orderStatusLabel(m_order.status);
  m_age = orderAgeText(OrderMapper::parseDateTimeUtc(m_order.createdAt), QDateTime::currentDateTimeUtc());
  const QList<OrderExtendedItem> items = m_order.items.value_or(QList<OrderExtendedItem>{});
  // At most three lines fit between the header and the footer.
  for (int i = 0; i < items.size() && i < 3; ++i) {
    const OrderExtendedItem& item = items[i];
    QString name = QStringLiteral("Unknown Item");
    if (item.productDetails) {
      // The variant's name comes first. A missing variant, or one without a name, falls back to
      // the pricing's name, and then to "Unknown Item".
      if (item.productDetails->variant && item.productDetails->variant->name) {
        name = *item.productDetails->variant->name;
      } else if (item.productDetails->pricing && item.productDetails->pricing->name) {
        name = *item.productDetails->pricing->name;
      }
    }
    // The two lists grow together, since the paint event reads both with the same index.
    m_items << name;
    m_quantities << QString::number(item.quantity);
  }
  if (items.size() > 3) {
    // Counts the lines left out, not their quantities: five lines give "... 2 more items", while
    // the dishes text below adds up the quantities of all five.
    m_more = QStringLiteral("... ") + QString::number(items.size() - 3) + QStringLiteral(" more items");
  }
  m_dishes = QStringLiteral("Dishes: ") + QString::number(itemQuantity(m_order));
  m_price = QStringLiteral("Rs ") + wholeRupees(m_order.totalPrice);
  a11y::describe(this, QAccessible::Button);
  a11y::activateOnEnter(this);
  setAccessibleName(QStringLiteral("Order-") + QString::number(m_order.id) + QStringLiteral(", ") + m_header +
                    QStringLiteral(", ") + m_age + QStringLiteral(", ") + m_dishes + QStringLiteral(", ") + m_price);
}

void MinimalOrderCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCardFrame(painter, rect(), kCardBorder, hasFocus(), isDown());
  const int left = 10;
  const int right = width() - 10;
  int top = 8;
  painter.setFont(AppTheme::font(11));
  const QFontMetrics metrics(painter.font());
  const int ageWidth = metrics.horizontalAdvance(m_age) + 4;
  painter.setPen(kDarkText);
  painter.drawText(QRect(left, top, right - left - ageWidth - 4, 18), Qt::AlignVCenter,
                   metrics.elidedText(m_header, Qt::ElideRight, right - left - ageWidth - 4));
  painter.setPen(QColor(0x2E, 0x7D, 0x32));
  painter.drawText(QRect(right - ageWidth, top, ageWidth, 18), Qt::AlignRight | Qt::AlignVCenter, m_age);
  top += 24;
  painter.setFont(AppTheme::font(12));
  const QFontMetrics itemMetrics(painter.font());
  for (int i = 0; i < m_items.size(); ++i) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xB3, 0x00));
    painter.drawEllipse(QPointF(left + 3, top + 9), 3, 3);
    painter.setPen(kDarkText);
    // The name starts 12 in, after the dot, and ends at right - 38, which leaves 2 free before the
    // quantity's 36.
    painter.drawText(QRect(left + 12, top, right - left - 50, 18), Qt::AlignVCenter,
                     itemMetrics.elidedText(m_items[i], Qt::ElideRight, right - left - 50));
    painter.drawText(QRect(right - 36, top, 36, 18), Qt::AlignRight | Qt::AlignVCenter, m_quantities[i]);
    top += 20;
  }
  if (!m_more.isEmpty()) {
    painter.setPen(kGreyText);
    painter.drawText(QRect(left, top, right - left, 18), Qt::AlignVCenter, m_more);
  }
  // With three items the "more" line ends at 8 + 24 + 60 + 18 = 110, above the dividing line at
  // 160 - 30 = 130. Another item row of 20 would reach it.
  const int bottom = height() - 30;
  painter.setPen(kCardBorder);
  painter.drawLine(left, bottom, right, bottom);
  painter.setFont(AppTheme::font(12, QFont::DemiBold));
  painter.setPen(kDarkText);
  // Dishes and price share one rectangle and are kept apart by their alignment alone.
  painter.drawText(QRect(left, bottom + 4, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter, m_dishes);
  painter.drawText(QRect(left, bottom + 4, right - left, 22), Qt::AlignRight | Qt::AlignVCenter, m_price);
}

}  // namespace velto
