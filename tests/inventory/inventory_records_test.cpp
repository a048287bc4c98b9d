/*
 * Checks how inventory records are read from JSON and written back, and how quantities are
 * converted between units. Small JSON texts go through the `fromJson` readers, and the tests look
 * at the defaults for absent keys, at equality after a round trip, and at the kind of error raised
 * for values that do not fit. Two error types are kept apart: one for a wrong or missing JSON
 * value, one for an unknown enum text. The last tests call the quantity functions directly, with
 * unusable multipliers and with results that need rounding before they are sent.
 */
#include "enums/enum_codec.h"
#include "models/inventory/stock_closing_batch_model.h"
#include "models/inventory/stock_in_batch_model.h"
#include "models/inventory/stock_ledger_item_model.h"
#include "models/inventory/stock_model.h"
#include "models/inventory/stock_quantities.h"
#include "models/inventory/stock_timeline_entry_model.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace velto;

namespace {

// Stops the whole run when the text is not an object. Without this, a typing mistake in a test's
// JSON would become an empty object, and a test of defaults could pass or fail for the wrong
// reason.
QJsonObject parseInventoryJson(const char* text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
  if (!document.isObject()) {
    qFatal("not a JSON object: %s", qPrintable(error.errorString()));
  }
  return document.object();
}

// A stock item as "Stocks" answers it: a kg item with a 25 kg sack packaging on hand twice and 3.5 kg
// loose.
const char* kFlourStock = R"({"id": 4, "stockType": "raw", "name": "Flour", "branchId": 1, "balanceTotal": 53500,
  "balanceUnit": "g", "measurementUnit": {"id": 2, "abbreviation": "kg", "isBase": false, "baseMultiplier": 1000,
  "measurementTypeId": 1},
  "purchaseData": {"raw": [{"quantity": 2, "unit": "Sack", "cost": 4200.9, "conversionId": 9}],
                   "conversion": [{"id": 9, "value": 25, "unit": "kg", "packagingUnit": "Sack", "baseMultiplier": 1000,
                                   "baseUnit": "g"}]},
  "balanceData": {"raw": [{"quantity": 2, "unit": "Sack", "conversion": {"id": 9, "value": 25, "unit": {"id": 2,
                    "abbreviation": "kg", "isBase": false, "baseMultiplier": 1000}}}],
                  "conversion": [{"value": 50, "unit": "kg", "baseValue": 50000, "baseUnit": "g",
                                  "conversion": {"id": 9, "value": 25}}],
                  "loose": [{"quantity": 3.5, "unit": "kg", "value": 3.5, "baseValue": 3500, "baseUnit": "g",
                             "measurementUnit": {"id": 2, "name": "Kilogram", "system": "standard",
                                                 "measurementType": {"id": 1, "name": "mass"}}}]},
  "createdAt": "2026-01-01T06:00:00.000Z", "updatedAt": "2026-01-02T06:00:00.000Z"})";

}  // namespace

class InventoryRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void stockReadsDefaultsForAbsentKeys() {
    // Three tolerances at once: the id 7.9 is cut to 7, a null group reads like an absent one, and
    // a null list inside a group reads as empty.
    const StockModel bare = StockModel::fromJson(parseInventoryJson(R"({"id": 7.9, "purchaseData": null,
      "balanceData": {"raw": null}})"));
    QCOMPARE(bare.id, 7);
    QCOMPARE(bare.stockType, StockStockType::raw);
    QCOMPARE(bare.balanceTotal, 0.0);
    QVERIFY(!bare.name && !bare.measurementUnit && !bare.balanceUnit);
    QVERIFY(!bare.conversions.has_value());  // absent, not an empty list
    QCOMPARE(bare.purchaseData, PurchaseGroupModel{});
    QCOMPARE(bare.balanceData, BalanceGroupModel{});
    // Equality looks at the values read, not at the JSON: an absent group, a null one and an empty
    // object all give the same stock.
    QCOMPARE(bare, StockModel::fromJson(parseInventoryJson(R"({"id": 7, "purchaseData": {}})")));

