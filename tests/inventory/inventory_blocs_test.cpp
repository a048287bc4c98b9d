// The inventory state holders over a scripted repository: each holder's states for a success, a
// failure with a plain server sentence, an answer of the wrong shape (the holder's own sentence) and
// a branch with nothing in it; then the refresh, cancellation and reset paths.
#include "blocs/conversion_mutation_bloc/conversion_mutation_bloc.h"
#include "blocs/ledger_bloc/ledger_bloc.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/stock_activity_bloc/stock_activity_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_closing_bloc/stock_closing_bloc.h"
#include "blocs/stock_detail_bloc/stock_detail_bloc.h"
#include "blocs/stock_in_bloc/stock_in_bloc.h"
#include "blocs/stock_mutation_bloc/stock_mutation_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"
#include "core/bloc/bloc_base.h"
#include "core/json/json_fields.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "support/fake_clock.h"
#include "support/inventory_fixture.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// The rows of holdersReportEachOutcome pass a script as its position in a list and cast the number
// back to this enum, so the order here must match the names in that data function. Moving Success
// to the end, for example, would run the success expectations against the failure script.
enum class Script { Success, ServerFailure, BadAnswer, EmptyBranch };

// Thrown inside an AppException and expected word for word in the failure states, which shows that
// a holder passes such a sentence through unchanged.
const QString kServerSentence = QStringLiteral("Branch is closed for stock changes");

// Text that does not parse gives an empty object rather than an error, so a typo in a literal
// shows up later as a model with default fields.
QJsonObject inventoryObjectOf(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Both the scripted answer and the expected states call this, so they stay equal when the literal
// changes.
StockModel sampleStock() {
  return StockModel::fromJson(inventoryObjectOf(R"({"id": 4, "name": "Flour", "balanceTotal": 25000,
    "balanceUnit": "g", "measurementUnit": {"id": 2, "abbreviation": "kg", "baseMultiplier": 1000}})"));
}
// Its stockId 4 and unitId 2 point at the stock and the unit in sampleStock.
StockConversionModel sampleSack() {
  return StockConversionModel::fromJson(inventoryObjectOf(R"({"id": 9, "stockId": 4, "unitId": 2, "value": 25})"));
}
// The id also becomes the day of createdAt, so a row with a higher id is a later one; a null unit
// gives a row without an abbreviation.
StockLedgerItemModel ledgerRow(qint64 id, const char* unit) {
  StockLedgerItemModel row;
  row.id = id;
  row.type = QStringLiteral("PURCHASE");
  row.unitAbbreviation = unit ? std::optional<QString>(QString::fromLatin1(unit)) : std::nullopt;
  // The id fills a single digit after a fixed zero, so ids must stay within 1 to 9: id 3 gives
  // 2026-01-03T05:00:00Z, while 10 would give the malformed day 010.
  row.createdAt = QStringLiteral("2026-01-0%1T05:00:00Z").arg(id);
  return row;
}
// The other fields keep their defaults, which is enough because the same helper builds both the
// answer and the expectation.
StockInBatchModel inBatchWithId(qint64 id) {
  StockInBatchModel batch;
  batch.id = id;
  return batch;
}
StockClosingBatchModel closingBatchWithId(qint64 id) {
  StockClosingBatchModel batch;
  batch.id = id;
  return batch;
}
// The lines sit under "inItems" here, while the expected state in the activity rows is parsed from
// "items": the holder has to carry them from one key to the other before it builds the batch.
const char* kPurchaseActivity = R"({"id": 3, "supplierName": "Valley Dairy",
  "inItems": [{"id": 5, "stockId": 4, "stock": {"id": 4, "name": "Flour"}, "stockType": "packaged", "value": 2}]})";

// Answers every operation after 10 ms of the fake clock, as the test's script says; records what it
// was asked.
class ScriptedInventoryRepo : public InventoryRepo {
 public:
  using InventoryRepo::InventoryRepo;

  // Read twice per request: answer() takes it before the wait to decide on a failure, and empty()
  // looks at it after the wait to decide on the content. Change it only between requests, or one
  // request may mix two scripts.
  Script script = Script::Success;
  // Given for an id that activityOf does not hold, unless the script is EmptyBranch. A test may
  // replace it to try another shape.
  std::optional<QJsonObject> activity = inventoryObjectOf(kPurchaseActivity);
  // Filled when a request starts, before its wait, so it also holds requests that go on to fail
  // and requests whose holder is reset or destroyed.
  QList<QString> asked;
  // Each request takes the value in force when it starts. Changing it between two requests makes
  // the later one answer first.
  std::chrono::milliseconds delay = 10ms;
  // Answers for other stocks, batches and page sizes than the usual ones, by stock, batch or page size.
  QMap<qint64, QList<StockConversionModel>> conversionsOf;
  // As with the other maps here, an entry wins over EmptyBranch but not over the two failing
  // scripts, because answer() throws before the map is looked at.
  QMap<qint64, QJsonObject> activityOf;
  QMap<qint64, QList<StockLedgerItemModel>> ledgerOf;
  // A request without a page size is looked up, and recorded, as 0.
  QMap<qint64, QList<StockTimelineEntryModel>> timelineOf;

