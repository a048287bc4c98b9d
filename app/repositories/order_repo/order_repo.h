#pragma once

#include "core/services/connectivity_service.h"
#include "core/utils/await_guard.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_model/order_creation.h"
#include "models/order_model/order_model.h"
#include "models/order_overview_model/order_overview_model.h"
#include "models/order_payment_record_model/order_payment_record_model.h"
#include "models/payment_operation_response_model/payment_operation_response_model.h"
#include "repositories/order_repo/payment_attempts.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace velto {

class AppDatabase;
class GraphQLService;
class SocketService;
class SocketSubscription;
class StorageService;
class SyncService;

// What the order repository needs of the connectivity service: its probe and its last published
// state (tests hand in a switch of their own).
using OrderConnectivity = ConnectivityCheck;

// The live order changes of one branch. Emits one `order` per readable update, `error` for an
// update that cannot be read as an order (the stream goes on), and `finished` once when the
// subscription ends (at once when there is none).
class BranchOrderStream : public QObject {
  Q_OBJECT
 public:
  explicit BranchOrderStream(std::unique_ptr<SocketSubscription> subscription, QObject* parent = nullptr);
  ~BranchOrderStream() override;
  // Ends the subscription; nothing more is emitted.
  void cancel();
  bool isActive() const;

 Q_SIGNALS:
  void order(const velto::OrderModel& order);
  void error(const QString& message);
  void finished();

 private:
  void onResult(const QJsonObject& result);
  std::unique_ptr<SocketSubscription> m_subscription;
};

// The order edit's named values; `status` is always sent.
struct OrderUpdate {
  std::optional<QString> customerName;
  std::optional<QString> description;
  std::optional<QString> address;
  std::optional<QString> phoneNumber;
  OrderStatus status = OrderStatus::pending;
  std::optional<QList<qint64>> tableIds;
  std::optional<QList<OrderItemModel>> items;
  std::optional<QString> settlementNote;
  std::optional<double> discount;  // rupees with paisa
};

// Every read and write of orders, order lines and payments. With the remote flag
// `enableOfflineOrderCreation` on, today's orders are read back from the local store after the
// server's list has been merged into it, and every write keeps the store up to date; with
// `enableOfflineSync` on as well, writes made without a connection are stored and queued for the
// sync service to replay.
//
// Order ids: the server's id, or minus the local row id for an order that exists only in the local
// store. Such an id is never sent to the server.
class OrderRepo : public QObject {
  Q_OBJECT
 public:
  OrderRepo(GraphQLService& graphql, AppDatabase& database, StorageService& storage, ConnectivityService& connectivity,
            SyncService& sync, QObject* parent = nullptr);
  OrderRepo(GraphQLService& graphql, AppDatabase& database, StorageService& storage,
            std::unique_ptr<OrderConnectivity> connectivity, SyncService& sync, QObject* parent = nullptr);
  ~OrderRepo() override;

  // The remote flags, read at every use (AppConfig unless set).
  void setFlags(std::function<bool()> offlineOrderCreation, std::function<bool()> offlineSync);

  // ---- reads
  QCoro::Task<QList<OrderModel>> getOrdersByBranch(qint64 branchId);
  // One page of a range's orders, newest first; a page shorter than kOrdersPerPage is the last.
  QCoro::Task<QList<OrderModel>> getOrderHistory(qint64 branchId, QString fromDate, QString toDate, int page = 1);
  QCoro::Task<std::optional<OrderDetailModel>> getOrderById(qint64 orderId);
  QCoro::Task<std::optional<OrderDetailModel>> getCachedOrderById(qint64 orderId);
  // The server's order made under the creation key `uuid` at the branch, looked for among its newest
  // orders (kKeyLookupPages pages); none when the server holds no such order. Throws when the
  // server cannot be asked: then nobody knows.
  QCoro::Task<std::optional<qint64>> findOrderMadeBy(qint64 branchId, QString uuid);
  // The caller owns the stream; it is empty (finished at once) unless the last known state is online.
  std::unique_ptr<BranchOrderStream> branchUpdates(qint64 branchId, SocketService& socket);

  // ---- writes
  // The creation's uuid is its key (OrderCreationKey): the same key creates the same order however
  // often it is sent. A creation without one is refused.
  QCoro::Task<QString> createOrder(OrderCreation input);
  QCoro::Task<QString> updateOrder(qint64 orderId, OrderUpdate update);
  QCoro::Task<QString> cancelOrder(qint64 orderId, std::optional<QString> remarks);
  // With the line's order given, a removal sent again after one that got no answer first looks
  // whether the order still holds the line: one already gone is not removed again.
  QCoro::Task<std::optional<QString>> deleteItem(qint64 itemId, std::optional<qint64> orderId = std::nullopt);

  // ---- payments and overviews (online only)
  QCoro::Task<QList<OrderPaymentRecordModel>> getOrderPayments(qint64 orderId);
  QCoro::Task<PaymentOperationResponseModel> addPayment(qint64 orderId, QVariantMap input);
  QCoro::Task<PaymentOperationResponseModel> deletePayment(qint64 paymentId);
  QCoro::Task<PaymentOperationResponseModel> refundPayment(qint64 paymentId, QVariantMap input);
  QCoro::Task<std::optional<SalesOverviewModel>> getSalesOverview(qint64 branchId);
  QCoro::Task<std::optional<OrderOverviewModel>> getOrderOverview(qint64 branchId);

