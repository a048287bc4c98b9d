/*
 * Turns an order into ready-made texts and flags, then paints them as a full or a compact card.
 * The content functions do the choosing, formatting and date work once, while the paint functions
 * only measure, elide and draw, so they can run on each repaint. The two button widgets build
 * their content in the constructor and hand it to the matching paint function with their current
 * focus and pressed state. A content struct is a snapshot: remaining time and age stay as they
 * were until it is built again.
 */
#include "widgets/order_cards.h"

#include "core/utils/money.h"
#include "core/utils/time_helper.h"
#include "models/order_model/order_mapper.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velto {

namespace {

const QColor kOrderCardDelayRed = AppTheme::error;
const QColor kOrderCardDarkText = AppTheme::focusRing;
const QColor kOrderCardGreyText = AppTheme::slateText;
const QColor kOrderCardBorder = AppTheme::disabledFill;

// Draws a rounded badge at (x, y) and gives its width.
int drawOrderCardBadge(QPainter& painter, int x, int y, const QString& text, const BadgeColors& colors) {
  QFont font = AppTheme::font(9, QFont::DemiBold);
  const QFontMetrics metrics(font);
  // 7 pixels of room on each side of the text. The corner radius 9 is half the height of 18, which
  // gives fully round ends.
  const int width = metrics.horizontalAdvance(text) + 14;
  const QRect box(x, y, width, 18);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colors.background);
  painter.drawRoundedRect(box, 9, 9);
  painter.setFont(font);
  painter.setPen(colors.text);
  painter.drawText(box, Qt::AlignCenter, text);
  return width;
}

// Changes the painter's hint, pen and brush without putting them back, so both callers wrap it in
// save() and restore().
void paintOrderCardFrame(QPainter& painter, const QRectF& rect, const QColor& border, bool focused, bool down) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(border, 1));
  painter.setBrush(down ? AppTheme::pressedFill : QColor(Qt::white));
  // The half-pixel inset puts the 1-pixel border on whole pixels and keeps it inside `rect`.
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  if (focused) {
    a11y::paintFocusRing(painter, rect, 10);
  }
}

}  // namespace

BadgeColors statusBadgeColors(OrderStatus status) {
  switch (status) {
    case OrderStatus::cancelled:
      return {AppTheme::onErrorContainer, AppTheme::errorContainer};
    case OrderStatus::pending:
    case OrderStatus::paymentPending:
      return {AppTheme::onPendingContainer, AppTheme::pendingContainer};
    case OrderStatus::confirmed:
    case OrderStatus::inProgress:
      return {AppTheme::onActiveContainer, AppTheme::activeContainer};
    case OrderStatus::completed:
      // Leaves the switch for the return below, which also serves any value outside the listed
      // ones. With no default label, compilers can warn when a new status is not handled here.
      break;
  }
  return {AppTheme::success, AppTheme::successContainer};
}

BadgeColors orderTypeBadgeColors(const QString& typeName) {
  // Case and hyphens don't matter: "Dine-In", "dine-in" and "Dine In" all become "dine in". Other
  // names fall through to the grey pair at the end.
  const QString normal = typeName.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
  if (normal == QStringLiteral("dine in")) {
    return {AppTheme::onSelectedFill, AppTheme::withOpacity(AppTheme::primary, 0.15)};
  }
  if (normal == QStringLiteral("delivery")) {
    return {AppTheme::onActiveContainer, AppTheme::activeContainer};
  }
  if (normal == QStringLiteral("pickup")) {
    return {AppTheme::onPickupContainer, AppTheme::pickupContainer};
  }
  return {kOrderCardGreyText, AppTheme::hoverFill};
}

QString orderTypeName(const OrderModel& order) {
  return order.orderType ? order.orderType->name : QStringLiteral("Unknown");
}

QString bookedTableNames(const OrderModel& order) {
  QStringList names;
  // Both the booking details and their list are optional; if either is absent the list of names
  // stays empty and so does the joined text.
  if (order.bookingDetails && order.bookingDetails->bookedProperties) {
    for (const OrderBookedProperty& property : *order.bookingDetails->bookedProperties) {
      names << property.name;
    }
  }
  return names.join(QStringLiteral(", "));
}

