/*
 * Reads today's orders, the order history and single orders from the GraphQL server, and turns a
 * branch's socket results into order signals. While offline order creation is on, today's list is
 * merged into the local store and answered from there, and a single order's lines are refreshed in
 * it. The repository can be destroyed while a coroutine waits, so methods that go on using members
 * take a guard before the wait and test it afterwards, or lean on a helper that does, and leave
 * through throwClosed(). Database work goes to order_cache functions in lambdas that capture
 * values, never the repository, since they run on the database thread.
 */
#include "repositories/order_repo/order_repo.h"

#include "core/logging/log_categories.h"

#include "core/database/app_database.h"
#include "core/json/json_fields.h"
#include "core/network/app_config.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/socket_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_handlers/order_sync_handler.h"
#include "core/services/sync_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "models/order_model/order_mapper.h"
#include "repositories/graphql_answer.h"
#include "repositories/order_repo/order_cache.h"
#include "repositories/order_repo/order_repo_closed.h"

#include <qcoro/qcorofuture.h>
#include <QJsonArray>
#include <QSet>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace velto {

using order_repo_parts::throwClosed;

namespace {

// The fields of today's list and of the live branch updates (the strict order reading needs all of
// them); the history leaves out integrationKeyId and the branch.
#define VELTO_ORDER_FIELDS_HEAD                                                                                \
  "    id\n    uuid\n    trackId\n    description\n    address\n    phoneNumber\n    status\n    totalPrice\n" \
  "    duration\n    isArchived\n    customerName\n    bookingId\n    completedAt\n    createdAt\n"            \
  "    updatedAt\n    branchId\n    orderTypeId\n"
// These lists are macros because the compiler joins neighbouring string literals, which is what
// lets them stand inside QStringLiteral; a QString constant could not be placed there. Every piece
// has to end in a line break or a space, or the last field name would run into the next one.
#define VELTO_ORDER_FIELDS_TAIL                                                                           \
  "    orderType {\n      id\n      name\n    }\n"                                                        \
  "    bookingDetails {\n      bookedProperties {\n        id\n        name\n      }\n    }\n"            \
  "    items {\n      id\n      quantity\n      productVariantPriceId\n      productDetails {\n"          \
  "        pricing {\n          name\n          currency\n          price\n          id\n"                \
  "          variantId\n        }\n        variant {\n          id\n          name\n        }\n      }\n" \
  "    }\n"

#define VELTO_PAYMENT_FIELDS                                                                                 \
  "id\n orderId\n amount\n method\n sourceProvider\n transactionId\n status\n dueDate\n note\n createdAt\n " \
  "updatedAt\n createdBy\n refundedAmount\n refundedAt\n refundReason\n"

// Selects the same fields for the single payment and for the list, so adding, deleting and
// refunding a payment are all answered in one shape, together with the order's new totals.
#define VELTO_PAYMENT_ANSWER                                       \
  "payment {\n " VELTO_PAYMENT_FIELDS                              \
  " }\n orderId\n paymentStatus\n totalPaid\n remainingBalance\n " \
  "payments {\n " VELTO_PAYMENT_FIELDS " }\n"

// The application's connectivity service, which outlives the repository only as far as a pointer
// that clears itself can tell.
class ConnectivityServiceProbe : public OrderConnectivity {
 public:
  explicit ConnectivityServiceProbe(ConnectivityService& service) : m_service(&service) {}
  // Works on its own copy of the pointer and reads no member after the wait, so the probe itself
  // may be gone by the time the check answers.
  QCoro::Task<bool> checkNow() override {
    QPointer<ConnectivityService> service = m_service;
    // A service that no longer exists counts as offline, here and in isOnline(), so callers need
    // no separate case for shutdown.
    if (!service) {
      co_return false;
    }
    QCoro::Task<bool> check = service->checkNow();
    const bool online = co_await std::move(check);
    co_return online;
  }
  bool isOnline() const override { return m_service && m_service->isOnline(); }

