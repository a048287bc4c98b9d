/*
 * Turns table descriptions into SQL text, and sets of column values into checked inserts and
 * updates. A Companion keeps one slot for each column of its TableSpec; a write first checks the
 * slots, then builds SQL naming the present columns and binds their values in the same column
 * order. Inserts and execCached reuse prepared statements when the current thread has a
 * StatementCache installed for the same connection, and otherwise work without one. RelaxedSync
 * lowers the connection's sync level for a scope through execCached.
 */
#include "core/database/table_spec.h"

#include "core/logging/log_categories.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDateTime>

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace velto::db {

SqlValue nullableText(const std::optional<QString>& text) { return text ? SqlValue(*text) : SqlValue(); }
SqlValue nullableInt(const std::optional<qint64>& value) { return value ? SqlValue(*value) : SqlValue(); }
SqlValue nullableReal(const std::optional<double>& value) { return value ? SqlValue(*value) : SqlValue(); }
// SqlValue has no bool alternative, so the flag is stored as the integer 1 or 0.
SqlValue nullableBool(const std::optional<bool>& value) {
  return value ? SqlValue(static_cast<qint64>(*value ? 1 : 0)) : SqlValue();
}

void bindValue(SQLite::Statement& statement, int index, const SqlValue& value) {
  if (const auto* integer = std::get_if<qint64>(&value)) {
    statement.bind(index, static_cast<int64_t>(*integer));
  } else if (const auto* real = std::get_if<double>(&value)) {
    statement.bind(index, *real);
  } else if (const auto* text = std::get_if<QString>(&value)) {
    statement.bind(index, text->toStdString());
  } else {
    // Binding an index without a value binds NULL; this branch takes the remaining alternative,
    // std::monostate.
    statement.bind(index);
  }
}

QString quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

// An underscore is dropped and raises the next other character, so "a__b" gives "aB", a leading
// one gives "_id" -> "Id", and a trailing one just disappears.
QString ColumnSpec::fieldName() const {
  QString result;
  bool upper = false;
  for (QChar c : name) {
    if (c == QLatin1Char('_')) {
      upper = true;
      continue;
    }
    result.append(upper ? c.toUpper() : c);
    upper = false;
  }
  return result;
}

QString ColumnSpec::definition() const {
  QString type;
  switch (kind) {
    case ColumnKind::Text:
      type = QStringLiteral("TEXT");
      break;
    case ColumnKind::Real:
      type = QStringLiteral("REAL");
      break;
    // Boolean and DateTime have no storage type of their own here and are kept as INTEGER.
    default:
      type = QStringLiteral("INTEGER");
      break;
  }
  QString result =
      quoted(name) + QLatin1Char(' ') + type + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
  if (!defaultSql.isEmpty()) {
    result += QStringLiteral(" DEFAULT ") + defaultSql;
  }
  if (!constraint.isEmpty()) {
    result += QLatin1Char(' ') + constraint;
  }
  // A not-null Boolean "paid" with default 0 becomes "paid" INTEGER NOT NULL DEFAULT 0 CHECK
  // ("paid" IN (0, 1)). A nullable one still accepts NULL, because SQLite fails a CHECK only when
  // it evaluates to zero.
  if (kind == ColumnKind::Boolean) {
    result += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted(name));
  }
  return result;
}

int TableSpec::indexOf(const QString& columnName) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == columnName) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// For callers that know the column exists: an unknown name throws here, where indexOf returns -1.
const ColumnSpec& TableSpec::column(const QString& columnName) const {
  const int index = indexOf(columnName);
  if (index < 0) {
    throw std::logic_error("no column " + columnName.toStdString() + " in " + name.toStdString());
  }
  return columns[static_cast<size_t>(index)];
}

