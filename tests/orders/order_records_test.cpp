/*
 * Checks how JSON from the server becomes order, order detail, payment and overview records, and
 * how OrderMapper turns those records and loose text into other values. Two JSON texts, an order
 * and an order detail, feed the reading tests, which parse them afresh and then change single keys
 * to reach the failing cases. Reading a record is strict and throws, while the mapper's text
 * helpers fall back to a default or an empty result. Slots whose name has a matching _data slot
 * run once per row of it. The remaining-time test replaces the clock, so its results do not depend
 * on the time of the run.
 */
#include "core/utils/clock.h"
#include "enums/enum_codec.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_model/order_creation.h"
#include "models/order_model/order_mapper.h"
#include "models/order_model/order_model.h"
#include "models/order_overview_model/order_overview_model.h"
#include "models/payment_operation_response_model/payment_operation_response_model.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QtTest>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// Text that is not valid JSON, or whose top level is not an object, gives an empty object here. A
// typing error in a fixture therefore shows up later as a missing key, not as a parse error.
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Has no trackId, so the tests can see how an absent optional key is read and written. The status
// is spelled "pending_payment" on the wire, while the enum value is paymentPending.
const char* kOrder = R"({"id": 7, "uuid": "u", "status": "pending_payment", "totalPrice": 1500, "discount": 12,
  "createdAt": "2024-05-01T10:00:00Z", "branchId": 1, "orderTypeId": 2,
  "orderType": {"id": 2, "name": "Delivery"},
  "bookingDetails": {"bookedProperties": [{"id": 5, "name": "T5"}]},
  "items": [{"id": 3, "quantity": 2, "productVariantPriceId": 100,
             "productDetails": {"pricing": {"id": 100, "name": "Full", "currency": "NPR", "price": 120.5, "variantId": 10},
                                "variant": {"id": 10, "name": "Chicken"}}}]})";

// Three ordered items lie under two variants of one product. Pricing 5 occurs in items 11 and 13,
// so a pricing id alone does not identify a line. The creation time carries an offset, and
// bookingDetails is null, which the reader must accept.
const char* kDetail = R"({"id": 9, "uuid": "d", "branchId": 1, "createdAt": "2024-05-01T10:00:00+05:45",
  "orderTypeId": 1, "status": "confirmed", "totalPrice": 300.5, "orderType": {"id": 1, "name": "Dine in"},
  "bookingDetails": null,
  "orderedProducts": [{"id": 1, "name": "Momo", "orderedVariants": [
     {"id": 10, "name": "Chicken", "orderedItems": [
        {"id": 11, "quantity": 1, "productVariantPriceId": 5, "orderedProductPricing": {"id": 5, "name": "Full", "price": 120.5, "currency": "NPR"}},
        {"id": 12, "quantity": 2, "productVariantPriceId": 6, "orderedProductPricing": {"id": 6, "name": "Half", "price": 90, "currency": "NPR"}}]},
     {"id": 20, "name": "Veg", "orderedItems": [
        {"id": 13, "quantity": 1, "productVariantPriceId": 5, "orderedProductPricing": {"id": 5, "name": "Full", "price": 120.5, "currency": "NPR"}}]}]}]})";

}  // namespace

// Q_OBJECT in a source file needs the .moc include at the end of the file; without it the class's
// meta-object code is not compiled in.
class OrderRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void readsAndWritesAnOrder() {
    const OrderModel order = OrderModel::fromJson(parse(kOrder));
    QCOMPARE(order.status, OrderStatus::paymentPending);
    QCOMPARE(order.totalPrice, 1500.0);
    QCOMPARE(order.discount, std::optional<double>(12));
    QCOMPARE(order.items->first().productDetails->pricing->price, 120.5);
    const QJsonObject written = order.toJson();
    QCOMPARE(written["status"].toString(), QStringLiteral("pending_payment"));
    // The key must be written with a null value: a missing key would read as Undefined, for which
    // isNull() is false.
    QVERIFY(written["trackId"].isNull());
    // Reading back what was written must give an equal order, and equal orders must have equal
    // hashes, or lookups in a QHash or QSet would miss them.
    QCOMPARE(OrderModel::fromJson(written), order);
    QCOMPARE(qHash(OrderModel::fromJson(written)), qHash(order));
    // The text form prints an absent optional as "null" and the status by its enum name, not by
    // its wire spelling.
    QVERIFY(order.toString().startsWith(QStringLiteral("OrderModel(id: 7, uuid: u, trackId: null")));
    QVERIFY(order.toString().contains(QStringLiteral("status: OrderStatus.paymentPending")));

