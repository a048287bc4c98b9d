/*
 * Lets a test script the billing repository and hold its calls half-way. A test queues answers,
 * may close a gate, and starts a call; the call records itself, takes the front answer, waits at
 * its gate and then returns or throws. The builders below give bills, profiles and orders with
 * fixed, mutually consistent values, so tests can state expected amounts exactly.
 */
#pragma once

// Fakes of the billing data for the state holders' tests: a billing repository whose answers the
// test sets and whose calls can be held open, and small builders of bills and orders.

#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"
#include "models/order_detail_model/order_detail_model.h"
#include "repositories/billing_repo/billing_repo.h"
#include "support/core_fixtures.h"
#include "support/server_failure.h"

#include <qcoro/qcorosignal.h>
#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace velto::test {

// A door a fake call waits behind until the test opens it.
class Gate : public QObject {
  Q_OBJECT
 public:
  bool closed = false;
  // Lowers the flag before the signal, so that a call made by code the signal wakes finds the gate
  // open. One open() releases every call waiting at that moment.
  void open() {
    closed = false;
    Q_EMIT opened();
  }

 Q_SIGNALS:
  void opened();
};

// Looks at the flag once, on entry: an open gate lets the call through without suspending, and a
// woken call goes on even if the gate has been closed again.
inline QCoro::Task<> passGate(Gate& gate) {
  if (gate.closed) {
    co_await qCoro(&gate, &Gate::opened);
  }
}

// One answer of a fake call: a value or a failure text.
template <typename T>
struct Answer {
  // When both are set, the failure wins, since the fake calls test it first.
  std::optional<T> value;
  std::optional<QString> failure;
};

inline BillModel sampleBill(qint64 id, const QString& orderUuid, const QString& status = QStringLiteral("issued")) {
  BillModel bill;
  bill.id = id;
  // Pads the id to five digits: id 7 gives VR-001-2083-84-00007, and order id 47 on the next line.
  bill.invoiceNumber = QStringLiteral("VR-001-2083-84-%1").arg(id, 5, 10, QLatin1Char('0'));
  bill.orderId = 40 + id;
  bill.orderUuid = orderUuid;
  bill.branchId = 1;
  bill.billType = QStringLiteral("vat");
  bill.category = QStringLiteral("abbreviated");
  // The amounts agree with each other: 13 % of 100 is 13, which makes the grand total 113. A test
  // that changes one has to change the others too.
  bill.subtotal = 100;
  bill.taxableAmount = 100;
  bill.vatRate = 13;
  bill.vatAmount = 13;
  bill.grandTotal = 113;
  bill.fiscalYear = QStringLiteral("2083-84");
  bill.invoiceDateBs = QStringLiteral("2083-08-29");
  bill.invoiceDateAd = QStringLiteral("2026-12-14");
  bill.sellerPan = QStringLiteral("609876543");
  bill.sellerName = QStringLiteral("Velto Restaurant Pvt. Ltd.");
  bill.sellerAddress = QStringLiteral("Thamel, Kathmandu");
  bill.status = status;
  bill.createdAt = QStringLiteral("2026-12-14T06:00:00.000Z");
  bill.updatedAt = bill.createdAt;
  return bill;
}

// A billing repository whose answers the test sets; each call is recorded and may wait behind a gate.
class FakeBillingRepo : public BillingRepo {
 public:
  explicit FakeBillingRepo(GraphQLService& graphql) : BillingRepo(graphql) {}

  // The outer optional of an answer says whether a value was set, the inner one whether the lookup
  // found a bill.
  std::deque<Answer<std::optional<BillModel>>> lookups;  // one per getBillByOrderUuid, in order
  std::deque<Answer<BillModel>> creations;               // one per createBill
  std::deque<Answer<BillModel>> cancellations;           // one per cancelBill
  Gate lookupGate;
  Gate createGate;
  QStringList calls;
  QList<CreateBillInput> created;

