// The finance registers without a server: the credit note input's wire form, the rules of the credit
// note form, the register lists' state holders (only the newest answer counts) and the register's
// texts.
#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"
#include "blocs/sales_return_bloc/sales_return_bloc.h"
#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/money.h"
#include "models/bill_model/sales_return_input.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/sales_return_repo/sales_return_repo.h"
#include "screens/finance_screen/register_tab.h"
#include "screens/finance_screen/register_table.h"
#include "screens/finance_screen/sales_return_form.h"
#include "support/await.h"
#include "support/core_fixtures.h"
#include "support/server_failure.h"
#include "support/test_registry.h"

#include <qcoro/qcorosignal.h>
#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace velto;
using namespace velto::test;
namespace form = velto::sales_return_form;

namespace {

// One held answer of a fake list call: released by the test, in any order.
class HeldAnswer : public QObject {
  Q_OBJECT
 public:
  // Rows and failure are read only after release, so a test may fill them in at any time between
  // the call and `release()`.
  QList<BillSummaryModel> rows;
  std::optional<QString> failure;
  // Remembers a release that comes before anyone waits. A signal is not kept for later listeners,
  // so a wait begun after `done` without this flag would not end.
  bool released = false;
  void release() {
    released = true;
    Q_EMIT done();
  }
 Q_SIGNALS:
  void done();
};

// The shared pointer is taken by value, so the coroutine's frame keeps the answer alive while it
// is suspended, whatever becomes of the list that also holds it.
QCoro::Task<QList<BillSummaryModel>> financeHeldRows(std::shared_ptr<HeldAnswer> answer) {
  if (!answer->released) {
    co_await qCoro(answer.get(), &HeldAnswer::done);
  }
  // A failure wins over rows: if it is set, the awaiting caller gets an exception and the rows are
  // not returned.
  if (answer->failure) {
    throw test::serverFailure(*answer->failure);
  }
  co_return answer->rows;
}

// Both lists grow by one entry per call, so index n in `seen` and in `answers` means the same
// call, counted from 0. Tests use that index to answer calls out of order.
struct FinanceCalls {
  QList<std::pair<qint64, GetBillsInput>> seen;
  QList<std::shared_ptr<HeldAnswer>> answers;
  // The answer is stored before the task is made, so once `answers` has grown to the expected size
  // the test can fill in and release that entry.
  QCoro::Task<QList<BillSummaryModel>> next(qint64 branchId, GetBillsInput input) {
    seen.append({branchId, input});
    answers.append(std::make_shared<HeldAnswer>());
    return financeHeldRows(answers.last());
  }
};

// Overrides the one list call the state holder under test makes, so no request leaves the process.
// The GraphQL service is there only because the base constructor asks for it.
class FakeInvoiceRepo : public BillingRepo {
 public:
  explicit FakeInvoiceRepo(GraphQLService& graphql) : BillingRepo(graphql) {}
  QCoro::Task<QList<BillSummaryModel>> getBills(qint64 branchId, GetBillsInput filter) override {
    return calls.next(branchId, filter);
  }
  FinanceCalls calls;
};

// The credit notes' counterpart: it differs only in the method it overrides, and records into the
// same struct, so both list tests steer their answers alike.
class FakeReturnRepo : public SalesReturnRepo {
 public:
  explicit FakeReturnRepo(GraphQLService& graphql) : SalesReturnRepo(graphql) {}
  QCoro::Task<QList<BillSummaryModel>> getSalesReturns(qint64 branchId, GetBillsInput input) override {
    return calls.next(branchId, input);
  }
  FinanceCalls calls;
};

// Fields not set here keep their defaults. The tests compare whole states, so two rows made with
// the same arguments must be equal.
BillSummaryModel financeRow(qint64 id, double total, const QString& status = QStringLiteral("issued")) {
  BillSummaryModel row;
  row.id = id;
  row.grandTotal = total;
  row.status = status;
  return row;
}

// Both ends are the same day, which is how a one-day range is written; `registerTexts` checks that
// `filterOf` gives this same form.
GetBillsInput financeDay(const QString& day) {
  GetBillsInput input;
  input.fromDate = day;
  input.toDate = day;
  return input;
}

}  // namespace

