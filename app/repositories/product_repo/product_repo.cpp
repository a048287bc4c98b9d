#include "repositories/product_repo/product_repo.h"

#include "core/database/table_spec.h"
#include "core/database/tables/catalogue.h"
#include "core/utils/app_exception.h"
#include "core/utils/money.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace velto {

const QString ProductRepo::kSearchProductsDocument = QStringLiteral(R"(
query SearchProducts($searchProductsBranchId: Int!, $searchProductsInput: FilterInput) {
  searchProducts(branchId: $searchProductsBranchId, input: $searchProductsInput) {
    id
    baseProductId
    name
    description
    productTypeId
    category { id name branchId description }
    version
    isDraft
    departmentTypeId
    createdAt
    updatedAt
    images { id imageUrl isPrimary }
    variants {
      id
      baseVariantId
      name
      productDietTypeId
      productId
      version
      createdAt
      updatedAt
      pricings { id basePricingId name currency price variantId version createdAt updatedAt }
    }
  }
})");

const QString ProductRepo::kSearchProductDraftsDocument = QStringLiteral(R"(
query SearchProductDrafts($branchId: Int!, $input: FilterInput) {
  searchProductDrafts(branchId: $branchId, input: $input) {
    id
    baseProductId
    name
    description
    categoryId
    isDraft
    productTypeId
    departmentTypeId
    images { id imageUrl isPrimary }
    category { id name branchId description }
    variants {
      id
      baseVariantId
      name
      productDietTypeId
      productId
      pricings { id basePricingId name currency price variantId version }
    }
  }
})");

const QString ProductRepo::kProductDocument = QStringLiteral(R"(
query Product($productId: Int!) {
  product(id: $productId) {
    name
    id
    baseProductId
    branchId
    images { imageUrl id isPrimary }
    description
    category { id name }
    variants { id name productDietTypeId pricings { id name price currency } }
    departmentTypeId
    productTypeId
  }
})");

const QString ProductRepo::kSearchProductTypesDocument = QStringLiteral(R"(
query SearchProductTypes($input: getProductTypeInput) {
  searchProductTypes(input: $input) {
    id
    name
    branchTypeId
    styleId
    className
    createdAt
    updatedAt
    dietTypes { id name createdAt updatedAt }
  }
})");

const QString ProductRepo::kDepartmentTypesDocument = QStringLiteral(R"(
query GetDepartmentTypesByBranch($branchId: Int!) {
  getDepartmentTypesByBranch(branchId: $branchId) { name id shortName }
})");

const QString ProductRepo::kPublicOrderTypesDocument = QStringLiteral(R"(
query GetPublicOrderTypes($branchTypeId: Int) {
  getPublicOrderTypes(branchTypeId: $branchTypeId) { id name branchTypeId }
})");

const QString ProductRepo::kOrderTypeByIdDocument = QStringLiteral(R"(
query GetOrderTypeById($id: Int!) {
  getOrderTypeById(id: $id) { id name branchTypeId createdAt updatedAt }
})");

const QString ProductRepo::kCreateProductDraftDocument = QStringLiteral(R"(
mutation CreateProductDraft($branchId: Int!, $productTypeId: Int!) {
  createProductDraft(branchId: $branchId, productTypeId: $productTypeId) { id message }
})");

const QString ProductRepo::kCreateProductNewDraftDocument = QStringLiteral(R"(
mutation CreateProductNewDraft($productId: Int!) {
  createProductNewDraft(productId: $productId) { id message }
})");

const QString ProductRepo::kUpdateProductDraftDocument = QStringLiteral(R"(
mutation UpdateProductDraft($updateProductDraftId: Int!, $input: UpdateDraftProductInput!) {
  updateProductDraft(id: $updateProductDraftId, input: $input) { id message }
})");

const QString ProductRepo::kCompleteProductDraftDocument = QStringLiteral(R"(
mutation CompleteProductDraft($completeProductDraftId: Int!, $departmentTypeId: Int, $input: CompleteDraftProductInput) {
  completeProductDraft(id: $completeProductDraftId, departmentTypeId: $departmentTypeId, input: $input) { id message }
})");