// Adds up quantities rather than counting lines: a line of 2 and a line of 3 give 5. An order
// without items gives 0.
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
  // An unreadable creation time gives an empty text instead of a made-up age.
  if (!createdUtc.isValid() || !now.isValid()) {
    return {};
  }
  const qint64 seconds = createdUtc.secsTo(now);
  // Whole-number division drops the remainder: 299 seconds are 4 minutes.
  const qint64 minutes = seconds / 60;
  const qint64 hours = seconds / 3600;
  const qint64 days = seconds / 86400;
  if (days < 1 && hours < 1) {
    return QString::number(minutes) + QStringLiteral(" mins ago");
  }
  if (days < 1) {
    // Hours come from whole minutes with one decimal: 5400 seconds are 90 minutes, so "1.5". A
    // trailing ".0" is dropped, so 7200 seconds read "2 hrs ago". Rounding can reach 24 just
    // before the day is full: 86399 seconds are 1439 minutes, 23.98, shown as "24 hrs ago".
    QString text = QString::number(static_cast<double>(minutes) / 60.0, 'f', 1);
    text.remove(QStringLiteral(".0"));
    return text + QStringLiteral(" hrs ago");
  }
  return QString::number(days) + QStringLiteral(" days ago");
}

// The three flags only decide what is displayed. The status text is filled in regardless, because
// the accessible name uses it even when the badge is hidden.
OrderCardContent orderCardContent(const OrderModel& order, bool showStatusBadge, bool showRemainingTime,
                                  bool showDelayBadge) {
  OrderCardContent card;
  card.showStatus = showStatusBadge;
  card.statusValue = order.status;
  card.status = orderStatusLabel(order.status);
  card.type = orderTypeName(order);
  // Completed and cancelled orders get neither the delay badge nor a remaining time, whatever the
  // flags ask for.
  const bool closed = order.status == OrderStatus::completed || order.status == OrderStatus::cancelled;
  const std::optional<OrderMapper::Duration> remaining = OrderMapper::remainingTimeOf(order);
  const DelayStatus delay = OrderMapper::computeDelayStatus(remaining);
  // Does not depend on `showRemainingTime`: a card can carry the badge without showing the time.
  card.delayed = showDelayBadge && !closed && delay == DelayStatus::delayed;
  if (showRemainingTime && !closed && remaining) {
    card.remaining = TimeHelper::formatRemainingTime(*remaining);
    // A negative remaining time means the moment has passed; paintOrderCard then draws the text in
    // red.
    card.late = remaining->count() < 0;
  }
  card.title = QStringLiteral("Order-") + QString::number(order.id);
  card.customer = order.customerName.value_or(QStringLiteral("Customer"));
  const QString tables = bookedTableNames(order);
  if (!tables.isEmpty()) {
    // The prefix is added only when no name has the word in it, in any case: "5, 6" becomes "Table
    // 5, 6", while "Table 5" stays as it is.
    card.tables = tables.toLower().contains(QStringLiteral("table")) ? tables : QStringLiteral("Table ") + tables;
  }
  // A fixed locale keeps AM and PM in English whatever the system language. Being static, it is
  // built once and not for each card.
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  // The stored time is read as UTC and shown in the machine's time zone.
  const QDateTime local = OrderMapper::parseDateTimeUtc(order.createdAt).toLocalTime();
  card.summary = QString::number(itemQuantity(order)) + QStringLiteral(" items • Rs. ") +
                 money::formatAmount(order.totalPrice) + QStringLiteral(" ") +
                 english.toString(local.time(), QStringLiteral("h:mm AP"));
  // Built last because it gathers the fields set above. The optional parts are added only when
  // they have something to say, which avoids empty gaps between the commas.
  QStringList name{card.title, card.type, card.status, card.customer};
  if (card.delayed) {
    name << QStringLiteral("Delayed");
  }
  if (!card.remaining.isEmpty()) {
    name << card.remaining;
  }
  if (!card.tables.isEmpty()) {
    name << card.tables;
  }
  name << card.summary;
  card.accessibleName = name.join(QStringLiteral(", "));
  return card;
}

