// The profile screen's own changes in the running application against the stand-in: each sent once
// however hurriedly it is confirmed.
#include "screens/profile/profile_screen.h"
#include "shell/router/app_router.h"
#include "support/accessible_tree.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/picture.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/primary_button.h"
#include "widgets/reactive_input_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// The visible edit panel named `name` and its fields, in order.
QWidget* profilePanel(AppWorld& world, const QString& name) {
  QWidget* panel = nullptr;
  waitUntil([&] { return (panel = world.shownAnywhere<QWidget>(name)) != nullptr; });
  return panel;
}

void typeIntoProfileField(ReactiveInputField* field, const QString& text) {
  field->lineEdit()->setFocus(Qt::TabFocusReason);
  field->lineEdit()->selectAll();
  QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
  QTest::keyClicks(field->lineEdit(), text);
}

// Gives the owner a photo (at an address that serves nothing), so that it can be removed, and opens
// the profile as a user does, from the app bar's avatar (a sheet over the board): once its tiles and
// the photo's Remove show. Null when it does not show.
// The keyboard is on `field`, whose error is read with it.
bool keyboardOnError(ReactiveInputField* field) {
  return QApplication::focusWidget() == field->lineEdit() && field->shownError() &&
         test::focusedDescription() == *field->shownError();
}

ProfileScreen* openProfileWithPhoto(BackendLauncher& backend, AppWorld& world) {
  for (const QJsonValue& user : backend.control("GET", QStringLiteral("/records/users"))["records"].toArray()) {
    if (user["email"].toString() == QLatin1String("owner@velto.test")) {
      backend.control("PATCH", QStringLiteral("/records/users/%1").arg(user["id"].toInteger()),
                      QJsonObject{{"imageUrl", "http://127.0.0.1:9/owner.png"}});
    }
  }
  QAbstractButton* avatar = nullptr;
  waitUntil([&] {
    for (QAbstractButton* button : world.allShown<QAbstractButton>()) {
      if (button->accessibleName() == AppBarActions::kProfileName) {
        avatar = button;
      }
    }
    return avatar != nullptr;
  });
  if (!avatar) {
    return nullptr;
  }
  pressEnter(avatar);
  ProfileScreen* profile = nullptr;
  const bool shown = waitUntil(
      [&] {
        profile = world.shown<ProfileScreen>();
        QWidget* remove = profile ? profile->findChild<QPushButton*>(QStringLiteral("profile_remove_photo")) : nullptr;
        return remove && remove->isVisible() && profile->tile(QStringLiteral("Full Name")) &&
               profile->tile(QStringLiteral("Full Name"))->isVisible();
      },
      std::chrono::seconds(10));
  return shown ? profile : nullptr;
}

}  // namespace

class ProfileScreenTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  // The name and the password, each saved with two Enter presses in one turn (and the password's
  // question confirmed twice): one request each.
  void profileChangesAreSentOnce() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world(AppWorld::Options{.savedBranch = 1, .promotionShown = true});
    QVERIFY(world.startAtBoard());
    ProfileScreen* profile = openProfileWithPhoto(backend, world);
    QVERIFY(profile);

    // The photo's Remove pressed by Enter twice in one turn (as every button of the kit takes it),
    // its question confirmed twice: one request.
    QPushButton* removePhoto = nullptr;
    QVERIFY(waitUntil(
        [&] { return (removePhoto = profile->findChild<QPushButton*>(QStringLiteral("profile_remove_photo"))); }));
    QVERIFY(waitUntil([&] { return profile->findChild<QPushButton*>(QStringLiteral("profile_upload_photo")); }));
    holdSpinners(*world.host);
    savePicture(*world.host, QStringLiteral("auth"), QStringLiteral("profile_photo_actions.png"));
    const QPointer<QPushButton> remove(removePhoto);
    QCOMPARE(pressTwiceAndConfirm([&] {
               if (remove) {
                 pressEnter(remove);
               }
             }),
             1);
    QVERIFY(waitUntil([&] { return !backend.journal(QStringLiteral("RemoveUserImage")).isEmpty(); }));
    QTest::qWait(300);
    QCOMPARE(backend.journal(QStringLiteral("RemoveUserImage")).size(), 1);
    QVERIFY(waitUntil([&] { return !profile->findChild<QPushButton*>(QStringLiteral("profile_remove_photo")); }));
    // The content was built again without the photo: its new tiles show on the next turn.
    QVERIFY(waitUntil([&] {
      return profile->tile(QStringLiteral("Full Name")) && profile->tile(QStringLiteral("Full Name"))->isVisible();
    }));

    pressEnter(profile->tile(QStringLiteral("Full Name")));
    QWidget* namePanel = profilePanel(world, QStringLiteral("EditNamePanel"));
    QVERIFY(namePanel);
    const QList<ReactiveInputField*> names = namePanel->findChildren<ReactiveInputField*>();
    QCOMPARE(names.size(), 2);
    const QPointer<PrimaryButton> saveName = namePanel->findChild<PrimaryButton*>(QStringLiteral("edit_save"));
    QVERIFY(saveName);
    // Refused without a last name: the keyboard goes from the button to that field, read with its error.
    const QString lastName = names.at(1)->text();
    typeIntoProfileField(names.at(1), QString());
    pressEnter(saveName);
    QVERIFY(keyboardOnError(names.at(1)));
    typeIntoProfileField(names.at(1), lastName);
    typeIntoProfileField(names.at(0), QStringLiteral("Dipesh"));
    pressEnter(saveName);
    if (saveName) {
      pressEnter(saveName);
    }
    QVERIFY(waitUntil([&] { return world.shownAnywhere<QWidget>(QStringLiteral("EditNamePanel")) == nullptr; }));
    QVERIFY(waitUntil([&] { return !backend.journal(QStringLiteral("EditUser")).isEmpty(); }));
    QTest::qWait(300);
    QCOMPARE(backend.journal(QStringLiteral("EditUser")).size(), 1);
    QVERIFY(waitUntil([&] {
      return profile->tile(QStringLiteral("Full Name")) &&
             profile->tile(QStringLiteral("Full Name"))->accessibleName().contains(QStringLiteral("Dipesh"));
    }));
    // Saved, the keyboard is back on the tile it left, not on the header's Close (where one more Enter
    // would close the profile).
    const auto keyboardOn = [&](const QString& label) {
      return waitUntil([&] { return profile->tile(label) && QApplication::focusWidget() == profile->tile(label); });
    };
    const auto focusName = [] {
      QWidget* focus = QApplication::focusWidget();
      return focus ? QByteArray(focus->metaObject()->className()) + ' ' + focus->objectName().toUtf8() + " \"" +
                         focus->accessibleName().toUtf8() + '"'
                   : QByteArray("nothing");
    };
    QVERIFY2(keyboardOn(QStringLiteral("Full Name")), focusName().constData());

    // A change the server refuses: its message shows, the name is kept, and so is the keyboard's place.
    backend.control(
        "POST", QStringLiteral("/faults"),
        QJsonObject{
            {"operation", "EditUser"}, {"kind", "graphqlError"}, {"failNext", 1}, {"message", "Name change refused"}});
    pressEnter(profile->tile(QStringLiteral("Full Name")));
    namePanel = profilePanel(world, QStringLiteral("EditNamePanel"));
    QVERIFY(namePanel);
    typeIntoProfileField(namePanel->findChildren<ReactiveInputField*>().at(0), QStringLiteral("Refused"));
    pressEnter(namePanel->findChild<PrimaryButton*>(QStringLiteral("edit_save")));
    QVERIFY(waitUntil([&] { return backend.journal(QStringLiteral("EditUser")).size() == 2; }));
    QVERIFY(waitUntil([&] { return world.shownAnywhere<QWidget>(QStringLiteral("EditNamePanel")) == nullptr; }));
    QVERIFY2(keyboardOn(QStringLiteral("Full Name")), focusName().constData());
    QVERIFY(profile->tile(QStringLiteral("Full Name"))->accessibleName().contains(QStringLiteral("Dipesh")));
    backend.control("DELETE", QStringLiteral("/faults"));

    // The password changed twice, the first change refused by the server (its message shows): each
    // time the keyboard is back on the Password tile, not on the page behind the profile.
    for (const int sent : {1, 2}) {
      if (sent == 1) {
        backend.control("POST", QStringLiteral("/faults"),
                        QJsonObject{{"operation", "ResetPassword"},
                                    {"kind", "graphqlError"},
                                    {"failNext", 1},
                                    {"message", "Current password is incorrect"}});
      }
      pressEnter(profile->tile(QStringLiteral("Password")));
      QWidget* passwordPanel = profilePanel(world, QStringLiteral("ChangePasswordPanel"));
      QVERIFY(passwordPanel);
      const QList<ReactiveInputField*> passwords = passwordPanel->findChildren<ReactiveInputField*>();
      QCOMPARE(passwords.size(), 3);
      const QPointer<PrimaryButton> savePassword =
          passwordPanel->findChild<PrimaryButton*>(QStringLiteral("edit_save"));
      QVERIFY(savePassword);
      if (sent == 1) {
        // Refused with nothing typed, then with the current password only: each time the keyboard
        // goes to the first field in error.
        pressEnter(savePassword);
        QVERIFY(keyboardOnError(passwords.at(0)));
        typeIntoProfileField(passwords.at(0), QStringLiteral("Velto@123"));
        pressEnter(savePassword);
        QVERIFY(keyboardOnError(passwords.at(1)));
      }
      typeIntoProfileField(passwords.at(0), QStringLiteral("Velto@123"));
      typeIntoProfileField(passwords.at(1), QStringLiteral("Velto@456"));
      typeIntoProfileField(passwords.at(2), QStringLiteral("Velto@456"));
      QCOMPARE(pressTwiceAndConfirm([&] {
                 if (savePassword) {
                   pressEnter(savePassword);
                 }
               }),
               1);
      QVERIFY(waitUntil([&] { return backend.journal(QStringLiteral("ResetPassword")).size() == sent; }));
      if (sent == 1) {
        QVERIFY(waitUntil([&] { return world.snackbar() == QStringLiteral("Current password is incorrect"); }));
      }
      QTest::qWait(300);
      QCOMPARE(backend.journal(QStringLiteral("ResetPassword")).size(), sent);
      QVERIFY2(keyboardOn(QStringLiteral("Password")), focusName().constData());
    }
  }

  // The photo removed from the keyboard (Remove, then the question's confirm button, each pressed
  // once): the keyboard is then on the photo action that took Remove's place, inside the profile,
  // not on nothing, from where Tab would go on to the page behind the profile.
  void photoRemovalKeepsTheKeyboard() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world(AppWorld::Options{.savedBranch = 1, .promotionShown = true});
    QVERIFY(world.startAtBoard());
    ProfileScreen* profile = openProfileWithPhoto(backend, world);
    QVERIFY(profile);
    QPushButton* remove = profile->findChild<QPushButton*>(QStringLiteral("profile_remove_photo"));
    pressEnter(remove);
    AppConfirmDialog* question = nullptr;
    QVERIFY(waitUntil([&] { return (question = world.shown<AppConfirmDialog>()) != nullptr; }));
    QWidget* confirm = question->confirmButton();
    QVERIFY(confirm);
    pressEnter(confirm);
    QVERIFY(waitUntil([&] { return !backend.journal(QStringLiteral("RemoveUserImage")).isEmpty(); }));
    QVERIFY(waitUntil([&] { return !profile->findChild<QPushButton*>(QStringLiteral("profile_remove_photo")); }));
    const auto keyboardName = [] {
      QWidget* focus = QApplication::focusWidget();
      return focus ? focus->objectName() : QStringLiteral("nothing");
    };
    const bool onUpload = waitUntil([&] {
      QWidget* focus = QApplication::focusWidget();
      return focus && focus->objectName() == QLatin1String("profile_upload_photo") && profile->isAncestorOf(focus);
    });
    QVERIFY2(onUpload, qPrintable(QStringLiteral("the keyboard is on ") + keyboardName()));
  }
};

VELTO_TEST_CLASS(ProfileScreenTest);
#include "profile_screen_test.moc"
