/*
 * Checks the local SQLite store: the exact tables and indexes of a new file, the upgrade of older
 * files to user_version 6, the constraints the tables enforce, and what the order helpers write
 * and read back. Upgrade tests build an old file over a raw connection, close it and open the same
 * path with AppDatabase, whose first statement runs the upgrade. Results are read through
 * AppDatabase where a setting belongs to its connection, and through separate read-only
 * connections where the file itself matters. The migration observer is static state shared by all
 * tests, so it is cleared after each one.
 */
#include "core/database/schema.h"
#include "core/database/app_database.h"
#include "core/database/tables/orders.h"
#include "core/database/tables/sync_queue.h"
#include "db_fakes.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::await;

namespace {

// The version 4 schema exactly as the store must create it, in creation order.
const QStringList kExpectedSchema = {
    R"(CREATE TABLE IF NOT EXISTS "products" ("id" INTEGER NOT NULL, "base_product_id" INTEGER NULL, "branch_id" INTEGER NULL, "name" TEXT NULL, "description" TEXT NULL, "product_type_id" INTEGER NULL, "category_id" INTEGER NULL, "department_type_id" INTEGER NULL, "is_draft" INTEGER NULL DEFAULT 0 CHECK ("is_draft" IN (0, 1)), "created_at" TEXT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id", "user_id"));)",
    R"(CREATE TABLE IF NOT EXISTS "product_variants" ("id" INTEGER NOT NULL, "product_id" INTEGER NULL, "base_variant_id" INTEGER NULL, "name" TEXT NOT NULL, "product_diet_type_id" INTEGER NULL, "version" INTEGER NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id", "user_id"), FOREIGN KEY ("product_id", "user_id") REFERENCES "products" ("id", "user_id") ON DELETE CASCADE);)",
    R"(CREATE TABLE IF NOT EXISTS "variant_pricings" ("id" INTEGER NOT NULL, "variant_id" INTEGER NULL, "name" TEXT NULL, "currency" TEXT NULL, "price" REAL NULL, "base_pricing_id" INTEGER NULL, "version" INTEGER NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id", "user_id"), FOREIGN KEY ("variant_id", "user_id") REFERENCES "product_variants" ("id", "user_id") ON DELETE CASCADE);)",
    R"(CREATE TABLE IF NOT EXISTS "product_images" ("id" INTEGER NOT NULL, "product_id" INTEGER NOT NULL, "image_url" TEXT NULL, "is_primary" INTEGER NULL DEFAULT 0 CHECK ("is_primary" IN (0, 1)), "user_id" INTEGER NOT NULL, PRIMARY KEY ("id", "user_id"), FOREIGN KEY ("product_id", "user_id") REFERENCES "products" ("id", "user_id") ON DELETE CASCADE);)",
    R"(CREATE TABLE IF NOT EXISTS "categories" ("id" INTEGER NOT NULL, "name" TEXT NULL, "description" TEXT NULL, "branch_id" INTEGER NULL, "parent_id" INTEGER NULL, "level" INTEGER NULL, "display_order" INTEGER NULL, "slug" TEXT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "icon_id" INTEGER NULL, "icon_name" TEXT NULL, "icon_category" TEXT NULL, "image_id" INTEGER NULL, "image_url" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id", "user_id"));)",
    R"(CREATE TABLE IF NOT EXISTS "collections" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "description" TEXT NULL, "is_active" INTEGER NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), "branch_id" INTEGER NULL, "created_by" INTEGER NULL, "is_archived" INTEGER NULL DEFAULT 0 CHECK ("is_archived" IN (0, 1)), "created_at" TEXT NULL, "updated_at" TEXT NULL, "product_count" INTEGER NULL DEFAULT 0, "image_id" INTEGER NULL, "image_url" TEXT NULL, "image_is_thumbnail" INTEGER NULL DEFAULT 0 CHECK ("image_is_thumbnail" IN (0, 1)), "user_id" INTEGER NOT NULL, PRIMARY KEY ("id", "user_id"));)",
    R"(CREATE TABLE IF NOT EXISTS "collection_products" ("collection_id" INTEGER NOT NULL, "product_id" INTEGER NOT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("collection_id", "product_id", "user_id"), FOREIGN KEY ("collection_id", "user_id") REFERENCES "collections" ("id", "user_id") ON DELETE CASCADE, FOREIGN KEY ("product_id", "user_id") REFERENCES "products" ("id", "user_id") ON DELETE CASCADE);)",
    R"(CREATE TABLE IF NOT EXISTS "menus" ("id" INTEGER NOT NULL, "name" TEXT NULL, "branch_type_id" INTEGER NULL, "style_id" INTEGER NULL, "class_name" TEXT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id", "user_id"));)",
    R"(CREATE TABLE IF NOT EXISTS "diet_types" ("id" INTEGER NOT NULL, "name" TEXT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id", "user_id"));)",
    R"(CREATE TABLE IF NOT EXISTS "menu_diet_types" ("menu_id" INTEGER NOT NULL, "diet_type_id" INTEGER NOT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("menu_id", "diet_type_id", "user_id"), FOREIGN KEY ("menu_id", "user_id") REFERENCES "menus" ("id", "user_id") ON DELETE CASCADE, FOREIGN KEY ("diet_type_id", "user_id") REFERENCES "diet_types" ("id", "user_id") ON DELETE CASCADE);)",
    R"(CREATE TABLE IF NOT EXISTS "order_types" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, "scope" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("id", "user_id", "scope"));)",
    R"(CREATE TABLE IF NOT EXISTS "properties" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "branch_property_type_id" INTEGER NOT NULL, "capacity" INTEGER NOT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "status" TEXT NULL, "user_id" INTEGER NOT NULL, "scope" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("id", "user_id", "scope"));)",
    R"(CREATE TABLE IF NOT EXISTS "product_types" ("id" INTEGER NOT NULL, "name" TEXT NULL, "branch_type_id" INTEGER NULL, "style_id" INTEGER NULL, "class_name" TEXT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, "scope" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("id", "user_id", "scope"));)",
    R"(CREATE TABLE IF NOT EXISTS "department_types" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "short_name" TEXT NOT NULL, "user_id" INTEGER NOT NULL, "scope" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("id", "user_id", "scope"));)",
    R"(CREATE TABLE IF NOT EXISTS "orders" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "server_id" TEXT NULL, "branch_id" INTEGER NOT NULL, "order_type_id" INTEGER NOT NULL, "customer_name" TEXT NOT NULL, "description" TEXT NULL, "duration" TEXT NULL, "address" TEXT NULL, "phone_number" TEXT NULL, "table_ids" TEXT NULL, "status" TEXT NOT NULL, "payment_status" TEXT NULL, "total_price" REAL NOT NULL, "item_count" INTEGER NOT NULL, "store_name" TEXT NOT NULL, "remaining_time_raw" TEXT NULL, "created_at" INTEGER NOT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, "is_synced" INTEGER NOT NULL DEFAULT 0 CHECK ("is_synced" IN (0, 1)), "is_deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)), "uuid" TEXT NULL, "user_email" TEXT NULL);)",
    R"(CREATE TABLE IF NOT EXISTS "order_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "local_order_id" INTEGER NOT NULL REFERENCES orders (id) ON DELETE CASCADE, "server_id" INTEGER NULL, "product_variant_price_id" INTEGER NOT NULL, "quantity" INTEGER NOT NULL, "product_name" TEXT NULL, "variant_name" TEXT NULL, "unit_price" REAL NULL);)",
    R"(CREATE TABLE IF NOT EXISTS "sync_queue" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "entity_type" TEXT NOT NULL, "local_entity_id" INTEGER NOT NULL, "server_id" TEXT NULL, "action" TEXT NOT NULL, "retry_count" INTEGER NOT NULL DEFAULT 0, "status" TEXT NOT NULL DEFAULT 'PENDING', "last_error" TEXT NULL, "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)));)",
    "CREATE INDEX idx_products_user ON products (user_id, branch_id)",
    "CREATE INDEX idx_products_category ON products (category_id)",
    "CREATE INDEX idx_products_type ON products (product_type_id)",
    "CREATE INDEX idx_variants_user ON product_variants (user_id)",
    "CREATE INDEX idx_variants_product ON product_variants (product_id)",
    "CREATE INDEX idx_pricings_user ON variant_pricings (user_id)",
    "CREATE INDEX idx_pricings_variant ON variant_pricings (variant_id)",
    "CREATE INDEX idx_images_user ON product_images (user_id)",
    "CREATE INDEX idx_images_product ON product_images (product_id)",
    "CREATE INDEX idx_categories_user ON categories (user_id)",
    "CREATE INDEX idx_collections_user ON collections (user_id)",
    "CREATE INDEX idx_coll_prod_user ON collection_products (user_id)",
    "CREATE INDEX idx_coll_prod_product ON collection_products (product_id)",
    "CREATE INDEX idx_menus_user ON menus (user_id)",
    "CREATE INDEX idx_diet_types_user ON diet_types (user_id)",
    "CREATE INDEX idx_menu_diet_user ON menu_diet_types (user_id)",
    "CREATE INDEX idx_order_types_user ON order_types (user_id, scope)",
    "CREATE INDEX idx_properties_user ON properties (user_id, scope)",
    "CREATE INDEX idx_product_types_user ON product_types (user_id, scope)",
    "CREATE INDEX idx_department_types_user ON department_types (user_id, scope)",
    "CREATE INDEX idx_orders_user ON orders (user_id)",
    "CREATE INDEX idx_orders_branch ON orders (branch_id)",
    "CREATE INDEX idx_order_items_order ON order_items (local_order_id)",
};