 private:
  QPointer<ConnectivityService> m_service;
};

}  // namespace

// One unknown field name makes a whole GraphQL query invalid, so names such as remaningTime must
// stay exactly as the schema spells them. The selections of the tail macro are written out here
// because the branch name stands between them.
const QString OrderRepo::kTodayOrdersDocument = QStringLiteral(
    "query GetOrdersByBranch($branchId: Int!, $input: GetOrdersInput!) {\n"
    "  getOrdersByBranch(branchId: $branchId, input: $input) {\n" VELTO_ORDER_FIELDS_HEAD
    "    integrationKeyId\n    remaningTime\n    paymentStatus\n"
    "    orderType {\n      id\n      name\n    }\n"
    "    branch {\n      name\n    }\n"
    "    bookingDetails {\n      bookedProperties {\n        id\n        name\n      }\n    }\n"
    "    items {\n      id\n      quantity\n      productVariantPriceId\n      productDetails {\n"
    "        pricing {\n          name\n          currency\n          price\n          id\n"
    "          variantId\n        }\n        variant {\n          id\n          name\n        }\n      }\n"
    "    }\n"
    "  }\n}");

const QString OrderRepo::kHistoryOrdersDocument = QStringLiteral(
    "query GetOrdersByBranch($branchId: Int!, $input: GetOrdersInput!) {\n"
    "  getOrdersByBranch(branchId: $branchId, input: $input) {\n" VELTO_ORDER_FIELDS_HEAD
    "    remaningTime\n    paymentStatus\n" VELTO_ORDER_FIELDS_TAIL "  }\n}");

// Asks for the id and uuid alone, because findOrderMadeBy() may walk several full pages only to
// compare keys.
const QString OrderRepo::kOrderKeysDocument = QStringLiteral(
    "query GetOrdersByBranch($branchId: Int!, $input: GetOrdersInput!) {\n"
    "  getOrdersByBranch(branchId: $branchId, input: $input) {\n    id\n    uuid\n  }\n}");

// The variable is called getOrderByIdId, and getOrderById() must insert its value under that very
// name. The lines come nested as product, variant, item, unlike the flat items of the list
// queries.
const QString OrderRepo::kOrderByIdDocument = QStringLiteral(
    "query GetOrderById($getOrderByIdId: Int!) {\n"
    "  getOrderById(id: $getOrderByIdId) {\n"
    "    id\n    uuid\n    bookingId\n    branchId\n    createdAt\n    orderTypeId\n    customerName\n"
    "    address\n    phoneNumber\n    trackId\n    description\n    duration\n    paymentStatus\n"
    "    settlementNote\n    remarks\n    discount\n"
    "    orderedProducts {\n      id\n      name\n      description\n      orderedVariants {\n        id\n"
    "        name\n        orderedItems {\n          id\n          quantity\n          productVariantPriceId\n"
    "          orderedProductPricing {\n            id\n            name\n            price\n"
    "            currency\n          }\n        }\n      }\n"
    "      departmentType {\n        branchTypeId\n        id\n        name\n        shortName\n"
    "        updatedAt\n      }\n    }\n"
    "    status\n"
    "    bookingDetails {\n      bookedProperties {\n        capacity\n        id\n        name\n      }\n    }\n"
    "    totalPrice\n"
    "    orderType {\n      id\n      name\n    }\n"
    "  }\n}");

const QString OrderRepo::kCreateItemDocument = QStringLiteral(
    "mutation CreateItem($input: CreateItemInput!) {\n  createItem(input: $input) {\n    id\n    message\n  }\n}");

const QString OrderRepo::kDeleteItemDocument = QStringLiteral(
    "mutation DeleteItem($deleteItemId: Int!) {\n  deleteItem(id: $deleteItemId) {\n    message\n    id\n"
    "    trackId\n  }\n}");

