/*
 * Checks how bill records are read from JSON, refused when malformed, written back, compared,
 * hashed, printed and turned into printable documents. Two fixture builders return a fresh JSON
 * object on each call, so a reading test starts from a valid bill or summary row, changes a key or
 * two and passes the result to fromJson. Records that are only written are built in code and
 * compared with exact compact JSON and text. The document tests install a fake clock before
 * building anything, because a transaction date can fall back to the current time.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "core/json/json_fields.h"
#include "core/utils/clock.h"
#include "models/bill_model/bill_model.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"
#include "models/bill_model/checkout_models.h"
#include "models/order_payment_model/order_payment_model.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;

namespace {

// Stops the whole run through qFatal when a fixture is broken, since the checks after it would
// mean nothing. isObject() is false for text that does not parse and also for a top-level array,
// so one test covers both.
QJsonObject parse(const char* text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
  if (!document.isObject()) {
    qFatal("bad fixture: %s", qPrintable(error.errorString()));
  }
  return document.object();
}

// A bill as the billing endpoint sends it, with only the required keys and one line.
QJsonObject minimalBill() {
  // The amounts agree with each other: 2 × 565 = 1130 including 13 % VAT, 1130 / 1.13 = 1000
  // taxable, and 130 VAT. Optional keys such as reprintCount, isCreditNote and qrPayload are left
  // out on purpose; adding one here would take away what the test of the defaults relies on.
  return parse(R"({
    "id": 41, "invoiceNumber": "INV-2082-000041", "orderId": 7001, "branchId": 3,
    "billType": "vat", "category": "abbreviated",
    "subtotal": 1130, "discountAmount": 0, "taxableAmount": 1000, "vatRate": 13, "vatAmount": 130,
    "grandTotal": 1130, "vatRebateAmount": 0,
    "fiscalYear": "2082-83", "invoiceDateBs": "2082-08-28", "invoiceDateAd": "2026-12-14",
    "sellerPan": "601234567", "sellerName": "Himal Cafe", "sellerAddress": "Thamel, Kathmandu",
    "status": "issued",
    "lines": [{"id": 1, "billId": 41, "productName": "Chicken Momo", "variantName": "Default",
               "quantity": 2, "unitPrice": 565, "lineTotal": 1130, "createdAt": "2026-12-14T06:00:00Z"}],
    "createdAt": "2026-12-14T06:00:00Z", "updatedAt": "2026-12-14T06:00:00Z"
  })");
}

// Unlike the full bill above, this row has to carry isCreditNote and wasOffline, because the
// summary reader gives them no default.
QJsonObject minimalSummary() {
  return parse(R"({
    "id": 41, "orderId": 7001, "branchId": 3, "billType": "vat", "category": "abbreviated",
    "subtotal": 1130, "discountAmount": 0, "taxableAmount": 1000, "vatRate": 13, "vatAmount": 130,
    "grandTotal": 1130, "vatRebateAmount": 0, "status": "issued", "fiscalYear": "2082-83",
    "invoiceDateBs": "2082-08-28", "invoiceDateAd": "2026-12-14", "isCreditNote": false,
    "wasOffline": true, "invoiceFormat": "abbreviated",
    "createdAt": "2026-12-14T06:00:00Z", "updatedAt": "2026-12-14T06:00:00Z"
  })");
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the table for
// the slot of the same name. Q_OBJECT in a .cpp file needs the generated moc file included after
// the class, which is why that include closes the file.
class BillRecordsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Goes through the defaults twice, first with the keys absent and then with explicit nulls,
  // since the reader has to treat both alike for optional and defaulted fields.
  void readsBillWithDefaults() {
    const BillModel bill = BillModel::fromJson(minimalBill());
    QCOMPARE(bill.id, 41);
    QCOMPARE(bill.grandTotal, 1130.0);
    QCOMPARE(bill.reprintCount, 0);
    QVERIFY(!bill.isOriginalPrinted && !bill.isDigitalPayment && !bill.isCreditNote && !bill.cbmsSynced);
    QVERIFY(!bill.qrPayload.has_value());
    QVERIFY(!bill.serialInFy.has_value());
    QCOMPARE(bill.lines.size(), 1);
    // The model keeps the variant name "Default" exactly as sent. It is hidden only later, when a
    // preview line is built from this one.
    QCOMPARE(bill.lines[0].variantName, std::optional<QString>(QStringLiteral("Default")));
    QVERIFY(!bill.lines[0].productVariantPriceId.has_value());

    // A null list reads as an empty one and a null flag as false, so neither makes the bill
    // unreadable.
    QJsonObject json = minimalBill();
    json.insert(QStringLiteral("lines"), QJsonValue::Null);
    json.insert(QStringLiteral("qrPayload"), QJsonValue::Null);
    json.insert(QStringLiteral("isCreditNote"), QJsonValue::Null);
    const BillModel nulls = BillModel::fromJson(json);
    QVERIFY(nulls.lines.isEmpty());
    QVERIFY(!nulls.qrPayload && !nulls.isCreditNote);
  }

  // What counts for an integer field is whether the value is whole, not how the JSON number was
  // written: 2.0 reads as 2, and a negative such as -3.0 is kept.
  void readsNumbersByKind() {
    QJsonObject json = minimalBill();
    json.insert(QStringLiteral("id"), 7.0);
    json.insert(QStringLiteral("reprintCount"), 2.0);
    json.insert(QStringLiteral("serialInFy"), -3.0);
    // QJsonArray and QJsonObject hand out copies, so a change to a nested line has to be stored
    // back step by step: the line into the array, then the array into the bill. Without both steps
    // the bill would still hold the old line.
    QJsonArray lines = json.value(QStringLiteral("lines")).toArray();
    QJsonObject line = lines[0].toObject();
    line.insert(QStringLiteral("quantity"), 2.0);
    lines[0] = line;
    json.insert(QStringLiteral("lines"), lines);
    json.insert(QStringLiteral("qrPayload"), QJsonObject{{QStringLiteral("offlineText"), QStringLiteral("QRDATA")}});
    const BillModel bill = BillModel::fromJson(json);
    QCOMPARE(bill.id, 7);
    QCOMPARE(bill.reprintCount, 2);
    QCOMPARE(bill.serialInFy, std::optional<qint64>(-3));
    QCOMPARE(bill.lines[0].quantity, 2);
    QCOMPARE(bill.qrPayload->offlineText, QStringLiteral("QRDATA"));
    QVERIFY(!bill.qrPayload->verifyUrl);

    // An integer field takes no fraction and nothing outside the 64-bit range.
    for (const QJsonValue& bad : {QJsonValue(2.9), QJsonValue(9223372036854775808.0), QJsonValue(1e300)}) {
      // Each bad value goes into a fresh bill, so reprintCount is the only possible cause of the
      // refusal. 2.9 must not be cut to 2, and 9223372036854775808 is 2^63, one more than the
      // largest qint64.
      QJsonObject refused = minimalBill();
      refused.insert(QStringLiteral("reprintCount"), bad);
      QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, BillModel::fromJson(refused));
    }
  }

  // Each row spoils one key of an otherwise valid bill. Null is itself a value under test, so
  // removing a key needs the separate undefined marker.
  void rejectsMalformedBills_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");  // undefined = remove the key
    QTest::newRow("required missing") << "invoiceNumber" << QJsonValue(QJsonValue::Undefined);
    // For a required key an explicit null is as bad as absence, whereas an optional or defaulted
    // key accepts both.
    QTest::newRow("required null") << "grandTotal" << QJsonValue(QJsonValue::Null);
    // Strings and numbers are not converted into each other in either direction: "41" is no id,
    // and a PAN sent as a bare number is refused although its digits would be the same.
    QTest::newRow("number as string") << "id" << QJsonValue(QStringLiteral("41"));
    QTest::newRow("string as number") << "sellerPan" << QJsonValue(601234567);
    // Optional means the key may be absent or null. Once a value is there, its kind has to be
    // right.
    QTest::newRow("optional of wrong kind") << "customerName" << QJsonValue(12);
    // The text "false" is not taken for a boolean, nor quietly replaced by the default.
    QTest::newRow("default of wrong kind") << "isCreditNote" << QJsonValue(QStringLiteral("false"));
    QTest::newRow("qr payload not an object") << "qrPayload" << QJsonValue(QStringLiteral("text"));
    // The elements of the array are checked as well, so one bad line makes the whole bill
    // unreadable instead of being dropped.
    QTest::newRow("line not an object") << "lines" << QJsonValue(QJsonArray{1});
    QTest::newRow("lines not an array") << "lines" << QJsonValue(QJsonObject{});
    QTest::newRow("line missing field") << "lines" << QJsonValue(QJsonArray{QJsonObject{{"id", 1}}});
  }
  void rejectsMalformedBills() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject json = minimalBill();
    if (value.isUndefined()) {
      json.remove(key);
    } else {
      json.insert(key, value);
    }
    // Missing keys, nulls and wrong kinds raise the same exception type, so a caller needs a
    // single handler for a malformed bill.
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, BillModel::fromJson(json));
  }

  // Stricter than the full bill: there a null isCreditNote reads as false, while here a null or
  // missing flag is an error.
  void summaryRowsNeedTheirFlags() {
    const BillSummaryModel row = BillSummaryModel::fromJson(minimalSummary());
    QVERIFY(row.wasOffline);
    QCOMPARE(row.invoiceFormat, QStringLiteral("abbreviated"));
    for (const char* key : {"isCreditNote", "wasOffline"}) {
      QJsonObject json = minimalSummary();
      // insert() on an existing key replaces its value, so the same object first tests null and
      // then, once the key is removed, absence.
      json.insert(QLatin1String(key), QJsonValue::Null);
      QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, BillSummaryModel::fromJson(json));
      json.remove(QLatin1String(key));
      QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, BillSummaryModel::fromJson(json));
    }
    // The round trip also shows that toJson writes both flags, since reading the row back would
    // throw without them.
    QCOMPARE(BillSummaryModel::fromJson(row.toJson()), row);
  }

  // Writing is wider than reading: keys the input lacked come out as null or as their default, and
  // the result has to read back to an equal bill.
  void writesEveryKeyAndReadsBack() {
    const BillModel bill = BillModel::fromJson(minimalBill());
    const QJsonObject json = bill.toJson();
    // The fixture has 23 keys and the written bill 49, so the other 26 come from absent fields. A
    // field added to or removed from the written JSON changes this count.
    QCOMPARE(json.size(), 49);
    QVERIFY(json.value(QStringLiteral("customerName")).isNull());
    QVERIFY(json.value(QStringLiteral("qrPayload")).isNull());
    QCOMPARE(json.value(QStringLiteral("reprintCount")), QJsonValue(0));
    // The same holds for lines: 8 keys come in and 10 go out.
    QCOMPARE(json.value(QStringLiteral("lines")).toArray().at(0).toObject().size(), 10);
    QCOMPARE(BillModel::fromJson(json), bill);
    // Equal records must have equal hashes, or a QSet or QHash would fail to find a bill that was
    // read back.
    QCOMPARE(qHash(BillModel::fromJson(json)), qHash(bill));

    // Shows that equality reaches into the lines and that a copy is independent. If the edit also
    // reached the original's lines, the two bills would still compare equal.
    BillModel other = bill;
    other.lines[0].unitPrice = 566;
    QVERIFY(other != bill);
    // Only the start of the text is compared, enough to fix the field order and to show that an
    // absent orderUuid prints as null.
    QVERIFY(bill.toString().startsWith(
        QStringLiteral("BillModel(id: 41, invoiceNumber: INV-2082-000041, orderId: 7001, orderUuid: null,")));
    QCOMPARE(BillQrModel{.offlineText = QStringLiteral("x")}.toString(),
             QStringLiteral("BillQrModel(offlineText: x, verifyUrl: null)"));
  }

  // A filter differs from the bill records in that a field not set is left out of the JSON instead
  // of being written as null.
  void filterWritesOnlyWhatIsSet() {
    QCOMPARE(GetBillsInput{}.toJson(), QJsonObject{});
    const GetBillsInput first{.page = 1, .perPage = 20};
    // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared byte
    // for byte.
    QCOMPARE(QJsonDocument(first.toJson()).toJson(QJsonDocument::Compact), QByteArray(R"({"page":1,"perPage":20})"));
    GetBillsInput returns = first;
    returns.adjustmentType = QStringLiteral("sales_return");
    // Moving to the next page copies the filter and changes only the page, here from 1 to 2, so
    // the adjustment type and page size carry over. Reading *returns.page is valid because page
    // was set in the first filter.
    GetBillsInput next = returns;
    next.page = *returns.page + 1;
    QCOMPARE(next.adjustmentType, returns.adjustmentType);
    QCOMPARE(next.perPage, std::optional<qint64>(20));
    QCOMPARE(next.toJson().value(QStringLiteral("page")), QJsonValue(2));
    QVERIFY(GetBillsInput{}.toString().startsWith(
        QStringLiteral("GetBillsInput(fromDate: null, toDate: null, sortBy: null")));
  }

  // The records that are only written: their JSON (every key, absent values as null), their text
  // and a hash that agrees with equality.
  void writtenRecordsWriteEveryKeyAndPrintEveryField_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("expectedJson");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<bool>("hashAgrees");
    // Turns a record of any type into plain bytes, texts and a bool while the table is being
    // built, so different record types can share one table and one test body. The hash is compared
    // with that of a separate copy, which must agree because the two are equal.
    const auto row = [](const char* name, const auto& value, const char* json, const char* text) {
      const auto copy = value;
      QTest::newRow(name) << QJsonDocument(value.toJson()).toJson(QJsonDocument::Compact) << QByteArray(json)
                          << value.toString() << QString::fromUtf8(text) << (qHash(copy) == qHash(value));
    };
    // The JSON and the text order their fields differently: QJsonObject sorts its keys, while the
    // text follows the struct, with percentage before isPercentage.
    row("discount",
        CheckoutDiscountViewModel{
            .amount = 50, .percentage = 10, .isPercentage = true, .reason = QStringLiteral("Regular")},
        R"({"amount":50,"isPercentage":true,"percentage":10,"reason":"Regular"})",
        "CheckoutDiscountViewModel(amount: 50, percentage: 10, isPercentage: true, reason: Regular)");
    row("discount, no reason", CheckoutDiscountViewModel{},
        R"({"amount":0,"isPercentage":false,"percentage":0,"reason":null})",
        "CheckoutDiscountViewModel(amount: 0, percentage: 0, isPercentage: false, reason: null)");
    // Nothing is set here, so the row fixes the defaults: the method Cash, not digital and no VAT
    // refund.
    row("payment", CheckoutPaymentViewModel{}, R"({"isDigital":false,"method":"Cash","vatRefundAmount":0})",
        "CheckoutPaymentViewModel(method: Cash, isDigital: false, vatRefundAmount: 0)");
    row("buyer", CheckoutBuyerInfoViewModel{.name = QStringLiteral("Sita"), .pan = QStringLiteral("301234567")},
        R"({"address":null,"name":"Sita","pan":"301234567","phone":null})",
        "CheckoutBuyerInfoViewModel(name: Sita, phone: null, address: null, pan: 301234567)");
    // An amount with a fraction appears as 1250.5 in both forms, without padding to two decimals.
    row("order payment",
        OrderPaymentModel{.method = QStringLiteral("Card"), .amount = 1250.5, .note = QStringLiteral("tip")},
        R"({"amount":1250.5,"method":"Card","note":"tip"})",
        "OrderPaymentModel(method: Card, amount: 1250.5, note: tip)");
  }

  void writtenRecordsWriteEveryKeyAndPrintEveryField() {
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, expectedJson);
    QFETCH(QString, text);
    QFETCH(QString, expectedText);
    QFETCH(bool, hashAgrees);
    QCOMPARE(json, expectedJson);
    QCOMPARE(text, expectedText);
    QVERIFY(hashAgrees);
  }

  // Writes each unset field as null, the opposite of the list filter, and can be read back to an
  // equal input.
  void creationInputWritesAllKeys() {
    CreateBillInput input{.branchId = 3, .invoiceFormat = QStringLiteral("abbreviated"), .orderId = 7001};
    input.lineItems.append(CreateBillLineInput{.description = QStringLiteral("Chicken Momo"), .quantity = 2});
    const QJsonObject json = input.toJson();
    QCOMPARE(json.size(), 34);
    // value() on a missing key gives undefined, for which isNull() is false, so these checks prove
    // that the keys are present as well as null.
    QVERIFY(json.value(QStringLiteral("deviceId")).isNull());
    QVERIFY(json.value(QStringLiteral("isIncomeTaxForm")).isNull());
    QVERIFY(json.value(QStringLiteral("source")).isNull());
    const QJsonObject line = json.value(QStringLiteral("lineItems")).toArray().at(0).toObject();
    QCOMPARE(line.size(), 7);
    QVERIFY(line.contains(QStringLiteral("unitPrice")) && line.value(QStringLiteral("unitPrice")).isNull());
    QCOMPARE(line.value(QStringLiteral("quantity")), QJsonValue(2));

    // Changing a quantity in the copy must make the inputs unequal and leave the original as it
    // was, which the read-back below then compares with the JSON written earlier.
    CreateBillInput other = input;
    other.lineItems[0].quantity = 3;
    QVERIFY(other != input);
    QCOMPARE(CreateBillInput::fromJson(json), input);
  }

  void buildsLinesByTheSharedRule() {
    // The line total is 179.99 although 3 × 60 = 180, so a preview that multiplied again would be
    // noticed.
    BillLineModel line{.productName = QStringLiteral("Tea"), .quantity = 3, .unitPrice = 60, .lineTotal = 179.99};
    for (const char* hidden : {"Default", ""}) {
      line.variantName = QString::fromLatin1(hidden);
      QVERIFY(!BillLinePreviewViewModel::fromBillLine(line).variantName);
    }
    // The comparison that hides a variant is case-sensitive: "Default" disappears, while a variant
    // really called "default" is shown.
    line.variantName = QStringLiteral("default");
    const BillLinePreviewViewModel preview = BillLinePreviewViewModel::fromBillLine(line);
    QCOMPARE(preview.variantName, std::optional<QString>(QStringLiteral("default")));
    QCOMPARE(preview.quantity, 3.0);
    QCOMPARE(preview.lineAmount, 179.99);  // the server's, not quantity × rate
  }

  // Takes one bill through three documents: at checkout, as a stored bill with default context,
  // and as a stored bill with its own context. The bill is changed between them, so the order of
  // the blocks matters.
  void buildsDocumentsFromBills() {
    // The clock is declared before the scope that refers to it, so it is destroyed after it.
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    BillModel bill = BillModel::fromJson(minimalBill());
    bill.qrPayload = BillQrModel{.offlineText = QStringLiteral("QRDATA")};

    // At checkout the invoice type, issuer and payment method come from the context. The bill's
    // category is abbreviated, yet the document is retailVat as the context says.
    const auto checkout = BillPreviewViewModel::fromCheckout(
        bill, CheckoutBillContext{.invoiceType = InvoiceType::retailVat,
                                  .issuerName = QStringLiteral("Sita"),
                                  .paymentMethod = QStringLiteral("Card"),
                                  .bookedTableNames = {QStringLiteral("T1"), QStringLiteral("T2")}});
    QCOMPARE(checkout.issuedBy, QStringLiteral("Sita"));
    QCOMPARE(checkout.paymentMethod, QStringLiteral("Card"));
    QCOMPARE(checkout.invoiceType, InvoiceType::retailVat);
    QCOMPARE(checkout.tableName, std::optional<QString>(QStringLiteral("T1, T2")));
    // The document carries only the offline text of the QR record, as a plain string.
    QCOMPARE(checkout.qrPayload, std::optional<QString>(QStringLiteral("QRDATA")));
    QCOMPARE(checkout.sellerPhone, QString());
    QCOMPARE(checkout.summary.totalAmountPayable, 1130.0);
    QCOMPARE(checkout.summary.taxRate, 13.0);
    QVERIFY(!checkout.lines[0].variantName);

    const QJsonObject json = checkout.toJson();
    QCOMPARE(json.size(), 32);
    for (const char* key :
         {"orderId", "cbmsSyncState", "referenceInvoiceNumber", "orderSlipNo", "cancellationReason"}) {
      // A checkout document has no order id even though the bill has 7001, and such keys are still
      // written as null. The key is the failure message, because the loop would otherwise not tell
      // which one failed.
      QVERIFY2(json.contains(QLatin1String(key)) && json.value(QLatin1String(key)).isNull(), key);
    }
    QCOMPARE(json.value(QStringLiteral("isRealtime")), QJsonValue(false));
    QCOMPARE(json.value(QStringLiteral("isCancelled")), QJsonValue(false));
    QCOMPARE(json.value(QStringLiteral("invoiceType")), QJsonValue(QStringLiteral("retail_vat")));
    QCOMPARE(json.value(QStringLiteral("summary")).toObject().value(QStringLiteral("discountType")),
             QJsonValue(QStringLiteral("amount")));

    // The capitals are deliberate: the status still counts as cancelled, and "PAN" with "Standard"
    // still gives standardPan.
    bill.status = QStringLiteral("CANCELLED");
    bill.cancellationReason = QStringLiteral("Wrong table");
    bill.billType = QStringLiteral("PAN");
    bill.category = QStringLiteral("Standard");
    bill.cbmsSynced = true;
    // Without a context the document keeps the order id, names no table and uses "Cashier" as
    // issuer, since the fixture names none.
    const auto stored = BillPreviewViewModel::fromStoredBill(bill);
    QVERIFY(stored.isCancelled);
    QCOMPARE(stored.cancellationReason, bill.cancellationReason);
    QCOMPARE(stored.invoiceType, InvoiceType::standardPan);
    QCOMPARE(stored.issuedBy, QStringLiteral("Cashier"));
    QCOMPARE(stored.paymentMethod, QStringLiteral("Cash"));  // no method stored: paid in cash
    QCOMPARE(stored.orderId, std::optional<qint64>(7001));
    QVERIFY(stored.isRealtime);
    QVERIFY(!stored.tableName);

    // The context replaces the fallback issuer, drops the order id on request and supplies the
    // table name. A single table appears without a separator.
    const auto sheet =
        BillPreviewViewModel::fromStoredBill(bill, StoredBillContext{.issuedByFallback = QStringLiteral("Ram"),
                                                                     .withOrderId = false,
                                                                     .bookedTableNames = {QStringLiteral("Patio")}});
    QVERIFY(!sheet.orderId);
    QCOMPARE(sheet.issuedBy, QStringLiteral("Ram"));
    QCOMPARE(sheet.tableName, std::optional<QString>(QStringLiteral("Patio")));

    // Copying keeps everything not changed; an optional can be cleared.
    BillPreviewViewModel copy = stored;
    copy.reprintCount = 4;
    QCOMPARE(copy.lines, stored.lines);
    QCOMPARE(copy.summary, stored.summary);
    // Putting the old value back must restore both equality and hash, so neither may depend on
    // anything but the field values.
    copy.reprintCount = stored.reprintCount;
    QCOMPARE(copy, stored);
    QCOMPARE(qHash(copy), qHash(stored));
    copy.lines[0].unitRate += 1;
    QVERIFY(copy != stored);
  }

  // A stored bill without a transaction date prints its own invoice date, never the day it is
  // printed again; only a bill with neither falls back to the local date and time.
  void transactionDateOfStoredBill() {
    // The clock's date differs from the dates on the bill, so a document that used the clock by
    // mistake would show it. The late hour also puts Kathmandu on the next day, so a missing time
    // zone conversion would give the wrong date.
    test::FakeClock clock(QDateTime(QDate(2027, 1, 5), QTime(20, 30), Qt::UTC));
    test::FakeClock::Scope scope(clock);
    BillModel bill = BillModel::fromJson(minimalBill());
    bill.invoiceDateAd = QStringLiteral("2026-11-30");
    QCOMPARE(BillPreviewViewModel::fromStoredBill(bill).transactionDate, QStringLiteral("2026-11-30"));
    // The transaction date wins over the invoice date and is passed on as stored, without
    // conversion: 18:00 UTC stays as it is, although it is 23:45 in Kathmandu.
    bill.transactionDateAd = QStringLiteral("2026-11-29T18:00:00Z");
    QCOMPARE(BillPreviewViewModel::fromStoredBill(bill).transactionDate, QStringLiteral("2026-11-29T18:00:00Z"));
    // Both sources have to go before the clock is used. The transaction date is an optional and is
    // reset, while the invoice date is a plain string, for which being empty means there is none.
    bill.transactionDateAd.reset();
    bill.invoiceDateAd.clear();
    // 20:30 UTC is 02:15 the next day in Kathmandu.
    QCOMPARE(BillPreviewViewModel::fromCheckout(bill, {}).transactionDate, QStringLiteral("2027-01-06T02:15:00"));
  }
};

VELTO_TEST_CLASS(BillRecordsTest);
#include "bill_records_test.moc"
