/*
 * Serves a branch's tables from the server and mirrors them in a local database, where rows are
 * kept apart by user and by branch. The read passes two callbacks to cachedRead: one starts the
 * mirror update with a fetched list, the other rebuilds the list from stored rows. The update
 * compares stored timestamps with the fetched ones and writes only what shouldUpdate lets through.
 * Property types and the mutations go straight to the server and leave the local rows alone.
 */
#include "repositories/property_repo/property_repo.h"

#include "core/database/statement_values.h"
#include "core/database/table_spec.h"
#include "core/database/tables/catalogue.h"
#include "repositories/graphql_answer.h"

#include <QHash>
#include <QSet>

namespace velto {

const QString PropertyRepo::kGetTablesDocument = QStringLiteral(R"(
query GetTables($branchId: Int!, $filter: PropertyFilterInput) {
  properties(branchId: $branchId, filter: $filter) {
    id
    name
    branchPropertyTypeId
    capacity
    createdAt
    updatedAt
    status
  }
})");

const QString PropertyRepo::kPropertyTypesDocument = QStringLiteral(R"(
query PropertyTypes($filter: PropertyTypeFilterInput) {
  propertyTypes(filter: $filter) { id name }
})");

const QString PropertyRepo::kCreatePropertyDocument = QStringLiteral(R"(
mutation CreateProperty($input: CreatePropertyInput!) {
  createProperty(input: $input) { message id }
})");

const QString PropertyRepo::kUpdatePropertyDocument = QStringLiteral(R"(
mutation UpdateProperty($id: Int!, $name: String!, $capacity: Int!) {
  updateProperty(id: $id, input: { name: $name, capacity: $capacity }) { message id }
})");

const QString PropertyRepo::kDeletePropertyDocument = QStringLiteral(R"(
mutation DeleteProperty($id: Int!) {
  deleteProperty(id: $id) { message id }
})");

namespace {
const QString kTable = QStringLiteral("properties");
// The order must match the values list in syncTables, which carries no column names. The first
// seven come from the server's answer; user_id and scope are added locally.
const QStringList kPropertyColumns{
    QStringLiteral("id"),       QStringLiteral("name"),       QStringLiteral("branch_property_type_id"),
    QStringLiteral("capacity"), QStringLiteral("created_at"), QStringLiteral("updated_at"),
    QStringLiteral("status"),   QStringLiteral("user_id"),    QStringLiteral("scope")};
}  // namespace

QCoro::Task<QList<PropertyModel>> PropertyRepo::fetchTables(qint64 branchId) {
  const QJsonObject variables{{QStringLiteral("branchId"), branchId},
                              {QStringLiteral("filter"), QJsonObject{{QStringLiteral("page"), 1},
                                                                     {QStringLiteral("perPage"), kPerPage},
                                                                     {QStringLiteral("query"), QString()}}}};
  // The update is started, not awaited, so the read does not wait for the database. syncTables
  // takes its list by value, which gives the coroutine its own copy once this reference is gone.
  auto refresh = [this, branchId](const QList<PropertyModel>& tables) {
    detach(syncTables(branchId, tables), QStringLiteral("table mirror"));
  };
  // Both conditions are needed, since one database table holds the rows of several users and
  // branches. The scope is the branch id as text, so branch 7 reads the rows marked "7".
  auto readRows = [branchId](SQLite::Database& db, qint64 user) {
    QList<PropertyModel> tables;
    for (const PropertyCache& row : db::selectRows<PropertyCache>(
             db, QStringLiteral("SELECT * FROM properties WHERE user_id = ? AND scope = ? ORDER BY created_at DESC"),
             {user}, {QString::number(branchId)})) {
      tables.append(row.toDomain());
    }
    return tables;
  };
  co_return co_await cachedRead<PropertyModel>(
      kGetTablesDocument, variables, QStringLiteral("properties"), std::move(refresh), std::move(readRows),
      Scope(qMakePair(kTable, QString::number(branchId))), QStringLiteral("filter"));
}

// Works in three steps: collect the stored timestamps, handle rows the list no longer has, then
// upsert. The work sits in a callback because refreshMirror supplies the database and the user id.
QCoro::Task<> PropertyRepo::syncTables(qint64 branchId, QList<PropertyModel> tables) {
  const QString key = propertiesKey(branchId);
  auto writeRows = [tables = std::move(tables), scope = QString::number(branchId)](SQLite::Database& db, qint64 user) {
    QHash<qint64, std::optional<QString>> cached;
    for (const PropertyCache& row : db::selectRows<PropertyCache>(
             db, QStringLiteral("SELECT * FROM properties WHERE user_id = ? AND scope = ?"), {user}, {scope})) {
      // Keeps the first timestamp if an id turns up twice; a plain insert would replace it with
      // the later one.
      if (!cached.contains(row.id)) {
        cached.insert(row.id, row.updatedAt);
      }
    }
    dropUnlisted(db, kTable, user, cached, tables, scope);
    // Prepared once, then bound again for each table that needs writing.
    SQLite::Statement upsert(db, db::upsertStatement(kTable, kPropertyColumns).toStdString());
    for (const PropertyModel& table : tables) {
      const auto row = cached.constFind(table.id);
      const bool exists = row != cached.cend();
      // The exists flag separates two cases that both pass an empty timestamp: a table with no
      // stored row gives nullopt and false, while a stored row whose updated_at is null gives
      // nullopt and true.
      if (!SyncService::shouldUpdate(table.updatedAt, exists ? row.value() : std::nullopt, exists)) {
        continue;
      }
      const std::vector<db::SqlValue> values{table.id,
                                             table.name,
                                             table.branchPropertyTypeId,
                                             table.capacity,
                                             db::nullableText(table.createdAt),
                                             db::nullableText(table.updatedAt),
                                             db::nullableText(table.status),
                                             user,
                                             scope};
      db::bindAll(upsert, values);
      upsert.exec();
    }
    // None of the mirrored columns holds a picture, so there are no images to report.
    return QList<ImageRefresh>();
  };
  // Only this branch's rows change; every other branch keeps its tables for offline reads.
  co_await refreshMirror(key, std::move(writeRows), Scope(qMakePair(kTable, QString::number(branchId))));
}

QCoro::Task<QList<PropertyTypeModel>> PropertyRepo::fetchPropertyTypes() {
  // The filter variable is left out, which the query allows because its type is nullable.
  const std::optional<QJsonObject> data = co_await graphql().query(kPropertyTypesDocument, QJsonObject());
  co_return answerList<PropertyTypeModel>(data, QStringLiteral("propertyTypes"));
}

QCoro::Task<bool> PropertyRepo::createProperty(QJsonObject input) {
  const QJsonObject variables{{QStringLiteral("input"), input}};
  co_await graphql().mutate(kCreatePropertyDocument, variables);
  // No path returns false. The id and message in the reply are dropped, so a caller can learn of a
  // failure only through an exception.
  co_return true;
}

QCoro::Task<bool> PropertyRepo::updateProperty(qint64 id, QString name, qint64 capacity) {
  // The mutation declares name and capacity as required, so a caller changing one must also pass
  // the current value of the other.
  const QJsonObject variables{
      {QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("capacity"), capacity}};
  co_await graphql().mutate(kUpdatePropertyDocument, variables);
  co_return true;
}

QCoro::Task<bool> PropertyRepo::deleteProperty(qint64 id) {
  const QJsonObject variables{{QStringLiteral("id"), id}};
  // The stored row is not touched here; stored rows are compared with the server's list in
  // syncTables, after a later fetch.
  co_await graphql().mutate(kDeletePropertyDocument, variables);
  co_return true;
}

}  // namespace velto
