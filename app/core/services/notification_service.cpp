/*
 * Keeps a subscription to the signed-in user's notifications open and turns its results into
 * banner requests. A stream needs both a started listener and a signed-in user, in either order,
 * so both entry points lead to the same guarded opening step. When the stream completes, a timer
 * asks for it again after a delay. Each usable result runs through its own coroutine, which may
 * wait for the stored user id and the branch switch before the signal is emitted.
 */
#include "core/services/notification_service.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/services/socket_service.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"

#include <QJsonDocument>

namespace velto {

NotificationService::NotificationService(SocketService* socket, UserIdSource userId, QObject* parent)
    : QObject(parent), m_socket(socket), m_userId(std::move(userId)) {}

// Defined here because the header only forward-declares the types held by its unique_ptr members,
// and destroying those needs the full definitions.
NotificationService::~NotificationService() = default;

QCoro::Task<std::optional<QString>> NotificationService::getFCMToken() { co_return std::nullopt; }

void NotificationService::listenToDesktopNotifications() {
  if (m_listening) {
    return;
  }
  m_listening = true;
  openStream();
}

void NotificationService::setSignedIn(bool signedIn) {
  // Set before the stream is cancelled, so a completion signalled while closing finds the user
  // signed out and schedules no renewal.
  m_signedIn = signedIn;
  if (signedIn) {
    openStream();
  } else {
    closeStream();
  }
}

bool NotificationService::hasLiveStream() const { return m_stream && m_stream->isActive(); }

void NotificationService::openStream() {
  // Several paths lead here, so a live stream is left running and not replaced by a new
  // subscription.
  if (!m_listening || !m_signedIn || !m_socket || hasLiveStream()) {
    return;
  }
  // A renewal that is still pending is dropped, as the stream opened below makes it needless.
  if (m_renewTimer) {
    m_renewTimer->stop();
  }
  m_stream = m_socket->subscribeToUser();
  connect(m_stream.get(), &SocketSubscription::next, this, &NotificationService::handleResult);
  connect(m_stream.get(), &SocketSubscription::error, this, [](const QJsonArray& errors) {
    qCWarning(lcNotification) << "Desktop Notification Subscription Error:" << errors.size() << "error(s)";
  });
  connect(m_stream.get(), &SocketSubscription::completed, this, &NotificationService::scheduleRenewal);
}

void NotificationService::closeStream() {
  if (m_renewTimer) {
    m_renewTimer->stop();
  }
  if (m_stream) {
    m_stream->cancel();
    // Dropped later: this may run inside one of the stream's own signals.
    m_stream.release()->deleteLater();
  }
}

void NotificationService::scheduleRenewal() {
  if (!m_listening || !m_signedIn) {
    return;
  }
  qCInfo(lcNotification) << "the live notification stream ended; asking for it again";
  if (!m_renewTimer) {
    m_renewTimer = Clock::current().createTimer(this);
    connect(m_renewTimer.get(), &ClockTimer::timeout, this, [this] {
      // The ended stream is let go here, in the timer's call, and not in the handler of its own
      // completed signal.
      if (m_stream && !m_stream->isActive()) {
        m_stream.release()->deleteLater();
      }
      openStream();
    });
  }
  m_renewTimer->start(kRenewDelay, true);
}

std::optional<QString> NotificationService::textOf(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Double:
      if (const std::optional<qint64> whole = json::wholeNumber<qint64>(value)) {
        return QString::number(*whole);
      }
      // The shortest digits that read back as the same double, so 0.1 gives "0.1" without a tail
      // of rounding noise.
      return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return std::nullopt;
}

std::optional<qint64> NotificationService::integerOf(const QJsonValue& value) {
  // Going through the text form lets an id sent as the number 42 or as the string " 42 " read as
  // 42, while "4.5", true and null give none.
  const std::optional<QString> text = textOf(value);
  if (!text) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 number = text->trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

void NotificationService::handleResult(const QJsonObject& result) {
  const QJsonValue errors = result.value(QStringLiteral("errors"));
  if (errors.isArray() && !errors.toArray().isEmpty()) {
    qCWarning(lcNotification) << "Desktop Notification Subscription Error:" << errors.toArray().size() << "error(s)";
    return;
  }
  const QJsonValue notification = result.value(QStringLiteral("data"))
                                      .toObject()
                                      .value(QStringLiteral("UserUpdate"))
                                      .toObject()
                                      .value(QStringLiteral("notification"));
  if (!notification.isObject()) {
    return;
  }
  // Results are handled as they come: one waiting for the switch does not hold up the next.
  detach(handleNotification(notification.toObject()), QStringLiteral("NotificationService.handleNotification"));
}

QCoro::Task<> NotificationService::handleNotification(QJsonObject notification) {
  const AwaitGuard guard = m_awaits.guard();
  // An absent or null type compares unequal as well, so such a notification is dropped.
  if (textOf(notification.value(QStringLiteral("notificationSentType"))) != kPushSentType) {
    co_return;
  }
  const std::optional<qint64> branchId = integerOf(notification.value(QStringLiteral("branchId")));
  // The switch is asked only when there is a branch id, a user id source and a check. If one of
  // them is missing, or no user id is stored, the banner goes ahead.
  if (branchId && m_userId && m_switchCheck) {
    const std::optional<qint64> userId = co_await m_userId();
    if (!guard) {
      co_return;
    }
    if (userId) {
      // The local copy keeps the callable alive while the coroutine is suspended, even if
      // setSwitchCheck() replaces the member meanwhile.
      const SwitchCheck check = m_switchCheck;
      const bool enabled = co_await check(*userId, *branchId);
      if (!guard || !enabled) {
        co_return;
      }
    }
  }
  const std::optional<QString> title = textOf(notification.value(QStringLiteral("title")));
  const std::optional<QString> message = textOf(notification.value(QStringLiteral("message")));
  // Only absent or null values stop here; an empty string still counts as present.
  if (!title || !message) {
    co_return;
  }
  Q_EMIT bannerRequested(*title, *message, notification);
}

}  // namespace velto
