// How the inventory screens count, check and write numbers, dates and requests, without a window:
// the number forms, the unit views, the closing counters, and the checks of the three forms.
#include "models/inventory/stock_model.h"
#include "screens/inventory/dashboard/inventory_activities_screen.h"
#include "screens/inventory/dashboard/inventory_dashboard_screen.h"
#include "screens/inventory/stock_closing_form/closing_item_entry.h"
#include "screens/inventory/stock_closing_form/widgets/closing_item_card.h"
#include "screens/inventory/stock_conversion_form/stock_conversion_form_screen.h"
#include "screens/inventory/stock_detail/stock_detail_screen.h"
#include "screens/inventory/stock_form/stock_form_screen.h"
#include "screens/inventory/stock_in_form/stock_in_item.h"
#include "screens/inventory/stock_ledger/stock_ledger_screen.h"
#include "support/test_registry.h"
#include "widgets/kit_numbers.h"

#include <QImage>
#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace velto;
using namespace velto::kit;

namespace {

// Units that share a `type` measure the same thing, and the multiplier says how many base units
// one of them is: the kilogram below has type 1 and 1000, so it stands for 1000 grams. Several
// checks here depend on both numbers.
MeasurementUnitModel logicUnit(qint64 id, qint64 type, const QString& name, const QString& abbreviation, bool isBase,
                               double multiplier) {
  MeasurementUnitModel unit;
  unit.id = id;
  unit.measurementTypeId = type;
  unit.name = name;
  unit.plural = name + QLatin1Char('s');
  unit.abbreviation = abbreviation;
  unit.isBase = isBase;
  unit.baseMultiplier = multiplier;
  return unit;
}

// Gram, kilogram (mass, 1 and 1000), piece and box (quantity), millilitre.
QList<MeasurementUnitModel> logicUnits() {
  // Tests pick from this list by position (0 gram, 1 kilogram, 3 box) and also by id, and the two
  // do not run together: millilitre has id 3 but stands last, while position 3 is the box with id
  // 6. A unit added anywhere but at the end would change what `at(1)` or `at(3)` means.
  return {logicUnit(1, 1, QStringLiteral("Gram"), QStringLiteral("g"), true, 1),
          logicUnit(2, 1, QStringLiteral("Kilogram"), QStringLiteral("kg"), false, 1000),
          logicUnit(5, 3, QStringLiteral("Piece"), QStringLiteral("pcs"), true, 1),
          logicUnit(6, 3, QStringLiteral("Box"), QStringLiteral("box"), false, 1),
          logicUnit(3, 2, QStringLiteral("Millilitre"), QStringLiteral("ml"), true, 1)};
}

// The multiplier has to travel with the name, because a packaging's content is turned into base
// units through it: 0.5 kg becomes 500 g in the label that the closing test expects.
StockUnitRef logicUnitRef(const MeasurementUnitModel& unit) {
  StockUnitRef ref;
  ref.id = unit.id;
  ref.name = unit.name;
  ref.abbreviation = unit.abbreviation;
  ref.isBase = unit.isBase;
  ref.baseMultiplier = unit.baseMultiplier;
  return ref;
}

// A packaging of `value` kg in a box.
StockConversionModel logicBoxOfKilograms(qint64 id, double value) {
  // `unit` measures the content and `packagingUnit` names the container. With 12 the packaging
  // reads "12.0 kg per box"; swapping the two would reverse that meaning.
  StockConversionModel packaging;
  packaging.id = id;
  packaging.value = value;
  packaging.unit = logicUnitRef(logicUnits().at(1));
  packaging.packagingUnit = logicUnitRef(logicUnits().at(3));
  return packaging;
}

}  // namespace

