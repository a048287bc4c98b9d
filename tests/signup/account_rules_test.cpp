// The account forms' rules and group rule, and the one-time-code countdown on a test clock.
#include "blocs/reset_password_bloc/account_form.h"
#include "core/utils/otp_countdown.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;

class AccountRulesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The first failing rule of each reset form's control, in rule order ("" when valid).
  void firstFailingRule_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    const QString email = QStringLiteral("email");
    const QString otp = QStringLiteral("otp");
    const QString password = QStringLiteral("password");
    QTest::newRow("email empty") << email << ""
                                 << "required";
    QTest::newRow("email blanks") << email << "   "
                                  << "required";
    QTest::newRow("email plain") << email << "owner@velto.test"
                                 << "";
    QTest::newRow("email dotted local part") << email << "first.last+pos@mail.velto.np"
                                             << "";
    QTest::newRow("email quoted local part") << email << "\"odd name\"@velto.test"
                                             << "";
    QTest::newRow("email bracketed address") << email << "owner@[127.0.0.1]"
                                             << "";
    QTest::newRow("email trailing blank") << email << "owner@velto.test "
                                          << "email";
    QTest::newRow("email double dot") << email << "a..b@velto.test"
                                      << "email";
    QTest::newRow("email one-letter ending") << email << "a@velto.t"
                                             << "email";
    QTest::newRow("email no dot in domain") << email << "a@velto"
                                            << "email";
    QTest::newRow("email digits ending") << email << "a@velto.123"
                                         << "email";
    QTest::newRow("otp empty") << otp << ""
                               << "required";
    QTest::newRow("otp five digits") << otp << "12345"
                                     << "minLength";
    QTest::newRow("otp six digits") << otp << "012345"
                                    << "";
    QTest::newRow("otp letter") << otp << "12a456"
                                << "number";
    QTest::newRow("otp decimal") << otp << "1234.5"
                                 << "number";
    QTest::newRow("otp negative") << otp << "-123456"
                                  << "";
    QTest::newRow("password seven") << password << "1234567"
                                    << "minLength";
    QTest::newRow("password eight") << password << "12345678"
                                    << "";
  }
  void firstFailingRule() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QList<AccountFormRule> rules;
    if (control == QStringLiteral("email")) {
      rules = {AccountRules::required(), AccountRules::email()};
    } else if (control == QStringLiteral("otp")) {
      rules = {AccountRules::required(), AccountRules::minLength(6), AccountRules::number()};
    } else {
      rules = {AccountRules::required(), AccountRules::minLength(8)};
    }
    AccountFormControl field(rules);
    field.setValue(value);
    QCOMPARE(field.firstError().value_or(QString()), error);
    QCOMPARE(field.valid(), error.isEmpty());
  }

  // The confirmation shows "mustMatch" as soon as the two differ, in place of its own errors, and
  // loses it when they agree; a reset leaves both empty, valid-matching and untouched.
  void mustMatchShowsAtOnce() {
    AccountForm form;
    AccountFormControl* password =
        form.addControl(QStringLiteral("newPassword"), {AccountRules::required(), AccountRules::minLength(8)});
    AccountFormControl* confirm = form.addControl(QStringLiteral("confirmPassword"), {AccountRules::required()});
    form.setMustMatch(QStringLiteral("newPassword"), QStringLiteral("confirmPassword"));
    QVERIFY(!confirm->touched());
    QCOMPARE(confirm->firstError(), std::optional<QString>(QStringLiteral("required")));

    password->setValue(QStringLiteral("abcdefgh"));
    QVERIFY(confirm->touched());
    QCOMPARE(confirm->errors(), QStringList{QStringLiteral("mustMatch")});
    QVERIFY(!password->touched());  // its own error waits until it is left

    confirm->setValue(QStringLiteral("abcdefgh"));
    QVERIFY(confirm->valid());
    QVERIFY(form.valid());
    confirm->setValue(QStringLiteral("abcdefgh "));
    QCOMPARE(confirm->firstError(), std::optional<QString>(QStringLiteral("mustMatch")));

    form.reset();
    QCOMPARE(password->value(), QString());
    QCOMPARE(confirm->value(), QString());
    QVERIFY(!confirm->touched());
    QCOMPARE(confirm->firstError(), std::optional<QString>(QStringLiteral("required")));
  }

  void formatsDuration_data() {
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00s";
    QTest::newRow("negative") << qint64(-5000) << "00:00s";
    QTest::newRow("part of a second") << qint64(999) << "00:00s";
    QTest::newRow("4:59") << qint64(299999) << "04:59s";
    QTest::newRow("five minutes") << qint64(300000) << "05:00s";
    QTest::newRow("61 minutes") << qint64(61 * 60000) << "01:00s";
  }
  void formatsDuration() {
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(OtpCountdown::formatDuration(std::chrono::milliseconds(milliseconds)), text);
  }

  // The sign-up page's countdown: computed at once, the defaults from the moment it starts when no
  // (or an unreadable) time is given, and it keeps ticking after expiry.
  void verificationCountdownDefaults() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    OtpCountdown countdown({300s, 60s, 300s, true, false});
    countdown.start(QString(), QStringLiteral("not a time"));
    QCOMPARE(OtpCountdown::formatDuration(countdown.remaining()), QStringLiteral("05:00s"));
    QVERIFY(!countdown.canResend());
    clock.advance(60s);
    QVERIFY(!countdown.canResend());  // resend only once "now" is later than the moment
    clock.advance(1s);
    QVERIFY(countdown.canResend());
    QCOMPARE(OtpCountdown::formatDuration(countdown.remaining()), QStringLiteral("03:59s"));
    clock.advance(300s);
    QCOMPARE(countdown.remaining().count(), 0);
    QVERIFY(countdown.isRunning());
  }

  // The reset page's countdown: 03:00s until the first tick, then the server's time; it stops
  // once the code has expired and a new one may be asked for.
  void resetCountdownFollowsServerTimes() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    OtpCountdown countdown({180s, 60s, 180s, false, true});
    const QDateTime now = clock.now();
    countdown.start(now.addSecs(300).toString(Qt::ISODateWithMs), now.addSecs(30).toString(Qt::ISODate));
    QCOMPARE(OtpCountdown::formatDuration(countdown.remaining()), QStringLiteral("03:00s"));
    clock.advance(1s);
    QCOMPARE(OtpCountdown::formatDuration(countdown.remaining()), QStringLiteral("04:59s"));
    QVERIFY(!countdown.canResend());
    clock.advance(30s);
    QVERIFY(countdown.canResend());
    clock.advance(300s);
    QCOMPARE(OtpCountdown::formatDuration(countdown.remaining()), QStringLiteral("00:00s"));
    QVERIFY(!countdown.isRunning());
    QVERIFY(countdown.canResend());
  }

  // A time with a zone offset is the same moment as in UTC.
  void readsZonedTimes() {
    const std::optional<QDateTime> zoned = OtpCountdown::parseTime(QStringLiteral("2026-12-14T11:50:00.000+05:45"));
    QVERIFY(zoned);
    QCOMPARE(*zoned, QDateTime(QDate(2026, 12, 14), QTime(6, 5), Qt::UTC));
    QVERIFY(!OtpCountdown::parseTime(QStringLiteral("soon")));
    QVERIFY(!OtpCountdown::parseTime(QString()));
  }
};

VELTO_TEST_CLASS(AccountRulesTest);
#include "account_rules_test.moc"
