/*
 * Describes the local store's tables and indexes as data and derives from it the SQL that creates
 * a new file or upgrades an old one. The table and index lists are built once, on first use, and
 * the other functions read those shared lists. A file at version 0 gets the creation statements,
 * while an older file gets the upgrade steps it has not had yet. The functions only return text;
 * openDatabase() runs it in list order inside one transaction. The upgrade steps also read the
 * current table descriptions, so editing a table affects old files as well as new ones.
 */
#include "core/database/schema.h"

#include <stdexcept>

namespace velto::db {

namespace {

using K = ColumnKind;

// `defaultSql` is SQL source, not a plain value: a text default carries its own single quotes, as
// in "'PENDING'", and an expression carries its own parentheses, as sync_queue's "created_at"
// does.
ColumnSpec col(const char* name, K kind, bool nullable, QString defaultSql = {}, QString constraint = {}) {
  return ColumnSpec{QString::fromLatin1(name), kind, nullable, std::move(defaultSql), std::move(constraint)};
}
// An id supplied by the caller rather than by SQLite. It is not unique alone, since two users may
// hold the same id, so a table using it also needs a key list that includes "user_id".
ColumnSpec key(const char* name = "id") { return col(name, K::Integer, false); }
// The key is declared on the column itself, so tables using it pass an empty key list.
// AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new row; sync_queue names orders
// by bare id, and a reused id would tie an old queue entry to a different order.
ColumnSpec autoKey() { return col("id", K::Integer, false, {}, QStringLiteral("PRIMARY KEY AUTOINCREMENT")); }
// References the parent by "id" alone, which SQLite accepts only where that column is unique by
// itself. That holds for a parent with autoKey(); for a parent keyed by id and user, use
// refColumn() with ownedRef().
ColumnSpec ref(const char* name, bool nullable, const char* parent) {
  return col(name, K::Integer, nullable, {},
             QStringLiteral("REFERENCES %1 (id) ON DELETE CASCADE").arg(QLatin1String(parent)));
}
// Part of the key in the mirror tables, but an ordinary column in "orders", whose local id is
// already unique.
ColumnSpec owner() { return col("user_id", K::Integer, false); }
// What a per-branch list without a branch column was fetched for (a branch or a branch type).
ColumnSpec scopeColumn() { return col("scope", K::Text, false, QStringLiteral("''")); }
// Every user of the terminal keeps a whole mirror: a row is the server's id as one user holds it.
const QStringList kIdKey{QStringLiteral("id"), QStringLiteral("user_id")};
// For lists where one user may hold the same id under several scopes: id 5 of user 1 fetched for
// two scopes makes two rows, and refreshing one need not disturb the other.
const QStringList kScopedIdKey{QStringLiteral("id"), QStringLiteral("user_id"), QStringLiteral("scope")};
// A column naming a row of `parent` that the same user holds.
ColumnSpec refColumn(const char* name, bool nullable) { return col(name, K::Integer, nullable); }
// The parent must be keyed by exactly ("id", "user_id"), because SQLite requires a foreign key to
// point at a unique set of columns; a table using kScopedIdKey cannot be the parent. A NULL in the
// child column satisfies the constraint. rebuildMirrorStatements() finds the column and the parent
// by counting double quotes in this text, so the quoting and the order of the names must stay as
// they are.
QString ownedRef(const char* column, const char* parent) {
  return QStringLiteral(R"(FOREIGN KEY ("%1", "user_id") REFERENCES "%2" ("id", "user_id") ON DELETE CASCADE)")
      .arg(QLatin1String(column), QLatin1String(parent));
}

// A column added here reaches only newly created files. Existing files also need a step in
// upgradeStatements() and a higher kSchemaVersion, or statements that use the column fail on them.
std::vector<TableSpec> buildTables() {
  std::vector<TableSpec> t;
  t.push_back({"products",
               "ProductsCompanion",
               {key(), col("base_product_id", K::Integer, true), col("branch_id", K::Integer, true),
                col("name", K::Text, true), col("description", K::Text, true), col("product_type_id", K::Integer, true),
                col("category_id", K::Integer, true), col("department_type_id", K::Integer, true),
                col("is_draft", K::Boolean, true, "0"), col("created_at", K::Text, true),
                col("updated_at", K::Text, true), owner()},
               kIdKey});
  // "product_id" may be NULL, so a variant can be stored without a product. Once set, it must name
  // a product of the same user, and deleting that product deletes the variant.
  t.push_back(
      {"product_variants",
       "ProductVariantsCompanion",
       {key(), refColumn("product_id", true), col("base_variant_id", K::Integer, true), col("name", K::Text, false),
        col("product_diet_type_id", K::Integer, true), col("version", K::Integer, true), owner()},
       kIdKey,
       {ownedRef("product_id", "products")}});
  // Deletes cascade through two levels: removing a product removes its variants, which in turn
  // removes their pricings.
  t.push_back({"variant_pricings",
               "VariantPricingsCompanion",
               {key(), refColumn("variant_id", true), col("name", K::Text, true), col("currency", K::Text, true),
                col("price", K::Real, true), col("base_pricing_id", K::Integer, true), col("version", K::Integer, true),
                owner()},
               kIdKey,
               {ownedRef("variant_id", "product_variants")}});
  t.push_back({"product_images",
               "ProductImagesCompanion",
               {key(), refColumn("product_id", false), col("image_url", K::Text, true),
                col("is_primary", K::Boolean, true, "0"), owner()},
               kIdKey,
               {ownedRef("product_id", "products")}});
  // "parent_id" has no foreign key, so categories can be stored in any order, and deleting a
  // parent leaves its children in place with an id that names no row.
  t.push_back(
      {"categories",
       "CategoriesCompanion",
       {key(), col("name", K::Text, true), col("description", K::Text, true), col("branch_id", K::Integer, true),
        col("parent_id", K::Integer, true), col("level", K::Integer, true), col("display_order", K::Integer, true),
        col("slug", K::Text, true), col("created_at", K::Text, true), col("updated_at", K::Text, true),
        col("icon_id", K::Integer, true), col("icon_name", K::Text, true), col("icon_category", K::Text, true),
        col("image_id", K::Integer, true), col("image_url", K::Text, true), owner()},
       kIdKey});
  // "product_count" is a stored number; nothing in the schema ties it to the rows of
  // collection_products.
  t.push_back(
      {"collections",
       "CollectionsCompanion",
       {key(), col("name", K::Text, false), col("description", K::Text, true), col("is_active", K::Boolean, true, "1"),
        col("branch_id", K::Integer, true), col("created_by", K::Integer, true),
        col("is_archived", K::Boolean, true, "0"), col("created_at", K::Text, true), col("updated_at", K::Text, true),
        col("product_count", K::Integer, true, "0"), col("image_id", K::Integer, true), col("image_url", K::Text, true),
        col("image_is_thumbnail", K::Boolean, true, "0"), owner()},
       kIdKey});
  // Both foreign keys share the row's one "user_id", so a link can only join a collection and a
  // product of the same user. The key allows each pair once per user, and deleting either side
  // deletes the link.
  t.push_back({"collection_products",
               "",
               {refColumn("collection_id", false), refColumn("product_id", false), owner()},
               {QStringLiteral("collection_id"), QStringLiteral("product_id"), QStringLiteral("user_id")},
               {ownedRef("collection_id", "collections"), ownedRef("product_id", "products")}});
  t.push_back(
      {"menus",
       "",
       {key(), col("name", K::Text, true), col("branch_type_id", K::Integer, true), col("style_id", K::Integer, true),
        col("class_name", K::Text, true), col("created_at", K::Text, true), col("updated_at", K::Text, true), owner()},
       kIdKey});
  t.push_back(
      {"diet_types",
       "",
       {key(), col("name", K::Text, true), col("created_at", K::Text, true), col("updated_at", K::Text, true), owner()},
       kIdKey});
  t.push_back({"menu_diet_types",
               "",
               {refColumn("menu_id", false), refColumn("diet_type_id", false), owner()},
               {QStringLiteral("menu_id"), QStringLiteral("diet_type_id"), QStringLiteral("user_id")},
               {ownedRef("menu_id", "menus"), ownedRef("diet_type_id", "diet_types")}});
  t.push_back({"order_types",
               "OrderTypesCompanion",
               {key(), col("name", K::Text, false), col("updated_at", K::Text, true), owner(), scopeColumn()},
               kScopedIdKey});
  t.push_back({"properties",
               "PropertiesCompanion",
               {key(), col("name", K::Text, false), col("branch_property_type_id", K::Integer, false),
                col("capacity", K::Integer, false), col("created_at", K::Text, true), col("updated_at", K::Text, true),
                col("status", K::Text, true), owner(), scopeColumn()},
               kScopedIdKey});
  t.push_back({"product_types",
               "ProductTypesCompanion",
               {key(), col("name", K::Text, true), col("branch_type_id", K::Integer, true),
                col("style_id", K::Integer, true), col("class_name", K::Text, true), col("created_at", K::Text, true),
                col("updated_at", K::Text, true), owner(), scopeColumn()},
               kScopedIdKey});
  t.push_back({"department_types",
               "DepartmentTypesCompanion",
               {key(), col("name", K::Text, false), col("short_name", K::Text, false), owner(), scopeColumn()},
               kScopedIdKey});
  // Branch and order type are plain numbers without foreign keys, so replacing catalogue rows
  // never deletes an order. "uuid" and "user_email" come last because ALTER TABLE appends its
  // columns; adding later ones at the end keeps the column order of new and upgraded files alike.
  t.push_back({"orders",
               "OrdersCompanion",
               {autoKey(),
                col("server_id", K::Text, true),
                col("branch_id", K::Integer, false),
                col("order_type_id", K::Integer, false),
                col("customer_name", K::Text, false),
                col("description", K::Text, true),
                col("duration", K::Text, true),
                col("address", K::Text, true),
                col("phone_number", K::Text, true),
                col("table_ids", K::Text, true),
                col("status", K::Text, false),
                col("payment_status", K::Text, true),
                col("total_price", K::Real, false),
                col("item_count", K::Integer, false),
                col("store_name", K::Text, false),
                col("remaining_time_raw", K::Text, true),
                col("created_at", K::DateTime, false),
                col("updated_at", K::Text, true),
                owner(),
                col("is_synced", K::Boolean, false, "0"),
                col("is_deleted", K::Boolean, false, "0"),
                col("uuid", K::Text, true),
                col("user_email", K::Text, true)},
               {}});
  // Items go with their order through the cascade, but the price id has no foreign key. The names
  // and the unit price are stored in the item itself, so it stays readable after the catalogue row
  // has changed or gone.
  t.push_back(
      {"order_items",
       "OrderItemsCompanion",
       {autoKey(), ref("local_order_id", false, "orders"), col("server_id", K::Integer, true),
        col("product_variant_price_id", K::Integer, false), col("quantity", K::Integer, false),
        col("product_name", K::Text, true), col("variant_name", K::Text, true), col("unit_price", K::Real, true)},
       {}});
  // "local_entity_id" has no foreign key, so deleting an order leaves its queue entries behind.
  // The default of "created_at" is whole seconds since 1970 in UTC: 1970-01-02 00:00:00 gives
  // 86400. strftime returns text, hence the cast, and SQLite accepts an expression as a default
  // only in parentheses.
  t.push_back(
      {"sync_queue",
       "SyncQueueCompanion",
       {autoKey(), col("entity_type", K::Text, false), col("local_entity_id", K::Integer, false),
        col("server_id", K::Text, true), col("action", K::Text, false), col("retry_count", K::Integer, false, "0"),
        col("status", K::Text, false, "'PENDING'"), col("last_error", K::Text, true),
        col("created_at", K::DateTime, false, "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))")},
       {}});
  return t;
}

std::vector<IndexSpec> buildIndexes() {
  // Each name is written twice and must match its statement. The table name must follow " ON " and
  // be followed by a space, since rebuildMirrorStatements() cuts it out of the text there. Indexes
  // on child columns such as "product_id" also let a cascading delete find the children without
  // scanning the whole table.
  const char* const statements[][2] = {
      {"idx_products_user", "CREATE INDEX idx_products_user ON products (user_id, branch_id)"},
      {"idx_products_category", "CREATE INDEX idx_products_category ON products (category_id)"},
      {"idx_products_type", "CREATE INDEX idx_products_type ON products (product_type_id)"},
      {"idx_variants_user", "CREATE INDEX idx_variants_user ON product_variants (user_id)"},
      {"idx_variants_product", "CREATE INDEX idx_variants_product ON product_variants (product_id)"},
      {"idx_pricings_user", "CREATE INDEX idx_pricings_user ON variant_pricings (user_id)"},
      {"idx_pricings_variant", "CREATE INDEX idx_pricings_variant ON variant_pricings (variant_id)"},
      {"idx_images_user", "CREATE INDEX idx_images_user ON product_images (user_id)"},
      {"idx_images_product", "CREATE INDEX idx_images_product ON product_images (product_id)"},
      {"idx_categories_user", "CREATE INDEX idx_categories_user ON categories (user_id)"},
      {"idx_collections_user", "CREATE INDEX idx_collections_user ON collections (user_id)"},
      {"idx_coll_prod_user", "CREATE INDEX idx_coll_prod_user ON collection_products (user_id)"},
      {"idx_coll_prod_product", "CREATE INDEX idx_coll_prod_product ON collection_products (product_id)"},
      {"idx_menus_user", "CREATE INDEX idx_menus_user ON menus (user_id)"},
      {"idx_diet_types_user", "CREATE INDEX idx_diet_types_user ON diet_types (user_id)"},
      {"idx_menu_diet_user", "CREATE INDEX idx_menu_diet_user ON menu_diet_types (user_id)"},
      {"idx_order_types_user", "CREATE INDEX idx_order_types_user ON order_types (user_id, scope)"},
      {"idx_properties_user", "CREATE INDEX idx_properties_user ON properties (user_id, scope)"},
      {"idx_product_types_user", "CREATE INDEX idx_product_types_user ON product_types (user_id, scope)"},
      {"idx_department_types_user", "CREATE INDEX idx_department_types_user ON department_types (user_id, scope)"},
      {"idx_orders_user", "CREATE INDEX idx_orders_user ON orders (user_id)"},
      {"idx_orders_branch", "CREATE INDEX idx_orders_branch ON orders (branch_id)"},
      {"idx_order_items_order", "CREATE INDEX idx_order_items_order ON order_items (local_order_id)"},
  };
  std::vector<IndexSpec> result;
  for (const auto& entry : statements) {
    result.push_back({QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1])});
  }
  return result;
}

}  // namespace

