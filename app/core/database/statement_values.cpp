/*
 * Reads typed values by column name out of the row a statement currently stands on, and binds
 * lists of values into one. The required readers share a single null check that throws, while the
 * optional readers turn NULL into an empty optional. Both bindAll overloads run the same template,
 * which hands each value to bindValue.
 */
#include "core/database/statement_values.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>
#include <string>

namespace velto::db {

namespace {

// The null check comes before any conversion because SQLite converts NULL to 0 or empty text,
// which would pass for real data.
SQLite::Column requiredStatementColumn(SQLite::Statement& row, const char* column) {
  SQLite::Column value = row.getColumn(column);
  if (value.isNull()) {
    throw std::runtime_error(std::string("Unexpected null value in the not-null column ") + column);
  }
  return value;
}

template <typename Value>
void bindStatementInOrder(SQLite::Statement& statement, const Value& values) {
  // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
  // comes first. Clearing then leaves parameters beyond the given values NULL instead of holding
  // the previous run's.
  statement.reset();
  statement.clearBindings();
  int index = 1;
  for (const SqlValue& value : values) {
    bindValue(statement, index++, value);
  }
}

}  // namespace

qint64 requiredInt(SQLite::Statement& row, const char* column) {
  return requiredStatementColumn(row, column).getInt64();
}

double requiredReal(SQLite::Statement& row, const char* column) {
  return requiredStatementColumn(row, column).getDouble();
}

QString requiredText(SQLite::Statement& row, const char* column) {
  return QString::fromStdString(requiredStatementColumn(row, column).getString());
}

bool requiredBool(SQLite::Statement& row, const char* column) { return requiredInt(row, column) != 0; }

std::optional<qint64> optionalInt(SQLite::Statement& row, const char* column) {
  const SQLite::Column value = row.getColumn(column);
  return value.isNull() ? std::nullopt : std::optional<qint64>(value.getInt64());
}

std::optional<double> optionalReal(SQLite::Statement& row, const char* column) {
  const SQLite::Column value = row.getColumn(column);
  return value.isNull() ? std::nullopt : std::optional<double>(value.getDouble());
}

std::optional<QString> optionalText(SQLite::Statement& row, const char* column) {
  const SQLite::Column value = row.getColumn(column);
  return value.isNull() ? std::nullopt : std::optional<QString>(QString::fromStdString(value.getString()));
}

// NULL stays absent instead of becoming false: 0 gives false, 2 gives true.
std::optional<bool> optionalBool(SQLite::Statement& row, const char* column) {
  const std::optional<qint64> value = optionalInt(row, column);
  return value ? std::optional<bool>(*value != 0) : std::nullopt;
}

void bindAll(SQLite::Statement& statement, std::initializer_list<SqlValue> values) {
  bindStatementInOrder(statement, values);
}

void bindAll(SQLite::Statement& statement, const std::vector<SqlValue>& values) {
  bindStatementInOrder(statement, values);
}

}  // namespace velto::db