// The version 2 schema as that version created it, in creation order.
const QStringList kVersionTwoSchema =
    {
        R"(CREATE TABLE IF NOT EXISTS "products" ("id" INTEGER NOT NULL, "base_product_id" INTEGER NULL, "branch_id" INTEGER NULL, "name" TEXT NULL, "description" TEXT NULL, "product_type_id" INTEGER NULL, "category_id" INTEGER NULL, "department_type_id" INTEGER NULL, "is_draft" INTEGER NULL DEFAULT 0 CHECK ("is_draft" IN (0, 1)), "created_at" TEXT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "product_variants" ("id" INTEGER NOT NULL, "product_id" INTEGER NULL REFERENCES products (id) ON DELETE CASCADE, "base_variant_id" INTEGER NULL, "name" TEXT NOT NULL, "product_diet_type_id" INTEGER NULL, "version" INTEGER NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "variant_pricings" ("id" INTEGER NOT NULL, "variant_id" INTEGER NULL REFERENCES product_variants (id) ON DELETE CASCADE, "name" TEXT NULL, "currency" TEXT NULL, "price" REAL NULL, "base_pricing_id" INTEGER NULL, "version" INTEGER NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "product_images" ("id" INTEGER NOT NULL, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "image_url" TEXT NULL, "is_primary" INTEGER NULL DEFAULT 0 CHECK ("is_primary" IN (0, 1)), "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "categories" ("id" INTEGER NOT NULL, "name" TEXT NULL, "description" TEXT NULL, "branch_id" INTEGER NULL, "parent_id" INTEGER NULL, "level" INTEGER NULL, "display_order" INTEGER NULL, "slug" TEXT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "icon_id" INTEGER NULL, "icon_name" TEXT NULL, "icon_category" TEXT NULL, "image_id" INTEGER NULL, "image_url" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "collections" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "description" TEXT NULL, "is_active" INTEGER NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), "branch_id" INTEGER NULL, "created_by" INTEGER NULL, "is_archived" INTEGER NULL DEFAULT 0 CHECK ("is_archived" IN (0, 1)), "created_at" TEXT NULL, "updated_at" TEXT NULL, "product_count" INTEGER NULL DEFAULT 0, "image_id" INTEGER NULL, "image_url" TEXT NULL, "image_is_thumbnail" INTEGER NULL DEFAULT 0 CHECK ("image_is_thumbnail" IN (0, 1)), "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "collection_products" ("collection_id" INTEGER NOT NULL REFERENCES collections (id) ON DELETE CASCADE, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "user_id" INTEGER NOT NULL, PRIMARY KEY ("collection_id", "product_id"));)",
        R"(CREATE TABLE IF NOT EXISTS "menus" ("id" INTEGER NOT NULL, "name" TEXT NULL, "branch_type_id" INTEGER NULL, "style_id" INTEGER NULL, "class_name" TEXT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "diet_types" ("id" INTEGER NOT NULL, "name" TEXT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "menu_diet_types" ("menu_id" INTEGER NOT NULL REFERENCES menus (id) ON DELETE CASCADE, "diet_type_id" INTEGER NOT NULL REFERENCES diet_types (id) ON DELETE CASCADE, "user_id" INTEGER NOT NULL, PRIMARY KEY ("menu_id", "diet_type_id"));)",
        R"(CREATE TABLE IF NOT EXISTS "order_types" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "properties" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "branch_property_type_id" INTEGER NOT NULL, "capacity" INTEGER NOT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "status" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "product_types" ("id" INTEGER NOT NULL, "name" TEXT NULL, "branch_type_id" INTEGER NULL, "style_id" INTEGER NULL, "class_name" TEXT NULL, "created_at" TEXT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "department_types" ("id" INTEGER NOT NULL, "name" TEXT NOT NULL, "short_name" TEXT NOT NULL, "user_id" INTEGER NOT NULL, PRIMARY KEY ("id"));)",
        R"(CREATE TABLE IF NOT EXISTS "orders" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "server_id" TEXT NULL, "branch_id" INTEGER NOT NULL, "order_type_id" INTEGER NOT NULL, "customer_name" TEXT NOT NULL, "description" TEXT NULL, "duration" TEXT NULL, "address" TEXT NULL, "phone_number" TEXT NULL, "table_ids" TEXT NULL, "status" TEXT NOT NULL, "payment_status" TEXT NULL, "total_price" REAL NOT NULL, "item_count" INTEGER NOT NULL, "store_name" TEXT NOT NULL, "remaining_time_raw" TEXT NULL, "created_at" INTEGER NOT NULL, "updated_at" TEXT NULL, "user_id" INTEGER NOT NULL, "is_synced" INTEGER NOT NULL DEFAULT 0 CHECK ("is_synced" IN (0, 1)), "is_deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("is_deleted" IN (0, 1)));)",
        R"(CREATE TABLE IF NOT EXISTS "order_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "local_order_id" INTEGER NOT NULL REFERENCES orders (id) ON DELETE CASCADE, "server_id" INTEGER NULL, "product_variant_price_id" INTEGER NOT NULL, "quantity" INTEGER NOT NULL, "product_name" TEXT NULL, "variant_name" TEXT NULL, "unit_price" REAL NULL);)",
        R"(CREATE TABLE IF NOT EXISTS "sync_queue" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "entity_type" TEXT NOT NULL, "local_entity_id" INTEGER NOT NULL, "server_id" TEXT NULL, "action" TEXT NOT NULL, "retry_count" INTEGER NOT NULL DEFAULT 0, "status" TEXT NOT NULL DEFAULT 'PENDING', "last_error" TEXT NULL, "created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)));)",
        "CREATE INDEX idx_products_user ON products (user_id)",
        "CREATE INDEX idx_products_category ON products (category_id)",
        "CREATE INDEX idx_products_type ON products (product_type_id)",
        "CREATE INDEX idx_variants_user ON product_variants (user_id)",
        "CREATE INDEX idx_variants_product ON product_variants (product_id)",
        "CREATE INDEX idx_pricings_user ON variant_pricings (user_id)",
        "CREATE INDEX idx_pricings_variant ON variant_pricings (variant_id)",
        "CREATE INDEX idx_images_user ON product_images (user_id)",
        "CREATE INDEX idx_images_product ON product_images (product_id)",
        "CREATE INDEX idx_categories_user ON categories (user_id)",
        "CREATE INDEX idx_collections_user ON collections (user_id)",
        "CREATE INDEX idx_coll_prod_user ON collection_products (user_id)",
        "CREATE INDEX idx_coll_prod_product ON collection_products (product_id)",
        "CREATE INDEX idx_menus_user ON menus (user_id)",
        "CREATE INDEX idx_diet_types_user ON diet_types (user_id)",
        "CREATE INDEX idx_menu_diet_user ON menu_diet_types (user_id)",
        "CREATE INDEX idx_order_types_user ON order_types (user_id)",
        "CREATE INDEX idx_properties_user ON properties (user_id)",
        "CREATE INDEX idx_product_types_user ON product_types (user_id)",
        "CREATE INDEX idx_department_types_user ON department_types (user_id)",
        "CREATE INDEX idx_orders_user ON orders (user_id)",
        "CREATE INDEX idx_orders_branch ON orders (branch_id)",
        "CREATE INDEX idx_order_items_order ON order_items (local_order_id)",
};

