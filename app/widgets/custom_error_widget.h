#pragma once

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class QPushButton;

namespace velto {

// What is known of a view whose build failed.
struct ErrorDetails {
  std::exception_ptr exception;
  QString exceptionText;  // the failure's description
  QString stackTrace;     // empty when unknown
  QString context;        // where it happened, e.g. the screen's name
};

// Shown in place of a view whose build failed (only that view, not the window): an error icon,
// "Oops! Something went wrong.", a short reassurance and "Go to Dashboard", which leads to "/orders".
class CustomErrorWidget : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Oops! Something went wrong.");
  static inline const QString kMessage =
      QStringLiteral("A small hiccup occurred. Don't worry, you can head back to the dashboard to continue.");
  static inline const QString kButtonLabel = QStringLiteral("Go to Dashboard");
  static inline const QString kDashboardPath = QStringLiteral("/orders");

  explicit CustomErrorWidget(ErrorDetails details, QWidget* parent = nullptr);

  const ErrorDetails& errorDetails() const { return m_details; }
  QPushButton* dashboardButton() const { return m_button; }

  // The router installs how a path is opened (replacing the current location).
  using Navigator = std::function<void(const QString& path)>;
  static void setNavigator(Navigator navigator);

 Q_SIGNALS:
  // Emitted with "/orders" when "Go to Dashboard" is pressed.
  void navigationRequested(const QString& path);

 private:
  ErrorDetails m_details;
  QPushButton* m_button = nullptr;
};

// Builds a view. When the build throws, the failure is reported to telemetry with `context` (as the
// framework's error hook does) and a CustomErrorWidget stands in the view's place.
QWidget* buildGuarded(const std::function<QWidget*()>& build, const QString& context = QString(),
                      QWidget* parent = nullptr);

}  // namespace velto
