#pragma once

// Rows of the catalogue mirror (products, variants, price lines, images, product/department/order
// types, categories, collections, dining tables), how each is read from a statement, written with
// bound values, and turned back into the record the online path builds (`toDomain`).

#include "models/category_model/category_model.h"
#include "models/collection_model/collection_model.h"
#include "models/department_type_model/department_type_model.h"
#include "models/order_type_model/order_type_model.h"
#include "models/pricing_model/pricing_model.h"
#include "models/product_model/product_model.h"
#include "models/product_type_model/product_type_model.h"
#include "models/property_model/property_model.h"
#include "models/variant_model/variant_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace velto {

struct ProductCache {
  qint64 id = 0;
  std::optional<qint64> baseProductId;
  std::optional<qint64> branchId;
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<qint64> productTypeId;
  std::optional<qint64> categoryId;
  std::optional<qint64> departmentTypeId;
  // Not optional, because `read` turns a missing value into false.
  bool isDraft = false;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  qint64 userId = 0;

  // Compares every field, including timestamps and `userId`. Two rows that differ only in
  // `updatedAt` are unequal, and an empty optional never equals a filled one.
  bool operator==(const ProductCache&) const = default;
  static ProductCache read(SQLite::Statement& row);
  // Leave out a list that was not loaded; pass an empty list when it was loaded and had no
  // entries.
  ProductModel toDomain(std::optional<QList<ProductImageModel>> images = std::nullopt,
                        std::optional<QList<VariantModel>> variants = std::nullopt) const;
};

struct ProductVariantCache {
  qint64 id = 0;
  std::optional<qint64> productId;
  std::optional<qint64> baseVariantId;
  QString name;
  std::optional<qint64> productDietTypeId;
  std::optional<qint64> version;
  qint64 userId = 0;

  bool operator==(const ProductVariantCache&) const = default;
  static ProductVariantCache read(SQLite::Statement& row);
  // The price lines are not optional here, so a variant without any takes an empty list.
  VariantModel toDomain(QList<PricingModel> pricings) const;
};

struct VariantPricingCache {
  qint64 id = 0;
  // May be empty, so code that groups price lines by variant has to handle lines without one.
  std::optional<qint64> variantId;
  std::optional<QString> name;
  std::optional<QString> currency;
  std::optional<double> price;
  std::optional<qint64> basePricingId;
  std::optional<qint64> version;
  qint64 userId = 0;

  bool operator==(const VariantPricingCache&) const = default;
  static VariantPricingCache read(SQLite::Statement& row);
  PricingModel toDomain() const;
};

struct ProductImageCache {
  qint64 id = 0;
  // Required, unlike `productId` in `ProductVariantCache`: an image row must name its product.
  qint64 productId = 0;
  std::optional<QString> imageUrl;
  bool isPrimary = false;
  qint64 userId = 0;

  bool operator==(const ProductImageCache&) const = default;
  static ProductImageCache read(SQLite::Statement& row);
  ProductImageModel toDomain() const;
};

struct ProductTypeCache {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<qint64> branchTypeId;
  std::optional<qint64> styleId;
  std::optional<QString> className;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  qint64 userId = 0;

  bool operator==(const ProductTypeCache&) const = default;
  static ProductTypeCache read(SQLite::Statement& row);
  ProductTypeModel toDomain() const;
};

struct DepartmentTypeCache {
  qint64 id = 0;
  QString name;
  QString shortName;
  qint64 userId = 0;

  bool operator==(const DepartmentTypeCache&) const = default;
  static DepartmentTypeCache read(SQLite::Statement& row);
  DepartmentTypeModel toDomain() const;
};

struct OrderTypeCache {
  qint64 id = 0;
  QString name;
  std::optional<QString> updatedAt;
  qint64 userId = 0;

  bool operator==(const OrderTypeCache&) const = default;
  static OrderTypeCache read(SQLite::Statement& row);
  OrderTypeModel toDomain() const;
};

struct CategoryCache {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<qint64> branchId;
  std::optional<qint64> parentId;
  std::optional<qint64> level;
  std::optional<qint64> displayOrder;
  std::optional<QString> slug;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  // Decides whether the category gets an icon at all; `iconName` and `iconCategory` are ignored
  // when it is empty. `imageId` does the same for `imageUrl`.
  std::optional<qint64> iconId;
  std::optional<QString> iconName;
  std::optional<QString> iconCategory;
  std::optional<qint64> imageId;
  std::optional<QString> imageUrl;
  qint64 userId = 0;

  bool operator==(const CategoryCache&) const = default;
  static CategoryCache read(SQLite::Statement& row);
  CategoryModel toDomain() const;
};

struct CollectionCache {
  qint64 id = 0;
  QString name;
  std::optional<QString> description;
  // Three states: true, false and unknown. Test for a value before reading it, since an optional
  // holding false still converts to true in a condition.
  std::optional<bool> isActive;
  std::optional<qint64> branchId;
  std::optional<qint64> createdBy;
  std::optional<bool> isArchived;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  // Comes from a stored column and is not recounted here, so it is only as current as the row.
  std::optional<qint64> productCount;
  std::optional<qint64> imageId;
  std::optional<QString> imageUrl;
  std::optional<bool> imageIsThumbnail;
  qint64 userId = 0;

  bool operator==(const CollectionCache&) const = default;
  static CollectionCache read(SQLite::Statement& row);
  CollectionModel toDomain() const;
};

struct PropertyCache {
  qint64 id = 0;
  QString name;
  qint64 branchPropertyTypeId = 0;
  qint64 capacity = 0;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QString> status;
  qint64 userId = 0;

  bool operator==(const PropertyCache&) const = default;
  static PropertyCache read(SQLite::Statement& row);
  PropertyModel toDomain() const;
};

namespace db {

// Runs `sql` with `values` and then `texts` bound in order and reads every row with `Row::read`.
template <typename Row>
QList<Row> selectRows(SQLite::Database& database, const QString& sql, const QList<qint64>& values,
                      const QStringList& texts = {}) {
  // `Row` needs a static `read` that takes the statement. All integer placeholders must come
  // before the text ones in `sql`: values {7, 3} with texts {"a"} bind to positions 1, 2 and 3 in
  // that order. Placeholders left unbound count as NULL in SQLite, while surplus values raise an
  // exception.
  SQLite::Statement statement(database, sql.toStdString());
  // SQLite numbers parameters from 1.
  int index = 1;
  for (const qint64 value : values) {
    // On some platforms `qint64` and `int64_t` are different types of the same size; the cast
    // picks the 64-bit `bind` overload without ambiguity.
    statement.bind(index++, static_cast<int64_t>(value));
  }
  for (const QString& text : texts) {
    statement.bind(index++, text.toStdString());
  }
  QList<Row> rows;
  // Each row has to be read before the next step, which moves the statement on. No match gives an
  // empty list, not an error.
  while (statement.executeStep()) {
    rows.append(Row::read(statement));
  }
  return rows;
}

// The upsert of one row: insert, or on a conflict of the table's key (the id as the user holds it)
// update every other column. Column lists in table order.
QString upsertStatement(const QString& table, const QStringList& columns);
// Insert-or-replace of one row.
QString replaceStatement(const QString& table, const QStringList& columns);

}  // namespace db

}  // namespace velto
