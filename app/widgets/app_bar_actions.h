#pragma once

#include "themes/app_theme.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace velto {

struct AppContext;
class NetworkAvatar;
class NotificationCountWatch;
class ProfilePhotoWatch;

// The app-bar bell: a bell icon with a red count over its top-right corner ("9+" from 10 on).
class NotificationBell : public QAbstractButton {
  Q_OBJECT
 public:
  static inline const QString kName = QStringLiteral("Notifications");
  NotificationBell(bool white, QWidget* parent = nullptr);
  // What assistive technology reads: "Notifications", with the unread count when there is one.
  static QString accessibleNameFor(int count);
  void setCount(int count);
  int count() const { return m_count; }
  // The text of the count shown, empty when none is shown.
  static QString countText(int count);
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_white;
  int m_count = 0;
};

// The trailing app-bar cluster of most screens: the notification bell (optional, white on dark app
// bars) and the profile avatar with a ring and a dot, green while online and red while offline.
class AppBarActions : public QWidget {
  Q_OBJECT
 public:
  static inline const QColor& kOnline = AppTheme::online;
  static inline const QColor& kOffline = AppTheme::alert;
  static inline const QString kProfileName = QStringLiteral("Profile");

  AppBarActions(AppContext& context, bool showNotification = true, bool whiteBell = false, QWidget* parent = nullptr);

  NotificationBell* bell() const { return m_bell; }
  NetworkAvatar* avatar() const { return m_avatar; }
  bool showsOnline() const { return m_online; }

 private:
  void refreshCount();
  void refreshProfile();
  void setOnline(bool online);

  AppContext& m_context;
  NotificationBell* m_bell = nullptr;
  NetworkAvatar* m_avatar = nullptr;
  QPointer<NotificationCountWatch> m_countWatch;
  QPointer<ProfilePhotoWatch> m_photoWatch;
  bool m_online = false;
};

}  // namespace velto
