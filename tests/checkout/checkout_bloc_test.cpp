// The checkout's state holder over a fake billing repository: what each invoice type sends, the one
// idempotency key of a checkout, a bill that exists already, failures and the cart snapshot.
#include "blocs/checkout_bloc/checkout_bloc.h"
#include "core/utils/clock.h"
#include "state_text.h"
#include "support/await.h"
#include "support/checkout_fakes.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// Drives a checkout bloc from the form to a created bill against a scripted billing repository and
// a fake clock. A test opens a scene with a profile and an order, sends edit events, queues the
// repository's answers and then finalizes. The scene records the states that follow, while the
// repository keeps the inputs it received, so both what was shown and what was sent can be
// checked. Answers have to be queued before finalizing, and the form can be read only while the
// bloc is in its editing state.
struct CheckoutBlocScene : RepoBase {
  FakeClock clock;
  FakeClock::Scope clockScope{clock};
  FakeBillingRepo repo{graphql};
  int cartClears = 0;
  bool cartClearFails = false;
  // Declared after the clock and the repository, so the bloc is destroyed before both of them.
  std::unique_ptr<CheckoutBloc> bloc;
  QList<CheckoutState> seen;

  // The order must already be in its final shape here. Recording starts once the bloc is built, so
  // the initial form is not in seen: the first entry comes from the first change.
  void open(const BranchBillingProfileModel& profile, const OrderDetailModel& order) {
    bloc = std::make_unique<CheckoutBloc>(profile, repo, QStringLiteral("DEV-1"), QStringLiteral("s3cret-device"),
                                          order, QStringLiteral("Demo Owner"), [this]() { return clearCart(); });
    QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(), [this] { seen << bloc->state(); });
  }
  // Runs as a coroutine, so the exception is kept in the task and surfaces where the task is
  // awaited. The count goes up before the throw, so a failed attempt counts as well.
  QCoro::Task<> clearCart() {
    ++cartClears;
    if (cartClearFails) {
      throw AppException(QStringLiteral("Secure storage unavailable"));
    }
    co_return;
  }
  // std::get throws std::bad_variant_access if the bloc is in another state, such as after a
  // success, so read the form before finalizing.
  const CheckoutEditing& form() const { return std::get<CheckoutEditing>(bloc->state()); }
  // Replaces the whole buyer record: phone and address become empty strings, and a nullopt name or
  // PAN is passed on as such.
  void buyer(std::optional<QString> name, std::optional<QString> pan) {
    bloc->add(CheckoutUpdateBuyerInfo{
        CheckoutBuyerInfoViewModel{.name = name, .phone = QString(), .address = QString(), .pan = pan}});
  }
  // Finalizes and waits until the holder is at rest (success, or back to the form).
  void finalize() {
    // The bloc is already in the editing state when this starts, so testing the state alone would
    // end the wait at once. Two new states are required: processing then success, or processing
    // and an error followed by the form. A wait that ends on the error goes on, since that state
    // is not at rest.
    const qsizetype before = seen.size();
    bloc->add(CheckoutFinalizeBill{});
    QVERIFY(waitUntil([&] {
      return seen.size() > before + 1 && (std::holds_alternative<CheckoutSuccess>(bloc->state()) ||
                                          std::holds_alternative<CheckoutEditing>(bloc->state()));
    }));
  }
  // A negative index picks the latest input. At least one bill must have been requested, or at()
  // is out of range.
  QJsonObject sent(qsizetype index = -1) const {
    return repo.created.at(index < 0 ? repo.created.size() - 1 : index).toJson();
  }
};

// Takes just the uuid and id from the order, so an order without lines serves as well. The default
// id of 5 appears in the warning expected by the cart failure test.
BillModel billFor(const OrderDetailModel& order, qint64 id = 5) {
  BillModel bill = sampleBill(id, order.uuid);
  bill.orderId = order.id;
  return bill;
}

}  // namespace

class CheckoutBlocTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // What each invoice type sends; the table is the billing rules' own.
  void inputByInvoiceType_data() {
    QTest::addColumn<int>("profileKind");  // 0 VAT exclusive, 1 VAT inclusive, 2 VAT with CBMS, 3 PAN
    QTest::addColumn<QString>("pan");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("expectType");
    QTest::addColumn<QString>("expectInput");  // JSON of the keys that must match
    QTest::addColumn<QString>("expectLine");

    // Five units at 100 make a subtotal of 500; 13 percent adds 65 for a total of 565. Nulls in
    // the expected JSON are checked too: this type sends neither a transaction date nor a payment
    // method.
    QTest::newRow("abbreviated VAT")
        << 0 << ""
        << "Cash"
        << "abbreviated_vat"
        << R"({"invoiceFormat":"abbreviated","transactionDate":null,"paymentMethod":null,"isDigitalPayment":null,
              "taxRate":13,"ePaymentRefundRate":null,"sellerPhone":null,"isIncomeTaxForm":null,"subtotal":500,
              "taxableAmount":500,"vatAmount":65,"grandTotal":565,"source":"Dine In"})"
        << R"({"unitPrice":100,"finalConsumerUnitPrice":null,"lineTotal":null,"variantName":"Chicken"})";
    // A buyer PAN is what turns the abbreviated type into the standard one. Paying by card sets
    // the refund rate to 10, against 0 for the same invoice in cash.
    QTest::newRow("standard VAT by card")
        << 0 << "123456789"
        << "Card"
        << "standard_vat"
        << R"({"invoiceFormat":"standard","transactionDate":"2026-12-14","paymentMethod":"CARD",
              "isDigitalPayment":true,"taxRate":13,"ePaymentRefundRate":10,"buyerPan":"123456789"})"
        << R"({"unitPrice":100,"finalConsumerUnitPrice":null,"lineTotal":null})";
    QTest::newRow("standard VAT in cash")
        << 0 << "123456789"
        << "Cash"
        << "standard_vat"
        << R"({"paymentMethod":"CASH","isDigitalPayment":false,"ePaymentRefundRate":0})"
        << R"({"unitPrice":100})";
    // The CBMS profile without a buyer PAN gives the retail type. Its line carries the price with
    // VAT in place of unitPrice: 100 times 1.13 in doubles is 112.99999999999999, and the
    // comparison is exact, so rounding this value would fail the row. A bank transfer leaves
    // isDigitalPayment null, neither true nor false.
    QTest::newRow("retail VAT, prices without VAT")
        << 2 << ""
        << "Bank Transfer"
        << "retail_vat"
        << R"({"invoiceFormat":"retail","transactionDate":"2026-12-14","paymentMethod":"BANK TRANSFER",
              "isDigitalPayment":null,"sellerPhone":"","ePaymentRefundRate":null})"
        << R"({"unitPrice":null,"finalConsumerUnitPrice":112.99999999999999,"lineTotal":null})";
    QTest::newRow("abbreviated PAN")
        << 3 << ""
        << "Cash"
        << "abbreviated_pan"
        << R"({"invoiceFormat":"abbreviated","transactionDate":"2026-12-14","paymentMethod":"CASH",
              "isDigitalPayment":false,"taxRate":0,"isIncomeTaxForm":true,"vatAmount":0,"grandTotal":500})"
        << R"({"unitPrice":100,"lineTotal":500})";
    // The form's type and the format sent differ here: the type is standard_pan, yet invoiceFormat
    // is abbreviated. PAN lines also carry lineTotal, 5 times 100, and a card payment brings no
    // refund rate.
    QTest::newRow("standard PAN travels as abbreviated")
        << 3 << "123456789"
        << "Card"
        << "standard_pan"
        << R"({"invoiceFormat":"abbreviated","isDigitalPayment":true,"taxRate":0,"isIncomeTaxForm":true,
              "ePaymentRefundRate":null})"
        << R"({"unitPrice":100,"lineTotal":500})";
  }
  void inputByInvoiceType() {
    QFETCH(int, profileKind);
    QFETCH(QString, pan);
    QFETCH(QString, method);
    QFETCH(QString, expectType);
    QFETCH(QString, expectInput);
    QFETCH(QString, expectLine);
    CheckoutBlocScene scene;
    const BranchBillingProfileModel profile =
        profileKind == 3 ? panProfile() : vatProfile(profileKind == 1, profileKind == 2);
    const OrderDetailModel order = orderOf(42, {{"Momo", "Chicken", 5, 100}});
    scene.open(profile, order);
    if (!pan.isEmpty()) {
      scene.buyer(QStringLiteral("Hari"), pan);
    }
    // Cash rows send no event, so they also check that a new checkout starts with cash.
    if (method != QLatin1String("Cash")) {
      scene.bloc->add(CheckoutUpdatePaymentMethod{method, true});
    }
    QCOMPARE(invoiceTypeToJson(scene.form().invoiceType), expectType);
    // An answer pairs a bill with an error text; here the bill is set and the error is empty.
    scene.repo.creations.push_back({billFor(order), std::nullopt});
    scene.finalize();
    QVERIFY(std::holds_alternative<CheckoutSuccess>(scene.bloc->state()));
    const QJsonObject sent = scene.sent();
    const QJsonObject expected = QJsonDocument::fromJson(expectInput.toUtf8()).object();
    // Keys outside the row's JSON are not compared. A key absent from the input yields Undefined,
    // which is not equal to Null, so an expected null means the key must really be sent. On a
    // mismatch the whole input is printed.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      QVERIFY2(sent.value(it.key()) == it.value(),
               qPrintable(it.key() + QStringLiteral(" = ") + QJsonDocument(sent).toJson(QJsonDocument::Compact)));
    }
    // The key joins the order id and the clock's milliseconds. The fake clock has not been
    // advanced since the bloc was opened, so reading it now gives the same number.
    QCOMPARE(sent["idempotencyKey"].toString(), QStringLiteral("req-42-%1").arg(scene.clock.nowMs()));
    QCOMPARE(sent["deviceId"].toString(), QStringLiteral("DEV-1"));
    QCOMPARE(sent["orderUuid"].toString(), order.uuid);
    QCOMPARE(sent["issueDate"].toString(), QStringLiteral("2026-12-14"));
    const QJsonObject line = sent["lineItems"].toArray().at(0).toObject();
    const QJsonObject expectedLine = QJsonDocument::fromJson(expectLine.toUtf8()).object();
    for (auto it = expectedLine.begin(); it != expectedLine.end(); ++it) {
      QVERIFY2(line.value(it.key()) == it.value(), qPrintable(it.key()));
    }
    QCOMPARE(line["hsCode"], QJsonValue(QJsonValue::Null));
  }

  void buyerPanSwitchesTypeWithoutTouchingAmounts() {
    CheckoutBlocScene scene;
    scene.open(vatProfile(), orderOf(1, {{"Momo", "Default", 5, 100}}));
    const BillSummaryViewModel before = scene.form().summary;
    QCOMPARE(scene.form().invoiceType, InvoiceType::abbreviatedVat);
    // A PAN without a name is enough for the standard type; an empty PAN further down brings the
    // abbreviated one back.
    scene.buyer(std::nullopt, QStringLiteral("123456789"));
    QCOMPARE(scene.form().invoiceType, InvoiceType::standardVat);
    QCOMPARE(scene.form().summary, before);
    scene.buyer(std::nullopt, QString());
    QCOMPARE(scene.form().invoiceType, InvoiceType::abbreviatedVat);
  }

  // Lines make the subtotal; an order total that disagrees is only logged. A negative discount
  // counts as none. Empty buyer fields travel as null, a "Default" variant without a name.
  void amountsComeFromTheLines() {
    CheckoutBlocScene scene;
    // 3 times 120.5 is 361.5 and 2 times 40.333 is 80.666, together 442.166, which becomes 442.17
    // at two decimals.
    OrderDetailModel order = orderOf(7, {{"Momo", "Default", 3, 120.5}, {"Tea", "Milk", 2, 40.333}}, -20);
    order.totalPrice = 999;  // stale
    // Has to be registered before the warning is logged; Qt Test also fails the test if the
    // message does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Order 7 lines sum to \"442.17\""));
    scene.open(vatProfile(), order);
    QCOMPARE(scene.form().summary.subtotal, 442.17);
    QCOMPARE(scene.form().discount.amount, 0.0);
    QCOMPARE(scene.form().summary.discountAmount, 0.0);
    scene.buyer(QString(), QString());
    scene.repo.creations.push_back({billFor(order), std::nullopt});
    scene.finalize();
    const QJsonObject sent = scene.sent();
    QCOMPARE(sent["subtotal"].toDouble(), 442.17);
    QCOMPARE(sent["discountRate"].toDouble(), 0.0);
    QCOMPARE(sent["buyerName"], QJsonValue(QJsonValue::Null));
    QCOMPARE(sent["buyerPan"], QJsonValue(QJsonValue::Null));
    const QJsonArray lines = sent["lineItems"].toArray();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0]["variantName"], QJsonValue(QJsonValue::Null));
    QCOMPARE(lines[1]["variantName"].toString(), QStringLiteral("Milk"));
  }

  void discountAndZeroSubtotal() {
    CheckoutBlocScene scene;
    scene.open(vatProfile(), orderOf(8, {{"Momo", "Chicken", 2, 100}}, 50));
    QCOMPARE(scene.form().summary.discountAmount, 50.0);
    scene.repo.creations.push_back({billFor(orderOf(8, {})), std::nullopt});
    scene.finalize();
    // The discount is an amount, but it travels as a percentage of the subtotal: 50 of 2 times 100
    // is 25.
    QCOMPARE(scene.sent()["discountRate"].toDouble(), 25.0);

    CheckoutBlocScene empty;
    // A free line gives a subtotal of 0, where working out the percentage would divide by zero;
    // the rate must come out as 0.
    empty.open(vatProfile(), orderOf(9, {{"Water", "Default", 1, 0}}));
    empty.repo.creations.push_back({billFor(orderOf(9, {})), std::nullopt});
    empty.finalize();
    QCOMPARE(empty.sent()["discountRate"].toDouble(), 0.0);
  }

  // The document of a new bill: the bill's own amounts; the checkout's type, issuer and method when
  // the bill names none; the tables joined; the time of building when the bill has no transaction date.
  void documentOfANewBill() {
    CheckoutBlocScene scene;
    const OrderDetailModel order = orderOf(10, {{"Momo", "Chicken", 1, 100}}, std::nullopt, {"T1", "T2"});
    scene.open(vatProfile(), order);
    scene.bloc->add(CheckoutUpdatePaymentMethod{QStringLiteral("Bank Transfer"), true});
    BillModel bill = billFor(order);
    // One day before the clock's date, so a document that took the invoice date instead of the
    // time of building would be noticed below.
    bill.invoiceDateAd = QStringLiteral("2026-12-13");
    scene.repo.creations.push_back({bill, std::nullopt});
    scene.finalize();
    const auto& success = std::get<CheckoutSuccess>(scene.bloc->state());
    QCOMPARE(success.rawBill, bill);
    QCOMPARE(success.bill.tableName, std::optional<QString>("T1, T2"));
    QCOMPARE(success.bill.issuedBy, QStringLiteral("Demo Owner"));
    // The document keeps the method as it was chosen, while the input sends it in capitals.
    QCOMPARE(success.bill.paymentMethod, QStringLiteral("Bank Transfer"));
    QCOMPARE(success.bill.transactionDate, QStringLiteral("2026-12-14T11:45:00"));
    QCOMPARE(success.bill.summary.totalAmountPayable, 113.0);
    QVERIFY(!success.bill.isCancelled);
    QCOMPARE(scene.cartClears, 1);
  }

  // One key for the whole checkout; a second finalize while the first runs does nothing.
  void oneKeyOneRequest() {
    CheckoutBlocScene scene;
    const OrderDetailModel order = orderOf(11, {{"Momo", "Chicken", 1, 100}});
    scene.open(vatProfile(), order);
    const QString key = QStringLiteral("req-11-%1").arg(scene.clock.nowMs());
    // The key exists before anything is finalized. Moving the clock afterwards means a key made
    // anew at finalizing would carry other milliseconds and fail the comparisons at the end.
    QCOMPARE(scene.bloc->idempotencyKey(), key);
    scene.clock.advance(std::chrono::seconds(5));

    // After a timeout the client can't tell whether the bill was created, so the retry must carry
    // the same key for the repeat to be recognized.
    scene.repo.creations.push_back(
        {std::nullopt, QStringLiteral("Connection timed out. Please check your internet connection.")});
    scene.finalize();
    // Processing, error, form: the error is a passing state, and the bloc goes back to the form by
    // itself so the user can try again.
    QCOMPARE(scene.seen.size(), 3);
    QVERIFY(std::holds_alternative<CheckoutProcessing>(scene.seen[0]));
    COMPARE_STATE(
        scene.seen[1],
        CheckoutState(CheckoutError{QStringLiteral("Connection timed out. Please check your internet connection.")}));
    QVERIFY(std::holds_alternative<CheckoutEditing>(scene.seen[2]));
    QCOMPARE(scene.cartClears, 0);

    scene.clock.advance(std::chrono::seconds(5));
    // Holds the create call open, so the second finalize and the late buyer edit arrive while the
    // request is still running.
    scene.repo.createGate.closed = true;
    scene.repo.creations.push_back({billFor(order), std::nullopt});
    scene.bloc->add(CheckoutFinalizeBill{});
    scene.bloc->add(CheckoutFinalizeBill{});
    scene.buyer(QStringLiteral("late"), std::nullopt);
    QVERIFY(waitUntil([&] { return scene.repo.calls.size() == 2; }));
    // Gives a wrongly started third request time to show up; counting at once could miss it.
    QTest::qWait(10);
    QCOMPARE(scene.repo.calls.count(QStringLiteral("create")), 2);  // the failed one and this one
    scene.repo.createGate.open();
    QVERIFY(waitUntil([&] { return std::holds_alternative<CheckoutSuccess>(scene.bloc->state()); }));
    QCOMPARE(scene.repo.created.size(), 2);
    QCOMPARE(scene.repo.created[0].idempotencyKey, key);
    QCOMPARE(scene.repo.created[1].idempotencyKey, key);
    // The edit sent during processing must not reach the request.
    QCOMPARE(scene.repo.created[1].buyerName, std::nullopt);
  }

  // The order has a bill already: it is fetched and shown as stored; a cancelled one is an error.
  void billAlreadyExists_data() {
    QTest::addColumn<QString>("storedStatus");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("message");
    QTest::newRow("stored bill") << "issued" << true << "";
    QTest::newRow("cancelled bill") << "cancelled" << true << "This order's bill was cancelled";
    QTest::newRow("no bill after all") << "" << false << "Unable to complete checkout. Please try again.";
  }
  void billAlreadyExists() {
    QFETCH(QString, storedStatus);
    QFETCH(bool, found);
    QFETCH(QString, message);
    CheckoutBlocScene scene;
    const OrderDetailModel order = orderOf(12, {{"Momo", "Chicken", 1, 100}}, std::nullopt, {"T5"});
    scene.open(vatProfile(), order);
    // This error text makes the bloc look up the order's bill instead of reporting the failure.
    scene.repo.creations.push_back(
        {std::nullopt, QStringLiteral("ErrBillAlreadyExists: this order already has a bill")});
    // The stored bill is made to differ from the checkout: id 77, and category standard although
    // the form, having no buyer PAN, is abbreviated. A document built from the form would show the
    // wrong type.
    BillModel stored = billFor(order, 77);
    stored.status = storedStatus;
    stored.category = QStringLiteral("standard");
    stored.cbmsSynced = true;
    stored.transactionDateAd.reset();
    // Both parts empty means a lookup that worked but found nothing, unlike a failed lookup, which
    // carries a text.
    scene.repo.lookups.push_back(
        {found ? std::optional<BillModel>(stored) : std::optional<BillModel>(std::nullopt), std::nullopt});
    scene.finalize();
    QCOMPARE(scene.repo.calls.last(), QStringLiteral("lookup order-uuid-12 1"));
    if (message.isEmpty()) {
      const auto& success = std::get<CheckoutSuccess>(scene.bloc->state());
      QCOMPARE(success.rawBill.id, qint64(77));
      QCOMPARE(success.bill.invoiceType, InvoiceType::standardVat);  // the stored bill's own type
      QVERIFY(success.bill.isRealtime);
      QCOMPARE(success.bill.tableName, std::optional<QString>("T5"));
      // The stored bill has the order's id, 12, but its document leaves orderId empty. The table
      // name still comes from the order.
      QCOMPARE(success.bill.orderId, std::nullopt);
      QCOMPARE(success.bill.transactionDate, stored.invoiceDateAd);  // a stored bill keeps its day
      QCOMPARE(scene.cartClears, 1);
    } else {
      // The last state is the form again, so the error is the one before it.
      COMPARE_STATE(scene.seen.at(scene.seen.size() - 2), CheckoutState(CheckoutError{message}));
      QVERIFY(std::holds_alternative<CheckoutEditing>(scene.bloc->state()));
      QCOMPARE(scene.cartClears, 0);
    }
  }

  // A failure back to the exact form; a lookup failure replaces the first one.
  void failuresReturnToTheForm() {
    CheckoutBlocScene scene;
    const OrderDetailModel order = orderOf(13, {{"Momo", "Chicken", 1, 100}});
    scene.open(vatProfile(), order);
    // The spaces around the name are deliberate: the form must come back with the text exactly as
    // entered, untrimmed.
    scene.buyer(QStringLiteral(" Sita "), QStringLiteral("123456789"));
    scene.bloc->add(CheckoutUpdatePaymentMethod{QStringLiteral("Card"), true});
    // A copy taken before finalizing, to compare with the state the bloc returns to.
    const CheckoutEditing form = scene.form();
    scene.repo.creations.push_back({std::nullopt, QStringLiteral("ErrBillAlreadyExists")});
    scene.repo.lookups.push_back(
        {std::nullopt, QStringLiteral("Network error. Please check your internet connection.")});
    scene.finalize();
    COMPARE_STATE(
        scene.seen.at(scene.seen.size() - 2),
        CheckoutState(CheckoutError{QStringLiteral("Network error. Please check your internet connection.")}));
    COMPARE_STATE(scene.bloc->state(), CheckoutState(form));
    // A failure text unfit for the user reads as the fallback.
    scene.repo.creations.push_back(
        {std::nullopt, QStringLiteral("type error at BillModel.id: required value is null")});
    scene.finalize();
    COMPARE_STATE(scene.seen.at(scene.seen.size() - 2), CheckoutState(CheckoutError{CheckoutBloc::kFallbackMessage}));
  }

  // The bill exists: a cart snapshot that cannot be cleared is logged and the checkout succeeds.
  void cartClearFailureDoesNotFail() {
    CheckoutBlocScene scene;
    const OrderDetailModel order = orderOf(14, {{"Momo", "Chicken", 1, 100}});
    scene.open(vatProfile(), order);
    scene.cartClearFails = true;
    scene.repo.creations.push_back({billFor(order), std::nullopt});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not clear the pending cart snapshot after bill 5"));
    scene.finalize();
    QVERIFY(std::holds_alternative<CheckoutSuccess>(scene.bloc->state()));
    // One attempt and no retry: the failed clearing is counted by the scene as well.
    QCOMPARE(scene.cartClears, 1);
  }

  // The device secret stays out of every text form of the input and the state.
  void secretNeverInText() {
    CheckoutBlocScene scene;
    const OrderDetailModel order = orderOf(15, {{"Momo", "Chicken", 1, 100}});
    scene.open(vatProfile(), order);
    // Builds the input directly, without a request, so the secret can be checked on the input
    // itself: the field holds the real value and just its text form is masked.
    const CreateBillInput input = scene.bloc->buildInput(scene.form(), scene.clock.now());
    QCOMPARE(input.deviceSecret, std::optional<QString>("s3cret-device"));
    QVERIFY(!input.toString().contains(QStringLiteral("s3cret-device")));
    QVERIFY(input.toString().contains(QStringLiteral("deviceSecret: ***")));
    // Looks for a mere fragment of the secret, so a partly masked value would fail too.
    QVERIFY(!toString(scene.bloc->state()).contains(QStringLiteral("s3cret")));
  }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc include below is needed for its
// meta-object code to be compiled.
VELTO_TEST_CLASS(CheckoutBlocTest);
#include "checkout_bloc_test.moc"