// sqlite_master keeps "CREATE TABLE" without IF NOT EXISTS and without the closing semicolon.
QString asStored(QString statement) {
  // Table statements alone carry this prefix and a closing semicolon, so the index statements of
  // both lists pass through unchanged. A text such as 'CREATE TABLE IF NOT EXISTS "menus" (...);'
  // becomes 'CREATE TABLE "menus" (...)', which can be compared with the stored text character by
  // character.
  statement.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
  if (statement.endsWith(QLatin1Char(';'))) {
    statement.chop(1);
  }
  return statement;
}

// Reads the schema over a second connection, so it shows what was committed to the file. The name
// filter drops what SQLite adds by itself: the sqlite_sequence table that AUTOINCREMENT brings and
// the automatic indexes behind primary keys, whose sql is NULL. In a freshly created file the
// rowid order is the creation order, which the new-file test relies on.
QStringList storedSchema(const QString& path) {
  // Without OPEN_CREATE a missing file raises an exception here, so a wrong path cannot pass for a
  // database with an empty schema.
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  SQLite::Statement query(db, "SELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
  QStringList result;
  while (query.executeStep()) {
    result << QString::fromStdString(query.getColumn(0).getString());
  }
  return result;
}

// user_version is an integer kept in the database file itself and is 0 until something sets it. It
// is the mark by which an upgrade is recognised as done, so the tests read it from the file and
// not through AppDatabase.
int userVersion(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  return db.execAndGet("PRAGMA user_version").getInt();
}

// A file as version 1 left it: the version 2 tables, "categories" without its four newer columns.
void writeVersionOneFile(const QString& path) {
  // The file must not be held open when AppDatabase upgrades it; this connection closes when the
  // function returns, after the version mark is written.
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  for (const QString& statement : kVersionTwoSchema) {
    QString sql = statement;
    // The quoted name followed by a space and a bracket matches the CREATE TABLE statement alone.
    // The index on categories names the table without quotes, so it is run as it stands.
    if (sql.contains(QStringLiteral("\"categories\" ("))) {
      // Each fragment includes its trailing comma and space, so removing it leaves a valid column
      // list. The table goes from 16 columns to 12, the numbers that the interrupted-upgrade test
      // counts.
      for (const char* column : {R"("parent_id" INTEGER NULL, )", R"("level" INTEGER NULL, )",
                                 R"("display_order" INTEGER NULL, )", R"("slug" TEXT NULL, )"}) {
        sql.remove(QString::fromLatin1(column));
      }
    }
    db.exec(sql.toStdString());
  }
  // A row from before the upgrade: the tests look for 'Drinks' under id 7 afterwards to show that
  // the upgrade carried the data along and did not just create an empty table.
  db.exec("INSERT INTO categories (id, name, user_id) VALUES (7, 'Drinks', 1)");
  // An order taken offline whose creation waits in the queue under its key.
  db.exec(
      "INSERT INTO orders (id, branch_id, order_type_id, customer_name, status, total_price, item_count, store_name, "
      "created_at, user_id) VALUES (3, 1, 1, 'Sita', 'confirmed', 10, 1, 'Store', 0, 1)");
  // In this old layout orders has no uuid column, and the creation key sits in the queue row's
  // server_id. After the upgrade 'key-3' is expected in the uuid of order 3.
  db.exec(
      "INSERT INTO sync_queue (entity_type, local_entity_id, server_id, action) VALUES ('ORDER', 3, 'key-3', "
      "'CREATE')");
  // Without this mark the file would report 0, the same as a file nobody has set up, and would not
  // stand for a version 1 file.
  db.exec("PRAGMA user_version = 1");
}

// Adds up the three tables that one offline order writes to. As counts cannot be negative, a total
// of 0 proves that each of them is empty; one order with two lines and its queue row gives 1 + 2 +
// 1 = 4.
int rowCount(AppDatabase& db) {
  return await(db.run([](SQLite::Database& c) {
    return c
        .execAndGet(
            "SELECT (SELECT COUNT(*) FROM orders) + (SELECT COUNT(*) FROM order_items) + "
            "(SELECT COUNT(*) FROM sync_queue)")
        .getInt();
  }));
}

// Lists the columns of categories as the file has them now. The tests use the length of the list
// to tell a version 1 table (12) from an upgraded one (16).
QStringList categoryColumns(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  SQLite::Statement query(db, "SELECT name FROM pragma_table_info('categories')");
  QStringList names;
  while (query.executeStep()) {
    names << QString::fromStdString(query.getColumn(0).getString());
  }
  return names;
}

}  // namespace