  // Records the branch and the search text, so a test can tell which of two fetches reached the
  // repository; the two other filters are not recorded.
  QCoro::Task<InventoryPage<StockModel>> getStocks(qint64 branchId, std::optional<qint64>, std::optional<QString> query,
                                                   std::optional<StockStockType>) override {
    co_await answer(QStringLiteral("Stocks %1 %2").arg(branchId).arg(query.value_or(QString())));
    co_return empty() ? InventoryPage<StockModel>{} : InventoryPage<StockModel>{{sampleStock()}, 1};
  }
  QCoro::Task<QList<MeasurementUnitModel>> getMeasurementUnits() override {
    co_await answer(QStringLiteral("MeasurementUnits"));
    co_return empty() ? QList<MeasurementUnitModel>{} : units();
  }
  // Type 3, "Quantity", is the type of the box in units(). That pairing is what gives the
  // measurement holder its single package unit in the success row; the two gram entries belong to
  // type 1.
  QCoro::Task<QList<MeasurementTypeModel>> getMeasurementTypes() override {
    co_await answer(QStringLiteral("MeasurementTypes"));
    if (empty()) {
      co_return QList<MeasurementTypeModel>{};
    }
    co_return QList<MeasurementTypeModel>{MeasurementTypeModel{1, QStringLiteral("mass"), {}, {}},
                                          MeasurementTypeModel{3, QStringLiteral("Quantity"), {}, {}}};
  }
  // The map is tested with contains() rather than by an empty value, so a test can give a stock an
  // explicitly empty list, as is done for stock 5.
  QCoro::Task<QList<StockConversionModel>> getStockConversions(qint64, qint64 stockId) override {
    co_await answer(QStringLiteral("StockConversions"));
    if (conversionsOf.contains(stockId)) {
      co_return conversionsOf.value(stockId);
    }
    co_return empty() ? QList<StockConversionModel>{} : QList<StockConversionModel>{sampleSack()};
  }
  // The rows are chosen to be summed by date: 2 and 3.5 make 5.5 for 2026-01-04, and the undated 1
  // must keep a total of its own.
  QCoro::Task<InventoryPage<StockUsageItemModel>> getStockUsageItems(qint64, qint64, QString, QString) override {
    co_await answer(QStringLiteral("StockUsageItems"));
    if (empty()) {
      co_return InventoryPage<StockUsageItemModel>{};
    }
    // Two rows of one closing date (2 and 3.5) and one without a date (1).
    const auto usage = [](qint64 id, std::optional<QString> date, double value) {
      StockUsageItemModel row;
      row.id = id;
      row.closingDate = std::move(date);
      row.value = value;
      return row;
    };
    co_return InventoryPage<StockUsageItemModel>{
        {usage(1, QStringLiteral("2026-01-04"), 2), usage(2, QStringLiteral("2026-01-04"), 3.5),
         usage(3, std::nullopt, 1)},
        3};
  }
  // An EmptyBranch answer is id 0 instead of 41, and the holder is still expected to report
  // success with that 0.
  QCoro::Task<qint64> addStock(QJsonObject) override {
    co_await answer(QStringLiteral("AddStock"));
    co_return empty() ? 0 : 41;
  }
  // Nothing comes back from a deletion, so the id in the success state can only come from the
  // event. That is why the success and empty branch rows both expect 7.
  QCoro::Task<> deleteStock(qint64, qint64 stockId) override {
    co_await answer(QStringLiteral("DeleteStock %1").arg(stockId));
  }
  QCoro::Task<qint64> addStockConversion(qint64, QJsonObject) override {
    co_await answer(QStringLiteral("AddStockConversion"));
    co_return empty() ? 0 : 52;
  }
  QCoro::Task<> updateStockConversion(qint64, qint64, QJsonObject) override {
    co_await answer(QStringLiteral("UpdateStockConversion"));
  }
  QCoro::Task<> deleteStockConversion(qint64, qint64) override {
    co_await answer(QStringLiteral("DeleteStockConversion"));
  }
  // Pages taken from timelineOf carry no dates; the default page sets only the first of its two
  // date fields.
  QCoro::Task<StockTimelinePage> getStockTimeline(qint64, std::optional<qint64> perPage) override {
    co_await answer(QStringLiteral("StockTimeline %1").arg(perPage.value_or(0)));
    if (timelineOf.contains(perPage.value_or(0))) {
      co_return StockTimelinePage{timelineOf.value(perPage.value_or(0)), 1, std::nullopt, std::nullopt};
    }
    if (empty()) {
      co_return StockTimelinePage{};
    }
    co_return StockTimelinePage{{timelineEntry()}, 1, QStringLiteral("2026-01-04T04:15:00Z"), std::nullopt};
  }
  // The type is recorded exactly as the holder passed it, but the id is not. Having no activity at
  // all is nullopt, which the holder turns into its own "not found" sentence.
  QCoro::Task<std::optional<QJsonObject>> getStockActivity(qint64, QString type, qint64 id) override {
    co_await answer(QStringLiteral("StockActivity %1").arg(type));
    if (activityOf.contains(id)) {
      co_return activityOf.value(id);
    }
    co_return empty() ? std::nullopt : activity;
  }
  QCoro::Task<InventoryPage<StockInBatchModel>> getStockInBatches(qint64) override {
    co_await answer(QStringLiteral("StockInBatches"));
    co_return empty() ? InventoryPage<StockInBatchModel>{} : InventoryPage<StockInBatchModel>{{inBatchWithId(3)}, 1};
  }
  QCoro::Task<InventoryPage<StockClosingBatchModel>> getStockClosingBatches(qint64) override {
    co_await answer(QStringLiteral("StockClosingBatches"));
    co_return empty() ? InventoryPage<StockClosingBatchModel>{}
                      : InventoryPage<StockClosingBatchModel>{{closingBatchWithId(6)}, 1};
  }
  // Records how many lines arrived, so a test can see that none were lost on the way from the
  // event.
  QCoro::Task<qint64> createStockInBatch(qint64, QJsonObject, QJsonArray items) override {
    co_await answer(QStringLiteral("CreateStockInBatch %1").arg(items.size()));
    co_return empty() ? 0 : 7;
  }
  QCoro::Task<qint64> createStockClosingBatch(qint64, QJsonObject, QJsonArray items) override {
    co_await answer(QStringLiteral("CreateStockClosingBatch %1").arg(items.size()));
    co_return empty() ? 0 : 8;
  }
  // Rows go out in ascending order, 1, 2, 3. The expected state lists them as 3, 2, 1 with the
  // unit "kg" of row 3, so the holder has to reverse them; row 2 has no unit and must not disturb
  // that.
  QCoro::Task<QList<StockLedgerItemModel>> getStockLedger(qint64, qint64 stockId) override {
    co_await answer(QStringLiteral("StockLedger"));
    if (ledgerOf.contains(stockId)) {
      co_return ledgerOf.value(stockId);
    }
    co_return empty() ? QList<StockLedgerItemModel>{}
                      : QList<StockLedgerItemModel>{ledgerRow(1, "g"), ledgerRow(2, nullptr), ledgerRow(3, "kg")};
  }

