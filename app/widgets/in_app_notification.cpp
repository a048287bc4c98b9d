/*
 * Shows a notification card in the top right corner of a window, slides it in and takes it away
 * after a set time, a tap, Escape or the close button. The constructor places, shows and animates
 * the banner and starts its lifetime timer. Tapping and expiry call remove() at once, while
 * dismiss() slides the card out first and reaches remove() when that ends. m_removed and m_closing
 * keep these paths from running twice. The window owns the banner, which also watches it for
 * resizing.
 */
#include "widgets/in_app_notification.h"

#include "core/utils/clock.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kBannerHeight = 84;
// Room kept on all four sides of the card for its painted shadow. Size, position, layout margins
// and painting all count it in, so they must change together.
constexpr int kBannerShadow = 6;

}  // namespace

InAppNotificationBanner::InAppNotificationBanner(const QString& title, const QString& message,
                                                 std::function<void()> onTap, QWidget* window)
    : QAbstractButton(window), m_title(title), m_message(message), m_onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("in_app_notification"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Notification: %1. %2").arg(title, message));
  setAccessibleDescription(QStringLiteral("Press Enter to open, Escape to dismiss"));
  a11y::describe(this, QAccessible::AlertMessage);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14 + kBannerShadow, 12 + kBannerShadow, 8 + kBannerShadow, 12 + kBannerShadow);
  row->setSpacing(12);
  auto* bell = new QLabel(this);
  QPixmap circle = AppIcons::painted(40, devicePixelRatioF(), [](QPainter& painter, const QRectF& rect) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor tint = AppTheme::primary;
    tint.setAlphaF(0.12);
    painter.setBrush(tint);
    painter.drawEllipse(rect);
    AppIcons::paint(painter, AppIcon::Bell, rect.adjusted(10, 10, -10, -10), AppTheme::primary);
  });
  bell->setPixmap(circle);
  bell->setFixedSize(40, 40);
  a11y::setPicture(bell);
  row->addWidget(bell, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  QLabel* titleLabel = kit::text(title, 16, QFont::Bold, AppTheme::onSurface, this);
  titleLabel->setObjectName(QStringLiteral("banner_title"));
  // The 120 covers the side margins of 14 and 8, the bell of 40, the close button of 28 and two
  // gaps of 12, which is 114, with 6 to spare.
  titleLabel->setText(titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, kWidth - 120));
  texts->addWidget(titleLabel);
  QLabel* messageLabel = kit::text(message, AppTheme::font(14), AppTheme::mutedText, this, true);
  messageLabel->setObjectName(QStringLiteral("banner_message"));
  // Two lines at most, the second cut with an ellipsis.
  const QFontMetrics metrics(messageLabel->font());
  const int lineWidth = kWidth - 120;
  QString shown = message;
  if (metrics.horizontalAdvance(message) > lineWidth * 2) {
    // Word wrap leaves part of the first line unused, so the cut comes four average characters
    // before two full lines. With a line of 240 and an average of 7, the text is cut at 480 - 28 =
    // 452 pixels.
    shown = metrics.elidedText(message, Qt::ElideRight, lineWidth * 2 - metrics.averageCharWidth() * 4);
  }
  messageLabel->setText(shown);
  messageLabel->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
  texts->addWidget(messageLabel);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  m_close = new QToolButton(this);
  m_close->setObjectName(QStringLiteral("banner_close"));
  m_close->setAccessibleName(kCloseName);
  m_close->setToolTip(kCloseName);
  m_close->setIcon(AppIcons::icon(AppIcon::Close, AppTheme::mutedText, 16));
  m_close->setAutoRaise(true);
  m_close->setFocusPolicy(Qt::StrongFocus);
  m_close->setFixedSize(28, 28);
  a11y::activateOnEnter(m_close);
  row->addWidget(m_close, 0, Qt::AlignTop);
  connect(m_close, &QToolButton::clicked, this, &InAppNotificationBanner::dismiss);
  connect(this, &QAbstractButton::clicked, this, &InAppNotificationBanner::tapped);
  a11y::activateOnEnter(this);

  // F8 takes the keyboard to the newest banner of the window.
  auto* jump = new QShortcut(QKeySequence(Qt::Key_F8), window, nullptr, nullptr, Qt::WindowShortcut);
  // Owned by the banner from here on, so the shortcut is deleted along with it and not left behind
  // on the window.
  jump->setParent(this);
  connect(jump, &QShortcut::activated, this, [this] { setFocus(Qt::ShortcutFocusReason); });

  window->installEventFilter(this);
  // place() must come before pos() is read below, as that position is where the slide ends. The
  // slide starts one banner height higher.
  place();
  show();
  raise();
  const QPoint home = pos();
  m_slide = new QPropertyAnimation(this, "pos", this);
  m_slide->setDuration(kSlideMs);
  m_slide->setEasingCurve(QEasingCurve::OutCubic);
  m_slide->setStartValue(QPoint(home.x(), home.y() - height()));
  m_slide->setEndValue(home);
  m_slide->start();

  m_lifetime = Clock::current().createTimer(this);
  // Expiry goes straight to remove(), so a banner that times out disappears without sliding out.
  connect(m_lifetime.get(), &ClockTimer::timeout, this, &InAppNotificationBanner::remove);
  m_lifetime->start(kLifetime, true);
  a11y::announce(this);
}