// remarks has no exclamation mark, so an order can be cancelled without giving a reason; the id is
// required.
const QString OrderRepo::kCancelOrderDocument = QStringLiteral(
    "mutation CancelOrder($id: Int!, $remarks: String) {\n  cancelOrder(id: $id, remarks: $remarks) {\n    id\n"
    "    message\n    remarks\n    trackId\n  }\n}");

const QString OrderRepo::kOrderPaymentsDocument = QStringLiteral(
    "query GetOrderPayments($orderId: Int!) {\n  getOrderPayments(orderId: $orderId) {\n " VELTO_PAYMENT_FIELDS
    " }\n}");

const QString OrderRepo::kAddPaymentDocument = QStringLiteral(
    "mutation AddPayment($orderId: Int!, $input: AddPaymentInput!) {\n"
    "  addPayment(orderId: $orderId, input: $input) {\n " VELTO_PAYMENT_ANSWER " }\n}");

const QString OrderRepo::kDeletePaymentDocument = QStringLiteral(
    "mutation DeletePayment($deletePaymentId: Int!) {\n"
    "  deletePayment(id: $deletePaymentId) {\n " VELTO_PAYMENT_ANSWER " }\n}");

const QString OrderRepo::kRefundPaymentDocument = QStringLiteral(
    "mutation RefundPayment($id: Int!, $input: RefundPaymentInput!) {\n"
    "  refundPayment(id: $id, input: $input) {\n " VELTO_PAYMENT_ANSWER " }\n}");

const QString OrderRepo::kSalesOverviewDocument = QStringLiteral(
    "query GetSalesOverview($branchId: Int!, $input: ReportInput!) {\n"
    "  getSalesOverview(branchId: $branchId, input: $input) {\n    date\n    totalRevenue\n"
    "    salesByType {\n      orderTypeId\n      orderTypeName\n      revenue\n      orderCount\n    }\n  }\n}");

const QString OrderRepo::kOrdersOverviewDocument = QStringLiteral(
    "query GetOrdersOverview($input: ReportInput!, $branchId: Int!) {\n"
    "  getOrdersOverview(input: $input, branchId: $branchId) {\n    date\n    totalOrders\n    avgDuration\n"
    "    deliveryCount\n    dineInCount\n    statusBreakdown {\n      count\n      status\n    }\n  }\n}");

// ---- BranchOrderStream -----------------------------------------------------------------------------

BranchOrderStream::BranchOrderStream(std::unique_ptr<SocketSubscription> subscription, QObject* parent)
    : QObject(parent), m_subscription(std::move(subscription)) {
  if (!m_subscription) {
    // Nobody can be connected to finished while the constructor still runs, so the signal is
    // queued and reaches the owner from the event loop. If the stream is destroyed first, Qt drops
    // the queued call.
    QMetaObject::invokeMethod(this, &BranchOrderStream::finished, Qt::QueuedConnection);
    return;
  }
  connect(m_subscription.get(), &SocketSubscription::next, this, &BranchOrderStream::onResult);
  // A result that carries errors gives nothing; the stream goes on.
  connect(m_subscription.get(), &SocketSubscription::completed, this, &BranchOrderStream::finished);
}

BranchOrderStream::~BranchOrderStream() = default;

// Disconnects before cancelling, so that neither a late result nor a completion raised by the
// cancel itself reaches the owner. The subscription object is kept, which lets isActive() still be
// asked afterwards.
void BranchOrderStream::cancel() {
  if (m_subscription) {
    disconnect(m_subscription.get(), nullptr, this, nullptr);
    m_subscription->cancel();
  }
}

bool BranchOrderStream::isActive() const { return m_subscription && m_subscription->isActive(); }

