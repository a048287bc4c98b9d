// Bill history and the tax schedule without a server: the schedule row's JSON, the repository's
// selection set, the cells the table shows, the history screen's texts and filters, and the two state
// holders' paging, failures and overtaken answers.
#include "blocs/bill_history_bloc/bill_history_bloc.h"
#include "blocs/schedule_bloc/schedule_bloc.h"
#include "core/json/json_fields.h"
#include "models/schedule_row_model/schedule_row_model.h"
#include "repositories/schedule_repo/schedule_repo.h"
#include "screens/bill_history/bill_history_screen.h"
#include "screens/bill_history/bill_summary_card.h"
#include "screens/finance_screen/materialized_view_screen.h"
#include "support/await.h"
#include "support/checkout_fakes.h"
#include "support/server_failure.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// Text that does not parse, or whose top level is not an object, comes back as an empty object, so
// a slip in a literal shows up as missing keys, not as a parse error.
QJsonObject historyJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// The order id follows from the bill id, so bill 7 belongs to order 507. The customer name is left
// unset, and the card test relies on that for its card without a customer.
BillSummaryModel historyRow(qint64 id, double total = 100) {
  BillSummaryModel row;
  row.id = id;
  row.orderId = 500 + id;
  row.branchId = 1;
  row.billType = QStringLiteral("vat");
  row.category = QStringLiteral("abbreviated");
  row.grandTotal = total;
  row.status = QStringLiteral("issued");
  row.fiscalYear = QStringLiteral("2083-84");
  row.createdAt = QStringLiteral("2026-12-14T06:00:00.000Z");
  return row;
}

// Ids run on from the first: historyPage(50, 5) holds bills 50 to 54. Tests give each page its own
// start, so a bill's id tells which answer is on show.
QList<BillSummaryModel> historyPage(qint64 first, int count) {
  QList<BillSummaryModel> rows;
  for (int i = 0; i < count; ++i) {
    rows << historyRow(first + i);
  }
  return rows;
}

// Pages of bills the test hands out; each call may wait behind its own gate.
class PagedBillingRepo : public BillingRepo {
 public:
  explicit PagedBillingRepo(GraphQLService& graphql) : BillingRepo(graphql) {}

  // Tests fill this by position, so the order of the fields matters. The failure's class comes
  // last with a default, which lets most pages be written with three values.
  struct Page {
    QList<BillSummaryModel> rows;
    std::optional<QString> failure;
    // Not owned: the gate is a local of the test and must outlive the call waiting on it. Null
    // means the answer comes without a wait.
    Gate* gate = nullptr;
    // The kind and code the failure carries; none: those the server's error gives it.
    std::optional<ErrorClass> failureClass = std::nullopt;
  };
  // Each call takes one page from the front, so pages pair with requests by the order of the
  // calls, whatever filter or page number was asked for.
  std::deque<Page> pages;
  // Filled before any wait, so its size shows that a request has gone out even while its answer is
  // still held.
  QList<GetBillsInput> asked;

  QCoro::Task<QList<BillSummaryModel>> getBills(qint64, GetBillsInput filter) override {
    asked << filter;
    // The page is copied out and removed before the wait, so a later call takes the next one and
    // can finish first. With nothing queued the call fails with "no answer set", which
    // historyPaging uses for its retry.
    Page page = pages.empty() ? Page{{}, QStringLiteral("no answer set"), nullptr} : pages.front();
    if (!pages.empty()) {
      pages.pop_front();
    }
    // The gate comes before the failure checks, so a failure can be held back just as rows can.
    if (page.gate) {
      co_await passGate(*page.gate);
    }
    // Must stand before the general check below, which would otherwise throw first and lose the
    // kind and code chosen by the test.
    if (page.failure && page.failureClass) {
      throw AppException(*page.failure, *page.failureClass);
    }
    if (page.failure) {
      throw test::serverFailure(*page.failure);
    }
    co_return page.rows;
  }
};

