#pragma once

#include "blocs/reset_password_bloc/account_form.h"
#include "core/router/route_state.h"
#include "core/utils/otp_countdown.h"
#include "widgets/text_field_base.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace velto {

struct AppContext;
class AccountFormField;
class IconButton;
class PrimaryButton;
class ResendButton;

// The frame of the sign-up, verification and password-reset pages: an app bar (back arrow, title,
// optional divider) over a scrollable column at most 450 pixels wide, centred in the window.
class AccountPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kBack = QStringLiteral("Back");

  AccountPage(const QString& objectName, const QString& title, bool divider, QWidget* parent = nullptr);

  QVBoxLayout* column() const { return m_column; }
  QWidget* content() const { return m_content; }
  IconButton* backButton() const { return m_back; }

  // Texts of the pages.
  QLabel* addHeadline(const QString& text, const QColor& color);
  QLabel* addGreyLine(const QString& text, Qt::Alignment alignment = Qt::AlignLeft);
  QLabel* addLabel(const QString& text);
  // The address a code was sent to: bold, centred and selectable, with the space after it.
  QLabel* addEmailLine(const QString& email, const QString& objectName);

  // The back arrow leaves for the page below, or for `fallback` when this page is the first.
  void leaveBackTo(AppContext& context, const QString& fallback);
  // The field that takes the keyboard when the page shows, unless the keyboard is inside it already.
  void setFirstField(TextFieldBase* field) { m_firstField = field; }

  // The code entry of a verification page: the code field, the expiry line, "Didn't receive the
  // code?" with the resend button, and the verify button.
  struct CodeEntry {
    AccountFormField* field = nullptr;
    QLabel* countdown = nullptr;
    ResendButton* resend = nullptr;
    PrimaryButton* verify = nullptr;
  };
  CodeEntry addCodeEntry(AccountFormControl* control, const TextFieldBase::Setup& setup, const QString& verifyLabel);
  // The expiry line: "Code expires in: " and the time left.
  static void showTimeLeft(QLabel* countdown, const QString& left);

 Q_SIGNALS:
  void backPressed();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPointer<TextFieldBase> m_firstField;
  IconButton* m_back = nullptr;
  QWidget* m_content = nullptr;
  QVBoxLayout* m_column = nullptr;
};

// A text field bound to a control of an account form: typing sets the control's value, leaving the
// field marks it touched, and once touched its first failing rule shows under the field by name.
class AccountFormField : public TextFieldBase {
  Q_OBJECT
 public:
  AccountFormField(AccountFormControl* control, const Setup& setup, QWidget* parent = nullptr);
  AccountFormControl* control() const { return m_control; }

 private:
  void refreshError();
  QPointer<AccountFormControl> m_control;
};

// "Resend OTP": a text button in the primary colour while a new code may be asked for, grey and
// inert otherwise.
class ResendButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ResendButton(QWidget* parent = nullptr);
};

// A page that checks a code sent by e-mail: the code entry with its countdown and a new code on
// request; the code field takes the keyboard when the page shows. The page says what verifying and
// resending do.
class CodePage : public AccountPage {
  Q_OBJECT
 public:
  ~CodePage() override;

  AccountFormField* codeField() const { return m_code; }
  QLabel* countdownLabel() const { return m_countdownLabel; }
  ResendButton* resendButton() const { return m_resend; }
  PrimaryButton* verifyButton() const { return m_verify; }
  OtpCountdown& countdown() const { return *m_countdown; }

  virtual void verify() = 0;
  virtual void resend() = 0;

 protected:
  // The object names of the entry's parts.
  struct CodeNames {
    QString field;
    QString countdown;
    QString verify;
  };
  CodePage(const QString& objectName, const QString& title, bool divider, OtpCountdown::Settings countdown,
           QWidget* parent);
  // Adds the code entry bound to `control` and starts the countdown from the route's "expiresAt"
  // and "resendAvailableAt".
  void addCode(AccountFormControl* control, const TextFieldBase::Setup& setup, const QString& verifyLabel,
               const CodeNames& names, const ArgumentMap& extra);
  // Shows the time left and whether a new code may be asked for.
  virtual void refreshCountdown();

 private:
  OtpCountdown* m_countdown = nullptr;
  AccountFormField* m_code = nullptr;
  QLabel* m_countdownLabel = nullptr;
  ResendButton* m_resend = nullptr;
  PrimaryButton* m_verify = nullptr;
};

// The fixed lock drawn before a password's text.
QWidget* lockIcon(QWidget* parent);

}  // namespace velto
