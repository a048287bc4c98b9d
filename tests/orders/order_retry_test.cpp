/*
 * Drives the order repository against a test backend and checks that a write which failed once can
 * be repeated without doubling its effect. A data table crosses the kinds of write with two
 * faults. A row first sets up an order if its write needs one, then arms a fault for one named
 * operation and runs the same lambda twice: the first run must throw, the second must succeed. The
 * outcome is judged mainly by the server's own records, then by the board as the repository reads
 * it. Setup has to come before the fault, or a setup call could run into it.
 */
#include "models/order_model/order_mapper.h"
#include "support/await.h"
#include "support/order_fixture.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace velto;
using velto::test::await;

namespace {

using RetryLines = QList<QPair<qint64, qint64>>;

// Goes through the test table as an int and is cast back in the test, so the enumerators' numbers
// matter only within one run.
enum class RetriedWrite { create, edit, itemCreate, itemDelete, payment, cancel };

// The uuid is fixed, so a repeated create carries the same one as the failed attempt. That is what
// ties the two requests to one order.
OrderCreation retryOrderInput() {
  OrderCreation input;
  input.branchId = 1;
  input.orderTypeId = 1;
  input.customerName = QStringLiteral("Sita");
  input.tableIds = {5};
  input.uuid = QStringLiteral("retried-write");
  input.items = {{9100, 1}, {9101, 1}};
  return input;
}

// The failure's text, or nothing when the call went through.
template <typename Call>
std::optional<QString> failureOfCall(Call&& call) {
  // Exceptions not derived from std::exception pass through. A failure with an empty text still
  // differs from success, since it gives an empty string and not nullopt.
  try {
    call();
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  }
  return std::nullopt;
}

QList<QJsonObject> paymentsOnServer(test::OrderStack& stack, qint64 orderId) {
  QList<QJsonObject> payments;
  const QJsonArray records =
      stack.backend.control("GET", QStringLiteral("/records/orderPayments")).value(QStringLiteral("records")).toArray();
  for (const QJsonValue& record : records) {
    // A record without a deleted flag counts as live, because toBool() gives false for a missing
    // value.
    if (record["orderId"].toInteger() == orderId && !record["deleted"].toBool()) {
      payments.append(record.toObject());
    }
  }
  return payments;
}

}  // namespace

