/*
 * Checks where the access rules send a user, for combinations of sign-in state, POS mode and staff
 * session. Short names in the tables are turned into real state objects, reduced to statuses and
 * bound into a redirect function, which resolveRedirects() then applies again and again until a
 * location stays put. One table gives the final location for every situation and starting point,
 * and a second one gives the full chain of hops for chosen cases. The last test replaces the rules
 * with artificial functions to check how endless and overlong chains end.
 */
#include "core/router/routes.h"
#include "shell/router/access_binding.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;

namespace {

// The locations the rules name, plus two that no rule names.
const QStringList kLocations = {
    "/",
    "/login",
    "/signup",
    "/email-verification",
    "/reset-password",
    "/reset-password-verify",
    "/enter-new-password",
    "/pos-staff-login",
    "/device-gate",
    "/printers",
    "/select-branch",
    "/orders",
    "/bill-history",
};

// Any name not listed falls through to the error state, so a misspelt name in a table would
// silently test that state instead of failing.
AuthState authOf(const QString& name) {
  if (name == QLatin1String("in")) {
    AuthModel session;
    session.accessToken = QStringLiteral("PERSISTED");
    return AuthenticationAuthenticated{session};
  }
  if (name == QLatin1String("out")) {
    return AuthenticationUnauthenticated{};
  }
  if (name == QLatin1String("loading")) {
    return AuthenticationLoading{};
  }
  if (name == QLatin1String("initial")) {
    return AuthInitial{};
  }
  return AuthenticationError{QStringLiteral("failed")};
}

// Any name not listed, "active" included, gives an active staff session, so a misspelt name would
// be tested as one.
PosSessionState sessionOf(const QString& name) {
  if (name == QLatin1String("unknown")) {
    return PosSessionInitial{};
  }
  if (name == QLatin1String("checking")) {
    return PosSessionChecking{};
  }
  if (name == QLatin1String("absent")) {
    return PosSessionNoSession{};
  }
  if (name == QLatin1String("login-required")) {
    return StaffLoginRequired{true, QStringLiteral("o****r@example.com")};
  }
  if (name == QLatin1String("login-failed")) {
    return PosSessionStaffLoginFailed{QStringLiteral("Invalid credentials")};
  }
  return PosSessionActive{
      UserModel{5, QStringLiteral("Hari"), QStringLiteral("KC"), QStringLiteral("hari@example.com"), {}, {}}};
}

// One row of the table: a sign-in name for authOf(), the POS switch, a session name for
// sessionOf() and the outcomes. The list of outcomes is matched to kLocations by position, so
// adding or moving a location means changing every row.
struct Situation {
  const char* auth;
  bool posMode;
  const char* session;
  // Final location for each of kLocations, in order; "=" means the location stays.
  QStringList expected;
};

// Written from the access rules' table of situations, not from the code.
const QString S = QStringLiteral("=");
// These constants must stay above kSituations: objects in one source file are initialised in the
// order of their definition, and the table copies their values.
const QString O = QStringLiteral("/orders");
const QString L = QStringLiteral("/login");
const QString P = QStringLiteral("/pos-staff-login");

// Each cell is the location after the last hop, not after the first. For "out", POS on, "absent",
// the gate column says P, although the path from /device-gate passes through /login on its way to
// /pos-staff-login.
const std::vector<Situation> kSituations = {
    //                     /  login signup verify reset r-ver new-pw pos-login gate printers select orders bills
    {"in", false, "unknown", {S, O, O, O, S, S, S, O, S, S, S, S, S}},
    {"in", false, "absent", {O, O, O, O, S, S, S, O, S, S, S, S, S}},
    {"in", false, "active", {O, O, O, O, S, S, S, O, S, S, S, S, S}},
    {"out", false, "unknown", {S, S, S, S, S, S, S, L, L, L, L, L, L}},
    {"out", false, "absent", {S, S, S, S, S, S, S, L, L, L, L, L, L}},
    {"out", false, "active", {S, S, S, S, S, S, S, L, L, L, L, L, L}},
    {"in", true, "unknown", {S, P, P, P, P, P, P, S, P, P, P, P, P}},
    {"out", true, "unknown", {S, P, P, P, P, P, P, S, P, P, P, P, P}},
    {"in", true, "absent", {P, P, P, P, P, P, P, S, S, S, P, P, P}},
    {"out", true, "absent", {P, P, P, P, P, P, P, S, P, P, P, P, P}},
    {"in", true, "active", {O, O, O, O, S, S, S, S, S, S, O, S, S}},
    {"out", true, "active", {S, S, S, S, S, S, S, S, L, L, L, L, L}},
    // The other session states count as "no staff member"; Checking is as undetermined as Initial.
    {"in", true, "login-required", {P, P, P, P, P, P, P, S, S, S, P, P, P}},
    {"out", true, "login-failed", {P, P, P, P, P, P, P, S, P, P, P, P, P}},
    {"in", true, "checking", {S, P, P, P, P, P, P, S, P, P, P, P, P}},
    // While the sign-in state is neither in nor out, only the POS rules act.
    {"loading", false, "absent", {S, S, S, S, S, S, S, O, S, S, S, S, S}},
    {"initial", false, "unknown", {S, S, S, S, S, S, S, O, S, S, S, S, S}},
    {"error", false, "absent", {S, S, S, S, S, S, S, O, S, S, S, S, S}},
    {"loading", true, "absent", {P, P, P, P, P, P, P, S, S, S, P, P, P}},
};

// Reduces both states to statuses right away and captures them by value, so the returned function
// stays valid after the temporary states passed by the callers are gone. Every hop of a chain is
// judged with the same statuses; only the location changes.
RedirectFunction redirectFor(const AuthState& auth, bool posMode, const PosSessionState& session) {
  return [signIn = signInStatusOf(auth), posMode, staff = staffSessionStatusOf(session)](const QString& location) {
    return accessRedirect(location, signIn, posMode, staff);
  };
}

}  // namespace