  // The server's page size for order lists (it sends no more than this in one page).
  static constexpr int kOrdersPerPage = 100;
  // How many pages of the newest orders findOrderMadeBy reads: an attempt just made is among them.
  static constexpr int kKeyLookupPages = 3;
  static const QString kOrderKeysDocument;
  static const QString kTodayOrdersDocument;
  static const QString kHistoryOrdersDocument;
  static const QString kOrderByIdDocument;
  static const QString kCreateItemDocument;
  static const QString kDeleteItemDocument;
  static const QString kCancelOrderDocument;
  static const QString kOrderPaymentsDocument;
  static const QString kAddPaymentDocument;
  static const QString kDeletePaymentDocument;
  static const QString kRefundPaymentDocument;
  static const QString kSalesOverviewDocument;
  static const QString kOrdersOverviewDocument;

  static inline const QString kOfflineDisabled =
      QStringLiteral("Offline mode is disabled, and backend is unreachable.");
  static inline const QString kNoUserId = QStringLiteral("No user id");
  static inline const QString kOfflineCreation =
      QStringLiteral("No internet connection. Offline creation is disabled.");
  static inline const QString kOfflineUpdate = QStringLiteral("No internet connection. Offline update is disabled.");
  static inline const QString kOfflineCancel = QStringLiteral("No internet connection. Offline cancel is disabled.");
  static inline const QString kCreateFailed = QStringLiteral("Failed to create order on server");
  static inline const QString kNotOnServer = QStringLiteral("Order not found on server");
  static inline const QString kOrdersUnreadable = QStringLiteral("The branch's orders could not be read");
  static inline const QString kNotSyncedYet =
      QStringLiteral("This order has not reached the server yet. Try again once it is synced.");
  static inline const QString kItemRemoved = QStringLiteral("Item deleted successfully");
  static inline const QString kAmountTooSmall = QStringLiteral("The amount must be at least Rs. 0.01.");

 private:
  struct LineChange;
  bool offlineCreation() const;
  bool offlineSync() const;
  QCoro::Task<bool> probe();
  QCoro::Task<bool> knownOnline();
  QCoro::Task<qint64> userId();
  QCoro::Task<std::optional<QJsonObject>> query(QString document, QJsonObject variables);
  // A query's answer read by `field` (undefined when there is no answer). A repository closed while
  // it ran ends the caller with the closed error.
  QCoro::Task<QJsonValue> queryField(QString document, QJsonObject variables, QString field);
  QCoro::Task<std::optional<QJsonObject>> todayPage(QJsonObject variables);
  // Today's first row of an overview query (`field` names the list in the answer), read as T; none
  // when offline, empty or failed.
  template <typename T>
  QCoro::Task<std::optional<T>> todayOverview(QString document, QString field, qint64 branchId);
  QCoro::Task<std::optional<QJsonObject>> mutate(QString document, QJsonObject variables);
  // One send of a mutation whose failure the caller remembers before passing it on (a lost answer may
  // have done its work all the same): the answer, or the failure in `unanswered`. A repository closed
  // meanwhile is not a failure to remember: it ends the caller with the closed error.
  struct Attempt {
    std::optional<QJsonObject> data;
    std::exception_ptr unanswered;
  };
  QCoro::Task<Attempt> attempt(QString document, QJsonObject variables);
  // The order's lines as the server holds them now; fails with kNotOnServer when it has no such
  // order. A repository closed meanwhile ends the caller with the closed error.
  QCoro::Task<QList<LineChange>> serverLines(qint64 serverId);
  // Deletes the server's lines the edit no longer names, creates its new lines and gives the edit's
  // "items". `current` is the order's lines as the server holds them (`currentFromServer`) or as the
  // store last saw them.
  QCoro::Task<QJsonArray> applyLineChanges(qint64 serverId, QList<LineChange> current, QList<OrderItemModel> lines,
                                           bool currentFromServer);
  QCoro::Task<> editOnServer(qint64 serverId, QJsonObject input, std::optional<QList<OrderItemModel>> lines);
  // Where an edit or a cancellation of the order with record id `orderId` goes: the stored row, and
  // whether the server is told now. Fails with `offlineSentence` when it can go nowhere.
  struct WriteTarget;
  QCoro::Task<WriteTarget> writeTarget(qint64 orderId, QString offlineSentence);
  QCoro::Task<> runQueueIfOnline();
  // The answer for a payment a lost attempt already made, as the server now holds the order.
  QCoro::Task<PaymentOperationResponseModel> answerForMadePayment(qint64 orderId, OrderPaymentRecordModel payment,
                                                                  QList<OrderPaymentRecordModel> payments);
  QCoro::Task<PaymentOperationResponseModel> paymentChange(QString document, QJsonObject variables, QString field,
                                                           QString offlineSentence, QString failureSentence);

  QPointer<GraphQLService> m_graphql;
  AppDatabase& m_database;
  StorageService& m_storage;
  std::unique_ptr<OrderConnectivity> m_connectivity;
  QPointer<SyncService> m_sync;
  std::function<bool()> m_offlineCreation;
  std::function<bool()> m_offlineSync;
  // What the attempts of an edit that has not gone through yet did to the order's lines: the lines
  // they created (by pricing id), which a retry names instead of creating them again, and the lines
  // they deleted, which a retry does not delete again. By server order id.
  struct LineAttempts {
    QHash<qint64, QList<qint64>> created;
    QSet<qint64> deleted;
    // Creations that got no answer, by pricing id: the server may hold the line all the same. A
    // retry looks for it among the server's lines it did not know of (`known`) before making one.
    QList<qint64> unanswered;
    QSet<qint64> known;
    // Deletions that got no answer: a line the server no longer holds is not deleted again.
    QSet<qint64> unansweredDeletions;
  };
  QHash<qint64, LineAttempts> m_lineAttempts;
  PaymentAttempts m_paymentAttempts;
  // Lines whose removal was sent and got no answer: they may be gone all the same.
  QSet<qint64> m_unansweredItemRemovals;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
