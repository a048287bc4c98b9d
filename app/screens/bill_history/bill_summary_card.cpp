/*
 * Draws one bill as a card that acts as a button. The constructor lays out the labels once from
 * the bill and joins the same texts into the accessible name; the bill does not change afterwards.
 * What can change is the tap action, which also sets the cursor, and the focus flag, which the
 * focus events set and paintEvent() reads to decide on the ring.
 */
#include "screens/bill_history/bill_summary_card.h"

#include "core/utils/money.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include <QDateTime>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr qreal kBillCardRadius = 12;

QFrame* billCardDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("bill_card_divider"));
  line->setFixedHeight(1);
  line->setProperty("role", QStringLiteral("divider"));
  return line;
}

}  // namespace

// A time without an offset is taken as local and stays as it is, while one with an offset or "Z"
// is converted. In a UTC zone "2024-03-05T09:07:00Z" becomes "Mar 5, 2024 9:07 AM". Returning the
// raw text keeps an unreadable value visible instead of leaving a gap.
QString BillSummaryCard::createdText(const QString& createdAt) {
  QDateTime time = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
  if (!time.isValid()) {
    time = QDateTime::fromString(createdAt, Qt::ISODate);
  }
  if (!time.isValid()) {
    return createdAt;
  }
  return QLocale(QLocale::English, QLocale::UnitedStates)
      .toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
}

// Compared in lower case, so "Issued" and "ISSUED" get the same colour. The badge itself shows the
// status in capitals, including one that is not known here.
QColor BillSummaryCard::statusColour(const QString& status) {
  const QString lower = status.toLower();
  if (lower == QLatin1String("issued")) {
    return AppTheme::success;
  }
  if (lower == QLatin1String("draft")) {
    return AppTheme::warning;
  }
  if (lower == QLatin1String("cancelled")) {
    return AppTheme::error;
  }
  return AppTheme::mutedText;
}

QString BillSummaryCard::totalText(double grandTotal) { return money::formatRupees(grandTotal); }

