// Roles and permissions: parsing, the state holder's refresh and clearing, and the gate over the
// role matrix the stand-in backend serves.
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/services/rbac_service.h"
#include "core/utils/app_exception.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/member_repo/member_repo.h"
#include "support/auth_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/sign_in.h"
#include "support/test_registry.h"
#include "widgets/permission_dialog.h"
#include "widgets/permission_gate.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

// Makes the type usable as a test data column. The macro has to stand outside any namespace, hence
// its place before the anonymous one.
Q_DECLARE_METATYPE(std::optional<AppPermission>)

namespace {
// Clicks what a user would hit at the centre of `widget`: the top-most child taking the pointer.
void clickCentre(QWidget* widget) {
  // QTest::mouseClick delivers to the widget it is given without looking at what lies on top, so
  // clicking the button directly would bypass a gate covering it. The target is therefore looked
  // up first, and the point is translated into its coordinates. For a gate of 200 by 40 the centre
  // is (99, 19).
  const QPoint centre = widget->rect().center();
  QWidget* target = widget->childAt(centre);
  if (!target) {
    target = widget;
  }
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, centre));
}

// Answers the permission request from a script; each call takes the next answer.
class ScriptedMemberRepo : public MemberRepo {
 public:
  using MemberRepo::MemberRepo;
  QList<std::optional<MyPermissionsModel>> answers;  // none: fail
  // Filled when a request starts, not when it is answered, so its size counts requests that are
  // still waiting too.
  QList<qint64> asked;
  QCoro::Task<MyPermissionsModel> getMyPermissions(qint64 branchId) override {
    asked.append(branchId);
    // Taken before the wait, so answers follow the order of the calls even if requests overlap. An
    // empty script fails just as an explicit nullopt does.
    const std::optional<MyPermissionsModel> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
    // Sleeps on the current clock: under a FakeClock the answer stays pending until the test
    // advances by 10 ms.
    co_await Clock::current().sleep(std::chrono::milliseconds(10));
    if (!answer) {
      throw AppException(MemberRepo::kPermissionsFailed);
    }
    co_return *answer;
  }
};

// Takes role and permissions in the backend's spelling, so the tests built on it also pass through
// the bloc's parsing.
MyPermissionsModel answer(const QString& role, const QStringList& permissions) {
  return MyPermissionsModel{permissions, {}, role, std::nullopt};
}

// The role matrix: what each role may do in a branch.
QSet<AppPermission> expectedPermissions(const QString& role) {
  // Starts from the full list, so a permission added to the enumeration's list is expected for
  // owner and manager without an edit here, while staff needs one. A role other than owner or
  // manager gets the staff set.
  QSet<AppPermission> all(allAppPermissions().begin(), allAppPermissions().end());
  if (role == QLatin1String("owner")) {
    return all;
  }
  if (role == QLatin1String("manager")) {
    all.remove(AppPermission::deleteInvitation);
    return all;
  }
  return {AppPermission::viewProduct, AppPermission::listProducts, AppPermission::viewMembers,
          AppPermission::listOrders,  AppPermission::viewOrder,    AppPermission::createOrder,
          AppPermission::updateOrder};
}

}  // namespace