// Built on the first call and unchanged afterwards, so references to its elements stay valid until
// the process exits; table() relies on this. Do not call it while another file's statics are being
// initialised: kIdKey and kScopedIdKey may not have been constructed yet.
const std::vector<TableSpec>& allTables() {
  static const std::vector<TableSpec> tables = buildTables();
  return tables;
}

const std::vector<IndexSpec>& allIndexes() {
  static const std::vector<IndexSpec> indexes = buildIndexes();
  return indexes;
}

// Tables come before indexes because CREATE INDEX fails when its table does not exist.
QStringList allSchemaStatements() {
  QStringList statements;
  for (const TableSpec& spec : allTables()) {
    statements << spec.createStatement();
  }
  for (const IndexSpec& index : allIndexes()) {
    statements << index.statement;
  }
  return statements;
}

// Matches the exact name. An unknown name is a programming error and throws; during an upgrade the
// exception leaves openDatabase()'s transaction uncommitted, so the file stays as it was.
const TableSpec& table(const QString& name) {
  for (const TableSpec& spec : allTables()) {
    if (spec.name == name) {
      return spec;
    }
  }
  throw std::logic_error("no table " + name.toStdString());
}

namespace {

// The tables of the catalogue mirror, parents before children.
const QStringList& mirrorTables() {
  // The rebuild depends on this order: a child's rows are checked against the already copied rows
  // of its parent. "orders", "order_items" and "sync_queue" are not listed, so the rebuild leaves
  // them untouched.
  static const QStringList names{QStringLiteral("products"),
                                 QStringLiteral("product_variants"),
                                 QStringLiteral("variant_pricings"),
                                 QStringLiteral("product_images"),
                                 QStringLiteral("categories"),
                                 QStringLiteral("collections"),
                                 QStringLiteral("collection_products"),
                                 QStringLiteral("menus"),
                                 QStringLiteral("diet_types"),
                                 QStringLiteral("menu_diet_types"),
                                 QStringLiteral("order_types"),
                                 QStringLiteral("properties"),
                                 QStringLiteral("product_types"),
                                 QStringLiteral("department_types")};
  return names;
}

// Version 3 keys every mirror row by its user as well as its id (and the per-branch lists without
// a branch column by what they were fetched for): each table is rebuilt under its new key and its
// rows copied over. A child row whose parent another user's refresh took over names no row of its
// own user and is left behind; it was never read.
QStringList rebuildMirrorStatements() {
  // Works in four passes: create and fill a suffixed copy of each table, drop the old tables,
  // rename the copies, then recreate the indexes. The old tables must survive until every copy is
  // filled.
  QStringList statements;
  const QString suffix = QStringLiteral("_rekeyed");
  for (const QString& name : mirrorTables()) {
    const TableSpec& spec = table(name);
    // Only the table's name changes. The copied constraints still name the final parent, such as
    // "products", and so are right once the renames are done.
    TableSpec next = spec;
    next.name = name + suffix;
    statements << next.createStatement();
    QStringList columns;
    for (const ColumnSpec& column : spec.columns) {
      // The old tables have no such column. Leaving it out of both column lists gives every copied
      // row the column's default.
      if (column.name != QLatin1String("scope")) {
        columns << quoted(column.name);
      }
    }
    QStringList owned;
    for (const QString& constraint : spec.tableConstraints) {
      // FOREIGN KEY ("product_id", "user_id") REFERENCES "products" …
      const QString column = constraint.section(QLatin1Char('"'), 1, 1);
      // Splitting at the double quotes, piece 1 is the child column, piece 3 is "user_id" and
      // piece 5 is the parent table: "product_id" and "products" in the example above.
      const QString parent = constraint.section(QLatin1Char('"'), 5, 5);
      // The check reads the parent's new copy, so a loss carries down. If user 1's variant names
      // product 7, which now belongs to user 2, the variant is not copied, and its pricings then
      // find no variant and stay behind too. A NULL reference is kept.
      owned << QStringLiteral(
                   "(old.%1 IS NULL OR EXISTS (SELECT 1 FROM %2 parent WHERE parent.\"id\" = old.%1 AND "
                   "parent.\"user_id\" = old.\"user_id\"))")
                   .arg(quoted(column), quoted(parent + suffix));
    }
    // Both lists come from `columns`, so values are matched by name whatever the old column order
    // was. The prefix covers the first column and the join the others: "id", "name" becomes
    // old."id", old."name". A table with two parents needs both checks to hold.
    statements << QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 old%5;")
                      .arg(quoted(next.name), columns.join(QStringLiteral(", ")),
                           QStringLiteral("old.") + columns.join(QStringLiteral(", old.")), quoted(name),
                           owned.isEmpty() ? QString()
                                           : QStringLiteral(" WHERE ") + owned.join(QStringLiteral(" AND ")));
  }
  // Children are dropped before their parents. The index is signed, so it can reach -1 and end the
  // loop.
  for (qsizetype i = mirrorTables().size() - 1; i >= 0; --i) {
    statements << QStringLiteral("DROP TABLE %1;").arg(quoted(mirrorTables().at(i)));
  }
  for (const QString& name : mirrorTables()) {
    statements << QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(quoted(name + suffix), quoted(name));
  }
  // Dropping a table drops its indexes, which frees their names for use here. From "CREATE INDEX
  // idx_products_user ON products (user_id, branch_id)" the first cut leaves "products (user_id,
  // branch_id)" and the second "products". Indexes of tables that were not rebuilt still exist and
  // must be skipped.
  for (const IndexSpec& index : allIndexes()) {
    const QString onTable = index.statement.section(QStringLiteral(" ON "), 1).section(QLatin1Char(' '), 0, 0);
    if (mirrorTables().contains(onTable)) {
      statements << index.statement;
    }
  }
  return statements;
}

}  // namespace

