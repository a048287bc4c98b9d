// Checkout against the stand-in: a settled demo order becomes exactly one bill of the right invoice
// type, buyer, amounts, fiscal year and number; a bill committed whose answer was lost is found again
// instead of made twice; the billing repository's reads and the profile cache.
#include "blocs/checkout_bloc/checkout_bloc.h"
#include "core/utils/app_exception.h"
#include "core/utils/time_helper.h"
#include "state_text.h"
#include "support/await.h"
#include "support/checkout_stack.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace velto;
using namespace velto::test;

using Lines = QList<QPair<qint64, qint64>>;

namespace {

// Pairs a bloc with the states it has gone through. The connected lambda holds this object's
// address, so a Checkout has to stay where it was built; moving it would leave the lambda writing
// to the old place.
struct Checkout {
  std::unique_ptr<CheckoutBloc> bloc;
  QList<CheckoutState> seen;

  // Waits for branch 1's profile and local device and dereferences both unchecked, so the stack
  // has to be started with a device first. The profile is handed over here: a patch to it has to
  // come before the Checkout is built.
  Checkout(CheckoutStack& stack, const OrderDetailModel& order) {
    const std::optional<BranchBillingProfileModel> profile = await(stack.profiles->getBranchBillingProfile(1));
    const std::optional<BillingDeviceModel> device = await(stack.devices->getLocalDevice(1));
    bloc = std::make_unique<CheckoutBloc>(*profile, *stack.billing, device->deviceId, device->secret, order,
                                          QStringLiteral("Demo Owner"));
    // Connected after the bloc exists, so its first state is not in `seen`; the list holds what
    // follows from events. With the bloc as context, the connection ends when the bloc is
    // destroyed.
    QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(), [this] { seen << bloc->state(); });
  }
  // Replaces the form's buyer with a name and a PAN; phone and address are left empty, so values
  // entered for them earlier would not be kept by this event.
  void buyer(const QString& name, const QString& pan) {
    bloc->add(
        CheckoutUpdateBuyerInfo{CheckoutBuyerInfoViewModel{.name = name, .phone = {}, .address = {}, .pan = pan}});
  }
  // Sends the finalize event and waits until the bloc rests again, on success or back on the form.
  // True therefore means "ended", not "billed": callers look at success() or at the state before
  // the last one to tell which.
  bool finalize() {
    const qsizetype before = seen.size();
    bloc->add(CheckoutFinalizeBill{});
    return waitUntil(
        [&] {
          // The bloc is already in CheckoutEditing when the event is added, so the state alone
          // would end the wait too early. Two new states are asked for: with 0 seen before, one
          // change is not enough, while an error followed by the form is.
          return seen.size() > before + 1 && (std::holds_alternative<CheckoutSuccess>(bloc->state()) ||
                                              std::holds_alternative<CheckoutEditing>(bloc->state()));
        },
        std::chrono::seconds(20));
  }
  // Null unless the current state is a success. The pointer leads into the bloc's state, so it is
  // good until the next state change.
  const CheckoutSuccess* success() const { return std::get_if<CheckoutSuccess>(&bloc->state()); }
};

// Gives the date as yyyy-MM-dd, the form in which the bill's AD date is compared. It comes from
// the same local clock as the expected fiscal year, so the two agree.
QString localToday() { return TimeHelper::localNow().date().toString(Qt::ISODate); }

}  // namespace

