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
#include "repositories/order_repo/mappers/order_mapper.h"
#include "repositories/order_repo/order_cache.h"

#include <qcoro/qcorofuture.h>
#include <QJsonArray>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace velto {

namespace {

// The fields of today's list and of the live branch updates (the strict order reading needs all of
// them); the history leaves out integrationKeyId and the branch.
#define VELTO_ORDER_FIELDS_HEAD                                                                                \
  "    id\n    uuid\n    trackId\n    description\n    address\n    phoneNumber\n    status\n    totalPrice\n" \
  "    duration\n    isArchived\n    customerName\n    bookingId\n    completedAt\n    createdAt\n"            \
  "    updatedAt\n    branchId\n    orderTypeId\n"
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

#define VELTO_PAYMENT_ANSWER                                       \
  "payment {\n " VELTO_PAYMENT_FIELDS                              \
  " }\n orderId\n paymentStatus\n totalPaid\n remainingBalance\n " \
  "payments {\n " VELTO_PAYMENT_FIELDS " }\n"

// The application's connectivity service, which outlives the repository only as far as a pointer
// that clears itself can tell.
class ConnectivityServiceProbe : public OrderConnectivity {
 public:
  explicit ConnectivityServiceProbe(ConnectivityService& service) : m_service(&service) {}
  QCoro::Task<bool> checkNow() override {
    QPointer<ConnectivityService> service = m_service;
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

// A repository whose object went away while it waited.
[[noreturn]] void gone() { throw AppException(GraphQLService::kUnknownMessage); }

bool hasVisibleText(const QString& text) { return !text.trimmed().isEmpty(); }

QString localDateText() { return Clock::current().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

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
    QMetaObject::invokeMethod(this, &BranchOrderStream::finished, Qt::QueuedConnection);
    return;
  }
  connect(m_subscription.get(), &SocketSubscription::next, this, &BranchOrderStream::onResult);
  // A result that carries errors gives nothing; the stream goes on.
  connect(m_subscription.get(), &SocketSubscription::completed, this, &BranchOrderStream::finished);
}

BranchOrderStream::~BranchOrderStream() = default;

void BranchOrderStream::cancel() {
  if (m_subscription) {
    disconnect(m_subscription.get(), nullptr, this, nullptr);
    m_subscription->cancel();
  }
}

bool BranchOrderStream::isActive() const { return m_subscription && m_subscription->isActive(); }

void BranchOrderStream::onResult(const QJsonObject& result) {
  const QJsonValue errors = result.value(QStringLiteral("errors"));
  if (errors.isArray() && !errors.toArray().isEmpty()) {
    return;
  }
  const QJsonValue update = result.value(QStringLiteral("data")).toObject().value(QStringLiteral("BranchUpdate"));
  if (!update.isObject()) {
    return;
  }
  try {
    const OrderModel model = OrderModel::fromJson(update.toObject());
    Q_EMIT order(model);
  } catch (const std::exception& failure) {
    qCWarning(lcOrders) << "a branch update could not be read as an order";
    Q_EMIT error(QString::fromUtf8(failure.what()));
  }
}

// ---- OrderRepo ---------------------------------------------------------------------------------------

struct OrderRepo::LineChange {
  qint64 serverItemId = 0;  // 0: not on the server
  qint64 pricingId = 0;
};

OrderRepo::OrderRepo(GraphQLService& graphql, AppDatabase& database, StorageService& storage,
                     ConnectivityService& connectivity, SyncService& sync, QObject* parent)
    : OrderRepo(graphql, database, storage, std::make_unique<ConnectivityServiceProbe>(connectivity), sync, parent) {}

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

bool OrderRepo::offlineCreation() const { return m_offlineCreation && m_offlineCreation(); }
bool OrderRepo::offlineSync() const { return m_offlineSync && m_offlineSync(); }

QCoro::Task<bool> OrderRepo::probe() { return m_connectivity->probe(); }

QCoro::Task<bool> OrderRepo::knownOnline() { return m_connectivity->knownOnline(); }

QCoro::Task<qint64> OrderRepo::userId() {
  QCoro::Task<std::optional<qint64>> read = m_storage.getUserId();
  const std::optional<qint64> id = co_await std::move(read);
  co_return id.value_or(0);
}

QCoro::Task<std::optional<QJsonObject>> OrderRepo::query(QString document, QJsonObject variables) {
  QPointer<GraphQLService> graphql = m_graphql;
  if (!graphql) {
    gone();
  }
  QCoro::Task<std::optional<QJsonObject>> request = graphql->query(std::move(document), std::move(variables));
  std::optional<QJsonObject> data = co_await std::move(request);
  co_return data;
}

// One page of today's orders; a request that fails in any way is sent once more after 1 s.
QCoro::Task<std::optional<QJsonObject>> OrderRepo::todayPage(QJsonObject variables) {
  QPointer<OrderRepo> self(this);
  try {
    QCoro::Task<std::optional<QJsonObject>> request = query(kTodayOrdersDocument, variables);
    std::optional<QJsonObject> data = co_await std::move(request);
    co_return data;
  } catch (...) {
    if (!self) {
      throw;
    }
  }
  qCInfo(lcOrders) << "a page of today's orders failed; asking once more in 1 s";
  QCoro::Task<> pause = Clock::current().sleep(std::chrono::seconds(1));
  co_await std::move(pause);
  if (!self) {
    gone();
  }
  QCoro::Task<std::optional<QJsonObject>> again = query(kTodayOrdersDocument, variables);
  std::optional<QJsonObject> data = co_await std::move(again);
  co_return data;
}

QCoro::Task<std::optional<QJsonObject>> OrderRepo::mutate(QString document, QJsonObject variables) {
  QPointer<GraphQLService> graphql = m_graphql;
  if (!graphql) {
    gone();
  }
  QCoro::Task<std::optional<QJsonObject>> request = graphql->mutate(std::move(document), std::move(variables));
  std::optional<QJsonObject> data = co_await std::move(request);
  co_return data;
}

QCoro::Task<> OrderRepo::runQueueIfOnline() {
  QPointer<OrderRepo> self(this);
  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  if (!self || !online || !m_sync) {
    co_return;
  }
  QFuture<void> pass = m_sync->processQueue();
  co_await pass;
}

// ---- reads ---------------------------------------------------------------------------------------------

QCoro::Task<QList<OrderModel>> OrderRepo::getOrdersByBranch(qint64 branchId) {
  QPointer<OrderRepo> self(this);
  const QDateTime now = Clock::current().now().toUTC();
  const QDateTime from(now.date(), QTime(0, 0, 0, 0), Qt::UTC);
  const QDateTime to(now.date(), QTime(23, 59, 59, 999), Qt::UTC);
  const bool cacheOn = offlineCreation();

  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  if (!self) {
    gone();
  }

  std::optional<QList<OrderModel>> serverList;
  std::exception_ptr failure;
  if (online) {
    // A busy day holds more orders than one page: the pages are asked for in turn until one comes
    // back short. Orders taken meanwhile shift the newest-first pages, so an order seen on an
    // earlier page is kept once; a page that adds nothing new ends the walk.
    QJsonArray array;
    QSet<QString> seen;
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
        if (!self) {
          gone();
        }
        const QJsonValue list = data ? data->value(QStringLiteral("getOrdersByBranch")) : QJsonValue();
        if (!list.isArray()) {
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
        if (elements.size() < kOrdersPerPage || added == 0) {
          break;
        }
        qCDebug(lcOrders) << "today's orders of branch" << branchId << "continue after page" << page;
      }
      if (listed) {
        if (cacheOn) {
          QCoro::Task<qint64> readUser = userId();
          const qint64 user = co_await std::move(readUser);
          const QDateTime mergedAt = Clock::current().now().toLocalTime();
          QCoro::Task<order_cache::MergeResult> merge =
              m_database.transaction([branchId, user, array, mergedAt](SQLite::Database& db) {
                return order_cache::mergeServerList(db, branchId, user, array, mergedAt);
              });
          const order_cache::MergeResult merged = co_await std::move(merge);
          if (!self) {
            gone();
          }
          qCDebug(lcOrders) << "merged" << array.size() << "orders of branch" << branchId << "inserted"
                            << merged.inserted << "updated" << merged.updated << "kept with local changes"
                            << merged.keptUnsynced;
        }
        QList<OrderModel> orders;
        orders.reserve(array.size());
        for (const QJsonValue& element : std::as_const(array)) {
          if (element.isObject()) {
            orders.append(OrderModel::fromJson(element.toObject()));
          }
        }
        serverList = std::move(orders);
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }

  if (!cacheOn) {
    if (failure) {
      std::rethrow_exception(failure);
    }
    if (!serverList) {
      throw AppException(kOfflineDisabled);
    }
    co_return *serverList;
  }
  if (failure) {
    qCInfo(lcOrders) << "today's orders of branch" << branchId << "come from the local store";
  }
  QCoro::Task<QList<OrderModel>> read = m_database.run(
      [branchId, from, to](SQLite::Database& db) { return order_cache::readToday(db, branchId, from, to); });
  QList<OrderModel> cached = co_await std::move(read);
  co_return cached;
}

QCoro::Task<QList<OrderModel>> OrderRepo::getOrderHistory(qint64 branchId, QString fromDate, QString toDate, int page) {
  QJsonObject input;
  input.insert(QStringLiteral("page"), std::max(page, 1));
  input.insert(QStringLiteral("perPage"), kOrdersPerPage);
  input.insert(QStringLiteral("fromDate"), fromDate);
  input.insert(QStringLiteral("toDate"), toDate);
  QJsonObject variables;
  variables.insert(QStringLiteral("branchId"), branchId);
  variables.insert(QStringLiteral("input"), input);
  QCoro::Task<std::optional<QJsonObject>> request = query(kHistoryOrdersDocument, variables);
  const std::optional<QJsonObject> data = co_await std::move(request);
  const QJsonValue list = data ? data->value(QStringLiteral("getOrdersByBranch")) : QJsonValue();
  QList<OrderModel> orders;
  if (!list.isArray()) {
    co_return orders;
  }
  for (const QJsonValue& element : list.toArray()) {
    try {
      orders.append(OrderModel::fromJson(element.toObject()));
    } catch (const std::exception& failure) {
      qCWarning(lcOrders).noquote() << "Error parsing OrderModel in OrderRepo.getOrderHistory: " << failure.what();
      throw;
    }
  }
  co_return orders;
}

QCoro::Task<std::optional<OrderDetailModel>> OrderRepo::getOrderById(qint64 orderId) {
  QPointer<OrderRepo> self(this);
  if (orderId <= 0) {
    // An order that exists only in the local store: the server is never asked about it.
    co_return std::nullopt;
  }
  QCoro::Task<bool> check = knownOnline();
  const bool online = co_await std::move(check);
  if (!self) {
    gone();
  }
  if (!online) {
    if (offlineCreation()) {
      throw std::logic_error("Offline");
    }
    throw AppException(kOfflineDisabled);
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("getOrderByIdId"), orderId);
  QCoro::Task<std::optional<QJsonObject>> request = query(kOrderByIdDocument, variables);
  const std::optional<QJsonObject> data = co_await std::move(request);
  if (!self) {
    gone();
  }
  const QJsonValue found = data ? data->value(QStringLiteral("getOrderById")) : QJsonValue();
  if (!found.isObject()) {
    co_return std::nullopt;
  }
  OrderDetailModel detail = OrderDetailModel::fromJson(found.toObject());
  if (offlineCreation()) {
    QCoro::Task<> refresh =
        m_database.transaction([detail](SQLite::Database& db) { order_cache::replaceLinesFromDetail(db, detail); });
    co_await std::move(refresh);
  }
  co_return detail;
}

QCoro::Task<std::optional<OrderDetailModel>> OrderRepo::getCachedOrderById(qint64 orderId) {
  if (!offlineCreation()) {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<OrderDetailModel>> read =
      m_database.run([orderId](SQLite::Database& db) { return order_cache::detailFromCache(db, orderId); });
  std::optional<OrderDetailModel> detail = co_await std::move(read);
  if (detail) {
    detail->fromLocalStore = true;
  }
  co_return detail;
}

std::unique_ptr<BranchOrderStream> OrderRepo::branchUpdates(qint64 branchId, SocketService& socket) {
  if (!m_connectivity->isOnline()) {
    return std::make_unique<BranchOrderStream>(nullptr);
  }
  return std::make_unique<BranchOrderStream>(socket.subscribeToBranch(static_cast<int>(branchId)));
}

// ---- writes ----------------------------------------------------------------------------------------------

QCoro::Task<QString> OrderRepo::createOrder(OrderCreation input) {
  QPointer<OrderRepo> self(this);
  QCoro::Task<std::optional<qint64>> readUser = m_storage.getUserId();
  const std::optional<qint64> user = co_await std::move(readUser);
  if (!self) {
    gone();
  }
  if (!user) {
    throw AppException(kNoUserId);
  }
  // The caller's key makes a retried creation the same order; without one, this call makes its own.
  const OrderCreation creation = input.keyed();
  QList<std::pair<qint64, qint64>> items;
  for (const OrderCreationLine& line : creation.items) {
    items.append({line.productVariantPriceId, line.quantity});
  }

  QCoro::Task<std::vector<order_cache::LineValues>> price = m_database.run([items](SQLite::Database& db) {
    std::vector<order_cache::LineValues> lines;
    for (const auto& [pricingId, quantity] : items) {
      lines.push_back(order_cache::lineFromCatalogue(db, pricingId, quantity));
    }
    return lines;
  });
  const std::vector<order_cache::LineValues> lines = co_await std::move(price);
  if (!self) {
    gone();
  }
  const double total = order_cache::totalOf(lines);
  qint64 itemCount = 0;
  for (const auto& line : lines) {
    itemCount += line.quantity;
  }

  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  if (!self) {
    gone();
  }
  if (!online) {
    if (!(offlineSync() && offlineCreation())) {
      throw AppException(kOfflineCreation);
    }
    order_cache::OfflineOrder order;
    order.creation = creation;
    order.totalPrice = total;
    order.itemCount = itemCount;
    order.userId = *user;
    order.createdAt = Clock::current().now().toLocalTime();
    order.lines = lines;
    QCoro::Task<qint64> store =
        m_database.transaction([order](SQLite::Database& db) { return order_cache::insertOfflineOrder(db, order); });
    const qint64 localId = co_await std::move(store);
    if (!self) {
      gone();
    }
    qCInfo(lcOrders) << "order stored offline as local row" << localId << "with" << lines.size() << "lines";
    co_await runQueueIfOnline();
    // The record id of an order known only to this terminal.
    co_return QString::number(-localId);
  }

  QJsonObject variables;
  variables.insert(QStringLiteral("input"), creation.toInput(QStringLiteral("confirmed"), total));
  QCoro::Task<std::optional<QJsonObject>> request = mutate(OrderSyncHandler::createOrderDocument, variables);
  const std::optional<QJsonObject> data = co_await std::move(request);
  const QJsonValue id =
      data ? data->value(QStringLiteral("internalCreateOrder")).toObject().value(QStringLiteral("id")) : QJsonValue();
  QString idText;
  if (const std::optional<qint64> number = json::wholeNumber<qint64>(id)) {
    idText = QString::number(*number);
  } else if (id.isString()) {
    idText = id.toString();
  }
  if (idText.isEmpty()) {
    throw AppException(kCreateFailed);
  }
  qCInfo(lcOrders) << "order" << idText << "created with" << items.size() << "lines";
  co_return idText;
}

QCoro::Task<QJsonArray> OrderRepo::applyLineChanges(qint64 serverId, QList<LineChange> current,
                                                    QList<OrderItemModel> lines, bool currentFromServer) {
  QPointer<OrderRepo> self(this);
  // Lines an earlier attempt of this edit created on the server: a new line of the edit takes the
  // one made for its pricing instead of being created again.
  QHash<qint64, QList<qint64>> created = m_lineAttempts.value(serverId).created;
  QSet<qint64> deleted = m_lineAttempts.value(serverId).deleted;
  if (!m_lineAttempts.value(serverId).unanswered.isEmpty() ||
      !m_lineAttempts.value(serverId).unansweredDeletions.isEmpty()) {
    // A creation or deletion of an earlier attempt got no answer: the server's own lines tell
    // whether it went through. A line it did not hold before, of that pricing, is the one that
    // attempt made; a line it no longer holds was deleted.
    QList<LineChange> serverLines = current;
    if (!currentFromServer) {
      QCoro::Task<std::optional<OrderDetailModel>> read = getOrderById(serverId);
      const std::optional<OrderDetailModel> detail = co_await std::move(read);
      if (!self) {
        gone();
      }
      if (!detail) {
        throw AppException(kNotOnServer);
      }
      serverLines.clear();
      for (const auto& product : detail->orderedProducts) {
        for (const auto& variant : product.orderedVariants) {
          for (const auto& item : variant.orderedItems) {
            serverLines.append(LineChange{item.id, item.productVariantPriceId});
          }
        }
      }
    }
    LineAttempts& attempts = m_lineAttempts[serverId];
    for (const LineChange& line : serverLines) {
      if (line.serverItemId > 0 && !attempts.known.contains(line.serverItemId) &&
          attempts.unanswered.removeOne(line.pricingId)) {
        attempts.created[line.pricingId].append(line.serverItemId);
        created[line.pricingId].append(line.serverItemId);
      }
    }
    QSet<qint64> held;
    for (const LineChange& line : serverLines) {
      held.insert(line.serverItemId);
    }
    for (qint64 id : std::as_const(attempts.unansweredDeletions)) {
      if (!held.contains(id)) {
        attempts.deleted.insert(id);
        deleted.insert(id);
      }
    }
    attempts.unanswered.clear();
    attempts.known.clear();
    attempts.unansweredDeletions.clear();
  }
  QSet<qint64> onServer;
  for (const LineChange& old : current) {
    if (old.serverItemId > 0) {
      onServer.insert(old.serverItemId);
    }
  }
  QSet<qint64> named;
  for (const OrderItemModel& line : lines) {
    const std::optional<qint64> serverItem = line.serverItemId();
    if (line.isServerLine() && serverItem && *serverItem > 0) {
      named.insert(*serverItem);
    }
  }
  for (auto it = created.begin(); it != created.end(); ++it) {
    QList<qint64>& ids = it.value();
    // A created line the edit names by its id (the order was read again) or that the server no
    // longer holds is no longer this memory's to place.
    ids.removeIf([&](qint64 id) { return named.contains(id) || (currentFromServer && !onServer.contains(id)); });
    for (qint64 id : ids) {
      if (!onServer.contains(id)) {
        current.append(LineChange{id, it.key()});
        onServer.insert(id);
      }
    }
  }
  QList<std::optional<qint64>> placed;
  for (const OrderItemModel& line : lines) {
    std::optional<qint64> id;
    if (!line.isServerLine()) {
      QList<qint64>& ids = created[line.pricingId()];
      if (!ids.isEmpty()) {
        id = ids.takeFirst();
        named.insert(*id);
      }
    }
    placed.append(id);
  }
  // Every line the server holds that the edit no longer names goes, whatever its pricing (once: an
  // earlier attempt's deletion is not repeated).
  for (const LineChange& old : current) {
    if (old.serverItemId > 0 && !named.contains(old.serverItemId) && !deleted.contains(old.serverItemId)) {
      QJsonObject variables;
      variables.insert(QStringLiteral("deleteItemId"), old.serverItemId);
      QCoro::Task<std::optional<QJsonObject>> remove = mutate(kDeleteItemDocument, variables);
      std::exception_ptr unanswered;
      try {
        co_await std::move(remove);
      } catch (...) {
        unanswered = std::current_exception();
      }
      if (!self) {
        gone();
      }
      if (unanswered) {
        // The line may be gone all the same: the next attempt looks before deleting it again.
        m_lineAttempts[serverId].unansweredDeletions.insert(old.serverItemId);
        std::rethrow_exception(unanswered);
      }
      LineAttempts& attempts = m_lineAttempts[serverId];
      attempts.created[old.pricingId].removeAll(old.serverItemId);
      attempts.deleted.insert(old.serverItemId);
    }
  }
  QJsonArray items;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const OrderItemModel& line = lines.at(i);
    const std::optional<qint64> serverItem = placed.at(i) ? placed.at(i) : line.serverItemId();
    if ((line.isServerLine() || placed.at(i)) && serverItem && *serverItem > 0) {
      QJsonObject item;
      item.insert(QStringLiteral("id"), *serverItem);
      item.insert(QStringLiteral("quantity"), line.quantity);
      items.append(item);
      continue;
    }
    if (line.isServerLine() && !serverItem) {
      continue;  // a server part that is not a number
    }
    // A new line, or one known only to this terminal (its local id is never sent): created here.
    QJsonObject input;
    input.insert(QStringLiteral("orderId"), serverId);
    input.insert(QStringLiteral("productVariantPriceId"), line.pricingId());
    input.insert(QStringLiteral("quantity"), line.quantity);
    QJsonObject variables;
    variables.insert(QStringLiteral("input"), input);
    QCoro::Task<std::optional<QJsonObject>> create = mutate(kCreateItemDocument, variables);
    std::optional<QJsonObject> data;
    std::exception_ptr unanswered;
    try {
      data = co_await std::move(create);
    } catch (...) {
      unanswered = std::current_exception();
    }
    if (!self) {
      gone();
    }
    if (unanswered) {
      // The line may be on the server all the same: the next attempt looks before making it.
      LineAttempts& attempts = m_lineAttempts[serverId];
      attempts.unanswered.append(line.pricingId());
      attempts.known.unite(onServer);
      for (const QList<qint64>& ids : std::as_const(attempts.created)) {
        for (qint64 made : ids) {
          attempts.known.insert(made);
        }
      }
      std::rethrow_exception(unanswered);
    }
    const QJsonValue id =
        data ? data->value(QStringLiteral("createItem")).toObject().value(QStringLiteral("id")) : QJsonValue();
    const std::optional<qint64> made =
        id.isString() ? std::optional<qint64>(id.toString().toLongLong()) : json::wholeNumber<qint64>(id);
    if (!made || *made <= 0) {
      continue;
    }
    // Known by its id from now on: a later attempt of this edit names it instead of making another.
    m_lineAttempts[serverId].created[line.pricingId()].append(*made);
    QJsonObject item;
    item.insert(QStringLiteral("id"), *made);
    item.insert(QStringLiteral("quantity"), line.quantity);
    items.append(item);
  }
  co_return items;
}

QCoro::Task<> OrderRepo::editOnServer(qint64 serverId, QJsonObject input, std::optional<QList<OrderItemModel>> lines) {
  QPointer<OrderRepo> self(this);
  if (lines) {
    QCoro::Task<std::optional<OrderDetailModel>> read = getOrderById(serverId);
    const std::optional<OrderDetailModel> detail = co_await std::move(read);
    if (!self) {
      gone();
    }
    if (!detail) {
      throw AppException(kNotOnServer);
    }
    QList<LineChange> current;
    for (const auto& product : detail->orderedProducts) {
      for (const auto& variant : product.orderedVariants) {
        for (const auto& item : variant.orderedItems) {
          current.append(LineChange{item.id, item.productVariantPriceId});
        }
      }
    }
    QCoro::Task<QJsonArray> change = applyLineChanges(serverId, current, *lines, true);
    input.insert(QStringLiteral("items"), co_await std::move(change));
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("editOrderId"), serverId);
  variables.insert(QStringLiteral("input"), input);
  QCoro::Task<std::optional<QJsonObject>> send = mutate(OrderSyncHandler::editOrderDocument, variables);
  co_await std::move(send);
  if (self) {
    m_lineAttempts.remove(serverId);
  }
}

QCoro::Task<QString> OrderRepo::updateOrder(qint64 orderId, OrderUpdate update) {
  QPointer<OrderRepo> self(this);
  QJsonObject input;
  if (update.customerName) input.insert(QStringLiteral("customerName"), *update.customerName);
  if (update.description) input.insert(QStringLiteral("description"), *update.description);
  if (update.address) input.insert(QStringLiteral("address"), *update.address);
  if (update.phoneNumber) input.insert(QStringLiteral("phoneNumber"), *update.phoneNumber);
  input.insert(QStringLiteral("status"), apiValue(update.status));
  if (update.tableIds) {
    QJsonArray tables;
    for (qint64 id : *update.tableIds) {
      tables.append(id);
    }
    input.insert(QStringLiteral("tableIds"), tables);
  }
  if (update.settlementNote) input.insert(QStringLiteral("settlementNote"), *update.settlementNote);
  if (update.discount) input.insert(QStringLiteral("discount"), *update.discount);

  if (!offlineCreation()) {
    QCoro::Task<bool> check = probe();
    const bool online = co_await std::move(check);
    if (!self) {
      gone();
    }
    if (!online) {
      throw AppException(kOfflineUpdate);
    }
    if (orderId <= 0) {
      throw AppException(kNotOnServer);
    }
    co_await editOnServer(orderId, input, update.items);
    co_return QStringLiteral("Order updated successfully");
  }

  QCoro::Task<std::optional<OrderCache>> find =
      m_database.run([orderId](SQLite::Database& db) { return order_cache::rowForRecordId(db, orderId); });
  const std::optional<OrderCache> row = co_await std::move(find);
  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  if (!self) {
    gone();
  }
  const bool syncOn = offlineSync();
  if (!online && (!syncOn || !row)) {
    // Offline, an order the store does not hold cannot be edited: nothing would ever send the edit.
    throw AppException(kOfflineUpdate);
  }
  bool sent = false;
  std::optional<qint64> serverId = row ? order_cache::serverIdOf(*row) : std::nullopt;
  if (online) {
    if (row && serverId) {
      if (update.items) {
        QCoro::Task<std::vector<OrderItemCache>> readLines =
            m_database.run([localId = row->id](SQLite::Database& db) { return order_tables::itemsOf(db, localId); });
        const std::vector<OrderItemCache> cachedLines = co_await std::move(readLines);
        QList<LineChange> current;
        for (const OrderItemCache& line : cachedLines) {
          current.append(LineChange{line.serverId.value_or(0), line.productVariantPriceId});
        }
        QCoro::Task<QJsonArray> change = applyLineChanges(*serverId, current, *update.items, false);
        input.insert(QStringLiteral("items"), co_await std::move(change));
      }
      QJsonObject variables;
      variables.insert(QStringLiteral("editOrderId"), *serverId);
      variables.insert(QStringLiteral("input"), input);
      QCoro::Task<std::optional<QJsonObject>> send = mutate(OrderSyncHandler::editOrderDocument, variables);
      co_await std::move(send);
      if (!self) {
        gone();
      }
      m_lineAttempts.remove(*serverId);
      sent = true;
    } else if (!row) {
      if (orderId <= 0) {
        throw AppException(kNotOnServer);
      }
      co_await editOnServer(orderId, input, update.items);
      co_return QStringLiteral("Order updated successfully");
    }
    // A row without server id waits for its queued creation, which sends it as this edit leaves it.
  }
  if (!self) {
    gone();
  }
  order_cache::EditValues values;
  values.customerName = update.customerName;
  values.description = update.description;
  values.address = update.address;
  values.phoneNumber = update.phoneNumber;
  values.status = apiValue(update.status);
  values.tableIds = update.tableIds;
  values.items = update.items;
  const bool queue = !sent && syncOn;
  QCoro::Task<> write = m_database.transaction([localId = row->id, values, sent, queue](SQLite::Database& db) {
    order_cache::applyEdit(db, localId, values, sent, queue);
  });
  co_await std::move(write);
  if (!self) {
    gone();
  }
  qCInfo(lcOrders) << "order" << orderId << "edited" << (sent ? "on the server" : "locally")
                   << (queue ? "and queued" : "");
  co_await runQueueIfOnline();
  co_return QStringLiteral("Order updated successfully");
}

QCoro::Task<QString> OrderRepo::cancelOrder(qint64 orderId, std::optional<QString> remarks) {
  QPointer<OrderRepo> self(this);
  const auto send = [remarks](qint64 serverId) {
    QJsonObject variables;
    variables.insert(QStringLiteral("id"), serverId);
    if (remarks && hasVisibleText(*remarks)) {
      variables.insert(QStringLiteral("remarks"), *remarks);
    }
    return variables;
  };
  if (!offlineCreation()) {
    QCoro::Task<bool> check = probe();
    const bool online = co_await std::move(check);
    if (!self) {
      gone();
    }
    if (!online) {
      throw AppException(kOfflineCancel);
    }
    if (orderId <= 0) {
      throw AppException(kNotOnServer);
    }
    QCoro::Task<std::optional<QJsonObject>> request = mutate(kCancelOrderDocument, send(orderId));
    const std::optional<QJsonObject> data = co_await std::move(request);
    const QJsonValue message =
        data ? data->value(QStringLiteral("cancelOrder")).toObject().value(QStringLiteral("message")) : QJsonValue();
    co_return message.isString() ? message.toString() : QStringLiteral("Order cancelled successfully");
  }

  QCoro::Task<std::optional<OrderCache>> find =
      m_database.run([orderId](SQLite::Database& db) { return order_cache::rowForRecordId(db, orderId); });
  const std::optional<OrderCache> row = co_await std::move(find);
  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  if (!self) {
    gone();
  }
  const bool syncOn = offlineSync();
  if (!online && (!syncOn || !row)) {
    throw AppException(kOfflineCancel);
  }
  bool sent = false;
  const std::optional<qint64> serverId = row ? order_cache::serverIdOf(*row) : std::nullopt;
  if (online) {
    if (row && serverId) {
      QCoro::Task<std::optional<QJsonObject>> request = mutate(kCancelOrderDocument, send(*serverId));
      co_await std::move(request);
      sent = true;
    } else if (!row) {
      if (orderId <= 0) {
        throw AppException(kNotOnServer);
      }
      QCoro::Task<std::optional<QJsonObject>> request = mutate(kCancelOrderDocument, send(orderId));
      co_await std::move(request);
    }
  }
  if (!self) {
    gone();
  }
  if (row) {
    const bool queue = !sent && syncOn;
    QCoro::Task<> write = m_database.transaction(
        [localId = row->id, sent, queue](SQLite::Database& db) { order_cache::applyCancel(db, localId, sent, queue); });
    co_await std::move(write);
    if (!self) {
      gone();
    }
  }
  qCInfo(lcOrders) << "order" << orderId << "cancelled" << (sent ? "on the server" : "locally");
  co_await runQueueIfOnline();
  co_return QStringLiteral("Order cancelled successfully");
}

QCoro::Task<std::optional<QString>> OrderRepo::deleteItem(qint64 itemId, std::optional<qint64> orderId) {
  QPointer<OrderRepo> self(this);
  if (itemId <= 0) {
    co_return std::nullopt;  // a line known only to this terminal goes with the order's next edit
  }
  if (orderId && m_unansweredItemRemovals.contains(itemId)) {
    // The removal sent before got no answer: the order's lines on the server tell whether it went
    // through.
    QCoro::Task<std::optional<OrderDetailModel>> read = getOrderById(*orderId);
    const std::optional<OrderDetailModel> order = co_await std::move(read);
    if (!self) {
      gone();
    }
    bool held = !order.has_value();
    if (order) {
      for (const OrderItemModel& line : OrderMapper::mapToOrderItemModelsFromDetail(*order)) {
        held = held || line.serverItemId() == itemId;
      }
    }
    if (!held) {
      m_unansweredItemRemovals.remove(itemId);
      qCInfo(lcOrders) << "line" << itemId << "of order" << *orderId
                       << "was removed by an attempt whose answer was lost; not sent again";
      if (offlineCreation()) {
        QCoro::Task<> remove = m_database.transaction(
            [itemId](SQLite::Database& db) { order_cache::deleteLinesWithServerId(db, itemId); });
        co_await std::move(remove);
      }
      co_return kItemRemoved;
    }
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("deleteItemId"), itemId);
  std::optional<QJsonObject> data;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QJsonObject>> request = mutate(kDeleteItemDocument, variables);
    data = co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    gone();
  }
  if (failure) {
    m_unansweredItemRemovals.insert(itemId);
    std::rethrow_exception(failure);
  }
  m_unansweredItemRemovals.remove(itemId);
  const QJsonValue message =
      data ? data->value(QStringLiteral("deleteItem")).toObject().value(QStringLiteral("message")) : QJsonValue();
  if (offlineCreation()) {
    QCoro::Task<> remove =
        m_database.transaction([itemId](SQLite::Database& db) { order_cache::deleteLinesWithServerId(db, itemId); });
    co_await std::move(remove);
  }
  co_return message.isString() ? std::optional<QString>(message.toString()) : std::nullopt;
}

// ---- payments and overviews ---------------------------------------------------------------------------

QCoro::Task<QList<OrderPaymentRecordModel>> OrderRepo::getOrderPayments(qint64 orderId) {
  QPointer<OrderRepo> self(this);
  QList<OrderPaymentRecordModel> payments;
  if (orderId <= 0) {
    co_return payments;
  }
  QCoro::Task<bool> check = knownOnline();
  if (!co_await std::move(check)) {
    co_return payments;
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("orderId"), orderId);
  QCoro::Task<std::optional<QJsonObject>> request = query(kOrderPaymentsDocument, variables);
  const std::optional<QJsonObject> data = co_await std::move(request);
  const QJsonValue list = data ? data->value(QStringLiteral("getOrderPayments")) : QJsonValue();
  if (!list.isArray()) {
    co_return payments;
  }
  for (const QJsonValue& element : list.toArray()) {
    if (element.isObject()) {
      payments.append(OrderPaymentRecordModel::fromJson(element.toObject()));
    }
  }
  if (self) {
    m_paymentAttempts.learn(orderId, payments);
  }
  co_return payments;
}

QCoro::Task<PaymentOperationResponseModel> OrderRepo::paymentChange(QString document, QJsonObject variables,
                                                                    QString field, QString offlineSentence,
                                                                    QString failureSentence) {
  QCoro::Task<bool> check = knownOnline();
  if (!co_await std::move(check)) {
    throw AppException(offlineSentence);
  }
  QCoro::Task<std::optional<QJsonObject>> request = mutate(std::move(document), std::move(variables));
  const std::optional<QJsonObject> data = co_await std::move(request);
  const QJsonValue answer = data ? data->value(field) : QJsonValue();
  if (!answer.isObject()) {
    throw AppException(failureSentence);
  }
  co_return PaymentOperationResponseModel::fromJson(answer.toObject());
}

namespace {
// The amount keeps its paisa; an amount that rounds to nothing is refused before anything is sent.
QJsonObject withPaisa(const QVariantMap& input, const QString& tooSmall) {
  QJsonObject object = QJsonObject::fromVariantMap(input);
  const double amount = money::roundToCents(input.value(QStringLiteral("amount")).toDouble());
  if (!(amount >= 0.01)) {
    throw AppException(tooSmall);
  }
  object.insert(QStringLiteral("amount"), amount);
  return object;
}
}  // namespace

QCoro::Task<PaymentOperationResponseModel> OrderRepo::addPayment(qint64 orderId, QVariantMap input) {
  QPointer<OrderRepo> self(this);
  if (orderId <= 0) {
    throw AppException(kNotSyncedYet);
  }
  const QJsonObject payment = withPaisa(input, kAmountTooSmall);
  QCoro::Task<bool> check = knownOnline();
  const bool online = co_await std::move(check);
  if (!self) {
    gone();
  }
  if (!online) {
    throw AppException(QStringLiteral("No internet connection. Cannot add payment offline."));
  }
  if (m_paymentAttempts.isUnanswered(orderId, payment) || !m_paymentAttempts.knows(orderId)) {
    // The payments the server holds now: after a lost answer they tell whether that attempt made
    // this payment; before the first payment they are what a later lost answer is compared with.
    QCoro::Task<QList<OrderPaymentRecordModel>> read = getOrderPayments(orderId);
    QList<OrderPaymentRecordModel> held = co_await std::move(read);
    if (!self) {
      gone();
    }
    if (std::optional<OrderPaymentRecordModel> made = m_paymentAttempts.settle(orderId, payment, held)) {
      qCInfo(lcOrders) << "payment" << made->id << "of order" << orderId
                       << "was made by an attempt whose answer was lost; not sent again";
      QCoro::Task<PaymentOperationResponseModel> answer =
          answerForMadePayment(orderId, std::move(*made), std::move(held));
      co_return co_await std::move(answer);
    }
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("orderId"), orderId);
  variables.insert(QStringLiteral("input"), payment);
  std::optional<PaymentOperationResponseModel> response;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QJsonObject>> request = mutate(kAddPaymentDocument, variables);
    const std::optional<QJsonObject> data = co_await std::move(request);
    const QJsonValue answer = data ? data->value(QStringLiteral("addPayment")) : QJsonValue();
    if (!answer.isObject()) {
      throw AppException(QStringLiteral("Failed to add payment"));
    }
    response = PaymentOperationResponseModel::fromJson(answer.toObject());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    gone();
  }
  if (failure) {
    // Sent, but no answer says it was recorded: a retry looks for it before sending it again.
    m_paymentAttempts.unanswered(orderId, payment);
    std::rethrow_exception(failure);
  }
  if (!response->payments.isEmpty()) {
    m_paymentAttempts.learn(orderId, response->payments);
  }
  qCInfo(lcOrders) << "payment" << (response->payment ? response->payment->id : 0) << "added to order" << orderId;
  co_return std::move(*response);
}

QCoro::Task<PaymentOperationResponseModel> OrderRepo::answerForMadePayment(qint64 orderId,
                                                                           OrderPaymentRecordModel payment,
                                                                           QList<OrderPaymentRecordModel> payments) {
  QPointer<OrderRepo> self(this);
  PaymentOperationResponseModel answer;
  answer.orderId = orderId;
  answer.payment = std::move(payment);
  double paid = 0;
  double refunded = 0;
  for (const OrderPaymentRecordModel& each : std::as_const(payments)) {
    if (each.status == OrderPaymentStatus::completed) {
      paid += each.amount;
      refunded += each.refundedAmount;
    }
  }
  answer.totalPaid = money::roundToCents(paid - refunded);
  answer.payments = std::move(payments);
  QCoro::Task<std::optional<OrderDetailModel>> read = getOrderById(orderId);
  const std::optional<OrderDetailModel> order = co_await std::move(read);
  if (!self) {
    gone();
  }
  if (order) {
    const double due = order->totalPrice - double(order->discount.value_or(0));
    answer.remainingBalance = std::max(0.0, money::roundToCents(due - answer.totalPaid));
    if (order->paymentStatus) {
      try {
        answer.paymentStatus = PaymentStatusCodec::parse(*order->paymentStatus);
      } catch (const EnumValueError&) {
        qCWarning(lcOrders) << "order" << orderId << "has an unknown payment status" << *order->paymentStatus;
      }
    }
  }
  co_return answer;
}

QCoro::Task<PaymentOperationResponseModel> OrderRepo::deletePayment(qint64 paymentId) {
  QJsonObject variables;
  variables.insert(QStringLiteral("deletePaymentId"), paymentId);
  QCoro::Task<PaymentOperationResponseModel> change =
      paymentChange(kDeletePaymentDocument, variables, QStringLiteral("deletePayment"),
                    QStringLiteral("No internet connection. Cannot delete payment offline."),
                    QStringLiteral("Failed to delete payment"));
  PaymentOperationResponseModel response = co_await std::move(change);
  co_return response;
}

QCoro::Task<PaymentOperationResponseModel> OrderRepo::refundPayment(qint64 paymentId, QVariantMap input) {
  QJsonObject variables;
  variables.insert(QStringLiteral("id"), paymentId);
  variables.insert(QStringLiteral("input"), withPaisa(input, kAmountTooSmall));
  QCoro::Task<PaymentOperationResponseModel> change =
      paymentChange(kRefundPaymentDocument, variables, QStringLiteral("refundPayment"),
                    QStringLiteral("No internet connection. Cannot refund payment offline."),
                    QStringLiteral("Failed to refund payment"));
  PaymentOperationResponseModel response = co_await std::move(change);
  co_return response;
}

QCoro::Task<std::optional<QJsonObject>> OrderRepo::todayOverview(QString document, QString field, qint64 branchId) {
  QCoro::Task<bool> check = knownOnline();
  if (!co_await std::move(check)) {
    co_return std::nullopt;
  }
  const QString today = localDateText();
  QJsonObject input{{QStringLiteral("fromDate"), today},
                    {QStringLiteral("toDate"), today},
                    {QStringLiteral("groupBy"), QStringLiteral("today")}};
  QJsonObject variables{{QStringLiteral("branchId"), branchId}, {QStringLiteral("input"), input}};
  QCoro::Task<std::optional<QJsonObject>> request = query(std::move(document), variables);
  const std::optional<QJsonObject> data = co_await std::move(request);
  const QJsonArray list = data ? data->value(field).toArray() : QJsonArray();
  if (list.isEmpty()) {
    co_return std::nullopt;
  }
  co_return list.first().toObject();
}

QCoro::Task<std::optional<SalesOverviewModel>> OrderRepo::getSalesOverview(qint64 branchId) {
  try {
    QCoro::Task<std::optional<QJsonObject>> row =
        todayOverview(kSalesOverviewDocument, QStringLiteral("getSalesOverview"), branchId);
    const std::optional<QJsonObject> json = co_await std::move(row);
    if (!json) {
      co_return std::nullopt;
    }
    co_return SalesOverviewModel::fromJson(*json);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<OrderOverviewModel>> OrderRepo::getOrderOverview(qint64 branchId) {
  try {
    QCoro::Task<std::optional<QJsonObject>> row =
        todayOverview(kOrdersOverviewDocument, QStringLiteral("getOrdersOverview"), branchId);
    const std::optional<QJsonObject> json = co_await std::move(row);
    if (!json) {
      co_return std::nullopt;
    }
    co_return OrderOverviewModel::fromJson(*json);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace velto
