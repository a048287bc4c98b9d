#include "core/database/tables/catalogue.h"

#include "core/database/schema.h"
#include "core/database/statement_values.h"

namespace velto {

namespace {
using db::optionalBool;
using db::optionalInt;
using db::optionalReal;
using db::optionalText;
using db::requiredInt;
using db::requiredText;
}  // namespace

// Braced initialisation assigns by position. Swapping neighbours of the same type, such as
// `base_product_id` and `branch_id`, would still compile and silently exchange their values. A
// missing `is_draft` counts as false, so the struct can hold a plain bool.
ProductCache ProductCache::read(SQLite::Statement& row) {
  return ProductCache{requiredInt(row, "id"),
                      optionalInt(row, "base_product_id"),
                      optionalInt(row, "branch_id"),
                      optionalText(row, "name"),
                      optionalText(row, "description"),
                      optionalInt(row, "product_type_id"),
                      optionalInt(row, "category_id"),
                      optionalInt(row, "department_type_id"),
                      optionalBool(row, "is_draft").value_or(false),
                      optionalText(row, "created_at"),
                      optionalText(row, "updated_at"),
                      requiredInt(row, "user_id")};
}

// An empty optional for `images` or `variants` is handed on as it is and stays distinct from an
// empty list, so the record can tell "not supplied" from "none".
ProductModel ProductCache::toDomain(std::optional<QList<ProductImageModel>> images,
                                    std::optional<QList<VariantModel>> variants) const {
  ProductModel product;
  product.id = id;
  product.baseProductId = baseProductId;
  product.branchId = branchId;
  product.name = name;
  product.description = description;
  product.productTypeId = productTypeId;
  product.categoryId = categoryId;
  product.departmentTypeId = departmentTypeId;
  // Both lists arrive by value, so they can be moved on without another copy; the parameters must
  // not be read after this.
  product.variants = std::move(variants);
  product.isDraft = isDraft;
  product.images = std::move(images);
  product.createdAt = createdAt;
  product.updatedAt = updatedAt;
  return product;
}

ProductVariantCache ProductVariantCache::read(SQLite::Statement& row) {
  return ProductVariantCache{
      requiredInt(row, "id"),     optionalInt(row, "product_id"),           optionalInt(row, "base_variant_id"),
      requiredText(row, "name"),  optionalInt(row, "product_diet_type_id"), optionalInt(row, "version"),
      requiredInt(row, "user_id")};
}

VariantModel ProductVariantCache::toDomain(QList<PricingModel> pricings) const {
  // The model takes `productDietTypeId` before `productId`, the reverse of the row struct. Both
  // are optional integers, so the compiler would not notice a swap.
  return VariantModel{id, baseVariantId, name, productDietTypeId, productId, std::move(pricings), version};
}

VariantPricingCache VariantPricingCache::read(SQLite::Statement& row) {
  return VariantPricingCache{requiredInt(row, "id"),      optionalInt(row, "variant_id"),
                             optionalText(row, "name"),   optionalText(row, "currency"),
                             optionalReal(row, "price"),  optionalInt(row, "base_pricing_id"),
                             optionalInt(row, "version"), requiredInt(row, "user_id")};
}

PricingModel VariantPricingCache::toDomain() const {
  // `basePricingId` comes before `variantId` here, again the reverse of the row. A price line with
  // variant 5 and base pricing 9 must be passed as 9, 5.
  return PricingModel{id, name, currency, price, basePricingId, variantId, version};
}

ProductImageCache ProductImageCache::read(SQLite::Statement& row) {
  return ProductImageCache{requiredInt(row, "id"), requiredInt(row, "product_id"), optionalText(row, "image_url"),
                           optionalBool(row, "is_primary").value_or(false), requiredInt(row, "user_id")};
}

// The product id is dropped, so a caller that groups images by product has to do so on the cache
// rows before converting them.
ProductImageModel ProductImageCache::toDomain() const { return ProductImageModel{id, imageUrl, isPrimary}; }

ProductTypeCache ProductTypeCache::read(SQLite::Statement& row) {
  return ProductTypeCache{
      requiredInt(row, "id"),          optionalText(row, "name"),       optionalInt(row, "branch_type_id"),
      optionalInt(row, "style_id"),    optionalText(row, "class_name"), optionalText(row, "created_at"),
      optionalText(row, "updated_at"), requiredInt(row, "user_id")};
}

ProductTypeModel ProductTypeCache::toDomain() const {
  // The last model field has no column in this row and is left empty.
  return ProductTypeModel{id, name, branchTypeId, styleId, className, createdAt, updatedAt, std::nullopt};
}

DepartmentTypeCache DepartmentTypeCache::read(SQLite::Statement& row) {
  return DepartmentTypeCache{requiredInt(row, "id"), requiredText(row, "name"), requiredText(row, "short_name"),
                             requiredInt(row, "user_id")};
}

DepartmentTypeModel DepartmentTypeCache::toDomain() const { return DepartmentTypeModel{id, name, shortName}; }

OrderTypeCache OrderTypeCache::read(SQLite::Statement& row) {
  return OrderTypeCache{requiredInt(row, "id"), requiredText(row, "name"), optionalText(row, "updated_at"),
                        requiredInt(row, "user_id")};
}

OrderTypeModel OrderTypeCache::toDomain() const {
  // The two empty values hold the places of model fields this row does not store; without them
  // `updatedAt` would land in the wrong field.
  return OrderTypeModel{id, name, std::nullopt, std::nullopt, updatedAt};
}

CategoryCache CategoryCache::read(SQLite::Statement& row) {
  return CategoryCache{requiredInt(row, "id"),
                       optionalText(row, "name"),
                       optionalText(row, "description"),
                       optionalInt(row, "branch_id"),
                       optionalInt(row, "parent_id"),
                       optionalInt(row, "level"),
                       optionalInt(row, "display_order"),
                       optionalText(row, "slug"),
                       optionalText(row, "created_at"),
                       optionalText(row, "updated_at"),
                       optionalInt(row, "icon_id"),
                       optionalText(row, "icon_name"),
                       optionalText(row, "icon_category"),
                       optionalInt(row, "image_id"),
                       optionalText(row, "image_url"),
                       requiredInt(row, "user_id")};
}

// Icon and image are flat columns in the row but nested records in the model, so each is built
// only when its id is present.
CategoryModel CategoryCache::toDomain() const {
  CategoryModel category;
  category.id = id;
  category.name = name;
  category.description = description;
  category.branchId = branchId;
  category.parentId = parentId;
  category.level = level;
  category.displayOrder = displayOrder;
  category.slug = slug;
  category.createdAt = createdAt;
  category.updatedAt = updatedAt;
  // The id decides alone. A row with an icon name but no `iconId` gives a category without an
  // icon, and an `iconId` without a name still gives one.
  if (iconId) {
    category.icon = CategoryIconModel{*iconId, iconName, iconCategory};
  }
  if (imageId) {
    category.image = CategoryImageModel{*imageId, imageUrl};
  }
  return category;
}

CollectionCache CollectionCache::read(SQLite::Statement& row) {
  return CollectionCache{requiredInt(row, "id"),
                         requiredText(row, "name"),
                         optionalText(row, "description"),
                         optionalBool(row, "is_active"),
                         optionalInt(row, "branch_id"),
                         optionalInt(row, "created_by"),
                         optionalBool(row, "is_archived"),
                         optionalText(row, "created_at"),
                         optionalText(row, "updated_at"),
                         optionalInt(row, "product_count"),
                         optionalInt(row, "image_id"),
                         optionalText(row, "image_url"),
                         optionalBool(row, "image_is_thumbnail"),
                         requiredInt(row, "user_id")};
}

// The flags stay optional all the way through, so an unknown `isActive` or `isArchived` reaches
// the model as unknown and not as false.
CollectionModel CollectionCache::toDomain() const {
  CollectionModel collection;
  collection.id = id;
  collection.name = name;
  collection.description = description;
  collection.isActive = isActive;
  collection.branchId = branchId;
  collection.createdBy = createdBy;
  collection.isArchived = isArchived;
  collection.createdAt = createdAt;
  collection.updatedAt = updatedAt;
  collection.productCount = productCount;
  // As with categories, the image exists only if its id does; a URL or thumbnail flag without
  // `imageId` is dropped.
  if (imageId) {
    CollectionImage image;
    image.id = imageId;
    image.imageUrl = imageUrl;
    image.isThumbnail = imageIsThumbnail;
    collection.image = image;
  }
  return collection;
}

PropertyCache PropertyCache::read(SQLite::Statement& row) {
  return PropertyCache{
      requiredInt(row, "id"),       requiredText(row, "name"),       requiredInt(row, "branch_property_type_id"),
      requiredInt(row, "capacity"), optionalText(row, "created_at"), optionalText(row, "updated_at"),
      optionalText(row, "status"),  requiredInt(row, "user_id")};
}

PropertyModel PropertyCache::toDomain() const {
  return PropertyModel{id, name, branchPropertyTypeId, capacity, createdAt, updatedAt, status};
}

namespace db {

// With key (id, user_id) and columns id, user_id, name, the result ends in `VALUES (?, ?, ?) ON
// CONFLICT ("id", "user_id") DO UPDATE SET "name" = excluded."name"`. Values must be bound in the
// order of `columns`, and the list needs at least one column outside the key, since SET cannot be
// empty.
QString upsertStatement(const QString& table, const QStringList& columns) {
  const QStringList& key = db::table(table).primaryKey;
  QStringList marks;
  QStringList updates;
  for (const QString& column : columns) {
    marks << QStringLiteral("?");
    // Key columns are what the conflict matched on, so they already hold the right values and are
    // left out of the update.
    if (!key.contains(column)) {
      // `excluded` is SQLite's name for the row that failed to insert, so the update takes the new
      // values without binding them twice.
      updates << QStringLiteral("\"%1\" = excluded.\"%1\"").arg(column);
    }
  }
  // The separators close one quoted name and open the next, while the template supplies the
  // outermost quotes. Names are quoted but not escaped, so they must not contain a double quote.
  return QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3) ON CONFLICT (\"%4\") DO UPDATE SET %5")
      .arg(table, columns.join(QStringLiteral("\", \"")), marks.join(QStringLiteral(", ")),
           key.join(QStringLiteral("\", \"")), updates.join(QStringLiteral(", ")));
}

// Unlike the upsert, SQLite deletes the conflicting row and inserts a new one. Columns missing
// from `columns` therefore fall back to their defaults instead of keeping their old values, and a
// conflict on any unique constraint triggers it, not just one on the primary key.
QString replaceStatement(const QString& table, const QStringList& columns) {
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) {
    marks << QStringLiteral("?");
  }
  return QStringLiteral("INSERT OR REPLACE INTO \"%1\" (\"%2\") VALUES (%3)")
      .arg(table, columns.join(QStringLiteral("\", \"")), marks.join(QStringLiteral(", ")));
}

}  // namespace db

}  // namespace velto