void BranchOrderStream::onResult(const QJsonObject& result) {
  const QJsonValue errors = result.value(QStringLiteral("errors"));
  // A non-empty errors array discards the result even when it also carries data; an empty array
  // counts as no errors.
  if (errors.isArray() && !errors.toArray().isEmpty()) {
    return;
  }
  // toObject() gives an empty object for anything that is not one, so a result without data or
  // without BranchUpdate ends as an undefined value and is dropped by the next test.
  const QJsonValue update = result.value(QStringLiteral("data")).toObject().value(QStringLiteral("BranchUpdate"));
  if (!update.isObject()) {
    return;
  }
  // An update that cannot be read is reported through error and the subscription stays as it is,
  // so later updates still arrive. The exception must not leave this slot, because Qt does not
  // support exceptions passing through signal delivery.
  try {
    const OrderModel model = OrderModel::fromJson(update.toObject());
    Q_EMIT order(model);
  } catch (const std::exception& failure) {
    qCWarning(lcOrders) << "a branch update could not be read as an order";
    Q_EMIT error(QString::fromUtf8(failure.what()));
  }
}

// ---- OrderRepo ---------------------------------------------------------------------------------------

OrderRepo::OrderRepo(GraphQLService& graphql, AppDatabase& database, StorageService& storage,
                     ConnectivityService& connectivity, SyncService& sync, QObject* parent)
    : OrderRepo(graphql, database, storage, std::make_unique<ConnectivityServiceProbe>(connectivity), sync, parent) {}

// The two flags are stored as functions, not as values, so a change of configuration is seen the
// next time a method asks. This is the constructor that does the work; the other one only wraps
// the connectivity service in a probe.
OrderRepo::OrderRepo(GraphQLService& graphql, AppDatabase& database, StorageService& storage,
                     std::unique_ptr<OrderConnectivity> connectivity, SyncService& sync, QObject* parent)
    : QObject(parent),
      m_graphql(&graphql),
      m_database(database),
      m_storage(storage),
      m_connectivity(std::move(connectivity)),
      m_sync(&sync),
      m_offlineCreation(&AppConfig::enableOfflineOrderCreation),
      m_offlineSync(&AppConfig::enableOfflineSync) {}

OrderRepo::~OrderRepo() = default;

void OrderRepo::setFlags(std::function<bool()> offlineOrderCreation, std::function<bool()> offlineSync) {
  m_offlineCreation = std::move(offlineOrderCreation);
  m_offlineSync = std::move(offlineSync);
}

// An empty function, which setFlags() accepts, reads as switched off instead of throwing
// std::bad_function_call.
bool OrderRepo::offlineCreation() const { return m_offlineCreation && m_offlineCreation(); }
bool OrderRepo::offlineSync() const { return m_offlineSync && m_offlineSync(); }

QCoro::Task<bool> OrderRepo::probe() { return m_connectivity->probe(); }

QCoro::Task<bool> OrderRepo::knownOnline() { return m_connectivity->knownOnline(); }

// Gives 0 when no user id is stored, so a merge can still run with nobody signed in.
QCoro::Task<qint64> OrderRepo::userId() {
  QCoro::Task<std::optional<qint64>> read = m_storage.getUserId();
  const std::optional<qint64> id = co_await std::move(read);
  co_return id.value_or(0);
}

// The arguments are taken by value because a coroutine outlives the call expression: the frame
// keeps its own copies while the request is under way. After the wait only locals are used, so no
// guard is needed here; callers that go on to use members have to test their own.
QCoro::Task<std::optional<QJsonObject>> OrderRepo::query(QString document, QJsonObject variables) {
  QPointer<GraphQLService> graphql = m_graphql;
  if (!graphql) {
    throwClosed();
  }
  QCoro::Task<std::optional<QJsonObject>> request = graphql->query(std::move(document), std::move(variables));
  std::optional<QJsonObject> data = co_await std::move(request);
  co_return data;
}

// Like query(), but returns the one named field and throws if the repository closed during the
// wait. A caller that gets a value back may therefore use members right away without a guard of
// its own.
QCoro::Task<QJsonValue> OrderRepo::queryField(QString document, QJsonObject variables, QString field) {
  const AwaitGuard guard = m_awaits.guard();
  QCoro::Task<std::optional<QJsonObject>> request = query(std::move(document), std::move(variables));
  const std::optional<QJsonObject> data = co_await std::move(request);
  if (!guard) {
    throwClosed();
  }
  co_return answerField(data, field);
}

