// The report, export and activity-log data layer over real HTTP against the stand-in: which
// operations go to which endpoint with which variables, how offline and failed reads end, and what
// the state holders publish.
#include "blocs/activity_log_bloc/activity_log_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/export_bloc/bulk_export_hand_over.h"
#include "blocs/export_bloc/export_bloc.h"
#include "blocs/report_bloc/report_bloc.h"
#include "core/services/connectivity_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/time_helper.h"
#include "repositories/activity_log_repo/activity_log_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/report_repo/report_repo.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/inventory_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QtTest>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kBillingBranch = 1;  // the demo restaurant has a billing profile
constexpr qint64 kPlainBranch = 2;    // the demo mart has none

// A connectivity whose last known state and fresh check the test sets.
class ScriptedConnectivity : public ConnectivityCheck {
 public:
  // The answer of isOnline(), given without a check. checkNow() overwrites it, so a test that must
  // stay offline sets both this and fresh to false.
  bool known = true;
  // What the next checkNow() finds. Set apart from known, it lets a test hold a stale belief
  // against a different real state.
  bool fresh = true;
  // Lets a test prove that a read made while known online does no check: it stands at 1 after an
  // offline fetch and must still be 1 after the online fetch that follows.
  int checks = 0;

  // Copies fresh into known before returning, so a check also changes what isOnline() says next.
  // It is a coroutine only to fit the interface; there is nothing in it to wait for.
  QCoro::Task<bool> checkNow() override {
    ++checks;
    known = fresh;
    co_return fresh;
  }
  bool isOnline() const override { return known; }
};

// Puts a Z behind the local clock reading without converting it: local midnight of 2024-05-13
// becomes 2024-05-13T00:00:00.000Z in whatever zone the test runs. This is the form the report
// ranges are given in, unlike reportInstant(), which does convert.
QString reportWall(const QDateTime& local) {
  return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// The stand-in's form of a local time.
QString reportInstant(const QDate& day, int hour) {
  // Converts to UTC before formatting, so at an offset of +05:45 the hour 10 on 2024-05-13 is
  // written as 2024-05-13T04:15:00.000Z.
  return QDateTime(day, QTime(hour, 0)).toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject reportOrder(qint64 id, qint64 branchId, qint64 type, const char* status, double total,
                        const QString& createdAt) {
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("uuid"), QStringLiteral("report-%1").arg(id)},
      {QStringLiteral("branchId"), branchId},
      {QStringLiteral("orderTypeId"), type},
      {QStringLiteral("status"), QString::fromLatin1(status)},
      {QStringLiteral("totalPrice"), total},
      {QStringLiteral("createdAt"), createdAt},
      {QStringLiteral("updatedAt"), createdAt},
      {QStringLiteral("completedAt"),
       QString::fromLatin1(status) == QLatin1String("completed") ? QJsonValue(createdAt) : QJsonValue()}};
}

// Returns names in journal order and keeps duplicates, so comparing with an exact list also proves
// that nothing was asked twice.
QStringList operationsSent(test::BackendLauncher& backend, const QString& endpoint) {
  QStringList names;
  for (const QJsonValue& entry : backend.journal(QString(), endpoint)) {
    const QString name = entry[QStringLiteral("operationName")].toString();
    // Operations that fit neither form are left out and cannot upset the exact list comparisons. A
    // new operation whose name starts with neither would go unnoticed here until this condition is
    // widened.
    if (name.startsWith(QLatin1String("Get")) || name == QLatin1String("ExportReport")) {
      names.append(name);
    }
  }
  return names;
}

}  // namespace