// The steps add up: version 4 gets the blocks for 5 and 6, version 1 gets all of them, and the
// current version gets an empty list. Version 0 is not for this function, as such a file has no
// tables to alter. A new version adds its block at the end, because each block expects the state
// the previous ones left.
QStringList upgradeStatements(int fromVersion) {
  QStringList statements;
  // Must run before the rebuild, which selects every current column of "categories" from the old
  // table. The four columns are nullable without a default, so existing rows read NULL.
  if (fromVersion < 2) {
    const TableSpec& categories = table(QStringLiteral("categories"));
    for (const char* name : {"parent_id", "level", "display_order", "slug"}) {
      statements << QStringLiteral("ALTER TABLE ") + quoted(categories.name) + QStringLiteral(" ADD COLUMN ") +
                        categories.column(QString::fromLatin1(name)).definition() + QLatin1Char(';');
    }
  }
  // The rebuild uses the current table descriptions, so each mirror column except "scope" must
  // already exist in the old file here. A later version that adds a mirror column has to account
  // for this, as the rebuilt table will already contain it.
  if (fromVersion < 3) {
    statements << rebuildMirrorStatements();
  }
  if (fromVersion < 4) {
    // An order keeps its uuid for life: a row taken offline has its creation key as its uuid.
    const TableSpec& orders = table(QStringLiteral("orders"));
    statements << QStringLiteral("ALTER TABLE ") + quoted(orders.name) + QStringLiteral(" ADD COLUMN ") +
                      orders.column(QStringLiteral("uuid")).definition() + QLatin1Char(';');
    // The oldest matching queue entry wins: if order 12 has entries 3 and 8, it takes the key of
    // entry 3. An order without such an entry keeps a NULL uuid.
    statements << QStringLiteral(
        "UPDATE \"orders\" SET \"uuid\" = (SELECT q.\"server_id\" FROM \"sync_queue\" q WHERE "
        "q.\"entity_type\" = 'ORDER' AND q.\"action\" = 'CREATE' AND q.\"local_entity_id\" = \"orders\".\"id\" "
        "AND q.\"server_id\" IS NOT NULL ORDER BY q.\"id\" LIMIT 1) WHERE \"uuid\" IS NULL;");
  }
  if (fromVersion < 5) {
    // An order taken offline keeps the e-mail it was taken with until its creation is replayed.
    const TableSpec& orders = table(QStringLiteral("orders"));
    statements << QStringLiteral("ALTER TABLE ") + quoted(orders.name) + QStringLiteral(" ADD COLUMN ") +
                      orders.column(QStringLiteral("user_email")).definition() + QLatin1Char(';');
  }
  // Unlike the version 4 step, this one replaces a uuid that is already set. The EXISTS condition
  // repeats the subquery's filter so that orders without a queued key are skipped; otherwise the
  // subquery would yield NULL and wipe their uuid.
  if (fromVersion < 6) {
    // An order's creation key lives in its "uuid" alone. A key kept in a queued creation's row (as
    // versions 4 and 5 did) is the one its earlier attempts were sent with: it becomes the order's,
    // and the queue holds no key.
    statements << QStringLiteral(
        "UPDATE \"orders\" SET \"uuid\" = (SELECT q.\"server_id\" FROM \"sync_queue\" q WHERE "
        "q.\"entity_type\" = 'ORDER' AND q.\"action\" = 'CREATE' AND q.\"local_entity_id\" = \"orders\".\"id\" "
        "AND q.\"server_id\" IS NOT NULL AND q.\"server_id\" <> '' ORDER BY q.\"id\" LIMIT 1) "
        "WHERE EXISTS (SELECT 1 FROM \"sync_queue\" q WHERE "
        "q.\"entity_type\" = 'ORDER' AND q.\"action\" = 'CREATE' AND q.\"local_entity_id\" = \"orders\".\"id\" "
        "AND q.\"server_id\" IS NOT NULL AND q.\"server_id\" <> '');");
    // Must follow the copy above: clearing the queue first would lose the keys before the orders
    // had received them.
    statements << QStringLiteral(
        "UPDATE \"sync_queue\" SET \"server_id\" = NULL WHERE \"entity_type\" = 'ORDER' AND \"action\" = 'CREATE';");
  }
  return statements;
}

// True for versions 1 and 2, and must stay in step with the versions for which upgradeStatements()
// emits a rebuild. With foreign keys on, SQLite deletes a table's rows before dropping it, and
// those deletes could cascade into other tables.
bool upgradeRebuildsTables(int fromVersion) { return fromVersion > 0 && fromVersion < 3; }

// The static reference makes the search by name happen once; later calls return the same element
// of allTables(). The two functions below work the same way.
const TableSpec& ordersTable() {
  static const TableSpec& spec = table(QStringLiteral("orders"));
  return spec;
}
const TableSpec& orderItemsTable() {
  static const TableSpec& spec = table(QStringLiteral("order_items"));
  return spec;
}
const TableSpec& syncQueueTable() {
  static const TableSpec& spec = table(QStringLiteral("sync_queue"));
  return spec;
}

}  // namespace velto::db