// The table tests share authOf(), sessionOf() and redirectFor(); their rows carry plain names, so
// each test rebuilds the states from them.
class AccessRedirectTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void finalDestination_data() {
    QTest::addColumn<QString>("auth");
    QTest::addColumn<bool>("posMode");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected");
    for (const Situation& situation : kSituations) {
      // A mismatch fails and leaves the function here, before situation.expected[i] could run past
      // the end of a row that is too short.
      QCOMPARE(situation.expected.size(), kLocations.size());
      for (qsizetype i = 0; i < kLocations.size(); ++i) {
        const QString& expected = situation.expected[i];
        // Gives each row a readable name, such as "in/pos off/absent /login", that tells the
        // failing combination.
        const QByteArray name = QStringLiteral("%1/pos %2/%3 %4")
                                    .arg(QLatin1String(situation.auth), situation.posMode ? "on" : "off",
                                         QLatin1String(situation.session), kLocations[i])
                                    .toUtf8();
        // "=" is replaced by the starting location. With "in", POS off and "absent", /printers
        // therefore expects /printers, while /login expects /orders.
        QTest::newRow(name.constData()) << QString::fromLatin1(situation.auth) << situation.posMode
                                        << QString::fromLatin1(situation.session) << kLocations[i]
                                        << (expected == S ? kLocations[i] : expected);
      }
    }
  }

  void finalDestination() {
    QFETCH(QString, auth);
    QFETCH(bool, posMode);
    QFETCH(QString, session);
    QFETCH(QString, location);
    QFETCH(QString, expected);
    const RedirectOutcome outcome = resolveRedirects(location, redirectFor(authOf(auth), posMode, sessionOf(session)));
    QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
    QCOMPARE(outcome.location, expected);
    // Every destination is a location of the route table, and it stays where it is.
    QVERIFY(matchRoute(outcome.location));
    // Asks the rules once more, without the resolver, about the destination. An empty result
    // proves that it is a resting point and not merely where the resolver stopped.
    QCOMPARE(accessRedirect(outcome.location, signInStatusOf(authOf(auth)), posMode,
                            staffSessionStatusOf(sessionOf(session))),
             std::nullopt);
  }

  // Results are redirected again: the chains the rules describe, hop by hop.
  void chains_data() {
    QTest::addColumn<QString>("auth");
    QTest::addColumn<bool>("posMode");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QStringList>("chain");
    // Outside POS mode the staff log-in leads to /orders, which a signed-out user may not see, so
    // a second hop leads to /login.
    QTest::newRow("signed out, staff log-in outside POS")
        << "out" << false << "absent" << QStringList{"/pos-staff-login", "/orders", "/login"};
    // The sign-in rule acts first and leads to /login. In POS mode without a staff member that
    // page is itself redirected to the staff log-in.
    QTest::newRow("signed out, device gate in POS")
        << "out" << true << "absent" << QStringList{"/device-gate", "/login", "/pos-staff-login"};
    // An active staff member has no branch to choose and goes on to /orders, but the missing
    // sign-in then leads to /login.
    QTest::newRow("signed out, branch choice with staff active")
        << "out" << true << "active" << QStringList{"/select-branch", "/orders", "/login"};
    QTest::newRow("signed in, staff active") << "in" << true << "active" << QStringList{"/select-branch", "/orders"};
    // The chain includes its starting point, so a location that stays gives a list of one and not
    // an empty list.
    QTest::newRow("stays") << "in" << false << "absent" << QStringList{"/reset-password"};
  }

  void chains() {
    QFETCH(QString, auth);
    QFETCH(bool, posMode);
    QFETCH(QString, session);
    QFETCH(QStringList, chain);
    // The first element of the expected chain doubles as the starting location.
    const RedirectOutcome outcome =
        resolveRedirects(chain.first(), redirectFor(authOf(auth), posMode, sessionOf(session)));
    QCOMPARE(outcome.chain, chain);
  }

  // A redirect that never settles ends with an error instead of hanging: a loop at once, a long
  // chain after the limit of five redirects.
  void unsettledChainsStop() {
    const RedirectOutcome loop = resolveRedirects(QStringLiteral("/a"), [](const QString& location) {
      return std::optional<QString>(location == QLatin1String("/a") ? QStringLiteral("/b") : QStringLiteral("/a"));
    });
    QVERIFY(loop.error);
    QVERIFY(loop.error->startsWith(QLatin1String("redirect loop detected")));
    // The repeated location is recorded too, so the chain shows where the loop closed.
    QCOMPARE(loop.chain, (QStringList{"/a", "/b", "/a"}));

    // Builds a redirect that needs exactly stopAt hops from /s0 and never visits a location twice,
    // so the length limit is tested apart from loop detection.
    const auto counting = [](int stopAt) {
      return [stopAt](const QString& location) -> std::optional<QString> {
        // Drops the leading "/s" and reads the number: "/s3" gives 3, which leads to "/s4" as long
        // as 3 is below stopAt.
        const int step = location.mid(2).toInt();
        return step < stopAt ? std::optional<QString>(QStringLiteral("/s%1").arg(step + 1)) : std::nullopt;
      };
    };
    // Five hops, from /s0 to /s5, are still within the limit; the next case needs one more and
    // must fail.
    const RedirectOutcome five = resolveRedirects(QStringLiteral("/s0"), counting(5));
    QVERIFY(!five.error);
    QCOMPARE(five.location, QStringLiteral("/s5"));
    const RedirectOutcome six = resolveRedirects(QStringLiteral("/s0"), counting(6));
    QVERIFY(six.error);
    // Only the start of the message is fixed, so the rest of its wording can change without
    // breaking the test.
    QVERIFY(six.error->startsWith(QLatin1String("too many redirects")));
  }
};

VELTO_TEST_CLASS(AccessRedirectTest);
#include "access_redirect_test.moc"