// Rows of a fiscal year the test hands out, each call behind its own gate.
class GatedScheduleRepo : public ScheduleRepo {
 public:
  explicit GatedScheduleRepo(GraphQLService& graphql) : ScheduleRepo(graphql) {}
  // Filled by position, like the pages of bills, with a gate that the test owns.
  struct Answer {
    QList<ScheduleRowModel> rows;
    std::optional<QString> failure;
    Gate* gate = nullptr;
  };
  // A test must queue an answer before each fetch, since getSchedule takes the front one without a
  // fallback. The shrinking size also tells a test that a call has begun.
  std::deque<Answer> answers;

  // The branch and the fiscal year are ignored: answers go out in the order they were queued, so
  // the test must queue them in the order of its fetches.
  QCoro::Task<QList<ScheduleRowModel>> getSchedule(qint64, QString) override {
    Answer answer = answers.front();
    answers.pop_front();
    if (answer.gate) {
      co_await passGate(*answer.gate);
    }
    if (answer.failure) {
      throw test::serverFailure(*answer.failure);
    }
    co_return answer.rows;
  }
};

ScheduleRowModel scheduleRow(const QString& fiscalYear, const QString& billNo) {
  ScheduleRowModel row;
  row.fiscalYear = fiscalYear;
  row.billNo = billNo;
  return row;
}

// The order of the members matters: the base class brings the service the repository is built on,
// and the bloc is built on that repository.
struct HistoryScene : RepoBase {
  PagedBillingRepo repo{graphql};
  BillHistoryBloc bloc{repo};
  QList<BillHistoryState> seen;

  HistoryScene() {
    // Keeps a copy of the state at each signal, so a test can look at a passing one, such as
    // loading, after the bloc has moved on.
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this] { seen << bloc.state(); });
  }
  // Sends the fetch and waits until its answer is in (events are handled after add() returns).
  bool fetch(GetBillsInput input, bool more = false) {
    // Counted before the event is sent. The state left by the previous fetch is usually not
    // loading either, so without the count the wait could end before the new request had even
    // started.
    const qsizetype asked = repo.asked.size();
    bloc.add(FetchBills{1, std::move(input), more});
    // False if the answer does not come in time. A load-more that sends no request can't go
    // through here, because the count would never grow.
    return waitUntil(
        [&] { return repo.asked.size() > asked && !std::holds_alternative<BillHistoryLoading>(bloc.state()); });
  }
};

// Built from the screen's own first input without filters, so it carries the screen's page size of
// 20. Only the page number is replaced.
GetBillsInput historyPageInput(qint64 page) {
  GetBillsInput input = BillHistoryScreen::firstPageInput(std::nullopt, std::nullopt, std::nullopt);
  input.page = page;
  return input;
}

}  // namespace

