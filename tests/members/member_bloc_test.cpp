// The branch's members: reading the member list, the state holder's steps against the stand-in, and
// the rule that lists and writes never cross from one branch to another.
#include "blocs/member_bloc/member_bloc.h"
#include "core/json/json_fields.h"
#include "models/member_model/member_model.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/member_repo/member_repo.h"
#include "support/auth_fixture.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/sign_in.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

namespace {

// Signed in on the stand-in as `email`, with the members state holder recording every state.
struct MemberScene {
  // The scene keeps only a reference to the backend, so the backend has to be declared before the
  // scene and outlive it. Recording starts after sign-in, so the first entry in states comes from
  // the first event a test adds.
  explicit MemberScene(test::BackendLauncher& backend, const QString& email = QStringLiteral("owner@velto.test"))
      : backend(backend) {
    test::signIn(*services.graphql, *services.storage, email);
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this] { states << bloc.state(); });
  }
  // Lets a running load or refresh finish while the bloc, the repo and the backend still exist.
  // The result of the wait is ignored, so a timeout here does not fail the test.
  ~MemberScene() {
    waitUntil([&] { return !bloc.state().isLoading && !bloc.state().isRefreshing; });
  }

  bool loaded(qint64 branchId) {
    bloc.add(FetchMembers{branchId});
    // Waits on the branch id because the bloc leaves it empty while it loads another branch; it
    // matches only once the lists of the requested branch are in.
    return waitUntil([&] { return bloc.state().branchId == branchId && !bloc.state().isRefreshing; });
  }
  QStringList emails() const {
    QStringList list;
    for (const MemberModel& member : bloc.state().members) {
      list << member.email;
    }
    return list;
  }
  // Counts requests over the whole life of the backend, including those whose answer is still
  // held, so callers compare with a running total.
  int sent(const QString& operation) { return backend.journal(operation).size(); }

  test::BackendLauncher& backend;
  test::AuthServices services;
  // Declaration order matters from here: the repo is built on the services and the bloc on the
  // repo, and destruction runs the other way round.
  MemberRepo repo{*services.graphql};
  MemberBloc bloc{repo};
  QList<MemberState> states;
};

// Takes any JSON value as the id so that rows can pass a number, a fraction or text. The null last
// name and phone number are part of a valid member.
QJsonObject memberJson(const QJsonValue& id) {
  return QJsonObject{{"id", id},
                     {"email", "a@b.test"},
                     {"firstName", "Asha"},
                     {"lastName", QJsonValue()},
                     {"phoneNumber", QJsonValue()},
                     {"memberStatus", "active"},
                     {"role", "Manager"}};
}

QJsonObject invitationJson() {
  return QJsonObject{
      {"id", 4}, {"email", "c@d.test"}, {"phoneNumber", QJsonValue()}, {"role", "Staff"}, {"status", "pending"}};
}

}  // namespace

class MemberBlocTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test runs this after each test function and each data row, even when a check failed early,
  // so one backend's environment settings do not reach the next test.
  void cleanup() { test::BackendLauncher::clearEnvironment(); }

  // The member list reads whole or not at all; ids are truncated to whole numbers inside the range.
  void membersRead_data() {
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<qint64>("firstId");  // -1: the read fails
    // Pairs the given member with a valid invitation, so a failed read in these rows can only come
    // from the member.
    const auto list = [](QJsonObject member) {
      return QJsonObject{{"members", QJsonArray{member}}, {"invitations", QJsonArray{invitationJson()}}};
    };
    QTest::newRow("whole") << list(memberJson(12)) << qint64(12);
    QTest::newRow("id 12.0") << list(memberJson(12.0)) << qint64(12);
    QTest::newRow("id 12.7 truncated") << list(memberJson(12.7)) << qint64(12);
    // 1e300 lies far beyond the qint64 limit of about 9.2e18, so it has to be rejected instead of
    // truncated like 12.7.
    QTest::newRow("id out of range") << list(memberJson(1e300)) << qint64(-1);
    QTest::newRow("id as text") << list(memberJson("12")) << qint64(-1);
    QJsonObject noStatus = memberJson(1);
    noStatus.remove("memberStatus");
    QTest::newRow("member without status") << list(noStatus) << qint64(-1);
    QJsonObject noRole = memberJson(1);
    // Here the key stays but holds null, unlike the removed status above. Null is accepted for
    // lastName and phoneNumber but not for role.
    noRole.insert("role", QJsonValue());
    QTest::newRow("member with null role") << list(noRole) << qint64(-1);
    // The first member is valid, yet the number 5 beside it fails the whole read; bad elements are
    // not skipped.
    QTest::newRow("element no object") << QJsonObject{{"members", QJsonArray{memberJson(1), 5}},
                                                      {"invitations", QJsonArray{}}}
                                       << qint64(-1);
    QTest::newRow("invitations missing") << QJsonObject{{"members", QJsonArray{memberJson(1)}}} << qint64(-1);
    QJsonObject badInvitation = list(memberJson(1));
    QJsonObject invitation = invitationJson();
    invitation.remove("status");
    // insert replaces the valid invitations array that list() put under the same key.
    badInvitation.insert("invitations", QJsonArray{invitation});
    QTest::newRow("invitation without status") << badInvitation << qint64(-1);
  }
  void membersRead() {
    QFETCH(QJsonObject, json);
    QFETCH(qint64, firstId);
    if (firstId < 0) {
      QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, MembersModel::fromJson(json));
      return;
    }
    const MembersModel read = MembersModel::fromJson(json);
    QCOMPARE(read.members.size(), 1);
    QCOMPARE(read.members[0].id, firstId);
    // The null last name leaves the separating space in place, hence the trailing blank.
    QCOMPARE(read.members[0].nameText(), QStringLiteral("Asha "));
    QVERIFY(!read.members[0].isInvited && !read.members[0].invitationStatus);
    QCOMPARE(read.invitations[0].status, QStringLiteral("pending"));
    // Writing the model out and reading it again must give an equal model. In the 12.7 row the id
    // is already 12 by then.
    QCOMPARE(MembersModel::fromJson(read.toJson()), read);
  }

  // The first fetch loads; an invitation then runs loading, success, refresh, refreshed lists; a
  // role change and an archive reach the server and come back in the refreshed list.
  void fetchInviteChangeArchive() {
    VELTO_REQUIRE_BACKEND();
    test::BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    MemberScene scene(backend);
    QVERIFY(scene.loaded(1));
    QVERIFY(scene.states.first().isLoading && scene.states.first().isInitial);
    QCOMPARE(scene.emails().size(), 5);
    QCOMPARE(scene.bloc.state().invitations.size(), 3);
    QVERIFY(!scene.bloc.state().isInitial);

    // Emptied so that indexes 0 to 3 below cover the invitation's states and none of the first
    // fetch.
    scene.states.clear();
    scene.bloc.add(InviteMember{1, QStringLiteral("New.Cook@Velto.test"), QStringLiteral("Staff")});
    QVERIFY(waitUntil([&] { return scene.bloc.state().invitations.size() == 4 && !scene.bloc.state().isLoading; }));
    QCOMPARE(scene.states.size(), 4);
    const MemberState& loading = scene.states[0];
    QVERIFY(loading.isLoading && !loading.successMessage && !loading.error);
    QCOMPARE(scene.states[1].successMessage, std::optional<QString>(MemberBloc::kInvited));
    // The success message appears while loading is still set; the next state drops it and starts
    // the refresh, so it shows in one state only.
    QVERIFY(scene.states[1].isLoading);
    QVERIFY(scene.states[2].isRefreshing && scene.states[2].isLoading && !scene.states[2].successMessage);
    QVERIFY(!scene.states[3].isInitial && !scene.states[3].isLoading && !scene.states[3].isRefreshing);
    QCOMPARE(scene.bloc.state().invitations.last().email, QStringLiteral("New.Cook@Velto.test"));
    const QJsonObject sent = scene.backend.journal(QStringLiteral("InviteMember")).first().toObject();
    QCOMPARE(sent.value("variables").toObject().value("inviteMemberInput").toObject().value("role").toString(),
             QStringLiteral("Staff"));

    scene.bloc.add(UpdateRole{1, 4, QStringLiteral("Manager")});
    // Member 4 sits at index 2 of the list. Waiting on the role itself proves the change came back
    // from the server, and the lookup by index relies on the list staying filled during a refresh
    // of the same branch.
    QVERIFY(waitUntil([&] { return scene.bloc.state().members[2].role == QLatin1String("Manager"); }));
    scene.bloc.add(ArchiveMember{1, 4});
    // An archived member stays in the list at the same index with a new status.
    QVERIFY(waitUntil([&] { return scene.bloc.state().members[2].memberStatus == QLatin1String("archived"); }));

    // A failed write says so and fetches nothing afterwards.
    const int fetches = scene.sent(QStringLiteral("ListMemberExtendedInvited"));
    backend.addFault({{"operation", "UpdateMember"}, {"kind", "graphqlError"}, {"message", "Role change refused"}});
    scene.bloc.add(UpdateRole{1, 5, QStringLiteral("Owner")});
    QVERIFY(waitUntil([&] { return scene.bloc.state().error.has_value(); }));
    QCOMPARE(*scene.bloc.state().error, QStringLiteral("Role change refused"));
    QVERIFY(!scene.bloc.state().isLoading);
    // A stray fetch would be sent asynchronously, so the count is compared only after it has had
    // time to show up.
    QTest::qWait(50);
    QCOMPARE(scene.sent(QStringLiteral("ListMemberExtendedInvited")), fetches);
  }

  // The lists carry their branch: a fetch for another branch shows nothing of the previous one while
  // it loads, a write on a member or an invitation that the current branch's list does not hold is
  // refused without a request, and a reset drops the lists and every answer still on its way.
  void listsAndWritesStayInTheirBranch() {
    VELTO_REQUIRE_BACKEND();
    test::BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    MemberScene scene(backend);
    QVERIFY(scene.loaded(1));
    QVERIFY(scene.emails().contains(QStringLiteral("staff@velto.test")));

    backend.addFault({{"operation", "ListMemberExtendedInvited"}, {"hold", true}});
    scene.states.clear();
    scene.bloc.add(FetchMembers{2});
    // Two counts the first load of branch 1 and this fetch. The request is in the journal while
    // its answer is held, which freezes the bloc in mid-load for the checks below.
    QVERIFY(waitUntil([&] { return scene.sent(QStringLiteral("ListMemberExtendedInvited")) == 2; }));
    QVERIFY(scene.bloc.state().members.isEmpty() && scene.bloc.state().invitations.isEmpty());
    QVERIFY(scene.bloc.state().isLoading);
    QCOMPARE(scene.bloc.state().branchId, std::nullopt);
    // Checks every state recorded since the clear, so even a brief flash of the previous branch's
    // members would fail.
    for (const MemberState& state : scene.states) {
      QVERIFY(state.members.isEmpty());
    }
    QCOMPARE(backend.releaseHeld(), 1);
    QVERIFY(waitUntil([&] { return scene.bloc.state().branchId == 2; }));
    QCOMPARE(scene.emails(), QStringList({"owner@velto.test", "martstaff@velto.test", "manager@velto.test"}));

    // Member 4 (staff@velto.test) and invitation 1 belong to the restaurant, not the mart on show.
    const QList<MemberEvent> foreign{UpdateRole{2, 4, QStringLiteral("Owner")}, ArchiveMember{2, 4},
                                     ArchiveMember{1, 4}, CancelInvitation{2, 1},
                                     InviteMember{1, QStringLiteral("x@velto.test"), QStringLiteral("Staff")}};
    // The events cover two kinds of mismatch: branch 2 with an id its lists lack, and branch 1,
    // which is no longer on show. ArchiveMember{1, 4} names a real member of branch 1 and is still
    // refused.
    for (const MemberEvent& event : foreign) {
      scene.bloc.add(event);
      // There is no wait before this check, so the refusal has to happen within add itself.
      QVERIFY(scene.bloc.state().error.has_value());
      QVERIFY(!scene.bloc.state().isLoading);
    }
    QTest::qWait(50);
    for (const char* operation : {"UpdateMember", "ArchiveMember", "CancelInvitation", "InviteMember"}) {
      QCOMPARE(scene.sent(QString::fromLatin1(operation)), 0);
    }
    QCOMPARE(scene.bloc.state().branchId, std::optional<qint64>(2));

    // A reset while a fetch is held: the lists go at once and the late answer is dropped.
    backend.addFault({{"operation", "ListMemberExtendedInvited"}, {"hold", true}});
    scene.bloc.add(FetchMembers{2});
    // Three is the running total: the loads of branches 1 and 2, then this held one.
    QVERIFY(waitUntil([&] { return scene.sent(QStringLiteral("ListMemberExtendedInvited")) == 3; }));
    scene.bloc.reset();
    QCOMPARE(scene.bloc.state(), MemberState{});
    // One released answer shows that the request was still open at the reset, so a late answer
    // really goes out before the final comparison.
    QCOMPARE(backend.releaseHeld(), 1);
    QTest::qWait(200);
    QCOMPARE(scene.bloc.state(), MemberState{});
  }

  // An invitation whose answer was lost is sent again with the same key and made once; the next
  // invitation gets a key of its own.
  void lostInvitationAnswerInvitesOnce() {
    VELTO_REQUIRE_BACKEND();
    test::BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    MemberScene scene(backend);
    QVERIFY(scene.loaded(1));
    backend.addFault({{"operation", "InviteMember"}, {"kind", "commitThenDrop"}});
    const InviteMember invite{1, QStringLiteral("pastry@velto.test"), QStringLiteral("Manager")};
    scene.bloc.add(invite);
    QVERIFY(waitUntil([&] { return scene.bloc.state().error.has_value(); }));
    scene.bloc.add(invite);
    // Three starting invitations plus one make four; if the retry had created a second invitation,
    // the list would hold five.
    QVERIFY(waitUntil([&] { return scene.bloc.state().invitations.size() == 4 && !scene.bloc.state().isLoading; }));
    const QJsonArray sent = backend.journal(QStringLiteral("InviteMember"));
    QCOMPARE(sent.size(), 2);
    const auto keyOf = [](const QJsonValue& entry) {
      return entry.toObject()["variables"].toObject()["inviteMemberInput"].toObject()["idempotencyKey"].toString();
    };
    // Without this check two empty keys would pass the comparison below.
    QVERIFY(!keyOf(sent[0]).isEmpty());
    QCOMPARE(keyOf(sent[1]), keyOf(sent[0]));
    // The repeated request is answered with the ordinary success message, not with a complaint
    // about a duplicate.
    QCOMPARE(backend.journal(QStringLiteral("InviteMember"))[1]
                 .toObject()["response"]
                 .toObject()["data"]
                 .toObject()["inviteMember"]
                 .toObject()["message"]
                 .toString(),
             QStringLiteral("Invitation sent successfully"));

    scene.bloc.add(InviteMember{1, QStringLiteral("barista@velto.test"), QStringLiteral("Staff")});
    QVERIFY(waitUntil([&] { return scene.bloc.state().invitations.size() == 5 && !scene.bloc.state().isLoading; }));
    // Index 2 is the third request, after the lost one and its retry.
    QVERIFY(keyOf(backend.journal(QStringLiteral("InviteMember"))[2]) != keyOf(sent[0]));
  }
};

VELTO_TEST_CLASS(MemberBlocTest);
#include "member_bloc_test.moc"