// One page of today's orders; a request that fails in any way is sent once more after 1 s.
QCoro::Task<std::optional<QJsonObject>> OrderRepo::todayPage(QJsonObject variables) {
  const AwaitGuard guard = m_awaits.guard();
  try {
    // The variables are copied, not moved, because the second attempt has to send the same ones.
    QCoro::Task<std::optional<QJsonObject>> request = query(kTodayOrdersDocument, variables);
    std::optional<QJsonObject> data = co_await std::move(request);
    co_return data;
  } catch (const std::exception&) {
    // With the repository gone there is nothing to retry with, so the first failure is passed on
    // at once. Otherwise the handler ends here and the pause follows below it, as C++ does not
    // allow co_await inside a catch block.
    if (!guard) {
      throw;
    }
  }
  qCInfo(lcOrders) << "a page of today's orders failed; asking once more in 1 s";
  QCoro::Task<> pause = Clock::current().sleep(std::chrono::seconds(1));
  co_await std::move(pause);
  if (!guard) {
    throwClosed();
  }
  // This attempt stands outside the try block, so its failure goes straight to the caller and
  // there is no third request.
  QCoro::Task<std::optional<QJsonObject>> again = query(kTodayOrdersDocument, variables);
  std::optional<QJsonObject> data = co_await std::move(again);
  co_return data;
}

// Sends once only. Repeating a mutation after a lost answer could carry it out twice, so the retry
// of todayPage() has no counterpart here.
QCoro::Task<std::optional<QJsonObject>> OrderRepo::mutate(QString document, QJsonObject variables) {
  QPointer<GraphQLService> graphql = m_graphql;
  if (!graphql) {
    throwClosed();
  }
  QCoro::Task<std::optional<QJsonObject>> request = graphql->mutate(std::move(document), std::move(variables));
  std::optional<QJsonObject> data = co_await std::move(request);
  co_return data;
}

// Turns a failed mutation into a value: after a failure unanswered holds the exception, otherwise
// it is null and data holds the reply. The caller can thus decide what to do outside a catch
// block, where it may await again. A closed repository still throws, and takes precedence over
// either outcome.
QCoro::Task<OrderRepo::Attempt> OrderRepo::attempt(QString document, QJsonObject variables) {
  const AwaitGuard guard = m_awaits.guard();
  Attempt sent;
  try {
    QCoro::Task<std::optional<QJsonObject>> request = mutate(std::move(document), std::move(variables));
    sent.data = co_await std::move(request);
  } catch (...) {
    sent.unanswered = std::current_exception();
  }
  if (!guard) {
    throwClosed();
  }
  co_return sent;
}

QCoro::Task<> OrderRepo::runQueueIfOnline() {
  const AwaitGuard guard = m_awaits.guard();
  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  // The guard is tested first because m_sync is a member and may only be read while the repository
  // exists; the short-circuit keeps that order.
  if (!guard || !online || !m_sync) {
    co_return;
  }
  QFuture<void> pass = m_sync->processQueue();
  co_await pass;
}

// ---- reads ---------------------------------------------------------------------------------------------