void paintOrderCard(QPainter& painter, const QRect& rect, const OrderCardContent& card, bool focused, bool down) {
  painter.save();
  // A delayed card's frame starts 8 pixels lower. The 16-pixel badge drawn at the end starts at
  // the top of `rect`, so half of it stands above the frame's edge and half lies over it.
  const QRectF frame = QRectF(rect).adjusted(0, card.delayed ? 8 : 0, 0, 0);
  paintOrderCardFrame(painter, frame, card.delayed ? AppTheme::withOpacity(kOrderCardDelayRed, 0.2) : kOrderCardBorder,
                      focused, down);
  const int left = rect.left() + 12;
  // QRect::right() is the last pixel inside, hence the + 1: for a rect from 0 that is 300 wide it
  // gives 299, and the content ends at 288.
  const int right = rect.right() + 1 - 12;
  int top = static_cast<int>(frame.top()) + 10;
  // First line: title, badges, "View".
  painter.setFont(AppTheme::font(14, QFont::Bold));
  painter.setPen(kOrderCardDarkText);
  const QFontMetrics titleMetrics(painter.font());
  const int titleWidth = titleMetrics.horizontalAdvance(card.title);
  painter.drawText(QRect(left, top, titleWidth + 2, 20), Qt::AlignVCenter, card.title);
  // `x` moves along the line: 8 pixels after the title, then past the type badge and a gap of 6 to
  // the status badge.
  int x = left + titleWidth + 8;
  x += drawOrderCardBadge(painter, x, top + 1, card.type, orderTypeBadgeColors(card.type)) + 6;
  if (card.showStatus) {
    drawOrderCardBadge(painter, x, top + 1, card.status, statusBadgeColors(card.statusValue));
  }
  QFont view = AppTheme::font(13, QFont::Bold);
  view.setUnderline(true);
  painter.setFont(view);
  painter.setPen(AppTheme::primary);
  painter.drawText(QRect(right - 40, top, 40, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("View"));
  top += 26;
  // Second line: customer, remaining time.
  painter.setFont(AppTheme::font(13));
  painter.setPen(kOrderCardDarkText);
  int remainingWidth = 0;
  if (!card.remaining.isEmpty()) {
    // Measured before the customer is drawn, since the name gets only what is left. The font must
    // match the one the time is drawn with below, or the reserved width would be wrong.
    remainingWidth = QFontMetrics(AppTheme::font(12, QFont::Bold)).horizontalAdvance(card.remaining) + 4;
  }
  const QFontMetrics body(painter.font());
  // With 276 pixels between the margins and 80 reserved for the time, the name gets 188 and is
  // elided beyond that.
  painter.drawText(QRect(left, top, right - left - remainingWidth - 8, 20), Qt::AlignVCenter,
                   body.elidedText(card.customer, Qt::ElideRight, right - left - remainingWidth - 8));
  if (!card.remaining.isEmpty()) {
    painter.setFont(AppTheme::font(12, QFont::Bold));
    painter.setPen(card.late ? kOrderCardDelayRed : kOrderCardDarkText);
    painter.drawText(QRect(right - remainingWidth, top, remainingWidth, 20), Qt::AlignRight | Qt::AlignVCenter,
                     card.remaining);
  }
  top += 24;
  // Third line: tables, items, price, time.
  painter.setFont(AppTheme::font(12));
  painter.setPen(kOrderCardGreyText);
  const QFontMetrics small(painter.font());
  const int summaryWidth = small.horizontalAdvance(card.summary) + 4;
  // The summary keeps its full width and the table names give way. The lower bound of 0 keeps the
  // width from going negative on a narrow card.
  const int tableWidth = std::max(0, right - left - summaryWidth - 8);
  painter.drawText(QRect(left, top, tableWidth, 20), Qt::AlignVCenter,
                   small.elidedText(card.tables, Qt::ElideRight, tableWidth));
  painter.drawText(QRect(right - summaryWidth, top, summaryWidth, 20), Qt::AlignRight | Qt::AlignVCenter, card.summary);
  // Drawn last so that it covers the frame's border.
  if (card.delayed) {
    QFont font = AppTheme::font(9, QFont::Bold);
    painter.setFont(font);
    const QString text = QStringLiteral("DELAYED");
    const QRect badge(rect.left() + 12, rect.top(), QFontMetrics(font).horizontalAdvance(text) + 14, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOrderCardDelayRed);
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
  }
  painter.restore();
}

// Takes the current time as an argument, so the age depends only on what is passed in. At most
// three items are listed; the rest are only counted.
MinimalCardContent minimalCardContent(const OrderModel& order, const QDateTime& nowUtc) {
  MinimalCardContent card;
  card.header = orderTypeName(order) + QStringLiteral(" • ") + orderStatusLabel(order.status);
  card.age = orderAgeText(OrderMapper::parseDateTimeUtc(order.createdAt), nowUtc);
  if (order.items) {
    const QList<OrderExtendedItem>& items = *order.items;
    for (int i = 0; i < items.size() && i < 3; ++i) {
      const OrderExtendedItem& item = items[i];
      QString name = QStringLiteral("Unknown Item");
      if (item.productDetails) {
        // The variant's name comes first, then the pricing's. A variant without a name also falls
        // through to the pricing, and "Unknown Item" stays if neither has one.
        if (item.productDetails->variant && item.productDetails->variant->name) {
          name = *item.productDetails->variant->name;
        } else if (item.productDetails->pricing && item.productDetails->pricing->name) {
          name = *item.productDetails->pricing->name;
        }
      }
      // `items` and `quantities` grow together; paintMinimalCard pairs them by index.
      card.items << name;
      card.quantities << QString::number(item.quantity);
    }
    if (items.size() > 3) {
      // Counts lines, not quantities: five items give "... 2 more items".
      card.more = QStringLiteral("... ") + QString::number(items.size() - 3) + QStringLiteral(" more items");
    }
  }
  // The total covers the whole order, including items left off the card.
  card.dishes = QStringLiteral("Dishes: ") + QString::number(itemQuantity(order));
  card.price = QStringLiteral("Rs ") + money::formatAmount(order.totalPrice);
  card.accessibleName = QStringLiteral("Order-") + QString::number(order.id) + QStringLiteral(", ") + card.header +
                        QStringLiteral(", ") + card.age + QStringLiteral(", ") + card.dishes + QStringLiteral(", ") +
                        card.price;
  return card;
}

void paintMinimalCard(QPainter& painter, const QRect& rect, const MinimalCardContent& card, bool focused, bool down) {
  painter.save();
  paintOrderCardFrame(painter, rect, kOrderCardBorder, focused, down);
  const int left = rect.left() + 10;
  const int right = rect.right() + 1 - 10;
  // With the card's height of 160, the items start at 32, three of them end at 92, and the "more"
  // line ends at 110, clear of the separator at 130. More lines or taller rows would use up that
  // gap.
  int top = rect.top() + 8;
  painter.setFont(AppTheme::font(11));
  const QFontMetrics metrics(painter.font());
  const int ageWidth = metrics.horizontalAdvance(card.age) + 4;
  painter.setPen(kOrderCardDarkText);
  painter.drawText(QRect(left, top, right - left - ageWidth - 4, 18), Qt::AlignVCenter,
                   metrics.elidedText(card.header, Qt::ElideRight, right - left - ageWidth - 4));
  painter.setPen(AppTheme::success);
  painter.drawText(QRect(right - ageWidth, top, ageWidth, 18), Qt::AlignRight | Qt::AlignVCenter, card.age);
  top += 24;
  painter.setFont(AppTheme::font(12));
  const QFontMetrics itemMetrics(painter.font());
  for (int i = 0; i < card.items.size(); ++i) {
    // Set anew on each pass, because the text below needs a pen and the bullet must have none.
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::bulletAmber);
    painter.drawEllipse(QPointF(left + 3, top + 9), 3, 3);
    painter.setPen(kOrderCardDarkText);
    // Starts 12 in and is 50 narrower than the line, so it ends 2 pixels before the 36-pixel
    // quantity column.
    painter.drawText(QRect(left + 12, top, right - left - 50, 18), Qt::AlignVCenter,
                     itemMetrics.elidedText(card.items[i], Qt::ElideRight, right - left - 50));
    // value() gives an empty text if there is no quantity at this index, where operator[] would
    // need a valid one.
    painter.drawText(QRect(right - 36, top, 36, 18), Qt::AlignRight | Qt::AlignVCenter, card.quantities.value(i));
    top += 20;
  }
  if (!card.more.isEmpty()) {
    painter.setPen(kOrderCardGreyText);
    painter.drawText(QRect(left, top, right - left, 18), Qt::AlignVCenter, card.more);
  }
  const int bottom = rect.bottom() + 1 - 30;
  painter.setPen(kOrderCardBorder);
  painter.drawLine(left, bottom, right, bottom);
  painter.setFont(AppTheme::font(12, QFont::DemiBold));
  painter.setPen(kOrderCardDarkText);
  // Both texts share one rectangle and are kept apart only by their alignment.
  painter.drawText(QRect(left, bottom + 4, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter, card.dishes);
  painter.drawText(QRect(left, bottom + 4, right - left, 22), Qt::AlignRight | Qt::AlignVCenter, card.price);
  painter.restore();
}

// `m_content` is built from `m_order`, not from the parameter, which has been moved from by then.
// This relies on `m_order` being declared first in the class.
OrderCard::OrderCard(OrderModel order, bool showStatusBadge, bool showRemainingTime, bool showDelayBadge,
                     QWidget* parent)
    : QAbstractButton(parent),
      m_order(std::move(order)),
      m_content(orderCardContent(m_order, showStatusBadge, showRemainingTime, showDelayBadge)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  setMinimumWidth(240);
  a11y::describe(this, QAccessible::Button);
  a11y::activateOnEnter(this);
  setAccessibleName(m_content.accessibleName);
  setToolTip(QStringLiteral("View ") + m_content.title);
}

void OrderCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintOrderCard(painter, rect(), m_content, hasFocus(), isDown());
}

// The age is taken at this moment and does not advance while the card is shown. As in OrderCard,
// `m_order` must be declared before `m_content`.
MinimalOrderCard::MinimalOrderCard(OrderModel order, QWidget* parent)
    : QAbstractButton(parent),
      m_order(std::move(order)),
      m_content(minimalCardContent(m_order, QDateTime::currentDateTimeUtc())) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  a11y::describe(this, QAccessible::Button);
  a11y::activateOnEnter(this);
  setAccessibleName(m_content.accessibleName);
}

void MinimalOrderCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintMinimalCard(painter, rect(), m_content, hasFocus(), isDown());
}

}  // namespace velto
