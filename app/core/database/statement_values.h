#pragma once

// Values in and out of a prepared statement: the columns of the current row read by name, and a
// row's values bound in order. On the store's thread only, as every statement.
#include "core/database/table_spec.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace SQLite {
class Statement;
}  // namespace SQLite

namespace velto::db {

// A column the schema holds NOT NULL: a NULL there means a damaged store and fails.
qint64 requiredInt(SQLite::Statement& row, const char* column);
double requiredReal(SQLite::Statement& row, const char* column);
QString requiredText(SQLite::Statement& row, const char* column);
bool requiredBool(SQLite::Statement& row, const char* column);  // any value but 0 is true

// A nullable column: NULL reads as absent.
std::optional<qint64> optionalInt(SQLite::Statement& row, const char* column);
std::optional<double> optionalReal(SQLite::Statement& row, const char* column);
std::optional<QString> optionalText(SQLite::Statement& row, const char* column);
std::optional<bool> optionalBool(SQLite::Statement& row, const char* column);

// Resets `statement`, clears its bindings and binds `values` to its parameters 1, 2, … in order.
void bindAll(SQLite::Statement& statement, std::initializer_list<SqlValue> values);
void bindAll(SQLite::Statement& statement, const std::vector<SqlValue>& values);

}  // namespace velto::db