InAppNotificationBanner::~InAppNotificationBanner() = default;

// The card plus its shadow margin on both sides: 84 + 2 * 6 gives a height of 96.
QSize InAppNotificationBanner::sizeHint() const {
  return {kWidth + 2 * kBannerShadow, kBannerHeight + 2 * kBannerShadow};
}

void InAppNotificationBanner::place() {
  QWidget* window = parentWidget();
  if (!window) {
    return;
  }
  const QSize size = sizeHint();
  resize(size);
  // The shadow margin is taken off so that the card, not the widget, sits at kRight and kTop. In a
  // window 1000 wide, the card's right edge lands at 1000 - kRight.
  move(window->width() - kRight - kWidth - kBannerShadow, kTop - kBannerShadow);
}

bool InAppNotificationBanner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && !m_removed) {
    if (m_slide) {
      // The slide still aims at the old position and would pull the banner back there after
      // place().
      m_slide->stop();
    }
    place();
  }
  return QAbstractButton::eventFilter(watched, event);
}

void InAppNotificationBanner::tapped() {
  if (m_removed) {
    return;
  }
  // Copied and called last, because the callback may open another screen or destroy the window and
  // this banner with it. No member is touched after the call.
  const std::function<void()> onTap = m_onTap;
  remove();
  if (onTap) {
    onTap();
  }
}

void InAppNotificationBanner::dismiss() {
  if (m_removed || m_closing) {
    return;
  }
  // Stops a second Escape or close press from starting another slide. The lifetime timer keeps
  // running, and whichever ends first does the removal.
  m_closing = true;
  if (m_slide) {
    m_slide->stop();
  }
  auto* out = new QPropertyAnimation(this, "pos", this);
  out->setDuration(kSlideMs);
  out->setEasingCurve(QEasingCurve::OutCubic);
  // Starts from the current position, so a banner dismissed halfway through its entry doesn't
  // jump.
  out->setStartValue(pos());
  out->setEndValue(QPoint(x(), y() - height()));
  connect(out, &QPropertyAnimation::finished, this, &InAppNotificationBanner::remove);
  out->start(QAbstractAnimation::DeleteWhenStopped);
}

// The common end of every way out, and harmless to call again. Deletion is deferred because the
// callers are handlers for signals of the banner itself, its animation or its timer, which must
// still exist when they return.
void InAppNotificationBanner::remove() {
  if (m_removed) {
    return;
  }
  m_removed = true;
  if (m_lifetime) {
    m_lifetime->stop();
  }
  if (parentWidget()) {
    parentWidget()->removeEventFilter(this);
  }
  hide();
  deleteLater();
}

void InAppNotificationBanner::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    // Keeps Escape from travelling on to the window, where it could close something else.
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void InAppNotificationBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(kBannerShadow, kBannerShadow, -kBannerShadow, -kBannerShadow);
  // Draws faint rounded shapes from the largest to the smallest, so the overlaps grow darker
  // towards the card. Each is shifted down by 2: at i = 6 it reaches 6 pixels out at the sides but
  // 4 above the card.
  for (int i = kBannerShadow; i > 0; --i) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::shadow(6));
    painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 12 + i, 12 + i);
  }
  painter.setPen(QPen(AppTheme::divider, 1));
  // The opaque card goes on after the shadow to cover its middle.
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(card, 12, 12);
  if (hasFocus()) {
    a11y::paintFocusRing(painter, card, 12);
  }
}

namespace InAppNotification {

InAppNotificationBanner* show(QWidget* window, const QString& title, const QString& message,
                              std::function<void()> onTap) {
  // The constructor uses the window without a check, so a missing one has to be caught here. The
  // banner returned deletes itself, so a caller that keeps the pointer should hold it in a
  // QPointer.
  if (!window) {
    return nullptr;
  }
  return new InAppNotificationBanner(title, message, std::move(onTap), window);
}

}  // namespace InAppNotification

}  // namespace velto