  QCoro::Task<std::optional<BillModel>> getBillByOrderUuid(QString orderUuid, qint64 branchId) override {
    calls << QStringLiteral("lookup %1 %2").arg(orderUuid).arg(branchId);
    // Taken before the gate, so answers go to calls in the order they were made, and an answer
    // queued while a call is held does not reach that call.
    Answer<std::optional<BillModel>> answer = take(lookups);
    co_await passGate(lookupGate);
    if (answer.failure) {
      throw test::serverFailure(*answer.failure);
    }
    // An answer with neither value nor failure counts as "no bill found".
    co_return answer.value.value_or(std::nullopt);
  }
  QCoro::Task<BillModel> createBill(CreateBillInput input) override {
    calls << QStringLiteral("create");
    created << input;
    Answer<BillModel> answer = take(creations);
    co_await passGate(createGate);
    if (answer.failure) {
      throw test::serverFailure(*answer.failure);
    }
    // Needs a value here: an answer queued for a creation must hold either a bill or a failure.
    co_return *answer.value;
  }
  // Has no gate, so a cancellation cannot be held open as the other two calls can.
  QCoro::Task<BillModel> cancelBill(qint64 billId, QString reason) override {
    calls << QStringLiteral("cancel %1 %2").arg(billId).arg(reason);
    Answer<BillModel> answer = take(cancellations);
    if (answer.failure) {
      throw test::serverFailure(*answer.failure);
    }
    co_return *answer.value;
  }

 private:
  // Removes the front answer. An empty queue gives a failure answer, so a call the test did not
  // plan for ends in a thrown server failure with the text "no answer set".
  template <typename T>
  static Answer<T> take(std::deque<Answer<T>>& queue) {
    if (queue.empty()) {
      return Answer<T>{std::nullopt, QStringLiteral("no answer set")};
    }
    Answer<T> answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

// Members are built in the order declared, so the storage exists before the client that refers to
// it, and outlives it.
struct RepoBase {
  StorageFixture store;
  GraphQLService graphql{store.storage()};
};

}  // namespace velto::test

namespace velto::test {

inline BranchBillingProfileModel vatProfile(bool inclusive = false, bool cbms = false) {
  BranchBillingProfileModel profile;
  profile.id = 1;
  profile.branchId = 1;
  profile.branch.id = 1;
  profile.branch.externalBranchId = 1;
  profile.branch.businessId = 1;
  profile.branch.name = QStringLiteral("Velto Restaurant");
  profile.panNumber = QStringLiteral("609876543");
  profile.businessNameEn = QStringLiteral("Velto Restaurant Pvt. Ltd.");
  profile.businessAddress = QStringLiteral("Thamel, Kathmandu");
  profile.setupStatus = QStringLiteral("COMPLETED");
  profile.billType = QStringLiteral("vat");
  profile.isVatInclusive = inclusive;
  profile.cbmsEnabled = cbms;
  return profile;
}

// Differs from the VAT profile in the bill type alone; inclusive pricing and CBMS stay off.
inline BranchBillingProfileModel panProfile() {
  BranchBillingProfileModel profile = vatProfile();
  profile.billType = QStringLiteral("pan");
  return profile;
}

// One order line: product, variant, quantity and unit price.
struct Line {
  QString product;
  QString variant;
  qint64 quantity;
  double price;
};

// Each line becomes its own product with one variant and one item, even when two lines name the
// same product.
inline OrderDetailModel orderOf(qint64 id, const QList<Line>& lines, std::optional<double> discount = std::nullopt,
                                QStringList tables = {}) {
  OrderDetailModel order;
  order.id = id;
  order.uuid = QStringLiteral("order-uuid-%1").arg(id);
  order.branchId = 1;
  order.orderType.name = QStringLiteral("Dine In");
  order.status = OrderStatus::completed;
  order.discount = discount;
  // One counter serves items, variants, products and tables, so no two share an id: the first line
  // takes 1, 2 and 3, the second 4, 5 and 6, and a table after them 7.
  qint64 next = 1;
  for (const Line& line : lines) {
    OrderedItemDetailModel item;
    item.id = next++;
    item.quantity = line.quantity;
    item.orderedProductPricing.price = line.price;
    item.orderedProductPricing.name = QStringLiteral("Full");
    OrderedVariantDetailModel variant;
    variant.id = next++;
    variant.name = line.variant;
    variant.orderedItems = {item};
    OrderedProductDetailModel product;
    product.id = next++;
    product.name = line.product;
    product.orderedVariants = {variant};
    order.orderedProducts.append(product);
    // The total is before discount: two at 120.50 and one at 45 give 286, whatever order.discount
    // holds.
    order.totalPrice += static_cast<double>(line.quantity) * line.price;
  }
  // Without table names the order keeps its default booking details.
  if (!tables.isEmpty()) {
    BookingDetailsDetailModel booking;
    QList<BookedPropertyDetailModel> booked;
    for (const QString& name : tables) {
      BookedPropertyDetailModel table;
      table.id = next++;
      table.name = name;
      booked.append(table);
    }
    booking.bookedProperties = booked;
    order.bookingDetails = booking;
  }
  return order;
}

}  // namespace velto::test
