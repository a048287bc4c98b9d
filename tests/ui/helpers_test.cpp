/*
 * Pins down the exact text that the date, duration, fiscal-year and identifier helpers return,
 * mostly as tables of input and expected result. Tests that depend on the current time install a
 * fake clock through a Scope before calling the helper, while the duration and date-text tests
 * pass their input directly. Local results also depend on the process's TZ variable, which the
 * shared main sets to Kathmandu (+05:45) and one test here switches for its own length. The
 * identifier tests share the generator's state within the process, so the dates they set on the
 * clock matter.
 */
#include "core/utils/date_format.h"
#include "core/utils/time_helper.h"
#include "core/utils/uuid_util.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTest>

#include <ctime>

using namespace velto;
using namespace std::chrono_literals;

namespace {
// A moment given as Kathmandu wall-clock time, as UTC for the clock.
QDateTime kathmandu(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0, int ms = 0) {
  // Noon by default, so a row that names only a day stays on that day in UTC too. With a time it
  // may not: 16 July 00:30 becomes 15 July 18:45 UTC.
  return QDateTime(QDate(y, m, d), QTime(hh, mm, ss, ms), QTimeZone(QByteArrayLiteral("Asia/Kathmandu"))).toUTC();
}
}  // namespace

class HelpersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The expected label starts at the local year plus 57 from 16 July on, and plus 56 before it: 15
  // July 2025 gives 2081, 16 July gives 2082.
  void fiscalYear_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("label");
    QTest::newRow("15 July 2025") << kathmandu(2025, 7, 15) << "2081-82";
    QTest::newRow("15 July 2025, last millisecond") << kathmandu(2025, 7, 15, 23, 59, 59, 999) << "2081-82";
    QTest::newRow("16 July 2025, first moment") << kathmandu(2025, 7, 16, 0, 0) << "2082-83";
    QTest::newRow("31 December 2025") << kathmandu(2025, 12, 31, 23, 59) << "2082-83";
    // New Year leaves the label alone: 2025 + 57 and 2026 + 56 are both 2082.
    QTest::newRow("1 January 2026") << kathmandu(2026, 1, 1, 0, 0) << "2082-83";
    QTest::newRow("1 January 2026 local, still 2025 in UTC") << kathmandu(2026, 1, 1, 3, 0) << "2082-83";
    // 16 July 00:30 in Kathmandu is 15 July in UTC: the local day decides.
    QTest::newRow("16 July local, 15 July UTC") << kathmandu(2025, 7, 16, 0, 30) << "2082-83";
    QTest::newRow("15 July local 23:00, 15 July UTC") << kathmandu(2025, 7, 15, 23, 0) << "2081-82";
    // 2042 + 57 is 2099, and the year after it, 2100, is written with its last two digits,
    // zero-padded.
    QTest::newRow("end year wraps to 00") << kathmandu(2042, 7, 16) << "2099-00";
    QTest::newRow("2043") << kathmandu(2043, 7, 16) << "2100-01";
    QTest::newRow("June") << kathmandu(2025, 6, 30) << "2081-82";
    QTest::newRow("August") << kathmandu(2025, 8, 1) << "2082-83";
  }
  void fiscalYear() {
    QFETCH(QDateTime, now);
    QFETCH(QString, label);
    // The clock is declared before its Scope, so the Scope is destroyed first and never refers to
    // a dead clock.
    test::FakeClock clock(now);
    test::FakeClock::Scope scope(clock);
    QCOMPARE(TimeHelper::getCurrentNepaliFiscalYear(), label);
  }

  void recentFiscalYears() {
    test::FakeClock clock(kathmandu(2025, 8, 1));
    test::FakeClock::Scope scope(clock);
    // Five labels, newest first, beginning with the current fiscal year.
    QCOMPARE(TimeHelper::getRecentFiscalYears(), QStringList({"2082-83", "2081-82", "2080-81", "2079-80", "2078-79"}));
    clock.setNow(kathmandu(2043, 7, 16));
    QCOMPARE(TimeHelper::getRecentFiscalYears(), QStringList({"2100-01", "2099-00", "2098-99", "2097-98", "2096-97"}));
    // Two parts that are not numbers give a fixed list from 2081-82. The clock doesn't decide it:
    // it stands in July 2043 here, whose own label is 2100-01.
    QCOMPARE(TimeHelper::recentFiscalYearsFrom("abc-de"),
             QStringList({"2081-82", "2080-81", "2079-80", "2078-79", "2077-78"}));
    // A text without exactly two parts around a hyphen comes back as the only entry.
    QCOMPARE(TimeHelper::recentFiscalYearsFrom("2082"), QStringList({"2082"}));
    QCOMPARE(TimeHelper::recentFiscalYearsFrom("2082-83-84"), QStringList({"2082-83-84"}));
  }

  void durationSeconds_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0 min";
    QTest::newRow("negative") << -5.0 << "0 min";
    QTest::newRow("not a number") << std::nan("") << "0 min";
    QTest::newRow("29.4") << 29.4 << "< 1m";
    // Seconds are rounded before the unit is chosen: 59.4 becomes 59, still under a minute, while
    // 59.5 becomes 60 and reads as 1m.
    QTest::newRow("59.4 rounds down") << 59.4 << "< 1m";
    QTest::newRow("59.5 rounds up") << 59.5 << "1m";
    // Minutes are cut, not rounded: 3599 s is 59 min 59 s.
    QTest::newRow("3599") << 3599.0 << "59m";
    QTest::newRow("3600") << 3600.0 << "1h";
    QTest::newRow("3660") << 3660.0 << "1h 1m";
    QTest::newRow("3900 (1h 5m)") << 3900.0 << "1h 5m";
    // Hours don't roll over into days: 90000 / 3600 = 25.
    QTest::newRow("90000") << 90000.0 << "25h";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QString();
  }
  void durationSeconds() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    const QString result = TimeHelper::formatDurationSeconds(seconds);
    // A null text marks the infinite row, where no exact number of hours is expected, only the
    // unit.
    if (text.isNull()) {
      QVERIFY(result.endsWith('h'));  // shown, not a failure
    } else {
      QCOMPARE(result, text);
    }
  }

  void remainingTime_data() {
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("text");
    const qint64 s = 1000000;
    // The sign is taken from the full value, not from the whole minutes: -30 s has 0 minutes and
    // still counts as late.
    QTest::newRow("-30 s") << -30 * s << "0 min late";
    QTest::newRow("-1 microsecond") << qint64(-1) << "0 min late";
    QTest::newRow("zero") << qint64(0) << "0 min remaining";
    QTest::newRow("59:59") << (59 * 60 + 59) * s << "59 min remaining";
    QTest::newRow("60 min") << 3600 * s << "1 hr remaining";
    QTest::newRow("120 min") << 7200 * s << "2 hr remaining";
    QTest::newRow("125 min") << 125 * 60 * s << "2 hr 5 min remaining";
    QTest::newRow("-90 min") << -90 * 60 * s << "1 hr 30 min late";
    QTest::newRow("45 min") << 45 * 60 * s << "45 min remaining";
  }
  void remainingTime() {
    QFETCH(qint64, micros);
    QFETCH(QString, text);
    QCOMPARE(TimeHelper::formatRemainingTime(std::chrono::microseconds(micros)), text);
  }

  void formatDate_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    // 18:30 UTC plus 5:45 is 00:15 the next day; the row below, at 18:14:59, lands on 23:59:59.
    QTest::newRow("instant crosses midnight at +05:45") << "2025-03-05T18:30:00Z"
                                                        << "2025-03-06";
    QTest::newRow("instant just before midnight") << "2025-03-05T18:14:59Z"
                                                  << "2025-03-05";
    QTest::newRow("date only") << "2025-03-05"
                               << "2025-03-05";
    QTest::newRow("local date-time") << "2025-03-05T23:30:00"
                                     << "2025-03-05";
    // 23:30 at -05:00 is 04:30 UTC on the 6th, so 10:15 that day in Kathmandu.
    QTest::newRow("offset") << "2025-03-05T23:30:00-05:00"
                            << "2025-03-06";
    QTest::newRow("compact offset") << "2025-03-05T10:00:00+0100"
                                    << "2025-03-05";
    QTest::newRow("microseconds") << "2025-12-31T18:15:00.123456Z"
                                  << "2026-01-01";
    QTest::newRow("basic date") << "20250305"
                                << "2025-03-05";
    QTest::newRow("hour only") << "2025-03-05T18"
                               << "2025-03-05";
    QTest::newRow("hour only, UTC, crosses midnight") << "2025-03-05T19Z"
                                                      << "2025-03-06";
    QTest::newRow("basic date and time") << "20250305T183000Z"
                                         << "2025-03-06";
    QTest::newRow("hours and minutes without colon") << "2025-03-05T1814Z"
                                                     << "2025-03-05";
    // A text that gives no valid date is returned unchanged; 30 February below isn't rolled over
    // into March either.
    QTest::newRow("basic date, invalid month") << "20251305"
                                               << "20251305";
    QTest::newRow("no date") << "yesterday"
                             << "yesterday";
    QTest::newRow("invalid day") << "2025-02-30"
                                 << "2025-02-30";
    QTest::newRow("empty") << ""
                           << "N/A";
  }
  void formatDate() {
    QFETCH(QString, input);
    QFETCH(QString, text);
    QCOMPARE(velto::formatDate(input), text);
  }
  // The machine's zone is followed, not a fixed one: the same instants read in New York.
  void followsTheMachineZone() {
    // The destructor puts Kathmandu back even when a failed QCOMPARE returns early; otherwise the
    // tests after this one would run in New York time. tzset makes the C library read the changed
    // TZ.
    struct ZoneScope {
      explicit ZoneScope(const char* zone) {
        qputenv("TZ", zone);
        tzset();
      }
      ~ZoneScope() {
        qputenv("TZ", "Asia/Kathmandu");
        tzset();
      }
    } zone("America/New_York");
    QCOMPARE(TimeHelper::localZone().id(), QByteArray("America/New_York"));
    // 03:00 UTC on 5 March is 22:00 on 4 March in New York (08:45 on 5 March in Kathmandu).
    QCOMPARE(velto::formatDate(QStringLiteral("2025-03-05T03:00:00Z")), QStringLiteral("2025-03-04"));
    // A local text stays on its own day.
    QCOMPARE(velto::formatDate(QStringLiteral("2025-03-05T23:30:00")), QStringLiteral("2025-03-05"));
    // 02:00 UTC on 16 July is still 15 July in New York: the old fiscal year.
    test::FakeClock clock(QDateTime(QDate(2025, 7, 16), QTime(2, 0), QTimeZone::utc()));
    test::FakeClock::Scope scope(clock);
    QCOMPARE(TimeHelper::getCurrentNepaliFiscalYear(), QStringLiteral("2081-82"));
    QCOMPARE(TimeHelper::localNow().date(), QDate(2025, 7, 15));
    QCOMPARE(TimeHelper::localNow().time(), QTime(22, 0));
    // 04:00 UTC is midnight in New York's summer time (-04:00), the first moment of 16 July there.
    clock.setNow(QDateTime(QDate(2025, 7, 16), QTime(4, 0), QTimeZone::utc()));
    QCOMPARE(TimeHelper::getCurrentNepaliFiscalYear(), QStringLiteral("2082-83"));
  }
  void formatDateMissing() { QCOMPARE(velto::formatDate(std::nullopt), QStringLiteral("N/A")); }

  void uuidV7Layout() {
    // Later than any identifier made before in this process, so the timestamp is the clock's own.
    test::FakeClock clock(QDateTime(QDate(2100, 1, 1), QTime(0, 0, 0, 123), QTimeZone::utc()));
    test::FakeClock::Scope scope(clock);
    static const QRegularExpression shape("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (int i = 0; i < 200; ++i) {
      // A new millisecond for each identifier, so that its timestamp can be compared with the
      // clock exactly.
      clock.advance(1ms);
      const QString id = UuidUtil::generateV7();
      QCOMPARE(id.size(), 36);
      QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
      QCOMPARE(id.at(14), QLatin1Char('7'));
      QVERIFY(QStringLiteral("89ab").contains(id.at(19)));
      // The first 48 bits are the clock's Unix milliseconds.
      const QString hex = id.left(8) + id.mid(9, 4);
      // Characters 0-7 and 9-12 are the 12 hex digits of the timestamp; the hyphen at 8 is
      // skipped.
      QCOMPARE(hex.toLongLong(nullptr, 16), clock.nowMs());
    }
  }

  void uuidV7Order() {
    // Later than the year 2100 used in uuidV7Layout. QTest runs slots in declaration order, so the
    // clock moves forward between the two.
    test::FakeClock clock(QDateTime(QDate(2101, 3, 5), QTime(8, 0), QTimeZone::utc()));
    test::FakeClock::Scope scope(clock);
    // Many within one millisecond, then a millisecond apart: always increasing, never equal.
    QString previous = UuidUtil::generateV7();
    for (int i = 0; i < 2000; ++i) {
      // Advances at 0, 500, 1000 and 1500, which puts 500 identifiers in each millisecond.
      if (i % 500 == 0) {
        clock.advance(1ms);
      }
      const QString next = UuidUtil::generateV7();
      // Fixed-width lowercase hex sorts as text in the same order as its bytes.
      QVERIFY2(previous < next, qPrintable(previous + " !< " + next));
      previous = next;
    }
    // The random part differs between two runs within one millisecond.
    const QString a = UuidUtil::generateV7();
    const QString b = UuidUtil::generateV7();
    QCOMPARE(a.left(13), b.left(13));
    QVERIFY(a.mid(14) != b.mid(14));
    // A clock that steps back does not break the order.
    clock.setNow(clock.now().addSecs(-5));
    // Five seconds back is earlier than the start of this test, which advanced only 4 ms.
    QVERIFY(b < UuidUtil::generateV7());
  }

  void uuidV7Text() {
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 16; ++i) {
      // 17 is 0x11, so byte i shows its index twice (10 gives aa, 15 gives ff) and a misplaced
      // byte or hyphen is visible.
      bytes[i] = static_cast<std::uint8_t>(i * 17);
    }
    QCOMPARE(UuidUtil::toText(bytes), QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
  }
};

// The class name given here is also the one that -class matches.
VELTO_TEST_CLASS(HelpersTest);
#include "helpers_test.moc"