// Qt Test runs each private slot as a test. Where a slot has a twin ending in `_data`, the twin
// runs first to fill a table, and the slot then runs once per row. QFETCH finds a column by its
// name and type, so both must agree with `addColumn`. The class is declared in a .cpp file with
// Q_OBJECT, which is why the .moc file is included at the end.
class InventoryLogicTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void numbersAreWrittenFromTheStoredValue_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole with two") << 12.0 << 2 << QStringLiteral("12.00");
    // 0.125 is an exact binary fraction, so this is a true tie, and it goes up to 0.13.
    QTest::newRow("exact half goes up") << 0.125 << 2 << QStringLiteral("0.13");
    // The double nearest to 2.675 is a little below it, about 2.6749999999999998, so two decimals
    // of the stored value are 2.67. Scaling by 100 first would round the product to exactly 267.5
    // and give 2.68.
    QTest::newRow("stored below the half") << 2.675 << 2 << QStringLiteral("2.67");
    QTest::newRow("stored below 1.005") << 1.005 << 2 << QStringLiteral("1.00");
    // Rounding ties to the even digit, or always upward, would give -2 here.
    QTest::newRow("half away from zero") << -2.5 << 0 << QStringLiteral("-3");
    // The value rounds to zero but keeps its sign in floating point, so the minus has to be
    // dropped explicitly or "-0.00" would appear.
    QTest::newRow("no negative zero") << -0.001 << 2 << QStringLiteral("0.00");
    QTest::newRow("carry into the units") << 9.999 << 2 << QStringLiteral("10.00");
  }
  void numbersAreWrittenFromTheStoredValue() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(fixed(value, decimals), expected);
  }

  void plainAndTypedNumbers() {
    QCOMPARE(plainNumber(3), QStringLiteral("3.0"));
    QCOMPARE(plainNumber(2.5), QStringLiteral("2.5"));
    // `wholeOrTwo` writes either no decimals or exactly two, while `plainNumber` keeps one decimal
    // even for a whole number: 12 against 3.0.
    QCOMPARE(wholeOrTwo(12), QStringLiteral("12"));
    QCOMPARE(wholeOrTwo(12.5), QStringLiteral("12.50"));
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("1,5"), QStringLiteral("1e3"),
                               QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral(""), QStringLiteral(".")}) {
      QVERIFY2(!parseDecimal(bad), qPrintable(bad));
    }
    // Spaces around the number are ignored, and the digit before the point may be left out.
    QCOMPARE(parseDecimal(QStringLiteral(" 2.50 ")), 2.5);
    QCOMPARE(parseDecimal(QStringLiteral(".5")), 0.5);
  }

  // The dashboard's dates, the detail's "Last updated" and the activities' times, in local time.
  void relativeDates() {
    // A fixed `now` keeps the results independent of the day the test runs. The expected clock
    // time does depend on the local zone: 12:00 UTC is 17:45 in Kathmandu.
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    // The first two functions take the time as text. The ISO form of a UTC time ends in "Z", so
    // the instant survives the trip through text whatever the local zone is.
    const auto ago = [&](qint64 minutes) { return now.addSecs(-60 * minutes).toString(Qt::ISODate); };
    // 23 hours before 17:45 local time is 18:45 on the previous calendar day, yet the result is
    // "Today": elapsed blocks of 24 hours are counted, not changes of date.
    QCOMPARE(shortRelativeDate(ago(23 * 60), now), QStringLiteral("Today"));
    QCOMPARE(shortRelativeDate(ago(25 * 60), now), QStringLiteral("Yesterday"));
    QCOMPARE(shortRelativeDate(ago(6 * 24 * 60), now), QStringLiteral("6 days ago"));
    // From seven full days on, the date replaces the count: 14 March less 7 days is 7 March.
    QCOMPARE(shortRelativeDate(ago(7 * 24 * 60), now), QStringLiteral("7 Mar"));
    // Text that cannot be read as a date is shown as it came.
    QCOMPARE(shortRelativeDate(QStringLiteral("soon"), now), QStringLiteral("soon"));
    QCOMPARE(lastUpdatedText(ago(59), now), QStringLiteral("Last updated 59 minutes ago"));
    // Each step rounds down to whole units, so 60 minutes is 1 hour and 47 hours is 1 day. The
    // plural word stays even for a count of one.
    QCOMPARE(lastUpdatedText(ago(60), now), QStringLiteral("Last updated 1 hours ago"));
    QCOMPARE(lastUpdatedText(ago(47 * 60), now), QStringLiteral("Last updated 1 days ago"));
    QCOMPARE(lastUpdatedText(std::nullopt, now), QStringLiteral("Last updated unknown"));
    // This form also rounds down, 90 minutes to 1 hour, but shortens minutes to "mins", unlike the
    // "Last updated" text.
    QCOMPARE(relativeTime(now.addSecs(-90 * 60), now), QStringLiteral("1 hours ago"));
    QCOMPARE(relativeTime(now.addSecs(-20 * 60), now), QStringLiteral("20 mins ago"));
    // Thirty seconds ago shows the clock time (Kathmandu is 5:45 ahead of UTC).
    QCOMPARE(relativeTime(now.addSecs(-30), now), QStringLiteral("17:44"));
    QCOMPARE(dayHeader(now.addDays(-1), now), QStringLiteral("Yesterday"));
    QCOMPARE(dayHeader(now.addDays(-3), now), QStringLiteral("11 March 2026"));
  }

  // Base-unit view and the item's own unit; without a unit a fractional balance is not rounded to
  // a whole number.
  void stockDetailBalance_data() {
    QTest::addColumn<std::optional<MeasurementUnitModel>>("unit");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("baseView");
    QTest::addColumn<QStringList>("expected");  // number, unit, hint
    const MeasurementUnitModel kilogram = logicUnits().at(1);
    MeasurementUnitModel baseKilogram = kilogram;
    // The multiplier stays 1000 on this copy; only the flag changes. The row built from it expects
    // 12.5 to come out undivided.
    baseKilogram.isBase = true;
    // The total is held in base units, so the base view shows 1500 as it is. The hint names the
    // unit of the other view.
    QTest::newRow("kg item in grams") << std::optional(kilogram) << 1500.0 << true << QStringList{"1500", "g", "kg"};
    // 1500 / 1000 = 1.5, written with two decimals because it is not whole. The unit and the hint
    // change places.
    QTest::newRow("kg item in kg") << std::optional(kilogram) << 1500.0 << false << QStringList{"1.50", "kg", "g"};
    // A base unit has no second view to offer, so the hint is empty. The label comes from the
    // balance's own text, "g", and not from the unit's abbreviation "kg".
    QTest::newRow("base unit") << std::optional(baseKilogram) << 12.5 << true << QStringList{"12.50", "g", ""};
    QTest::newRow("no unit keeps the fraction")
        << std::optional<MeasurementUnitModel>() << 12.5 << true << QStringList{"12.50", "g", ""};
    QTest::newRow("no unit, other view") << std::optional<MeasurementUnitModel>() << 12.5 << false
                                         << QStringList{"12.50", "g", ""};
  }
  void stockDetailBalance() {
    QFETCH(std::optional<MeasurementUnitModel>, unit);
    QFETCH(double, total);
    QFETCH(bool, baseView);
    QFETCH(QStringList, expected);
    StockModel stock;
    stock.balanceTotal = total;
    stock.balanceUnit = QStringLiteral("g");
    stock.measurementUnit = unit;
    const StockDetailScreen::BalanceView view = StockDetailScreen::balanceView(stock, baseView);
    // The inner parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the list at its commas into extra macro arguments.
    QCOMPARE((QStringList{view.number, view.unit, view.hint}), expected);
  }

  void dashboardPackagingLinesAndLedgerKinds() {
    StockModel stock;
    const StockConversionModel box = logicBoxOfKilograms(7, 12);
    // Two raw rows with the same packaging stay two lines on the dashboard, whereas the closing
    // form adds such rows into one source.
    stock.balanceData.raw = {{2, QStringLiteral("box"), box}, {3, QStringLiteral("box"), box}};
    // The expected lines come from the raw rows alone. This converted row adds none, so the same
    // goods are not listed twice.
    stock.balanceData.conversion = {{5, QStringLiteral("kg"), 60, QStringLiteral("kg"), box}};
    QCOMPARE(InventoryDashboardScreen::packagingLines(stock),
             (QStringList{"2.0 box × 12.00 kg", "3.0 box × 12.00 kg"}));
    // The kind is recognised in capitals or small letters, and with a hyphen or an underscore.
    for (const QString& added : QStringList{"PURCHASE", "stock-in", "STOCK_IN_BATCH", "add"}) {
      QVERIFY2(StockLedgerScreen::isAddition(added), qPrintable(added));
    }
    // An adjustment does not count as an addition, and neither does an empty type.
    for (const QString& removed : QStringList{"CLOSING", "adjustment", ""}) {
      QVERIFY2(!StockLedgerScreen::isAddition(removed), qPrintable(removed));
    }
  }

  // Loose counts step in whole tenths: from 0.2 the plus reaches an on-hand 0.3 (0.2 + 0.1 in
  // floating point is above 0.3); packaged counts never go above the whole packages on hand.
  // A stepper that cannot step is drawn at half opacity: its mark half way between the accent of
  // an active stepper and the white behind it.
  void disabledStepperIsHalfOpaque() {
    ClosingItemEntry entry;
    entry.stockId = 1;
    CloseSource loose;
    loose.measurementUnitId = 2;
    loose.label = QStringLiteral("kg");
    // On hand and counted are equal at 0.3, which puts the source at its upper end: minus can
    // step, plus cannot. The test needs this state to get a disabled button.
    loose.onHand = 0.3;
    loose.text = QStringLiteral("0.3");
    loose.initialText = loose.text;
    entry.sources << loose;
    // Declared before the card, so it is destroyed after it and the reference stays valid for the
    // card's whole life.
    const QList<StockModel> stocks;  // (the card keeps a reference)
    ClosingItemCard card(entry, stocks, [] { return QSet<qint64>(); });
    card.resize(640, 320);
    card.rebuild();
    QCOMPARE(card.sourceRows().size(), 1);
    const CloseSourceRow row = card.sourceRows().constFirst();
    QVERIFY(row.minus->isEnabled());
    QVERIFY(!row.plus->isEnabled());  // all that is on hand is counted
    // The strongest pixel of the mark at the button's centre.
    const auto mark = [](QPushButton* button) {
      // `grab` paints the button into an image without showing a window. The search covers the 18
      // by 18 pixels around the centre and keeps the darkest one, because the smoothed edges of
      // the mark are lighter than its solid part. If nothing is drawn there, the result stays
      // white.
      const QImage image = button->grab().toImage();
      QColor strongest = Qt::white;
      for (int y = image.height() / 2 - 9; y < image.height() / 2 + 9; ++y) {
        for (int x = image.width() / 2 - 9; x < image.width() / 2 + 9; ++x) {
          const QColor pixel = image.pixelColor(x, y);
          if (pixel.lightness() < strongest.lightness()) {
            strongest = pixel;
          }
        }
      }
      return strongest;
    };
    // Both pictures come from the same button, so the disabled one has to be taken before
    // `setEnabled(true)`. Only the state differs between them, not the shape or the place of the
    // mark.
    const QColor faded = mark(row.plus);
    row.plus->setEnabled(true);
    const QColor active = mark(row.plus);
    // Half opacity over white is the mean of each channel with 255: a channel of 40 becomes (40 +
    // 255) / 2 = 147.
    const QColor expected((active.red() + 255) / 2, (active.green() + 255) / 2, (active.blue() + 255) / 2);
    const int off = std::max({std::abs(faded.red() - expected.red()), std::abs(faded.green() - expected.green()),
                              std::abs(faded.blue() - expected.blue())});
    // The largest difference of the three channels decides, so one wrong channel is enough to
    // fail. 16 of 255 levels are allowed.
    QVERIFY2(off <= 16, qPrintable(QStringLiteral("active %1, disabled %2, half opacity %3")
                                       .arg(active.name(), faded.name(), expected.name())));
  }

  void closingCountersStepInWholeTenths() {
    CloseSource loose;
    loose.onHand = 0.3;
    loose.measurementUnitId = 2;
    loose.text = QStringLiteral("0.2");
    QVERIFY(loose.canPlus());
    // The limit must not be compared with the raw sum 0.30000000000000004, or this last step to
    // 0.3 would be refused.
    loose.plus();
    QCOMPARE(loose.text, QStringLiteral("0.3"));
    QVERIFY(!loose.canPlus());
    // Three steps from zero have to land exactly on the limit. Adding 0.1 three times as doubles
    // would end slightly above 0.3, so each step has to work on tenths.
    loose.text = QStringLiteral("0.0");
    for (int step = 0; step < 3; ++step) {
      loose.plus();
    }
    QCOMPARE(loose.text, QStringLiteral("0.3"));
    // Less than one step is left, so minus stops at zero instead of going to -0.05.
    loose.text = QStringLiteral("0.05");
    loose.minus();
    QCOMPARE(loose.text, QStringLiteral("0.0"));
    // A typed negative becomes "0" without a decimal, while stepping down writes "0.0". Code that
    // compares these texts sees two different values.
    QCOMPARE(loose.afterTyping(QStringLiteral("-1")), QStringLiteral("0"));

    CloseSource packaged;
    // The conversion id is what makes this a packaged source, which steps in whole packages rather
    // than tenths.
    packaged.conversionId = 7;
    packaged.onHand = 2.5;
    packaged.text = QStringLiteral("2");
    QVERIFY(!packaged.canPlus());
    // Calling `plus` at the limit leaves the text alone, so it does not depend on the caller
    // asking `canPlus` first. Of 2.5 packages on hand, only 2 are whole.
    packaged.plus();
    QCOMPARE(packaged.text, QStringLiteral("2"));
    // Typed above what is on hand, a count becomes the most that is there: 2 whole packages.
    QCOMPARE(packaged.afterTyping(QStringLiteral("5")), QStringLiteral("2"));
    QCOMPARE(packaged.afterTyping(QStringLiteral("1")), QStringLiteral("1"));
  }

  // One source per packaging however many raw rows it has; loose amounts in their own unit; a
  // loose amount without a unit is never sent without one.
  void closingSourcesAndMaps() {
    const QList<MeasurementUnitModel> units = logicUnits();
    StockModel stock;
    stock.id = 4;
    stock.balanceUnit = QStringLiteral("g");
    // At half a kilogram the content is 0.5 × 1000 = 500 base units, which is why the label below
    // reads "500 g" and not "0.5 kg".
    const StockConversionModel box = logicBoxOfKilograms(7, 0.5);
    stock.balanceData.raw = {{2, QStringLiteral("Box"), box}, {1, QStringLiteral("Box"), box}};
    // The same goods as the raw rows in converted form: 3 boxes × 0.5 kg = 1.5 kg = 1500 g. It
    // must not become a source of its own.
    stock.balanceData.conversion = {{1.5, QStringLiteral("kg"), 1500, QStringLiteral("g"), box}};
    BalanceLooseItemModel kilos;
    kilos.quantity = 2.5;
    kilos.unit = QStringLiteral("kg");
    kilos.measurementUnit = units.at(1);
    kilos.baseValue = 2500;
    kilos.baseUnit = QStringLiteral("g");
    BalanceLooseItemModel named = kilos;  // a unit named only by its text
    // Without a unit record the text is matched against the loaded units regardless of case: "KG"
    // finds "kg" and so id 2.
    named.measurementUnit.reset();
    named.quantity = 1;
    named.unit = QStringLiteral("KG");
    BalanceLooseItemModel unknown = named;  // no unit at all
    // With both texts gone nothing identifies the unit. The stock's own balance unit, "g", is not
    // used in its place, so the source is marked as not countable.
    unknown.unit.reset();
    unknown.baseUnit.reset();
    stock.balanceData.loose = {kilos, named, unknown};

    ClosingItemEntry entry;
    entry.stockId = stock.id;
    entry.populateSources(stock, {box}, units);
    // One source for the two box rows, with 2 + 1 = 3 on hand, and then one for each of the three
    // loose rows in their order.
    QCOMPARE(entry.sources.size(), 4);
    const CloseSource& packaged = entry.sources.at(0);
    QCOMPARE(packaged.label, QStringLiteral("Box (500 g)"));
    QCOMPARE(packaged.onHand, 3.0);
    QCOMPARE(packaged.text, QStringLiteral("3"));
    QCOMPARE(entry.sources.at(1).label, QStringLiteral("Loose (kg)"));
    QCOMPARE(entry.sources.at(1).unitLabel, QStringLiteral("kg"));
    QCOMPARE(entry.sources.at(1).text, QStringLiteral("2.5"));
    QCOMPARE(entry.sources.at(2).measurementUnitId, std::optional<qint64>(2));
    QVERIFY(!entry.sources.at(3).countable);
    QCOMPARE(entry.sources.at(3).label, QStringLiteral("Loose (unit)"));

    // A source counts as changed when its text differs from the text it was first given, so a
    // freshly filled entry sends nothing.
    QVERIFY(entry.toMaps().isEmpty());  // nothing changed yet
    // The count itself is sent, 1, and not the difference of 2 from what was on hand.
    entry.sources[0].text = QStringLiteral("1");
    // The first text was "2.5". The number is the same, but the comparison is made on text, so
    // this source is sent.
    entry.sources[1].text = QStringLiteral("2.50");  // changed as text: sent as 2.5
    entry.sources[2].text = QStringLiteral("1.0");   // back at its first text: not sent
    entry.sources[3].text = QStringLiteral("0.5");   // without a unit: not sent
    entry.remark = QStringLiteral("end of day");
    const QList<QJsonObject> maps = entry.toMaps();
    QCOMPARE(maps.size(), 2);
    // Whole objects are compared, so an extra key fails as well as a missing one: a packaged line
    // must carry no `measurementUnitId` and a loose one no `stockConversionId`. The order of keys
    // does not matter in a QJsonObject.
    QCOMPARE(maps.at(0), (QJsonObject{{"stockId", 4},
                                      {"stockType", "conversion"},
                                      {"value", 1},
                                      {"stockConversionId", 7},
                                      {"remark", "end of day"}}));
    QCOMPARE(maps.at(1), (QJsonObject{{"stockId", 4},
                                      {"stockType", "direct"},
                                      {"value", 2.5},
                                      {"measurementUnitId", 2},
                                      {"remark", "end of day"}}));
  }

  // Each stock-in rule refuses with its own message; valid values travel unchanged.
  void stockInRowChecks_data() {
    QTest::addColumn<bool>("withType");
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<qint64>("unitId");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QStringList>("errors");  // type, quantity, cost
    using namespace stock_in_messages;
    // Quantity and cost are still checked without a type. They are valid here, so only the type
    // message appears.
    QTest::newRow("no type") << false << false << qint64(2) << "1"
                             << "0" << QStringList{kSelectType, "", ""};
    // An id of 0 is treated like a missing unit.
    QTest::newRow("unit 0") << true << false << qint64(0) << "1"
                            << "0" << QStringList{kUnitNotFound, "", ""};
    QTest::newRow("empty") << true << false << qint64(2) << ""
                           << "" << QStringList{"", kRequired, kRequired};
    // Zero is refused as a quantity but accepted as a cost, as the "valid open" row shows.
    QTest::newRow("zero") << true << false << qint64(2) << "0"
                          << "5" << QStringList{"", kQuantity, ""};
    QTest::newRow("letters") << true << false << qint64(2) << "two"
                             << "x" << QStringList{"", kQuantity, kCost};
    QTest::newRow("negative") << true << false << qint64(2) << "-1"
                              << "-5" << QStringList{"", kQuantity, kCost};
    // Packages are counted whole, so 2.5 is refused here although an open amount may be 2.5. The
    // cost must be a whole number for either type.
    QTest::newRow("packages in halves") << true << true << qint64(0) << "2.5"
                                        << "12.5" << QStringList{"", kWholeNumber, kCost};
    // What the server's fields cannot hold is refused with the limit named.
    QTest::newRow("1e20") << true << false << qint64(2) << "100000000000000000000"
                          << "100000000000000000000"
                          << QStringList{"", kit::kQuantityLimitMessage, kit::kCostLimitMessage};
    // Each value is one above its limit. 2147483647 is the largest signed 32-bit integer, and the
    // next row shows that the limits themselves are accepted.
    QTest::newRow("over the fields") << true << true << qint64(0) << "1000000001"
                                     << "2147483648"
                                     << QStringList{"", kit::kQuantityLimitMessage, kit::kCostLimitMessage};
    QTest::newRow("at the limits") << true << true << qint64(0) << "1000000000"
                                   << "2147483647" << QStringList{"", "", ""};
    QTest::newRow("valid open") << true << false << qint64(2) << "2.5"
                                << "0" << QStringList{"", "", ""};
    QTest::newRow("valid packaged") << true << true << qint64(0) << "3"
                                    << "4200" << QStringList{"", "", ""};
  }
  void stockInRowChecks() {
    QFETCH(bool, withType);
    QFETCH(bool, packaged);
    QFETCH(qint64, unitId);
    QFETCH(QString, quantity);
    QFETCH(QString, cost);
    QFETCH(QStringList, errors);
    std::optional<StockInTypeOption> type;
    if (withType) {
      // A packaged option carries a conversion id and no unit, an open one a unit and no
      // conversion id. The 0 in the `unitId` column of packaged rows therefore never reaches the
      // check.
      type = packaged ? StockInTypeOption{QString(), StockInItemType::packaged, 9, std::nullopt}
                      : StockInTypeOption{QString(), StockInItemType::open, std::nullopt, unitId};
    }
    const StockInRowErrors found = checkStockInRow(qint64(4), type, quantity, cost);
    QCOMPARE((QStringList{found.type.value_or(QString()), found.quantity.value_or(QString()),
                          found.cost.value_or(QString())}),
             errors);
    // Only accepted rows go on to the map. A row without a type is refused, so `*type` is never
    // read while empty.
    if (found.ok()) {
      const QJsonObject map = stockInItemMap(4, *type, quantity, cost, QString());
      QCOMPARE(map.value(QStringLiteral("value")).toDouble(), quantity.toDouble());
      QCOMPARE(map.value(QStringLiteral("cost")).toInteger(), cost.toLongLong());
      // Exactly one of the two ids is sent, and the type decides which.
      QCOMPARE(map.contains(QStringLiteral("measurementUnitId")), !packaged);
      QCOMPARE(map.contains(QStringLiteral("stockConversionId")), packaged);
    }
  }

  // This slot has the same name as the function it tests. Inside the class the plain name would
  // find the slot, hence the `velto::` in the calls.
  void stockInTypeOptions() {
    StockModel stock;
    stock.balanceUnit = QStringLiteral("KG");
    const QList<StockInTypeOption> options =
        velto::stockInTypeOptions(stock, {logicBoxOfKilograms(7, 12), logicBoxOfKilograms(8, 0.5)}, logicUnits());
    // One option for each packaging in the given order, then the stock's own unit last, found from
    // "KG" regardless of case.
    QCOMPARE(options.size(), 3);
    QCOMPARE(options.at(0).label, QStringLiteral("12.0 kg per box"));
    QCOMPARE(options.at(1).label, QStringLiteral("0.5 kg per box"));
    QCOMPARE(options.at(2).label, QStringLiteral("kg"));
    QCOMPARE(options.at(2).measurementUnitId, std::optional<qint64>(2));
    stock.balanceUnit = QStringLiteral("tola");
    // A unit text that matches no loaded unit still gives an option, so the list is not empty, but
    // one without an id. Choosing it is refused by the row check with the message that the unit
    // was not found.
    const StockInTypeOption unmatched = velto::stockInTypeOptions(stock, {}, logicUnits()).constFirst();
    QCOMPARE(unmatched.label, QStringLiteral("tola"));
    QCOMPARE(checkStockInRow(qint64(1), unmatched, QStringLiteral("1"), QStringLiteral("1")).type,
             std::optional<QString>(stock_in_messages::kUnitNotFound));
  }

  // A packaging's content unit must measure like the stock's unit and have a size; its quantity
  // is a whole number above 0. The packaging form's content is a finite number above 0.
  void packagingChecks() {
    const QList<MeasurementUnitModel> units = logicUnits();
    const std::optional<MeasurementUnitModel> kilogram = units.at(1);
    using Errors = StockFormScreen::PackagingErrors;
    const auto check = [&](const QString& quantity, std::optional<qint64> contentUnit,
                           QList<MeasurementUnitModel> list) {
      // The 6 is the box as packaging unit, and the item is kept in kilograms. Only the quantity,
      // the content unit and the unit list vary between calls.
      return StockFormScreen::checkPackaging(quantity, contentUnit, 6, kilogram, list);
    };
    // Leading zeros are allowed, and grams fit an item in kilograms because both have measurement
    // type 1.
    QVERIFY(check(QStringLiteral("007"), 1, units).ok());
    const Errors otherMeasure = check(QStringLiteral("5"), 3, units);  // millilitres for an item in kg
    QVERIFY(otherMeasure.quantityUnit && !otherMeasure.quantity);
    QVERIFY(check(QStringLiteral("5"), 99, units).quantityUnit);  // not a loaded unit
    QCOMPARE(check(QStringLiteral("0"), 1, units).quantity,
             std::optional<QString>(QStringLiteral("Must be greater than 0")));
    QCOMPARE(check(QStringLiteral("12.5"), 1, units).quantity,
             std::optional<QString>(QStringLiteral("Whole number only")));
    QList<MeasurementUnitModel> sizeless = units;
    // Index 0 is the gram with id 1, the unit asked for in the next check. Changing a copy leaves
    // `units` whole for the checks after it.
    sizeless[0].baseMultiplier = 0;
    QCOMPARE(check(QStringLiteral("5"), 1, sizeless).quantityUnit,
             std::optional<QString>(QStringLiteral("This unit has no valid size")));
    QVERIFY(check(QString(), std::nullopt, units).quantity);
    // A negative number gets the whole-number message, while 0 gets "Must be greater than 0".
    for (const QString& notWhole : {QStringLiteral("-2"), QStringLiteral("abc")}) {
      QCOMPARE(check(notWhole, 1, units).quantity, std::optional<QString>(QStringLiteral("Whole number only")));
    }
    // A content the server cannot keep: typed, or once put in the item's own unit.
    QCOMPARE(check(QStringLiteral("100000000000000000000"), 2, units).quantity,
             std::optional(kit::kQuantityLimitMessage));
    const std::optional<MeasurementUnitModel> gram = units.at(0);
    // The typed number is below the limit, but 2,000,000 kg × 1000 is 2,000,000,000 g, above the
    // 1,000,000,000 allowed. 1,000,000 kg comes to exactly the limit and passes.
    QCOMPARE(StockFormScreen::checkPackaging(QStringLiteral("2000000"), 2, 6, gram, units).quantity,
             std::optional(kit::kQuantityLimitMessage));
    QVERIFY(StockFormScreen::checkPackaging(QStringLiteral("1000000"), 2, 6, gram, units).ok());

    // "1e400" is beyond the range of a double and gets the general content message, not the one
    // that names the limit.
    for (const QString& bad : {QStringLiteral("0"), QStringLiteral("-2"), QStringLiteral("inf"), QStringLiteral("nan"),
                               QStringLiteral("1e400"), QStringLiteral("abc")}) {
      QCOMPARE(StockConversionFormScreen::contentError(bad), std::optional(StockConversionFormScreen::kContentMessage));
    }
    QCOMPARE(StockConversionFormScreen::contentError(QString()), std::optional<QString>(QStringLiteral("Required")));
    // Half a unit above the limit is refused, so the value must not be cut to a whole number
    // before it is compared.
    for (const QString& huge : {QStringLiteral("100000000000000000000"), QStringLiteral("1000000000.5")}) {
      QCOMPARE(StockConversionFormScreen::contentError(huge), std::optional(kit::kQuantityLimitMessage));
    }
    // Unlike the packaging quantity in the stock form, this content may be a fraction.
    QVERIFY(!StockConversionFormScreen::contentError(QStringLiteral("0.25")));
  }
};

VELTO_TEST_CLASS(InventoryLogicTest);

#include "inventory_logic_test.moc"
