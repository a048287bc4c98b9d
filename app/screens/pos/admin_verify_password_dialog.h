#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include "core/utils/await_guard.h"

#include <functional>
#include <optional>

class QLabel;

namespace velto {

struct AppContext;
class CustomTextField;
class PrimaryButton;

// "Verify Admin": the signed-in owner confirms their password before POS mode is switched on. A
// check counts only when the server signs the owner in (its answer carries an access token).
class AdminVerifyPasswordDialog : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Verify Admin");
  static inline const QString kPrompt = QStringLiteral("Please enter your admin password to enable POS mode.");
  static inline const QString kFailed = QStringLiteral("Invalid password. Verification failed.");

  AdminVerifyPasswordDialog(AppContext& context, std::function<void()> onVerified, QWidget* parent = nullptr);

  // Opens the dialog over the window of `from`; it cannot be closed by tapping outside.
  static AdminVerifyPasswordDialog* open(AppContext& context, QWidget* from, std::function<void()> onVerified);

  CustomTextField* passwordField() const { return m_password; }
  PrimaryButton* verifyButton() const { return m_verify; }
  QLabel* accountLabel() const { return m_account; }
  bool isLoading() const { return m_loading; }

  void submit();

 private:
  QCoro::Task<> verify(QString password);
  void setLoading(bool loading);

  AppContext& m_context;
  std::function<void()> m_onVerified;
  CustomTextField* m_password = nullptr;
  QLabel* m_account = nullptr;
  PrimaryButton* m_verify = nullptr;
  QWidget* m_cancel = nullptr;
  std::optional<QString> m_error;
  bool m_loading = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