QCoro::Task<QList<OrderModel>> OrderRepo::getOrdersByBranch(qint64 branchId) {
  const AwaitGuard guard = m_awaits.guard();
  // The day is the UTC one and is fixed before the first wait, so every page and the later store
  // read use the same window even if midnight passes meanwhile. At 03:00 in a zone five hours
  // ahead it is 22:00 UTC of the previous date, and that date is the one listed.
  const QDateTime now = Clock::current().now().toUTC();
  const QDateTime from(now.date(), QTime(0, 0, 0, 0), Qt::UTC);
  const QDateTime to(now.date(), QTime(23, 59, 59, 999), Qt::UTC);
  // Read once, so a flag that changes during the waits cannot have the list merged under one
  // setting and answered under the other.
  const bool cacheOn = offlineCreation();

  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  if (!guard) {
    throwClosed();
  }

  // After the block below, at most one of these two is set. Both stay empty when the device is
  // offline or when the first page comes back without a list.
  std::optional<QList<OrderModel>> serverList;
  std::exception_ptr failure;
  if (online) {
    // A busy day holds more orders than one page: the pages are asked for in turn until one comes
    // back short. Orders taken meanwhile shift the newest-first pages, so an order seen on an
    // earlier page is kept once; a page that adds nothing new ends the walk.
    QJsonArray array;
    QSet<QString> seen;
    // Tells a server that answered with an empty list, which is a valid result, from one that gave
    // no list at all.
    bool listed = false;
    try {
      for (int page = 1;; ++page) {
        QJsonObject input;
        input.insert(QStringLiteral("page"), page);
        input.insert(QStringLiteral("perPage"), kOrdersPerPage);
        input.insert(QStringLiteral("fromDate"), from.toString(Qt::ISODateWithMs));
        input.insert(QStringLiteral("toDate"), to.toString(Qt::ISODateWithMs));
        QJsonObject variables;
        variables.insert(QStringLiteral("branchId"), branchId);
        variables.insert(QStringLiteral("input"), input);
        QCoro::Task<std::optional<QJsonObject>> request = todayPage(variables);
        const std::optional<QJsonObject> data = co_await std::move(request);
        if (!guard) {
          throwClosed();
        }
        const QJsonValue list = answerField(data, QStringLiteral("getOrdersByBranch"));
        if (!list.isArray()) {
          // Without a list on page 1 nothing is known, so the walk ends with listed still false.
          // On a later page it is an error, because merging or returning only the pages so far
          // would pass a partial day off as a whole one.
          if (page == 1) {
            break;
          }
          throw AppException(QStringLiteral("Page %1 of today's orders came back without a list").arg(page));
        }
        listed = true;
        const QJsonArray elements = list.toArray();
        int added = 0;
        for (const QJsonValue& element : elements) {
          const QJsonValue id = element.toObject().value(QStringLiteral("id"));
          // Ids are compared as text, so 41 sent as a number and "41" sent as a string give the
          // same key. An element without a usable id cannot be compared and is always kept.
          const QString key = id.isDouble() ? QString::number(id.toInteger()) : id.toString();
          if (!id.isUndefined() && !id.isNull() && !key.isEmpty()) {
            if (seen.contains(key)) {
              continue;
            }
            seen.insert(key);
          }
          array.append(element);
          ++added;
        }
        // The full size of the page is compared, not the number added. If a page held 50 orders
        // and 3 of the 50 received were repeats, 47 are added and the walk goes on; judging by 47
        // would end it too early.
        if (elements.size() < kOrdersPerPage || added == 0) {
          break;
        }
        qCDebug(lcOrders) << "today's orders of branch" << branchId << "continue after page" << page;
      }
      if (listed) {
        if (cacheOn) {
          QCoro::Task<qint64> readUser = userId();
          const qint64 user = co_await std::move(readUser);
          if (!guard) {
            throwClosed();
          }
          // Taken anew after the page walk, since the pages and a possible one-second pause may
          // have taken a while.
          const QDateTime mergedAt = Clock::current().now().toLocalTime();
          // One transaction covers the whole list, so a merge that fails part way leaves the store
          // as it was. The lambda holds copies because it runs on another thread.
          QCoro::Task<order_cache::MergeResult> merge =
              m_database.transaction([branchId, user, array, mergedAt](SQLite::Database& db) {
                return order_cache::mergeServerList(db, branchId, user, array, mergedAt);
              });
          const order_cache::MergeResult merged = co_await std::move(merge);
          if (!guard) {
            throwClosed();
          }
          qCDebug(lcOrders) << "merged" << array.size() << "orders of branch" << branchId << "inserted"
                            << merged.inserted << "updated" << merged.updated << "kept with local changes"
                            << merged.keptUnsynced;
        }
        // The merge has already been committed here. If an order cannot be read now, the failure
        // is rethrown with the cache off, while with the cache on the answer still comes from the
        // store, merged rows included.
        QList<OrderModel> orders;
        orders.reserve(array.size());
        for (const QJsonValue& element : std::as_const(array)) {
          if (element.isObject()) {
            orders.append(OrderModel::fromJson(element.toObject()));
          }
        }
        serverList = std::move(orders);
      }
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    // A failure caught above may be the repository closing: nothing of it is touched after that.
    if (!guard) {
      throwClosed();
    }
  }

  if (!cacheOn) {
    if (failure) {
      std::rethrow_exception(failure);
    }
    // Without a cache there is nothing to fall back on, so being offline and getting no list from
    // the server end in the same error.
    if (!serverList) {
      throw AppException(kOfflineDisabled);
    }
    co_return *serverList;
  }
  if (failure) {
    qCInfo(lcOrders) << "today's orders of branch" << branchId << "come from the local store";
  }
  // With the cache on, the answer comes from the store even after a good server read. That way
  // orders not yet sent and rows with unsent local changes, which the merge leaves alone, appear
  // in the list too.
  QCoro::Task<QList<OrderModel>> read = m_database.run(
      [branchId, from, to](SQLite::Database& db) { return order_cache::readToday(db, branchId, from, to); });
  QList<OrderModel> cached = co_await std::move(read);
  co_return cached;
}

// Looks for the order created with a given key by walking the branch's pages without a date range,
// up to kKeyLookupPages of them. No guard is needed between pages, because queryField() throws
// once the repository has closed.
QCoro::Task<std::optional<qint64>> OrderRepo::findOrderMadeBy(qint64 branchId, QString uuid) {
  for (int page = 1; page <= kKeyLookupPages; ++page) {
    QJsonObject input;
    input.insert(QStringLiteral("page"), page);
    input.insert(QStringLiteral("perPage"), kOrdersPerPage);
    QJsonObject variables;
    variables.insert(QStringLiteral("branchId"), branchId);
    variables.insert(QStringLiteral("input"), input);
    QCoro::Task<QJsonValue> request = queryField(kOrderKeysDocument, variables, QStringLiteral("getOrdersByBranch"));
    const QJsonValue list = co_await std::move(request);
    if (!list.isArray()) {
      // Throws instead of returning none, so that a failed lookup is never taken for an order the
      // server does not have.
      throw AppException(kOrdersUnreadable);
    }
    const QJsonArray orders = list.toArray();
    for (const QJsonValue& order : orders) {
      if (order.toObject().value(QStringLiteral("uuid")).toString() == uuid) {
        // A match whose id is not a whole number is passed over and the search continues, so a
        // returned id can be used as it is.
        if (const std::optional<qint64> id = json::wholeNumber<qint64>(order.toObject().value(QStringLiteral("id")))) {
          co_return id;
        }
      }
    }
    // A page that is not full is the last one, so a branch with few orders costs a single request.
    if (orders.size() < kOrdersPerPage) {
      break;
    }
  }
  co_return std::nullopt;
}

// Asks the server only: nothing is merged into the store and nothing is read from it, so a failed
// request reaches the caller.
QCoro::Task<QList<OrderModel>> OrderRepo::getOrderHistory(qint64 branchId, QString fromDate, QString toDate, int page) {
  QJsonObject input;
  // Pages count from 1; a page of 0 or -3 is asked for as 1.
  input.insert(QStringLiteral("page"), std::max(page, 1));
  input.insert(QStringLiteral("perPage"), kOrdersPerPage);
  input.insert(QStringLiteral("fromDate"), fromDate);
  input.insert(QStringLiteral("toDate"), toDate);
  QJsonObject variables;
  variables.insert(QStringLiteral("branchId"), branchId);
  variables.insert(QStringLiteral("input"), input);
  QCoro::Task<std::optional<QJsonObject>> request = query(kHistoryOrdersDocument, variables);
  const std::optional<QJsonObject> data = co_await std::move(request);
  const QJsonValue list = answerField(data, QStringLiteral("getOrdersByBranch"));
  QList<OrderModel> orders;
  if (!list.isArray()) {
    // An answer without a list reads as an empty page, not as an error.
    co_return orders;
  }
  for (const QJsonValue& element : list.toArray()) {
    try {
      orders.append(OrderModel::fromJson(element.toObject()));
    } catch (const std::exception& failure) {
      qCWarning(lcOrders).noquote() << "Error parsing OrderModel in OrderRepo.getOrderHistory: " << failure.what();
      // One unreadable order fails the whole page, so the caller never shows a history with a
      // silent gap.
      throw;
    }
  }
  co_return orders;
}

QCoro::Task<std::optional<OrderDetailModel>> OrderRepo::getOrderById(qint64 orderId) {
  const AwaitGuard guard = m_awaits.guard();
  if (orderId <= 0) {
    // An order that exists only in the local store: the server is never asked about it.
    co_return std::nullopt;
  }
  QCoro::Task<bool> check = knownOnline();
  const bool online = co_await std::move(check);
  if (!guard) {
    throwClosed();
  }
  if (!online) {
    // The two offline failures differ in type: std::logic_error when a local copy may exist, which
    // getCachedOrderById() can look up, and AppException when the offline store is switched off.
    if (offlineCreation()) {
      throw std::logic_error("Offline");
    }
    throw AppException(kOfflineDisabled);
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("getOrderByIdId"), orderId);
  QCoro::Task<QJsonValue> request = queryField(kOrderByIdDocument, variables, QStringLiteral("getOrderById"));
  const QJsonValue found = co_await std::move(request);
  if (!found.isObject()) {
    co_return std::nullopt;
  }
  OrderDetailModel detail = OrderDetailModel::fromJson(found.toObject());
  // The refresh is awaited before the detail is returned, so a getCachedOrderById() that follows
  // finds the new lines. A store write that fails therefore fails this read as well.
  if (offlineCreation()) {
    QCoro::Task<> refresh =
        m_database.transaction([detail](SQLite::Database& db) { order_cache::replaceLinesFromDetail(db, detail); });
    co_await std::move(refresh);
  }
  co_return detail;
}

// Accepts both kinds of record id: 12 names the row with server id 12, and -12 names local row 12,
// which getOrderById() does not look up.
QCoro::Task<std::optional<OrderDetailModel>> OrderRepo::getCachedOrderById(qint64 orderId) {
  if (!offlineCreation()) {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<OrderDetailModel>> read =
      m_database.run([orderId](SQLite::Database& db) { return order_cache::detailFromCache(db, orderId); });
  std::optional<OrderDetailModel> detail = co_await std::move(read);
  if (detail) {
    // Marks the detail as a stored copy, so the caller can tell it from one just read from the
    // server.
    detail->fromLocalStore = true;
  }
  co_return detail;
}

// The caller owns the stream and always gets one. While offline it has no subscription and emits
// finished from the event loop, so both cases are handled by the same connections. The branch id
// has to fit into an int.
std::unique_ptr<BranchOrderStream> OrderRepo::branchUpdates(qint64 branchId, SocketService& socket) {
  if (!m_connectivity->isOnline()) {
    return std::make_unique<BranchOrderStream>(nullptr);
  }
  return std::make_unique<BranchOrderStream>(socket.subscribeToBranch(static_cast<int>(branchId)));
}

}  // namespace velto

#undef VELTO_ORDER_FIELDS_HEAD
#undef VELTO_ORDER_FIELDS_TAIL
#undef VELTO_PAYMENT_FIELDS
#undef VELTO_PAYMENT_ANSWER