    // Written back, every key is present and the defaulted type reads "raw".
    const QJsonObject written = bare.toJson();
    // A missing value is written as null instead of being left out. Because null and absent read
    // alike, the written form gives back an equal stock.
    QCOMPARE(written.value(QStringLiteral("stockType")).toString(), QStringLiteral("raw"));
    QVERIFY(written.contains(QStringLiteral("name")) && written.value(QStringLiteral("name")).isNull());
    QVERIFY(written.value(QStringLiteral("conversions")).isNull());
    QCOMPARE(StockModel::fromJson(written), bare);
    QVERIFY(bare.toString().startsWith(QStringLiteral("StockModel(id: 7, stockType: StockStockType.raw, name: null")));
  }

  void stockReadsAFullAnswerAndRoundTrips() {
    const StockModel flour = StockModel::fromJson(parseInventoryJson(kFlourStock));
    QCOMPARE(flour.purchaseData.raw.at(0).cost, 4200);  // truncated toward zero
    QCOMPARE(flour.purchaseData.conversion.at(0).baseMultiplier, 1000.0);
    QCOMPARE(flour.balanceData.conversion.at(0).conversion.id, 9);
    QCOMPARE(flour.balanceData.loose.at(0).measurementUnit->system, MeasurementUnitSystem::standard);
    QCOMPARE(StockModel::fromJson(flour.toJson()), flour);
    // The two stocks are parsed separately, so the hash must come from the values. Equal stocks
    // with different hashes would break their use as keys in QHash or QSet.
    QCOMPARE(qHash(StockModel::fromJson(parseInventoryJson(kFlourStock))), qHash(flour));

    // One balance row more, or the rows in another order, is another value.
    QJsonObject reordered = parseInventoryJson(kFlourStock);
    // `toObject` and `toArray` return copies, so a change has to be put back level by level: the
    // list into the balance, the balance into the stock. Leaving out one `insert` would leave
    // `reordered` as it was.
    QJsonObject balance = reordered.value(QStringLiteral("balanceData")).toObject();
    QJsonArray loose = balance.value(QStringLiteral("loose")).toArray();
    QJsonObject second = loose.at(0).toObject();
    // The second row must differ from the first. With two equal rows, the swap below would give
    // the same list and show nothing about order.
    second.insert(QStringLiteral("quantity"), 1);
    loose.append(second);
    balance.insert(QStringLiteral("loose"), loose);
    reordered.insert(QStringLiteral("balanceData"), balance);
    const StockModel twoRows = StockModel::fromJson(reordered);
    QVERIFY(twoRows != flour);
    loose = QJsonArray{loose.at(1), loose.at(0)};
    balance.insert(QStringLiteral("loose"), loose);
    reordered.insert(QStringLiteral("balanceData"), balance);
    QVERIFY(StockModel::fromJson(reordered) != twoRows);
  }

  void unitAndRuleDefaults() {
    // An empty object is enough for a rule, whose multiplier then is 1. A unit keeps an absent
    // multiplier absent, so code that calculates with a unit has to supply the 1 itself.
    const ConversionRuleModel rule = ConversionRuleModel::fromJson({});
    QCOMPARE(rule.id, 0);
    QCOMPARE(rule.value, 0.0);
    QCOMPARE(rule.baseMultiplier, 1.0);
    const MeasurementUnitModel unit = MeasurementUnitModel::fromJson(parseInventoryJson(R"({"id": 3})"));
    QVERIFY(!unit.isBase);
    QCOMPARE(unit.system, MeasurementUnitSystem::standard);
    QVERIFY(!unit.baseMultiplier.has_value());  // none, not 1
  }

  void movementRecordDefaults() {
    // An absent line type falls back to a different value for each record: packaged for stock-in,
    // conversion for closing. The nested stock gets the same defaults as a stock read alone.
    const StockInItemModel inLine = StockInItemModel::fromJson(parseInventoryJson(R"({"id": 1,
      "stock": {"id": 4, "name": "Flour"}})"));
    QCOMPARE(inLine.stockType, StockInItemType::packaged);
    QCOMPARE(inLine.stock->stockType, StockStockType::raw);
    QCOMPARE(inLine.stock->balanceData, BalanceGroupModel{});
    QCOMPARE(StockClosingItemModel::fromJson(parseInventoryJson(R"({"id": 1})")).stockType,
             StockClosingItemType::conversion);
    QCOMPARE(StockClosingItemModel::fromJson(parseInventoryJson(R"({"id": 1, "stockType": "direct"})")).stockType,
             StockClosingItemType::direct);
    QCOMPARE(enumText(StockInItemType::packaged), QStringLiteral("StockInItemType.packaged"));

    const StockLedgerItemModel ledger = StockLedgerItemModel::fromJson(parseInventoryJson(R"({"id": 1,
      "type": "PURCHASE", "value": 2, "balanceAfter": 5, "cost": 12.75, "createdAt": "2026-01-01T00:00:00Z"})"));
    // An absent `balanceBefore` reads as 0, but `balanceAfter` is required, as the table of
    // refused records shows. The cost 12.75 loses its fraction, not rounded to 13.
    QCOMPARE(ledger.balanceBefore, 0.0);
    QCOMPARE(ledger.consumption, 0.0);
    QCOMPARE(*ledger.cost, 12);

    // A batch without "items" keeps its lines absent, unequal to the same batch with no lines.
    const StockInBatchModel without = StockInBatchModel::fromJson(parseInventoryJson(R"({"id": 3})"));
    const StockInBatchModel empty = StockInBatchModel::fromJson(parseInventoryJson(R"({"id": 3, "items": []})"));
    QVERIFY(!without.items.has_value());
    QVERIFY(empty.items && empty.items->isEmpty());
    QVERIFY(without != empty);
    QVERIFY(StockClosingBatchModel::fromJson(parseInventoryJson(R"({"id": 3, "items": null})")).items == std::nullopt);
  }

  void readersRefuseWhatDoesNotFit_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("enumError");  // an invalid-argument error rather than a type error

    // Converts the plain literals to the exact column types, since a value streamed into a row
    // must match the type its column was declared with.
    const auto row = [](const char* name, const char* record, const char* json, bool enumError) {
      QTest::newRow(name) << QString::fromLatin1(record) << QByteArray(json) << enumError;
    };
    row("stock without id", "stock", R"({"name": "x"})", false);
    row("stock id null", "stock", R"({"id": null})", false);
    row("stock id as text", "stock", R"({"id": "4"})", false);
    // 1e300 is a valid JSON number but does not fit a 64-bit integer. Converting such a double is
    // undefined in C++, so the reader has to check the range first.
    row("stock id beyond 64 bits", "stock", R"({"id": 1e300})", false);
    // Enum texts are matched exactly, so "RAW" is as unknown as "ingredient".
    row("stock type in capitals", "stock", R"({"id": 1, "stockType": "RAW"})", true);
    row("stock type unknown", "stock", R"({"id": 1, "stockType": "ingredient"})", true);
    row("balance as text", "stock", R"({"id": 1, "balanceTotal": "5"})", false);
    row("name as number", "stock", R"({"id": 1, "name": 5})", false);
    row("conversions as object", "stock", R"({"id": 1, "conversions": {}})", false);
    row("list element not an object", "stock", R"({"id": 1, "balanceData": {"raw": [1]}})", false);
    // Unlike the absent groups and lists above, the packaging of a converted row has no default.
    row("balance conversion row without packaging", "stock",
        R"({"id": 1, "balanceData": {"conversion": [{"baseValue": 5}]}})", false);
    row("flag as number", "stock", R"({"id": 1, "measurementUnit": {"id": 2, "isBase": 1}})", false);
    // "open" is a stock-in type and "direct" a closing type. Each reader knows only its own texts,
    // and the error from a line inside `items` comes out through the batch reader.
    row("closing line with stock-in type", "closing", R"({"id": 1, "items": [{"id": 2, "stockType": "open"}]})", true);
    row("stock-in line with closing type", "stockIn", R"({"id": 1, "items": [{"id": 2, "stockType": "direct"}]})",
        true);
    row("ledger row without type", "ledger", R"({"id": 1, "value": 1, "balanceAfter": 1, "createdAt": "t"})", false);
    row("ledger row without balance after", "ledger", R"({"id": 1, "type": "PURCHASE", "value": 1, "createdAt": "t"})",
        false);
    row("ledger row without createdAt", "ledger", R"({"id": 1, "type": "PURCHASE", "value": 1, "balanceAfter": 1})",
        false);
    row("timeline entry without itemCount", "timeline", R"({"id": 1, "type": "PURCHASE", "date": "t"})", false);
    row("timeline entry without date", "timeline", R"({"id": 1, "type": "CLOSING", "itemCount": 2})", false);
  }

  void readersRefuseWhatDoesNotFit() {
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    QFETCH(bool, enumError);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // The reading is wrapped in a function so that both branches below can run it inside their own
    // error check. A name that matches none of the four compared here is read as a timeline entry.
    const std::function<void()> read = [&] {
      if (record == QLatin1String("stock")) {
        (void)StockModel::fromJson(object);
      } else if (record == QLatin1String("closing")) {
        (void)StockClosingBatchModel::fromJson(object);
      } else if (record == QLatin1String("stockIn")) {
        (void)StockInBatchModel::fromJson(object);
      } else if (record == QLatin1String("ledger")) {
        (void)StockLedgerItemModel::fromJson(object);
      } else {
        (void)StockTimelineEntryModel::fromJson(object);
      }
    };
    if (enumError) {
      // Written out by hand because the message is inspected as well as the type. Only
      // `EnumValueError` is caught, so a type error does not pass in its place.
      try {
        read();
        QFAIL("the reader accepted it");
      } catch (const EnumValueError& error) {
        // The message names the text and the supported values.
        QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("supported values")));
      }
    } else {
      QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, read());
    }
  }

  // A multiplier that cannot be a unit's size (absent, zero, negative, not a number) counts as 1
  // wherever a quantity is divided by it or multiplied with it.
  void quantitiesTreatAnUnusableMultiplierAsOne_data() {
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("balanceInUnit");   // of 1500 base units
    QTest::addColumn<double>("packageContent");  // of a package holding 0.5 of the unit
    QTest::addColumn<double>("typedContent");    // 500 typed in a unit of one base unit

    // 1500 / 1000 = 1.5 for the balance, 0.5 × 1000 = 500 for the package, and 500 / 1000 = 0.5
    // for the typed content. The other rows use 1 in place of 1000, which leaves 1500, 0.5 and
    // 500.
    QTest::newRow("kilogram") << 1000.0 << true << 1.5 << 500.0 << 0.5;
    QTest::newRow("absent") << 0.0 << false << 1500.0 << 0.5 << 500.0;
    QTest::newRow("zero") << 0.0 << true << 1500.0 << 0.5 << 500.0;
    QTest::newRow("negative") << -1000.0 << true << 1500.0 << 0.5 << 500.0;
    // Every ordered comparison with NaN is false, so a check such as `multiplier <= 0` alone would
    // let it through and spoil each result.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << true << 1500.0 << 0.5 << 500.0;
  }

  void quantitiesTreatAnUnusableMultiplierAsOne() {
    QFETCH(double, multiplier);
    QFETCH(bool, present);
    QFETCH(double, balanceInUnit);
    QFETCH(double, packageContent);
    QFETCH(double, typedContent);
    // Where `present` is false the multiplier column is ignored, which keeps "absent" apart from a
    // multiplier that is really 0.
    const std::optional<double> given = present ? std::optional<double>(multiplier) : std::nullopt;

    StockModel stock;
    stock.balanceTotal = 1500;
    stock.measurementUnit = MeasurementUnitModel{};
    stock.measurementUnit->baseMultiplier = given;
    QCOMPARE(inventory::balanceInStockUnit(stock), balanceInUnit);

    StockConversionModel box;
    box.value = 0.5;
    box.unit = StockUnitRef{};
    box.unit->baseMultiplier = given;
    QCOMPARE(inventory::packageBaseContent(box), packageContent);
    // The way back: three packages' worth of base units, 1500 for the kilogram row, divided by the
    // content of one package gives 3. Both directions have to treat an unusable multiplier alike.
    QCOMPARE(inventory::packagesOnHand(packageContent * 3, box), 3.0);

    // 500 typed in a unit of one base unit, for a stock measured in this unit.
    QCOMPARE(inventory::contentInStockUnit(500, 1.0, given), typedContent);
  }

  // What is sent for a computed content has six decimals at most.
  void computedContentIsRoundedForSending_data() {
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("quantityMultiplier");
    QTest::addColumn<double>("stockMultiplier");
    QTest::addColumn<double>("sent");

    // The typed amount is multiplied by its own unit's size and divided by the stock unit's size:
    // 500 × 1 / 1000 = 0.5.
    QTest::newRow("500 g in kg") << 500.0 << 1.0 << 1000.0 << 0.5;
    QTest::newRow("a third") << 1.0 << 1.0 << 3.0 << 0.333333;
    // 3 × 0.1 gives 0.30000000000000004 as a double; rounding to six decimals brings it back to
    // 0.3.
    QTest::newRow("binary fraction noise") << 3.0 << 0.1 << 1.0 << 0.3;
    // 1 / 1600000 is 0.000000625, which rounds up to 0.000001. Cutting off after the sixth decimal
    // would make it 0.
    QTest::newRow("tiny content keeps its sixth decimal") << 1.0 << 1.0 << 1600000.0 << 0.000001;
    QTest::newRow("whole") << 12.0 << 1.0 << 1.0 << 12.0;
  }

  void computedContentIsRoundedForSending() {
    QFETCH(double, typed);
    QFETCH(double, quantityMultiplier);
    QFETCH(double, stockMultiplier);
    QFETCH(double, sent);
    // The results are compared as JSON text because QCOMPARE on two doubles allows a small
    // relative difference, and 0.30000000000000004 would pass for 0.3.
    const double content = inventory::contentInStockUnit(typed, quantityMultiplier, stockMultiplier);
    // Exactly the double the six-decimal text stands for, so the JSON text carries no noise.
    QCOMPARE(QJsonDocument(QJsonObject{{QStringLiteral("v"), content}}).toJson(QJsonDocument::Compact),
             QJsonDocument(QJsonObject{{QStringLiteral("v"), sent}}).toJson(QJsonDocument::Compact));
  }
};

VELTO_TEST_CLASS(InventoryRecordsTest);

#include "inventory_records_test.moc"
