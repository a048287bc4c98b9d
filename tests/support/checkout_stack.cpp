#include "support/checkout_stack.h"

#include "repositories/order_repo/order_repo.h"
#include "support/await.h"

#include <QHash>
#include <QUuid>

namespace velto::test {

CheckoutStack::CheckoutStack() = default;

// The repositories refer to the client, so they go before it. The environment is cleared last, so
// that a later test does not inherit these endpoints.
CheckoutStack::~CheckoutStack() {
  profiles.reset();
  billing.reset();
  devices.reset();
  graphql.reset();
  BackendLauncher::clearEnvironment();
}

// Gives false at the first step that fails, with the reason in `why`, which must not be null
// because the later steps write to it directly. What was started before the failure stays up until
// destruction.
bool CheckoutStack::start(QString* why, bool withDevice) {
  if (!BackendLauncher::available(why)) {
    return false;
  }
  if (!backend.start()) {
    *why = backend.errorString();
    return false;
  }
  // Comes before the client is built, so that the endpoints are already in place for it.
  backend.applyToEnvironment();
  // Momo (Chicken: Full 120.50, Half 79.49) and Tea (Default 45.00) on branch 1, in the catalogue's
  // collections beside the demo seed's ids (price lines 9100, 9101 and 9110).
  const QJsonObject catalogue[] = {
      {{"collection", "products"},
       {"records", QJsonArray{QJsonObject{{"id", 9001}, {"name", "Momo"}, {"branchId", 1}},
                              QJsonObject{{"id", 9002}, {"name", "Tea"}, {"branchId", 1}}}}},
      {{"collection", "variants"},
       {"records", QJsonArray{QJsonObject{{"id", 9010}, {"productId", 9001}, {"name", "Chicken"}},
                              QJsonObject{{"id", 9011}, {"productId", 9002}, {"name", "Default"}}}}},
      {{"collection", "pricings"},
       {"records",
        QJsonArray{
            QJsonObject{{"id", 9100}, {"variantId", 9010}, {"name", "Full"}, {"price", 120.5}, {"currency", "NPR"}},
            QJsonObject{{"id", 9101}, {"variantId", 9010}, {"name", "Half"}, {"price", 79.49}, {"currency", "NPR"}},
            QJsonObject{{"id", 9110}, {"variantId", 9011}, {"name", "Cup"}, {"price", 45}, {"currency", "NPR"}}}}},
  };
  if (const QString refused = backend.addRecords(catalogue); !refused.isEmpty()) {
    *why = refused;
    return false;
  }
  graphql = std::make_unique<GraphQLService>(store.storage());
  const QJsonObject session = backend.login();
  token = session["accessToken"].toString();
  // A failed log-in answers with an object that lacks the token, which reads as an empty string.
  if (token.isEmpty()) {
    *why = QStringLiteral("demo log-in failed");
    return false;
  }
  await(graphql->setToken(token, session["refreshToken"].toString()));
  billing = std::make_unique<BillingRepo>(*graphql);
  profiles = std::make_unique<BranchBillingProfileRepo>(*graphql);
  devices = std::make_unique<BillingDeviceRepo>(*graphql, store.storage());

  // Two steps: registration issues the device id and its secret, and marking the device ready has
  // to present both.
  if (withDevice) {
    const QJsonObject registered = backend.graphql(
        QStringLiteral("mutation RegisterDevice($input: RegisterDeviceInput!) { registerDevice(input: $input) { id "
                       "deviceId secret } }"),
        QJsonObject{{"input", QJsonObject{{"branchId", 1}, {"deviceName", "Counter 1"}}}}, token, true);
    const QJsonObject device = registered["data"]["registerDevice"].toObject();
    deviceId = device["deviceId"].toString();
    deviceSecret = device["secret"].toString();
    const QJsonObject ready = backend.graphql(
        QStringLiteral("mutation MarkDeviceReady($input: MarkDeviceReadyInput!) { markDeviceReady(input: $input) { "
                       "id deviceId deviceName deviceType devicePrefix branchId isOfflineBillingEnabled status "
                       "lastSyncAt lastSerialSynced createdAt } }"),
        QJsonObject{{"input", QJsonObject{{"branchId", 1}, {"deviceId", deviceId}, {"secret", deviceSecret}}}}, token,
        true);
    const QJsonObject stored = ready["data"]["markDeviceReady"].toObject();
    // An error reply has no such object under "data", so it reads as empty. This also catches a
    // failed registration, whose id and secret would have been sent empty.
    if (stored.isEmpty()) {
      *why = QStringLiteral("device registration failed");
      return false;
    }
    BillingDeviceModel model = BillingDeviceModel::fromJson(stored);
    // The second mutation does not ask for the secret, so it is carried over from the registration
    // before the device is saved for branch 1.
    model.secret = deviceSecret;
    await(devices->saveLocalDevice(1, model));
  }
  return true;
}

// Creates a completed order, applies the discount, reads the order back and pays what is due. Each
// pair is a price line id and a quantity.
OrderDetailModel CheckoutStack::settledOrder(const QList<QPair<qint64, qint64>>& pricingQuantities,
                                             std::optional<double> discount) {
  ++orders;
  // Must match the prices of the records added in start(); an id that is not listed counts as 0 in
  // the total.
  static const QHash<qint64, double> kPrices{{9100, 120.5}, {9101, 79.49}, {9110, 45}};
  QJsonArray items;
  double total = 0;
  for (const auto& [pricing, quantity] : pricingQuantities) {
    items.append(QJsonObject{{"productVariantPriceId", pricing}, {"quantity", quantity}});
    // Two of 9100 and one of 9110 give 241 + 45 = 286.
    total += kPrices.value(pricing) * static_cast<double>(quantity);
  }
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QJsonObject created = backend.graphql(
      QStringLiteral("mutation InternalCreateOrder($input: InternalCreateOrderInput!) { internalCreateOrder(input: "
                     "$input) { id uuid } }"),
      QJsonObject{{"input", QJsonObject{{"branchId", 1},
                                        {"orderTypeId", 1},
                                        {"status", "completed"},
                                        {"totalPrice", total},
                                        {"uuid", uuid},
                                        {"tableIds", QJsonArray{}},
                                        {"items", items}}}},
      token);
  const qint64 id = created["data"]["internalCreateOrder"]["id"].toInteger();
  // Applied before the first read, so that the payment below is worked out from the discounted
  // order.
  if (discount) {
    backend.graphql(QStringLiteral("mutation EditOrder($editOrderId: Int!, $input: UpdateOrderInput!) { "
                                   "editOrder(id: $editOrderId, input: $input) { id } }"),
                    QJsonObject{{"editOrderId", id}, {"input", QJsonObject{{"discount", *discount}}}}, token);
  }
  const auto read = [&] {
    const QJsonObject answer =
        backend.graphql(OrderRepo::kOrderByIdDocument, QJsonObject{{"getOrderByIdId", id}}, token);
    return OrderDetailModel::fromJson(answer["data"]["getOrderById"].toObject());
  };
  const OrderDetailModel order = read();
  // Pays the total less the discount as the server reports them: 286 with a discount of 36 is paid
  // with 250.
  backend.graphql(QStringLiteral("mutation AddPayment($orderId: Int!, $input: AddPaymentInput!) { addPayment(orderId: "
                                 "$orderId, input: $input) { orderId } }"),
                  QJsonObject{{"orderId", id},
                              {"input", QJsonObject{{"amount", order.totalPrice - order.discount.value_or(0)},
                                                    {"method", "cash"}}}},
                  token);
  // Read again because the first copy was fetched before the payment.
  return read();
}

// Sends just the given fields plus branch 1, which replaces a branchId in the input. The reply is
// dropped, so a refusal shows only in later behaviour.
void CheckoutStack::patchProfile(const QJsonObject& input) {
  QJsonObject withBranch = input;
  withBranch.insert(QStringLiteral("branchId"), 1);
  backend.graphql(BranchBillingProfileRepo::kUpsertBranchBillingProfileDocument, QJsonObject{{"input", withBranch}},
                  token, true);
}

QJsonArray CheckoutStack::serverBills(const QString& orderUuid) {
  // A failed call has no "records", so it looks the same as a server without bills.
  const QJsonArray all = backend.control("GET", QStringLiteral("/records/bills"))["records"].toArray();
  // An empty uuid means no filter: the bills of all orders are returned.
  if (orderUuid.isEmpty()) {
    return all;
  }
  QJsonArray mine;
  for (const QJsonValue& bill : all) {
    if (bill["orderUuid"].toString() == orderUuid) {
      mine.append(bill);
    }
  }
  return mine;
}

// Counts the journal entries for the operation on whichever endpoint they arrived. Entries from
// earlier steps are included, so compare two counts or clear the journal first.
int CheckoutStack::journalCount(const QString& operation) {
  return static_cast<int>(backend.journal(operation).size());
}

}  // namespace velto::test
