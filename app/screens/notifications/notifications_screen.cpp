/*
 * Shows the selected branch's notifications in two sections and lets the user mark them read or
 * open their orders. The screen changes no notification itself: taps and the confirmed "Mark all
 * read" become events for NotificationBloc, whose next state brings render() to rebuild the rows.
 * A card is fixed once built, so its age and read mark change only by being replaced. Bloc and
 * branch pointers can be null, and each use checks them first.
 */
#include "screens/notifications/notifications_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/order_detail_bloc/order_detail_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/silent_loading_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

const QColor& kNotificationReadAge = AppTheme::hintText;

// Other leaves the switch for the bell at the end. With no default label, a compiler can warn when
// a new kind is added but not handled here.
QPixmap notificationIcon(NotificationStyle::Kind kind, const QColor& color) {
  switch (kind) {
    case NotificationStyle::Kind::Payment:
      return AppIcons::pixmap(AppIcon::Finance, 20, color);
    case NotificationStyle::Kind::Created:
      return AppIcons::pixmap(AppIcon::Orders, 20, color);
    case NotificationStyle::Kind::Progress:
      return AppIcons::pixmap(AppIcon::History, 20, color, 2.0);
    case NotificationStyle::Kind::Confirmed:
      return AppIcons::pixmap(AppIcon::CheckCircle, 20, color, 2.0);
    case NotificationStyle::Kind::Other:
      break;
  }
  return AppIcons::pixmap(AppIcon::Bell, 20, color);
}

// sectionHeaders() finds these rows by the object name and casts them to QLabel unchecked, so both
// the name and the widget type must stay in step with it.
QLabel* notificationSectionHeader(const QString& text, QWidget* parent) {
  QLabel* header = kit::text(text, 13, QFont::Bold, AppTheme::mutedText, parent);
  header->setObjectName(QStringLiteral("notification_section"));
  header->setContentsMargins(4, 10, 0, 2);
  a11y::describe(header, QAccessible::Heading);
  header->setAccessibleName(text);
  return header;
}

QWidget* notificationEmptyView() {
  auto* view = new QWidget();
  view->setObjectName(QStringLiteral("NotificationEmptyView"));
  auto* column = new QVBoxLayout(view);
  column->setSpacing(12);
  column->addStretch(1);
  auto* bell = new QLabel(view);
  bell->setPixmap(AppIcons::painted(96, 2.0, [](QPainter& painter, const QRectF& rect) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor tint = AppTheme::primary;
    tint.setAlphaF(0.1);
    painter.setBrush(tint);
    painter.drawEllipse(rect);
    // The bell is inset by 26 on each side of the tinted circle: in a 96 wide rectangle it gets 96
    // - 52 = 44.
    AppIcons::paint(painter, AppIcon::Bell, rect.adjusted(26, 26, -26, -26), AppTheme::primary);
  }));
  bell->setFixedSize(96, 96);
  a11y::setPicture(bell);
  column->addWidget(bell, 0, Qt::AlignHCenter);
  QLabel* title = kit::text(QStringLiteral("All caught up!"), 18, QFont::Bold, AppTheme::onSurface, view);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  QLabel* text =
      kit::text(QStringLiteral("No new notifications at the moment."), 14, QFont::Normal, AppTheme::mutedText, view);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  // With one part of the spare height above and two below, the message sits a little over the
  // middle.
  column->addStretch(2);
  return view;
}

}  // namespace

// The order of the tests matters where a title holds two of the words: "Payment confirmed" is a
// Payment, because that test comes first. Matching is by substring, so "Recreated" also counts as
// created.
NotificationStyle NotificationStyle::forTitle(const QString& title) {
  const QString lower = title.toLower();
  if (lower.contains(QLatin1String("payment"))) {
    return {Kind::Payment, AppTheme::notifyPayment, AppTheme::notifyPaymentFill};
  }
  if (lower.contains(QLatin1String("created"))) {
    return {Kind::Created, AppTheme::notifyCreated, AppTheme::notifyCreatedFill};
  }
  if (lower.contains(QLatin1String("progress"))) {
    return {Kind::Progress, AppTheme::notifyProgress, AppTheme::notifyProgressFill};
  }
  if (lower.contains(QLatin1String("confirmed"))) {
    return {Kind::Confirmed, AppTheme::notifyConfirmed, AppTheme::notifyConfirmedFill};
  }
  // A title with none of the words gets the primary colour, on a tile of the same colour at a
  // tenth of its opacity.
  QColor tile = AppTheme::primary;
  tile.setAlphaF(0.1);
  return {Kind::Other, AppTheme::primary, tile};
}

// ---- NotificationCard