// One stack serves the whole class: initTestCase() starts it and seeds the mart's orders, init()
// clears journal and faults before each test, and cleanupTestCase() drops it. init() removes no
// records, so exports and log entries posted by one test can still be there for the next; tests
// either count from a baseline or use a fiscal year of their own. Qt Test runs the slots in the
// order they are declared.
class ReportDataTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::InventoryStack> m_stack;
  // Tests change its fields after a repository has been built on it and expect the next fetch to
  // notice, so it has to stay one and the same object for the whole test.
  ScriptedConnectivity m_connectivity;
  // Local date of the earliest seeded order, three days before the run. The orders fall on this
  // day and the two after it, so the last one is dated yesterday and a range ending now covers all
  // three.
  QDate m_day;

 private Q_SLOTS:
  void initTestCase() {
    // Stands before the stack is created: if the slot is left here, m_stack stays null, and init()
    // tests the pointer before using it.
    VELTO_REQUIRE_BACKEND();
    m_stack = std::make_unique<test::InventoryStack>();
    QString why;
    // A failed start ends the slot with its reason in the test output. Qt Test then runs none of
    // the test functions, so they may use m_stack without testing it.
    QVERIFY2(m_stack->start(&why), qPrintable(why));
    // Three days of orders in the mart, out of order on the server, one of them cancelled.
    m_day = QDate::currentDate().addDays(-3);
    QJsonArray orders;
    // There is one order a day, so an overview grouped by date has three intervals. The cancelled
    // order still gives its day an interval, which is why the tests below count three and not two.
    orders.append(reportOrder(70001, kPlainBranch, 1, "completed", 300, reportInstant(m_day.addDays(2), 10)));
    orders.append(reportOrder(70002, kPlainBranch, 3, "completed", 150.5, reportInstant(m_day, 11)));
    orders.append(reportOrder(70003, kPlainBranch, 2, "cancelled", 99, reportInstant(m_day.addDays(1), 12)));
    m_stack->backend.control("POST", QStringLiteral("/records/orders"),
                             QJsonObject{{QStringLiteral("records"), orders}});
  }

  void init() {
    if (m_stack) {
      // Assertions take first() or compare whole lists of names, so requests left over from an
      // earlier test would make them look at the wrong entry.
      m_stack->backend.clearJournal();
      // A fault armed by a test that stopped early would otherwise hit the first matching request
      // of the next one.
      m_stack->backend.clearFaults();
    }
    // Assigning a fresh value resets both flags to online and the counter to 0 while the object
    // keeps its address.
    m_connectivity = ScriptedConnectivity();
  }

  void reportRepositorySendsEachQueryToItsEndpoint() {
    ReportRepo repo(*m_stack->graphql, m_connectivity);
    // The range runs from seven days before the first seeded order up to now, so all three orders
    // lie inside it whatever the hour of the run.
    const ReportInput input{reportWall(QDateTime(m_day.addDays(-7), QTime(0, 0))),
                            reportWall(QDateTime::currentDateTime()), GroupBy::lastWeek};
    const QList<SalesOverviewModel> sales = await(repo.getSalesOverview(kPlainBranch, input));
    QCOMPARE(sales.size(), 3);
    (void)await(repo.getBillingOverview(kBillingBranch, input));
    (void)await(repo.getTurnoverInsight(kBillingBranch, QStringLiteral("2081-82"), input.fromDate, input.toDate));
    QCOMPARE(operationsSent(m_stack->backend, QStringLiteral("main")), QStringList{QStringLiteral("GetSalesOverview")});
    // Each read is awaited before the next is started, so the order of the names is certain here.
    // The state holder's test sorts the billing names instead.
    QCOMPARE(operationsSent(m_stack->backend, QStringLiteral("billing")),
             (QStringList{QStringLiteral("GetBillingOverview"), QStringLiteral("GetTurnoverInsight")}));
    const QJsonObject billing = m_stack->backend.journal(QStringLiteral("GetBillingOverview")).first().toObject();
    // The billing query carries the grouping as a variable of its own and in the billing spelling,
    // where lastWeek is WEEK. The main query carries it inside its input object, in the spelling
    // ReportInput::toJson() writes.
    QCOMPARE(billing[QStringLiteral("variables")][QStringLiteral("groupBy")].toString(), QStringLiteral("WEEK"));
    const QJsonObject main = m_stack->backend.journal(QStringLiteral("GetSalesOverview")).first().toObject();
    QCOMPARE(main[QStringLiteral("variables")][QStringLiteral("input")].toObject(), input.toJson());
  }

  void reportRepositoryOfflineSendsNothingAndSaysSo() {
    ReportRepo repo(*m_stack->graphql, m_connectivity);
    m_connectivity.known = false;
    // Setting known alone would not be enough: with fresh still true, the check would put known
    // back to true.
    m_connectivity.fresh = false;
    const ReportInput input{reportWall(QDateTime(m_day, QTime(0, 0))), reportWall(QDateTime::currentDateTime()),
                            GroupBy::lastWeek};
    // The failure comes back in the result and is not thrown: failed is set and value is an empty
    // list. Callers have to look at failed to tell this from a range without orders.
    const Fetched<QList<OrderOverviewModel>> offline = await(repo.fetchOrdersOverview(kPlainBranch, input));
    QVERIFY(offline.failed);
    QVERIFY(offline.value.isEmpty());
    // The last known state was offline, so the repository asked once more before giving up.
    // Exactly one check is expected for one fetch.
    QCOMPARE(m_connectivity.checks, 1);
    QVERIFY(operationsSent(m_stack->backend, QStringLiteral("main")).isEmpty());
    // Known online: no check, the request goes out.
    m_connectivity.known = true;
    const Fetched<QList<OrderOverviewModel>> online = await(repo.fetchOrdersOverview(kPlainBranch, input));
    QVERIFY(!online.failed);
    QCOMPARE(online.value.size(), 3);
    QCOMPARE(m_connectivity.checks, 1);
  }

  void reportBlocSortsAndTakesBilledSalesWhenTheBranchHasAProfile() {
    ReportRepo repo(*m_stack->graphql, m_connectivity);
    ReportBloc bloc(repo);
    // The callback captures this by reference, so setting it to true later changes the answer for
    // the second fetch without installing a new callback.
    bool insight = false;
    bloc.setInsightEnabled([&insight] { return insight; });
    QStringList states;
    // Keeps only the text before the first parenthesis: ReportState.success(...) is recorded as
    // ReportState.success, so the sequence can be compared without spelling out the data.
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc,
                     [&] { states.append(toString(bloc.state()).section(QLatin1Char('('), 0, 0)); });
    const ReportInput input{reportWall(QDateTime(m_day.addDays(-7), QTime(0, 0))),
                            reportWall(QDateTime::currentDateTime()), GroupBy::lastWeek};
    bloc.add(FetchReports{kPlainBranch, input, false});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ReportSuccess>(bloc.state()); }));
    // This refers into the state held by the bloc, so it may be used only until the next event is
    // added. The check after the second fetch calls state() again.
    const auto& report = std::get<ReportSuccess>(bloc.state());
    QStringList dates;
    for (const SalesOverviewModel& interval : report.salesOverview) {
      dates.append(interval.date);
    }
    // The server holds the days as third, first, second. Ascending dates here therefore do not
    // come from the order in which the orders were seeded.
    QCOMPARE(dates, (QStringList{m_day.toString(Qt::ISODate), m_day.addDays(1).toString(Qt::ISODate),
                                 m_day.addDays(2).toString(Qt::ISODate)}));
    QCOMPARE(report.ordersOverview.size(), 3);
    QVERIFY(!report.turnoverInsight && !report.loadFailed);
    // Compared without sorting, so this also fixes that the orders query reaches the server before
    // the sales query.
    QCOMPARE(operationsSent(m_stack->backend, QStringLiteral("main")),
             (QStringList{QStringLiteral("GetOrdersOverview"), QStringLiteral("GetSalesOverview")}));
    QVERIFY(operationsSent(m_stack->backend, QStringLiteral("billing")).isEmpty());

    // With a profile the sales come from billing; the flag on asks for the insight of this fiscal year.
    m_stack->backend.clearJournal();
    insight = true;
    bloc.add(FetchReports{kBillingBranch, input, true});
    // The success of the first fetch would satisfy a wait for ReportSuccess at once. Four recorded
    // states mean that loading and success have been published twice.
    QVERIFY(waitUntil([&] { return states.size() == 4; }));
    QCOMPARE(states,
             (QStringList{"ReportState.loading", "ReportState.success", "ReportState.loading", "ReportState.success"}));
    QCOMPARE(operationsSent(m_stack->backend, QStringLiteral("main")),
             QStringList{QStringLiteral("GetOrdersOverview")});
    QStringList billing = operationsSent(m_stack->backend, QStringLiteral("billing"));
    // The test does not rely on which of the two billing requests arrives first.
    billing.sort();
    QCOMPARE(billing, (QStringList{QStringLiteral("GetBillingOverview"), QStringLiteral("GetTurnoverInsight")}));
    const QJsonObject asked = m_stack->backend.journal(QStringLiteral("GetTurnoverInsight")).first().toObject();
    QCOMPARE(asked[QStringLiteral("variables")][QStringLiteral("fiscalYear")].toString(),
             TimeHelper::getCurrentNepaliFiscalYear());
    QVERIFY(std::get<ReportSuccess>(bloc.state()).turnoverInsight.has_value());
  }

  // A failed read is told apart from an empty range.
  void reportBlocMarksAReportWhoseDataCouldNotBeLoaded() {
    ReportRepo repo(*m_stack->graphql, m_connectivity);
    ReportBloc bloc(repo);
    bloc.setInsightEnabled([] { return false; });
    // Only the next sales query fails. The orders query is left alone and the insight is off, so
    // this shows that a single failed read is enough to mark the report.
    m_stack->backend.addFault(QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetSalesOverview")},
                                          {QStringLiteral("kind"), QStringLiteral("http500")},
                                          {QStringLiteral("failNext"), 1}});
    const ReportInput input{reportWall(QDateTime(m_day.addDays(-7), QTime(0, 0))),
                            reportWall(QDateTime::currentDateTime()), GroupBy::lastWeek};
    bloc.add(FetchReports{kPlainBranch, input, false});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ReportSuccess>(bloc.state()); }));
    // The bloc still ends in ReportSuccess, not in an error state; loadFailed is the only thing
    // that sets this report apart from one for a quiet period.
    QVERIFY(std::get<ReportSuccess>(bloc.state()).loadFailed);
    QVERIFY(std::get<ReportSuccess>(bloc.state()).salesOverview.isEmpty());
    // An empty range read without failure is not marked.
    const ReportInput empty{QStringLiteral("2001-01-01T00:00:00.000Z"), QStringLiteral("2001-01-01T10:00:00.000Z"),
                            GroupBy::today};
    bloc.add(FetchReports{kPlainBranch, empty, false});
    QVERIFY(waitUntil([&] {
      const auto* done = std::get_if<ReportSuccess>(&bloc.state());
      // The earlier report is a ReportSuccess too, so the type alone would end the wait too soon.
      // Comparing the input makes sure that the second answer is the one looked at.
      return done && done->input == empty;
    }));
    const auto& none = std::get<ReportSuccess>(bloc.state());
    QVERIFY(!none.loadFailed && !none.hasData());
  }

  void exportBlocAnnouncesEachOutcomeAndTreatsARefusalAsAFailure() {
    ExportBloc bloc(*m_stack->graphql);
    QStringList states;
    // Records the whole text of each state, so the comparisons below also cover the file name and
    // the error sentence.
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { states.append(toString(bloc.state())); });
    StartExport request;
    request.fileName = QStringLiteral("activity_log_bulk_export");
    request.reportType = ExportReportType::activityLog;
    request.branchId = kBillingBranch;
    request.fiscalYear = QStringLiteral("2081-82");
    request.email = QStringLiteral("owner@velto.test");
    bloc.add(request);
    // Every export publishes two states, the outcome and then the return to initial. Waiting for
    // both keeps the second from landing in the list after it is cleared for the next case.
    QVERIFY(waitUntil([&] { return states.size() == 2; }));
    QCOMPARE(states, (QStringList{"ExportState.success(fileName: activity_log_bulk_export)", "ExportState.initial()"}));
    const QJsonObject sent = m_stack->backend.journal(QStringLiteral("ExportReport")).first().toObject();
    QCOMPARE(sent[QStringLiteral("endpoint")].toString(), QStringLiteral("billing"));
    const QJsonObject sentInput = sent[QStringLiteral("variables")][QStringLiteral("input")].toObject();
    // The bloc makes the key itself, so the test cannot know it beforehand. It is taken from the
    // request, checked to be present, and put into the expected input so that all other fields can
    // be compared at once.
    const QString key = sentInput[QStringLiteral("idempotencyKey")].toString();
    QVERIFY(!key.isEmpty());
    QCOMPARE(sentInput, exportReportInput(request, key));

    // The mart has no billing profile: the server answers false and nothing will be e-mailed.
    states.clear();
    // The request itself goes through and is answered, yet the user must see an error: an answer
    // of false may not be announced as a success.
    StartExport refused = request;
    refused.reportType = ExportReportType::billList;
    refused.branchId = kPlainBranch;
    bloc.add(refused);
    QVERIFY(waitUntil([&] { return states.size() == 2; }));
    QCOMPARE(states,
             (QStringList{"ExportState.error(error: Export failed. Please try again.)", "ExportState.initial()"}));

    // A server sentence that is short and plain reaches the user.
    states.clear();
    // Starts again from the accepted request, so the address is the only difference and the error
    // can be due to nothing else.
    StartExport badAddress = request;
    badAddress.email = QStringLiteral("owner@velto");
    bloc.add(badAddress);
    QVERIFY(waitUntil([&] { return states.size() == 2; }));
    QCOMPARE(states.first(), QStringLiteral("ExportState.error(error: Enter a valid email)"));
  }

  // The export dialog's bulk export is sent for the branch selected when it is sent, with every
  // field the dialog gave; with no branch selected it is refused and nothing is sent.
  void bulkExportHandOverSendsForTheSelectedBranch() {
    BranchRepo branchRepo(*m_stack->graphql, *m_stack->storage);
    BranchBloc branches(branchRepo);
    ExportBloc exports(*m_stack->graphql);
    // Built once and called both before and after a branch is selected. The second call succeeds
    // with the same callable, so the selection has to be read at each call and not when the
    // hand-over is made.
    const std::function<void(const BulkExportRequest&)> handOver = bulkExportHandOver(branches, exports);
    BulkExportRequest request;
    request.fileName = QStringLiteral("sales_return_bulk_export");
    request.reportType = ExportReportType::billList;
    request.fiscalYear = QStringLiteral("2081-82");
    request.email = QStringLiteral("owner@velto.test");
    request.adjustmentType = QStringLiteral("CREDIT_NOTE");
    request.dateFrom = QStringLiteral("2025-07-17");
    request.dateTo = QStringLiteral("2025-07-20");
    QString refusal;
    // A refusal is thrown straight at the caller and does not go through the states of the export
    // bloc. If nothing is thrown, refusal is never filled and the comparison below fails.
    try {
      handOver(request);
    } catch (const AppException& error) {
      refusal = error.message();
    }
    QCOMPARE(refusal, QStringLiteral("No branch selected"));

    // Loading and selecting are each waited for. Calling handOver() before the selection has taken
    // effect would meet the same refusal as above.
    branches.add(FetchBranches{});
    QVERIFY(waitUntil([&] { return std::holds_alternative<BranchLoaded>(branches.state()); }));
    branches.add(SelectBranch{kBillingBranch});
    QVERIFY(waitUntil([&] { return branches.selectedBranchId() == kBillingBranch; }));
    handOver(request);
    QVERIFY(waitUntil([&] { return !m_stack->backend.journal(QStringLiteral("ExportReport")).isEmpty(); }));
    StartExport expected;
    expected.fileName = request.fileName;
    expected.reportType = request.reportType;
    // The request was given no branch; this is the one field that must come from the selection.
    // The others are copied one by one, so a field the hand-over forgets shows up as a difference.
    expected.branchId = kBillingBranch;
    expected.fiscalYear = request.fiscalYear;
    expected.email = request.email;
    expected.adjustmentType = request.adjustmentType;
    expected.dateFrom = request.dateFrom;
    expected.dateTo = request.dateTo;
    // Had the refused call sent anything, that request would stand first in the journal and be the
    // one examined here.
    const QJsonObject sent = m_stack->backend.journal(QStringLiteral("ExportReport")).first().toObject();
    const QJsonObject sentInput = sent[QStringLiteral("variables")][QStringLiteral("input")].toObject();
    QCOMPARE(sentInput, exportReportInput(expected, sentInput[QStringLiteral("idempotencyKey")].toString()));
  }

  // The export is queued and its answer lost: sending it again is the same export (one e-mail); an
  // export asked for again after an answer is a new one.
  void exportRetriedAfterALostAnswerIsQueuedOnce() {
    ExportBloc bloc(*m_stack->graphql);
    QStringList states;
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { states.append(toString(bloc.state())); });
    StartExport request;
    request.fileName = QStringLiteral("bill_list_bulk_export");
    request.reportType = ExportReportType::billList;
    request.branchId = kBillingBranch;
    request.fiscalYear = QStringLiteral("2081-82");
    request.email = QStringLiteral("owner@velto.test");
    const auto queued = [&] {
      const QJsonArray records =
          m_stack->backend.control("GET", QStringLiteral("/records/reportExports"))[QStringLiteral("records")]
              .toArray();
      int count = 0;
      for (const QJsonValue& record : records) {
        count += record[QStringLiteral("fiscalYear")] == QJsonValue(QStringLiteral("2081-82")) &&
                 record[QStringLiteral("reportType")] == QJsonValue(QStringLiteral("BILL_LIST"));
      }
      return count;
    };
    // The hand-over test before this one sends an export of the same year and type, so the counts
    // below are relative to this baseline and not to zero.
    const int before = queued();
    m_stack->backend.addFault(QJsonObject{{QStringLiteral("endpoint"), QStringLiteral("billing")},
                                          {QStringLiteral("operation"), QStringLiteral("ExportReport")},
                                          {QStringLiteral("kind"), QStringLiteral("commitThenDrop")},
                                          {QStringLiteral("failNext"), 1}});
    bloc.add(request);
    QVERIFY(waitUntil([&] { return states.size() == 2; }));
    QVERIFY2(states.first().startsWith(QStringLiteral("ExportState.error")), qPrintable(states.first()));
    QCOMPARE(queued(), before + 1);
    states.clear();
    StartExport again = request;
    // The name is not part of the input sent to the server, so a repeat under another name must
    // still count as the same export and reuse the key.
    again.fileName = QStringLiteral("bill_list_bulk_export (2)");  // a label only
    bloc.add(again);
    QVERIFY(waitUntil([&] { return states.size() == 2; }));
    QVERIFY2(states.first().startsWith(QStringLiteral("ExportState.success")), qPrintable(states.first()));
    QCOMPARE(queued(), before + 1);
    const QJsonArray sent = m_stack->backend.journal(QStringLiteral("ExportReport"));
    // Compares the last two requests, counted from the end of the journal: the one whose answer
    // was lost and its repeat. The equal key is what lets the server recognise the repeat, so the
    // key has to survive the error.
    QCOMPARE(sent.at(sent.size() -
                     1)[QStringLiteral("variables")][QStringLiteral("input")][QStringLiteral("idempotencyKey")],
             sent.at(sent.size() -
                     2)[QStringLiteral("variables")][QStringLiteral("input")][QStringLiteral("idempotencyKey")]);

    states.clear();
    // The very same request once more, this time after a success. The count must rise to before +
    // 2, so a key may not be kept once an answer has arrived.
    bloc.add(request);
    QVERIFY(waitUntil([&] { return states.size() == 2; }));
    QVERIFY2(states.first().startsWith(QStringLiteral("ExportState.success")), qPrintable(states.first()));
    QCOMPARE(queued(), before + 2);
  }

  void activityLogComesFromTheEndpointOfTheBranch() {
    test::FakeClock clock;
    // Opened before the repositories and the bloc are built. Locals are destroyed in reverse
    // order, so the bloc is gone before the scope and the clock are.
    test::FakeClock::Scope scope(clock);
    BranchBillingProfileRepo profiles(*m_stack->graphql);
    ActivityLogRepo repo(*m_stack->graphql, m_connectivity);
    ActivityLogBloc bloc(profiles, repo);
    // The entry has a numeric id, which the model must hand out as the text 42, and a fiscal year
    // that the export tests do not use.
    m_stack->backend.control(
        "POST", QStringLiteral("/records/activityLogs"),
        QJsonObject{{QStringLiteral("records"),
                     QJsonArray{QJsonObject{{QStringLiteral("entryId"), 42},
                                            {QStringLiteral("branchId"), kPlainBranch},
                                            {QStringLiteral("fiscalYear"), QStringLiteral("2070-71")},
                                            {QStringLiteral("action"), QStringLiteral("DEVICE_REGISTERED")},
                                            {QStringLiteral("createdAt"), QStringLiteral("2013-08-01T10:00:00Z")}}}}});
    // Runs one fetch to its end and returns false if it never started or never left loading.
    // Success and error both count as an end, so callers check the state themselves.
    const auto fetched = [&](qint64 branch, const QString& year) {
      bloc.add(FetchLogs{branch, year});
      // Loading has to be published before add() returns. Without this test, the wait below could
      // be satisfied by the result of the previous fetch.
      if (!std::holds_alternative<ActivityLogLoading>(bloc.state())) {
        return false;
      }
      // Both activity-log tests move the fake clock on by this much after each add() before they
      // look for a request or an answer.
      clock.advance(250ms);
      return waitUntil([&] { return !std::holds_alternative<ActivityLogLoading>(bloc.state()); });
    };
    QVERIFY(fetched(kPlainBranch, QStringLiteral("2070-71")));
    const auto* mart = std::get_if<ActivityLogSuccess>(&bloc.state());
    QVERIFY(mart);
    QCOMPARE(mart->logs.size(), 1);
    QCOMPARE(mart->logs.first().id, QStringLiteral("42"));
    // The event names just a branch and a year; the bloc finds the endpoint through the billing
    // profiles. The mart has no profile, so its log is read from main.
    QCOMPARE(m_stack->backend.journal(QStringLiteral("GetBranchActivityLog")).first()[QStringLiteral("endpoint")],
             QJsonValue(QStringLiteral("main")));

    // Without this, first() below would still find the mart's request.
    m_stack->backend.clearJournal();
    QVERIFY(fetched(kBillingBranch, QStringLiteral("2070-71")));
    QVERIFY(std::holds_alternative<ActivityLogSuccess>(bloc.state()));
    QCOMPARE(m_stack->backend.journal(QStringLiteral("GetBranchActivityLog")).first()[QStringLiteral("endpoint")],
             QJsonValue(QStringLiteral("billing")));

    // Offline: the holder's own sentence, whatever the cause.
    m_connectivity.known = false;
    m_connectivity.fresh = false;
    QVERIFY(fetched(kBillingBranch, QStringLiteral("2070-71")));
    // The expected text is built from the bloc's own constant, so rewording the sentence does not
    // break the test, while letting the cause through would.
    QCOMPARE(toString(bloc.state()), toString(ActivityLogState(ActivityLogError{ActivityLogBloc::kFetchFailed})));
  }

  void activityLogShowsOnlyTheNewestFetch() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    BranchBillingProfileRepo profiles(*m_stack->graphql);
    ActivityLogRepo repo(*m_stack->graphql, m_connectivity);
    ActivityLogBloc bloc(profiles, repo);
    // The first fetch's answer is held back until the second one has been answered.
    m_stack->backend.addFault(QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetBranchActivityLog")},
                                          {QStringLiteral("hold"), true},
                                          {QStringLiteral("failNext"), 1}});
    bloc.add(FetchLogs{kPlainBranch, QStringLiteral("2070-71")});
    clock.advance(250ms);
    // Waiting until the first request has arrived makes sure that it is the one held. Otherwise
    // the second fetch could overtake it and take the fault.
    QVERIFY(waitUntil([&] { return m_stack->backend.journal(QStringLiteral("GetBranchActivityLog")).size() == 1; }));
    // The test before this one stored an entry for 2070-71, while this year has none. An empty
    // list therefore means the second answer and a filled one the first, so the two tests need to
    // keep their order.
    bloc.add(FetchLogs{kPlainBranch, QStringLiteral("2069-70")});
    clock.advance(250ms);
    QVERIFY(waitUntil([&] { return std::holds_alternative<ActivityLogSuccess>(bloc.state()); }));
    QVERIFY(std::get<ActivityLogSuccess>(bloc.state()).logs.isEmpty());
    // A result of 1 proves that the first answer really was still outstanding when the second was
    // shown.
    QCOMPARE(m_stack->backend.releaseHeld(), 1);
    // Checks that something does not happen: the late answer gets up to 300 ms to appear and the
    // wait must run out. Should the state stop being a success meanwhile, std::get throws and the
    // test fails as well.
    QVERIFY(!waitUntil([&] { return !std::get<ActivityLogSuccess>(bloc.state()).logs.isEmpty(); }, 300ms));
  }

  // Ends the stack within the test run instead of leaving it to the destruction of the test
  // object.
  void cleanupTestCase() { m_stack.reset(); }
};

// The include that follows brings in the meta-object code, which a Q_OBJECT class defined in a
// .cpp file needs in that same file.
VELTO_TEST_CLASS(ReportDataTest);
#include "report_data_test.moc"