const QString ProductRepo::kDeleteProductDocument = QStringLiteral(R"(
mutation DeleteProduct($id: Int!) {
  deleteProduct(id: $id) { message id }
})");

const QString ProductRepo::kDeleteProductDraftDocument = QStringLiteral(R"(
mutation DeleteProductDraft($deleteProductDraftId: Int!) {
  deleteProductDraft(id: $deleteProductDraftId) { id message }
})");

const QString ProductRepo::kDeleteVariantDocument = QStringLiteral(R"(
mutation DeleteVariant($id: Int!) {
  deleteVariant(id: $id) { message id }
})");

const QString ProductRepo::kDeletePricingDocument = QStringLiteral(R"(
mutation DeletePricing($id: Int!) {
  deletePricing(id: $id) { id message }
})");

const QString ProductRepo::kCreateImageDocument = QStringLiteral(R"(
mutation CreateImage($input: ProductImageInput!) {
  createImage(input: $input) { id message }
})");

const QString ProductRepo::kDeleteImageDocument = QStringLiteral(R"(
mutation DeleteImage($id: Int!) {
  deleteImage(id: $id)
})");

namespace {

const QStringList kProductColumns{
    QStringLiteral("id"),          QStringLiteral("base_product_id"),    QStringLiteral("branch_id"),
    QStringLiteral("name"),        QStringLiteral("description"),        QStringLiteral("product_type_id"),
    QStringLiteral("category_id"), QStringLiteral("department_type_id"), QStringLiteral("is_draft"),
    QStringLiteral("created_at"),  QStringLiteral("updated_at"),         QStringLiteral("user_id")};
const QStringList kVariantColumns{
    QStringLiteral("id"),     QStringLiteral("product_id"),           QStringLiteral("base_variant_id"),
    QStringLiteral("name"),   QStringLiteral("product_diet_type_id"), QStringLiteral("version"),
    QStringLiteral("user_id")};
const QStringList kPricingColumns{
    QStringLiteral("id"),    QStringLiteral("variant_id"),      QStringLiteral("name"),    QStringLiteral("currency"),
    QStringLiteral("price"), QStringLiteral("base_pricing_id"), QStringLiteral("version"), QStringLiteral("user_id")};
const QStringList kImageColumns{QStringLiteral("id"), QStringLiteral("product_id"), QStringLiteral("image_url"),
                                QStringLiteral("is_primary"), QStringLiteral("user_id")};

using db::bindValue;
using db::nullableBool;
using db::nullableInt;
using db::nullableText;
using db::SqlValue;

// Prices keep their paisa: rounded to two decimals, never truncated.
SqlValue price(const std::optional<double>& value) {
  return value ? SqlValue(money::roundToCents(*value)) : SqlValue();
}

void bindAll(SQLite::Statement& statement, std::initializer_list<SqlValue> values) {
  statement.reset();
  statement.clearBindings();
  int index = 1;
  for (const SqlValue& value : values) {
    bindValue(statement, index++, value);
  }
}

std::optional<qint64> idIn(const std::optional<QJsonObject>& data, const QString& root) {
  if (!data) {
    return std::nullopt;
  }
  const QJsonValue object = data->value(root);
  if (!object.isObject()) {
    return std::nullopt;
  }
  const QJsonValue id = object.toObject().value(QStringLiteral("id"));
  if (id.isUndefined() || id.isNull()) {
    return std::nullopt;
  }
  return json::Codec<qint64>::read(id, root + QStringLiteral(".id"));
}

// The user's products of a branch that match `where` (a condition on the products row "p", its
// values bound after the user and the branch), newest first; with their variants, price lines and
// pictures when `withChildren`. Four queries whatever the number of products: the children are
// read by joining the same selection and grouped in memory.
QList<ProductModel> readProductRows(SQLite::Database& db, qint64 user, qint64 branchId, const QString& where,
                                    const QList<qint64>& extra, const QStringList& extraTexts, bool withChildren) {
  QList<qint64> values{user, branchId};
  values.append(extra);
  const QString selection = QStringLiteral("p.user_id = ? AND p.branch_id = ?") + where;
  const QList<ProductCache> rows = db::selectRows<ProductCache>(
      db, QStringLiteral("SELECT p.* FROM products p WHERE %1 ORDER BY p.created_at DESC").arg(selection), values,
      extraTexts);
  QList<ProductModel> products;
  products.reserve(rows.size());
  if (!withChildren) {
    for (const ProductCache& row : rows) {
      products.append(row.toDomain());
    }
    return products;
  }
  QHash<qint64, QList<PricingModel>> pricingsOf;
  for (const VariantPricingCache& pricing : db::selectRows<VariantPricingCache>(
           db,
           QStringLiteral("SELECT vp.* FROM variant_pricings vp JOIN product_variants v ON v.id = vp.variant_id AND "
                          "v.user_id = vp.user_id JOIN products p ON p.id = v.product_id AND p.user_id = v.user_id "
                          "WHERE %1 ORDER BY vp.rowid")
               .arg(selection),
           values, extraTexts)) {
    pricingsOf[pricing.variantId.value_or(0)].append(pricing.toDomain());
  }
  QHash<qint64, QList<VariantModel>> variantsOf;
  for (const ProductVariantCache& variant : db::selectRows<ProductVariantCache>(
           db,
           QStringLiteral("SELECT v.* FROM product_variants v JOIN products p ON p.id = v.product_id AND "
                          "p.user_id = v.user_id WHERE %1 ORDER BY v.rowid")
               .arg(selection),
           values, extraTexts)) {
    variantsOf[variant.productId.value_or(0)].append(variant.toDomain(pricingsOf.take(variant.id)));
  }
  QHash<qint64, QList<ProductImageModel>> imagesOf;
  for (const ProductImageCache& image : db::selectRows<ProductImageCache>(
           db,
           QStringLiteral("SELECT i.* FROM product_images i JOIN products p ON p.id = i.product_id AND "
                          "p.user_id = i.user_id WHERE %1 ORDER BY i.rowid")
               .arg(selection),
           values, extraTexts)) {
    imagesOf[image.productId].append(image.toDomain());
  }
  for (const ProductCache& row : rows) {
    products.append(row.toDomain(imagesOf.take(row.id), variantsOf.take(row.id)));
  }
  return products;
}

// Price lines go to the server with their paisa: rounded to two decimals, never truncated.
QJsonObject withRoundedPrices(QJsonObject input) {
  const QJsonValue variants = input.value(QStringLiteral("variants"));
  if (!variants.isArray()) {
    return input;
  }
  QJsonArray rounded;
  for (const QJsonValue& entry : variants.toArray()) {
    QJsonObject variant = entry.toObject();
    if (variant.value(QStringLiteral("pricings")).isArray()) {
      QJsonArray pricings;
      for (const QJsonValue& line : variant.value(QStringLiteral("pricings")).toArray()) {
        QJsonObject pricing = line.toObject();
        if (pricing.value(QStringLiteral("price")).isDouble()) {
          pricing.insert(QStringLiteral("price"),
                         money::roundToCents(pricing.value(QStringLiteral("price")).toDouble()));
        }
        pricings.append(pricing);
      }
      variant.insert(QStringLiteral("pricings"), pricings);
    }
    rounded.append(entry.isObject() ? QJsonValue(variant) : entry);
  }
  input.insert(QStringLiteral("variants"), rounded);
  return input;
}

QString scopeOf(std::optional<qint64> id) { return id ? QString::number(*id) : QStringLiteral("none"); }

}  // namespace

