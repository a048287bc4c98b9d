#pragma once

#include "blocs/notification_bloc/notification_bloc.h"
#include "core/utils/await_guard.h"
#include "models/notification_model/notification_model.h"
#include "widgets/list_page.h"

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace velto {

struct AppContext;
class BranchBloc;
class SilentLoadingBar;

// How a notification card looks by its title: the first of "payment", "created", "progress",
// "confirmed" found in the lower-cased title decides the icon and its colours.
struct NotificationStyle {
  enum class Kind { Payment, Created, Progress, Confirmed, Other };
  Kind kind = Kind::Other;
  QColor iconColor;
  QColor tileColor;
  static NotificationStyle forTitle(const QString& title);
};

// One notification: icon tile, title (with " #" and the reference), unread dot, age, message and,
// for an order notification with a reference, "View Order". The card is one button.
class NotificationCard : public QAbstractButton {
  Q_OBJECT
 public:
  NotificationCard(NotificationModel notification, const QDateTime& now, std::function<void()> onTap,
                   QWidget* parent = nullptr);
  const NotificationModel& notification() const { return m_notification; }
  // Whether the card offers its order ("View Order").
  bool linksOrder() const;
  QString ageText() const { return m_age; }
  QSize sizeHint() const override;

  // The age of a notification created at `createdAt`, seen at `now`: "Just now", "<n>m ago",
  // "<n>h ago" or "<n>d ago" (whole units, cut toward zero; a future time is "Just now").
  static QString relativeTime(const QDateTime& createdAt, const QDateTime& now);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NotificationModel m_notification;
  QString m_age;
  NotificationStyle m_style;
};

// "/notifications": the current branch's notifications, today's first, then the earlier ones;
// one or all can be marked read, and an order notification leads to its order.
class NotificationsScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Notifications");
  static inline const QString kMarkAllRead = QStringLiteral("Mark all read");
  static inline const QString kToday = QStringLiteral("Today");
  static inline const QString kEarlier = QStringLiteral("Earlier");

  explicit NotificationsScreen(AppContext& context, QWidget* parent = nullptr);

  ListPage* listPage() const { return m_list; }
  QPushButton* markAllButton() const { return m_markAll; }
  SilentLoadingBar* loadingBar() const { return m_bar; }
  QList<NotificationCard*> cards() const;
  // The section headers shown, in order.
  QStringList sectionHeaders() const;
  // Whether a notification belongs under "Today": its creation falls on the local calendar day of
  // `now` (an instant in UTC is first taken into the local time zone).
  static bool isToday(const QDateTime& createdAt, const QDateTime& now);
  // Fetches again (F5, "Try Again").
  void refresh();

 private:
  void render();
  void openCard(const NotificationModel& notification);
  QCoro::Task<> confirmMarkAll();
  std::optional<qint64> selectedBranchId() const;

  AppContext& m_context;
  QPointer<NotificationBloc> m_bloc;
  QPointer<BranchBloc> m_branches;
  SilentLoadingBar* m_bar = nullptr;
  QPushButton* m_markAll = nullptr;
  ListPage* m_list = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
