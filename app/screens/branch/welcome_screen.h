#pragma once

#include <QWidget>

namespace velto {

struct AppContext;
class AppBarActions;
class PrimaryButton;

// "/welcome": greets a signed-in user who has no business yet and starts the creation of the
// first branch. Its app bar carries only the profile avatar.
class WelcomeScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Welcome to our Velto Business App");
  static inline const QString kMessage =
      QStringLiteral("Looks like you haven't joined our team yet, click the button below to set up your business.");
  static inline const QString kSetUp = QStringLiteral("Set up your business");

  explicit WelcomeScreen(AppContext& context, QWidget* parent = nullptr);

  AppBarActions* appBarActions() const { return m_actions; }
  PrimaryButton* setUpButton() const { return m_setUp; }

 private:
  AppContext& m_context;
  AppBarActions* m_actions;
  PrimaryButton* m_setUp;
};

}  // namespace velto