// ---- reads ----------------------------------------------------------------------------------------

QCoro::Task<QList<ProductModel>> ProductRepo::searchProducts(qint64 branchId, std::optional<QString> query) {
  const bool filtered = query && !query->isEmpty();
  QJsonObject input{{QStringLiteral("perPage"), kPerPage}};
  if (filtered) {
    input.insert(QStringLiteral("query"), *query);
  }
  const QJsonObject variables{{QStringLiteral("searchProductsBranchId"), branchId},
                              {QStringLiteral("searchProductsInput"), input}};
  const QString pattern = filtered ? *query : QString();
  auto refresh = [this, branchId, filtered](const QList<ProductModel>& products) {
    if (!filtered) {
      detach(syncProducts(branchId, products), QStringLiteral("product mirror"));
    }
  };
  auto readRows = [branchId, filtered, pattern](SQLite::Database& db, qint64 user) {
    // The name filter binds the query as text.
    return filtered ? readProductRows(db, user, branchId, QStringLiteral(" AND p.name LIKE '%' || ? || '%'"), {},
                                      {pattern}, true)
                    : readProductRows(db, user, branchId, QString(), {}, {}, true);
  };
  co_return co_await cachedRead<ProductModel>(kSearchProductsDocument, variables, QStringLiteral("searchProducts"),
                                              std::move(refresh), std::move(readRows), std::nullopt,
                                              QStringLiteral("searchProductsInput"));
}