// Each slot builds its own repository and bloc, so no state passes between tests. A slot ending in
// _data feeds the slot of the same name, which runs once per row.
class HistoryRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void scheduleRowReadsAndWrites() {
    const ScheduleRowModel row = ScheduleRowModel::fromJson(historyJson(R"({
      "serialNo": 3, "fiscalYear": "2081-82", "billNo": "VR-001-2081-82-00003", "billDate": "2024-07-16",
      "amount": 500, "discount": null, "taxableAmount": 450.5, "isBillActive": true, "enteredById": 12.9,
      "printedById": -2.5, "reprintCount": 0, "printedTime": "2024-07-16T09:05:00Z"})"));
    QCOMPARE(row.serialNo, std::optional<qint64>(3));
    QCOMPARE(row.enteredById, std::optional<qint64>(12));  // cut toward zero
    // Shows that the cut is not a rounding down: -2.5 becomes -2, where a floor would give -3.
    QCOMPARE(row.printedById, std::optional<qint64>(-2));
    QCOMPARE(row.amount, std::optional<double>(500));
    // The discount is an explicit null while the other two keys are missing; both forms read as no
    // value.
    QVERIFY(!row.discount && !row.customerPan && !row.isBillPrinted);
    // All 36 keys written, absent ones as null; read back the same.
    const QJsonObject written = row.toJson();
    QCOMPARE(written.size(), 36);
    QVERIFY(written.value(QStringLiteral("cancelledAt")).isNull());
    // The cut value is what gets written, so the round trip gives back the same row but not the
    // original 12.9.
    QCOMPARE(written.value(QStringLiteral("enteredById")).toInteger(), 12);
    QCOMPARE(ScheduleRowModel::fromJson(written), row);
    // Equal rows must hash alike, or hashed containers would treat them as different.
    QCOMPARE(qHash(ScheduleRowModel::fromJson(written)), qHash(row));
    QVERIFY(row.toString().startsWith(QStringLiteral("ScheduleRowModel(serialNo: 3, fiscalYear: 2081-82")));
    // The query asks for the 36 keys in the record's order.
    static const QRegularExpression braces(QStringLiteral("\\{([^{}]*)\\}"));
    // The pattern matches the first pair of braces with no braces inside, which is the innermost
    // selection. Simplifying turns line breaks and indents into single spaces, so the text can be
    // compared and split into names.
    const QString selection = braces.match(ScheduleRepo::kGetScheduleDocument).captured(1).simplified();
    QCOMPARE(selection, ScheduleRowModel::selectionSet());
    QCOMPARE(selection.split(QLatin1Char(' ')).size(), 36);
  }

  void scheduleRowRefuses_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("fiscal year null") << R"({"fiscalYear": null})";
    // The fiscal year is the one key here that may not be absent; the other fields read as empty
    // when missing.
    QTest::newRow("fiscal year missing") << R"({"billNo": "1"})";
    QTest::newRow("fiscal year a number") << R"({"fiscalYear": 2081})";
    // From here on the fiscal year is valid, so the refusal can only come from the second key. A
    // wrong type is refused, not read as absent.
    QTest::newRow("amount a string") << R"({"fiscalYear": "2081-82", "amount": "500"})";
    QTest::newRow("flag a number") << R"({"fiscalYear": "2081-82", "isBillActive": 1})";
    // 1e300 is a valid JSON number but far above the largest 64-bit integer, about 9.2e18, so it
    // can't be cut to an id as 12.9 can.
    QTest::newRow("id beyond 64 bits") << R"({"fiscalYear": "2081-82", "enteredById": 1e300})";
    QTest::newRow("text a number") << R"({"fiscalYear": "2081-82", "customerPan": 301234567})";
  }
  void scheduleRowRefuses() {
    QFETCH(QString, json);
    // The local variable json does not hide the namespace here, because a name before :: is looked
    // up among namespaces and types only.
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, ScheduleRowModel::fromJson(historyJson(json.toUtf8().constData())));
  }

  void scheduleCells() {
    ScheduleRowModel row = ScheduleRowModel::fromJson(historyJson(R"({"fiscalYear": "2081-82", "amount": 500,
      "taxAmount": 1234.5, "enteredById": 12.9, "printedTime": "2024-07-16T09:05:00Z", "billDate": "2024-07-16"})"));
    // Cells and column titles are parallel lists: a cell's place is its only link to its title, so
    // both must change together.
    const QStringList cells = MaterializedViewScreen::cellTexts(row);
    QCOMPARE(cells.size(), MaterializedViewScreen::columnTitles().size());
    QCOMPARE(cells.size(), 22);
    // Looks a cell up by its title, so the checks survive a change of column order. The title must
    // match exactly, since an unknown one gives index -1.
    const auto at = [&cells](const char* title) {
      return cells.at(MaterializedViewScreen::columnTitles().indexOf(QString::fromLatin1(title)));
    };
    QCOMPARE(at("Amount"), QStringLiteral("500.00"));
    QCOMPARE(at("Tax Amount"), QStringLiteral("1234.50"));
    // An absent value shows differently by column: "-" for money, nothing for a text or an id, and
    // "No" for a flag.
    QCOMPARE(at("Discount"), QStringLiteral("-"));
    QCOMPARE(at("Customer PAN"), QString());
    QCOMPARE(at("Is Bill Active"), QStringLiteral("No"));
    QCOMPARE(at("Entered By ID"), QStringLiteral("12"));
    QCOMPARE(at("Printed By ID"), QString());
    // The bill date is shown as sent, with no shift of zone. The printed time is a moment and does
    // shift: 09:05 UTC plus 5:45 is 14:50.
    QCOMPARE(at("Bill Date"), QStringLiteral("2024-07-16"));
    // Kathmandu is UTC+5:45 (the tests' zone).
    QCOMPARE(at("Printed Time"), QStringLiteral("Jul 16, 2024 2:50 PM"));
    // Text that is not a date is shown as it came, while empty and absent both become "-".
    QCOMPARE(MaterializedViewScreen::formatDateTime(QStringLiteral("yesterday")), QStringLiteral("yesterday"));
    QCOMPARE(MaterializedViewScreen::formatDateTime(QString()), QStringLiteral("-"));
    QCOMPARE(MaterializedViewScreen::formatDateTime(std::nullopt), QStringLiteral("-"));
    // Goes through all the columns, so one wrongly marked as numeric fails as surely as a money
    // column left out. Ids hold numbers but do not count as numeric here.
    for (int c = 0; c < 22; ++c) {
      const bool money =
          QStringList{"Amount", "Discount", "Taxable Amount", "Tax Amount", "Total Amount", "VAT Refund"}.contains(
              MaterializedViewScreen::columnTitles().at(c));
      QCOMPARE(MaterializedViewScreen::isNumericColumn(c), money);
    }
  }

  // The sentence shown for a failed first page follows the failure's kind and code, whatever its
  // text says.
  void historyTexts_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    const QString invalid = QStringLiteral(
        "The server returned an invalid response. This might be a temporary issue with the endpoint. Please try "
        "again later.");
    const QString offline =
        QStringLiteral("Unable to connect to the server. Please check your internet connection and try again.");
    // The values must be streamed in the order and with the types of the columns above, so the
    // kind goes in as an int and historyTexts casts it back.
    const auto row = [](const char* name, const char* message, ErrorKind kind, const char* code, const QString& shown) {
      QTest::newRow(name) << QString::fromUtf8(message) << static_cast<int>(kind) << QString::fromUtf8(code) << shown;
    };
    // The message speaks of the network on purpose: the kind and code win over it, and the
    // sentence about an invalid response is shown.
    row("bad gateway", "Network error: Please check your connection.", ErrorKind::Server, "502", invalid);
    row("no endpoint", "Bills could not be loaded", ErrorKind::Server, "404", invalid);
    // The kind alone is enough here, even though the code is that of a successful request.
    row("unreadable answer", "Bills could not be loaded", ErrorKind::Response, "200", invalid);
    row("refused", "Network error: Please check your connection.", ErrorKind::Network, "socket", offline);
    row("host lookup", "Network error: Please check your connection.", ErrorKind::Network, "lookup", offline);
    // Text alone decides nothing.
    row("502 in a server's words", "HTTP 502 Bad Gateway", ErrorKind::Server, "INTERNAL", "HTTP 502 Bad Gateway");
    row("refusal in words only", "Connection refused", ErrorKind::Unknown, "", "Connection refused");
    // Only some server codes get the fixed sentence: 502 and 404 do, while 500 lets the server's
    // own text through.
    row("other server status", "Bills are resting", ErrorKind::Server, "500", "Bills are resting");
    row("timed out", "The request timed out", ErrorKind::Timeout, "", "The request timed out");
  }
  void historyTexts() {
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    HistoryScene scene;
    // The class is given, so the repository throws exactly this kind and code instead of those a
    // server error would bring.
    scene.repo.pages.push_back({{}, message, nullptr, ErrorClass{static_cast<ErrorKind>(kind), code}});
    QVERIFY(scene.fetch(historyPageInput(1)));
    const auto* failed = std::get_if<BillHistoryError>(&scene.bloc.state());
    QVERIFY(failed);
    QCOMPARE(BillHistoryScreen::formatErrorMessage(*failed), shown);
  }

  void historyFiltersAndCards() {
    // No range: "Recent Bills", page 1 of 20 with nothing else.
    QCOMPARE(BillHistoryScreen::dateFieldText(std::nullopt, std::nullopt), BillHistoryScreen::kRecentBills);
    GetBillsInput first = BillHistoryScreen::firstPageInput(std::nullopt, std::nullopt, std::nullopt);
    // Filters that are not set are left out of the JSON altogether, not written as null.
    QCOMPARE(first.toJson(), historyJson(R"({"page": 1, "perPage": 20})"));
    // The 5th to the 20th, the local days whatever the hour.
    const QDateTime start(QDate(2026, 3, 5), QTime(0, 0));
    // The days must come from local time. Midnight on March 5 in Kathmandu is 18:15 UTC on March
    // 4, so a change to UTC would ask for one day too many.
    const QDateTime end(QDate(2026, 3, 20), QTime(23, 59, 59, 999));
    QCOMPARE(BillHistoryScreen::dateFieldText(start, end), QStringLiteral("Mar 5 - Mar 20"));
    first = BillHistoryScreen::firstPageInput(start, end, QStringLiteral("issued"));
    QCOMPARE(first.toJson(), historyJson(R"({"fromDate": "2026-03-05", "toDate": "2026-03-20", "status": "issued",
                                             "page": 1, "perPage": 20})"));
    QCOMPARE(BillHistoryScreen::statusItems().size(), 4);
    QCOMPARE(BillHistoryScreen::statusItems().at(3).second, std::optional<QString>("cancelled"));

    // 06:00 UTC plus 5:45 is 11:45 in the morning. Text that can't be read as a time is shown
    // unchanged.
    QCOMPARE(BillSummaryCard::createdText(QStringLiteral("2026-12-14T06:00:00.000Z")),
             QStringLiteral("Dec 14, 2026 11:45 AM"));
    QCOMPARE(BillSummaryCard::createdText(QStringLiteral("last Tuesday")), QStringLiteral("last Tuesday"));
    QCOMPARE(BillSummaryCard::totalText(1234.5), QStringLiteral("Rs. 1234.50"));
    // The status is matched whatever its case, and an unknown one falls back to the muted colour.
    QCOMPARE(BillSummaryCard::statusColour(QStringLiteral("ISSUED")), AppTheme::success);
    QCOMPARE(BillSummaryCard::statusColour(QStringLiteral("Draft")), AppTheme::warning);
    QCOMPARE(BillSummaryCard::statusColour(QStringLiteral("cancelled")), AppTheme::error);
    QCOMPARE(BillSummaryCard::statusColour(QStringLiteral("void")), AppTheme::mutedText);
    // No customer: no divider and no bill type.
    BillSummaryModel row = historyRow(7);
    BillSummaryCard plain(row);
    QVERIFY(!plain.findChild<QWidget*>(QStringLiteral("bill_card_divider")));
    QVERIFY(!plain.findChild<QWidget*>(QStringLiteral("bill_card_type")));
    // The name is the only change from the card before, so the divider and the bill type must come
    // from it.
    row.customerName = QStringLiteral("Hari Traders");
    BillSummaryCard named(row);
    QVERIFY(named.findChild<QWidget*>(QStringLiteral("bill_card_divider")));
    QVERIFY(named.accessibleName().contains(QStringLiteral("Hari Traders, VAT, Total Amount Rs. 100.00")));
  }

  // The steps share one scene: each starts from the state the last one left, and the count of
  // requests runs on through the whole test.
  void historyPaging() {
    HistoryScene scene;
    // A full first page expects more; a page of 0 ends it and keeps the rows.
    scene.repo.pages.push_back({historyPage(1, 20), std::nullopt, nullptr});
    QVERIFY(scene.fetch(historyPageInput(1)));
    auto* success = std::get_if<BillHistorySuccess>(&scene.bloc.state());
    QVERIFY(success && !success->hasReachedMax && success->bills.size() == 20);
    scene.repo.pages.push_back({{}, std::nullopt, nullptr});
    QVERIFY(scene.fetch(historyPageInput(2), true));
    // Fetched anew after the load, because the earlier pointer refers to a state that has since
    // been replaced.
    success = std::get_if<BillHistorySuccess>(&scene.bloc.state());
    QVERIFY(success && success->hasReachedMax);
    QCOMPARE(success->bills.size(), 20);
    QCOMPARE(success->input.page, std::optional<qint64>(2));
    // At the end, a load-more sends nothing and changes nothing.
    const BillHistoryState ended = scene.bloc.state();
    // Sent directly, since fetch() would wait for a request that must not come. The short pause
    // gives a wrong one time to show up.
    scene.bloc.add(FetchBills{1, historyPageInput(3), true});
    QTest::qWait(20);
    QCOMPARE(scene.repo.asked.size(), 2);
    QVERIFY(scene.bloc.state() == ended);
    // A first page of 7 ends at once; a failed load-more keeps the rows, a retry starts empty.
    scene.repo.pages.push_back({historyPage(100, 7), std::nullopt, nullptr});
    // A fetch that is not a load-more goes out even after the end was reached, and replaces the
    // rows. Seven is fewer than the 20 asked for, so no further page is expected.
    QVERIFY(scene.fetch(historyPageInput(1)));
    QVERIFY(std::get<BillHistorySuccess>(scene.bloc.state()).hasReachedMax);
    scene.repo.pages.push_back({historyPage(200, 20), std::nullopt, nullptr});
    QVERIFY(scene.fetch(historyPageInput(1)));
    scene.repo.pages.push_back({{}, QStringLiteral("Network down"), nullptr});
    QVERIFY(scene.fetch(historyPageInput(2), true));
    const auto* failed = std::get_if<BillHistoryError>(&scene.bloc.state());
    QVERIFY(failed);
    // These are bills 200 to 219 from the page before, carried over into the error state.
    QCOMPARE(failed->currentBills.size(), 20);
    QCOMPARE(failed->message, QStringLiteral("Network down"));
    QVERIFY(!failed->branchNotFound);
    scene.seen.clear();
    // No page is queued, so this retry fails too. What counts is the loading state before it,
    // which must not carry the 20 rows the error still held.
    QVERIFY(scene.fetch(historyPageInput(1)));
    QVERIFY(std::holds_alternative<BillHistoryError>(scene.bloc.state()));
    QVERIFY(std::get<BillHistoryLoading>(scene.seen.first()).currentBills.isEmpty());
    // A failure naming the missing branch in any case; the fallback sentence for a technical one.
    scene.repo.pages.push_back({{}, QStringLiteral("Billing Branch NOT FOUND"), nullptr});
    QVERIFY(scene.fetch(historyPageInput(1)));
    QVERIFY(std::get<BillHistoryError>(scene.bloc.state()).branchNotFound);
    scene.bloc.add(ClearBillHistory{});
    QVERIFY(waitUntil([&] { return std::holds_alternative<BillHistoryInitial>(scene.bloc.state()); }));
    QCOMPARE(toString(scene.bloc.state()), QStringLiteral("BillHistoryState.initial()"));
  }

  // An answer to an earlier filter that arrives after the answer to the newest one changes nothing;
  // so does one that arrives after the history was cleared.
  void overtakenHistoryAnswersAreDropped() {
    HistoryScene scene;
    Gate slow;
    slow.closed = true;
    GetBillsInput cancelled = historyPageInput(1);
    cancelled.status = QStringLiteral("cancelled");
    // The first request gets bills 1 to 3 behind the closed gate, and the second gets bills 50 to
    // 54 at once.
    scene.repo.pages.push_back({historyPage(1, 3), std::nullopt, &slow});
    scene.repo.pages.push_back({historyPage(50, 5), std::nullopt, nullptr});
    scene.bloc.add(FetchBills{1, cancelled, false});
    // The first request must have taken its held page before the second goes out, or the two
    // answers could change places.
    QVERIFY(waitUntil([&] { return scene.repo.asked.size() == 1; }));
    QVERIFY(scene.fetch(historyPageInput(1)));
    slow.open();
    // A dropped answer leaves no signal to wait for, so the test pauses and then checks that
    // nothing changed.
    QTest::qWait(20);
    const auto* shown = std::get_if<BillHistorySuccess>(&scene.bloc.state());
    QVERIFY2(shown, qPrintable(toString(scene.bloc.state())));
    // Both the filter and the rows are checked: bill 1 here would mean that the late answer had
    // won.
    QCOMPARE(shown->input, historyPageInput(1));
    QCOMPARE(shown->bills.first().id, 50);

    Gate late;
    late.closed = true;
    scene.repo.pages.push_back({historyPage(9, 1), std::nullopt, &late});
    scene.bloc.add(FetchBills{1, historyPageInput(1), false});
    // Two requests came before, so a third entry means this one is now waiting at its gate when
    // the history is cleared.
    QVERIFY(waitUntil([&] { return scene.repo.asked.size() == 3; }));
    scene.bloc.add(ClearBillHistory{});
    QVERIFY(waitUntil([&] { return std::holds_alternative<BillHistoryInitial>(scene.bloc.state()); }));
    late.open();
    QTest::qWait(20);
    QVERIFY(std::holds_alternative<BillHistoryInitial>(scene.bloc.state()));
  }

  void scheduleStates() {
    RepoBase base;
    GatedScheduleRepo repo(base.graphql);
    ScheduleBloc bloc(repo);
    QList<ScheduleState> seen;
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { seen << bloc.state(); });
    // The slow answer for the year left behind never replaces the year asked for last.
    Gate slow;
    slow.closed = true;
    repo.answers.push_back({{scheduleRow("2082-83", "A-1")}, std::nullopt, &slow});
    repo.answers.push_back({{scheduleRow("2081-82", "B-1"), scheduleRow("2081-82", "B-2")}, std::nullopt, nullptr});
    bloc.add(FetchSchedule{QStringLiteral("SCHEDULE_5"), 1, QStringLiteral("2082-83")});
    // One answer left of two means the first fetch has taken the held one, so the second fetch is
    // sure to get the rows of its own year.
    QVERIFY(waitUntil([&] { return repo.answers.size() == 1; }));
    bloc.add(FetchSchedule{QStringLiteral("SCHEDULE_5"), 1, QStringLiteral("2081-82")});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ScheduleSuccess>(bloc.state()); }));
    slow.open();
    QTest::qWait(20);
    // Two rows are the newer year's; the held answer has only one.
    QCOMPARE(std::get<ScheduleSuccess>(bloc.state()).schedules.size(), 2);
    QCOMPARE(seen.size(), 2);  // loading once, then the newest rows
    // Failures: the client's plain sentence, the fallback for a technical one, the missing branch.
    const auto failWith = [&](const QString& failure) {
      // Waits for any error state, so the bloc must not be in one already, or the wait would end
      // on the old failure.
      repo.answers.push_back({{}, failure, nullptr});
      bloc.add(FetchSchedule{QStringLiteral("SCHEDULE_5"), 1, QStringLiteral("2081-82")});
      return waitUntil([&] { return std::holds_alternative<ScheduleError>(bloc.state()); });
    };
    QVERIFY(failWith(QStringLiteral("type error at ScheduleRowModel.amount: expected a number, got a string")));
    // The raw message names a model's field, so the fixed sentence takes its place.
    QVERIFY(std::get<ScheduleError>(bloc.state()) == (ScheduleError{ScheduleBloc::kFetchFailed, false}));
    // An empty schedule is still a success. It takes the bloc out of the error state, so that the
    // next failWith waits for its own failure.
    repo.answers.push_back({{}, std::nullopt, nullptr});
    bloc.add(FetchSchedule{QStringLiteral("SCHEDULE_5"), 1, QStringLiteral("2081-82")});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ScheduleSuccess>(bloc.state()); }));
    QVERIFY(failWith(QStringLiteral("Billing branch Not Found")));
    QVERIFY(std::get<ScheduleError>(bloc.state()).branchNotFound);
  }
};

VELTO_TEST_CLASS(HistoryRecordsTest);
#include "history_records_test.moc"