// The class has no fields: each test builds what it needs, so the tests do not depend on their
// order. Qt Test runs a slot once for each row of the slot with the same name plus `_data`.
class FinanceLogicTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Every key travels, absent ones as null; the lines keep their order; no lines is an empty array.
  void creditNoteInputWireForm() {
    CreateSalesReturnInput input;
    input.billId = 12;
    input.reason = QStringLiteral("Cold");
    input.lines = {SalesReturnLineInput{std::nullopt, 2, QStringLiteral("Momo"), 120.5},
                   SalesReturnLineInput{std::nullopt, 1, QStringLiteral("Tea"), 45}};
    input.idempotencyKey = QStringLiteral("k-1");
    const QJsonObject json = input.toJson();
    // `QJsonObject::keys()` returns the keys sorted, so this list is alphabetical and says nothing
    // about the order in which `toJson` inserts them. A new field must be added at its sorted
    // place.
    QCOMPARE(json.keys(), (QStringList{"billId", "branchId", "discountAmount", "discountRate", "idempotencyKey",
                                       "lines", "reason", "remarks"}));
    // A missing key would read as undefined, for which `isNull()` is false. These checks therefore
    // fail if an absent value is left out instead of being sent as null.
    QVERIFY(json["discountAmount"].isNull());
    QVERIFY(json["discountRate"].isNull());
    QVERIFY(json["remarks"].isNull());
    QCOMPARE(json["idempotencyKey"].toString(), QStringLiteral("k-1"));
    const QJsonArray lines = json["lines"].toArray();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).toObject().keys(), (QStringList{"lineId", "productName", "returnQty", "unitPrice"}));
    QVERIFY(lines.at(0)["lineId"].isNull());
    QCOMPARE(lines.at(1)["productName"].toString(), QStringLiteral("Tea"));
    // The round trip covers what the single checks above leave out, such as the quantities and
    // prices, and shows that null reads back as an absent value.
    QCOMPARE(CreateSalesReturnInput::fromJson(json), input);
    input.lines.clear();
    QCOMPARE(input.toJson()["lines"], QJsonValue(QJsonArray()));
  }

  void typedNumbers_data() {
    QTest::addColumn<QString>("text");
    // An accepted bill ID or quantity is above 0 and an accepted amount is at least 0, so -1
    // cannot be mistaken for a value that was read.
    QTest::addColumn<qint64>("billId");  // -1: refused
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<double>("amount");  // -1: refused
    QTest::newRow("whole") << "12" << qint64(12) << qint64(12) << 12.0;
    QTest::newRow("blanks around") << " 7 " << qint64(7) << qint64(7) << 7.0;
    // Zero is where the rules part: no bill has it as an ID and nothing is returned in that
    // quantity, but it is a valid amount.
    QTest::newRow("zero") << "0" << qint64(-1) << qint64(-1) << 0.0;
    QTest::newRow("invoice number") << "INV-12" << qint64(-1) << qint64(-1) << -1.0;
    QTest::newRow("lone minus") << "-" << qint64(-1) << qint64(-1) << -1.0;
    QTest::newRow("negative") << "-2" << qint64(-1) << qint64(-1) << -1.0;
    QTest::newRow("two decimals") << "12.50" << qint64(-1) << qint64(-1) << 12.5;
    QTest::newRow("three decimals") << "12.345" << qint64(-1) << qint64(-1) << -1.0;
    QTest::newRow("leading point") << ".5" << qint64(-1) << qint64(-1) << 0.5;
    QTest::newRow("lone point") << "." << qint64(-1) << qint64(-1) << -1.0;
    QTest::newRow("exponent") << "1e3" << qint64(-1) << qint64(-1) << -1.0;
    QTest::newRow("empty") << "" << qint64(-1) << qint64(-1) << -1.0;
    // The largest 32-bit value still passes as an ID and a quantity, but is refused as an amount,
    // which has its own lower limit of 10000000.
    QTest::newRow("largest int") << "2147483647" << qint64(2147483647) << qint64(2147483647) << -1.0;
    // One more than the row above is refused although `qint64` could hold it, so the limit is that
    // of a 32-bit int and not of the type returned.
    QTest::newRow("past int") << "2147483648" << qint64(-1) << qint64(-1) << -1.0;
    QTest::newRow("1e20 typed out") << "100000000000000000000" << qint64(-1) << qint64(-1) << -1.0;
    QTest::newRow("one crore") << "10000000" << qint64(10000000) << qint64(10000000) << 10000000.0;
    // The amount limit itself is allowed, as the row above shows; a single paisa more is not.
    QTest::newRow("past a crore") << "10000000.01" << qint64(-1) << qint64(-1) << -1.0;
  }
  // A bill ID and a quantity are whole numbers above 0; an amount is 0 or more with at most two
  // decimals. Nothing else is read as a number.
  void typedNumbers() {
    QFETCH(QString, text);
    QFETCH(qint64, billId);
    QFETCH(qint64, quantity);
    QFETCH(double, amount);
    // A refused text comes back as an empty optional, which `value_or` turns into the table's -1,
    // so one comparison covers both outcomes.
    QCOMPARE(form::billIdOf(text).value_or(-1), billId);
    QCOMPARE(form::quantityOf(text).value_or(-1), quantity);
    QCOMPARE(form::amountOf(text).value_or(-1.0), amount);
  }

  // Each row after the first has one thing wrong, so the expected message can come only from that
  // field. An empty expected text means no fault.
  void formFaults_data() {
    QTest::addColumn<QString>("billNo");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<bool>("withRow");
    QTest::addColumn<QString>("fault");
    QTest::newRow("valid") << "12"
                           << "2"
                           << "120.50"
                           << "" << true << "";
    // A bill field with only blanks counts as not filled in, which has a different message from
    // text that is no bill ID.
    QTest::newRow("no bill") << " "
                             << "2"
                             << "1"
                             << "" << true << form::kBillRequired;
    QTest::newRow("bill as text") << "INV-12"
                                  << "2"
                                  << "1"
                                  << "" << true << form::kBillIdMessage;
    QTest::newRow("bill 0") << "0"
                            << "2"
                            << "1"
                            << "" << true << form::kBillIdMessage;
    // Without a row the quantity and rate columns are not used; the form is refused because it
    // returns nothing.
    QTest::newRow("no rows") << "12"
                             << ""
                             << ""
                             << "" << false << form::kNoItemsMessage;
    QTest::newRow("quantity -2") << "12"
                                 << "-2"
                                 << "1"
                                 << "" << true << form::kQuantityMessage;
    QTest::newRow("quantity -") << "12"
                                << "-"
                                << "1"
                                << "" << true << form::kQuantityMessage;
    QTest::newRow("rate -") << "12"
                            << "1"
                            << "-"
                            << "" << true << form::kAmountMessage;
    QTest::newRow("rate 12.345") << "12"
                                 << "1"
                                 << "12.345"
                                 << "" << true << form::kAmountMessage;
    // The discount follows the same amount rule as a rate and gives the same message.
    QTest::newRow("discount -5") << "12"
                                 << "1"
                                 << "1"
                                 << "-5" << true << form::kAmountMessage;
    QTest::newRow("discount text") << "12"
                                   << "1"
                                   << "1"
                                   << "ten" << true << form::kAmountMessage;
  }
  // The first fault the form reports; a form with a fault sends nothing.
  void formFaults() {
    QFETCH(QString, billNo);
    QFETCH(QString, quantity);
    QFETCH(QString, rate);
    QFETCH(QString, discount);
    QFETCH(bool, withRow);
    QFETCH(QString, fault);
    form::Values values{billNo, discount, std::nullopt, {}};
    if (withRow) {
      values.rows.append(form::ItemRow{QStringLiteral("Momo"), quantity, rate});
    }
    QCOMPARE(form::firstFault(values).value_or(QString()), fault);
    // The reason and key given here are valid, so only the values can stop the input. This ties
    // the two functions together: an input exists exactly when `firstFault` finds nothing.
    QCOMPARE(form::inputOf(values, QStringLiteral("Cold"), QStringLiteral("k")).has_value(), fault.isEmpty());
  }

  // What a valid form sends: the bill's id, the trimmed reason, the discount only when typed, the
  // remarks as typed (absent when never typed in), the rows in order, the form's key.
  void formInput() {
    form::Values values{QStringLiteral(" 12 "),
                        QString(),
                        std::nullopt,
                        {{QStringLiteral("Momo"), QStringLiteral("2"), QStringLiteral("120.5")},
                         {QStringLiteral(" Tea "), QStringLiteral("1"), QStringLiteral("45")}}};
    // The values are valid here, so it is the blank reason alone that refuses the input.
    // `firstFault` does not see the reason, which is passed to `inputOf` separately.
    QVERIFY(!form::inputOf(values, QStringLiteral("   "), QStringLiteral("k")));
    std::optional<CreateSalesReturnInput> input =
        form::inputOf(values, QStringLiteral("  Cold  "), QStringLiteral("k"));
    // Must come before the reads below: a failed check leaves the test, so an empty optional is
    // not dereferenced.
    QVERIFY(input);
    QCOMPARE(input->billId, qint64(12));
    QCOMPARE(input->reason, QStringLiteral("Cold"));
    QVERIFY(!input->discountAmount);
    QVERIFY(!input->remarks);
    QCOMPARE(input->idempotencyKey, QStringLiteral("k"));
    // Unlike the reason, the product name goes out as typed, with the blanks around " Tea " kept.
    QCOMPARE(input->lines, (QList<SalesReturnLineInput>{{std::nullopt, 2, QStringLiteral("Momo"), 120.5},
                                                        {std::nullopt, 1, QStringLiteral(" Tea "), 45}}));
    values.discount = QStringLiteral("0.5");
    // An engaged optional holding an empty string stands for remarks that were typed and then
    // cleared. It must reach the input as present, unlike the `std::nullopt` of the first case.
    values.remarks = QString();
    input = form::inputOf(values, QStringLiteral("Cold"), QStringLiteral("k"));
    QCOMPARE(input->discountAmount, std::optional<double>(0.5));
    QCOMPARE(input->remarks, std::optional<QString>(QString()));
  }

  // The totals follow what is typed: a row that reads as no number counts 0, the total never drops
  // below 0, the count takes rows with a quantity above 0.
  void formTotals() {
    const QList<form::ItemRow> rows{{QStringLiteral("Momo"), QStringLiteral("2"), QStringLiteral("120.50")},
                                    {QStringLiteral("Tea"), QStringLiteral("-"), QStringLiteral("45")},
                                    {QStringLiteral("Soup"), QStringLiteral("1"), QStringLiteral("abc")}};
    // 2 × 120.50 = 241.00. The next row's quantity "-" reads as 0, so its amount is 0 although its
    // rate is valid.
    QCOMPARE(form::rowAmountText(rows.at(0)), QStringLiteral("241.00"));
    QCOMPARE(form::rowAmountText(rows.at(1)), QStringLiteral("0.00"));
    // Counts rows, not pieces: Momo and Soup have a quantity above 0, Tea does not. Soup counts
    // even though its rate cannot be read.
    QCOMPARE(form::itemCountText(rows), QStringLiteral("2 Items"));
    // 241 − 41 = 200. Below, a discount that is no number takes nothing off, and 241 − 500 stops
    // at 0.
    QCOMPARE(form::totalText(rows, QStringLiteral("41")), QStringLiteral("Rs. 200.00"));
    QCOMPARE(form::totalText(rows, QStringLiteral("x")), QStringLiteral("Rs. 241.00"));
    QCOMPARE(form::totalText(rows, QStringLiteral("500")), QStringLiteral("Rs. 0.00"));
  }

  // What the credit note will hold follows the bill: VAT at its rate, and the return that takes the
  // rest of the bill takes exactly the VAT left (120.50 and 165.50 at 13 % round to 15.67 and 21.52,
  // one paisa over the bill's 37.18). Items are matched by name; no more comes back than remains.
  void returnAmountsAndLimitsFollowTheBill() {
    // The figures agree with each other: 120.50 + 165.50 = 286, 13 % of that is 37.18, and
    // together they make 323.18.
    BillModel bill;
    bill.id = 5;
    bill.invoiceNumber = QStringLiteral("VR-1");
    bill.status = QStringLiteral("issued");
    bill.subtotal = 286;
    bill.taxableAmount = 286;
    bill.vatRate = 13;
    bill.vatAmount = 37.18;
    bill.grandTotal = 323.18;
    const auto line = [](const QString& name, qint64 quantity, double price) {
      BillLineModel made;
      made.productName = name;
      made.quantity = quantity;
      made.unitPrice = price;
      made.lineTotal = quantity * price;
      return made;
    };
    bill.lines = {line(QStringLiteral("Momo"), 1, 120.5), line(QStringLiteral("Chowmein"), 1, 165.5)};
    const ReturnableBill fresh = ReturnableBill::of(bill, {});
    form::Values momo{QStringLiteral("5"), QString(), std::nullopt, {{QStringLiteral("Momo"), "1", "120.50"}}};
    form::ReturnAmounts amounts = form::amountsOf(momo, &fresh);
    // 13 % of 120.50 is 15.665, rounded to 15.67. More of the bill remains after this return, so
    // the VAT follows the rate and not the remainder.
    QCOMPARE((QList<double>{amounts.taxable, *amounts.vat, *amounts.total}), (QList<double>{120.5, 15.67, 136.17}));
    QCOMPARE(form::vatLabel(&fresh), QStringLiteral("VAT (13%)"));
    // Without the bill no VAT or total is claimed.
    QVERIFY(!form::amountsOf(momo, nullptr).vat);
    // An amount that is not known is shown as "-", so it cannot be taken for a zero.
    QCOMPARE(form::shownRupees(form::amountsOf(momo, nullptr).total), QStringLiteral("-"));

    // A credit note carries negative amounts but positive line quantities. Its reference number
    // ties it to the bill, and its line name differs from the bill's in case and blanks to test
    // the matching.
    BillModel note;
    note.isCreditNote = true;
    note.status = QStringLiteral("issued");
    note.referenceInvoiceNumber = QStringLiteral("VR-1");
    note.taxableAmount = -120.5;
    note.vatAmount = -15.67;
    note.lines = {line(QStringLiteral(" momo "), 1, 120.5)};
    // This note and the next would each use up the one Chowmein if they were counted. The first is
    // ruled out by its status alone, the second by its reference to another invoice alone.
    BillModel cancelled = note;
    cancelled.status = QStringLiteral("cancelled");
    cancelled.lines = {line(QStringLiteral("Chowmein"), 1, 165.5)};
    BillModel ofAnother = cancelled;
    ofAnother.status = QStringLiteral("issued");
    ofAnother.referenceInvoiceNumber = QStringLiteral("VR-2");
    const ReturnableBill rest = ReturnableBill::of(bill, {note, cancelled, ofAnother});
    // 0 and an empty optional mean different things: Momo is on the bill with nothing left, Pizza
    // is not on the bill at all. The form gives each its own message.
    QCOMPARE(rest.remainingOf(QStringLiteral("MOMO")), std::optional<qint64>(0));
    QCOMPARE(rest.remainingOf(QStringLiteral(" chowmein")), std::optional<qint64>(1));
    QCOMPARE(rest.remainingOf(QStringLiteral("Pizza")), std::nullopt);
    // A line that has been returned in full is not offered, so only Chowmein gets a row.
    QCOMPARE(form::rowsOf(rest), (QList<form::ItemRow>{{QStringLiteral("Chowmein"), "1", "165.50"}}));
    form::Values chowmein{QStringLiteral("5"), QString(), std::nullopt, {{QStringLiteral("Chowmein"), "1", "165.50"}}};
    amounts = form::amountsOf(chowmein, &rest);
    // At the rate, 165.50 would give 21.52. The VAT left is 37.18 − 15.67 = 21.51, and since this
    // return takes the rest of the bill, that is what it gets.
    QCOMPARE((QList<double>{amounts.taxable, *amounts.vat, *amounts.total}), (QList<double>{165.5, 21.51, 187.01}));
    // Compared as whole paisa, so that binary fractions play no part: 13617 + 18701 = 32318.
    QCOMPARE(money::toPaisa(136.17) + money::toPaisa(*amounts.total), money::toPaisa(bill.grandTotal));

    // The fourth case has two rows that each fit, but name the same item: 1 + 1 exceeds the 1
    // left. The limit is therefore checked on the sum per item, not row by row.
    const struct {
      QList<form::ItemRow> rows;
      QString fault;
    } cases[] = {
        {{{QStringLiteral("Chowmein"), "1", "165.50"}}, QString()},
        {{{QStringLiteral("Momo"), "1", "120.50"}}, form::remainingMessage(0)},
        {{{QStringLiteral("Pizza"), "1", "100"}}, form::kNotOnBill},
        {{{QStringLiteral("Chowmein"), "1", "165.50"}, {QStringLiteral("chowmein "), "1", "165.50"}},
         QStringLiteral("Only 1 left to return")},
        {{{QStringLiteral("Chowmein"), "2", "165.50"}}, QStringLiteral("Only 1 left to return")},
    };
    for (const auto& each : cases) {
      const form::Values values{QStringLiteral("5"), QString(), std::nullopt, each.rows};
      QCOMPARE(form::firstFault(values, &rest).value_or(QString()), each.fault);
      QVERIFY(!form::firstFault(values));  // without the bill only the form's own rules apply
      QCOMPARE(form::inputOf(values, QStringLiteral("Cold"), QStringLiteral("k"), &rest, 1).has_value(),
               each.fault.isEmpty());
    }
    QCOMPARE(form::inputOf(chowmein, QStringLiteral("Cold"), QStringLiteral("k"), &rest, 1)->branchId,
             std::optional<qint64>(1));
  }

  // The answer to an older filter that arrives after the newer one changes nothing: the rows and the
  // filter on show stay those of the newest fetch. A failure keeps the last success's rows.
  void invoiceListShowsOnlyTheNewestAnswer() {
    // Each object is built on the one before it. Locals are destroyed in reverse order, so the
    // state holder goes before the repository it calls.
    StorageFixture store;
    GraphQLService graphql(store.storage());
    FakeInvoiceRepo repo(graphql);
    SalesInvoiceBloc bloc(repo);
    bloc.add(FetchSalesInvoices{1, financeDay(QStringLiteral("2026-12-01")), false});
    bloc.add(FetchSalesInvoices{1, financeDay(QStringLiteral("2026-12-14")), false});
    // Both calls must have reached the repository before either is answered. Index 0 is then the
    // older filter and index 1 the newer.
    QVERIFY(waitUntil([&] { return repo.calls.answers.size() == 2; }));
    repo.calls.answers.at(1)->rows = {financeRow(2, 113)};
    repo.calls.answers.at(1)->release();
    QVERIFY(waitUntil([&] { return std::holds_alternative<SalesInvoiceSuccess>(bloc.state()); }));
    repo.calls.answers.at(0)->rows = {financeRow(1, 500), financeRow(3, 20)};
    repo.calls.answers.at(0)->release();
    // Gives the late answer its turn in the event loop. Without this the comparison could pass
    // simply because the old rows had not been handled yet.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(bloc.state(), SalesInvoiceState(SalesInvoiceSuccess{
                               {financeRow(2, 113)}, financeDay(QStringLiteral("2026-12-14")), true}));

    // A failure after a success keeps its rows; a later fetch starts from the success's rows only.
    bloc.add(FetchSalesInvoices{1, GetBillsInput{}, false});
    QVERIFY(waitUntil([&] { return repo.calls.answers.size() == 3; }));
    // While loading, the state already carries the new filter but still the rows of the last
    // success, so the list need not go blank.
    QCOMPARE(bloc.state(), SalesInvoiceState(SalesInvoiceLoading{{financeRow(2, 113)}, GetBillsInput{}}));
    repo.calls.answers.at(2)->failure = QStringLiteral("Branch not found");
    repo.calls.answers.at(2)->release();
    QVERIFY(waitUntil([&] { return std::holds_alternative<SalesInvoiceError>(bloc.state()); }));
    // A reference into the current state: read it before the next event is added, because that
    // event replaces the state.
    const auto& error = std::get<SalesInvoiceError>(bloc.state());
    QCOMPARE(error.currentInvoices, QList<BillSummaryModel>{financeRow(2, 113)});
    QVERIFY(error.branchNotFound);
    bloc.add(FetchSalesInvoices{1, GetBillsInput{}, false});
    QVERIFY(waitUntil([&] { return repo.calls.answers.size() == 4; }));
    // The state before this fetch was an error, so loading starts with no rows, although the error
    // itself still carried some.
    QCOMPARE(bloc.state(), SalesInvoiceState(SalesInvoiceLoading{{}, GetBillsInput{}}));

    // Clearing (a change of branch) drops the answer still on its way.
    bloc.add(ClearSalesInvoices{});
    repo.calls.answers.at(3)->rows = {financeRow(9, 1)};
    repo.calls.answers.at(3)->release();
    QCoreApplication::processEvents();
    QCOMPARE(bloc.state(), SalesInvoiceState(SalesInvoiceInitial{}));
  }

  // The same for the credit notes' list; a page shorter than perPage has reached the end.
  void returnListShowsOnlyTheNewestAnswer() {
    StorageFixture store;
    GraphQLService graphql(store.storage());
    FakeReturnRepo repo(graphql);
    SalesReturnBloc bloc(repo);
    bloc.add(FetchSalesReturns{1, financeDay(QStringLiteral("2026-12-01")), false});
    GetBillsInput paged;
    paged.perPage = 2;
    bloc.add(FetchSalesReturns{1, paged, false});
    QVERIFY(waitUntil([&] { return repo.calls.answers.size() == 2; }));
    // Two rows fill a page of two, so more may follow; that is why the expected state below ends
    // in false.
    repo.calls.answers.at(1)->rows = {financeRow(2, -113), financeRow(4, -10)};
    repo.calls.answers.at(1)->release();
    // Here the outdated answer is a failure instead of rows. It must not turn the newer success
    // into an error.
    repo.calls.answers.at(0)->failure = QStringLiteral("Network error. Please check your internet connection.");
    repo.calls.answers.at(0)->release();
    QVERIFY(waitUntil([&] { return std::holds_alternative<SalesReturnSuccess>(bloc.state()); }));
    QCoreApplication::processEvents();
    QCOMPARE(bloc.state(),
             SalesReturnState(SalesReturnSuccess{{financeRow(2, -113), financeRow(4, -10)}, paged, false}));
  }

  // The register's texts: the range, its filter, dates in the machine's zone, the zero discount.
  void registerTexts() {
    const DateRange day{QDateTime(QDate(2025, 1, 5), QTime(0, 0)), QDateTime(QDate(2025, 1, 5), QTime(23, 59))};
    QCOMPARE(RegisterTab::rangeText(std::nullopt), QStringLiteral("Select Date"));
    QCOMPARE(RegisterTab::rangeText(DateRange{day.start, QDateTime(QDate(2025, 1, 12), QTime(23, 59))}),
             QStringLiteral("Jan 5 - Jan 12"));
    // The times of day are dropped: 00:00 to 23:59 on January 5 becomes the same date at both
    // ends. Without a range the filter stays at its defaults.
    QCOMPARE(RegisterTab::filterOf(day), financeDay(QStringLiteral("2025-01-05")));
    QCOMPARE(RegisterTab::filterOf(std::nullopt), GetBillsInput{});
    // Kathmandu is 5:45 ahead of UTC (the tests' zone).
    QCOMPARE(RegisterTable::dateText(QStringLiteral("2025-01-05T09:22:00.000Z")),
             QStringLiteral("Jan 5, 2025, 3:07 PM"));
    // A date that is empty or cannot be read gives an empty cell, not an error text or the raw
    // string.
    QCOMPARE(RegisterTable::dateText(QString()), QString());
    QCOMPARE(RegisterTable::dateText(QStringLiteral("yesterday")), QString());
    QCOMPARE(RegisterTable::discountText(0), QStringLiteral("-"));
    QCOMPARE(RegisterTable::discountText(12.5), QStringLiteral("Rs. 12.50"));
  }
};

VELTO_TEST_CLASS(FinanceLogicTest);
#include "finance_logic_test.moc"