    // An order without the items key and an order with an empty list are different: the first has
    // no list at all, the second has a list of size 0.
    QJsonObject withoutItems = parse(kOrder);
    withoutItems.remove(QStringLiteral("items"));
    QVERIFY(!OrderModel::fromJson(withoutItems).items.has_value());
    withoutItems.insert(QStringLiteral("items"), QJsonArray());
    QCOMPARE(OrderModel::fromJson(withoutItems).items->size(), 0);
  }

  // A discount is an amount with paisa wherever it is read: the order, its details and the order
  // made from them.
  void discountsWithPaisa_data() {
    // The column types must match the types given to QFETCH in the test, and the names are how it
    // finds the values.
    QTest::addColumn<QJsonValue>("discount");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::newRow("whole") << QJsonValue(12) << std::optional<double>(12);
    QTest::newRow("paisa") << QJsonValue(62.25) << std::optional<double>(62.25);
    QTest::newRow("below a rupee") << QJsonValue(0.5) << std::optional<double>(0.5);
    // A null discount is read as no discount, not as 0.
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << std::optional<double>();
  }

  void discountsWithPaisa() {
    QFETCH(QJsonValue, discount);
    QFETCH(std::optional<double>, expected);
    QJsonObject orderJson = parse(kOrder);
    orderJson.insert(QStringLiteral("discount"), discount);
    const OrderModel order = OrderModel::fromJson(orderJson);
    QCOMPARE(order.discount, expected);
    QCOMPARE(OrderModel::fromJson(order.toJson()), order);
    QJsonObject detailJson = parse(kDetail);
    detailJson.insert(QStringLiteral("discount"), discount);
    const OrderDetailModel detail = OrderDetailModel::fromJson(detailJson);
    QCOMPARE(detail.discount, expected);
    QCOMPARE(OrderMapper::mapToOrderModelFromDetail(detail).discount, expected);
    // A number sent as a string is refused, even when its text is a valid amount. This part does
    // not use the row's value, so it gives the same result for each row.
    QJsonObject text = parse(kDetail);
    text.insert(QStringLiteral("discount"), QStringLiteral("62.25"));
    QVERIFY_THROWS_EXCEPTION(std::exception, OrderDetailModel::fromJson(text));
  }

  // A record that does not fit fails whole; nothing is defaulted.
  void strictReading_data() {
    QTest::addColumn<QString>("path");  // key to change, "items/0/<key>" for a line
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("error");
    // An unknown status is reported with the list of supported values, whereas the other rows
    // expect the model and key that failed, such as "OrderModel.uuid".
    QTest::newRow("status in capitals") << "status" << QJsonValue("PENDING") << "supported values: cancelled, pending";
    QTest::newRow("status null") << "status" << QJsonValue(QJsonValue::Null) << "OrderModel.status";
    // Undefined tells the test to remove the key. That is a different case from the null row
    // above, where the key stays in place.
    QTest::newRow("no uuid") << "uuid" << QJsonValue(QJsonValue::Undefined) << "OrderModel.uuid";
    QTest::newRow("no branchId") << "branchId" << QJsonValue(QJsonValue::Undefined) << "OrderModel.branchId";
    QTest::newRow("text total") << "totalPrice" << QJsonValue("12") << "OrderModel.totalPrice";
    QTest::newRow("line without pricing") << "items/0/productVariantPriceId" << QJsonValue(QJsonValue::Undefined)
                                          << "OrderExtendedItem.productVariantPriceId";
  }
  void strictReading() {
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(QString, error);
    QJsonObject json = parse(kOrder);
    // The prefix "items/0/" is eight characters long, so mid(8) leaves the key:
    // "items/0/productVariantPriceId" gives "productVariantPriceId".
    if (path.startsWith(QStringLiteral("items/0/"))) {
      QJsonArray items = json["items"].toArray();
      QJsonObject first = items.first().toObject();
      if (value.isUndefined()) {
        first.remove(path.mid(8));
      } else {
        first.insert(path.mid(8), value);
      }
      // toArray() and toObject() return copies, so the changed line has to be put back into the
      // array, and the array back into the order, for the change to reach the reader.
      items[0] = first;
      json.insert(QStringLiteral("items"), items);
    } else {
      if (value.isUndefined()) {
        json.remove(path);
      } else {
        json.insert(path, value);
      }
    }
    try {
      OrderModel::fromJson(json);
      QFAIL("the read did not fail");
    } catch (const std::exception& failure) {
      // Any std::exception is caught, so it is the message that proves the read failed on the
      // intended key. The full message is printed when it does not match.
      QVERIFY2(QString::fromUtf8(failure.what()).contains(error), failure.what());
    }
  }

  // Lines come out in nesting order, variant by variant. Each id joins the item id and the pricing
  // id: item 12 with pricing 6 gives "12_6", from which serverItemId() and pricingId() give back
  // 12 and 6.
  void detailConversions() {
    const OrderDetailModel detail = OrderDetailModel::fromJson(parse(kDetail));
    QVERIFY(!detail.bookingDetails.has_value());
    const QList<OrderItemModel> lines = OrderMapper::mapToOrderItemModelsFromDetail(detail);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).id, QStringLiteral("11_5"));
    QCOMPARE(lines.at(1).id, QStringLiteral("12_6"));
    QCOMPARE(lines.at(2).id, QStringLiteral("13_5"));
    QCOMPARE(lines.at(1).variant, QStringLiteral("Chicken - Half"));
    QCOMPARE(lines.at(1).serverItemId().value_or(0), qint64(12));
    QCOMPARE(lines.at(1).pricingId(), qint64(6));
    const OrderModel order = OrderMapper::mapToOrderModelFromDetail(detail);
    // The time is converted to UTC and written with milliseconds: 10:00 at +05:45 becomes 04:15.
    QCOMPARE(order.createdAt, QStringLiteral("2024-05-01T04:15:00.000Z"));
    QCOMPARE(order.uuid, QStringLiteral("d"));
    // The detail has no such key, yet the mapped order says false instead of leaving it empty. Its
    // items stay unset, because the lines come from the separate mapping above.
    QCOMPARE(order.isArchived, std::optional<bool>(false));
    QVERIFY(!order.items.has_value());

    // The products list must be present and the order type must not be null, unlike
    // bookingDetails, whose null was accepted above.
    QJsonObject withoutProducts = parse(kDetail);
    withoutProducts.remove(QStringLiteral("orderedProducts"));
    QVERIFY_THROWS_EXCEPTION(std::exception, OrderDetailModel::fromJson(withoutProducts));
    QJsonObject nullType = parse(kDetail);
    nullType.insert(QStringLiteral("orderType"), QJsonValue(QJsonValue::Null));
    QVERIFY_THROWS_EXCEPTION(std::exception, OrderDetailModel::fromJson(nullType));
  }

  void paymentRecords() {
    const QJsonObject payment = parse(R"({"id": 1, "orderId": 2, "amount": 250.75, "method": "online_transfer",
      "status": "completed", "createdAt": "2024-05-01T10:00:00Z", "updatedAt": "2024-05-01T10:00:00Z"})");
    const OrderPaymentRecordModel record = OrderPaymentRecordModel::fromJson(payment);
    QCOMPARE(record.amount, 250.75);
    QCOMPARE(record.method, OrderPaymentMethod::onlineTransfer);
    // The payment JSON has no refundedAmount; it is read as 0, so callers need not handle an
    // absent value.
    QCOMPARE(record.refundedAmount, 0.0);
    QCOMPARE(record.toJson()["refundedAmount"].toDouble(), 0.0);
    QJsonObject label = payment;
    // Only the wire spelling "online_transfer" is read. The display label is refused with the
    // enum's own error type.
    label.insert(QStringLiteral("method"), QStringLiteral("Online Transfer"));
    QVERIFY_THROWS_EXCEPTION(EnumValueError, OrderPaymentRecordModel::fromJson(label));

    // Neither payments nor payment is given: the list is then empty and the single payment unset,
    // and the read still succeeds.
    QJsonObject response{
        {"orderId", 2}, {"paymentStatus", "partially_paid"}, {"totalPaid", 10}, {"remainingBalance", 5}};
    const PaymentOperationResponseModel read = PaymentOperationResponseModel::fromJson(response);
    QCOMPARE(read.paymentStatus, PaymentStatus::partiallyPaid);
    QVERIFY(read.payments.isEmpty());
    QVERIFY(!read.payment.has_value());
    QCOMPARE(read.toJson()["paymentStatus"].toString(), QStringLiteral("partially_paid"));
    QJsonObject second = payment;
    second.insert(QStringLiteral("id"), 3);
    response.insert(QStringLiteral("payments"), QJsonArray{payment, second});
    // The same two payments in the other order make an unequal response, so comparison depends on
    // the order of the list.
    QJsonObject swapped = response;
    swapped.insert(QStringLiteral("payments"), QJsonArray{second, payment});
    QVERIFY(PaymentOperationResponseModel::fromJson(response) != PaymentOperationResponseModel::fromJson(swapped));

    QVERIFY_THROWS_EXCEPTION(std::exception, OrderOverviewModel::fromJson(parse(R"({"totalOrders": 1, "date": "d"})")));
    const OrderOverviewModel overview = OrderOverviewModel::fromJson(parse(
        R"({"totalOrders": 2, "date": "2025-03-04", "avgDuration": 12.5, "deliveryCount": 1, "dineInCount": 1,
            "statusBreakdown": [{"count": 2, "status": "completed"}]})"));
    QCOMPARE(overview.statusBreakdown.first().status, OrderStatus::completed);
  }

  // Unlike the strict reading of an order, this mapping ignores case, takes "in progress" with a
  // blank and "payment_pending", and turns empty or unknown text into pending instead of throwing.
  void mapperRules_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("expected");
    QTest::newRow("capitals") << "COMPLETED" << int(OrderStatus::completed);
    QTest::newRow("payment") << "payment_pending" << int(OrderStatus::paymentPending);
    QTest::newRow("in progress") << "in progress" << int(OrderStatus::inProgress);
    QTest::newRow("empty") << "" << int(OrderStatus::pending);
    QTest::newRow("other word") << "served" << int(OrderStatus::pending);
    QTest::newRow("leading blank") << " pending" << int(OrderStatus::pending);
  }
  void mapperRules() {
    QFETCH(QString, status);
    QFETCH(int, expected);
    QCOMPARE(int(OrderMapper::mapStatusString(status)), expected);
  }

  void mapperHelpers() {
    QCOMPARE(OrderMapper::fallbackOrderTypeName(2), QStringLiteral("Delivery"));
    QCOMPARE(OrderMapper::fallbackOrderTypeName(0), QStringLiteral("Order type 0"));
    // Blanks around a number are dropped, and empty or non-numeric pieces are skipped without
    // failing the whole list.
    QCOMPARE(OrderMapper::parseCsvIds(QStringLiteral("3, 5,,x,7")), (QList<qint64>{3, 5, 7}));
    QCOMPARE(OrderMapper::parseCsvIds(QString()), QList<qint64>());
    QCOMPARE(OrderMapper::extractPricingName(QStringLiteral("Chicken Momo - Large")), QStringLiteral("Large"));
    QCOMPARE(OrderMapper::extractPricingName(QStringLiteral("Large")), QStringLiteral("Large"));
    QCOMPARE(OrderMapper::extractPricingName(QString()), QStringLiteral("Pricing"));
    // An entry without a quantity counts as one, and so does a null entry: 2 + 1 + 1 = 4.
    QCOMPARE(OrderMapper::extractItemCount(parse(R"({"items": [{"quantity": 2}, {}, null]})")), qint64(4));
    QCOMPARE(OrderMapper::extractItemCount(parse("{}")), qint64(0));
    QCOMPARE(OrderMapper::parseDateTimeUtc(QStringLiteral("2024-05-01T10:00:00+05:45")),
             QDateTime(QDate(2024, 5, 1), QTime(4, 15), Qt::UTC));
    // A time without an offset is taken as UTC, not as local time, so the result does not vary
    // with the machine's time zone.
    QCOMPARE(OrderMapper::parseDateTimeUtc(QStringLiteral("2024-05-01 10:00:00")),
             QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
  }

  // The id of a created order is read the same way online and at replay: a whole number or a string;
  // anything else (a fraction, out of range, missing) names no order.
  void createdOrderId_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("id");
    QTest::newRow("number") << QByteArray(R"({"internalCreateOrder":{"id":42,"uuid":"u"}})") << "42";
    QTest::newRow("string") << QByteArray(R"({"internalCreateOrder":{"id":"42"}})") << "42";
    QTest::newRow("fraction") << QByteArray(R"({"internalCreateOrder":{"id":4.5}})") << "";
    // 1e300 has no fraction but does not fit a 64-bit integer, so it gives the empty id just as
    // 4.5 does.
    QTest::newRow("out of range") << QByteArray(R"({"internalCreateOrder":{"id":1e300}})") << "";
    QTest::newRow("null") << QByteArray(R"({"internalCreateOrder":{"id":null}})") << "";
    QTest::newRow("no order") << QByteArray(R"({"internalCreateOrder":null})") << "";
  }
  void createdOrderId() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, id);
    QCOMPARE(OrderCreation::createdId(QJsonDocument::fromJson(answer).object()), id);
  }

  // Created at 10:00 with 1:30:00 allowed, the order is due at 11:30. At 11:25 five minutes
  // remain, which is near delay; six minutes later, at 11:31, it is one minute over and delayed.
  void remainingTimeAndDelay() {
    test::FakeClock clock(QDateTime(QDate(2024, 5, 1), QTime(11, 25), Qt::UTC));
    test::FakeClock::Scope scope(clock);
    const QDateTime created(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    auto remaining = OrderMapper::computeRemainingTime(created, QStringLiteral("1:30:00"));
    QCOMPARE(std::chrono::duration_cast<std::chrono::minutes>(*remaining).count(), 5);
    QCOMPARE(OrderMapper::computeDelayStatus(remaining), DelayStatus::nearDelay);
    clock.advance(6min);
    // The earlier result is a fixed duration that does not follow the clock, so it has to be
    // computed again after the advance.
    remaining = OrderMapper::computeRemainingTime(created, QStringLiteral("1:30:00"));
    QCOMPARE(std::chrono::duration_cast<std::chrono::minutes>(*remaining).count(), -1);
    QCOMPARE(OrderMapper::computeDelayStatus(remaining), DelayStatus::delayed);
    // Text with two parts instead of hours, minutes and seconds gives no value.
    QVERIFY(!OrderMapper::computeRemainingTime(created, QStringLiteral("0:45")).has_value());
    // The leading minus applies to the whole time even though the hours are zero, and the count is
    // in microseconds: 5 minutes are 300 seconds, or 300,000,000.
    QCOMPARE(OrderMapper::parseRemainingTimeRaw(QStringLiteral("-0:05:00"))->count(), -300'000'000);
    // The limit for near delay is ten minutes, exclusive: exactly 600 seconds is still none, 599
    // seconds is near delay. An unknown remaining time counts as no delay.
    QCOMPARE(OrderMapper::computeDelayStatus(std::chrono::minutes(10)), DelayStatus::none);
    QCOMPARE(OrderMapper::computeDelayStatus(std::chrono::seconds(599)), DelayStatus::nearDelay);
    QCOMPARE(OrderMapper::computeDelayStatus(std::nullopt), DelayStatus::none);
  }
};

VELTO_TEST_CLASS(OrderRecordsTest);

#include "order_records_test.moc"
