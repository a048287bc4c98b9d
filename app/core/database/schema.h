#pragma once

#include "core/database/table_spec.h"

#include <vector>

namespace velto::db {

// The local store's schema, version 4: 17 tables, then 23 indexes, in creation order.
constexpr int kSchemaVersion = 6;

const std::vector<TableSpec>& allTables();
const std::vector<IndexSpec>& allIndexes();
// Every statement the on-create step runs, tables first, in order.
QStringList allSchemaStatements();
const TableSpec& table(const QString& name);

// Upgrade statements from `fromVersion` (0 < v < kSchemaVersion) to the current version, in order.
QStringList upgradeStatements(int fromVersion);
// Whether that upgrade rebuilds tables, which it does with foreign keys switched off (a dropped
// parent would otherwise take its children's rows with it).
bool upgradeRebuildsTables(int fromVersion);

const TableSpec& ordersTable();
const TableSpec& orderItemsTable();
const TableSpec& syncQueueTable();

}  // namespace velto::db