// The refresh and state tests use a FakeClock and scripted answers, so minutes pass at once. The
// role matrix test runs in real time against a started backend.
class RbacTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void parsesPermissionStrings_data() {
    QTest::addColumn<QString>("wire");
    // No value means the string is unknown and has to be left out of the parsed set.
    QTest::addColumn<std::optional<AppPermission>>("permission");
    QTest::newRow("upper") << "VIEW_PRODUCT" << std::optional(AppPermission::viewProduct);
    QTest::newRow("lower") << "view_product" << std::optional(AppPermission::viewProduct);
    QTest::newRow("mixed") << "View_Product" << std::optional(AppPermission::viewProduct);
    QTest::newRow("three words") << "MANAGE_ORDER_TYPES" << std::optional(AppPermission::manageOrderTypes);
    // The enumerator's own spelling is refused: the accepted form separates words with
    // underscores, and only letter case is free.
    QTest::newRow("camel case") << "viewProduct" << std::optional<AppPermission>();
    QTest::newRow("hyphen") << "view-product" << std::optional<AppPermission>();
    QTest::newRow("billing only") << "manage_cbms" << std::optional<AppPermission>();
    QTest::newRow("empty") << "" << std::optional<AppPermission>();
  }
  void parsesPermissionStrings() {
    QFETCH(QString, wire);
    QFETCH(std::optional<AppPermission>, permission);
    const QSet<AppPermission> parsed = RbacService().parseBackendPermissions(QStringList{wire});
    QVERIFY(parsed == (permission ? QSet<AppPermission>{*permission} : QSet<AppPermission>{}));
  }

  void parsesBillingPermissionsRolesAndDuplicates() {
    RbacService service;
    QVERIFY(service.parseBackendBillingPermissions(QStringList{QStringLiteral("manage_cbms")}) ==
            QSet<AppBillingPermission>{AppBillingPermission::manageCbms});
    // The same string that yields a billing permission above yields nothing here, as the two kinds
    // are parsed apart.
    QVERIFY(service.parseBackendPermissions(QStringList{QStringLiteral("manage_cbms")}).isEmpty());
    // Two spellings of one permission collapse into a single entry of the set.
    QCOMPARE(service.parseBackendPermissions(QStringList{QStringLiteral("list_orders"), QStringLiteral("LIST_ORDERS")})
                 .size(),
             1);
    // The number and the null are skipped without losing the valid string between them.
    QVERIFY(service.parseBackendPermissions(QJsonArray{1, QStringLiteral("cancel_order"), QJsonValue()}) ==
            QSet<AppPermission>{AppPermission::cancelOrder});
    QCOMPARE(service.parseRoleString(QStringLiteral("OWNER")), MemberRole::owner);
    QCOMPARE(service.parseRoleString(QStringLiteral("Manager")), MemberRole::manager);
    // An unknown or missing role falls back to staff, the role with the fewest rights in the
    // matrix above, so bad data cannot raise anyone's rights.
    QCOMPARE(service.parseRoleString(QStringLiteral("admin")), MemberRole::staff);
    QCOMPARE(service.parseRoleString(QString()), MemberRole::staff);
    QCOMPARE(displayName(MemberRole::owner), QStringLiteral("Owner"));
  }

  // Loading, success, the 60 s refresh (silent when equal), a failed refresh that keeps the held
  // rights, and ClearRole, after which nothing is asked any more.
  void refreshesEverySixtySecondsUntilCleared() {
    // Made current before the bloc and the repository exist and declared first, so it also
    // outlives them.
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::AuthServices services;
    ScriptedMemberRepo repo(*services.graphql);
    // In turn: the first fetch, a refresh with the same rights in another order and another case
    // of the role, and a refresh that fails.
    repo.answers = {answer(QStringLiteral("MANAGER"), {QStringLiteral("LIST_ORDERS"), QStringLiteral("VIEW_ORDER")}),
                    answer(QStringLiteral("manager"), {QStringLiteral("VIEW_ORDER"), QStringLiteral("LIST_ORDERS")}),
                    std::nullopt};
    RbacBloc bloc(repo, RbacService());
    QList<RbacState> states;
    connect(&bloc, &BlocBase::stateChanged, [&] { states.append(bloc.state()); });

    bloc.add(FetchRole{1});
    // Checked without running the event loop: the loading state is set while the event is being
    // added.
    QVERIFY(bloc.state() == RbacState(RbacLoading{}));
    clock.advance(std::chrono::milliseconds(10));
    QVERIFY(waitUntil([&] { return std::holds_alternative<RbacSuccess>(bloc.state()); }));
    const RbacSuccess success{MemberRole::manager, {AppPermission::listOrders, AppPermission::viewOrder}, {}};
    QVERIFY(bloc.state() == RbacState(success));

    // 60000 ms make the refresh due and 10 ms cover its scripted answer.
    clock.advance(std::chrono::milliseconds(60010));  // refresh: same rights in another order
    QVERIFY(waitUntil([&] { return repo.asked.size() == 2; }));
    clock.advance(std::chrono::milliseconds(60010));  // refresh fails: rights stay
    QVERIFY(waitUntil([&] { return repo.asked.size() == 3; }));
    // Runs the event loop in real time so that a late state could still arrive; the fake clock
    // stands still meanwhile.
    QTest::qWait(20);
    // Two states after three requests: neither the equal refresh nor the failed one emitted
    // anything.
    QVERIFY(states == (QList<RbacState>{RbacLoading{}, success}));
    QCOMPARE(repo.asked, (QList<qint64>{1, 1, 1}));

    bloc.add(ClearRole{});
    QVERIFY(bloc.state() == RbacState(RbacInitial{}));
    // Three whole intervals, so a refresh left running would have raised the count above 3.
    clock.advance(std::chrono::milliseconds(180000));
    QTest::qWait(20);
    QCOMPARE(repo.asked.size(), 3);
  }

  // Rights never outlive their branch or their session.
  void otherBranchAndClearDropOldRights() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::AuthServices services;
    ScriptedMemberRepo repo(*services.graphql);
    // One answer for each of the branches 1, 2 and 3. The last grants a right, so a fetch that is
    // not dropped would show up as a success.
    repo.answers = {answer(QStringLiteral("owner"), {QStringLiteral("CREATE_PRODUCT")}), std::nullopt,
                    answer(QStringLiteral("owner"), {QStringLiteral("CREATE_PRODUCT")})};
    RbacBloc bloc(repo, RbacService());
    bloc.add(FetchRole{1});
    clock.advance(std::chrono::milliseconds(10));
    QVERIFY(waitUntil([&] { return hasPermission(bloc.state(), AppPermission::createProduct); }));

    // Branch 2: the rights of branch 1 go at once, and a failure does not bring them back.
    bloc.add(FetchRole{2});
    // Still before the clock moves, so the old rights are gone before branch 2 has answered.
    QVERIFY(bloc.state() == RbacState(RbacLoading{}));
    clock.advance(std::chrono::milliseconds(10));
    QVERIFY(waitUntil([&] { return std::holds_alternative<RbacError>(bloc.state()); }));
    QCOMPARE(std::get<RbacError>(bloc.state()).message, MemberRepo::kPermissionsFailed);
    clock.advance(std::chrono::milliseconds(120000));  // no refresh of branch 1 continues
    QTest::qWait(20);
    // Two intervals have passed without a third request, so the failed branch 2 is not asked again
    // either.
    QCOMPARE(repo.asked, (QList<qint64>{1, 2}));

    // A fetch still under way when the role is cleared (sign-out) is dropped.
    bloc.add(FetchRole{3});
    // The fetch's answer is due 10 ms later, so the clearing comes first and the answer finds its
    // request outdated.
    bloc.add(ClearRole{});
    clock.advance(std::chrono::milliseconds(10));
    QTest::qWait(20);
    QVERIFY(bloc.state() == RbacState(RbacInitial{}));
    QVERIFY(!bloc.isRefreshing());
  }

  // The gate over every role and permission of the matrix, with the permissions the stand-in
  // backend serves to each demo member.
  void gateFollowsRoleMatrix_data() {
    QTest::addColumn<QString>("email");
    // Used twice: compared with the role the bloc reports, and as the key to
    // expectedPermissions().
    QTest::addColumn<QString>("role");
    QTest::newRow("owner") << "owner@velto.test"
                           << "owner";
    QTest::newRow("manager") << "manager@velto.test"
                             << "manager";
    QTest::newRow("staff") << "staff@velto.test"
                           << "staff";
  }
  void gateFollowsRoleMatrix() {
    QFETCH(QString, email);
    QFETCH(QString, role);
    VELTO_REQUIRE_BACKEND();
    test::BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    test::AuthServices services;
    test::signIn(*services.graphql, *services.storage, email);
    MemberRepo memberRepo(*services.graphql);
    RbacBloc bloc(memberRepo, RbacService());
    bloc.add(FetchRole{1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<RbacSuccess>(bloc.state()); }));
    // Checked before the loop, so a wrong role shows up here and not as a series of wrong
    // permissions.
    QCOMPARE(memberRoleName(std::get<RbacSuccess>(bloc.state()).role), role);

    const QSet<AppPermission> expected = expectedPermissions(role);
    QWidget window;
    window.resize(400, 300);
    for (AppPermission permission : allAppPermissions()) {
      auto* button = new QPushButton(permissionName(permission));
      int clicks = 0;
      connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
      auto* gate = new PermissionGate(bloc, permission, button, &window);
      gate->setGeometry(10, 10, 200, 40);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      // Attached before the click, since a spy records only signals emitted after it is made.
      QSignalSpy refused(gate, &PermissionGate::refused);
      clickCentre(gate);
      const bool allowed = expected.contains(permission);
      QVERIFY2(gate->isGranted() == allowed, qPrintable(permissionName(permission)));
      // Exactly one of the two counts is 1: a click either reaches the button or is reported as
      // refused.
      QCOMPARE(clicks, allowed ? 1 : 0);
      QCOMPARE(refused.count(), allowed ? 0 : 1);
      // A refused control takes no keyboard input either.
      button->setFocus();
      // The key goes straight to the button, so covering it against the pointer is not enough; the
      // gate has to keep the key from working as well.
      QTest::keyClick(button, Qt::Key_Space);
      // An allowed button now counts 2, one for the mouse and one for the key.
      QCOMPARE(clicks, allowed ? 2 : 0);
      auto* dialog = window.findChild<PermissionDialog*>();
      QCOMPARE(dialog != nullptr, !allowed);
      if (dialog) {
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("permissionTitle")));
        QTest::mouseClick(dialog->button(), Qt::LeftButton);
        // The dialog may go in a later turn. Without the wait, the next permission's findChild
        // could find this one and take it for its own.
        QVERIFY(waitUntil([&] { return !window.findChild<PermissionDialog*>(); }));
      }
      // The next gate gets the same place in the same window, so this one must be gone before it.
      delete gate;
    }
    test::BackendLauncher::clearEnvironment();
  }

  // While loading (and after a failure) the gate refuses; a success with the permission lets the
  // same control work; a success without it refuses again; a tap outside closes the dialog.
  void gateFollowsStateChanges() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::AuthServices services;
    ScriptedMemberRepo repo(*services.graphql);
    // The role is staff both times and only the list changes, so the gate has to follow the served
    // permissions and not the role's name.
    repo.answers = {answer(QStringLiteral("staff"), {QStringLiteral("INVITE_MEMBER")}),
                    answer(QStringLiteral("staff"), {})};
    RbacBloc bloc(repo, RbacService());
    QWidget window;
    window.resize(500, 400);
    auto* button = new QPushButton(QStringLiteral("Invite"));
    int clicks = 0;
    connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    auto* gate = new PermissionGate(bloc, AppPermission::inviteMember, button, &window);
    gate->setGeometry(20, 20, 160, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bloc.add(FetchRole{1});
    // The clock has not moved since the fetch, so the bloc is still loading and the click must be
    // refused.
    clickCentre(gate);
    QCOMPARE(clicks, 0);
    auto* dialog = window.findChild<PermissionDialog*>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));  // outside the card
    QVERIFY(waitUntil([&] { return !window.findChild<PermissionDialog*>(); }));

    clock.advance(std::chrono::milliseconds(10));
    QVERIFY(waitUntil([&] { return gate->isGranted(); }));
    clickCentre(gate);
    QCOMPARE(clicks, 1);

    // An interval of 60000 ms plus the 10 ms delay brings in the second, empty answer.
    clock.advance(std::chrono::milliseconds(60010));  // the refresh drops the permission
    QVERIFY(waitUntil([&] { return !gate->isGranted(); }));
    clickCentre(gate);
    QCOMPARE(clicks, 1);
    // The first dialog was seen to close earlier, so this one comes from a later click.
    QVERIFY(window.findChild<PermissionDialog*>());
  }
};

VELTO_TEST_CLASS(RbacTest);
#include "rbac_test.moc"
