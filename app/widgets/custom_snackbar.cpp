/*
 * Floats a short message over a window and keeps one bar current per window, through a dynamic
 * property on that window which show() writes and current() reads. The bar is a child of the
 * window; its own timer hides it, clears the property if it still names this bar, and deletes it.
 * place() picks the geometry from the text's measured height, and textRect() serves measuring and
 * painting alike, so both wrap the same way. An event filter on the window places the bar anew on
 * a resize and lifts it above children added later.
 */
#include "widgets/custom_snackbar.h"

#include "core/utils/clock.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

namespace velto {

namespace {

// Name of the window's property that holds its current bar as a QObject*.
constexpr char kCurrentProperty[] = "veltoSnackbar";
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 14;
constexpr int kIconSize = 20;
constexpr int kGap = 12;

AppIcon iconFor(SnackbarType type) {
  switch (type) {
    case SnackbarType::success:
      return AppIcon::CheckCircle;
    case SnackbarType::error:
      return AppIcon::Error;
    case SnackbarType::info:
      break;
  }
  return AppIcon::Info;
}

}  // namespace

// Also handed to the icon painter as its second colour, so icon and card stay matched.
QColor CustomSnackbar::backgroundFor(SnackbarType type) {
  switch (type) {
    case SnackbarType::success:
      return AppTheme::success;
    case SnackbarType::error:
      return AppTheme::error;
    case SnackbarType::info:
      break;
  }
  return AppTheme::info;
}

CustomSnackbar* CustomSnackbar::current(QWidget* context) {
  if (!context) {
    return nullptr;
  }
  QWidget* window = context->window();
  // An unset property yields a null QObject*, which qobject_cast passes through, so a window
  // without a bar gives nullptr.
  auto* bar = qobject_cast<CustomSnackbar*>(window->property(kCurrentProperty).value<QObject*>());
  return bar;
}

void CustomSnackbar::show(QWidget* context, const QString& message, SnackbarType type) {
  if (!context) {
    return;
  }
  QWidget* window = context->window();
  // The old bar vanishes now but is deleted only back in the event loop; the property is
  // overwritten below, so it no longer counts as current.
  if (CustomSnackbar* old = current(window)) {
    old->hide();
    old->deleteLater();
  }
  auto* bar = new CustomSnackbar(window, message, type);
  window->setProperty(kCurrentProperty, QVariant::fromValue<QObject*>(bar));
  bar->place();
  // Qualified because the static show() of this class hides QWidget::show().
  bar->QWidget::show();
  bar->raise();
  // Read out at once: a screen-reader user hears the message without looking for it.
  a11y::announce(bar);
}

CustomSnackbar::CustomSnackbar(QWidget* window, QString message, SnackbarType type)
    : QWidget(window), m_message(std::move(message)), m_type(type), m_timer(Clock::current().createTimer()) {
  setObjectName(QStringLiteral("customSnackbar"));
  setFont(AppTheme::font(14, QFont::Medium));
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(m_message);
  a11y::describe(this, QAccessible::AlertMessage);
  window->installEventFilter(this);
  connect(m_timer.get(), &ClockTimer::timeout, this, [this] {
    hide();
    // A newer bar may have taken the property since; clearing it then would lose track of that
    // one.
    if (QWidget* w = parentWidget(); w && w->property(kCurrentProperty).value<QObject*>() == this) {
      w->setProperty(kCurrentProperty, QVariant());
    }
    deleteLater();
  });
  m_timer->start(std::chrono::milliseconds(kDurationMs), true);
}

// Text starts at 16 + 20 + 12 = 48, so a 400 px bar leaves 400 - 48 - 16 = 336 px for it. The
// height is at least the icon's, and the floor of 40 keeps a width to wrap in when the window is
// tiny.
QRect CustomSnackbar::textRect(int width) const {
  const int left = kPaddingX + kIconSize + kGap;
  const int textWidth = std::max(40, width - left - kPaddingX);
  const QFontMetrics metrics(font());
  const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, m_message);
  return {left, kPaddingY, textWidth, std::max(bounds.height(), kIconSize)};
}

QSize CustomSnackbar::sizeHint() const {
  const int w = width() > 0 ? width() : kMaxWidth;
  return {w, textRect(w).height() + 2 * kPaddingY};
}

void CustomSnackbar::place() {
  QWidget* window = parentWidget();
  if (!window) {
    return;
  }
  const int windowWidth = window->width();
  // Wider than 400: centred and 400 wide; otherwise 24 px from each side.
  const int margin = windowWidth > kMaxWidth ? (windowWidth - kMaxWidth) / 2 : kNarrowMargin;
  // A window of 1000 gives margin 300 and width 400; one of 360 gives margin 24 and width 312.
  const int w = std::max(0, windowWidth - 2 * margin);
  const int h = textRect(w).height() + 2 * kPaddingY;
  const int bottom = window->height() - kBottomMargin - h;
  // The message never hides an action the user may want next ("Checkout", "Print Bill"): the first
  // place that covers no shown button wins, the bottom centre first, then the bottom corners, then
  // the top; failing all, the one covering the fewest.
  const int right = std::max(0, windowWidth - kNarrowMargin - w);
  // In a window 1000 wide the left edges tried are 300, 24 and 576. In a narrow window the three
  // coincide, leaving only bottom or top.
  const QList<QRect> places{
      QRect(margin, bottom, w, h),        QRect(kNarrowMargin, bottom, w, h),        QRect(right, bottom, w, h),
      QRect(margin, kBottomMargin, w, h), QRect(kNarrowMargin, kBottomMargin, w, h), QRect(right, kBottomMargin, w, h)};
  QList<QRect> actions;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    // Hidden and disabled buttons may be covered. Positions are mapped to the window because the
    // candidate places are in its coordinates.
    if (button->isVisible() && button->isEnabled() && !isAncestorOf(button)) {
      actions << QRect(button->mapTo(window, QPoint(0, 0)), button->size());
    }
  }
  QRect best = places.first();
  // Starting at the maximum lets the first place win its comparison; the strict less-than then
  // keeps the earlier place on a tie.
  qsizetype fewest = std::numeric_limits<qsizetype>::max();
  for (const QRect& place : places) {
    const qsizetype covered = std::count_if(actions.cbegin(), actions.cend(),
                                            [&place](const QRect& action) { return place.intersects(action); });
    if (covered < fewest) {
      fewest = covered;
      best = place;
    }
    if (covered == 0) {
      break;
    }
  }
  setGeometry(best);
}

// Passes the base result on, so the window still handles its own events. A resize runs the whole
// choice of place again and may move the bar to another corner.
bool CustomSnackbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    place();
  } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

void CustomSnackbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room at the edges, most at the bottom, for the shadow.
  const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -2);
  // A soft drop shadow under the floating card.
  for (int i = 3; i >= 1; --i) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::shadow(14));
    painter.drawRoundedRect(area.translated(0, i * 0.6).adjusted(-i * 0.3, 0, i * 0.3, i * 0.3), 8, 8);
  }
  painter.setBrush(backgroundFor(m_type));
  painter.drawRoundedRect(area, 8, 8);
  const QRect text = textRect(width());
  AppIcons::paint(painter, iconFor(m_type), QRectF(kPaddingX, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                  Qt::white, backgroundFor(m_type));
  painter.setPen(Qt::white);
  painter.setFont(font());
  painter.drawText(QRect(text.left(), (height() - text.height()) / 2, text.width(), text.height()),
                   Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, m_message);
}

}  // namespace velto
