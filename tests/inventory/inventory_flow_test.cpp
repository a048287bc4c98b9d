// A purchase and a closing through the application's state holders and repository over real HTTP
// against the stand-in, checked to the base unit against a hand computation.
#include "blocs/ledger_bloc/ledger_bloc.h"
#include "blocs/stock_activity_bloc/stock_activity_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_closing_bloc/stock_closing_bloc.h"
#include "blocs/stock_detail_bloc/stock_detail_bloc.h"
#include "blocs/stock_in_bloc/stock_in_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "models/inventory/stock_quantities.h"
#include "support/await.h"
#include "support/inventory_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QtTest>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

namespace {

// Demo units: litre (4) = 1000 ml (3, the base of volume); tin (9) and bottle (8) are package units.
constexpr qint64 kLitre = 4;
constexpr qint64 kMillilitre = 3;
constexpr qint64 kTin = 9;
constexpr qint64 kBottle = 8;
constexpr qint64 kRestaurant = 1;

// Keys are inserted in turn, so a repeated key keeps its last value. A default QJsonValue() stays
// in the object as an explicit null rather than being left out.
QJsonObject inventoryLine(std::initializer_list<QPair<QString, QJsonValue>> keys) {
  QJsonObject line;
  for (const auto& [key, value] : keys) {
    line.insert(key, value);
  }
  return line;
}

// Returns the first packaging with this content, or nullptr. The pointer refers into the caller's
// list, which must stay alive and unchanged while it is used. Exact comparison of doubles is fine
// here because the contents searched for are whole numbers, 15 and 1.
const StockConversionModel* packagingWithContent(const QList<StockConversionModel>& packagings, double content) {
  for (const StockConversionModel& packaging : packagings) {
    if (packaging.value == content) {
      return &packaging;
    }
  }
  return nullptr;
}

}  // namespace

