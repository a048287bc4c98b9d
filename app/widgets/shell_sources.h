#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace velto {

struct AppContext;

// What the shell shows of state holders whose features are not part of the application yet. Each
// is looked up in the providers when present; without one the shell shows the neutral case (no
// apply-for-billing button, no unread count). The billing-profile state holder, the notification
// state holder and the account flows register an adapter of these when they arrive.

// The application-wide billing-profile state holder as the apply-for-billing button sees it.
class BillingProfileWatch : public QObject {
  Q_OBJECT
 public:
  enum class Status { Initial, Loading, Success, Error };
  using QObject::QObject;

  virtual Status status() const = 0;
  // Loads the profile of the branch (the button asks once per appearance).
  virtual void fetchProfile(qint64 branchId) = 0;

 Q_SIGNALS:
  void statusChanged();
};

// The notification state holder as the app-bar bell sees it.
class NotificationCountWatch : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Notifications whose status is not "read" while they are loaded; 0 in every other state.
  virtual int unreadCount() const = 0;

 Q_SIGNALS:
  void countChanged();
};

// The signed-in user's profile as the app-bar avatar sees it.
class ProfilePhotoWatch : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The address of the user's photo while the profile is loaded; empty in every other state.
  virtual QString imageUrl() const = 0;

 Q_SIGNALS:
  void imageUrlChanged();
};

// The account flows the shell opens: turning POS mode on (owner only), the profile sheet the
// app-bar avatar opens, the branch-type sheet that starts branch creation and the billing promotion
// (at once from the drawer; over a screen, such as the order dashboard, only when it is due).
class ShellFlows : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void enablePosMode(AppContext& context, QWidget* from) = 0;
  virtual void openProfile(AppContext& context, QWidget* from) = 0;
  virtual void startBranchCreation(AppContext& context, QWidget* from) = 0;
  virtual void showBillingPromotion(AppContext& context, QWidget* from) = 0;
  virtual void considerBillingPromotion(AppContext& context, QWidget* screen, qint64 branchId) = 0;
};

}  // namespace velto