QCoro::Task<QList<ProductModel>> ProductRepo::searchProductDrafts(qint64 branchId, std::optional<qint64> productId) {
  QJsonObject input{{QStringLiteral("perPage"), kPerPage}};
  if (productId) {
    input.insert(QStringLiteral("productId"), *productId);
  }
  const QJsonObject variables{{QStringLiteral("branchId"), branchId}, {QStringLiteral("input"), input}};
  auto refresh = [](const QList<ProductModel>&) {};
  auto readRows = [branchId, productId](SQLite::Database& db, qint64 user) {
    return productId ? readProductRows(db, user, branchId, QStringLiteral(" AND p.is_draft = 1 AND p.id = ?"),
                                       {*productId}, {}, false)
                     : readProductRows(db, user, branchId, QStringLiteral(" AND p.is_draft = 1"), {}, {}, false);
  };
  co_return co_await cachedRead<ProductModel>(kSearchProductDraftsDocument, variables,
                                              QStringLiteral("searchProductDrafts"), std::move(refresh),
                                              std::move(readRows), std::nullopt, QStringLiteral("input"));
}

QCoro::Task<ProductModel> ProductRepo::getProductById(qint64 productId, std::optional<qint64> branchId) {
  std::optional<ProductModel> found;
  const QJsonObject variables{{QStringLiteral("productId"), productId}};
  try {
    const std::optional<QJsonObject> data = co_await graphql().query(kProductDocument, variables);
    if (data && data->value(QStringLiteral("product")).isObject()) {
      found = ProductModel::fromJson(data->value(QStringLiteral("product")).toObject());
    }
  } catch (...) {
    found.reset();
  }
  if (found) {
    co_return *found;
  }
  if (branchId) {
    const QList<ProductModel> drafts = co_await searchProductDrafts(*branchId, productId);
    if (!drafts.isEmpty()) {
      co_return drafts.first();
    }
  }
  throw AppException(kProductNotFound);
}

QCoro::Task<QList<ProductTypeModel>> ProductRepo::searchProductTypes(qint64 branchId) {
  const QJsonObject variables{{QStringLiteral("input"), QJsonObject{{QStringLiteral("branchId"), branchId}}}};
  auto refresh = [this, branchId](const QList<ProductTypeModel>& types) {
    detach(syncProductTypes(branchId, types), QStringLiteral("product type mirror"));
  };
  auto readRows = [branchId](SQLite::Database& db, qint64 user) {
    QList<ProductTypeModel> types;
    for (const ProductTypeCache& row : db::selectRows<ProductTypeCache>(
             db, QStringLiteral("SELECT * FROM product_types WHERE user_id = ? AND scope = ?"), {user},
             {QString::number(branchId)})) {
      types.append(row.toDomain());
    }
    return types;
  };
  co_return co_await cachedRead<ProductTypeModel>(
      kSearchProductTypesDocument, variables, QStringLiteral("searchProductTypes"), std::move(refresh),
      std::move(readRows), Scope(qMakePair(QStringLiteral("product_types"), QString::number(branchId))));
}