NotificationCard::NotificationCard(NotificationModel notification, const QDateTime& now, std::function<void()> onTap,
                                   QWidget* parent)
    : QAbstractButton(parent),
      m_notification(std::move(notification)),
      m_age(relativeTime(m_notification.createdAt, now)),
      m_style(NotificationStyle::forTitle(m_notification.title)) {
  // Age and style are worked out from m_notification, as the parameter has been moved from by
  // then. That relies on m_notification being declared before the other two members.
  setObjectName(QStringLiteral("NotificationCard"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  const bool unread = m_notification.isUnread();
  QString title = m_notification.title;
  // The reference is added for any kind of notification, not just orders: "Order created" with
  // reference 57 reads "Order created #57". The style was already chosen from the bare title.
  if (m_notification.referenceId) {
    title += QStringLiteral(" #") + QString::number(*m_notification.referenceId);
  }
  // The card is a single button, so its whole content is spoken as one name, such as "Order
  // created #57, unread, 5m ago" followed by the message.
  QStringList spoken{title, unread ? QStringLiteral("unread") : QStringLiteral("read"), m_age, m_notification.message};
  if (linksOrder()) {
    spoken << QStringLiteral("View Order");
  }
  setAccessibleName(spoken.join(QStringLiteral(", ")));
  a11y::describe(this, QAccessible::Button);
  a11y::activateOnEnter(this);
  // onTap has to hold a callable, since calling an empty std::function throws.
  connect(this, &QAbstractButton::clicked, this, std::move(onTap));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  auto* tile = new QLabel(this);
  tile->setFixedSize(42, 42);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(notificationIcon(m_style.kind, m_style.iconColor));
  // The tile's fill is the kind's own.
  tile->setStyleSheet(AppTheme::themed(QStringLiteral("background: %1; border-radius: 10px;"))
                          .arg(m_style.tileColor.name(QColor::HexArgb)));
  a11y::setPicture(tile);
  row->addWidget(tile, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* firstLine = new QHBoxLayout();
  firstLine->setSpacing(8);
  QLabel* titleLabel = kit::text(title, 15, unread ? QFont::Bold : QFont::DemiBold, AppTheme::onSurface, this);
  titleLabel->setObjectName(QStringLiteral("notification_title"));
  firstLine->addWidget(titleLabel, 1);
  if (unread) {
    auto* dot = new QLabel(this);
    dot->setObjectName(QStringLiteral("notification_unread_dot"));
    dot->setFixedSize(8, 8);
    AppTheme::setRole(dot, QStringLiteral("unreadDot"));
    firstLine->addWidget(dot, 0, Qt::AlignVCenter);
  }
  QLabel* age = kit::text(m_age, 12, unread ? QFont::DemiBold : QFont::Normal,
                          unread ? AppTheme::onSurface : kNotificationReadAge, this);
  age->setObjectName(QStringLiteral("notification_age"));
  firstLine->addWidget(age);
  texts->addLayout(firstLine);
  QLabel* message = kit::text(m_notification.message, AppTheme::font(13), AppTheme::mutedText, this, true);
  message->setObjectName(QStringLiteral("notification_message"));
  // Caps the message at two lines plus 2 pixels of slack; with a line spacing of 17 that is 36.
  // The limit depends on the label's font, so the font must be set before this.
  message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 2);
  texts->addWidget(message);
  if (linksOrder()) {
    QLabel* view = kit::text(QStringLiteral("View Order  \u203A"), 13, QFont::DemiBold, AppTheme::primary, this);
    view->setObjectName(QStringLiteral("notification_view_order"));
    texts->addWidget(view);
  }
  row->addLayout(texts, 1);
}

// Both parts are needed: an order notification without a reference has no order to open.
// openCard() tests the same pair, and the two must agree or "View Order" would promise what a tap
// does not do.
bool NotificationCard::linksOrder() const {
  return m_notification.isOrderNotification() && m_notification.referenceId.has_value();
}

// Takes the larger value in each direction, so a layout that asks for 250 by 90 gives 300 by 90.
QSize NotificationCard::sizeHint() const { return QAbstractButton::sizeHint().expandedTo(QSize(300, 72)); }

// The tests run from special to general, so the last line sees only 60 to 3599 seconds. Ages are
// cut, not rounded: 3599 seconds is "59m ago", 7200 is "2h ago" and 90000, which is 25 hours, is
// "1d ago". An invalid date makes secsTo() return 0 and so reads "Just now".
QString NotificationCard::relativeTime(const QDateTime& createdAt, const QDateTime& now) {
  const qint64 seconds = createdAt.secsTo(now);
  if (seconds < 60) {
    return QStringLiteral("Just now");
  }
  if (seconds >= 24 * 3600) {
    return QStringLiteral("%1d ago").arg(seconds / (24 * 3600));
  }
  if (seconds >= 3600) {
    return QStringLiteral("%1h ago").arg(seconds / 3600);
  }
  return QStringLiteral("%1m ago").arg(seconds / 60);
}

void NotificationCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel of inset keeps the one pixel border inside the widget; on the bare rectangle its
  // outer half would be clipped.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(AppTheme::divider, 1));
  QColor fill = m_notification.isUnread() ? AppTheme::pressedFill : QColor(Qt::white);
  if (underMouse()) {
    // A factor of 103 darkens the fill by about three per cent, over the read and the unread
    // colour alike.
    fill = fill.darker(103);
  }
  painter.setBrush(fill);
  painter.drawRoundedRect(card, 12, 12);
  // Drawn last so that the ring lies on top of the fill and border.
  if (hasFocus()) {
    a11y::paintFocusRing(painter, card, 12);
  }
}

// ---- NotificationsScreen

NotificationsScreen::NotificationsScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("NotificationsScreen"));
  setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(this, QStringLiteral("page"));
  Providers& providers = m_context.providers;
  m_bloc = &providers.read<NotificationBloc>();
  // Null when no BranchBloc is provided; the page then has no branch, and refresh() does nothing.
  m_branches = readIfProvided<BranchBloc>(providers);

  auto* column = kit::flushColumn(this);
  kit::TitleBarLook look;
  look.name = QStringLiteral("notifications_app_bar");
  look.margins = QMargins(20, 10, 16, 10);
  look.spacing = 12;
  look.trailingSpacing = 12;
  look.titleFont = AppTheme::font(22, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.titleTakesRoom = false;
  look.stretchAfterTitle = true;
  look.divider = true;
  const kit::TitleBar bar = kit::titleBar(kTitle, look, nullptr, {}, this);
  a11y::describe(bar.title, QAccessible::Heading);
  m_markAll = new QPushButton(kMarkAllRead, bar.widget);
  m_markAll->setObjectName(QStringLiteral("notifications_mark_all"));
  m_markAll->setFlat(true);
  m_markAll->setCursor(Qt::PointingHandCursor);
  m_markAll->setFont(AppTheme::font(14, QFont::DemiBold));
  AppTheme::setRole(m_markAll, QStringLiteral("textAction"));
  // Leaves 36 pixels around the text so that the label is not cut. It measures the button's own
  // font, which is why the font is set first.
  m_markAll->setMinimumWidth(QFontMetrics(m_markAll->font()).horizontalAdvance(kMarkAllRead) + 36);
  a11y::activateOnEnter(m_markAll);
  // A click cannot wait for a coroutine, so the task is detached and given a name.
  connect(m_markAll, &QPushButton::clicked, this,
          [this] { detach(confirmMarkAll(), QStringLiteral("NotificationsScreen.confirmMarkAll")); });
  bar.trailing->addWidget(m_markAll);
  bar.trailing->addWidget(new AppBarActions(m_context, false, false, bar.widget));
  column->addWidget(bar.widget);
  m_bar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_bar);

  m_list = new ListPage(QStringLiteral("notifications"), this);
  m_list->setListSpacing(QMargins(20, 8, 20, 24), 10);
  m_list->setEmptyContent(notificationEmptyView());
  m_list->setRetryText(QStringLiteral("Try Again"));
  connect(m_list, &ListPage::retryRequested, this, &NotificationsScreen::refresh);
  connect(m_list, &ListPage::refreshRequested, this, &NotificationsScreen::refresh);
  column->addWidget(m_list, 1);

  // Connected before the fetch is queued, so its state changes are not missed. render() first
  // draws what the bloc already holds, and refresh() then asks for newer data.
  connect(m_bloc, &BlocBase::stateChanged, this, &NotificationsScreen::render);
  render();
  refresh();
}

