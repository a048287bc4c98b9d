/*
 * Checks which JSON values the field readers turn into a number, a default or an empty optional,
 * and which they refuse with JsonTypeError. The integer rows pass a key and a value to readOne,
 * which puts the value into an otherwise valid Probe object, reads that through kProbeFields and
 * gives back one text, so a refusal and a number compare the same way. Numbers come either as
 * doubles or through the JSON parser, because the two forms can hold different integers. The
 * remaining tests cover the error text, lenient switches, lists and parsing of stored text.
 */
#include "core/json/json_fields.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

using namespace velto;

namespace {

// A record with one integer field of each reading rule and a 32-bit one.
struct Probe {
  qint64 req = 0;
  // Not zero, so a row can tell a kept default (5) from a value-initialised field.
  qint64 def = 5;
  std::optional<qint64> opt;
  int small = 0;

  // Only declared here, because its body needs kProbeFields, which in turn needs the member
  // pointers of the complete type.
  static Probe fromJson(const QJsonObject& json);
};

// The key strings are the ones readOne compares against; a new field needs an entry here and a
// branch there.
const auto kProbeFields = std::make_tuple(json::required("req", &Probe::req), json::defaulted("def", &Probe::def),
                                          json::optional("opt", &Probe::opt), json::required("small", &Probe::small));

Probe Probe::fromJson(const QJsonObject& json) { return json::readRecord<Probe>("Probe", json, kProbeFields); }

// What the reader made of one field: "refused", "absent", or the number.
QString readOne(const QString& key, const QJsonValue& value) {
  // Both required fields start valid, so a refusal can only come from the field under test. For
  // key "def" and null the reader sees req 1, small 1 and def null.
  QJsonObject json{{QStringLiteral("req"), 1}, {QStringLiteral("small"), 1}};
  // An undefined value stands for a missing key. Removing "def" or "opt" changes nothing, as they
  // were not put in.
  if (value.isUndefined()) {
    json.remove(key);
  } else {
    json.insert(key, value);
  }
  try {
    const Probe probe = Probe::fromJson(json);
    if (key == QLatin1String("req")) {
      return QString::number(probe.req);
    }
    if (key == QLatin1String("def")) {
      return QString::number(probe.def);
    }
    if (key == QLatin1String("opt")) {
      // A text of its own keeps an empty optional apart from one that holds 0.
      return probe.opt ? QString::number(*probe.opt) : QStringLiteral("absent");
    }
    return QString::number(probe.small);
  } catch (const json::JsonTypeError&) {
    return QStringLiteral("refused");
  }
}

// A number as the JSON parser gives it from text, so that integers it keeps exactly are covered.
QJsonValue parsed(const char* number) {
  // The number is wrapped in an array because QJsonDocument parses only an array or an object at
  // the top level.
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + number + "]");
  if (!document.isArray()) {
    // Stops the run on a mistyped number; at(0) of an empty array would be undefined and turn the
    // row into a "missing" case.
    qFatal("bad fixture: %s", number);
  }
  return document.array().at(0);
}

// From here on a double can't hold every integer: 2^53+1 rounds to 2^53, so that row has to come
// from text.
const double kTwo53 = 9007199254740992.0;
// One above the largest qint64. Doubles just below it are 1024 apart, which makes 2^63-1024 the
// largest one in range; those just below -2^63 are 2048 apart, so subtracting 4096 gives a
// different number.
const double kTwo63 = 9223372036854775808.0;

}  // namespace

class JsonFieldsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void integerFieldBoundaries_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");

    const QString refused = QStringLiteral("refused");
    struct Case {
      const char* name;
      QJsonValue value;
      QString required;  // also what defaulted and optional read, except for null and missing
    };
    // The largest qint64, 2^63-1, rounds up to 2^63 as a double and is expected to be refused,
    // from text as well. The lower limit -2^63 is exact as a double and is accepted.
    const QList<Case> cases = {
        {"2^53", QJsonValue(kTwo53), QStringLiteral("9007199254740992")},
        {"2^53+1 as text", parsed("9007199254740993"), QStringLiteral("9007199254740993")},
        {"2^63-1024", QJsonValue(kTwo63 - 1024.0), QStringLiteral("9223372036854774784")},
        {"2^63", QJsonValue(kTwo63), refused},
        {"2^63 as text", parsed("9223372036854775808"), refused},
        {"2^63-1 as text (2^63 as a double)", parsed("9223372036854775807"), refused},
        {"2^63-1 as a double", QJsonValue(static_cast<double>(std::numeric_limits<qint64>::max())), refused},
        {"-2^63", QJsonValue(-kTwo63), QStringLiteral("-9223372036854775808")},
        {"-2^63 as text", parsed("-9223372036854775808"), QStringLiteral("-9223372036854775808")},
        {"below -2^63", QJsonValue(-kTwo63 - 4096.0), refused},
        {"1e300", QJsonValue(1e300), refused},
        {"-1e300", parsed("-1e300"), refused},
        {"infinity", QJsonValue(std::numeric_limits<double>::infinity()), refused},
        {"not a number", QJsonValue(std::numeric_limits<double>::quiet_NaN()), refused},
        {"1.5", QJsonValue(1.5), refused},
        {"-0.5", QJsonValue(-0.5), refused},
        {"12.0", QJsonValue(12.0), QStringLiteral("12")},
        {"1e3 as text", parsed("1e3"), QStringLiteral("1000")},
        {"\"12\" as a string", QJsonValue(QStringLiteral("12")), refused},
        {"true", QJsonValue(true), refused},
        {"an array", QJsonValue(QJsonArray{1}), refused},
    };
    // Each case becomes three rows, since the reading rules differ only for null and missing,
    // which get rows of their own below.
    for (const Case& c : cases) {
      QTest::addRow("required %s", c.name) << QStringLiteral("req") << c.value << c.required;
      QTest::addRow("defaulted %s", c.name) << QStringLiteral("def") << c.value << c.required;
      QTest::addRow("optional %s", c.name) << QStringLiteral("opt") << c.value << c.required;
    }
    const QJsonValue null(QJsonValue::Null);
    const QJsonValue missing(QJsonValue::Undefined);
    QTest::addRow("required null") << QStringLiteral("req") << null << refused;
    QTest::addRow("required missing") << QStringLiteral("req") << missing << refused;
    QTest::addRow("defaulted null") << QStringLiteral("def") << null << QStringLiteral("5");
    QTest::addRow("defaulted missing") << QStringLiteral("def") << missing << QStringLiteral("5");
    QTest::addRow("optional null") << QStringLiteral("opt") << null << QStringLiteral("absent");
    QTest::addRow("optional missing") << QStringLiteral("opt") << missing << QStringLiteral("absent");

    // A 32-bit field holds only what fits an int.
    QTest::addRow("int 2^31-1") << QStringLiteral("small") << QJsonValue(2147483647.0) << QStringLiteral("2147483647");
    // One above the largest int. It fits a qint64, so the refusal has to come from the width of
    // the field; a plain narrowing would give -2147483648.
    QTest::addRow("int 2^31") << QStringLiteral("small") << QJsonValue(2147483648.0) << refused;
    QTest::addRow("int 2^31 as text") << QStringLiteral("small") << parsed("2147483648") << refused;
    QTest::addRow("int -2^31") << QStringLiteral("small") << QJsonValue(-2147483648.0) << QStringLiteral("-2147483648");
    QTest::addRow("int -2^31-1") << QStringLiteral("small") << parsed("-2147483649") << refused;
    QTest::addRow("int 2^53") << QStringLiteral("small") << QJsonValue(kTwo53) << refused;
    QTest::addRow("int 1e300") << QStringLiteral("small") << QJsonValue(1e300) << refused;
  }

  void integerFieldBoundaries() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QCOMPARE(readOne(key, value), expected);
  }

  // The error names the record and the key, and says what was wrong.
  void errorNamesTheField() {
    try {
      Probe::fromJson(QJsonObject{{QStringLiteral("req"), 1e300}, {QStringLiteral("small"), 1}});
      QFAIL("1e300 was read as an integer");
    } catch (const json::JsonTypeError& error) {
      // The whole text is compared: "Probe" is the name given to readRecord and "req" the key in
      // kProbeFields, so renaming either changes it.
      QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("type error at Probe.req: not a whole number in range"));
    }
    try {
      Probe::fromJson(QJsonObject{{QStringLiteral("req"), QStringLiteral("12")}, {QStringLiteral("small"), 1}});
      QFAIL("a string was read as an integer");
    } catch (const json::JsonTypeError& error) {
      QCOMPARE(QString::fromUtf8(error.what()),
               QStringLiteral("type error at Probe.req: expected a number, got a string"));
    }
  }

  void lenientFieldKeepsItsDefault_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("false") << QJsonValue(false) << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    // Neither the text "true" nor the number 1 is converted; a wrong kind leaves the default,
    // where a required field would throw.
    QTest::newRow("a string") << QJsonValue(QStringLiteral("true")) << false;
    QTest::newRow("a number") << QJsonValue(1) << false;
  }

  void lenientFieldKeepsItsDefault() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, expected);
    struct Switch {
      bool on = false;
    };
    const auto fields = std::make_tuple(json::lenient("on", &Switch::on));
    QJsonObject object;
    // Leaves the key out for the missing row, so that missing and null stay two cases.
    if (!value.isUndefined()) {
      object.insert(QStringLiteral("on"), value);
    }
    QCOMPARE(json::readRecord<Switch>("Switch", object, fields).on, expected);
  }

  void listsAndStoredTexts() {
    QCOMPARE(json::readList<qint64>(QJsonValue(QJsonValue::Null), QStringLiteral("ids")), QList<qint64>{});
    // A default-built QJsonValue is null, so this is the same case as the line above.
    QCOMPARE(json::readList<qint64>(QJsonValue(), QStringLiteral("ids")), QList<qint64>{});
    QCOMPARE(json::readList<qint64>(QJsonArray{1, 2.0}, QStringLiteral("ids")), (QList<qint64>{1, 2}));
    // One bad element refuses the whole list; the good 1 before it is not returned.
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, json::readList<qint64>(QJsonArray{1, 1e300}, QStringLiteral("ids")));
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, json::readList<qint64>(QStringLiteral("1,2"), QStringLiteral("ids")));

    QCOMPARE(json::parseObject(QByteArrayLiteral(R"({"a":1})"), QStringLiteral("The cached user")),
             (QJsonObject{{QStringLiteral("a"), 1}}));
    // Well-formed JSON that is not an object is refused with the same error as the broken text
    // below.
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, json::parseObject("[1]", QStringLiteral("The cached user")));
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, json::parseObject("{", QStringLiteral("The cached user")));
  }
};

VELTO_TEST_CLASS(JsonFieldsTest);

#include "json_fields_test.moc"