QCoro::Task<QList<DepartmentTypeModel>> ProductRepo::getDepartmentTypesByBranch(qint64 branchId) {
  const QJsonObject variables{{QStringLiteral("branchId"), branchId}};
  auto refresh = [this, branchId](const QList<DepartmentTypeModel>& types) {
    detach(syncDepartmentTypes(branchId, types), QStringLiteral("department type mirror"));
  };
  auto readRows = [branchId](SQLite::Database& db, qint64 user) {
    QList<DepartmentTypeModel> types;
    for (const DepartmentTypeCache& row : db::selectRows<DepartmentTypeCache>(
             db, QStringLiteral("SELECT * FROM department_types WHERE user_id = ? AND scope = ?"), {user},
             {QString::number(branchId)})) {
      types.append(row.toDomain());
    }
    return types;
  };
  co_return co_await cachedRead<DepartmentTypeModel>(
      kDepartmentTypesDocument, variables, QStringLiteral("getDepartmentTypesByBranch"), std::move(refresh),
      std::move(readRows), Scope(qMakePair(QStringLiteral("department_types"), QString::number(branchId))));
}

QCoro::Task<std::optional<QList<OrderTypeModel>>> ProductRepo::fetchOrderTypes(std::optional<qint64> branchTypeId) {
  const QJsonObject variables{
      {QStringLiteral("branchTypeId"), branchTypeId ? QJsonValue(*branchTypeId) : QJsonValue(QJsonValue::Null)}};
  std::optional<QList<OrderTypeModel>> list =
      co_await fetchList<OrderTypeModel>(kPublicOrderTypesDocument, variables, QStringLiteral("getPublicOrderTypes"));
  if (!list || list->isEmpty() || list->first().name.toLower() != QLatin1String("default")) {
    co_return list;
  }
  // A first type named "default" stands for one full order type, fetched by its id.
  try {
    const QJsonObject variables{{QStringLiteral("id"), list->first().id}};
    const std::optional<QJsonObject> data = co_await graphql().query(kOrderTypeByIdDocument, variables);
    if (data && data->value(QStringLiteral("getOrderTypeById")).isObject()) {
      co_return QList<OrderTypeModel>{
          OrderTypeModel::fromJson(data->value(QStringLiteral("getOrderTypeById")).toObject())};
    }
  } catch (...) {
    co_return std::nullopt;
  }
  co_return list;
}

QCoro::Task<QList<OrderTypeModel>> ProductRepo::getPublicOrderTypes(std::optional<qint64> branchTypeId) {
  const Scope scope = qMakePair(QStringLiteral("order_types"), scopeOf(branchTypeId));
  auto reader = [held = scope->second](SQLite::Database& db, qint64 user) {
    QList<OrderTypeModel> types;
    for (const OrderTypeCache& row : db::selectRows<OrderTypeCache>(
             db, QStringLiteral("SELECT * FROM order_types WHERE user_id = ? AND scope = ?"), {user}, {held})) {
      types.append(row.toDomain());
    }
    return types;
  };
  const std::weak_ptr<const bool> alive = lifetime();
  const bool online = co_await isOnline();
  if (alive.expired()) {
    co_return QList<OrderTypeModel>();
  }
  if (online) {
    std::optional<QList<OrderTypeModel>> list = co_await fetchOrderTypes(branchTypeId);
    if (alive.expired()) {
      co_return list.value_or(QList<OrderTypeModel>());
    }
    if (list) {
      detach(syncOrderTypes(branchTypeId, *list), QStringLiteral("order type mirror"));
      co_return std::move(*list);
    }
  }
  co_return co_await readCached<OrderTypeModel>(std::move(reader), scope);
}

// ---- mirror refreshes -----------------------------------------------------------------------------