// Each write of an order's road fails once at the stand-in, refused or committed with its answer
// lost, and the cashier does it again: the server ends with exactly what was meant, once, and each
// attempt says what happened.
class OrderRetryTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test runs init() before each data row, so the time zone is set before the test builds its
  // stack.
  void init() { qputenv("TZ", "Asia/Kathmandu"); }

  void writeFailsOnceThenRetried_data() {
    QTest::addColumn<int>("write");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    const struct {
      RetriedWrite write;
      const char* name;
      const char* operation;
    } writes[] = {
        {RetriedWrite::create, "create", "InternalCreateOrder"},
        {RetriedWrite::edit, "edit", "EditOrder"},
        {RetriedWrite::itemCreate, "line added", "CreateItem"},
        {RetriedWrite::itemDelete, "line removed", "DeleteItem"},
        {RetriedWrite::payment, "payment", "AddPayment"},
        {RetriedWrite::cancel, "cancel", "CancelOrder"},
    };
    for (const auto& write : writes) {
      // Six writes times two faults give 12 rows, with names such as "payment, commitThenDrop".
      // The streamed values must follow the order of the columns added above.
      for (const char* fault : {"graphqlError", "commitThenDrop"}) {
        QTest::addRow("%s, %s", write.name, fault) << int(write.write) << write.operation << fault;
      }
    }
  }
  void writeFailsOnceThenRetried() {
    QFETCH(int, write);
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    const auto kind = RetriedWrite(write);
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    OrderRepo& repo = *stack.repo;
    qint64 id = 0;
    // A create starts without an order, as the attempt itself is to make it; the other writes need
    // one to act on.
    if (kind != RetriedWrite::create) {
      id = await(repo.createOrder(retryOrderInput())).toLongLong();
      QVERIFY(id > 0);
      // The board has read the order, as it has when a cashier opens it.
      QCOMPARE(await(repo.getOrdersByBranch(1)).size(), 1);
    }

    // The lines the cashier opened the order with, changed on screen; saved again as they are.
    QList<OrderItemModel> editedLines;
    if (kind == RetriedWrite::itemCreate || kind == RetriedWrite::itemDelete) {
      editedLines = OrderMapper::mapToOrderItemModelsFromDetail(*await(repo.getOrderById(id)));
      if (kind == RetriedWrite::itemCreate) {
        editedLines.append(
            OrderItemModel{QStringLiteral("9102"), 1, QStringLiteral("Momo"), QStringLiteral("Plate"), 55.25, 1});
      } else {
        // Keeps 9100 and drops 9101, so saving the list calls for one line to be deleted.
        editedLines.removeIf([](const OrderItemModel& line) { return line.pricingId() == 9101; });
      }
    }

    // The same write, as the screen sends it each time.
    const auto attempt = [&]() -> QString {
      switch (kind) {
        case RetriedWrite::create:
          // When createOrder throws, the assignment does not happen and id stays 0.
          id = await(repo.createOrder(retryOrderInput())).toLongLong();
          return QStringLiteral("created");
        case RetriedWrite::edit: {
          OrderUpdate edit;
          edit.customerName = QStringLiteral("Ram");
          edit.status = OrderStatus::inProgress;
          return await(repo.updateOrder(id, edit));
        }
        case RetriedWrite::itemCreate:
        case RetriedWrite::itemDelete: {
          OrderUpdate edit;
          edit.status = OrderStatus::confirmed;
          // The repository gets the whole list, not the change. A list with 9102 added leads to
          // CreateItem, one without 9101 to DeleteItem, the operations the table puts the fault
          // on.
          edit.items = editedLines;
          return await(repo.updateOrder(id, edit));
        }
        case RetriedWrite::payment: {
          const PaymentOperationResponseModel answer =
              await(repo.addPayment(id, {{"amount", 100.0}, {"method", "cash"}}));
          // The total becomes text so that all branches can return one type; 200 gives "200",
          // which is compared at the end.
          return QString::number(answer.totalPaid);
        }
        case RetriedWrite::cancel:
          return await(repo.cancelOrder(id, QStringLiteral("guest left")));
      }
      return QString();
    };

    if (kind == RetriedWrite::payment) {
      // Another terminal has already taken the same amount the same way: that payment is not the
      // one a lost answer made.
      stack.backend.graphql(QStringLiteral("mutation AddPayment($orderId: Int!, $input: AddPaymentInput!) { "
                                           "addPayment(orderId: $orderId, input: $input) { orderId } }"),
                            QJsonObject{{"orderId", id}, {"input", QJsonObject{{"amount", 100}, {"method", "cash"}}}},
                            stack.token);
    }

    // Counted after the other terminal's payment, so that the difference below comes from the
    // attempt alone.
    const int sentBefore = stack.journalCount(operation);
    stack.backend.addFault(QJsonObject{{"operation", operation}, {"kind", fault}});
    QString said;
    const std::optional<QString> failure = failureOfCall([&] { said = attempt(); });
    QVERIFY2(failure.has_value(), qPrintable(QStringLiteral("the failed write said: ") + said));
    // With commitThenDrop the server has already done the write, yet the client got no answer, so
    // the message must not claim success in any casing.
    QVERIFY2(!failure->isEmpty() && !failure->contains(QLatin1String("success"), Qt::CaseInsensitive),
             qPrintable(*failure));
    // One attempt sends one request: repeating is left to the caller, with no silent resend
    // underneath.
    QCOMPARE(stack.journalCount(operation), sentBefore + 1);

    const std::optional<QString> again = failureOfCall([&] { said = attempt(); });
    QVERIFY2(!again.has_value(), qPrintable(again.value_or(QString())));

    QCOMPARE(stack.serverOrders().size(), 1);
    // Read from the server, since a create whose answer was lost gave the client no id.
    id = stack.serverOrders().first()["id"].toInteger();
    const QJsonObject order = stack.serverOrder(id);
    // Expectations start from the untouched order, and each case below changes just what its write
    // should have changed.
    RetryLines lines{{9100, 1}, {9101, 1}};
    QString status = QStringLiteral("confirmed");
    qsizetype payments = 0;
    switch (kind) {
      case RetriedWrite::create:
        QCOMPARE(order["uuid"].toString(), QStringLiteral("retried-write"));
        break;
      case RetriedWrite::edit:
        QCOMPARE(said, QStringLiteral("Order updated successfully"));
        QCOMPARE(order["customerName"].toString(), QStringLiteral("Ram"));
        status = QStringLiteral("in_progress");
        break;
      case RetriedWrite::itemCreate:
        QCOMPARE(said, QStringLiteral("Order updated successfully"));
        lines.append({9102, 1});
        break;
      case RetriedWrite::itemDelete:
        QCOMPARE(said, QStringLiteral("Order updated successfully"));
        lines = {{9100, 1}};
        break;
      case RetriedWrite::payment:
        // One payment from the other terminal and one from the cashier: 100 + 100 = 200. A third
        // would mean the retry paid again after a lost answer; a single one would mean the other
        // terminal's payment was taken for the cashier's.
        payments = 2;
        break;
      case RetriedWrite::cancel:
        QCOMPARE(said, QStringLiteral("Order cancelled successfully"));
        status = QStringLiteral("cancelled");
        break;
    }
    // QList compares in order, so an added line is expected after the two original ones.
    QCOMPARE(stack.serverLines(id), lines);
    QCOMPARE(order["status"].toString(), status);
    const QList<QJsonObject> paid = paymentsOnServer(stack, id);
    QCOMPARE(paid.size(), payments);
    for (const QJsonObject& payment : paid) {
      QCOMPARE(payment["amount"].toDouble(), 100.0);
    }
    if (kind == RetriedWrite::payment) {
      QCOMPARE(said, QStringLiteral("200"));  // the total paid, as the server holds it
    }
    // The board, read again, shows the server's order once.
    const QList<OrderModel> listed = await(repo.getOrdersByBranch(1));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().id, id);
  }
};

VELTO_TEST_CLASS(OrderRetryTest);

#include "order_retry_test.moc"
