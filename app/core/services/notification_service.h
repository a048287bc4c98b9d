#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include "core/utils/await_guard.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velto {

class ClockTimer;
class SocketService;
class SocketSubscription;

// The live notifications of the signed-in user: listens to the websocket's "UserUpdate" stream and
// asks for a banner for each push notification, unless the user silenced the notification's branch.
// The stream is renewed whenever it ends while a user is signed in, and closed at sign-out.
class NotificationService : public QObject {
  Q_OBJECT
 public:
  static inline const QString kPushSentType = QStringLiteral("push_notification");
  // How long a stream that ended waits before it is asked for again, so a server that refuses it
  // is not asked in a tight loop.
  static constexpr std::chrono::milliseconds kRenewDelay{1000};

  // The signed-in user's stored id, if any.
  using UserIdSource = std::function<QCoro::Task<std::optional<qint64>>()>;
  // The user's notification switch of a branch: false silences its banners.
  using SwitchCheck = std::function<QCoro::Task<bool>(qint64 userId, qint64 branchId)>;

  NotificationService(SocketService* socket, UserIdSource userId, QObject* parent = nullptr);
  ~NotificationService() override;

  // The push-messaging token of this device. The desktop has no push messaging, so there is never
  // a token; live notifications arrive over the websocket instead. Never fails.
  static QCoro::Task<std::optional<QString>> getFCMToken();

  // Consulted before a banner of a branch is asked for; without one every banner is shown.
  void setSwitchCheck(SwitchCheck check) { m_switchCheck = std::move(check); }

  // Starts the listener; later calls do nothing. The stream runs while a user is signed in.
  void listenToDesktopNotifications();
  // A user signed in (the stream is opened when the listener runs) or out (the stream is closed).
  void setSignedIn(bool signedIn);

  bool isListening() const { return m_listening; }
  bool hasLiveStream() const;

  // Handles one result of the stream: a push notification with a title and a message asks for a
  // banner unless its branch's switch is off for the stored user.
  void handleResult(const QJsonObject& result);

  // The text form of a payload value: texts as they are, whole numbers without a fraction (through
  // the range-checked reading), other numbers and booleans as written; none for null or absent.
  static std::optional<QString> textOf(const QJsonValue& value);
  // The integer a payload value stands for, when its text is one.
  static std::optional<qint64> integerOf(const QJsonValue& value);

 Q_SIGNALS:
  // A banner is due: its title, message and the notification as delivered.
  void bannerRequested(const QString& title, const QString& message, const QJsonObject& payload);

 private:
  void openStream();
  void closeStream();
  void scheduleRenewal();
  QCoro::Task<> handleNotification(QJsonObject notification);

  QPointer<SocketService> m_socket;
  UserIdSource m_userId;
  SwitchCheck m_switchCheck;
  std::unique_ptr<SocketSubscription> m_stream;
  std::unique_ptr<ClockTimer> m_renewTimer;
  bool m_listening = false;
  bool m_signedIn = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