QCoro::Task<> ProductRepo::syncProducts(qint64 branchId, QList<ProductModel> products) {
  auto writeRows = [branchId, products = std::move(products)](SQLite::Database& db, qint64 user) {
    QSet<qint64> listed;
    for (const ProductModel& product : products) {
      listed.insert(product.id);
    }
    QHash<qint64, std::optional<QString>> cached;
    {
      SQLite::Statement select(db, "SELECT id, updated_at FROM products WHERE user_id = ? AND branch_id = ?");
      select.bind(1, static_cast<int64_t>(user));
      select.bind(2, static_cast<int64_t>(branchId));
      while (select.executeStep()) {
        const SQLite::Column updated = select.getColumn(1);
        cached.insert(select.getColumn(0).getInt64(),
                      updated.isNull() ? std::nullopt : std::optional<QString>(QString::fromUtf8(updated.getText())));
      }
    }
    SQLite::Statement removeProduct(db, "DELETE FROM products WHERE id = ? AND user_id = ?");
    for (auto it = cached.cbegin(); it != cached.cend(); ++it) {
      if (!listed.contains(it.key())) {
        bindAll(removeProduct, {it.key(), user});
        removeProduct.exec();
      }
    }
    SQLite::Statement anyRow(db, "SELECT 1 FROM products WHERE id = ? AND user_id = ?");
    SQLite::Statement upsertProduct(db, db::upsertStatement(QStringLiteral("products"), kProductColumns).toStdString());
    SQLite::Statement removeImages(db, "DELETE FROM product_images WHERE product_id = ? AND user_id = ?");
    SQLite::Statement insertImage(db,
                                  db::replaceStatement(QStringLiteral("product_images"), kImageColumns).toStdString());
    SQLite::Statement removeVariants(db, "DELETE FROM product_variants WHERE product_id = ? AND user_id = ?");
    SQLite::Statement insertVariant(
        db, db::replaceStatement(QStringLiteral("product_variants"), kVariantColumns).toStdString());
    SQLite::Statement removePricings(db, "DELETE FROM variant_pricings WHERE variant_id = ? AND user_id = ?");
    SQLite::Statement insertPricing(
        db, db::replaceStatement(QStringLiteral("variant_pricings"), kPricingColumns).toStdString());

    QList<ImageRefresh> images;
    for (const ProductModel& product : products) {
      const auto row = cached.constFind(product.id);
      const bool exists = row != cached.cend();
      if (!SyncService::shouldUpdate(product.updatedAt, exists ? row.value() : std::nullopt, exists)) {
        continue;
      }
      // Rows that hang off this id exist only when the user's products row holds it (the keys cascade).
      bool hadRow = exists;
      if (!hadRow) {
        bindAll(anyRow, {product.id, user});
        hadRow = anyRow.executeStep();
      }
      bindAll(upsertProduct, {product.id, nullableInt(product.baseProductId), product.branchId.value_or(branchId),
                              nullableText(product.name), nullableText(product.description),
                              nullableInt(product.productTypeId), nullableInt(product.effectiveCategoryId()),
                              nullableInt(product.departmentTypeId), db::nullableBool(product.isDraft.value_or(false)),
                              nullableText(product.createdAt), nullableText(product.updatedAt), user});
      upsertProduct.exec();
      if (product.images) {
        if (hadRow) {
          bindAll(removeImages, {product.id, user});
          removeImages.exec();
        }
        for (const ProductImageModel& image : *product.images) {
          bindAll(insertImage, {image.id, product.id, nullableText(image.imageUrl),
                                db::nullableBool(image.isPrimary.value_or(false)), user});
          insertImage.exec();
          if (image.imageUrl && !image.imageUrl->isEmpty()) {
            images.append(ImageRefresh(*image.imageUrl, std::nullopt));
          }
        }
      }
      if (product.variants) {
        if (hadRow) {
          bindAll(removeVariants, {product.id, user});
          removeVariants.exec();
        }
        for (const VariantModel& variant : *product.variants) {
          bindAll(insertVariant, {variant.id, product.id, nullableInt(variant.baseVariantId), variant.name,
                                  nullableInt(variant.productDietTypeId), nullableInt(variant.version), user});
          insertVariant.exec();
          if (!variant.pricings) {
            continue;
          }
          if (hadRow) {
            bindAll(removePricings, {variant.id, user});
            removePricings.exec();
          }
          for (const PricingModel& pricing : *variant.pricings) {
            bindAll(insertPricing,
                    {pricing.id, variant.id, nullableText(pricing.name), nullableText(pricing.currency),
                     price(pricing.price), nullableInt(pricing.basePricingId), nullableInt(pricing.version), user});
            insertPricing.exec();
          }
        }
      }
    }
    return images;
  };
  co_await refreshMirror(productsKey(branchId), std::move(writeRows));
}

