/*
 * Builds the trailing cluster of an app bar and keeps it current. The constructor looks up each
 * data source in the context's providers, shows its present value and connects to its change
 * signal; a source that isn't registered leaves a plain default: no count, no picture URL,
 * offline. The signals lead to refreshCount, refreshProfile or setOnline, which pass the value on
 * to the bell or the avatar. Clicks go the other way, through the context to the router or the
 * shell's flows, so the context must outlive the widget.
 */
#include "widgets/app_bar_actions.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/connectivity_service.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/kit_layout.h"
#include "widgets/network_avatar.h"
#include "widgets/shell_sources.h"

#include <QHBoxLayout>
#include <QPainter>

namespace velto {

namespace {

// The avatar reacts to a click anywhere on it, and to Enter or Space once Tab has reached it.
class AvatarButton : public QAbstractButton {
 public:
  explicit AvatarButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(AppBarActions::kProfileName);
    a11y::describe(this, QAccessible::PushButton);
    a11y::activateOnEnter(this);
    a11y::takeKeyboardOnPress(this);
  }
  // Follows the layout that is put inside later; 40 by 40 stands in while there is none.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (hasFocus()) {
      QPainter painter(this);
      a11y::paintFocusRing(painter, QRectF(rect()), std::min(width(), height()) / 2.0);
    }
  }
};

}  // namespace

NotificationBell::NotificationBell(bool white, QWidget* parent) : QAbstractButton(parent), m_white(white) {
  setObjectName(QStringLiteral("notification_bell"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  setAccessibleName(accessibleNameFor(0));
  a11y::describe(this, QAccessible::PushButton);
  a11y::activateOnEnter(this);
  a11y::takeKeyboardOnPress(this);
}

QString NotificationBell::accessibleNameFor(int count) {
  // The painted badge stops at "9+"; the name tells the real count.
  if (count <= 0) {
    return kName;
  }
  return QStringLiteral("%1, %2 unread").arg(kName).arg(count);
}

QString NotificationBell::countText(int count) {
  // Zero or less gives an empty text, which paintEvent takes as no badge. 9 gives "9" and 10 gives
  // "9+", so the badge holds two characters at most.
  if (count <= 0) {
    return {};
  }
  return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

void NotificationBell::setCount(int count) {
  // Compared before the assignment, or the change would be lost. Assistive technology is told
  // after the new name is set, and a repeated count sends no second notice.
  const bool changed = m_count != count;
  m_count = count;
  setAccessibleName(accessibleNameFor(count));
  if (changed) {
    a11y::nameChanged(this);
  }
  update();
}

void NotificationBell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_white ? AppTheme::sheen(40) : AppTheme::lightGreyFill);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  AppIcons::paint(painter, AppIcon::Bell, QRectF(9, 9, 22, 22), m_white ? Qt::white : AppTheme::onSurface);
  const QString text = countText(m_count);
  if (!text.isEmpty()) {
    QFont font = AppTheme::font(9, QFont::Bold);
    painter.setFont(font);
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    // At least 16 px wide, as wide as it is high, and growing to the left from a right edge 3 px
    // inside the bell. A text 12 px wide gives a side of 20, placed at 40 - 20 - 3 = 17.
    const qreal side = qMax<qreal>(16, textWidth + 8);
    const QRectF badge(width() - side - 3, 3, side, 16);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(AppTheme::alert);
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
  }
  if (hasFocus()) {
    // Drawn last so that the badge can't cover the ring.
    a11y::paintFocusRing(painter, QRectF(rect()), height() / 2.0, m_white ? QColor(Qt::white) : QColor());
  }
}

AppBarActions::AppBarActions(AppContext& context, bool showNotification, bool whiteBell, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("AppBarActions"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = kit::flushRow(this, 8);
  Providers& providers = m_context.providers;

  if (showNotification) {
    m_bell = new NotificationBell(whiteBell, this);
    row->addWidget(m_bell);
    connect(m_bell, &QAbstractButton::clicked, this,
            [this] { m_context.router.push(QStringLiteral("/notifications")); });
    if (providers.contains<NotificationCountWatch>()) {
      m_countWatch = &providers.read<NotificationCountWatch>();
      connect(m_countWatch, &NotificationCountWatch::countChanged, this, &AppBarActions::refreshCount);
    }
    refreshCount();
  }

  auto* avatarButton = new AvatarButton(this);
  avatarButton->setObjectName(QStringLiteral("profile_avatar"));
  auto* avatarLayout = new QHBoxLayout(avatarButton);
  avatarLayout->setContentsMargins(3, 3, 3, 3);  // room for the focus ring around the picture
  m_avatar = new NetworkAvatar(32, AppIcon::Person, avatarButton);
  // Presses on the picture go to the button beneath, which by itself shows just the 3 px rim
  // around it.
  m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
  avatarLayout->addWidget(m_avatar);
  row->addWidget(avatarButton);
  connect(avatarButton, &QAbstractButton::clicked, this, [this] {
    // Looked up at each click and not at construction, so flows registered later still count.
    // Without them a click does nothing.
    if (m_context.providers.contains<ShellFlows>()) {
      m_context.providers.read<ShellFlows>().openProfile(m_context, this);
    }
  });

  if (providers.contains<ProfilePhotoWatch>()) {
    m_photoWatch = &providers.read<ProfilePhotoWatch>();
    connect(m_photoWatch, &ProfilePhotoWatch::imageUrlChanged, this, &AppBarActions::refreshProfile);
  }
  // refreshProfile and setOnline use m_avatar without a null check, so both have to run after the
  // avatar is made.
  refreshProfile();

  // Online state: the last published value first, then every published change.
  if (providers.contains<ConnectivityService>()) {
    ConnectivityService& connectivity = providers.read<ConnectivityService>();
    setOnline(connectivity.isOnline());
    connect(&connectivity, &ConnectivityService::onConnectivityChanged, this, &AppBarActions::setOnline);
  } else {
    setOnline(false);
  }
}

void AppBarActions::refreshCount() {
  // There is no bell when notifications are switched off. The watch is held by a QPointer, which
  // turns null when the watch is destroyed, so the next refresh falls back to 0 instead of reading
  // a dead object.
  if (m_bell) {
    m_bell->setCount(m_countWatch ? m_countWatch->unreadCount() : 0);
  }
}

void AppBarActions::refreshProfile() { m_avatar->setUrl(m_photoWatch ? m_photoWatch->imageUrl() : QString()); }

void AppBarActions::setOnline(bool online) {
  m_online = online;
  m_avatar->setStatusColor(online ? kOnline : kOffline);
  // The parent is the button around the picture. It takes the keyboard focus, so the state is put
  // there in words; the colour alone says nothing to assistive technology.
  if (QWidget* button = m_avatar->parentWidget()) {
    button->setAccessibleDescription(online ? QStringLiteral("Online") : QStringLiteral("Offline"));
  }
}

}  // namespace velto
