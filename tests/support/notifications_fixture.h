#pragma once

// Notifications as the server sends them, and a repository whose answers a test sets.
#include "core/utils/clock.h"
#include "repositories/notification_repo/notification_repo.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <chrono>
#include <deque>
#include <exception>

namespace velto::test {

inline QJsonObject notificationJson(qint64 id, const QString& status = QStringLiteral("unread")) {
  return QJsonObject{{"id", static_cast<double>(id)},
                     {"title", QStringLiteral("Order %1 created").arg(id)},
                     {"notificationType", "new_order"},
                     {"notificationStatus", status},
                     {"notificationCategory", "order"},
                     {"notificationSentType", "push_notification"},
                     {"message", "m"},
                     {"alert", false},
                     {"userId", 1},
                     {"referenceId", static_cast<double>(id + 100)},
                     {"createdAt", "2026-12-14T05:00:00.000Z"},
                     {"updatedAt", "2026-12-14T05:00:00.000Z"}};
}

inline NotificationModel notification(qint64 id, const QString& status = QStringLiteral("unread")) {
  return NotificationModel::fromJson(notificationJson(id, status));
}

// A repository whose answers the test sets: the list of each branch, failures, the mark-all answer.
// A fetch answers with the list as it was when asked, after the next of `fetchDelays` on the
// current clock (at once when none is left), so that answers can arrive out of order; so does a
// mark, after the next of `markDelays`.
class ScriptedNotificationRepo : public NotificationRepo {
 public:
  explicit ScriptedNotificationRepo(GraphQLService& graphql) : NotificationRepo(graphql) {}

  QCoro::Task<QList<NotificationModel>> getNotificationsByBranch(qint64 branchId) override {
    fetches << branchId;
    if (fetchFailure) {
      std::rethrow_exception(fetchFailure);
    }
    QList<NotificationModel> answer = lists.value(branchId);
    if (const std::chrono::milliseconds delay = next(fetchDelays); delay.count() > 0) {
      co_await Clock::current().sleep(delay);
    }
    co_return answer;
  }
  QCoro::Task<NotificationModel> markAsRead(qint64 id) override {
    marks << id;
    if (markFailure) {
      std::rethrow_exception(markFailure);
    }
    NotificationModel marked = notification(id, NotificationModel::kRead);
    if (const std::chrono::milliseconds delay = next(markDelays); delay.count() > 0) {
      co_await Clock::current().sleep(delay);
    }
    co_return marked;
  }
  QCoro::Task<bool> markAllAsRead(qint64 branchId) override {
    markAlls << branchId;
    co_return markAllAnswer;
  }

  QHash<qint64, QList<NotificationModel>> lists;
  std::exception_ptr fetchFailure;
  std::exception_ptr markFailure;
  bool markAllAnswer = true;
  QList<qint64> fetches;
  QList<qint64> marks;
  QList<qint64> markAlls;
  std::deque<std::chrono::milliseconds> fetchDelays;
  std::deque<std::chrono::milliseconds> markDelays;

 private:
  static std::chrono::milliseconds next(std::deque<std::chrono::milliseconds>& delays) {
    if (delays.empty()) {
      return std::chrono::milliseconds(0);
    }
    const std::chrono::milliseconds delay = delays.front();
    delays.pop_front();
    return delay;
  }
};

}  // namespace velto::test