QCoro::Task<> ProductRepo::syncProductTypes(qint64 branchId, QList<ProductTypeModel> types) {
  auto writeRows = [types = std::move(types), scope = QString::number(branchId)](SQLite::Database& db, qint64 user) {
    SQLite::Statement insert(
        db,
        db::replaceStatement(QStringLiteral("product_types"),
                             {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("branch_type_id"),
                              QStringLiteral("style_id"), QStringLiteral("class_name"), QStringLiteral("created_at"),
                              QStringLiteral("updated_at"), QStringLiteral("user_id"), QStringLiteral("scope")})
            .toStdString());
    for (const ProductTypeModel& type : types) {
      bindAll(insert,
              {type.id, nullableText(type.name), nullableInt(type.branchTypeId), nullableInt(type.styleId),
               nullableText(type.className), nullableText(type.createdAt), nullableText(type.updatedAt), user, scope});
      insert.exec();
    }
  };
  co_await replaceForUser(QStringLiteral("product_types"), QString::number(branchId), std::move(writeRows));
}

QCoro::Task<> ProductRepo::syncDepartmentTypes(qint64 branchId, QList<DepartmentTypeModel> types) {
  auto writeRows = [types = std::move(types), scope = QString::number(branchId)](SQLite::Database& db, qint64 user) {
    SQLite::Statement insert(
        db, db::replaceStatement(QStringLiteral("department_types"),
                                 {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("short_name"),
                                  QStringLiteral("user_id"), QStringLiteral("scope")})
                .toStdString());
    for (const DepartmentTypeModel& type : types) {
      bindAll(insert, {type.id, type.name, type.shortName, user, scope});
      insert.exec();
    }
  };
  co_await replaceForUser(QStringLiteral("department_types"), QString::number(branchId), std::move(writeRows));
}

QCoro::Task<> ProductRepo::syncOrderTypes(std::optional<qint64> branchTypeId, QList<OrderTypeModel> types) {
  auto writeRows = [types = std::move(types), scope = scopeOf(branchTypeId)](SQLite::Database& db, qint64 user) {
    SQLite::Statement insert(
        db, db::replaceStatement(QStringLiteral("order_types"),
                                 {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("updated_at"),
                                  QStringLiteral("user_id"), QStringLiteral("scope")})
                .toStdString());
    for (const OrderTypeModel& type : types) {
      bindAll(insert, {type.id, type.name, nullableText(type.updatedAt), user, scope});
      insert.exec();
    }
  };
  co_await replaceForUser(QStringLiteral("order_types"), scopeOf(branchTypeId), std::move(writeRows));
}

// ---- writes ---------------------------------------------------------------------------------------

QCoro::Task<qint64> ProductRepo::mutateForId(QString document, QJsonObject variables, QString root, qint64 fallback) {
  const std::optional<QJsonObject> data = co_await graphql().mutate(std::move(document), std::move(variables));
  co_return idIn(data, root).value_or(fallback);
}

QCoro::Task<qint64> ProductRepo::createProductDraft(qint64 branchId, qint64 productTypeId) {
  const QJsonObject variables{{QStringLiteral("branchId"), branchId}, {QStringLiteral("productTypeId"), productTypeId}};
  co_return co_await mutateForId(kCreateProductDraftDocument, variables, QStringLiteral("createProductDraft"), 0);
}

