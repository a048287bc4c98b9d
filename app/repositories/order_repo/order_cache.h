#pragma once

// The order repository's work on the local store: every function runs on the database thread
// (inside AppDatabase::run or ::transaction) and touches only the order tables, the sync queue and,
// for reading, the catalogue, order-type and table caches.
//
// Identities: a record built from a row carries the server's id when the row has one, and minus the
// local row id otherwise. A positive record id is looked up by "server_id" only, a negative one by
// the local row only, so a local id can never reach another order.

#include "core/database/tables/orders.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_model/order_creation.h"
#include "models/order_model/order_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace velto::order_cache {

// One order line priced from the catalogue cache.
struct LineValues {
  qint64 pricingId = 0;
  qint64 quantity = 0;
  std::optional<QString> productName;
  std::optional<QString> variantName;
  double unitPrice = 0;
};

// The line values of a pricing from variant_pricings, product_variants and products (any owner); a
// pricing the cache does not know has price 0 and no names.
LineValues lineFromCatalogue(SQLite::Database& db, qint64 pricingId, qint64 quantity);

// The record id of a row: its server id when it has a numeric one, else minus its local id.
qint64 recordIdOf(const OrderCache& row);
std::optional<qint64> serverIdOf(const OrderCache& row);
// The row a record id names (see above); none when there is none.
std::optional<OrderCache> rowForRecordId(SQLite::Database& db, qint64 recordId);

struct MergeResult {
  int inserted = 0;
  int updated = 0;
  int keptUnsynced = 0;
};
// Merges the server's list of a branch into the cache, all in the caller's transaction: new orders
// are inserted (synced), synced rows take the server's values and lines, rows with local changes
// (not synced) are left as they are. `now` stands in for a creation time that does not read.
MergeResult mergeServerList(SQLite::Database& db, qint64 branchId, qint64 userId, const QJsonArray& list,
                            const QDateTime& now);

// Today's cached orders of a branch (created within [from, to], not deleted), newest first, as
// records without uuid (the caller gives each a fresh one). Of rows that share a server id the
// newest is listed; the older ones are deleted when they hold nothing unsent. Booked tables come
// from the row's table ids and the tables cache.
QList<OrderModel> readToday(SQLite::Database& db, qint64 branchId, const QDateTime& from, const QDateTime& to);

// One cached order as a detail without uuid; none when no row has that record id.
std::optional<OrderDetailModel> detailFromCache(SQLite::Database& db, qint64 recordId);

// After a read of one order from the server: the lines of every cached row of that server id are
// replaced by the detail's.
void replaceLinesFromDetail(SQLite::Database& db, const OrderDetailModel& detail);

struct OfflineOrder {
  OrderCreation creation;  // its uuid is the key the queued creation is sent with
  double totalPrice = 0;
  qint64 itemCount = 0;
  qint64 userId = 0;
  QDateTime createdAt;
  std::vector<LineValues> lines;
};
// The order row, its lines and its queued "CREATE" (carrying the creation key), as one unit.
// Returns the local row id.
qint64 insertOfflineOrder(SQLite::Database& db, const OfflineOrder& order);

struct EditValues {
  std::optional<QString> customerName;
  std::optional<QString> description;
  std::optional<QString> address;
  std::optional<QString> phoneNumber;
  QString status;
  std::optional<QList<qint64>> tableIds;
  std::optional<QList<OrderItemModel>> items;
};
// Writes an edit into the row `localId` (and its lines when given). With `queueWhenOnServer`, an
// "UPDATE" is queued when the row has its server id as the edit is written (a creation replayed
// meanwhile counts); a row still waiting for its creation sends the change with it, or after it.
void applyEdit(SQLite::Database& db, qint64 localId, const EditValues& edit, bool sent, bool queueWhenOnServer);
void applyCancel(SQLite::Database& db, qint64 localId, bool sent, bool queueWhenOnServer);
// Removes every cached line of that server item id.
void deleteLinesWithServerId(SQLite::Database& db, qint64 serverItemId);

// The sum of price × quantity, rounded to paisa.
double totalOf(const std::vector<LineValues>& lines);
double totalOf(const QList<OrderItemModel>& lines);

}  // namespace velto::order_cache