// The parameters are moved into the members first, so everything below has to read m_bill and
// m_onTap; the parameters no longer hold the values.
BillSummaryCard::BillSummaryCard(BillSummaryModel bill, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), m_bill(std::move(bill)), m_onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("BillSummaryCard"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  a11y::activateOnEnter(this);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_onTap) {
      m_onTap();
    }
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(10);

  const QString billText = QStringLiteral("Bill #") + QString::number(m_bill.id);
  const QString created = createdText(m_bill.createdAt);
  const QString orderText = QStringLiteral("Order #") + QString::number(m_bill.orderId);
  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  header->addWidget(AppIcons::label(AppIcons::pixmap(AppIcon::History, 28, AppTheme::primary), 28, this), 0,
                    Qt::AlignTop);
  auto* titles = new QVBoxLayout();
  titles->setSpacing(2);
  QLabel* title = kit::text(billText, 16, QFont::Bold, AppTheme::onSurface, this);
  title->setObjectName(QStringLiteral("bill_card_title"));
  titles->addWidget(title);
  QLabel* sub =
      kit::text(orderText + QStringLiteral("  \u2022  ") + created, 13, QFont::Normal, AppTheme::mutedText, this);
  sub->setObjectName(QStringLiteral("bill_card_subtitle"));
  titles->addWidget(sub);
  header->addLayout(titles, 1);
  AppBadge::Options badgeOptions;
  badgeOptions.backgroundColor = statusColour(m_bill.status);
  badgeOptions.upperCase = true;
  badgeOptions.fontSize = 10;
  auto* badge = new AppBadge(m_bill.status.toUpper(), badgeOptions, this);
  badge->setObjectName(QStringLiteral("bill_card_status"));
  header->addWidget(badge, 0, Qt::AlignTop);
  column->addLayout(header);

  // An absent name and an empty one are treated alike. The bill type shares the row with the name,
  // so a bill without a customer shows neither of them. The spoken text below uses the same flag
  // and thus matches what is seen.
  const bool named = m_bill.customerName && !m_bill.customerName->isEmpty();
  if (named) {
    column->addWidget(billCardDivider(this));
    auto* customer = new QHBoxLayout();
    QLabel* name = kit::text(*m_bill.customerName, 14, QFont::Medium, AppTheme::onSurface, this);
    name->setObjectName(QStringLiteral("bill_card_customer"));
    customer->addWidget(name, 1);
    QLabel* type = kit::text(m_bill.billType.toUpper(), 12, QFont::DemiBold, AppTheme::mutedText, this);
    type->setObjectName(QStringLiteral("bill_card_type"));
    customer->addWidget(type);
    column->addLayout(customer);
  }

  auto* totalBox = new QFrame(this);
  totalBox->setObjectName(QStringLiteral("bill_card_total_box"));
  totalBox->setStyleSheet(
      AppTheme::themed(QStringLiteral("#bill_card_total_box { background: %lightGreyFill%; border-radius: 8px; }")));
  auto* totalRow = new QHBoxLayout(totalBox);
  totalRow->setContentsMargins(12, 8, 12, 8);
  totalRow->addWidget(kit::text(QStringLiteral("Total Amount"), 13, QFont::Medium, AppTheme::mutedText, totalBox), 1);
  const QString total = totalText(m_bill.grandTotal);
  QLabel* amount = kit::text(total, 15, QFont::Bold, AppTheme::onSurface, totalBox);
  amount->setObjectName(QStringLiteral("bill_card_total"));
  totalRow->addWidget(amount);
  column->addWidget(totalBox);

  // The child labels are separate widgets, so the button itself needs one name that holds all of
  // them, in the order in which they are seen.
  QStringList spoken{billText, orderText, created, m_bill.status.toUpper()};
  if (named) {
    spoken << *m_bill.customerName << m_bill.billType.toUpper();
  }
  spoken << QStringLiteral("Total Amount ") + total;
  setAccessibleName(spoken.join(QStringLiteral(", ")));
  a11y::describe(this, QAccessible::Button);
}

// The click handler looks at m_onTap at the time of the click, so a new action needs no new
// connection. With an empty one the card still takes the focus but does nothing.
void BillSummaryCard::setOnTap(std::function<void()> onTap) {
  m_onTap = std::move(onTap);
  setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BillSummaryCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room for the border and the shadow. In a card 100 high the box runs from 1.5
  // to 98.5, and the shadow, moved down by 1.5, ends exactly at 100.
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  // A light shadow under the card.
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppTheme::shadow(14));
  painter.drawRoundedRect(box.translated(0, 1.5), kBillCardRadius, kBillCardRadius);
  painter.setBrush(Qt::white);
  // The border is the only sign of a press, as the fill stays white.
  painter.setPen(QPen(isDown() ? AppTheme::inputBorderFocused : AppTheme::divider, 1));
  painter.drawRoundedRect(box, kBillCardRadius, kBillCardRadius);
  if (m_keyboardFocus && hasFocus()) {
    a11y::paintFocusRing(painter, box, kBillCardRadius);
  }
}

// A mouse click gives the focus without a ring. OtherFocusReason counts as keyboard because the
// bill list uses it to give the focus back after rebuilding its rows.
void BillSummaryCard::focusInEvent(QFocusEvent* event) {
  m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                    event->reason() == Qt::ShortcutFocusReason || event->reason() == Qt::OtherFocusReason;
  QAbstractButton::focusInEvent(event);
  update();
}

// Cleared here so that the flag never outlasts the focus it describes; the next focus event
// decides anew.
void BillSummaryCard::focusOutEvent(QFocusEvent* event) {
  m_keyboardFocus = false;
  QAbstractButton::focusOutEvent(event);
  update();
}

}  // namespace velto
