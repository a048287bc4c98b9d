#pragma once

#include "core/utils/app_error.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace velto::db {

// One value as SQLite stores it; std::monostate is NULL.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

inline bool isNull(const SqlValue& value) { return std::holds_alternative<std::monostate>(value); }
SqlValue nullableText(const std::optional<QString>& text);
SqlValue nullableInt(const std::optional<qint64>& value);
SqlValue nullableReal(const std::optional<double>& value);
SqlValue nullableBool(const std::optional<bool>& value);  // 1 or 0

// Binds `value` to the 1-based parameter `index`.
void bindValue(SQLite::Statement& statement, int index, const SqlValue& value);

enum class ColumnKind { Integer, Text, Real, Boolean, DateTime };

struct ColumnSpec {
  QString name;
  ColumnKind kind = ColumnKind::Integer;
  bool nullable = false;
  QString defaultSql;  // as written after DEFAULT; empty when the column has none
  QString constraint;  // "PRIMARY KEY AUTOINCREMENT" or a reference; the boolean check is added by itself

  bool isAutoIncrementKey() const { return constraint == QLatin1String("PRIMARY KEY AUTOINCREMENT"); }
  // The lower camel case name used by rows, companions and JSON ("order_type_id" -> "orderTypeId").
  QString fieldName() const;
  QString definition() const;
};

struct TableSpec {
  QString name;
  QString companionName;
  std::vector<ColumnSpec> columns;
  QStringList primaryKey;  // table-level key; empty when a column is AUTOINCREMENT
  // Table-level constraints after the key, as written ("FOREIGN KEY (…) REFERENCES …").
  QStringList tableConstraints = {};

  int indexOf(const QString& column) const;
  const ColumnSpec& column(const QString& name) const;
  QString createStatement() const;
};

struct IndexSpec {
  QString name;
  QString statement;
};

// An insert or update proposal that was refused before anything was written. Kind Store; code
// "invalid-data".
class InvalidDataError : public std::runtime_error, public TypedError {
 public:
  explicit InvalidDataError(const QString& message) : std::runtime_error(message.toStdString()) {}
  ErrorKind kind() const override { return ErrorKind::Store; }
  QString code() const override { return QStringLiteral("invalid-data"); }
};

// A set of present-or-absent column values for one table. Only present values are written: absent
// ones keep the column default on insert and the stored value on update.
class Companion {
 public:
  explicit Companion(const TableSpec& table);

  Companion& set(const QString& column, SqlValue value);
  Companion& unset(const QString& column);
  bool isPresent(const QString& column) const;
  std::optional<SqlValue> value(const QString& column) const;
  const TableSpec& table() const { return *m_table; }

  // "OrdersCompanion(id: Value.absent(), serverId: Value(null), ...)"
  QString toString() const;
  // Rejects null in NOT NULL columns and, on insert, missing required columns (every NOT NULL column
  // without a default other than the integer "id" key). Throws InvalidDataError.
  void checkIntegrity(bool forInsert) const;

  enum class InsertMode { Plain, OrReplace };
  // Inserts the present values and returns the new row id.
  qint64 insert(SQLite::Database& db, InsertMode mode = InsertMode::Plain) const;
  // Writes the present values into the rows matched by `whereSql` (with `whereValues` bound after
  // the values); returns the number of changed rows.
  int update(SQLite::Database& db, const QString& whereSql, const std::vector<SqlValue>& whereValues) const;

 private:
  const TableSpec* m_table;
  std::vector<std::optional<SqlValue>> m_values;
};

QString quoted(const QString& identifier);

// Prepared statements kept for the life of one connection, keyed by their SQL text. The store's
// worker installs its connection's cache while it runs work on it; elsewhere nothing is cached and
// statements are prepared per use.
class StatementCache {
 public:
  explicit StatementCache(SQLite::Database& db);
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  SQLite::Database& database() const { return *m_db; }
  // The statement for `sql`, prepared on first use; reset with its bindings cleared.
  SQLite::Statement& get(const std::string& sql);

 private:
  SQLite::Database* m_db;
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
};

// Makes `cache` the current thread's cache until destroyed (nullptr: none).
class ScopedStatementCache {
 public:
  explicit ScopedStatementCache(StatementCache* cache);
  ~ScopedStatementCache();
  ScopedStatementCache(const ScopedStatementCache&) = delete;
  ScopedStatementCache& operator=(const ScopedStatementCache&) = delete;

 private:
  StatementCache* m_previous;
};

// While it lives, commits on `db` are not synced to disk (PRAGMA synchronous = NORMAL). In WAL mode
// they stay atomic and in order, and the next synced commit makes them durable with it; a power cut
// may lose the latest of them. Only for bookkeeping that is safe to do again after such a loss.
class RelaxedSync {
 public:
  explicit RelaxedSync(SQLite::Database& db);
  ~RelaxedSync();
  RelaxedSync(const RelaxedSync&) = delete;
  RelaxedSync& operator=(const RelaxedSync&) = delete;

 private:
  SQLite::Database& m_db;
};

// The current thread's cache when it belongs to `db`, else nullptr.
StatementCache* statementCacheFor(SQLite::Database& db);
// Runs one statement without results, through the cache when there is one.
void execCached(SQLite::Database& db, const std::string& sql);

}  // namespace velto::db
