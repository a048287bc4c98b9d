#include "core/database/tables/catalogue.h"

#include "core/database/schema.h"

namespace velto {

namespace {

std::optional<qint64> optInt(SQLite::Statement& row, const char* column) {
  const SQLite::Column value = row.getColumn(column);
  return value.isNull() ? std::nullopt : std::optional<qint64>(value.getInt64());
}
std::optional<double> optReal(SQLite::Statement& row, const char* column) {
  const SQLite::Column value = row.getColumn(column);
  return value.isNull() ? std::nullopt : std::optional<double>(value.getDouble());
}
std::optional<QString> optText(SQLite::Statement& row, const char* column) {
  const SQLite::Column value = row.getColumn(column);
  return value.isNull() ? std::nullopt : std::optional<QString>(QString::fromUtf8(value.getText()));
}
std::optional<bool> optBool(SQLite::Statement& row, const char* column) {
  const std::optional<qint64> value = optInt(row, column);
  return value ? std::optional<bool>(*value != 0) : std::nullopt;
}
qint64 needInt(SQLite::Statement& row, const char* column) {
  const SQLite::Column value = row.getColumn(column);
  if (value.isNull()) {
    throw std::runtime_error(std::string("NULL in the never-null column ") + column);
  }
  return value.getInt64();
}
QString needText(SQLite::Statement& row, const char* column) {
  const SQLite::Column value = row.getColumn(column);
  if (value.isNull()) {
    throw std::runtime_error(std::string("NULL in the never-null column ") + column);
  }
  return QString::fromUtf8(value.getText());
}

}  // namespace

ProductCache ProductCache::read(SQLite::Statement& row) {
  return ProductCache{
      needInt(row, "id"),         optInt(row, "base_product_id"),    optInt(row, "branch_id"),
      optText(row, "name"),       optText(row, "description"),       optInt(row, "product_type_id"),
      optInt(row, "category_id"), optInt(row, "department_type_id"), optBool(row, "is_draft").value_or(false),
      optText(row, "created_at"), optText(row, "updated_at"),        needInt(row, "user_id")};
}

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
  product.variants = std::move(variants);
  product.isDraft = isDraft;
  product.images = std::move(images);
  product.createdAt = createdAt;
  product.updatedAt = updatedAt;
  return product;
}

ProductVariantCache ProductVariantCache::read(SQLite::Statement& row) {
  return ProductVariantCache{
      needInt(row, "id"),     optInt(row, "product_id"),           optInt(row, "base_variant_id"),
      needText(row, "name"),  optInt(row, "product_diet_type_id"), optInt(row, "version"),
      needInt(row, "user_id")};
}

VariantModel ProductVariantCache::toDomain(QList<PricingModel> pricings) const {
  return VariantModel{id, baseVariantId, name, productDietTypeId, productId, std::move(pricings), version};
}

VariantPricingCache VariantPricingCache::read(SQLite::Statement& row) {
  return VariantPricingCache{needInt(row, "id"),       optInt(row, "variant_id"), optText(row, "name"),
                             optText(row, "currency"), optReal(row, "price"),     optInt(row, "base_pricing_id"),
                             optInt(row, "version"),   needInt(row, "user_id")};
}

PricingModel VariantPricingCache::toDomain() const {
  return PricingModel{id, name, currency, price, basePricingId, variantId, version};
}

ProductImageCache ProductImageCache::read(SQLite::Statement& row) {
  return ProductImageCache{needInt(row, "id"), needInt(row, "product_id"), optText(row, "image_url"),
                           optBool(row, "is_primary").value_or(false), needInt(row, "user_id")};
}

ProductImageModel ProductImageCache::toDomain() const { return ProductImageModel{id, imageUrl, isPrimary}; }

ProductTypeCache ProductTypeCache::read(SQLite::Statement& row) {
  return ProductTypeCache{needInt(row, "id"),         optText(row, "name"),       optInt(row, "branch_type_id"),
                          optInt(row, "style_id"),    optText(row, "class_name"), optText(row, "created_at"),
                          optText(row, "updated_at"), needInt(row, "user_id")};
}

ProductTypeModel ProductTypeCache::toDomain() const {
  return ProductTypeModel{id, name, branchTypeId, styleId, className, createdAt, updatedAt, std::nullopt};
}

DepartmentTypeCache DepartmentTypeCache::read(SQLite::Statement& row) {
  return DepartmentTypeCache{needInt(row, "id"), needText(row, "name"), needText(row, "short_name"),
                             needInt(row, "user_id")};
}

DepartmentTypeModel DepartmentTypeCache::toDomain() const { return DepartmentTypeModel{id, name, shortName}; }

OrderTypeCache OrderTypeCache::read(SQLite::Statement& row) {
  return OrderTypeCache{needInt(row, "id"), needText(row, "name"), optText(row, "updated_at"), needInt(row, "user_id")};
}

OrderTypeModel OrderTypeCache::toDomain() const {
  return OrderTypeModel{id, name, std::nullopt, std::nullopt, updatedAt};
}

CategoryCache CategoryCache::read(SQLite::Statement& row) {
  return CategoryCache{needInt(row, "id"),
                       optText(row, "name"),
                       optText(row, "description"),
                       optInt(row, "branch_id"),
                       optInt(row, "parent_id"),
                       optInt(row, "level"),
                       optInt(row, "display_order"),
                       optText(row, "slug"),
                       optText(row, "created_at"),
                       optText(row, "updated_at"),
                       optInt(row, "icon_id"),
                       optText(row, "icon_name"),
                       optText(row, "icon_category"),
                       optInt(row, "image_id"),
                       optText(row, "image_url"),
                       needInt(row, "user_id")};
}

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
  if (iconId) {
    category.icon = CategoryIconModel{*iconId, iconName, iconCategory};
  }
  if (imageId) {
    category.image = CategoryImageModel{*imageId, imageUrl};
  }
  return category;
}

CollectionCache CollectionCache::read(SQLite::Statement& row) {
  return CollectionCache{needInt(row, "id"),
                         needText(row, "name"),
                         optText(row, "description"),
                         optBool(row, "is_active"),
                         optInt(row, "branch_id"),
                         optInt(row, "created_by"),
                         optBool(row, "is_archived"),
                         optText(row, "created_at"),
                         optText(row, "updated_at"),
                         optInt(row, "product_count"),
                         optInt(row, "image_id"),
                         optText(row, "image_url"),
                         optBool(row, "image_is_thumbnail"),
                         needInt(row, "user_id")};
}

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
  return PropertyCache{needInt(row, "id"),       needText(row, "name"),      needInt(row, "branch_property_type_id"),
                       needInt(row, "capacity"), optText(row, "created_at"), optText(row, "updated_at"),
                       optText(row, "status"),   needInt(row, "user_id")};
}

PropertyModel PropertyCache::toDomain() const {
  return PropertyModel{id, name, branchPropertyTypeId, capacity, createdAt, updatedAt, status};
}

namespace db {

QString upsertStatement(const QString& table, const QStringList& columns) {
  const QStringList& key = db::table(table).primaryKey;
  QStringList marks;
  QStringList updates;
  for (const QString& column : columns) {
    marks << QStringLiteral("?");
    if (!key.contains(column)) {
      updates << QStringLiteral("\"%1\" = excluded.\"%1\"").arg(column);
    }
  }
  return QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3) ON CONFLICT (\"%4\") DO UPDATE SET %5")
      .arg(table, columns.join(QStringLiteral("\", \"")), marks.join(QStringLiteral(", ")),
           key.join(QStringLiteral("\", \"")), updates.join(QStringLiteral(", ")));
}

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
