#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace velto {

class ConnectivityService;

// The screens' gate in front of an action that needs the server.
class ConnectivityGuard {
 public:
  static QString offlineMessage();

  // Shows an error message to the user (the screen's error snackbar).
  using ShowError = std::function<void(const QString& message)>;

  // Gives true when the API host can be reached. Offline it shows the offline message through
  // `showError`, but only while `screen` still exists and is shown, and gives false. Kept free of
  // widget types: a QWidget screen is tested through its "visible" property.
  static QCoro::Task<bool> check(ConnectivityService* service, QPointer<QObject> screen, ShowError showError);

  // Whether `screen` still exists and, when it has a "visible" property, is shown.
  static bool isShown(const QObject* screen);
};

}  // namespace velto
