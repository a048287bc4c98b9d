/*
 * Declares the sign-up form page, which keeps its input in its own text fields and its progress in
 * the SignupBloc. submit() sends the input to the bloc and onState() reacts to the answer, so the
 * page itself stores no loading flag or result.
 */
#pragma once

#include "screens/signup/account_page.h"

#include <QString>

namespace velto {

struct AppContext;
class CustomTextField;
class LinkButton;
class PrimaryButton;
class SignupBloc;

// The page of "/signup": a new owner's name, e-mail and password, sent through the application's
// SignupBloc; a sent code opens the verification page.
class SignupScreen : public AccountPage {
  Q_OBJECT
 public:
  // These texts are public because the validators, free functions outside the class, return them
  // as their error messages.
  static inline const QString kFirstNameRequired = QStringLiteral("First name is required");
  static inline const QString kLastNameRequired = QStringLiteral("Last name is required");
  static inline const QString kEmailRequired = QStringLiteral("Email is required");
  static inline const QString kEmailInvalid = QStringLiteral("Please enter a valid email");
  static inline const QString kPasswordRequired = QStringLiteral("Password is required");
  static inline const QString kPasswordTooShort = QStringLiteral("Password must be at least 6 characters");
  static inline const QString kConfirmRequired = QStringLiteral("Please confirm your password");
  static inline const QString kPasswordsDiffer = QStringLiteral("Passwords do not match");

  explicit SignupScreen(AppContext& context, QWidget* parent = nullptr);

  CustomTextField* firstNameField() const { return m_firstName; }
  CustomTextField* lastNameField() const { return m_lastName; }
  CustomTextField* emailField() const { return m_email; }
  CustomTextField* passwordField() const { return m_password; }
  CustomTextField* confirmField() const { return m_confirm; }
  PrimaryButton* signupButton() const { return m_signup; }
  LinkButton* loginLink() const { return m_login; }

  // What pressing "Sign up" does.
  void submit();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void onState();

  // Both are held by reference for the page's whole life, so the context and the bloc must outlive
  // it.
  AppContext& m_context;
  SignupBloc& m_bloc;
  // Null only until the constructor body creates the widgets. Qt parents own them, so the page
  // must not delete them itself.
  CustomTextField* m_firstName = nullptr;
  CustomTextField* m_lastName = nullptr;
  CustomTextField* m_email = nullptr;
  CustomTextField* m_password = nullptr;
  CustomTextField* m_confirm = nullptr;
  PrimaryButton* m_signup = nullptr;
  LinkButton* m_login = nullptr;
};

}  // namespace velto