std::optional<qint64> NotificationsScreen::selectedBranchId() const {
  return m_branches ? m_branches->selectedBranchId() : std::nullopt;
}

// Only queues an event; the answer arrives through render(). Without a branch or bloc the call is
// a no-op, also for the "Try Again" button.
void NotificationsScreen::refresh() {
  if (const std::optional<qint64> branchId = selectedBranchId(); branchId && m_bloc) {
    m_bloc->add(FetchNotifications{*branchId});
  }
}

// Compares calendar days, not elapsed time: at 00:10 a notification from 23:30 is under "Earlier",
// though its card says "40m ago".
bool NotificationsScreen::isToday(const QDateTime& createdAt, const QDateTime& now) {
  return createdAt.toLocalTime().date() == now.toLocalTime().date();
}

// The rows mix headers and cards; the cast yields null for a header, which drops it and keeps the
// cards in display order.
QList<NotificationCard*> NotificationsScreen::cards() const {
  QList<NotificationCard*> found;
  for (QWidget* row : m_list->rows()) {
    if (auto* card = qobject_cast<NotificationCard*>(row)) {
      found << card;
    }
  }
  return found;
}

QStringList NotificationsScreen::sectionHeaders() const {
  QStringList headers;
  // Headers count only while the list itself is the current view; otherwise the answer is empty.
  if (m_list->view() != ListPage::View::List) {
    return headers;
  }
  for (QWidget* row : m_list->rows()) {
    if (row->objectName() == QLatin1String("notification_section")) {
      headers << static_cast<QLabel*>(row)->text();
    }
  }
  return headers;
}