// SQLite's grammar wants table-level clauses after the last column, hence columns, key, then
// constraints. IF NOT EXISTS leaves an existing table as it is, even if its columns differ.
QString TableSpec::createStatement() const {
  QStringList definitions;
  for (const ColumnSpec& column : columns) {
    definitions << column.definition();
  }
  QString statement = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(name) + QStringLiteral(" (") +
                      definitions.join(QStringLiteral(", "));
  if (!primaryKey.isEmpty()) {
    QStringList keys;
    for (const QString& key : primaryKey) {
      keys << quoted(key);
    }
    statement += QStringLiteral(", PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  for (const QString& constraint : tableConstraints) {
    statement += QStringLiteral(", ") + constraint;
  }
  return statement + QStringLiteral(");");
}

// Slot i belongs to column i of the table. The table is held by pointer, so it must outlive the
// companion and keep its columns unchanged. An empty slot means absent, while a slot holding
// std::monostate means NULL is to be written.
Companion::Companion(const TableSpec& table) : m_table(&table), m_values(table.columns.size()) {}

Companion& Companion::set(const QString& column, SqlValue value) {
  const int index = m_table->indexOf(column);
  if (index < 0) {
    throw std::logic_error("no column " + column.toStdString() + " in " + m_table->name.toStdString());
  }
  m_values[static_cast<size_t>(index)] = std::move(value);
  return *this;
}

// Unlike set, an unknown column is ignored.
Companion& Companion::unset(const QString& column) {
  const int index = m_table->indexOf(column);
  if (index >= 0) {
    m_values[static_cast<size_t>(index)].reset();
  }
  return *this;
}

bool Companion::isPresent(const QString& column) const {
  const int index = m_table->indexOf(column);
  return index >= 0 && m_values[static_cast<size_t>(index)].has_value();
}

// An empty result means absent or unknown column; a present NULL comes back as an SqlValue holding
// std::monostate.
std::optional<SqlValue> Companion::value(const QString& column) const {
  const int index = m_table->indexOf(column);
  return index >= 0 ? m_values[static_cast<size_t>(index)] : std::nullopt;
}

namespace {
QString valueText(const ColumnSpec& column, const SqlValue& value) {
  if (isNull(value)) {
    return QStringLiteral("null");
  }
  if (const auto* text = std::get_if<QString>(&value)) {
    return *text;
  }
  if (const auto* real = std::get_if<double>(&value)) {
    // 17 significant digits are enough to tell any two doubles apart. Whole numbers get a suffix
    // so they read as reals: 2.0 prints as "2" and becomes "2.0", while 1e+20, infinity and NaN
    // stay as printed.
    QString number = QString::number(*real, 'g', 17);
    if (std::isfinite(*real) && !number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e'))) {
      number += QStringLiteral(".0");
    }
    return number;
  }
  const qint64 integer = std::get<qint64>(value);
  if (column.kind == ColumnKind::Boolean) {
    return integer != 0 ? QStringLiteral("true") : QStringLiteral("false");
  }
  if (column.kind == ColumnKind::DateTime) {
    // The stored integer counts whole seconds since the epoch, so the milliseconds shown are 000.
    return QDateTime::fromSecsSinceEpoch(integer).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  }
  return QString::number(integer);
}
}  // namespace

QString Companion::toString() const {
  QStringList parts;
  for (size_t i = 0; i < m_values.size(); ++i) {
    const ColumnSpec& column = m_table->columns[i];
    const QString shown = m_values[i] ? QStringLiteral("Value(") + valueText(column, *m_values[i]) + QLatin1Char(')')
                                      : QStringLiteral("Value.absent()");
    parts << column.fieldName() + QStringLiteral(": ") + shown;
  }
  return m_table->companionName + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Problems are gathered over all columns before throwing, so one error lists them all. An explicit
// null in a NOT NULL column is refused even if the column has a default, since a default applies
// only to an absent value.
void Companion::checkIntegrity(bool forInsert) const {
  QString reasons;
  for (size_t i = 0; i < m_values.size(); ++i) {
    const ColumnSpec& column = m_table->columns[i];
    if (m_values[i]) {
      if (!column.nullable && isNull(*m_values[i])) {
        reasons += QStringLiteral("• ") + column.fieldName() +
                   QStringLiteral(
                       ": This column is not nullable and doesn't have a default value. Null fields thus "
                       "can't be inserted.\n");
      }
      continue;
    }
    // SQLite assigns an INTEGER PRIMARY KEY itself when it is left out, so an absent "id" of this
    // form is no error.
    const bool integerKey = column.name == QLatin1String("id") && column.kind == ColumnKind::Integer &&
                            (column.isAutoIncrementKey() || m_table->primaryKey == QStringList{QStringLiteral("id")});
    if (forInsert && !column.nullable && column.defaultSql.isEmpty() && !integerKey) {
      reasons +=
          QStringLiteral("• ") + column.fieldName() + QStringLiteral(": This value was required, but isn't present\n");
    }
  }
  if (!reasons.isEmpty()) {
    throw InvalidDataError(QStringLiteral("Sorry, ") + toString() +
                           QStringLiteral(" cannot be used for that because: \n") + reasons);
  }
}

namespace {
// Which columns an insert into a table (of up to 64 columns) names.
struct InsertShape {
  QString table;
  Companion::InsertMode mode;
  // Bit i is set when column i has a value.
  std::uint64_t present;
  bool operator==(const InsertShape&) const = default;
};
struct InsertShapeHash {
  size_t operator()(const InsertShape& shape) const noexcept {
    // The mode takes the lowest bit: columns 0 and 2 present give 5, so OrReplace hashes 5 * 2 + 1
    // = 11. Equality compares the full fields, so a collision can't mix up two shapes.
    return qHash(shape.table) ^ std::hash<std::uint64_t>()(shape.present * 2 + static_cast<std::uint64_t>(shape.mode));
  }
};

// Names follow column order, which insert relies on when it binds. With nothing present the text
// uses DEFAULT VALUES, because SQLite doesn't accept an empty column list.
std::string insertText(const TableSpec& table, Companion::InsertMode mode, const std::vector<bool>& present) {
  QStringList names;
  QStringList marks;
  for (size_t i = 0; i < present.size(); ++i) {
    if (present[i]) {
      names << quoted(table.columns[i].name);
      marks << QStringLiteral("?");
    }
  }
  QString sql = (mode == Companion::InsertMode::OrReplace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                          : QStringLiteral("INSERT INTO ")) +
                quoted(table.name);
  sql += names.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                         : QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                               marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  return sql.toStdString();
}
}  // namespace

qint64 Companion::insert(SQLite::Database& db, InsertMode mode) const {
  checkIntegrity(true);
  std::vector<bool> present(m_values.size());
  std::uint64_t mask = 0;
  for (size_t i = 0; i < m_values.size(); ++i) {
    present[i] = m_values[i].has_value();
    // Shifting a 64-bit value by 64 or more is undefined; wider tables don't use the mask.
    if (present[i] && i < 64) {
      mask |= std::uint64_t(1) << i;
    }
  }
  // The text is the same for every insert of one shape: built once per thread (and then found in
  // the connection's statement cache by it).
  std::string built;
  const std::string* text = &built;
  // Beyond 64 columns two different shapes could share a mask, so the text is built anew each
  // time.
  if (m_values.size() <= 64) {
    thread_local std::unordered_map<InsertShape, std::string, InsertShapeHash> texts;
    const InsertShape shape{m_table->name, mode, mask};
    auto it = texts.find(shape);
    if (it == texts.end()) {
      it = texts.emplace(shape, insertText(*m_table, mode, present)).first;
    }
    // Map elements keep their address when the map grows, so the pointer stays valid.
    text = &it->second;
  } else {
    built = insertText(*m_table, mode, present);
  }
  // Holds the statement when no cache applies, keeping the reference below alive until the return.
  std::optional<SQLite::Statement> own;
  StatementCache* cache = statementCacheFor(db);
  SQLite::Statement& statement = cache ? cache->get(*text) : own.emplace(db, *text);
  int index = 1;
  for (const auto& value : m_values) {
    if (value) {
      bindValue(statement, index++, *value);
    }
  }
  statement.exec();
  // The row id is kept per connection, so it is read before anything else can insert on it.
  const qint64 id = db.getLastInsertRowid();
  statement.reset();
  return id;
}

int Companion::update(SQLite::Database& db, const QString& whereSql, const std::vector<SqlValue>& whereValues) const {
  checkIntegrity(false);
  QStringList assignments;
  for (size_t i = 0; i < m_values.size(); ++i) {
    if (m_values[i]) {
      assignments << quoted(m_table->columns[i].name) + QStringLiteral(" = ?");
    }
  }
  // An empty SET list would be a syntax error, so nothing is run and no row counts as changed.
  if (assignments.isEmpty()) {
    return 0;
  }
  const QString sql = QStringLiteral("UPDATE ") + quoted(m_table->name) + QStringLiteral(" SET ") +
                      assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + whereSql;
  SQLite::Statement statement(db, sql.toStdString());
  int index = 1;
  for (const auto& value : m_values) {
    if (value) {
      bindValue(statement, index++, *value);
    }
  }
  // Numbering continues after the assignments: with two present values, the first placeholder in
  // whereSql is parameter 3.
  for (const SqlValue& value : whereValues) {
    bindValue(statement, index++, value);
  }
  return statement.exec();
}

namespace {
// Not owned, and separate for each thread, so installing a cache on one thread doesn't affect
// another.
thread_local StatementCache* t_statementCache = nullptr;
}  // namespace

StatementCache::StatementCache(SQLite::Database& db) : m_db(&db) {}
// Defined here because destroying the map needs the complete SQLite::Statement, which the header
// only declares.
StatementCache::~StatementCache() = default;

// The reference lasts as long as the cache. Asking again for the same text returns the same
// statement and resets it, so finish one use before starting the next.
SQLite::Statement& StatementCache::get(const std::string& sql) {
  auto it = m_statements.find(sql);
  if (it == m_statements.end()) {
    it = m_statements.emplace(sql, std::make_unique<SQLite::Statement>(*m_db, sql)).first;
  } else {
    it->second->reset();
    it->second->clearBindings();
  }
  return *it->second;
}

// Scopes may nest; they must end in reverse order on the thread that opened them, so that each
// puts back the cache it found.
ScopedStatementCache::ScopedStatementCache(StatementCache* cache) : m_previous(t_statementCache) {
  t_statementCache = cache;
}
ScopedStatementCache::~ScopedStatementCache() { t_statementCache = m_previous; }

StatementCache* statementCacheFor(SQLite::Database& db) {
  // A statement works only on the connection it was prepared for, so a cache for another database
  // counts as none.
  return t_statementCache && &t_statementCache->database() == &db ? t_statementCache : nullptr;
}

// SQLite refuses to change this setting inside a transaction, so the scope has to begin before the
// transaction and end after it.
RelaxedSync::RelaxedSync(SQLite::Database& db) : m_db(db) { execCached(m_db, "PRAGMA synchronous = NORMAL"); }
RelaxedSync::~RelaxedSync() {
  // An exception leaving a destructor would end the program, so failures are only logged.
  try {
    execCached(m_db, "PRAGMA synchronous = FULL");
  } catch (const std::exception& error) {
    // The connection is closing or broken; the next open sets FULL again.
    qCInfo(lcDatabase) << "full sync not restored:" << error.what();
  } catch (...) {
    qCWarning(lcDatabase) << "full sync not restored: unknown failure";
  }
}

// Pass a single statement: preparing a text compiles only its first one, whereas db.exec would run
// them all.
void execCached(SQLite::Database& db, const std::string& sql) {
  if (StatementCache* cache = statementCacheFor(db)) {
    SQLite::Statement& statement = cache->get(sql);
    statement.exec();
    statement.reset();
  } else {
    db.exec(sql);
  }
}

}  // namespace velto::db