  // Static, so that the data function can build expectations from it without a repository. The
  // three entries cover a plain unit, a unit without a name and a repeated id.
  static QList<MeasurementUnitModel> units() {
    MeasurementUnitModel gram;
    gram.id = 1;
    gram.measurementTypeId = 1;
    gram.name = QStringLiteral("Gram");
    MeasurementUnitModel box;
    box.id = 6;
    box.measurementTypeId = 3;
    MeasurementUnitModel again;  // a later unit with the same id replaces the name
    again.id = 1;
    again.measurementTypeId = 1;
    again.name = QStringLiteral("Grams");
    return {gram, box, again};
  }
  static StockTimelineEntryModel timelineEntry() {
    return StockTimelineEntryModel{3, QStringLiteral("PURCHASE"), QStringLiteral("2026-01-04T04:15:00Z"), 3, {}, {}};
  }

 private:
  // Called after answer() has returned, so the two failing scripts never get as far as this.
  bool empty() const { return script == Script::EmptyBranch; }
  // Every operation awaits this first. It records the request, waits on the fake clock and then
  // either throws or returns, leaving the operation to build its own answer.
  QCoro::Task<> answer(QString operation) {
    asked.append(operation);
    // Taken before the wait, so a test that switches the script meanwhile does not change whether
    // this request fails.
    const Script now = script;
    // Nothing continues past this point until a test advances the fake clock by at least the
    // delay, which is what lets tests act while a request is under way.
    co_await Clock::current().sleep(delay);
    if (now == Script::ServerFailure) {
      throw AppException(kServerSentence);
    }
    // Stands for an answer whose fields have the wrong type. Its technical text must never reach a
    // state; the holder is expected to show its own sentence instead.
    if (now == Script::BadAnswer) {
      throw json::JsonTypeError(QStringLiteral("type error at stocks.items[0].id: expected a number, got a string"));
    }
  }
};

// Records the text of every state a holder emits.
template <typename B>
QStringList recordStates(B& bloc, const std::function<void()>& send, test::FakeClock& clock) {
  // The signal carries no state, so the slot reads the holder's current one each time. States
  // emitted before the connection are not in the list.
  QStringList states;
  const QMetaObject::Connection connection =
      QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { states.append(toString(bloc.state())); });
  send();
  // One second of fake time covers the 300 ms wait of a forced refresh plus the 10 ms answer, so
  // the holder has settled when this returns.
  clock.advance(1s);
  // The slot writes to the local list by reference, so it has to be disconnected before the
  // function returns; the same holder is often recorded a second time.
  QObject::disconnect(connection);
  return states;
}

// Gives the text of one concrete state, while recordStates uses toString on the holder's whole
// state. The comparisons depend on both giving the same text for the same state.
template <typename S>
QString textOf(const S& state) {
  return state.toString();
}

QStringList texts(std::initializer_list<QString> list) { return QStringList(list); }

// The request that the outcome in `state` answers; none for any other state.
template <class Success, class Failure, class State>
std::optional<QString> answeredRequest(const State& state) {
  // get_if gives null unless the holder is in that very state, so loading states fall through to
  // nullopt and are not counted as outcomes.
  if (const auto* success = std::get_if<Success>(&state)) {
    return success->request;
  }
  if (const auto* failure = std::get_if<Failure>(&state)) {
    return failure->request;
  }
  return std::nullopt;
}