// Each test starts a stack of its own, so bill serials, the request journal and the profile cache
// begin afresh and counts can be compared as exact numbers.
class CheckoutE2eTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The values of a row are streamed in the order in which the columns are added here, and each
  // has to have the column's exact type. That is why the invoice type is cast to int.
  void eachInvoiceType_data() {
    QTest::addColumn<QJsonObject>("profile");  // changes to branch 1's VAT profile
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("buyerName");
    QTest::addColumn<QString>("buyerPan");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("billType");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("subtotal");
    QTest::addColumn<double>("vat");
    QTest::addColumn<double>("total");

    // 2 × 120.50 + 1 × 79.49 = 320.49; VAT 13 % of it is 41.6637 → 41.66.
    QTest::newRow("abbreviated VAT") << QJsonObject{} << Lines{{9100, 2}, {9101, 1}} << ""
                                     << "" << int(InvoiceType::abbreviatedVat) << "vat"
                                     << "abbreviated" << 320.49 << 41.66 << 362.15;
    // Has the same order lines as the row before, so the amounts stay at 320.49 and 41.66 and the
    // buyer's details are what turns the abbreviated invoice into a standard one.
    QTest::newRow("VAT tax invoice for a buyer with a PAN")
        << QJsonObject{} << Lines{{9100, 2}, {9101, 1}} << "Hari Traders"
        << "301234567" << int(InvoiceType::standardVat) << "vat"
        << "standard" << 320.49 << 41.66 << 362.15;
    // 90 × 120.50 = 10845 > 10,000: a standard invoice with the buyer's name.
    QTest::newRow("standard over the taxable threshold") << QJsonObject{} << Lines{{9100, 90}} << "Sita Sharma"
                                                         << "" << int(InvoiceType::standardVat) << "vat"
                                                         << "standard" << 10845.0 << 1409.85 << 12254.85;
    // Three at 45.00 make 135.00. A PAN seller adds no VAT, so the total equals the subtotal.
    QTest::newRow("PAN invoice") << QJsonObject{{"billType", "pan"}} << Lines{{9110, 3}} << ""
                                 << "" << int(InvoiceType::abbreviatedPan) << "pan"
                                 << "abbreviated" << 135.0 << 0.0 << 135.0;
    // Two at 45.00 make 90.00, and 13 % of that is 11.70. The last row sells the same lines
    // without CBMS and gets an abbreviated bill, so the flag decides the category here.
    QTest::newRow("retail VAT with CBMS") << QJsonObject{{"cbmsEnabled", true}} << Lines{{9110, 2}} << ""
                                          << "" << int(InvoiceType::retailVat) << "vat"
                                          << "retail" << 90.0 << 11.7 << 101.7;
    // VAT included in the price: 90 carries 10.35 of VAT on 79.65.
    QTest::newRow("VAT inclusive prices") << QJsonObject{{"isVatInclusive", true}} << Lines{{9110, 2}} << ""
                                          << "" << int(InvoiceType::abbreviatedVat) << "vat"
                                          << "abbreviated" << 90.0 << 10.35 << 90.0;
  }
  // Bills one order to use up the first serial, then bills the row's order and compares three
  // views of the result: the form before finalizing, the bill stored at the server and the success
  // state.
  void eachInvoiceType() {
    VELTO_REQUIRE_BACKEND();
    QFETCH(QJsonObject, profile);
    // The alias Lines is needed by this macro: the comma inside QPair<qint64, qint64> would
    // otherwise split the type into two macro arguments.
    QFETCH(Lines, lines);
    QFETCH(QString, buyerName);
    QFETCH(QString, buyerPan);
    QFETCH(int, type);
    QFETCH(QString, billType);
    QFETCH(QString, category);
    QFETCH(double, subtotal);
    QFETCH(double, vat);
    QFETCH(double, total);
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    if (!profile.isEmpty()) {
      // Has to happen before the first Checkout below, since its constructor reads the profile and
      // gives it to the bloc.
      stack.patchProfile(profile);
    }
    // An earlier bill of the branch, so the number counts on.
    const OrderDetailModel first = stack.settledOrder({{9110, 1}});
    Checkout earlier(stack, first);
    QVERIFY(earlier.finalize());
    QVERIFY(earlier.success());

    const OrderDetailModel order = stack.settledOrder(lines);
    QCOMPARE(order.paymentStatus, std::optional<QString>("paid"));
    Checkout checkout(stack, order);
    // A row with neither name nor PAN sends no buyer event at all, so it tests the form as the
    // bloc first sets it up.
    if (!buyerName.isEmpty() || !buyerPan.isEmpty()) {
      checkout.buyer(buyerName, buyerPan);
    }
    // The state is read with no wait in between, so this relies on the buyer event being handled
    // before add() returns. std::get throws if the bloc is not on the form.
    QCOMPARE(int(std::get<CheckoutEditing>(checkout.bloc->state()).invoiceType), type);
    QVERIFY(checkout.finalize());
    QVERIFY2(checkout.success(), qPrintable(toString(checkout.bloc->state())));

    // The search is by the order's uuid, so the earlier order's bill is not in the list and a size
    // of 1 really means one bill for this order.
    const QJsonArray bills = stack.serverBills(order.uuid);
    QCOMPARE(bills.size(), 1);
    const QJsonObject bill = bills.at(0).toObject();
    const QString fiscalYear = TimeHelper::fiscalYearOf(TimeHelper::localNow().date());
    QCOMPARE(bill["billType"].toString(), billType);
    QCOMPARE(bill["category"].toString(), category);
    QCOMPARE(bill["orderId"].toInteger(), order.id);
    QCOMPARE(bill["subtotal"].toDouble(), subtotal);
    QCOMPARE(bill["vatAmount"].toDouble(), vat);
    QCOMPARE(bill["grandTotal"].toDouble(), total);
    // For the rows without a buyer the expected text is empty. toString() also gives an empty
    // string for a null or absent field, so either form of "no buyer" passes.
    QCOMPARE(bill["customerName"].toString(), buyerName);
    QCOMPARE(bill["customerPan"].toString(), buyerPan);
    QCOMPARE(bill["fiscalYear"].toString(), fiscalYear);
    QCOMPARE(bill["invoiceDateAd"].toString(), localToday());
    // The earlier bill took serial 1 of this fiscal year, so this one has to be 2.
    QCOMPARE(bill["serialInFy"].toInteger(), 2);
    // The number is put together from the branch code VR-001, the fiscal year and the serial
    // padded to five digits: serial 2 becomes 00002.
    QCOMPARE(bill["invoiceNumber"].toString(), QStringLiteral("VR-001-%1-00002").arg(fiscalYear));
    QCOMPARE(bill["deviceId"].toString(), stack.deviceId);
    // The document shows what the server stored.
    const CheckoutSuccess* success = checkout.success();
    QCOMPARE(success->rawBill.id, bill["id"].toInteger());
    QCOMPARE(success->bill.invoiceNumber, bill["invoiceNumber"].toString());
    QCOMPARE(success->bill.summary.totalAmountPayable, total);
    QCOMPARE(int(success->bill.invoiceType), type);
    // The secret reached the server (it accepted the bill) but never its journal.
    for (const QJsonValue& entry : stack.backend.journal(QStringLiteral("CreateBill"))) {
      // The whole journal entry is turned into text and searched, so the secret would be found in
      // whichever field it was written.
      QVERIFY(!QJsonDocument(entry.toObject()).toJson().contains(stack.deviceSecret.toUtf8()));
    }
  }

  // A discount with paisa, as the order's edit takes it, is read and billed to the paisa.
  void discountWithPaisaIsBilled() {
    VELTO_REQUIRE_BACKEND();
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    // Two at 120.50 make 241.00; the discount of 62.25 leaves 178.75. The quarter makes rounding
    // to whole rupees visible.
    const OrderDetailModel order = stack.settledOrder({{9100, 2}}, 62.25);
    QCOMPARE(order.discount, std::optional<double>(62.25));
    Checkout checkout(stack, order);
    // The discount is on the form before an event is sent, so it comes from the order itself.
    QCOMPARE(std::get<CheckoutEditing>(checkout.bloc->state()).summary.discountAmount, 62.25);
    QVERIFY(checkout.finalize());
    QVERIFY2(checkout.success(), qPrintable(toString(checkout.bloc->state())));
    const QJsonArray bills = stack.serverBills(order.uuid);
    QCOMPARE(bills.size(), 1);
    QCOMPARE(bills.at(0)["discountAmount"].toDouble(), 62.25);
    // The subtotal is stored before the discount is taken off: 241.00, not 178.75.
    QCOMPARE(bills.at(0)["subtotal"].toDouble(), 241.0);
  }

  // The bill is committed and its answer lost: finalizing again ends on that bill, and a second
  // checkout of the order finds it too. Never a second bill.
  void lostAnswerNeverMakesASecondBill() {
    VELTO_REQUIRE_BACKEND();
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    const OrderDetailModel order = stack.settledOrder({{9100, 1}});
    Checkout checkout(stack, order);
    stack.backend.addFault(
        QJsonObject{{"endpoint", "billing"}, {"operation", "CreateBill"}, {"kind", "commitThenDrop"}});
    // True although the request failed, because finalize() also accepts the return to the form.
    // The next two checks show that it was a failure.
    QVERIFY(checkout.finalize());
    QVERIFY(std::holds_alternative<CheckoutEditing>(checkout.bloc->state()));
    // A failure passes through CheckoutError and goes straight back to CheckoutEditing, so the
    // error is the state before the last one.
    QVERIFY(std::holds_alternative<CheckoutError>(checkout.seen.at(checkout.seen.size() - 2)));
    QCOMPARE(stack.serverBills(order.uuid).size(), 1);

    QVERIFY(checkout.finalize());
    QVERIFY2(checkout.success(), qPrintable(toString(checkout.bloc->state())));
    const QJsonArray bills = stack.serverBills(order.uuid);
    QCOMPARE(bills.size(), 1);
    QCOMPARE(checkout.success()->rawBill.id, bills.at(0)["id"].toInteger());
    const QJsonArray sent = stack.backend.journal(QStringLiteral("CreateBill"));
    // The journal counts the request whose answer was dropped too, hence two requests for one
    // bill.
    QCOMPARE(sent.size(), 2);
    // The bloc keeps its key between attempts. This lets the server recognise the retry; with a
    // new key the second request would look like a separate bill.
    QCOMPARE(sent.at(0)["variables"]["input"]["idempotencyKey"], sent.at(1)["variables"]["input"]["idempotencyKey"]);

    // Another checkout of the same order (a new key): the server says the bill exists; it is fetched.
    Checkout again(stack, order);
    QVERIFY(again.finalize());
    QVERIFY2(again.success(), qPrintable(toString(again.bloc->state())));
    QCOMPARE(again.success()->rawBill.id, bills.at(0)["id"].toInteger());
    QCOMPARE(stack.serverBills(order.uuid).size(), 1);
    // Counted since the stack was started: the lookup by order was made once, by the second
    // checkout. The first checkout's retry got its bill from the repeated CreateBill.
    QCOMPARE(stack.journalCount(QStringLiteral("GetBillByOrderUuid")), 1);

    // Once cancelled, the bill is refused as a result.
    await(stack.billing->cancelBill(bills.at(0)["id"].toInteger(), QStringLiteral("Wrong table")));
    // Built from the same order again, so it runs into the existing bill as the second checkout
    // did, but this time the bill is cancelled and must end in an error.
    Checkout third(stack, order);
    QVERIFY(third.finalize());
    COMPARE_STATE(third.seen.at(third.seen.size() - 2),
                  CheckoutState(CheckoutError{QStringLiteral("This order's bill was cancelled")}));
  }

  // The columns type, method and buyerPan describe the bill expected at the end, not what is typed
  // before the retry.
  void retriedAfterAFailure_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("changeForm");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("buyerPan");
    // The first attempt (abbreviated VAT, cash, no buyer) made the bill: it is shown as stored.
    QTest::newRow("answer lost, same form") << "commitThenDrop" << false << int(InvoiceType::abbreviatedVat) << "Cash"
                                            << "";
    // The typed PAN and card come too late: the first request already stored an abbreviated cash
    // bill, so the expected values are the same as in the row before.
    QTest::newRow("answer lost, buyer PAN and card typed before the retry")
        << "commitThenDrop" << true << int(InvoiceType::abbreviatedVat) << "Cash"
        << "";
    // The first attempt made nothing: the retry makes the bill the form now describes.
    QTest::newRow("refused, buyer PAN and card typed before the retry")
        << "graphqlError" << true << int(InvoiceType::standardVat) << "CARD"
        << "301234567";
  }
  // A finalize that failed, retried: the bill shown is the bill the server holds, whatever the form
  // says by then, and there is one bill.
  void retriedAfterAFailure() {
    QFETCH(QString, fault);
    QFETCH(bool, changeForm);
    QFETCH(int, type);
    QFETCH(QString, method);
    QFETCH(QString, buyerPan);
    VELTO_REQUIRE_BACKEND();
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    const OrderDetailModel order = stack.settledOrder({{9100, 1}});
    Checkout checkout(stack, order);
    stack.backend.addFault(QJsonObject{{"endpoint", "billing"}, {"operation", "CreateBill"}, {"kind", fault}});
    QVERIFY(checkout.finalize());
    QVERIFY(std::holds_alternative<CheckoutError>(checkout.seen.at(checkout.seen.size() - 2)));
    if (changeForm) {
      checkout.buyer(QStringLiteral("Hari Traders"), QStringLiteral("301234567"));
      checkout.bloc->add(CheckoutUpdatePaymentMethod{QStringLiteral("Card"), false});
      // The payment method and the buyer come from two events, so the wait asks for both effects:
      // the method Card, and the standard type that the PAN brings. The state is fetched anew on
      // each poll because a change replaces it.
      QVERIFY(waitUntil([&] {
        const auto* form = std::get_if<CheckoutEditing>(&checkout.bloc->state());
        return form && form->payment.method == QLatin1String("Card") && form->invoiceType == InvoiceType::standardVat;
      }));
    }
    QVERIFY(checkout.finalize());
    QVERIFY2(checkout.success(), qPrintable(toString(checkout.bloc->state())));
    const QJsonArray bills = stack.serverBills(order.uuid);
    QCOMPARE(bills.size(), 1);
    // Refers into the bloc's current state, so no further event should be added while it is in
    // use.
    const BillPreviewViewModel& shown = checkout.success()->bill;
    QCOMPARE(int(shown.invoiceType), type);
    // Works out the type once more from the stored bill type and category, so the bill shown is
    // held against the server's own record and not just against the row.
    QCOMPARE(int(shown.invoiceType),
             int(invoiceTypeForStoredBill(bills.at(0)["billType"].toString(), bills.at(0)["category"].toString())));
    // The comparison is case-sensitive: the standard bill is expected to show CARD although the
    // form's method was Card.
    QCOMPARE(shown.paymentMethod, method);
    QCOMPARE(shown.buyerPan.value_or(QString()), buyerPan);
    QCOMPARE(bills.at(0)["customerPan"].toString(), buyerPan);
  }

  // The repository's reads: by order, by id, lists; the fixed sentences of empty mutation answers.
  void billingRepoReads() {
    // The steps build on each other: the order has no bill at first, then one is made, read in
    // several ways, printed, reprinted and finally used for a cancel that fails.
    VELTO_REQUIRE_BACKEND();
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why), qPrintable(why));
    const OrderDetailModel order = stack.settledOrder({{9100, 1}});
    // An order without a bill gives an empty optional, not an exception.
    QCOMPARE(await(stack.billing->getBillByOrderUuid(order.uuid, 1)), std::nullopt);
    Checkout checkout(stack, order);
    QVERIFY(checkout.finalize());
    const BillModel made = checkout.success()->rawBill;
    // Compares the whole model, so a field that creating returns and reading does not, or the
    // other way round, would fail here.
    QCOMPARE(await(stack.billing->getBillByOrderUuid(order.uuid, 1)), std::optional<BillModel>(made));
    QCOMPARE(await(stack.billing->getBill(made.id)), std::optional<BillModel>(made));
    QCOMPARE(await(stack.billing->getBill(9999)), std::nullopt);
    const QList<BillSummaryModel> list = await(stack.billing->getBills(1, GetBillsInput{}));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().id, made.id);
    // An empty GetBillsInput has to be sent as an empty object, without null fields for filters
    // that are not set.
    QCOMPARE(stack.backend.journal(QStringLiteral("GetBills")).at(0)["variables"]["input"].toObject(), QJsonObject());
    QCOMPARE(await(stack.billing->recordBillPrint(made.id)).isOriginalPrinted, true);
    QCOMPARE(await(stack.billing->reprintBill(made.id)).reprintCount, 1);

    stack.backend.addFault(
        QJsonObject{{"operation", "CancelBill"}, {"kind", "graphqlError"}, {"message", "Bill not found"}});
    // Without an exception QFAIL ends the test. With one, the server's sentence has to arrive
    // unchanged in AppException.
    try {
      await(stack.billing->cancelBill(made.id, QString()));
      QFAIL("cancel should fail");
    } catch (const AppException& error) {
      QCOMPARE(error.message(), QStringLiteral("Bill not found"));
    }
  }

  // The repository is closed while a tax profile is being set up: the set-up still reaches the
  // server and ends without touching the closed repository's cache.
  void closedWhileSetUpRuns() {
    VELTO_REQUIRE_BACKEND();
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why, false), qPrintable(why));
    // A QCoro task starts running when it is called and goes on to its first suspension, so the
    // set-up is already under way when the repository is closed below.
    QCoro::Task<> setUp =
        stack.profiles->setupBusinessTaxProfile(QJsonObject{{"branchId", 2},
                                                            {"businessNameEn", "Velto Mart Pvt. Ltd."},
                                                            {"panNumber", "601234567"},
                                                            {"billType", "PAN"},
                                                            {"businessAddress", "Lakeside, Pokhara"}});
    stack.profiles.reset();
    // Awaiting the task lets the rest of the coroutine run after the close; an exception from it
    // would come out here and fail the test.
    await(std::move(setUp));
    QCOMPARE(stack.journalCount(QStringLiteral("SetupBusinessTaxProfile")), 1);
  }

  // The profile cache: answers kept per branch, a "not found" not remembered, a credentials update
  // taken in, everything forgotten on clearCache; network failures passed on.
  void profileCache() {
    // One repository is used throughout, and later steps depend on what earlier ones left in its
    // cache, so their order matters.
    VELTO_REQUIRE_BACKEND();
    CheckoutStack stack;
    QString why;
    QVERIFY2(stack.start(&why, false), qPrintable(why));
    BranchBillingProfileRepo& repo = *stack.profiles;
    const std::optional<BranchBillingProfileModel> vat = await(repo.getBranchBillingProfile(1));
    QVERIFY(vat);
    QCOMPARE(vat->billType, QStringLiteral("vat"));
    QCOMPARE(vat->branch.branchCode, std::optional<QString>("VR-001"));
    QCOMPARE(await(repo.getBranchBillingProfile(1)), vat);
    // Still one request after two reads: the second answer came from the cache.
    QCOMPARE(stack.journalCount(QStringLiteral("GetBranchBillingProfile")), 1);

    QCOMPARE(await(repo.getBranchBillingProfile(2)), std::nullopt);  // "No BranchBillingProfile found"
    // A remembered "not found" could hide the profile that is set up for this branch next.
    QVERIFY(!repo.hasCachedAnswer(2));
    await(repo.setupBusinessTaxProfile(QJsonObject{{"branchId", 2},
                                                   {"businessNameEn", "Velto Mart Pvt. Ltd."},
                                                   {"panNumber", "601234567"},
                                                   {"billType", "PAN"},
                                                   {"businessAddress", "Lakeside, Pokhara"},
                                                   {"brandName", ""},
                                                   {"vatNumber", QJsonValue()},
                                                   {"isVatInclusive", true}}));
    const std::optional<BranchBillingProfileModel> mart = await(repo.getBranchBillingProfile(2));
    QVERIFY(mart);
    QCOMPARE(mart->billType, QStringLiteral("pan"));
    const QJsonObject sentSetup =
        stack.backend.journal(QStringLiteral("SetupBusinessTaxProfile")).at(0)["variables"]["input"].toObject();
    // The caller did not pass this field; the repository sends false for a business with bill type
    // PAN. The external branch id and the attestation below are likewise added to the input.
    QCOMPARE(sentSetup["isVatRegistered"], QJsonValue(false));
    QCOMPARE(sentSetup["externalBranchId"].toInteger(), 2);
    // The empty brand name and the null VAT number are left out, and so is isVatInclusive,
    // although the caller passed true for it.
    QVERIFY(!sentSetup.contains("brandName") && !sentSetup.contains("vatNumber") &&
            !sentSetup.contains("isVatInclusive"));
    QCOMPARE(sentSetup["attestedVatCopyDisplayed"], QJsonValue(false));

    const BranchBillingProfileModel linked = await(repo.updateCbmsCredentials(2, "mart", "pw-secret"));
    QVERIFY(linked.cbmsEnabled);
    // The answer of the update has to replace the cached profile; the one read before it would
    // lack the CBMS link.
    QCOMPARE(await(repo.getBranchBillingProfile(2)), std::optional<BranchBillingProfileModel>(linked));
    for (const QJsonValue& entry : stack.backend.journal(QStringLiteral("UpdateCbmsCredentials"))) {
      QVERIFY(!QJsonDocument(entry.toObject()).toJson().contains("pw-secret"));
    }

    const int before = stack.journalCount(QStringLiteral("GetBranchBillingProfile"));
    repo.clearCache();
    QVERIFY(!repo.hasCachedAnswer(1));
    await(repo.getBranchBillingProfile(1));
    QCOMPARE(stack.journalCount(QStringLiteral("GetBranchBillingProfile")), before + 1);

    // A server failure is passed on and not remembered.
    repo.clearCache();
    stack.backend.addFault(QJsonObject{
        {"operation", "GetBranchBillingProfile"}, {"kind", "graphqlError"}, {"message", "Internal server error"}});
    try {
      await(repo.getBranchBillingProfile(1));
      QFAIL("the failure should reach the caller");
    } catch (const AppException& error) {
      QCOMPARE(error.message(), QStringLiteral("Internal server error"));
    }
    // After the failed read the branch still has no cached answer, so the next read asks the
    // server again and succeeds.
    QVERIFY(!repo.hasCachedAnswer(1));
    QVERIFY(await(repo.getBranchBillingProfile(1)));

    const BranchBillingProfileModel upserted = await(repo.upsertBranchBillingProfile(QJsonObject{
        {"branchId", 1}, {"isVatInclusive", true}, {"cbmsPassword", "x"}, {"businessNameNp", QJsonValue()}}));
    QVERIFY(upserted.isVatInclusive);
    const QJsonObject sentUpsert =
        stack.backend.journal(QStringLiteral("UpsertBranchBillingProfile")).last()["variables"]["input"].toObject();
    // The exact comparison proves that the password and the null name are dropped. The extra
    // parentheses keep the commas of the braces from splitting the macro's arguments.
    QCOMPARE(sentUpsert, (QJsonObject{{"branchId", 1}, {"isVatInclusive", true}}));
    // The read before the upsert put the old profile in the cache, so this passes if the upsert's
    // answer has taken its place.
    QCOMPARE(await(repo.getBranchBillingProfile(1)), std::optional<BranchBillingProfileModel>(upserted));
  }
};

// The .moc include after this is needed because a class with Q_OBJECT is declared in a .cpp file.
VELTO_TEST_CLASS(CheckoutE2eTest);
#include "checkout_e2e_test.moc"