// Qt Test calls the private slots one after another. Each slot that needs a database makes its own
// temporary one, so no test depends on rows or files left by another, and slots can be added or
// moved freely.
class SchemaTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test calls the slot of this name after each test function, also after one that failed. The
  // observers set below capture local variables by reference, so one left in place would write to
  // variables that no longer exist when a later test runs its upgrade.
  void cleanup() { AppDatabase::setMigrationObserver({}); }

  // Covers a file that AppDatabase creates from nothing: its connection settings, the stored
  // schema, the statement list the code exports and the version mark.
  void newFileHasExactlyTheSchema() {
    test::TempDatabase temp;
    // The check has to come before any run call, since the first statement creates the file.
    QVERIFY(!QFile::exists(temp.path));  // nothing is opened before the first statement
    // Foreign key enforcement belongs to a connection and not to the file, so it has to be asked
    // on AppDatabase's own connection. With it off, the ON DELETE CASCADE clauses in the schema
    // would do nothing.
    const bool foreignKeys =
        await(temp.db->run([](SQLite::Database& db) { return db.execAndGet("PRAGMA foreign_keys").getInt() == 1; }));
    QVERIFY(foreignKeys);
    // A commit is on disk before it is reported: write-ahead log, synced on every commit.
    const auto [journal, synchronous] = await(temp.db->run([](SQLite::Database& db) {
      // Both values are copied out as a QString and an int inside the callback. The journal mode
      // is a property of the file, while synchronous is set for each connection, so the second
      // would be meaningless if read over a side connection.
      return std::pair(QString::fromStdString(db.execAndGet("PRAGMA journal_mode").getString()),
                       db.execAndGet("PRAGMA synchronous").getInt());
    }));
    QCOMPARE(journal, QStringLiteral("wal"));
    QCOMPARE(synchronous, 2);  // FULL
    QStringList expected;
    for (const QString& statement : kExpectedSchema) {
      expected << asStored(statement);
    }
    // The lists are compared without sorting: a new file must have the same statements in the same
    // order, since tables have to exist before the indexes on them are created.
    QCOMPARE(storedSchema(temp.path), expected);
    // Here the exported list is compared in its raw form, IF NOT EXISTS and semicolons included. A
    // change to the schema therefore has to be made in the expected list above as well.
    QCOMPARE(db::allSchemaStatements(), kExpectedSchema);
    QCOMPARE(userVersion(temp.path), 6);
  }

  // Takes a version 1 file through the whole upgrade in one go and checks the old row, the moved
  // creation key, the version mark and the final schema. A step that works only from a newer
  // version would show up here.
  void versionOneIsUpgraded() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velto_pos.sqlite"));
    writeVersionOneFile(path);
    // Taken before AppDatabase touches the file, since the upgrade rewrites the tables. Only the
    // number of entries is used, at the end of the test.
    const QStringList before = storedSchema(path);
    {
      // The inner block closes AppDatabase before the file is read again over the side connections
      // below. The temporary directory is declared first, so it is removed only after everything
      // that uses the file is gone.
      AppDatabase db(path);
      const QVariantList row = await(db.run([](SQLite::Database& c) {
        SQLite::Statement q(c, "SELECT name, parent_id, level, display_order, slug FROM categories WHERE id = 7");
        // Steps onto the single row with id 7. If the upgrade had lost it, reading a column
        // afterwards would throw and fail the test.
        q.executeStep();
        return QVariantList{QString::fromStdString(q.getColumn(0).getString()), q.getColumn(1).isNull(),
                            q.getColumn(2).isNull(), q.getColumn(3).isNull(), q.getColumn(4).isNull()};
      }));
      // The new columns must be NULL for an old row, not 0 or an empty text; that is why isNull is
      // collected and not the values. The extra brackets keep the commas inside the braces from
      // splitting the macro's arguments.
      QCOMPARE(row, (QVariantList{QStringLiteral("Drinks"), true, true, true, true}));
      // The queued order takes its creation key as its uuid.
      const QString uuid = await(db.run([](SQLite::Database& c) {
        return QString::fromStdString(c.execAndGet("SELECT uuid FROM orders WHERE id = 3").getString());
      }));
      // The key came from the queue row's server_id. Keeping it matters because a creation already
      // sent under 'key-3' must be sent again under the same key for the server to recognise it.
      QCOMPARE(uuid, QStringLiteral("key-3"));
    }
    QCOMPARE(userVersion(path), 6);
    // The upgraded file holds the schema a new file gets (in another order of creation; the
    // catalogue tables are rebuilt, so "categories" has its columns in the order of a new file).
    QStringList after = storedSchema(path);
    QStringList expected;
    for (const QString& statement : kExpectedSchema) {
      expected << asStored(statement);
    }
    // Sorting both lists removes the creation order, which differs after rebuilt tables, and
    // leaves a comparison of the statement texts. Duplicates still count, because the lists keep
    // them.
    after.sort();
    expected.sort();
    QCOMPARE(after, expected);
    // Both schemas have 17 tables and 23 indexes, 40 entries each. The upgrade changes definitions
    // but neither adds nor drops a named object.
    QCOMPARE(before.size(), expected.size());
  }

  // Version 3 keys the mirror by user: every row of version 2 is kept with its values, except a
  // child row whose parent another user's refresh had taken over (no read ever found it). Foreign
  // keys hold and are on again; then a second user's rows for the same ids sit beside the first's.
  void versionTwoKeepsEveryUsersRows() {
    // Under version 2 an id alone is the primary key, so two users cannot both hold product 1. The
    // rows below are chosen so that one child belongs to a user who does not own its parent.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velto_pos.sqlite"));
    {
      SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      // The raw file uses the version 2 list unchanged, so categories already has its four newer
      // columns and only the later steps are left to run.
      for (const QString& statement : kVersionTwoSchema) {
        raw.exec(statement.toStdString());
      }
      raw.exec("PRAGMA user_version = 2");
      // Product 1 belongs to user 1 and product 2 to user 2. Variant 10 points to product 1 and
      // fits its owner; variant 11 is user 1's but points to product 2, so under the new key it
      // would need a parent (2, 1), which does not exist.
      raw.exec(
          "INSERT INTO products (id, branch_id, name, user_id) VALUES (1, 1, 'Momo', 1), (2, 1, 'Cola', 2);"
          "INSERT INTO product_variants (id, product_id, name, user_id) VALUES (10, 1, 'Steamed', 1), "
          "(11, 2, 'Can', 1);"
          "INSERT INTO variant_pricings (id, variant_id, name, price, user_id) VALUES (100, 10, 'Full', 180.25, 1);"
          "INSERT INTO product_images (id, product_id, image_url, user_id) VALUES (5, 1, 'a.png', 1);"
          "INSERT INTO properties (id, name, branch_property_type_id, capacity, user_id) VALUES (7, 'Booth 4', 1, 4, "
          "1);"
          "INSERT INTO order_types (id, name, user_id) VALUES (3, 'Dine In', 1);"
          "INSERT INTO orders (branch_id, order_type_id, customer_name, status, total_price, item_count, store_name, "
          "created_at, user_id) VALUES (1, 3, 'Guest', 'confirmed', 180.25, 1, 'Store', 0, 1);");
    }
    AppDatabase db(path);
    // Each row is flattened to a text of its prefix, id, user and one or two values, so rows of
    // seven tables fit one list. Sorting in the callback makes the result independent of the order
    // in which the UNION ALL parts deliver them.
    const QStringList rows = await(db.run([](SQLite::Database& c) {
      QStringList found;
      SQLite::Statement q(
          c,
          "SELECT 'p' || id || ':' || user_id || ':' || name FROM products UNION ALL "
          "SELECT 'v' || id || ':' || user_id || ':' || product_id FROM product_variants UNION ALL "
          "SELECT 'l' || id || ':' || user_id || ':' || price FROM variant_pricings UNION ALL "
          "SELECT 'i' || id || ':' || user_id || ':' || image_url FROM product_images UNION ALL "
          "SELECT 't' || id || ':' || user_id || ':' || name || ':' || scope FROM properties UNION ALL "
          "SELECT 'o' || id || ':' || user_id || ':' || name || ':' || scope FROM order_types UNION ALL "
          "SELECT 'order:' || customer_name FROM orders");
      while (q.executeStep()) {
        found << QString::fromStdString(q.getColumn(0).getString());
      }
      found.sort();
      return found;
    }));
    // Variant 11 is absent, as its parent is user 2's product; all the other rows keep their owner
    // and values, the price 180.25 included. 'o3' sorts before 'order' because the digit comes
    // before the letter.
    QCOMPARE(rows, (QStringList{"i5:1:a.png", "l100:1:180.25", "o3:1:Dine In:", "order:Guest", "p1:1:Momo", "p2:2:Cola",
                                "t7:1:Booth 4:", "v10:1:1"}));
    QCOMPARE(userVersion(path), 6);
    // foreign_key_check returns one row for each violation and works whether enforcement is on or
    // off, so a first step that yields a row means a broken reference. Enforcement is asked
    // separately, since existing rows can be consistent while it is still switched off.
    const auto [foreignKeys, broken] = await(db.run([](SQLite::Database& c) {
      SQLite::Statement check(c, "PRAGMA foreign_key_check");
      return std::pair(c.execAndGet("PRAGMA foreign_keys").getInt(), check.executeStep());
    }));
    QCOMPARE(foreignKeys, 1);
    QVERIFY(!broken);
    // User 2 mirrors product 1 too; deleting it takes user 2's children only.
    const int left = await(db.transaction([](SQLite::Database& c) {
      c.exec(
          "INSERT INTO products (id, branch_id, name, user_id) VALUES (1, 1, 'Momo', 2);"
          "INSERT INTO product_variants (id, product_id, name, user_id) VALUES (10, 1, 'Steamed', 2);"
          "DELETE FROM products WHERE id = 1 AND user_id = 2;");
      return c.execAndGet("SELECT count(*) FROM product_variants WHERE id = 10").getInt();
    }));
    QCOMPARE(left, 1);
  }

  // An upgrade that stops half-way (a crash or a failing statement) leaves the version 1 file as it
  // was; this run's statements all fail with the same error, and the next start upgrades it.
  void interruptedUpgradeLeavesUsableFile() {
    // The file starts at version 1 because its upgrade runs several ALTER TABLE statements, which
    // lets the failure fall in the middle and not before any work was done.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velto_pos.sqlite"));
    writeVersionOneFile(path);
    // Counts the ALTER TABLE statements seen across both attempts. It is declared outside the
    // block so that it can still be read after AppDatabase is closed.
    int seen = 0;
    AppDatabase::setMigrationObserver([&seen](const QString& statement) {
      // The prefix is tested first, so other statements do not raise the counter. The comparison
      // with exactly 3 throws once: a repeated upgrade would count on to 4 and beyond without
      // being stopped, and so would be noticed.
      if (statement.startsWith(QStringLiteral("ALTER TABLE")) && ++seen == 3) {
        throw std::runtime_error("interrupted");
      }
    });
    {
      AppDatabase db(path);
      // The first pass meets the interrupted upgrade; the second shows that the same object goes
      // on refusing statements and does not work on a file that is only half upgraded.
      for (int attempt = 0; attempt < 2; ++attempt) {
        try {
          await(db.run([](SQLite::Database&) { return 1; }));
          // Reached only if run returned normally. It records the failure and leaves the test
          // function, and cleanup still removes the observer.
          QFAIL("a statement succeeded after a failed upgrade");
        } catch (const std::runtime_error& error) {
          // Both passes must report the text thrown by the observer, so the caller learns the
          // first cause and not some later error about a missing column.
          QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("interrupted"));
        }
      }
    }
    QCOMPARE(seen, 3);  // the failure is remembered: the second statement did not retry the upgrade
    // The mark has to stay at 1 together with the tables. A file marked 6 with old tables would be
    // taken for upgraded at the next start and never be repaired.
    QCOMPARE(userVersion(path), 1);
    // Twelve columns are those of version 1. If columns added before the failure had stayed, there
    // would be more, and the next upgrade would fail on adding them a second time.
    QCOMPARE(categoryColumns(path).size(), 12);

    AppDatabase::setMigrationObserver({});
    // A new object is needed to stand for the next start, because the earlier one remembers its
    // failure. It opens the same file, and this time no observer interferes.
    AppDatabase db(path);
    const QString name = await(db.run([](SQLite::Database& c) {
      return QString::fromStdString(c.execAndGet("SELECT name FROM categories WHERE id = 7").getString());
    }));
    QCOMPARE(name, QStringLiteral("Drinks"));
    QCOMPARE(userVersion(path), 6);
    // The twelve old columns plus parent_id, level, display_order and slug make 16, so the second
    // start did the complete upgrade.
    QCOMPARE(categoryColumns(path).size(), 16);
  }

  // Version 6 keeps an order's creation key in its uuid alone. Of a version 5 file every queued row
  // stays, and an order whose creation was keyed in its queue row (a replay attempt already went out
  // under it) takes that key as its uuid, even over another uuid; the queue holds no key afterwards.
  void versionFiveMovesCreationKeysToTheirOrders() {
    // Covers the step from 5 to 6 alone. It moves data between two tables without a new column, so
    // the rows and not the schema are what can go wrong.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velto_pos.sqlite"));
    {
      SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      // The tables are created from the current statement list and only the mark below makes this
      // a version 5 file. That holds as long as no later version changes a table definition.
      for (const QString& statement : db::allSchemaStatements()) {
        raw.exec(statement.toStdString());
      }
      raw.exec("PRAGMA user_version = 5");
      // The five orders cover the cases: 3 has a key in the queue only, 4 has the same key in both
      // places, 5 has none, 6 has two different ones, and 7 has one in its own row only. Order 6
      // also has an UPDATE row without a key, which must not disturb the key of its CREATE row.
      raw.exec(
          "INSERT INTO orders (id, branch_id, order_type_id, customer_name, status, total_price, item_count, "
          "store_name, created_at, user_id, uuid) VALUES "
          "(3, 1, 1, 'Sita', 'confirmed', 10, 1, 'Store', 0, 1, NULL),"
          "(4, 1, 1, 'Ram', 'confirmed', 10, 1, 'Store', 0, 1, 'key-4'),"
          "(5, 1, 1, 'Hari', 'confirmed', 10, 1, 'Store', 0, 1, NULL),"
          "(6, 1, 1, 'Gita', 'confirmed', 10, 1, 'Store', 0, 1, 'own-6'),"
          "(7, 1, 1, 'Mina', 'confirmed', 10, 1, 'Store', 0, 1, 'key-7');"
          "INSERT INTO sync_queue (entity_type, local_entity_id, server_id, action) VALUES "
          "('ORDER', 3, 'key-3', 'CREATE'), ('ORDER', 4, 'key-4', 'CREATE'), ('ORDER', 5, NULL, 'CREATE'),"
          "('ORDER', 6, 'sent-6', 'CREATE'), ('ORDER', 6, NULL, 'UPDATE'), ('ORDER', 7, NULL, 'CREATE');");
    }
    AppDatabase db(path);
    const QStringList orders = await(db.run([](SQLite::Database& c) {
      QStringList found;
      // COALESCE turns NULL into '-', as joining a NULL with || would make the whole text NULL and
      // hide which order it belongs to.
      SQLite::Statement q(c, "SELECT id || ':' || COALESCE(uuid, '-') FROM orders ORDER BY id");
      while (q.executeStep()) {
        found << QString::fromStdString(q.getColumn(0).getString());
      }
      return found;
    }));
    // Order 6 changes from 'own-6' to 'sent-6', because the server may already know the creation
    // under the key in the queue. Order 7 keeps 'key-7', so an empty queue key does not wipe a
    // uuid, and order 5 stays without one.
    QCOMPARE(orders, (QStringList{"3:key-3", "4:key-4", "5:-", "6:sent-6", "7:key-7"}));
    const QStringList queue = await(db.run([](SQLite::Database& c) {
      QStringList found;
      SQLite::Statement q(c,
                          "SELECT local_entity_id || ':' || action || ':' || COALESCE(server_id, '-') || ':' || "
                          "status FROM sync_queue ORDER BY id");
      while (q.executeStep()) {
        found << QString::fromStdString(q.getColumn(0).getString());
      }
      return found;
    }));
    // All six rows are still there in their old order and still PENDING, so nothing waiting to be
    // sent is lost. The '-' in each shows that server_id is NULL now, also where it held a key
    // before.
    QCOMPARE(queue, (QStringList{"3:CREATE:-:PENDING", "4:CREATE:-:PENDING", "5:CREATE:-:PENDING", "6:CREATE:-:PENDING",
                                 "6:UPDATE:-:PENDING", "7:CREATE:-:PENDING"}));
    QCOMPARE(userVersion(path), 6);
  }

  // Opens a file whose mark is higher than the 6 this code writes. The tables inside are those of
  // version 1, so if an upgrade step ran by mistake, its statements would appear in the recorded
  // list.
  void laterVersionOnlyGetsTheMark() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velto_pos.sqlite"));
    writeVersionOneFile(path);
    {
      // Opened without OPEN_CREATE, as the file already exists. The block closes the connection
      // before AppDatabase opens the same path.
      SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
      raw.exec("PRAGMA user_version = 7");
    }
    QStringList ran;
    // The list is declared before the database, so it outlives it and the captured reference stays
    // valid for as long as the database can report a statement.
    AppDatabase::setMigrationObserver([&ran](const QString& statement) { ran << statement; });
    AppDatabase db(path);
    // An empty callback is enough: it forces the file to be opened, and with that the version
    // check, without adding any work of its own.
    await(db.run([](SQLite::Database&) {}));
    // An exact comparison proves that no CREATE, ALTER or other reported statement ran. The mark
    // is lowered from 7 to 6 although the tables were left alone.
    QCOMPARE(ran, (QStringList{"PRAGMA foreign_keys = ON;", "PRAGMA user_version = 6;"}));
    QCOMPARE(userVersion(path), 6);
  }

  // Shows that SQLite itself enforces the rules in the schema text on AppDatabase's connection:
  // the cascade, the CHECK on boolean columns and the foreign key of an order line.
  void constraintsHold() {
    test::TempDatabase temp;
    // Deleting an order deletes its lines; a boolean column refuses 2.
    const int linesLeft = await(temp.db->transaction([](SQLite::Database& db) {
      const qint64 id = order_tables::insertOfflineOrder(db, test::offlineOrder(), test::offlineLines());
      // Only the order is deleted by hand. The two lines can vanish only through the ON DELETE
      // CASCADE of local_order_id, so a count above 0 would mean that foreign keys are not
      // enforced.
      db.exec("DELETE FROM orders WHERE id = " + std::to_string(id));
      return db.execAndGet("SELECT COUNT(*) FROM order_items").getInt();
    }));
    QCOMPARE(linesLeft, 0);
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, await(temp.db->run([](SQLite::Database& db) {
                               // The order made above is deleted again, so this UPDATE meets an
                               // empty table and succeeds: a CHECK is evaluated for each row
                               // written. The order inserted next gives the second UPDATE a row on
                               // which the constraint can fail.
                               db.exec("UPDATE orders SET is_synced = 2");
                               const qint64 id = order_tables::insertOfflineOrder(db, test::offlineOrder(), {});
                               SQLite::Statement s(db, "UPDATE orders SET is_synced = 2 WHERE id = ?");
                               s.bind(1, static_cast<int64_t>(id));
                               s.exec();
                             })));
    // No order has the id 999, so the line has no parent and the foreign key refuses it. The
    // values themselves are complete, which leaves the missing parent as the reason for the
    // exception.
    QVERIFY_THROWS_EXCEPTION(
        SQLite::Exception,
        await(temp.db->run([](SQLite::Database& db) { OrderItemsCompanion::insert(999, 1, 1).insert(db); })));
  }

  // A missing required value is refused before anything is written, and the whole offline write
  // (order, lines, queue row) is undone with it.
  void integrityCheckRefusesAndRollsBack() {
    test::TempDatabase temp;
    db::Companion order = test::offlineOrder();
    // Takes the value away again, so the column counts as absent, which is different from being
    // set to an empty text. The table declares customer_name NOT NULL without a default, hence a
    // value is required.
    order.unset(QStringLiteral("customer_name"));
    QString message;
    try {
      await(temp.db->transaction(
          [order](SQLite::Database& db) { return order_tables::insertOfflineOrder(db, order, test::offlineLines()); }));
    } catch (const db::InvalidDataError& error) {
      // If nothing is thrown, the message stays empty and the check on its beginning fails. An
      // exception of another type is not caught here and fails the test as well.
      message = QString::fromUtf8(error.what());
    }
    QVERIFY2(
        message.startsWith(QStringLiteral("Sorry, OrdersCompanion(id: Value.absent(), serverId: Value.absent(), ")),
        qPrintable(message));
    // The message names the field as customerName, though the value was unset by its column name
    // customer_name. The line breaks and the bullet are part of the text that is compared, so
    // rewording the message means changing this test.
    QVERIFY(
        message.contains(QStringLiteral(" cannot be used for that because: \n• customerName: This value was required, "
                                        "but isn't present\n")));
    // Order, lines and queue row are counted together, so a leftover in any of the three tables
    // would show.
    QCOMPARE(rowCount(*temp.db), 0);

    // Also without a surrounding transaction, a line that fails after the order row was written
    // takes the order row with it.
    std::vector<db::Companion> lines = test::offlineLines();
    // Only the last line is spoiled. The order row and the first line are complete, so the failure
    // comes after valid data was offered and there is something to undo.
    lines.back().unset(QStringLiteral("quantity"));
    // Called through run and not transaction, so insertOfflineOrder has to provide the
    // all-or-nothing behaviour itself. Together with the case above this covers it both inside and
    // outside a caller's transaction.
    QVERIFY_THROWS_EXCEPTION(db::InvalidDataError, await(temp.db->run([lines](SQLite::Database& db) {
                               return order_tables::insertOfflineOrder(db, test::offlineOrder(), lines);
                             })));
    QCOMPARE(rowCount(*temp.db), 0);
    // The failed write left no transaction open on the connection.
    const bool autocommit =
        await(temp.db->run([](SQLite::Database& db) { return sqlite3_get_autocommit(db.getHandle()) != 0; }));
    // SQLite reports autocommit as on only while no BEGIN is pending. A transaction left open
    // would swallow later writes, which could then be lost when the connection closes.
    QVERIFY(autocommit);
    await(temp.db->transaction([](SQLite::Database& db) {
      return order_tables::insertOfflineOrder(db, test::offlineOrder(), test::offlineLines());
    }));
    // A complete order after the two failures gives one order, two lines and one queue row. The
    // connection is therefore still usable, and nothing of the refused writes reappears.
    QCOMPARE(rowCount(*temp.db), 4);
  }

  // A row read back holds what offline creation wrote, the defaults included.
  void offlineOrderReadsBack() {
    test::TempDatabase temp;
    // The instant is fixed and carries 123 milliseconds on purpose, to show below what the store
    // does with the fraction of a second.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'765'700'000'123);
    db::Companion order = OrdersCompanion::insert(3, 2, QStringLiteral("Customer"), QStringLiteral("confirmed"), 149.99,
                                                  3, QStringLiteral("Branch Store"), created, 9);
    // joinTableIds turns the list {3, 12} into the text '3,12', the form in which the table_ids
    // column holds several ids.
    order.set(QStringLiteral("table_ids"), order_tables::joinTableIds({3, 12}));
    const auto [row, items, queue] = await(temp.db->transaction([order](SQLite::Database& db) {
      const qint64 id = order_tables::insertOfflineOrder(db, order, test::offlineLines());
      // All three results are read in the same transaction as the write and returned by value, so
      // the checks below need no further access to the database.
      return std::tuple(*order_tables::orderByLocalId(db, id), order_tables::itemsOf(db, id),
                        sync_queue_table::allRows(db));
    }));
    QCOMPARE(row.tableIds, std::optional<QString>(QStringLiteral("3,12")));
    // The created_at column holds whole seconds, so 1765700000123 comes back as 1765700000000.
    // Code that compares a stored time with one in memory has to allow for that loss.
    QCOMPARE(row.createdAt.toMSecsSinceEpoch(), 1'765'700'000'000);  // whole seconds
    QVERIFY(!row.isSynced);
    QVERIFY(!row.isDeleted);
    QCOMPARE(items.size(), size_t(2));
    // The lines are linked by the local row id, since the order has no server id yet at this
    // point.
    QCOMPARE(items[0].localOrderId, row.id);
    QCOMPARE(queue.size(), size_t(1));
    QCOMPARE(queue[0].action, QStringLiteral("CREATE"));
    QCOMPARE(queue[0].status, QStringLiteral("PENDING"));
    QCOMPARE(queue[0].retryCount, 0);
    QCOMPARE(queue[0].localEntityId, row.id);
    // The queue row is stamped with the present time and not with the order's fixed creation time.
    // The minute of tolerance leaves room for a slow run and for the seconds that storage cuts
    // off.
    QVERIFY(qAbs(queue[0].createdAt.secsTo(QDateTime::currentDateTime())) < 60);
  }

  // An id from the screens finds the order that carries it as server id before a row whose local id
  // happens to be the same number.
  void orderForIdPrefersServerId() {
    test::TempDatabase temp;
    // In a new file the ids count up from 1, so A is 1, B is 2 and C is 3. The three lookups then
    // cover a match by server id, a match by local id and no match at all.
    const auto [byServer, byLocal, none] = await(temp.db->transaction([](SQLite::Database& db) {
      const qint64 first = order_tables::insertOfflineOrder(db, test::offlineOrder(1, QStringLiteral("A")), {});
      const qint64 second = order_tables::insertOfflineOrder(db, test::offlineOrder(1, QStringLiteral("B")), {});
      // With these ids, B gets the server id '1', which is also A's local id. A lookup of 1 now
      // fits two rows, and the order of the search decides between them.
      order_tables::markCreated(db, second, QString::number(first));  // B's server id equals A's local id
      // C never gets a server id, and no other order carries its number as one, so it can be found
      // only by its local id.
      const qint64 third = order_tables::insertOfflineOrder(db, test::offlineOrder(1, QStringLiteral("C")), {});
      return std::tuple(order_tables::orderForId(db, first)->customerName,
                        order_tables::orderForId(db, third)->customerName,
                        order_tables::orderForId(db, second).has_value());
    }));
    // Looking up 1 gives B although A has the local id 1. The reverse preference would open a
    // different customer's order than the one chosen on the screen.
    QCOMPARE(byServer, QStringLiteral("B"));
    QCOMPARE(byLocal, QStringLiteral("C"));
    QVERIFY(!none);  // B's local id is not used once B has a server id
  }

  // Qt Test calls this slot before tableIdsParse and then runs that test once for each row, under
  // the row's name.
  void tableIdsParse_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<qint64>>("ids");
    // 'x' is not a number and 0 is not a valid id, so both are skipped without an error and the
    // ids around them keep their order: '3,x,0,5' gives 3 and 5.
    QTest::newRow("mixed") << "3,x,0,5" << QList<qint64>{3, 5};
    QTest::newRow("spaces") << " 3 , x , 12 " << QList<qint64>{3, 12};
    QTest::newRow("empty") << "" << QList<qint64>{};
    // A negative number parses well but is dropped like 0, so only ids above zero come back:
    // '-4,7' gives 7.
    QTest::newRow("negative") << "-4,7" << QList<qint64>{7};
  }
  // The names in QFETCH must match the column names given in the data slot, and so must the types.
  void tableIdsParse() {
    QFETCH(QString, stored);
    QFETCH(QList<qint64>, ids);
    QCOMPARE(order_tables::parseTableIds(stored), ids);
  }
};

// The generated file included after this needs the complete class definition, because the Q_OBJECT
// class lives in a source file and not in a header; the include therefore has to stay below the
// class.
VELTO_TEST_CLASS(SchemaTest);
#include "schema_test.moc"