// Sends `first` and then `second` (answered sooner) to `bloc`, each with its own request name, and
// gives the requests the outcomes named, in the order they were emitted.
template <class Success, class Failure, class Holder, class Event>
QStringList outcomesOfTwo(Holder& bloc, ScriptedInventoryRepo& repo, test::FakeClock& clock, Event first,
                          Event second) {
  QStringList named;
  QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [&] {
    // Loading states name no request and are skipped, so only the two outcomes end up in the list.
    if (const std::optional<QString> request = answeredRequest<Success, Failure>(bloc.state())) {
      named << *request;
    }
  });
  // The events may be identical apart from this name, so the name is the only way to tell which
  // command an outcome belongs to.
  first.request = QStringLiteral("first");
  second.request = QStringLiteral("second");
  // The delay is read when a request reaches the repository, so it must be set before each add.
  // The first command answers at 20 ms and the second at 10 ms, which gives the order "second",
  // "first".
  repo.delay = 20ms;
  bloc.add(first);
  repo.delay = 10ms;
  bloc.add(second);
  clock.advance(1s);
  return named;
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each test builds its own clock, stack, repository and holders, so no state passes
// from one test or row to the next.
class InventoryBlocsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Builds one row per holder and script. The expectation is the full list of states in text form,
  // so an extra or missing loading state fails the row too.
  void holdersReportEachOutcome_data() {
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("script");
    QTest::addColumn<QStringList>("expected");

    // Turns a list of expectations into rows by position: the first is for Success, the second for
    // ServerFailure, and so on. A list must hold four entries at most, since the names array has
    // no fifth.
    const auto rows = [](const char* holder, std::initializer_list<QStringList> byScript) {
      const char* names[] = {"success", "server failure", "bad answer", "empty branch"};
      int index = 0;
      for (const QStringList& expected : byScript) {
        QTest::addRow("%s: %s", holder, names[index]) << QString::fromLatin1(holder) << index << expected;
        ++index;
      }
    };
    const QString failure = kServerSentence;

    // The false in the loaded state means that no refresh is running; the refresh test below shows
    // the same state with true.
    rows("stock", {texts({textOf(StockLoading{}), textOf(StockLoaded{{sampleStock()}, false})}),
                   texts({textOf(StockLoading{}), textOf(StockFailure{failure})}),
                   texts({textOf(StockLoading{}), textOf(StockFailure{StockBloc::kFetchFailed})}),
                   texts({textOf(StockLoading{}), textOf(StockLoaded{{}, false})})});
    // The loaded state is expected to hold the units as they came, repeated id included. Merging
    // by id happens in the stock detail holder, not here.
    rows("measurement",
         {texts({textOf(MeasurementLoading{}), textOf(MeasurementUnitsLoaded{ScriptedInventoryRepo::units()})}),
          texts({textOf(MeasurementLoading{}), textOf(MeasurementFailure{failure})}),
          texts({textOf(MeasurementLoading{}), textOf(MeasurementFailure{MeasurementBloc::kFetchFailed})}),
          texts({textOf(MeasurementLoading{}), textOf(MeasurementUnitsLoaded{})})});
    // The repeated id 1 ends up as "Grams" because the later unit wins, and the nameless box stays
    // in the map with an empty name instead of being left out.
    const QMap<qint64, QString> names{{1, QStringLiteral("Grams")}, {6, QString()}};
    // Usage is summed per closing date: 2 + 3.5 = 5.5 for 2026-01-04, and the row without a date
    // is filed under an empty key with 1.
    const QMap<QString, double> usage{{QStringLiteral("2026-01-04"), 5.5}, {QString(), 1.0}};
    rows("stock detail",
         {texts({textOf(StockDetailLoading{}), textOf(StockDetailLoaded{{sampleSack()}, names, usage})}),
          texts({textOf(StockDetailLoading{}), textOf(StockDetailFailure{failure})}),
          texts({textOf(StockDetailLoading{}), textOf(StockDetailFailure{StockDetailBloc::kFetchFailed})}),
          texts({textOf(StockDetailLoading{}), textOf(StockDetailLoaded{})})});
    rows("add stock",
         {texts({textOf(StockMutationLoading{}), textOf(StockMutationSuccess{StockMutationBloc::kAdded, 41})}),
          texts({textOf(StockMutationLoading{}), textOf(StockMutationFailure{failure})}),
          texts({textOf(StockMutationLoading{}), textOf(StockMutationFailure{StockMutationBloc::kAddFailed})}),
          texts({textOf(StockMutationLoading{}), textOf(StockMutationSuccess{StockMutationBloc::kAdded, 0})})});
    rows("delete stock",
         {texts({textOf(StockMutationLoading{}), textOf(StockMutationSuccess{StockMutationBloc::kDeleted, 7})}),
          texts({textOf(StockMutationLoading{}), textOf(StockMutationFailure{failure})}),
          texts({textOf(StockMutationLoading{}), textOf(StockMutationFailure{StockMutationBloc::kDeleteFailed})}),
          texts({textOf(StockMutationLoading{}), textOf(StockMutationSuccess{StockMutationBloc::kDeleted, 7})})});
    // The longer sentence is expected because the event in the test body has a "brandName" that is
    // not null; packagingSentenceFollowsTheBrandKey covers the other case.
    rows("add packaging", {texts({textOf(ConversionMutationLoading{}),
                                  textOf(ConversionMutationSuccess{ConversionMutationBloc::kAddedWithBrand, 52})}),
                           texts({textOf(ConversionMutationLoading{}), textOf(ConversionMutationFailure{failure})}),
                           texts({textOf(ConversionMutationLoading{}),
                                  textOf(ConversionMutationFailure{ConversionMutationBloc::kAddFailed})}),
                           texts({textOf(ConversionMutationLoading{}),
                                  textOf(ConversionMutationSuccess{ConversionMutationBloc::kAddedWithBrand, 0})})});
    rows("stock-in batches",
         {texts({textOf(StockInLoading{}), textOf(StockInBatchesLoaded{{inBatchWithId(3)}, false})}),
          texts({textOf(StockInLoading{}), textOf(StockInFailure{failure})}),
          texts({textOf(StockInLoading{}), textOf(StockInFailure{StockInBloc::kFailed})}),
          texts({textOf(StockInLoading{}), textOf(StockInBatchesLoaded{{}, false})})});
    // Creating a batch goes through the same StockInLoading state as fetching the list, unlike the
    // closing holder, which has a separate submitting state.
    rows("create stock-in", {texts({textOf(StockInLoading{}), textOf(StockInSuccess{StockInBloc::kCreated, 7})}),
                             texts({textOf(StockInLoading{}), textOf(StockInFailure{failure})}),
                             texts({textOf(StockInLoading{}), textOf(StockInFailure{StockInBloc::kFailed})}),
                             texts({textOf(StockInLoading{}), textOf(StockInSuccess{StockInBloc::kCreated, 0})})});
    rows("closing batches",
         {texts({textOf(StockClosingLoading{}), textOf(StockClosingBatchesLoaded{{closingBatchWithId(6)}, false})}),
          texts({textOf(StockClosingLoading{}), textOf(StockClosingFailure{failure})}),
          texts({textOf(StockClosingLoading{}), textOf(StockClosingFailure{StockClosingBloc::kFailed})}),
          texts({textOf(StockClosingLoading{}), textOf(StockClosingBatchesLoaded{{}, false})})});
    // StockClosingSubmitting sets a save apart from a list load, which emits StockClosingLoading.
    rows("create closing",
         {texts({textOf(StockClosingSubmitting{}), textOf(StockClosingSuccess{StockClosingBloc::kCreated, 8})}),
          texts({textOf(StockClosingSubmitting{}), textOf(StockClosingFailure{failure})}),
          texts({textOf(StockClosingSubmitting{}), textOf(StockClosingFailure{StockClosingBloc::kFailed})}),
          texts({textOf(StockClosingSubmitting{}), textOf(StockClosingSuccess{StockClosingBloc::kCreated, 0})})});
    rows("timeline",
         {texts({textOf(StockTimelineLoading{}), textOf(StockTimelineLoaded{{ScriptedInventoryRepo::timelineEntry()},
                                                                            false,
                                                                            QStringLiteral("2026-01-04T04:15:00Z"),
                                                                            std::nullopt})}),
          texts({textOf(StockTimelineLoading{}), textOf(StockTimelineFailure{failure})}),
          texts({textOf(StockTimelineLoading{}), textOf(StockTimelineFailure{StockTimelineBloc::kFetchFailed})}),
          texts({textOf(StockTimelineLoading{}), textOf(StockTimelineLoaded{})})});
    // An empty branch is a failure here, not an empty success: with no activity to show, the
    // holder reports kNotFound.
    rows("activity",
         {texts({textOf(StockActivityLoading{}),
                 textOf(StockActivityLoadedPurchase{StockInBatchModel::fromJson(inventoryObjectOf(
                     R"({"id": 3, "supplierName": "Valley Dairy", "items": [{"id": 5, "stockId": 4,
                                     "stock": {"id": 4, "name": "Flour"}, "stockType": "packaged", "value": 2}]})"))})}),
          texts({textOf(StockActivityLoading{}), textOf(StockActivityFailure{failure})}),
          texts({textOf(StockActivityLoading{}), textOf(StockActivityFailure{StockActivityBloc::kFetchFailed})}),
          texts({textOf(StockActivityLoading{}), textOf(StockActivityFailure{StockActivityBloc::kNotFound})})});
    rows("ledger", {texts({textOf(LedgerLoading{}),
                           textOf(LedgerLoaded{{ledgerRow(3, "kg"), ledgerRow(2, nullptr), ledgerRow(1, "g")},
                                               QStringLiteral("kg")})}),
                    texts({textOf(LedgerLoading{}), textOf(LedgerFailure{failure})}),
                    texts({textOf(LedgerLoading{}), textOf(LedgerFailure{LedgerBloc::kFetchFailed})}),
                    texts({textOf(LedgerLoading{}), textOf(LedgerLoaded{})})});
  }

  // Picks the holder by name, sends it one event under the given script and compares every state
  // it emitted.
  void holdersReportEachOutcome() {
    QFETCH(QString, holder);
    QFETCH(int, script);
    QFETCH(QStringList, expected);
    // Locals are destroyed in reverse order, so a holder goes before the repository, and the
    // repository before the stack, the scope and the clock. The scope has to be in place before a
    // request calls Clock::current(), or its wait would not follow this clock.
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    repo.script = static_cast<Script>(script);

    // Kept outside the branches because each holder lives only inside its own branch, while the
    // comparison comes after all of them.
    QStringList states;
    const auto run = [&](auto& bloc, auto event) {
      states = recordStates(
          bloc, [&] { bloc.add(event); }, clock);
    };
    if (holder == QLatin1String("stock")) {
      StockBloc bloc(repo);
      run(bloc, FetchStocks{1, {}, {}, false, 100});
    } else if (holder == QLatin1String("measurement")) {
      MeasurementBloc bloc(repo);
      run(bloc, FetchMeasurementUnits{});
      // The types of a load whose units failed stay; an empty answer leaves no package units.
      QCOMPARE(bloc.measurementTypes().has_value(),
               repo.script != Script::ServerFailure && repo.script != Script::BadAnswer);
      // The one package unit is the box, whose type 3 is named "Quantity"; the grams belong to
      // "mass" and do not count.
      QCOMPARE(bloc.packageUnits().size(), repo.script == Script::Success ? 1 : 0);
    } else if (holder == QLatin1String("stock detail")) {
      StockDetailBloc bloc(repo);
      run(bloc, FetchStockDetail{1, 4, QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31")});
    } else if (holder == QLatin1String("add stock")) {
      StockMutationBloc bloc(repo);
      run(bloc, AddStockMutation{QJsonObject{{QStringLiteral("name"), QStringLiteral("Salt")}}});
    } else if (holder == QLatin1String("delete stock")) {
      StockMutationBloc bloc(repo);
      run(bloc, DeleteStockMutation{1, 7});
    } else if (holder == QLatin1String("add packaging")) {
      ConversionMutationBloc bloc(repo);
      run(bloc, AddConversionMutation{1, QJsonObject{{QStringLiteral("brandName"), QString()}}});
    } else if (holder == QLatin1String("stock-in batches")) {
      StockInBloc bloc(repo);
      run(bloc, FetchStockInBatches{1, true});
    } else if (holder == QLatin1String("create stock-in")) {
      StockInBloc bloc(repo);
      run(bloc, CreateStockInBatch{1, QJsonObject{}, {QJsonObject{}, QJsonObject{}}});
      // Compares the whole record, so it shows both that two lines arrived and that creating a
      // batch asked for nothing else.
      QCOMPARE(repo.asked, QStringList{QStringLiteral("CreateStockInBatch 2")});
    } else if (holder == QLatin1String("closing batches")) {
      StockClosingBloc bloc(repo);
      run(bloc, FetchStockClosingBatches{1, false});
    } else if (holder == QLatin1String("create closing")) {
      StockClosingBloc bloc(repo);
      run(bloc, CreateStockClosingBatch{1, QJsonObject{}, {QJsonObject{}}});
    } else if (holder == QLatin1String("timeline")) {
      StockTimelineBloc bloc(repo);
      run(bloc, FetchStockTimeline{1, false, 1});
    } else if (holder == QLatin1String("activity")) {
      StockActivityBloc bloc(repo);
      // Lower case on purpose: other tests send "PURCHASE", and both spellings must lead to the
      // purchase state.
      run(bloc, FetchActivity{1, QStringLiteral("purchase"), 3});
    } else {
      // This last branch takes every name not matched above, so a new holder needs its own branch
      // before it or its rows will run against the ledger.
      LedgerBloc bloc(repo);
      run(bloc, FetchLedger{1, 4});
    }
    QCOMPARE(states, expected);
  }

  // Two commands of one holder under way at once (a form left while it saved, and the form opened
  // again) each end in an outcome that names its own request, in the order the answers come, also
  // when both outcomes read the same.
  void overlappingCommandsNameTheirOwn_data() {
    // Success and failure both get a row, because either kind of outcome has to carry the request
    // name.
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("script");
    for (const char* holder : {"create stock-in", "create closing", "add stock", "update packaging"}) {
      QTest::addRow("%s, success", holder) << QString::fromLatin1(holder) << static_cast<int>(Script::Success);
      QTest::addRow("%s, failure", holder) << QString::fromLatin1(holder) << static_cast<int>(Script::ServerFailure);
    }
  }
  void overlappingCommandsNameTheirOwn() {
    QFETCH(QString, holder);
    QFETCH(int, script);
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    repo.script = static_cast<Script>(script);
    QStringList named;
    if (holder == QLatin1String("create stock-in")) {
      StockInBloc bloc(repo);
      // The two commands are the same on purpose; outcomesOfTwo adds the request names that tell
      // them apart.
      named = outcomesOfTwo<StockInSuccess, StockInFailure>(bloc, repo, clock, CreateStockInBatch{1, {}, {}},
                                                            CreateStockInBatch{1, {}, {}});
    } else if (holder == QLatin1String("create closing")) {
      StockClosingBloc bloc(repo);
      named = outcomesOfTwo<StockClosingSuccess, StockClosingFailure>(
          bloc, repo, clock, CreateStockClosingBatch{1, {}, {}}, CreateStockClosingBatch{1, {}, {}});
    } else if (holder == QLatin1String("add stock")) {
      StockMutationBloc bloc(repo);
      named = outcomesOfTwo<StockMutationSuccess, StockMutationFailure>(bloc, repo, clock, AddStockMutation{},
                                                                        AddStockMutation{});
    } else {
      // Covers "update packaging", with both updates aimed at the same conversion 9, so nothing
      // but the request name separates the outcomes.
      ConversionMutationBloc bloc(repo);
      named = outcomesOfTwo<ConversionMutationSuccess, ConversionMutationFailure>(
          bloc, repo, clock, UpdateConversionMutation{1, 9, {}}, UpdateConversionMutation{1, 9, {}});
    }
    // The second command answers 10 ms before the first. A holder that dropped the older command
    // would give only "second", and one that named the latest request for both would give "second"
    // twice.
    QCOMPARE(named, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
  }

  // A packaging input without a brand name (or with null) reports the shorter sentence.
  void packagingSentenceFollowsTheBrandKey() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    ConversionMutationBloc bloc(repo);
    const QStringList withoutKey = recordStates(
        bloc,
        [&] {
          bloc.add(AddConversionMutation{1, QJsonObject{}});
        },
        clock);
    // A default QJsonValue is null, so here the key exists without a value. The same holder is
    // used again, so it starts this run from the success state of the previous one.
    const QStringList withNull = recordStates(
        bloc,
        [&] {
          bloc.add(AddConversionMutation{1, QJsonObject{{QStringLiteral("brandName"), QJsonValue()}}});
        },
        clock);
    const QString added = textOf(ConversionMutationSuccess{ConversionMutationBloc::kAdded, 52});
    QCOMPARE(withoutKey, texts({textOf(ConversionMutationLoading{}), added}));
    QCOMPARE(withNull, texts({textOf(ConversionMutationLoading{}), added}));  // reported again
  }

  // Runs through three stages on one holder: a first load, a plain fetch that fails with the list
  // already on screen, and a forced refresh overtaken by a newer one. The stages depend on their
  // order, since each starts from the state the last one left.
  void stockListRefreshKeepsItemsAndTheNewestFetchWins() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    StockBloc bloc(repo);
    // Only brings the holder into its loaded state; the recorded list is not needed.
    recordStates(
        bloc,
        [&] {
          bloc.add(FetchStocks{1, {}, {}, false, {}});
        },
        clock);
    const StockLoaded loaded{{sampleStock()}, false};

    // A plain fetch keeps the list on screen, without the wait; a failed one restores it silently.
    repo.script = Script::ServerFailure;
    // With a list on screen the holder only raises the refresh flag and lowers it again when the
    // fetch fails: no loading state, no failure state, and the items stay as they were.
    QCOMPARE(recordStates(
                 bloc,
                 [&] {
                   bloc.add(FetchStocks{1, {}, {}, false, {}});
                 },
                 clock),
             texts({textOf(StockLoaded{loaded.stocks, true}), textOf(loaded)}));

    // A forced refresh shows the loading state and waits 300 ms before asking.
    repo.script = Script::EmptyBranch;
    QStringList states;
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { states.append(toString(bloc.state())); });
    // The earlier fetches are already in the record, so later checks look only at what was added
    // after this count.
    const qsizetype askedBefore = repo.asked.size();
    bloc.add(FetchStocks{1, {}, {}, true, {}});
    // Stops 1 ms short of the 300 ms wait, so the refresh is still pending and nothing has reached
    // the repository yet.
    clock.advance(299ms);
    QCOMPARE(repo.asked.size(), askedBefore);
    // A newer fetch sent meanwhile cancels it: only the newer one's list arrives.
    bloc.add(FetchStocks{1, QStringLiteral("flo"), {}, true, {}});
    clock.advance(1s);
    // Only the "flo" search is recorded: the first refresh was cancelled during its wait and so
    // never asked at all.
    QCOMPARE(repo.asked.mid(askedBefore), QStringList{QStringLiteral("Stocks 1 flo")});
    // Two forced refreshes were sent, yet a single loading state is expected, followed by the
    // empty list of the newer one.
    QCOMPARE(states, texts({textOf(StockLoading{}), textOf(StockLoaded{{}, false})}));
  }

  // The first load brings a last date. A plain fetch then keeps the entries but clears that date,
  // and it stays cleared when the fetch fails; only a fetch that succeeds brings it back.
  void timelineRefreshDropsTheLastDates() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    StockTimelineBloc bloc(repo);
    recordStates(
        bloc,
        [&] {
          bloc.add(FetchStockTimeline{1, false, 1});
        },
        clock);
    const QList<StockTimelineEntryModel> entries{ScriptedInventoryRepo::timelineEntry()};
    repo.script = Script::ServerFailure;
    // The second state differs from the first only in the refresh flag. The entries survive the
    // failure, while both dates are already empty when the refresh starts.
    QCOMPARE(recordStates(
                 bloc,
                 [&] {
                   bloc.add(FetchStockTimeline{1, false, 100});
                 },
                 clock),
             texts({textOf(StockTimelineLoaded{entries, true, {}, {}}),
                    textOf(StockTimelineLoaded{entries, false, {}, {}})}));
    repo.script = Script::Success;
    // A forced refresh does not keep the old entries on show: it goes through the loading state
    // and then takes both entries and date from the new answer.
    QCOMPARE(recordStates(
                 bloc,
                 [&] {
                   bloc.add(FetchStockTimeline{1, true, {}});
                 },
                 clock),
             texts({textOf(StockTimelineLoading{}),
                    textOf(StockTimelineLoaded{entries, false, QStringLiteral("2026-01-04T04:15:00Z"), {}})}));
  }

  void activityTypesAndLineKeys_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");

    // Carries lines under both keys, with different ids and kinds, so the result shows which key
    // was read: id 2 for a closing, id 1 if "inItems" had been taken.
    const QByteArray both = R"({"id": 6, "inItems": [{"id": 1, "stockType": "packaged"}],
                               "closingItems": [{"id": 2, "stockType": "direct"}]})";
    // Built field by field instead of parsed, so the expectation does not depend on the key the
    // lines arrive under.
    StockClosingBatchModel closing;
    closing.id = 6;
    StockClosingItemModel line;
    line.id = 2;
    line.stockType = StockClosingItemType::direct;
    closing.items = QList<StockClosingItemModel>{line};
    QTest::newRow("closing lines win") << QStringLiteral("CLOSING") << both
                                       << textOf(StockActivityLoadedClosing{closing});
    // "stock_closing" must give exactly the same state as "CLOSING".
    QTest::newRow("other name of a closing")
        << QStringLiteral("stock_closing") << both << textOf(StockActivityLoadedClosing{closing});
    QTest::newRow("unsupported type") << QStringLiteral("TRANSFER") << both
                                      << textOf(StockActivityFailure{StockActivityBloc::kUnsupported});
    // "conversion" is not accepted as the kind of a stock-in line, so the whole answer is refused
    // with the holder's general sentence, not shown without that line.
    QTest::newRow("line of another kind") << QStringLiteral("PURCHASE") << QByteArray(R"({"id": 6,
      "inItems": [{"id": 1, "stockType": "conversion"}]})")
                                          << textOf(StockActivityFailure{StockActivityBloc::kFetchFailed});
  }

  void activityTypesAndLineKeys() {
    QFETCH(QString, type);
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    // The event asks for id 6, which activityOf does not hold, so the repository falls back to
    // this object.
    repo.activity = QJsonDocument::fromJson(answer).object();
    StockActivityBloc bloc(repo);
    const QStringList states = recordStates(
        bloc,
        [&] {
          bloc.add(FetchActivity{1, type, 6});
        },
        clock);
    QCOMPARE(repo.asked, QStringList{QStringLiteral("StockActivity ") + type});  // asked whatever the type
    // Only the final state matters here; the loading state before it is covered by the activity
    // rows above.
    QCOMPARE(states.last(), expected);
  }

  // The user opens one stock's ledger (detail, batch, the activities' timeline), goes back and opens
  // another before the first answer came: the first answer, arriving last, must not replace what
  // the screen now on show asked for.
  void aLateAnswerDoesNotReplaceANewerOne_data() {
    QTest::addColumn<QString>("holder");
    QTest::newRow("ledger") << QStringLiteral("ledger");
    QTest::newRow("activity") << QStringLiteral("activity");
    QTest::newRow("detail") << QStringLiteral("detail");
    QTest::newRow("timeline") << QStringLiteral("timeline");
  }
  void aLateAnswerDoesNotReplaceANewerOne() {
    QFETCH(QString, holder);
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    // Stock 5 gets a ledger unlike the default one of stock 4, so the final state shows which
    // request it came from. The entries below do the same for the other holders.
    repo.ledgerOf.insert(5, {ledgerRow(9, "ml")});
    repo.activityOf.insert(8, inventoryObjectOf(R"({"id": 8, "supplierName": "Hill Farms", "inItems": []})"));
    // An empty list that is present in the map, so stock 5 has no conversions while stock 4 still
    // gets the default sack.
    repo.conversionsOf.insert(5, {});
    StockTimelineEntryModel closing = ScriptedInventoryRepo::timelineEntry();
    closing.id = 4;
    closing.type = QStringLiteral("CLOSING");
    repo.timelineOf.insert(1, {closing});
    // A page size of 100 gives two entries and a page size of 1 only the closing, so the number of
    // entries tells the two answers apart.
    repo.timelineOf.insert(100, {ScriptedInventoryRepo::timelineEntry(), closing});

    // The first request (stock 4, batch 3, the dashboard's one entry) answers after the second.
    const auto both = [&](auto& bloc, auto first, auto second) {
      // The first request starts at 0 ms and is due at 50; the second starts at 5 ms and is due at
      // 15. The older answer would therefore come 35 ms after the newer one, when its result is
      // already on show.
      repo.delay = 50ms;
      bloc.add(first);
      // Shorter than either delay, so the first request is still waiting when the second is sent.
      clock.advance(5ms);
      repo.delay = 10ms;
      bloc.add(second);
      // Runs well past the 50 ms mark, so the older answer has had its chance to overwrite the
      // state before it is read.
      clock.advance(1s);
      return toString(bloc.state());
    };
    if (holder == QLatin1String("ledger")) {
      LedgerBloc bloc(repo);
      QCOMPARE(both(bloc, FetchLedger{1, 4}, FetchLedger{1, 5}),
               textOf(LedgerLoaded{{ledgerRow(9, "ml")}, QStringLiteral("ml")}));
    } else if (holder == QLatin1String("activity")) {
      StockActivityBloc bloc(repo);
      const QString shown =
          both(bloc, FetchActivity{1, QStringLiteral("PURCHASE"), 3}, FetchActivity{1, QStringLiteral("PURCHASE"), 8});
      // Points into the holder's own state and is valid only until that state changes; no more
      // events are sent after this.
      const auto* loaded = std::get_if<StockActivityLoadedPurchase>(&bloc.state());
      QVERIFY2(loaded, qPrintable(shown));
      QCOMPARE(loaded->batch.id, 8);
    } else if (holder == QLatin1String("detail")) {
      StockDetailBloc bloc(repo);
      const QString shown =
          both(bloc, FetchStockDetail{1, 4, QString(), QString()}, FetchStockDetail{1, 5, QString(), QString()});
      const auto* loaded = std::get_if<StockDetailLoaded>(&bloc.state());
      QVERIFY2(loaded, qPrintable(shown));
      QVERIFY2(loaded->conversions.isEmpty(), qPrintable(shown));  // stock 5 has none; stock 4 its sack
    } else {
      StockTimelineBloc bloc(repo);
      const QString shown = both(bloc, FetchStockTimeline{1, false, 1}, FetchStockTimeline{1, false, 100});
      const auto* loaded = std::get_if<StockTimelineLoaded>(&bloc.state());
      QVERIFY2(loaded, qPrintable(shown));
      // Two entries belong to the page of 100; a single one would mean that the late answer for
      // page size 1 had replaced it.
      QCOMPARE(loaded->entries.size(), 2);
    }
  }

  // After a reset (sign-out, another branch) an answer still under way changes nothing.
  void resetDropsAnswersUnderWay() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    // Two fetching holders and one that saves are reset together, so a command under way is
    // covered as well as a load.
    StockBloc stocks(repo);
    LedgerBloc ledger(repo);
    StockInBloc stockIn(repo);
    stocks.add(FetchStocks{1, {}, {}, false, {}});
    ledger.add(FetchLedger{1, 4});
    stockIn.add(CreateStockInBatch{1, QJsonObject{}, {QJsonObject{}}});
    // Half of the 10 ms answer time, so all three requests have been sent and none has been
    // answered at the moment of the reset.
    clock.advance(5ms);
    stocks.reset();
    ledger.reset();
    stockIn.reset();
    // Takes the clock past the time the answers are due; without this step the checks below would
    // pass even if a late answer still changed a state.
    clock.advance(1s);
    QVERIFY(std::holds_alternative<StockInitial>(stocks.state()));
    QVERIFY(std::holds_alternative<LedgerInitial>(ledger.state()));
    QVERIFY(std::holds_alternative<StockInInitial>(stockIn.state()));
  }

  // A holder destroyed while its request runs is not touched when the answer comes.
  void holderGoneBeforeTheAnswer() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    test::InventoryStack stack;
    ScriptedInventoryRepo repo(*stack.graphql);
    // Held by pointer so that the holder can be destroyed in the middle of the test while the
    // repository and the clock live on.
    auto detail = std::make_unique<StockDetailBloc>(repo);
    detail->add(FetchStockDetail{1, 4, QString(), QString()});
    auto timeline = std::make_unique<StockTimelineBloc>(repo);
    timeline->add(FetchStockTimeline{1, false, {}});
    // Destroys the holders before the clock has moved, so their requests are still waiting for an
    // answer.
    detail.reset();
    timeline.reset();
    // The answers fall due now, with both holders gone; code that still reached into one of them
    // would be using freed memory.
    clock.advance(1s);
    // Three requests come from the stock detail (conversions, units and usage items) and one from
    // the timeline. The count shows that the requests really were made, so the test did not pass
    // merely because nothing was sent.
    QCOMPARE(repo.asked.size(), 4);
  }
};

VELTO_TEST_CLASS(InventoryBlocsTest);

#include "inventory_blocs_test.moc"