// Each slot starts its own InventoryStack, so no client state or repository passes from one test
// to the other.
class InventoryFlowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // One story told in order: the purchase and the closing produce the ids and balances that the
  // later read-only checks depend on. Each state holder gets one event through add(), and the test
  // then waits for its state to settle before reading it. A failed check returns from the slot at
  // once, so later steps can rely on the earlier ones.
  void purchaseThenClosingAgreeWithAHandComputation() {
    VELTO_REQUIRE_BACKEND();
    // Declared before the state holders so that it is destroyed after them; they all use its
    // repository.
    test::InventoryStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    // Bound only after start(), which replaces the repository made by the constructor.
    InventoryRepo& repo = *stack.repo;

    // Oil measured in litres, in tins of 15 l and bottles of 1 l.
    QJsonArray packagings;
    packagings.append(inventoryLine({{"quantity", 15}, {"unit", kTin}, {"brandName", QJsonValue()}}));
    packagings.append(inventoryLine({{"quantity", 1}, {"unit", kBottle}, {"brandName", "Fresh"}}));
    const qint64 oilId = await(repo.addStock(inventoryLine({{"stockType", "raw"},
                                                            {"branchId", kRestaurant},
                                                            {"name", "Mustard Oil"},
                                                            {"measurementUnitId", kLitre},
                                                            {"packagings", packagings}})));
    QVERIFY(oilId > 0);
    const QList<StockConversionModel> packs = await(repo.getStockConversions(kRestaurant, oilId));
    // Both pointers lead into packs, so that list has to live as long as tin and bottle are used,
    // down to the balance checks.
    const StockConversionModel* tin = packagingWithContent(packs, 15);
    const StockConversionModel* bottle = packagingWithContent(packs, 1);
    QVERIFY(tin && bottle);
    // 15 litres per tin × 1000 ml per litre = 15000 ml.
    QCOMPARE(inventory::packageBaseContent(*tin), 15000.0);

    // Stock-in: 2 tins, 3 bottles and 2500 ml loose.
    // Hand computation: 2 × 15000 + 3 × 1000 + 2500 × 1 = 35500 ml.
    StockInBloc stockIn(repo);
    // For packaged lines the value counts packages and the conversion id says which; the open line
    // gives an amount in its own unit instead. The order of the lines matters, since the ledger
    // and activity checks below expect running balances of 30000, 33000 and 35500 in this
    // sequence.
    stockIn.add(CreateStockInBatch{kRestaurant,
                                   inventoryLine({{"supplierName", "Terai Oils"}, {"billNumber", "TO-77"}}),
                                   {inventoryLine({{"stockId", oilId},
                                                   {"stockType", "packaged"},
                                                   {"stockConversionId", tin->id},
                                                   {"value", 2},
                                                   {"cost", 9000}}),
                                    inventoryLine({{"stockId", oilId},
                                                   {"stockType", "packaged"},
                                                   {"stockConversionId", bottle->id},
                                                   {"value", 3},
                                                   {"cost", 1050}}),
                                    inventoryLine({{"stockId", oilId},
                                                   {"stockType", "open"},
                                                   {"value", 2500},
                                                   {"cost", 800},
                                                   {"measurementUnitId", kMillilitre}})}});
    // Any state other than loading ends the wait, so a failure is reported with its own text by
    // the check below instead of running into a timeout.
    QVERIFY(waitUntil([&] { return !std::holds_alternative<StockInLoading>(stockIn.state()); }));
    // Points into the state held by stockIn. It stays usable for the later id comparisons because
    // stockIn receives no further event.
    const auto* bought = std::get_if<StockInSuccess>(&stockIn.state());
    QVERIFY2(bought, qPrintable(toString(stockIn.state())));
    QVERIFY(bought->id > 0);

    // Closing: 1 tin, 2 bottles and 800 ml remain.
    // Hand computation: 15000 + 2000 + 800 = 17800 ml; used 15000 + 1000 + 1700 = 17700 ml = 17.7 l.
    StockClosingBloc closing(repo);
    // The values are what is left on the shelf, not what was used. Usage follows by subtraction: 2
    // − 1 tins, 3 − 2 bottles and 2500 − 800 = 1700 ml. The line types are named "conversion" and
    // "direct" here, where the purchase says "packaged" and "open".
    closing.add(CreateStockClosingBatch{
        kRestaurant,
        inventoryLine({{"closingType", "remaining"}, {"note", "Night count"}}),
        {inventoryLine({{"stockId", oilId}, {"stockType", "conversion"}, {"value", 1}, {"stockConversionId", tin->id}}),
         inventoryLine(
             {{"stockId", oilId}, {"stockType", "conversion"}, {"value", 2}, {"stockConversionId", bottle->id}}),
         inventoryLine(
             {{"stockId", oilId}, {"stockType", "direct"}, {"value", 800}, {"measurementUnitId", kMillilitre}})}});
    // Waits for one of the two final states by name, so no other state can end the wait early.
    QVERIFY(waitUntil([&] {
      return std::holds_alternative<StockClosingSuccess>(closing.state()) ||
             std::holds_alternative<StockClosingFailure>(closing.state());
    }));
    const auto* closed = std::get_if<StockClosingSuccess>(&closing.state());
    QVERIFY2(closed, qPrintable(toString(closing.state())));

    // The balance and its rows.
    StockBloc stocks(repo);
    stocks.add(FetchStocks{kRestaurant, QStringLiteral("Mustard"), StockStockType::raw, true, 500});
    QVERIFY(waitUntil([&] { return std::holds_alternative<StockLoaded>(stocks.state()); }));
    // A copy, so the reference to its first element below does not depend on the state holder. The
    // size check must come before first(), which needs a non-empty list.
    const QList<StockModel> found = std::get<StockLoaded>(stocks.state()).stocks;
    QCOMPARE(found.size(), 1);
    const StockModel& oil = found.first();
    QCOMPARE(oil.balanceTotal, 17800.0);
    QCOMPARE(oil.balanceUnit, QStringLiteral("ml"));
    // The balance is kept in millilitres while the stock is measured in litres: 17800 / 1000 =
    // 17.8.
    QCOMPARE(inventory::balanceInStockUnit(oil), 17.8);
    QCOMPARE(oil.balanceData.raw.size(), 2);
    // Tins are expected first and bottles second, as in the closing. Dividing by the package
    // content gives 15000 / 15000 = 1 tin and 2000 / 1000 = 2 bottles.
    QCOMPARE(inventory::packagesOnHand(oil.balanceData.conversion.at(0).baseValue, *tin), 1.0);
    QCOMPARE(inventory::packagesOnHand(oil.balanceData.conversion.at(1).baseValue, *bottle), 2.0);
    QCOMPARE(oil.balanceData.loose.size(), 1);
    QCOMPARE(oil.balanceData.loose.first().baseValue, 800.0);

    // The ledger, newest row first: three purchases, then three closings.
    LedgerBloc ledger(repo);
    ledger.add(FetchLedger{kRestaurant, oilId});
    QVERIFY(waitUntil([&] { return std::holds_alternative<LedgerLoaded>(ledger.state()); }));
    const LedgerLoaded rows = std::get<LedgerLoaded>(ledger.state());
    QCOMPARE(rows.unitAbbreviation, std::optional<QString>(QStringLiteral("ml")));
    // Flattening the rows into plain values lets a single comparison check their number, order and
    // fields together.
    QList<QList<QVariant>> seen;
    for (const StockLedgerItemModel& row : rows.entries) {
      // A row without a batch id becomes 0, which cannot pass for the purchase because its id was
      // checked to be above 0.
      seen.append({row.type, row.balanceBefore, row.balanceAfter, row.consumption, row.batchId.value_or(0)});
    }
    // Read from the bottom up: each row starts from the balance the row below it ended with. The
    // fourth column is the size of the change without a sign, for purchases as well as closings,
    // for example 33000 − 30000 = 3000 and 20500 − 19500 = 1000.
    const QList<QList<QVariant>> expected{
        {QStringLiteral("CLOSING"), 19500.0, 17800.0, 1700.0, closed->id},
        {QStringLiteral("CLOSING"), 20500.0, 19500.0, 1000.0, closed->id},
        {QStringLiteral("CLOSING"), 35500.0, 20500.0, 15000.0, closed->id},
        {QStringLiteral("PURCHASE"), 33000.0, 35500.0, 2500.0, bought->id},
        {QStringLiteral("PURCHASE"), 30000.0, 33000.0, 3000.0, bought->id},
        {QStringLiteral("PURCHASE"), 0.0, 30000.0, 30000.0, bought->id},
    };
    QCOMPARE(seen, expected);

    // The timeline holds both batches with their line counts and the last dates.
    StockTimelineBloc timeline(repo);
    timeline.add(FetchStockTimeline{kRestaurant, false, 100});
    QVERIFY(waitUntil([&] { return std::holds_alternative<StockTimelineLoaded>(timeline.state()); }));
    const StockTimelineLoaded entries = std::get<StockTimelineLoaded>(timeline.state());
    QVERIFY(entries.lastAdded && entries.lastClosed);
    int matched = 0;
    for (const StockTimelineEntryModel& entry : entries.entries) {
      // Type and id are compared together, so a purchase and a closing that share a number are not
      // confused. Other entries are ignored.
      if ((entry.type == QLatin1String("PURCHASE") && entry.id == bought->id) ||
          (entry.type == QLatin1String("CLOSING") && entry.id == closed->id)) {
        QCOMPARE(entry.itemCount, 3);
        ++matched;
      }
    }
    // Without this count the loop would pass even if neither batch were listed.
    QCOMPARE(matched, 2);

    // The purchase in full: each line with its base value and balances.
    StockActivityBloc activity(repo);
    activity.add(FetchActivity{kRestaurant, QStringLiteral("PURCHASE"), bought->id});
    QVERIFY(waitUntil([&] { return !std::holds_alternative<StockActivityLoading>(activity.state()); }));
    const auto* purchase = std::get_if<StockActivityLoadedPurchase>(&activity.state());
    QVERIFY2(purchase, qPrintable(toString(activity.state())));
    // The size is checked first because the indexes below need three items. Unlike the ledger, the
    // items come in the order they were entered: index 0 is the tins, 2 × 15000 = 30000 ml, and
    // index 2 the loose oil, which brings the balance to 35500.
    QCOMPARE(purchase->batch.items->size(), 3);
    QCOMPARE(purchase->batch.items->at(0).baseValue, std::optional<double>(30000));
    QCOMPARE(purchase->batch.items->at(2).stockType, StockInItemType::open);
    QCOMPARE(purchase->batch.items->at(2).balanceAfter, std::optional<double>(35500));
    QCOMPARE(purchase->batch.items->at(2).stock->name, std::optional<QString>(QStringLiteral("Mustard Oil")));

    // The day's usage, in litres.
    StockDetailBloc detail(repo);
    // The range is wide enough to include the day of the run, whatever the clock says.
    detail.add(FetchStockDetail{kRestaurant, oilId, QStringLiteral("2000-01-01"), QStringLiteral("2999-12-31")});
    QVERIFY(waitUntil([&] { return !std::holds_alternative<StockDetailLoading>(detail.state()); }));
    const auto* loaded = std::get_if<StockDetailLoaded>(&detail.state());
    QVERIFY2(loaded, qPrintable(toString(detail.state())));
    QCOMPARE(loaded->conversions.size(), 2);
    QCOMPARE(loaded->dailyUsage.size(), 1);
    // Only the closing counts as usage: 15000 + 1000 + 1700 = 17700 ml, divided by 1000 to give
    // litres.
    QCOMPARE(loaded->dailyUsage.first(), 17.7);
    QCOMPARE(loaded->unitNames.value(kLitre), QStringLiteral("Litre"));
  }

  // The answers the repository reads without failing: absent root fields and the creates' ids.
  void missingAnswersAreEmpty() {
    VELTO_REQUIRE_BACKEND();
    test::InventoryStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    InventoryRepo& repo = *stack.repo;
    // An unknown activity comes back as an empty optional, whereas the unknown stock at the end of
    // this test throws. The id 99999 must stay unused in the demo data.
    QVERIFY(!await(repo.getStockActivity(kRestaurant, QStringLiteral("CLOSING"), 99999)).has_value());
    // A text of blanks is sent as typed.
    const InventoryPage<StockModel> some = await(repo.getStocks(kRestaurant, 5, QStringLiteral("   "), std::nullopt));
    QCOMPARE(some.items.size(), 5);
    // An empty text and absent filters add no keys at all, while the three blanks above count as a
    // real query.
    QCOMPARE(InventoryRepo::stockFilterInput(std::nullopt, QString(), std::nullopt), QJsonObject());
    // The last entry must be the request made by getStocks() above, so no other stock query may be
    // sent in between. If a key were missing from it, the lookup would yield an empty string and
    // the comparison would fail.
    const QJsonArray sent = stack.backend.journal(QStringLiteral("Stocks"), QStringLiteral("main"));
    QCOMPARE(sent.last()[QStringLiteral("variables")][QStringLiteral("input")][QStringLiteral("query")].toString(),
             QStringLiteral("   "));
    // A server failure travels as the server's sentence.
    try {
      // The error surfaces as an exception from await(). If none comes, QFAIL records the failure
      // and returns from the slot; it does not throw, so the handler below cannot swallow it.
      await(repo.getStockLedger(kRestaurant, 99999));
      QFAIL("an unknown stock was answered");
    } catch (const std::exception& error) {
      QCOMPARE(QString::fromUtf8(error.what()).contains(QStringLiteral("Stock not found")), true);
    }
  }
};

VELTO_TEST_CLASS(InventoryFlowTest);

#include "inventory_flow_test.moc"