std::optional<qint64> ProductRepo::existingDraftId(const QString& message) {
  if (!message.contains(QLatin1String("exists"))) {
    return std::nullopt;
  }
  const qsizetype at = message.indexOf(QLatin1String("id "));
  if (at < 0) {
    return std::nullopt;
  }
  QString digits;
  for (qsizetype i = at + 3;
       i < message.size() && message.at(i) >= QLatin1Char('0') && message.at(i) <= QLatin1Char('9'); ++i) {
    digits.append(message.at(i));
  }
  bool ok = false;
  const qint64 id = digits.toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

QCoro::Task<qint64> ProductRepo::createProductNewDraft(qint64 productId) {
  std::exception_ptr failure;
  QString message;
  try {
    const QJsonObject variables{{QStringLiteral("productId"), productId}};
    co_return co_await mutateForId(kCreateProductNewDraftDocument, variables, QStringLiteral("createProductNewDraft"),
                                   0);
  } catch (const std::exception& error) {
    failure = std::current_exception();
    message = QString::fromUtf8(error.what());
  }
  // The server refuses a second copy and names the draft that exists: that draft is the one to edit.
  if (const std::optional<qint64> existing = existingDraftId(message)) {
    co_return *existing;
  }
  std::rethrow_exception(failure);
}

QCoro::Task<qint64> ProductRepo::updateProductDraft(qint64 draftId, QJsonObject input) {
  // "isFinalizing" is the editor's control key, not a field of the server's draft input.
  input.remove(QStringLiteral("isFinalizing"));
  input = withRoundedPrices(std::move(input));
  const QJsonObject variables{{QStringLiteral("updateProductDraftId"), draftId}, {QStringLiteral("input"), input}};
  co_return co_await mutateForId(kUpdateProductDraftDocument, variables, QStringLiteral("updateProductDraft"), draftId);
}

QCoro::Task<qint64> ProductRepo::completeProductDraft(qint64 draftId, std::optional<qint64> departmentTypeId,
                                                      QJsonObject input) {
  input = withRoundedPrices(std::move(input));
  const QJsonObject variables{{QStringLiteral("completeProductDraftId"), draftId},
                              {QStringLiteral("departmentTypeId"),
                               departmentTypeId ? QJsonValue(*departmentTypeId) : QJsonValue(QJsonValue::Null)},
                              {QStringLiteral("input"), input}};
  co_return co_await mutateForId(kCompleteProductDraftDocument, variables, QStringLiteral("completeProductDraft"),
                                 draftId);
}

QCoro::Task<bool> ProductRepo::deleteProduct(qint64 productId) {
  const QJsonObject variables{{QStringLiteral("id"), productId}};
  co_await graphql().mutate(kDeleteProductDocument, variables);
  co_return true;
}

QCoro::Task<bool> ProductRepo::deleteProductDraft(qint64 draftId) {
  const QJsonObject variables{{QStringLiteral("deleteProductDraftId"), draftId}};
  co_await graphql().mutate(kDeleteProductDraftDocument, variables);
  co_return true;
}

QCoro::Task<bool> ProductRepo::deleteVariant(qint64 variantId) {
  const QJsonObject variables{{QStringLiteral("id"), variantId}};
  co_await graphql().mutate(kDeleteVariantDocument, variables);
  co_return true;
}

QCoro::Task<bool> ProductRepo::deletePricing(qint64 pricingId) {
  const QJsonObject variables{{QStringLiteral("id"), pricingId}};
  co_await graphql().mutate(kDeletePricingDocument, variables);
  co_return true;
}

QCoro::Task<qint64> ProductRepo::uploadProductImage(QString filePath, bool isPrimary, qint64 productId) {
  const QString type = QStringLiteral("image/") + filePath.mid(filePath.lastIndexOf(QLatin1Char('.')) + 1);
  const QJsonObject variables{{QStringLiteral("input"), QJsonObject{{QStringLiteral("file"), QJsonValue::Null},
                                                                    {QStringLiteral("productId"), productId},
                                                                    {QStringLiteral("isPrimary"), isPrimary}}}};
  co_await graphql().uploadMultipart(filePath, type, kCreateImageDocument, QStringLiteral("product-service/"),
                                     QStringLiteral("variables.input.file"), variables);
  co_return 0;
}

QCoro::Task<bool> ProductRepo::deleteProductImage(qint64 imageId) {
  const QJsonObject variables{{QStringLiteral("id"), imageId}};
  co_await graphql().mutate(kDeleteImageDocument, variables);
  co_return true;
}

}  // namespace velto
