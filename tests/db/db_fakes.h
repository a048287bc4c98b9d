/*
 * Stands in for the sync server, the connectivity source and the on-disk store, and builds sample
 * order rows for tests. A mutation is recorded first, then waits if held, and only then gets its
 * answer, so a test can inspect held calls and still change the reply before letting them go. The
 * order and line builders only return companions; writing them to a store is left to the test.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/database/tables/orders.h"
#include "core/services/sync_handlers/sync_graphql_client.h"
#include "core/services/sync_service.h"

#include <qcoro/qcorosignal.h>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <vector>

namespace velto::test {

// Records every mutation; answers through `answer` (which may throw). While `hold` is set, replies
// wait until release() is called.
class FakeSyncGraphQL : public QObject, public SyncGraphQLClient {
  Q_OBJECT
 public:
  struct Call {
    QString operation;
    QJsonObject variables;
  };
  std::vector<Call> calls;
  std::function<QJsonObject(const Call&)> answer;
  bool hold = false;

  QCoro::Task<QJsonObject> mutate(QString document, QJsonObject variables, bool useBillingUrl) override {
    // Takes the second word up to its parenthesis: "mutation EditOrder($id: Int!)" gives
    // "EditOrder($id:" and then "EditOrder".
    const QString operation = document.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('('), 0, 0);
    calls.push_back({operation, variables});
    // A copy, because another mutation may grow `calls` during the wait below and invalidate a
    // reference into it.
    const Call call = calls.back();
    if (hold) {
      co_await qCoro(this, &FakeSyncGraphQL::released);
    }
    if (answer) {
      co_return answer(call);
    }
    co_return defaultAnswer(call);
  }

  static QJsonObject defaultAnswer(const Call& call) {
    // Shared by all fakes in the process and never reset, so ids start at 501 and depend on which
    // tests ran earlier.
    static int nextId = 500;
    QJsonObject payload;
    payload.insert(QStringLiteral("id"), ++nextId);
    QJsonObject data;
    if (call.operation == QLatin1String("InternalCreateOrder")) {
      data.insert(QStringLiteral("internalCreateOrder"), payload);
    } else if (call.operation == QLatin1String("EditOrder")) {
      data.insert(QStringLiteral("editOrder"), payload);
    } else {
      // Any other operation name ends up here too, not just deletions.
      data.insert(QStringLiteral("deleteOrder"), payload);
    }
    return data;
  }

  int count(const QString& operation) const {
    int n = 0;
    for (const Call& call : calls) {
      n += call.operation == operation ? 1 : 0;
    }
    return n;
  }

  // Resumes only the calls already waiting; `hold` stays set, so later mutations wait for another
  // release.
  void release() { Q_EMIT released(); }

 Q_SIGNALS:
  void released();
};

class FakeConnectivity : public ConnectivitySource {
  Q_OBJECT
 public:
  bool online = false;
  bool isOnline() const override { return online; }
  void publish(bool value) {
    // Set before the signal, so a directly connected slot that asks isOnline() sees the new value.
    online = value;
    Q_EMIT connectivityChanged(value);
  }
};

// A fresh database file in a temporary folder.
struct TempDatabase {
  // Declaration order matters: `path` needs `dir`, `db` needs `path`, and destruction in reverse
  // closes the store before its folder is removed.
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("velto_pos.sqlite"));
  std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(path);
};

// An order as offline creation writes it, with its lines and "CREATE" queue row.
inline db::Companion offlineOrder(qint64 branchId = 1, const QString& customer = QStringLiteral("Customer")) {
  db::Companion order = OrdersCompanion::insert(branchId, 2, customer, QStringLiteral("confirmed"), 300.0, 3,
                                                QStringLiteral("Branch Store"), QDateTime::currentDateTimeUtc(), 1);
  order.set(QStringLiteral("payment_status"), QStringLiteral("pending"));
  order.set(QStringLiteral("is_synced"), qint64(0));
  return order;
}

inline std::vector<db::Companion> offlineLines() {
  std::vector<db::Companion> lines;
  // 2 x 100.0 here plus 1 x 100.0 below match the 300.0 and 3 in offlineOrder(); change them
  // together.
  lines.push_back(OrderItemsCompanion::insert(0, 11, 2).set(QStringLiteral("unit_price"), 100.0));
  lines.push_back(OrderItemsCompanion::insert(0, 12, 1).set(QStringLiteral("unit_price"), 100.0));
  return lines;
}

}  // namespace velto::test
