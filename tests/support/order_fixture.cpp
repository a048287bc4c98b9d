#include "support/order_fixture.h"

#include "core/utils/app_exception.h"
#include "support/await.h"

#include <SQLiteCpp/Database.h>

#include <qcoro/qcorotimer.h>

#include <QJsonDocument>

namespace velto::test {

namespace {

// The sync queue's mutations through the application's GraphQL client, as start-up wires it.
class GraphQLSyncClient : public SyncGraphQLClient {
 public:
  explicit GraphQLSyncClient(GraphQLService& graphql) : m_graphql(graphql) {}
  QCoro::Task<QJsonObject> mutate(QString document, QJsonObject variables, bool useBillingUrl) override {
    QCoro::Task<std::optional<QJsonObject>> request =
        m_graphql.mutate(std::move(document), std::move(variables), useBillingUrl);
    const std::optional<QJsonObject> data = co_await std::move(request);
    // An empty result becomes an exception, so the caller gets either an object or a failure.
    if (!data) {
      throw AppException(GraphQLService::kUnknownMessage);
    }
    co_return *data;
  }

 private:
  GraphQLService& m_graphql;
};

}  // namespace

// The callback runs before the two flags are read, so it can still change the answer of the very
// check that called it.
QCoro::Task<bool> SwitchedConnectivity::checkNow() {
  ++probes;
  if (onCheck) {
    onCheck();
  }
  if (!onlineAfterWait) {
    co_return online;
  }
  // Touches nothing of this object after the wait: the repository that owns it may be gone by then.
  co_await QCoro::sleepFor(std::chrono::milliseconds(5));
  co_return true;
}

OrderStack::OrderStack() = default;

// The repository goes first because it was built over the other services. The sync service is then
// given null pointers, so that it does not keep the database, client and connectivity destroyed
// after it. It is null itself when start() returned early, hence the test.
OrderStack::~OrderStack() {
  repo.reset();
  if (sync) {
    sync->initialize(nullptr, nullptr, nullptr);
  }
  sync.reset();
  syncConnectivity.reset();
  syncClient.reset();
  database.reset();
  graphql.reset();
  storage.reset();
  BackendLauncher::clearEnvironment();
}

// A false return leaves a partly built stack, which the destructor copes with. `why` must not be
// null, since failures are written through it.
bool OrderStack::start(QString* why) {
  if (!BackendLauncher::available(why)) {
    return false;
  }
  if (!backend.start()) {
    *why = backend.errorString();
    return false;
  }
  backend.applyToEnvironment();
  // Beside the demo seed, in the catalogue's own collections, which price the stand-in's orders.
  const QJsonObject catalogue[] = {
      {{"collection", "products"},
       {"records", QJsonArray{QJsonObject{{"id", 9001}, {"name", "Momo"}, {"branchId", 1}}}}},
      {{"collection", "variants"},
       {"records", QJsonArray{QJsonObject{{"id", 9010}, {"productId", 9001}, {"name", "Chicken"}}}}},
      {{"collection", "pricings"},
       {"records",
        QJsonArray{
            QJsonObject{{"id", 9100}, {"variantId", 9010}, {"name", "Full"}, {"price", 120.5}, {"currency", "NPR"}},
            QJsonObject{{"id", 9101}, {"variantId", 9010}, {"name", "Half"}, {"price", 79.49}, {"currency", "NPR"}},
            QJsonObject{{"id", 9102}, {"variantId", 9010}, {"name", "Plate"}, {"price", 55.25}, {"currency", "NPR"}}}}},
  };
  if (const QString refused = backend.addRecords(catalogue); !refused.isEmpty()) {
    *why = refused;
    return false;
  }

  storage = std::make_unique<StorageService>(&messenger, directory.filePath(QStringLiteral("preferences.ini")));
  graphql = std::make_unique<GraphQLService>(*storage);
  const QJsonObject session = backend.login();
  token = session["accessToken"].toString();
  await(graphql->setToken(session["accessToken"].toString(), session["refreshToken"].toString()));
  // A login answer without an integer userId falls back to 1, the user that owns the rows inserted
  // below.
  await(storage->saveUserId(session["userId"].toInteger(1)));

  // The terminal's catalogue cache knows the same pricings and the table.
  database = std::make_unique<AppDatabase>(directory.filePath(QStringLiteral("store.sqlite")));
  await(database->run([](SQLite::Database& db) {
    db.exec("INSERT INTO products (id, name, user_id) VALUES (9001, 'Momo', 1)");
    db.exec("INSERT INTO product_variants (id, product_id, name, user_id) VALUES (9010, 9001, 'Chicken', 1)");
    db.exec(
        "INSERT INTO variant_pricings (id, variant_id, name, currency, price, user_id) VALUES "
        "(9100, 9010, 'Full', 'NPR', 120.5, 1), (9101, 9010, 'Half', 'NPR', 79.49, 1), "
        "(9102, 9010, 'Plate', 'NPR', 55.25, 1)");
    db.exec("INSERT INTO properties (id, name, branch_property_type_id, capacity, user_id) VALUES (5, 'T5', 1, 4, 1)");
    db.exec("INSERT INTO order_types (id, name, user_id) VALUES (1, 'Dine In', 1)");
  }));

  auto switched = std::make_unique<SwitchedConnectivity>();
  // Taken before ownership moves to the repository. Moving the unique_ptr leaves the object in
  // place, so this pointer holds until the repository is reset.
  connectivity = switched.get();
  syncClient = std::make_unique<GraphQLSyncClient>(*graphql);
  syncConnectivity = std::make_unique<SwitchedSyncConnectivity>(*connectivity);
  sync = std::make_unique<SyncService>();
  // Both members are read when the flag is asked for, so a test can flip them after start(). With
  // queueRuns false and offlineSync true, the repository still sees offline sync on while the sync
  // service sees it off.
  sync->setOfflineSyncFlag([this] { return queueRuns && offlineSync; });
  sync->initialize(database.get(), syncClient.get(), syncConnectivity.get());
  repo = std::make_unique<OrderRepo>(*graphql, *database, *storage, std::move(switched), *sync);
  repo->setFlags([this] { return offlineCreation; }, [this] { return offlineSync; });
  return true;
}

QJsonObject OrderStack::serverOrder(qint64 id) {
  const QJsonObject answer = backend.control("GET", QStringLiteral("/records/orders/%1").arg(id));
  return answer.contains(QStringLiteral("error")) ? QJsonObject() : answer;
}

QJsonArray OrderStack::serverOrders() {
  return backend.control("GET", QStringLiteral("/records/orders")).value(QStringLiteral("records")).toArray();
}

QList<QPair<qint64, qint64>> OrderStack::serverLines(qint64 id) {
  QList<QPair<qint64, qint64>> lines;
  const QJsonArray items =
      backend.control("GET", QStringLiteral("/records/orderItems")).value(QStringLiteral("records")).toArray();
  // The records cover all orders, so the wanted lines are picked here: two "Full" and one "Half"
  // give [9100, 2] and [9101, 1].
  for (const QJsonValue& item : items) {
    if (item["orderId"].toInteger() == id) {
      lines.append({item["productVariantPriceId"].toInteger(), item["quantity"].toInteger()});
    }
  }
  return lines;
}

// Needs a successful start(), whose login supplies the token. A level missing from the answer
// reads as undefined, so the result is then an empty string.
QString OrderStack::serverPaymentStatus(qint64 id) {
  const QJsonObject answer = backend.graphql(
      QStringLiteral(
          "query GetOrderById($getOrderByIdId: Int!) { getOrderById(id: $getOrderByIdId) { paymentStatus } }"),
      QJsonObject{{"getOrderByIdId", id}}, token);
  return answer["data"]["getOrderById"]["paymentStatus"].toString();
}

int OrderStack::journalCount(const QString& operation) {
  return static_cast<int>(backend.journal(operation, QStringLiteral("main")).size());
}

}  // namespace velto::test