void NotificationsScreen::render() {
  if (!m_bloc) {
    return;
  }
  const NotificationState& state = m_bloc->state();
  const auto* loaded = std::get_if<NotificationLoaded>(&state);
  m_bar->setLoading(loaded && loaded->isRefreshing);
  if (const auto* error = std::get_if<NotificationError>(&state)) {
    m_list->showFailure(error->message);
    return;
  }
  // States that are neither failed nor loaded, the one before the first fetch included, are shown
  // as loading.
  if (!loaded) {
    m_list->showLoading();
    return;
  }
  // The cards are about to be replaced, so keyboard focus is remembered by notification id rather
  // than by widget. This has to be read before showRows() swaps the rows.
  const QWidget* focused = focusWidget();
  const std::optional<qint64> focusedId =
      qobject_cast<const NotificationCard*>(focused)
          ? std::optional<qint64>(static_cast<const NotificationCard*>(focused)->notification().id)
          : std::nullopt;
  // One reading of the clock serves the whole pass, so sections and ages cannot disagree across
  // midnight.
  const QDateTime now = Clock::current().now();
  QList<NotificationModel> today;
  QList<NotificationModel> earlier;
  // Splits without sorting: within each section the notifications keep the order the bloc gave
  // them.
  for (const NotificationModel& notification : loaded->notifications) {
    (isToday(notification.createdAt, now) ? today : earlier).append(notification);
  }
  QList<QWidget*> rows;
  QWidget* parent = m_list->rowParent();
  NotificationCard* refocus = nullptr;
  // A section without items adds no header, and with no notifications rows stays empty.
  const auto addSection = [&](const QString& header, const QList<NotificationModel>& items) {
    if (items.isEmpty()) {
      return;
    }
    rows << notificationSectionHeader(header, parent);
    for (const NotificationModel& notification : items) {
      // The callback keeps its own copy of the notification, because the bloc's list may have
      // changed by the time of the tap.
      auto* card = new NotificationCard(
          notification, now, [this, notification] { openCard(notification); }, parent);
      // An empty focusedId equals no id, so refocus stays null when no card had focus.
      if (focusedId == notification.id) {
        refocus = card;
      }
      rows << card;
    }
  };
  addSection(kToday, today);
  addSection(kEarlier, earlier);
  m_list->showRows(rows);
  // Focus moves only after the new rows are in the list. If the notification is no longer there,
  // nothing is focused here.
  if (refocus) {
    refocus->setFocus(Qt::OtherFocusReason);
  }
}

// The two steps are independent: a tap on a read notification still opens its order, and one on an
// unread notice without an order only marks it read.
void NotificationsScreen::openCard(const NotificationModel& notification) {
  if (notification.isUnread() && m_bloc) {
    m_bloc->add(MarkAsRead{notification.id});
  }
  if (notification.isOrderNotification() && notification.referenceId) {
    // The route carries no id, so the order is named only by this event. It is queued before the
    // push, so that the load is already requested when the page opens.
    if (m_context.providers.contains<OrderDetailBloc>()) {
      m_context.providers.read<OrderDetailBloc>().add(FetchOrderDetails{*notification.referenceId});
    }
    m_context.router.push(QStringLiteral("/order-details"));
  }
}

QCoro::Task<> NotificationsScreen::confirmMarkAll() {
  // Taken before the wait, while the screen surely exists; afterwards it tells whether members may
  // still be touched.
  const AwaitGuard guard = m_awaits.guard();
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Mark all as read");
  options.message = QStringLiteral("This will mark all your notifications as read. This action cannot be undone.");
  const std::optional<bool> confirmed = co_await AppConfirmDialog::show(this, options);
  // The guard is tested first, before any member is used. Comparing with true treats a dialog
  // closed without an answer the same as a refusal.
  if (!guard || confirmed != true) {
    co_return;
  }
  // The branch is read after the dialog, so the one selected at the moment of confirming is the
  // one marked.
  if (const std::optional<qint64> branchId = selectedBranchId(); branchId && m_bloc) {
    m_bloc->add(MarkAllAsRead{*branchId});
  }
}

}  // namespace velto
