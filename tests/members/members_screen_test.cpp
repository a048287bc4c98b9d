// The members pages: the list's filter rules, and the pages in the running application against the
// stand-in, driven from the keyboard: invite, change a role, archive, and another branch.
#include "screens/members/members_screen.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/member_bloc/member_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "screens/members/invite_member_screen.h"
#include "screens/members/member_choice_sheet.h"
#include "screens/members/member_filter.h"
#include "shell/app_drawer.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/reactive_form.h"
#include "widgets/reactive_input_field.h"
#include "widgets/responsive_modal_util.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::test;

namespace {

MemberModel person(const QString& first, const QString& last, const QString& email, const QString& status,
                   const QString& role) {
  MemberModel member;
  member.email = email;
  member.firstName = first.isEmpty() ? std::nullopt : std::optional<QString>(first);
  member.lastName = last.isEmpty() ? std::nullopt : std::optional<QString>(last);
  member.memberStatus = status;
  member.role = role;
  return member;
}

void savePicture(QWidget& widget, const QString& name) { velto::test::savePicture(widget, "members", name, 350); }

// The member menu of `card`, opened from the keyboard, with the entry `index` chosen.
bool chooseFromMenu(QToolButton* button, int index) {
  pressEnter(button);
  QMenu* menu = nullptr;
  if (!waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; })) {
    return false;
  }
  for (int i = 0; i < index; ++i) {
    QTest::keyClick(menu, Qt::Key_Down);
  }
  QTest::keyClick(menu, Qt::Key_Return);
  return true;
}

MemberChoiceSheet* openSheet(AppWorld& world) {
  MemberChoiceSheet* sheet = nullptr;
  waitUntil([&] { return (sheet = world.shownAnywhere<MemberChoiceSheet>()) != nullptr; });
  return sheet;
}

PrimaryButton* applyButton(AppWorld& world) {
  return world.shownAnywhere<PrimaryButton>(QStringLiteral("member_choice_apply"));
}

// The members page opened from its route and showing the demo's five members; null if they did not
// come.
MembersScreen* openSeededMembers(AppWorld& world) {
  world.app->router().go(QStringLiteral("/members"));
  MembersScreen* screen = nullptr;
  if (!waitUntil([&] { return (screen = world.shown<MembersScreen>()) != nullptr; })) {
    return nullptr;
  }
  return waitUntil([&] { return screen->memberCards().size() == 5; }, std::chrono::seconds(15)) ? screen : nullptr;
}

MemberCard* cardOf(MembersScreen* screen, const QString& email) {
  for (MemberCard* card : screen->memberCards()) {
    if (card->member().email == email) {
      return card;
    }
  }
  return nullptr;
}

}  // namespace

class MembersScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  // Which members and invitations a search text, status and role choice lets through.
  void filterRules_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QStringList>("passing");  // e-mails of the members, then "inv:" and the invitations'
    const QStringList none;
    QTest::newRow("nothing chosen") << QString() << none << none
                                    << QStringList{"asha@x.test", "bikash@x.test", "nameless@x.test", "inv:chef@x.test",
                                                   "inv:gone@x.test"};
    // Two blanks between the words: both words must occur, each in the name or the e-mail.
    QTest::newRow("two words, two blanks")
        << QStringLiteral("asha  X.TEST") << none << none << QStringList{"asha@x.test"};
    QTest::newRow("word in name and word in e-mail")
        << QStringLiteral("rai bikash") << none << none << QStringList{"bikash@x.test"};
    // Invitations are searched by e-mail only: a word of their role finds nothing.
    QTest::newRow("role word") << QStringLiteral("manager") << none << none << QStringList{};
    QTest::newRow("active hides invitations")
        << QString() << QStringList{"active"} << none << QStringList{"asha@x.test", "nameless@x.test"};
    QTest::newRow("invited shows every invitation")
        << QString() << QStringList{"invited"} << none
        << QStringList{"bikash@x.test", "inv:chef@x.test", "inv:gone@x.test"};
    QTest::newRow("role in any case") << QString() << none << QStringList{"Manager"}
                                      << QStringList{"asha@x.test", "inv:chef@x.test"};
    QTest::newRow("status and role") << QString() << QStringList{"invited", "active"} << QStringList{"Staff"}
                                     << QStringList{"nameless@x.test", "inv:gone@x.test"};
  }
  void filterRules() {
    QFETCH(QString, search);
    QFETCH(QStringList, statuses);
    QFETCH(QStringList, roles);
    QFETCH(QStringList, passing);
    const QList<MemberModel> members{person("Asha", "Rai", "asha@x.test", "Active", "MANAGER"),
                                     person("Bikash", "Rai", "bikash@x.test", "invited", "Owner"),
                                     person("", "", "nameless@x.test", "active", "staff")};
    InvitationModel chef{1, QStringLiteral("chef@x.test"), std::nullopt, QStringLiteral("manager"),
                         QStringLiteral("pending")};
    InvitationModel gone{2, QStringLiteral("gone@x.test"), std::nullopt, QStringLiteral("Staff"),
                         QStringLiteral("Cancelled")};
    const MemberFilter filter{search, statuses, roles};
    QStringList passed;
    for (const MemberModel& member : members) {
      if (filter.passes(member)) {
        passed << member.email;
      }
    }
    for (const InvitationModel& invitation : {chef, gone}) {
      if (filter.passes(invitation)) {
        passed << QStringLiteral("inv:") + invitation.email;
      }
    }
    QCOMPARE(passed, passing);
    QCOMPARE(members[2].nameText(), QStringLiteral(" "));
    QCOMPARE(memberStatusColor(QStringLiteral("CANCELLED")), QColor(0xFF, 0x98, 0x00));
    QCOMPARE(memberStatusColor(QStringLiteral("inactive")), QColor(0x21, 0x96, 0xF3));
  }

  // The owner opens "Members" from the drawer, invites a manager, makes a staff member a manager,
  // archives another, and then works in the mart: no member of the restaurant shows there.
  void inviteChangeArchiveAndSwitchBranch() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world(AppWorld::Options{.savedBranch = 1, .promotionShown = true});
    QVERIFY(world.startAtBoard());
    MemberBloc& bloc = world.providers().read<MemberBloc>();

    const auto openFromDrawer = [&]() -> MembersScreen* {
      AppDrawer* drawer = nullptr;
      if (!waitUntil([&] { return (drawer = world.shown<AppDrawer>()) && drawer->tile(QStringLiteral("Members")); })) {
        return nullptr;
      }
      if (!drawer->isSectionExpanded(AppDrawer::kManagementSection)) {
        pressEnter(drawer->tile(AppDrawer::kManagementSection));
      }
      pressEnter(drawer->tile(QStringLiteral("Members")));
      MembersScreen* screen = nullptr;
      waitUntil([&] { return (screen = world.shown<MembersScreen>()) != nullptr; });
      return screen;
    };
    MembersScreen* screen = openFromDrawer();
    QVERIFY(screen);
    QVERIFY(world.at(QStringLiteral("/members")));
    QVERIFY(waitUntil([&] { return screen->memberCards().size() == 5; }, std::chrono::seconds(15)));
    QVERIFY(waitUntil([&] { return screen->invitationCards().size() == 3; }));
    QCOMPARE(screen->headings(), QStringList({"Active Members", "Pending Invitations"}));
    // The owner's own card has no menu; the cancelled invitation has none either.
    QVERIFY(waitUntil([&] { return cardOf(screen, QStringLiteral("owner@velto.test"))->menuButton() == nullptr; }));
    QVERIFY(cardOf(screen, QStringLiteral("staff@velto.test"))->menuButton());
    QVERIFY(screen->invitationCards()[2]->entries().isEmpty());
    QCOMPARE(screen->invitationCards()[0]->entries(), QStringList({"resend", "cancel"}));
    savePicture(*world.host, QStringLiteral("members_screen.png"));

    // The status filter from the keyboard: "invited" only leaves the invitations.
    pressEnter(screen->statusSelector());
    MemberChoiceSheet* sheet = openSheet(world);
    QVERIFY(sheet);
    QVERIFY(waitUntil([&] { return ModalSheet::of(QApplication::focusWidget()) == ModalSheet::of(sheet); }));
    pressEnter(sheet->rows()[2]);
    savePicture(*world.host, QStringLiteral("status_filter_sheet.png"));
    pressEnter(applyButton(world));
    QVERIFY(waitUntil([&] { return screen->statusSelector()->text() == QStringLiteral("invited"); }));
    QCOMPARE(screen->memberCards().size(), 0);
    QCOMPARE(screen->invitationCards().size(), 3);
    pressEnter(screen->statusSelector());
    QVERIFY((sheet = openSheet(world)));
    pressEnter(world.shownAnywhere<QPushButton>(QStringLiteral("member_choice_clear")));
    pressEnter(applyButton(world));
    QVERIFY(waitUntil([&] { return screen->memberCards().size() == 5; }));
    QCOMPARE(screen->statusSelector()->text(), QStringLiteral("All status"));

    // Invite: the button stays inert until the address is well formed and a role is confirmed.
    QVERIFY(screen->addButton()->isVisible());
    pressEnter(screen->addButton());
    InviteMemberScreen* invite = nullptr;
    QVERIFY(waitUntil([&] { return (invite = world.shown<InviteMemberScreen>()) != nullptr; }));
    QVERIFY(world.at(QStringLiteral("/invite-member")));
    QLineEdit* email = invite->emailField()->lineEdit();
    email->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(email, QStringLiteral("sous.chef"));
    QVERIFY(!invite->sendButton()->isInteractive());
    QTest::keyClicks(email, QStringLiteral("@velto.test"));
    QVERIFY(!invite->sendButton()->isInteractive());
    pressEnter(invite->rolePicker());
    QVERIFY((sheet = openSheet(world)));
    pressEnter(applyButton(world));  // confirmed without a choice: still no role
    QVERIFY(waitUntil([&] { return invite->roleShowsError(); }));
    QVERIFY(!invite->sendButton()->isInteractive());
    pressEnter(invite->rolePicker());
    QVERIFY((sheet = openSheet(world)));
    pressEnter(sheet->rows()[1]);
    pressEnter(applyButton(world));
    QVERIFY(waitUntil([&] { return invite->rolePicker()->text() == QStringLiteral("Manager"); }));
    QVERIFY(invite->sendButton()->isInteractive());
    savePicture(*world.host, QStringLiteral("invite_member_screen.png"));
    pressEnter(invite->sendButton());
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/members")); }), qPrintable(world.snackbar()));
    QVERIFY(world.snackbarSays(MemberBloc::kInvited));
    QVERIFY((screen = world.shown<MembersScreen>()));
    QVERIFY(waitUntil([&] { return screen->invitationCards().size() == 4; }));
    QCOMPARE(screen->invitationCards()[3]->invitation().email, QStringLiteral("sous.chef@velto.test"));
    QCOMPARE(screen->invitationCards()[3]->invitation().role, QStringLiteral("Manager"));

    // Change the role of the staff member: the menu, the role sheet, "Manager", "Confirm".
    QVERIFY(chooseFromMenu(cardOf(screen, QStringLiteral("staff@velto.test"))->menuButton(), 0));
    QVERIFY((sheet = openSheet(world)));
    QCOMPARE(sheet->chosen(), QStringList{"Staff"});
    pressEnter(sheet->rows()[1]);
    savePicture(*world.host, QStringLiteral("role_sheet.png"));
    pressEnter(applyButton(world));
    QVERIFY(world.snackbarSays(MemberBloc::kUpdated));
    QVERIFY(waitUntil([&] {
      MemberCard* card = cardOf(screen, QStringLiteral("staff@velto.test"));
      return card && card->member().role == QStringLiteral("Manager");
    }));

    // Archive the waiter: the menu's second entry, the question, "Archive".
    QVERIFY(chooseFromMenu(cardOf(screen, QStringLiteral("waiter@velto.test"))->menuButton(), 1));
    AppConfirmDialog* question = nullptr;
    QVERIFY(waitUntil([&] { return (question = world.shownAnywhere<AppConfirmDialog>()) != nullptr; }));
    savePicture(*world.host, QStringLiteral("archive_dialog.png"));
    pressEnter(question->cancelButton());
    QVERIFY(waitUntil([&] { return world.shownAnywhere<AppConfirmDialog>() == nullptr; }));
    QCOMPARE(backend.journal(QStringLiteral("ArchiveMember")).size(), 0);
    // Chosen twice before the question is answered, and confirmed twice: one question, one archive.
    QCOMPARE(pressTwiceAndConfirm([&] {
               MemberCard* waiter = cardOf(screen, QStringLiteral("waiter@velto.test"));
               QVERIFY(waiter && chooseFromMenu(waiter->menuButton(), 1));
             }),
             1);
    QVERIFY(world.snackbarSays(MemberBloc::kArchived));
    QVERIFY(waitUntil([&] {
      MemberCard* card = cardOf(screen, QStringLiteral("waiter@velto.test"));
      return card && card->member().memberStatus == QStringLiteral("archived") && !card->menuButton();
    }));
    QCOMPARE(backend.journal(QStringLiteral("ArchiveMember")).size(), 1);

    // Another branch: from the moment it is current, nothing of the restaurant's team is held or shown.
    const QStringList restaurantOnly{"staff@velto.test", "cashier@velto.test", "waiter@velto.test"};
    QStringList leaked;
    const QMetaObject::Connection watch = connect(&bloc, &BlocBase::stateChanged, this, [&] {
      for (const MemberModel& member : bloc.state().members) {
        if (restaurantOnly.contains(member.email)) {
          leaked << member.email;
        }
      }
    });
    world.branches().add(SelectBranch{2});
    QVERIFY(waitUntil([&] { return world.branches().selectedBranchId() == 2; }));
    QVERIFY(bloc.state().branchId != 1);
    QVERIFY(waitUntil([&] { return screen->memberCards().size() == 3; }, std::chrono::seconds(15)));
    for (MemberCard* card : screen->memberCards()) {
      QVERIFY2(!restaurantOnly.contains(card->member().email), qPrintable(card->member().email));
    }
    QCOMPARE(screen->invitationCards().size(), 1);
    QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(u',')));
    disconnect(watch);
    savePicture(*world.host, QStringLiteral("members_other_branch.png"));
  }

  // A hurried press on the add button opens one invite page: Back from it is the list again.
  void aDoublePressOnAddOpensOneInvitePage() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world(AppWorld::Options{.savedBranch = 1, .promotionShown = true});
    QVERIFY(world.startAtBoard());
    MembersScreen* screen = openSeededMembers(world);
    QVERIFY(screen);
    QVERIFY(waitUntil(
        [&] { return hasPermission(world.providers().read<RbacBloc>().state(), AppPermission::inviteMember); }));
    screen->addButton()->click();
    screen->addButton()->click();
    QVERIFY(waitUntil([&] { return world.shown<InviteMemberScreen>() != nullptr; }));
    QTest::qWait(300);  // a second page, when the second press let one through, is open by now
    world.app->router().pop();
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/members")); }),
             qPrintable(world.app->router().location()));
    QVERIFY(world.shown<InviteMemberScreen>() == nullptr);
  }

  // A double click on a filter opens its sheet, and the second press, landing on the sheet's scrim,
  // does not close it again.
  void aDoubleClickOnAFilterLeavesItsSheetOpen() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world(AppWorld::Options{.savedBranch = 1, .promotionShown = true});
    QVERIFY(world.startAtBoard());
    MembersScreen* screen = openSeededMembers(world);
    QVERIFY(screen);
    const QPoint clicked = doubleClickOn(screen->statusSelector());
    MemberChoiceSheet* sheet = openSheet(world);
    QVERIFY(sheet);
    QVERIFY2(!sheet->rect().contains(sheet->mapFromGlobal(clicked)), "the second press is not on the scrim");
    QTest::qWait(200);
    QVERIFY(world.shownAnywhere<MemberChoiceSheet>() == sheet);
    pressEnter(world.shownAnywhere<QPushButton>(QStringLiteral("member_choice_cancel")));
    QVERIFY(waitUntil([&] { return world.shownAnywhere<MemberChoiceSheet>() == nullptr; }));
    QCOMPARE(screen->statusSelector()->text(), QStringLiteral("All status"));
  }
};

VELTO_TEST_CLASS(MembersScreenTest);
#include "members_screen_test.moc"
