/*
 * Reads the product catalogue over GraphQL, keeps a per-user copy of it in SQLite for reading
 * without the server, and sends the catalogue's edits. A read hands cachedRead a document, a
 * refresh step that writes the answer to the mirror, and a reader that builds the same models from
 * the stored rows. The refresh steps run detached, so the caller does not wait for the mirror.
 * Edits go to the server through mutations, and nothing here writes their effect into the mirror:
 * a later full read brings it in. Order types and single products have paths of their own, because
 * they may need a second request.
 */
#include "repositories/product_repo/product_repo.h"

#include "core/database/statement_values.h"
#include "core/database/table_spec.h"
#include "core/database/tables/catalogue.h"
#include "core/logging/log_categories.h"
#include "core/utils/app_exception.h"
#include "core/utils/error_handler.h"
#include "core/utils/money.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace velto {

// Neither branchId nor categoryId is asked for: syncProducts fills the branch from its own
// argument and takes the category from effectiveCategoryId(). The updatedAt of a product must stay
// in the selection, as the mirror refresh compares it with the stored one.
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

// The answer is handed to the caller and not mirrored, so this selection can do without the
// createdAt and updatedAt that syncProducts stores.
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

// Serves getProductById, which returns the product without storing it; versions and dates are
// therefore left out.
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

// The argument is nullable: fetchOrderTypes sends an explicit null when there is no branch type.
// The selection has no updatedAt, so order types mirrored from this list get an empty updated_at.
const QString ProductRepo::kPublicOrderTypesDocument = QStringLiteral(R"(
query GetPublicOrderTypes($branchTypeId: Int) {
  getPublicOrderTypes(branchTypeId: $branchTypeId) { id name branchTypeId }
})");

// The second step of fetchOrderTypes, which replaces a "default" entry with the full record of
// that id.
const QString ProductRepo::kOrderTypeByIdDocument = QStringLiteral(R"(
query GetOrderTypeById($id: Int!) {
  getOrderTypeById(id: $id) { id name branchTypeId createdAt updatedAt }
})");

// mutateForId finds the new id by the name of the top field, so the root string passed in
// createProductDraft must stay equal to the field named here.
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

// Both departmentTypeId and input are nullable here, unlike the input of the draft update;
// completeProductDraft sends null for a missing department type.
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

// The field has no selection of its own, so there is no id or message to read back.
const QString ProductRepo::kDeleteImageDocument = QStringLiteral(R"(
mutation DeleteImage($id: Int!) {
  deleteImage(id: $id)
})");

namespace {

// syncProducts binds its values in exactly this order, with user_id last. A column added or moved
// here needs the same change in the bindAll call, or values land in the wrong columns.
const QStringList kProductColumns{
    QStringLiteral("id"),          QStringLiteral("base_product_id"),    QStringLiteral("branch_id"),
    QStringLiteral("name"),        QStringLiteral("description"),        QStringLiteral("product_type_id"),
    QStringLiteral("category_id"), QStringLiteral("department_type_id"), QStringLiteral("is_draft"),
    QStringLiteral("created_at"),  QStringLiteral("updated_at"),         QStringLiteral("user_id")};
// The order matches the bindAll of insertVariant in syncProducts.
const QStringList kVariantColumns{
    QStringLiteral("id"),     QStringLiteral("product_id"),           QStringLiteral("base_variant_id"),
    QStringLiteral("name"),   QStringLiteral("product_diet_type_id"), QStringLiteral("version"),
    QStringLiteral("user_id")};
// The order matches the bindAll of insertPricing. The SELECT in readProductRows lists its columns
// in another order and is numbered by itself, so the two must not be mixed up.
const QStringList kPricingColumns{
    QStringLiteral("id"),    QStringLiteral("variant_id"),      QStringLiteral("name"),    QStringLiteral("currency"),
    QStringLiteral("price"), QStringLiteral("base_pricing_id"), QStringLiteral("version"), QStringLiteral("user_id")};
// The order matches the bindAll of insertImage.
const QStringList kImageColumns{QStringLiteral("id"), QStringLiteral("product_id"), QStringLiteral("image_url"),
                                QStringLiteral("is_primary"), QStringLiteral("user_id")};

using db::bindAll;
using db::nullableBool;
using db::nullableInt;
using db::nullableText;
using db::SqlValue;

// Prices keep their paisa: rounded to two decimals, never truncated.
SqlValue price(const std::optional<double>& value) {
  // A missing price becomes an empty SqlValue and not 0, so that an unknown price does not turn
  // into a free one.
  return value ? SqlValue(money::roundToCents(*value)) : SqlValue();
}

// Digs the id out of a mutation's answer: with root "createProductDraft", the data
// {"createProductDraft": {"id": 42}} gives 42. No data, a root that is not an object, and a
// missing or null id all give nullopt, which lets the caller choose a fallback. Other values go to
// the codec together with the path, here "createProductDraft.id".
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

// A selection of the catalogue mirror whose columns are read by position straight from SQLite:
// the offline read of a large branch builds some hundred thousand records, so no column is looked
// up by name and no intermediate row record is made. Binds the user, the branch, the extra
// numbers and then the texts of a product selection.
class ProductRowCursor {
 public:
  // Placeholders are numbered from 1, all numbers before all texts, so the SQL must have its
  // question marks in that order. With values {user, branch} and texts {"tea"} the text is
  // parameter 3.
  ProductRowCursor(SQLite::Database& db, const QString& sql, const QList<qint64>& values, const QStringList& texts)
      : m_db(db.getHandle()) {
    const QByteArray statement = sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    check(sqlite3_prepare_v2(m_db, statement.constData(), static_cast<int>(statement.size()), &prepared, nullptr));
    // Ownership is taken before the first bind: if a bind throws, the constructor fails, but the
    // finished member still finalizes the statement.
    m_statement.reset(prepared);
    m_row = prepared;
    int index = 1;
    for (const qint64 value : values) {
      check(sqlite3_bind_int64(m_row, index++, value));
    }
    for (const QString& text : texts) {
      const QByteArray bytes = text.toUtf8();
      // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because `bytes` dies at
      // the end of this turn of the loop.
      check(sqlite3_bind_text(m_row, index++, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    }
  }
  ProductRowCursor(const ProductRowCursor&) = delete;
  ProductRowCursor& operator=(const ProductRowCursor&) = delete;

  // Steps to the next row; false after the last.
  bool next() {
    // A new cursor stands before the first row, so the column readers below may be used only after
    // next() has returned true. An error while stepping throws, so a broken read cannot pass for
    // the end of the rows.
    const int result = sqlite3_step(m_row);
    if (result == SQLITE_ROW) {
      return true;
    }
    if (result != SQLITE_DONE) {
      throw SQLite::Exception(m_db, result);
    }
    return false;
  }

  // The type is asked before the value is fetched: SQLite leaves the result of sqlite3_column_type
  // undefined once a conversion has taken place.
  bool isNull(int column) const { return sqlite3_column_type(m_row, column) == SQLITE_NULL; }
  // SQLite reads NULL as 0, which would look like a real id, so NULL throws here. Use optInteger
  // for columns that may be empty.
  qint64 integer(int column) const {
    if (isNull(column)) {
      throw std::runtime_error("NULL in a never-null column of the catalogue mirror");
    }
    return sqlite3_column_int64(m_row, column);
  }
  std::optional<qint64> optInteger(int column) const {
    return isNull(column) ? std::nullopt : std::optional<qint64>(sqlite3_column_int64(m_row, column));
  }
  std::optional<double> optReal(int column) const {
    return isNull(column) ? std::nullopt : std::optional<double>(sqlite3_column_double(m_row, column));
  }
  // NULL counts as false, so a row without the flag reads the same as one that stores 0.
  bool flag(int column) const { return !isNull(column) && sqlite3_column_int64(m_row, column) != 0; }
  QString text(int column) const {
    // The text is fetched before its length: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then tells the size of the converted form. The pointer lasts only until
    // the next step or conversion, hence the copy into a QString.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_row, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_row, column));
  }
  std::optional<QString> optText(int column) const {
    return isNull(column) ? std::nullopt : std::optional<QString>(text(column));
  }
  // A text that many rows repeat (a currency, a price line's name): rows with the same bytes share
  // one string instead of each holding a copy.
  std::optional<QString> optSharedText(int column) {
    if (isNull(column)) {
      return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_row, column));
    // A view over SQLite's own buffer: nothing is copied or decoded until the text proves to be a
    // new one.
    const QByteArrayView key(bytes, sqlite3_column_bytes(m_row, column));
    // The list is short enough to search from front to back. A hit returns a QString that shares
    // its data with the stored one, with no UTF-8 decoding.
    for (const auto& [seen, shared] : m_shared) {
      if (QByteArrayView(seen) == key) {
        return shared;
      }
    }
    QString value = QString::fromUtf8(key);
    // The first 16 different texts are kept and none is put out later. A 17th is decoded anew for
    // each row that has it, which keeps the search short when a column turns out to hold mostly
    // different values.
    if (m_shared.size() < kSharedTexts) {
      m_shared.emplace_back(key.toByteArray(), value);
    }
    return value;
  }

 private:
  // For calls that answer SQLITE_OK on success. Stepping answers SQLITE_ROW or SQLITE_DONE
  // instead, so next() judges its result itself.
  void check(int result) const {
    if (result != SQLITE_OK) {
      throw SQLite::Exception(m_db, result);
    }
  }

  static constexpr std::size_t kSharedTexts = 16;
  // Borrowed from the SQLite::Database, which must outlive the cursor.
  sqlite3* m_db;
  // Owns the prepared statement and finalizes it when the cursor goes out of scope, which is why
  // each cursor below lives in its own block.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> m_statement{nullptr, &sqlite3_finalize};
  // The same statement as m_statement, kept as a plain pointer for the calls; it owns nothing.
  sqlite3_stmt* m_row = nullptr;
  // The bytes as SQLite gave them, beside the decoded string that the rows share.
  std::vector<std::pair<QByteArray, QString>> m_shared;
};

// The user's products of a branch that match `where` (a condition on the products row "p", its
// values bound after the user and the branch), newest first; with their variants, price lines and
// pictures when `withChildren`. Four queries whatever the number of products: the children are
// read by joining the same selection and put straight into their parents.
QList<ProductModel> readProductRows(SQLite::Database& db, qint64 user, qint64 branchId, const QString& where,
                                    const QList<qint64>& extra, const QStringList& extraTexts, bool withChildren) {
  // The order of binding is fixed: user, branch, then the numbers of `where`. For one draft with
  // id 7 the list is {user, branch, 7}, and the texts follow after it.
  QList<qint64> values{user, branchId};
  values.append(extra);
  // `where` is joined on as it stands, so it is either empty or begins with " AND ". Values belong
  // in its placeholders, not in its text.
  const QString selection = QStringLiteral("p.user_id = ? AND p.branch_id = ?") + where;
  QList<ProductModel> products;
  // Maps a product id to its index in `products`. Indexes stay right while the list grows, where
  // pointers to its elements would not.
  QHash<qint64, qsizetype> productAt;
  {
    ProductRowCursor row(
        db,
        QStringLiteral("SELECT p.id, p.base_product_id, p.branch_id, p.name, p.description, p.product_type_id, "
                       "p.category_id, p.department_type_id, p.is_draft, p.created_at, p.updated_at "
                       "FROM products p WHERE %1 ORDER BY p.created_at DESC")
            .arg(selection),
        values, extraTexts);
    // The numbers below are positions in the SELECT list above: is_draft is the ninth column and
    // so number 8. A column put in the middle shifts all those after it.
    while (row.next()) {
      ProductModel& product = products.emplace_back();
      product.id = row.integer(0);
      product.baseProductId = row.optInteger(1);
      product.branchId = row.optInteger(2);
      product.name = row.optText(3);
      product.description = row.optText(4);
      product.productTypeId = row.optInteger(5);
      product.categoryId = row.optInteger(6);
      product.departmentTypeId = row.optInteger(7);
      product.isDraft = row.flag(8);
      product.createdAt = row.optText(9);
      product.updatedAt = row.optText(10);
      if (withChildren) {
        // Both lists are made present even when they stay empty. The steps further down reach
        // through these optionals without a test, and a product with no children then reads as
        // having none instead of as not loaded.
        product.variants.emplace();
        product.images.emplace();
        if (!productAt.contains(product.id)) {
          productAt.insert(product.id, products.size() - 1);  // the first row of an id takes the children
        }
      }
    }
  }
  // Without children the two optionals stay unset. With no products there is nothing to attach, so
  // the three child queries are saved.
  if (!withChildren || products.isEmpty()) {
    return products;
  }
  // The children of the selection. For a whole branch every child row of the user is read and those
  // of other branches are passed over in memory (their parents are not in the maps below): a plain
  // scan of the user's rows costs a fraction of joining each row to its product. A narrower
  // selection (a search) joins, as it keeps few of the rows.
  const bool wholeBranch = where.isEmpty() && extra.isEmpty() && extraTexts.isEmpty();
  // The whole-branch statement has one placeholder, the user. The joined statement repeats the
  // product selection, and so needs the same values and texts in the same order.
  const QList<qint64> childValues = wholeBranch ? QList<qint64>{user} : values;
  const QStringList childTexts = wholeBranch ? QStringList() : extraTexts;
  // `columns` of the rows of `table` (as `alias`) that belong to the selected products, reached
  // through `joinToProducts` (whole branch: every row of the user), in the table's stored order.
  const auto childSelection = [&](const QString& columns, const QString& table, const QString& alias,
                                  const QString& joinToProducts) {
    if (wholeBranch) {
      return QStringLiteral("SELECT %1 FROM %2 %3 WHERE %3.user_id = ? ORDER BY %3.rowid").arg(columns, table, alias);
    }
    // This form of arg fills all the places in a single pass, so percent signs inside `selection`,
    // such as those of the LIKE pattern, are not taken for places to fill.
    return QStringLiteral("SELECT %1 FROM %2 %3 %4 WHERE %5 ORDER BY %3.rowid")
        .arg(columns, table, alias, joinToProducts, selection);
  };
  // Variants in their stored order, each with the index of its product.
  std::vector<VariantModel> variants;
  // Runs parallel to `variants`: ownerOf[i] is the index in `products` of the product that
  // variants[i] belongs to. The two must grow together.
  std::vector<qsizetype> ownerOf;
  // Maps a variant id to its index in `variants`, for the price lines read next.
  QHash<qint64, std::size_t> variantAt;
  // Three variants a product is an estimate that saves regrowth, not a limit: 1,000 products
  // reserve room for 3,000, and the vector still grows beyond that.
  variants.reserve(static_cast<std::size_t>(products.size()) * 3);
  ownerOf.reserve(variants.capacity());
  variantAt.reserve(static_cast<qsizetype>(variants.capacity()));
  {
    ProductRowCursor row(
        db,
        childSelection(
            QStringLiteral("v.id, v.product_id, v.base_variant_id, v.name, v.product_diet_type_id, v.version"),
            QStringLiteral("product_variants"), QStringLiteral("v"),
            QStringLiteral("JOIN products p ON p.id = v.product_id AND p.user_id = v.user_id")),
        childValues, childTexts);
    while (row.next()) {
      // A variant whose product is not in the map is passed over; in the whole-branch read these
      // are the rows of other branches. A NULL product_id is looked up as 0.
      const auto owner = productAt.constFind(row.optInteger(1).value_or(0));
      if (owner == productAt.cend()) {
        continue;
      }
      VariantModel variant;
      variant.id = row.integer(0);
      variant.productId = row.optInteger(1);
      variant.baseVariantId = row.optInteger(2);
      // Tested by hand, because the value_or below would otherwise turn a NULL name into an empty
      // one without a word.
      if (row.isNull(3)) {
        throw std::runtime_error("NULL in a never-null column of the catalogue mirror");
      }
      variant.name = row.optSharedText(3).value_or(QString());
      variant.productDietTypeId = row.optInteger(4);
      variant.version = row.optInteger(5);
      // The price list is made present here, as the later steps reserve and append through it
      // without a test.
      variant.pricings.emplace();
      if (!variantAt.contains(variant.id)) {
        // The size before the push is the index the variant is about to get, so this has to come
        // before push_back.
        variantAt.insert(variant.id, variants.size());  // as with products, the first of an id
      }
      variants.push_back(std::move(variant));
      ownerOf.push_back(*owner);
    }
  }
  // Price lines likewise, then each list is made once at its final size.
  std::vector<PricingModel> pricings;
  // Runs parallel to `pricings`: pricedVariantOf[i] is the index in `variants` of the variant that
  // line i belongs to.
  std::vector<std::size_t> pricedVariantOf;
  pricings.reserve(variants.size() * 2);
  pricedVariantOf.reserve(pricings.capacity());
  {
    ProductRowCursor row(
        db,
        childSelection(
            QStringLiteral("vp.id, vp.variant_id, vp.name, vp.currency, vp.price, vp.base_pricing_id, vp.version"),
            QStringLiteral("variant_pricings"), QStringLiteral("vp"),
            QStringLiteral("JOIN product_variants v ON v.id = vp.variant_id AND v.user_id = vp.user_id JOIN products p "
                           "ON p.id = v.product_id AND p.user_id = v.user_id")),
        childValues, childTexts);
    while (row.next()) {
      const std::optional<qint64> variantId = row.optInteger(1);
      // Lines of variants that were passed over above are missing from variantAt and drop out
      // here, which keeps other branches out without a join.
      const auto variant = variantAt.constFind(variantId.value_or(0));
      if (variant == variantAt.cend()) {
        continue;
      }
      // The values stand in the order of PricingModel's fields, not of the SELECT: the base
      // pricing id (column 5) comes before the variant id, and the version (column 6) is last.
      pricings.push_back(PricingModel{row.integer(0), row.optSharedText(2), row.optSharedText(3), row.optReal(4),
                                      row.optInteger(5), variantId, row.optInteger(6)});
      pricedVariantOf.push_back(*variant);
    }
  }
  // Counting first lets each list be reserved once. If pricedVariantOf is {0, 2, 0} for three
  // variants, the counts become {2, 0, 1}.
  std::vector<qsizetype> pricingCount(variants.size(), 0);
  for (const std::size_t variant : pricedVariantOf) {
    ++pricingCount[variant];
  }
  std::vector<qsizetype> variantCount(static_cast<std::size_t>(products.size()), 0);
  for (std::size_t i = 0; i < variants.size(); ++i) {
    variants[i].pricings->reserve(pricingCount[i]);
    ++variantCount[static_cast<std::size_t>(ownerOf[i])];
  }
  // Lines are moved into the variants while these still sit in the vector. This must come before
  // the variants are moved into their products, since the indexes point into this vector. Going
  // from front to back keeps the stored order.
  for (std::size_t i = 0; i < pricings.size(); ++i) {
    variants[pricedVariantOf[i]].pricings->append(std::move(pricings[i]));
  }
  // variantCount has one entry for each product, in the same order, so the index serves both.
  for (std::size_t i = 0; i < variantCount.size(); ++i) {
    products[static_cast<qsizetype>(i)].variants->reserve(variantCount[i]);
  }
  // From here on `variants` holds moved-from objects and is not read again.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    products[ownerOf[i]].variants->append(std::move(variants[i]));
  }
  {
    // Pictures have no children and go straight into their products, with no vector in between. A
    // NULL product_id throws here, where the variants above look it up as 0.
    ProductRowCursor row(
        db,
        childSelection(QStringLiteral("i.id, i.product_id, i.image_url, i.is_primary"),
                       QStringLiteral("product_images"), QStringLiteral("i"),
                       QStringLiteral("JOIN products p ON p.id = i.product_id AND p.user_id = i.user_id")),
        childValues, childTexts);
    while (row.next()) {
      const auto owner = productAt.constFind(row.integer(1));
      if (owner != productAt.cend()) {
        products[*owner].images->append(ProductImageModel{row.integer(0), row.optText(2), row.flag(3)});
      }
    }
  }
  return products;
}

// Price lines go to the server with their paisa: rounded to two decimals, never truncated.
QJsonObject withRoundedPrices(QJsonObject input) {
  // An input without a variants array, such as an edit of the name alone, goes back unchanged.
  const QJsonValue variants = input.value(QStringLiteral("variants"));
  if (!variants.isArray()) {
    return input;
  }
  // Qt's JSON values are copies, so changing an entry does not change the input. The changed
  // pricings, variants and input are therefore each put back into their parent, from the inside
  // out.
  QJsonArray rounded;
  for (const QJsonValue& entry : variants.toArray()) {
    QJsonObject variant = entry.toObject();
    if (variant.value(QStringLiteral("pricings")).isArray()) {
      QJsonArray pricings;
      for (const QJsonValue& line : variant.value(QStringLiteral("pricings")).toArray()) {
        QJsonObject pricing = line.toObject();
        // Only a numeric price is rounded; a missing one is not added, and null or text stays as
        // it came.
        if (pricing.value(QStringLiteral("price")).isDouble()) {
          pricing.insert(QStringLiteral("price"),
                         money::roundToCents(pricing.value(QStringLiteral("price")).toDouble()));
        }
        pricings.append(pricing);
      }
      variant.insert(QStringLiteral("pricings"), pricings);
    }
    // toObject() gives an empty object for an entry that is not one, so such an entry is passed on
    // in its original form.
    rounded.append(entry.isObject() ? QJsonValue(variant) : entry);
  }
  input.insert(QStringLiteral("variants"), rounded);
  return input;
}

// The text stored in the scope column for order types. "none" cannot be mistaken for an id, as
// QString::number never gives it: 3 becomes "3", no id becomes "none".
QString scopeOf(std::optional<qint64> id) { return id ? QString::number(*id) : QStringLiteral("none"); }

}  // namespace

// ---- reads ----------------------------------------------------------------------------------------

QCoro::Task<QList<ProductModel>> ProductRepo::searchProducts(qint64 branchId, std::optional<QString> query) {
  // An empty query means the same as no query: the whole branch.
  const bool filtered = query && !query->isEmpty();
  QJsonObject input{{QStringLiteral("perPage"), kPerPage}};
  if (filtered) {
    input.insert(QStringLiteral("query"), *query);
  }
  const QJsonObject variables{{QStringLiteral("searchProductsBranchId"), branchId},
                              {QStringLiteral("searchProductsInput"), input}};
  const QString pattern = filtered ? *query : QString();
  // Only an unfiltered answer refreshes the mirror. syncProducts takes its list for the whole
  // branch and passes it to dropUnlisted, so the few hits of a search must not reach it.
  auto refresh = [this, branchId, filtered](const QList<ProductModel>& products) {
    if (!filtered) {
      detach(syncProducts(branchId, products), QStringLiteral("product mirror"));
    }
  };
  // Works on copies of the branch and the pattern, so it does not lean on the locals of this
  // coroutine. The pattern "tea" becomes '%tea%' and matches "Iced tea"; with no filter the empty
  // condition selects the cheaper whole-branch read.
  auto readRows = [branchId, filtered, pattern](SQLite::Database& db, qint64 user) {
    // The name filter binds the query as text.
    return filtered ? readProductRows(db, user, branchId, QStringLiteral(" AND p.name LIKE '%' || ? || '%'"), {},
                                      {pattern}, true)
                    : readProductRows(db, user, branchId, QString(), {}, {}, true);
  };
  // "searchProducts" is the top field of the document and "searchProductsInput" the name of its
  // input variable; both must follow the document if it changes.
  co_return co_await cachedRead<ProductModel>(kSearchProductsDocument, variables, QStringLiteral("searchProducts"),
                                              std::move(refresh), std::move(readRows), std::nullopt,
                                              QStringLiteral("searchProductsInput"));
}

// Lists the drafts of a branch, or looks for a single one when productId is given; getProductById
// uses the second form as its fallback.
QCoro::Task<QList<ProductModel>> ProductRepo::searchProductDrafts(qint64 branchId, std::optional<qint64> productId) {
  QJsonObject input{{QStringLiteral("perPage"), kPerPage}};
  if (productId) {
    input.insert(QStringLiteral("productId"), *productId);
  }
  const QJsonObject variables{{QStringLiteral("branchId"), branchId}, {QStringLiteral("input"), input}};
  // Nothing is mirrored from this answer. The reader below depends on the drafts that
  // searchProducts stored along with the other products, marked by is_draft.
  auto refresh = [](const QList<ProductModel>&) {};
  // Reads the product rows alone, so drafts taken from the mirror have their variants and images
  // unset, while those from the server carry both.
  auto readRows = [branchId, productId](SQLite::Database& db, qint64 user) {
    return productId ? readProductRows(db, user, branchId, QStringLiteral(" AND p.is_draft = 1 AND p.id = ?"),
                                       {*productId}, {}, false)
                     : readProductRows(db, user, branchId, QStringLiteral(" AND p.is_draft = 1"), {}, {}, false);
  };
  co_return co_await cachedRead<ProductModel>(kSearchProductDraftsDocument, variables,
                                              QStringLiteral("searchProductDrafts"), std::move(refresh),
                                              std::move(readRows), std::nullopt, QStringLiteral("input"));
}

// Asks the server for the product first, then looks among the branch's drafts, and throws when
// neither has it. The result is not written to the mirror.
QCoro::Task<ProductModel> ProductRepo::getProductById(qint64 productId, std::optional<qint64> branchId) {
  // Taken before the first co_await, so that after it the guard can tell whether the repository
  // was closed in the meantime.
  const AwaitGuard guard = m_awaits.guard();
  std::optional<ProductModel> found;
  const QJsonObject variables{{QStringLiteral("productId"), productId}};
  try {
    const std::optional<QJsonObject> data = co_await graphql().query(kProductDocument, variables);
    // An answer without a product is no error: `found` stays empty and the search goes on among
    // the drafts, just as after an exception.
    if (data && data->value(QStringLiteral("product")).isObject()) {
      found = ProductModel::fromJson(data->value(QStringLiteral("product")).toObject());
    }
  } catch (const std::exception& error) {
    // The drafts may hold it (a product not yet published).
    qCInfo(lcGraphQL).noquote() << "product" << productId
                                << "could not be read from the server:" << ErrorHandler::forLog(error);
    found.reset();
  }
  if (found) {
    co_return *found;
  }
  // A repository closed meanwhile asks nothing more: the product is not found.
  if (branchId && guard) {
    // The fallback stands after the try block because C++ does not allow co_await inside a catch
    // handler. Errors of this second read are not caught and reach the caller.
    const QList<ProductModel> drafts = co_await searchProductDrafts(*branchId, productId);
    if (!drafts.isEmpty()) {
      co_return drafts.first();
    }
  }
  // Also the end for a call without a branchId, as drafts can be searched only within a branch.
  throw AppException(kProductNotFound);
}

QCoro::Task<QList<ProductTypeModel>> ProductRepo::searchProductTypes(qint64 branchId) {
  const QJsonObject variables{{QStringLiteral("input"), QJsonObject{{QStringLiteral("branchId"), branchId}}}};
  // The refresh gets the branch id because the rows are stored under it as their scope. It runs
  // detached, so a slow write does not hold up the answer.
  auto refresh = [this, branchId](const QList<ProductTypeModel>& types) {
    detach(syncProductTypes(branchId, types), QStringLiteral("product type mirror"));
  };
  // The scope is the branch id as text and must be formed as in syncProductTypes: branch 12 is
  // written and read as "12".
  auto readRows = [branchId](SQLite::Database& db, qint64 user) {
    QList<ProductTypeModel> types;
    for (const ProductTypeCache& row : db::selectRows<ProductTypeCache>(
             db, QStringLiteral("SELECT * FROM product_types WHERE user_id = ? AND scope = ?"), {user},
             {QString::number(branchId)})) {
      types.append(row.toDomain());
    }
    return types;
  };
  // The table and scope given here are the same pair that syncProductTypes passes to
  // replaceForUser, so reading and writing speak of one set of rows.
  co_return co_await cachedRead<ProductTypeModel>(
      kSearchProductTypesDocument, variables, QStringLiteral("searchProductTypes"), std::move(refresh),
      std::move(readRows), Scope(qMakePair(QStringLiteral("product_types"), QString::number(branchId))));
}

// Works like searchProductTypes, with the department_types table and the branch id as scope.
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

// Gets the order types in one or two requests. A nullopt tells getPublicOrderTypes to use the
// mirror; an empty list is a valid answer and is passed on as such.
QCoro::Task<std::optional<QList<OrderTypeModel>>> ProductRepo::fetchOrderTypes(std::optional<qint64> branchTypeId) {
  const QJsonObject variables{
      {QStringLiteral("branchTypeId"), branchTypeId ? QJsonValue(*branchTypeId) : QJsonValue(QJsonValue::Null)}};
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QList<OrderTypeModel>> list =
      co_await fetchList<OrderTypeModel>(kPublicOrderTypesDocument, variables, QStringLiteral("getPublicOrderTypes"));
  if (!guard) {
    co_return std::nullopt;  // the repository was closed meanwhile
  }
  // The name is compared in lower case, so "Default" counts too. Only the first entry decides, and
  // testing for an empty list beforehand is what makes first() allowed.
  if (!list || list->isEmpty() || list->first().name.toLower() != QLatin1String("default")) {
    co_return list;
  }
  // A first type named "default" stands for one full order type, fetched by its id.
  try {
    // If the list starts with {id: 7, name: "Default"}, order type 7 is fetched and returned as
    // the only entry; the rest of the list is dropped.
    const QJsonObject variables{{QStringLiteral("id"), list->first().id}};
    const std::optional<QJsonObject> data = co_await graphql().query(kOrderTypeByIdDocument, variables);
    if (data && data->value(QStringLiteral("getOrderTypeById")).isObject()) {
      co_return QList<OrderTypeModel>{
          OrderTypeModel::fromJson(data->value(QStringLiteral("getOrderTypeById")).toObject())};
    }
  } catch (const std::exception&) {
    // The placeholder list is not returned after a failure: the caller would write it to the
    // mirror over the full order type stored there earlier.
    co_return std::nullopt;
  }
  // The server answered but gave no object for that id, so the list stands as first received.
  co_return list;
}

// Does by hand what the other lists leave to cachedRead, because its fetch may take two requests.
// Online it returns and mirrors the fetched list; offline or after a failed fetch it reads the
// mirror.
QCoro::Task<QList<OrderTypeModel>> ProductRepo::getPublicOrderTypes(std::optional<qint64> branchTypeId) {
  const Scope scope = qMakePair(QStringLiteral("order_types"), scopeOf(branchTypeId));
  // Holds its own copy of the scope text, the same text that syncOrderTypes writes through
  // scopeOf.
  auto reader = [held = scope->second](SQLite::Database& db, qint64 user) {
    QList<OrderTypeModel> types;
    for (const OrderTypeCache& row : db::selectRows<OrderTypeCache>(
             db, QStringLiteral("SELECT * FROM order_types WHERE user_id = ? AND scope = ?"), {user}, {held})) {
      types.append(row.toDomain());
    }
    return types;
  };
  const AwaitGuard guard = m_awaits.guard();
  const bool online = co_await isOnline();
  // A repository closed during the check starts neither a fetch nor a read and gives an empty
  // list.
  if (!guard) {
    co_return QList<OrderTypeModel>();
  }
  if (online) {
    std::optional<QList<OrderTypeModel>> list = co_await fetchOrderTypes(branchTypeId);
    // The guard is asked again after the second wait. A list that did arrive is still returned,
    // but no write is started for it.
    if (!guard) {
      co_return list.value_or(QList<OrderTypeModel>());
    }
    if (list) {
      // syncOrderTypes takes its list by value, so the copy is made in this call, before the next
      // line moves the list out. The two lines must keep this order.
      detach(syncOrderTypes(branchTypeId, *list), QStringLiteral("order type mirror"));
      co_return std::move(*list);
    }
  }
  co_return co_await readCached<OrderTypeModel>(std::move(reader), scope);
}

// ---- mirror refreshes -----------------------------------------------------------------------------

QCoro::Task<> ProductRepo::syncProducts(qint64 branchId, QList<ProductModel> products) {
  // Writes a branch's full product list into the mirror. The lambda owns the list, so it does not
  // depend on the caller's copy. Products that shouldUpdate turns down keep their row and all
  // their children untouched.
  auto writeRows = [branchId, products = std::move(products)](SQLite::Database& db, qint64 user) {
    // Stored update times by product id. A product without a date is present with nullopt, which
    // differs from a product that is not there at all.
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
    // Comes before the upserts and gets just this branch's cached ids, so products the user has in
    // other branches are not compared with the list.
    dropUnlisted(db, QStringLiteral("products"), user, cached, products);
    // The statements are prepared once here and bound anew for each row, instead of being parsed
    // for thousands of rows.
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

    // Addresses of the pictures written in this run, returned to refreshMirror; products that were
    // skipped add none.
    QList<ImageRefresh> images;
    for (const ProductModel& product : products) {
      const auto row = cached.constFind(product.id);
      const bool exists = row != cached.cend();
      // The cached date is passed only when the product is stored, and the last argument tells a
      // stored product without a date from a new one.
      if (!SyncService::shouldUpdate(product.updatedAt, exists ? row.value() : std::nullopt, exists)) {
        continue;
      }
      // Rows that hang off this id exist only when the user's products row holds it (the keys cascade).
      bool hadRow = exists;
      // `cached` covers this branch only. The same id may be stored under another branch, with
      // children that have to be cleared, so the table itself is asked.
      if (!hadRow) {
        bindAll(anyRow, {product.id, user});
        hadRow = anyRow.executeStep();
      }
      // The parent row is written before its children, which refer to it. A product without a
      // branch id gets the branch that was asked for, and one without a draft flag is stored as
      // published.
      bindAll(upsertProduct, {product.id, nullableInt(product.baseProductId), product.branchId.value_or(branchId),
                              nullableText(product.name), nullableText(product.description),
                              nullableInt(product.productTypeId), nullableInt(product.effectiveCategoryId()),
                              nullableInt(product.departmentTypeId), db::nullableBool(product.isDraft.value_or(false)),
                              nullableText(product.createdAt), nullableText(product.updatedAt), user});
      // An upsert changes the row in place. A replace would delete the old row first, and the
      // cascading keys would take its children along, even those this answer does not mention.
      upsertProduct.exec();
      // An absent list means the answer said nothing about pictures, so the stored ones stay; a
      // present but empty list clears them.
      if (product.images) {
        // A new product has no children to remove, so the delete is skipped; on a first fill that
        // spares one statement for each product and list.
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
      // The same rule as for pictures: an absent list keeps the stored variants, a present one
      // replaces them all.
      if (product.variants) {
        if (hadRow) {
          bindAll(removeVariants, {product.id, user});
          removeVariants.exec();
        }
        for (const VariantModel& variant : *product.variants) {
          // The link is product.id, the product the variant came in, and not the variant's own
          // productId field, which may be empty.
          bindAll(insertVariant, {variant.id, product.id, nullableInt(variant.baseVariantId), variant.name,
                                  nullableInt(variant.productDietTypeId), nullableInt(variant.version), user});
          insertVariant.exec();
          // A variant that came without a price list is stored, but no lines are written for it.
          if (!variant.pricings) {
            continue;
          }
          if (hadRow) {
            bindAll(removePricings, {variant.id, user});
            removePricings.exec();
          }
          for (const PricingModel& pricing : *variant.pricings) {
            // The lines hang on variant.id in the same way. The price is rounded on its way in, so
            // the mirror holds two decimals whatever the server sent.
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
  // The key carries the branch, so the mirror of one branch is told apart from that of another.
  co_await refreshMirror(productsKey(branchId), std::move(writeRows));
}

QCoro::Task<> ProductRepo::syncProductTypes(qint64 branchId, QList<ProductTypeModel> types) {
  // The scope in the rows and the scope given to replaceForUser below must be the same text, or
  // the new rows would not belong to the set being replaced.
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

// Stores the department types under the branch id as scope, in the same way as syncProductTypes.
QCoro::Task<> ProductRepo::syncDepartmentTypes(qint64 branchId, QList<DepartmentTypeModel> types) {
  auto writeRows = [types = std::move(types), scope = QString::number(branchId)](SQLite::Database& db, qint64 user) {
    SQLite::Statement insert(
        db, db::replaceStatement(QStringLiteral("department_types"),
                                 {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("short_name"),
                                  QStringLiteral("user_id"), QStringLiteral("scope")})
                .toStdString());
    for (const DepartmentTypeModel& type : types) {
      // The values follow the column list of the statement above, with user and scope last.
      bindAll(insert, {type.id, type.name, type.shortName, user, scope});
      insert.exec();
    }
  };
  co_await replaceForUser(QStringLiteral("department_types"), QString::number(branchId), std::move(writeRows));
}

// The list is stored under its branch type, or under "none" when there is none, so the general
// list and that of a branch type live side by side.
QCoro::Task<> ProductRepo::syncOrderTypes(std::optional<qint64> branchTypeId, QList<OrderTypeModel> types) {
  auto writeRows = [types = std::move(types), scope = scopeOf(branchTypeId)](SQLite::Database& db, qint64 user) {
    SQLite::Statement insert(
        db, db::replaceStatement(QStringLiteral("order_types"),
                                 {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("updated_at"),
                                  QStringLiteral("user_id"), QStringLiteral("scope")})
                .toStdString());
    for (const OrderTypeModel& type : types) {
      // updated_at is filled when the entry came from the request by id; the plain list does not
      // carry it.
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

// Returns the new draft's id, or 0 when the answer names none.
QCoro::Task<qint64> ProductRepo::createProductDraft(qint64 branchId, qint64 productTypeId) {
  const QJsonObject variables{{QStringLiteral("branchId"), branchId}, {QStringLiteral("productTypeId"), productTypeId}};
  co_return co_await mutateForId(kCreateProductDraftDocument, variables, QStringLiteral("createProductDraft"), 0);
}

// Reads the draft's id out of an error text: "Draft exists with id 57." gives 57. Without the word
// "exists" the message is about some other failure and gives nullopt.
std::optional<qint64> ProductRepo::existingDraftId(const QString& message) {
  if (!message.contains(QLatin1String("exists"))) {
    return std::nullopt;
  }
  const qsizetype at = message.indexOf(QLatin1String("id "));
  if (at < 0) {
    return std::nullopt;
  }
  QString digits;
  // Starts three characters on, past "id ", and stops at the first character that is not an ASCII
  // digit, so a full stop after the number does no harm.
  for (qsizetype i = at + 3;
       i < message.size() && message.at(i) >= QLatin1Char('0') && message.at(i) <= QLatin1Char('9'); ++i) {
    digits.append(message.at(i));
  }
  // The conversion fails for an empty string, when no digit follows, and for a number too large
  // for qint64; both give nullopt.
  bool ok = false;
  const qint64 id = digits.toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

QCoro::Task<qint64> ProductRepo::createProductNewDraft(qint64 productId) {
  // Keeps the exception itself, so that an error which names no draft is thrown on with its own
  // type and text.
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
  // Success has returned already, so this line is reached only after the catch block has filled
  // `failure`.
  std::rethrow_exception(failure);
}

QCoro::Task<qint64> ProductRepo::updateProductDraft(qint64 draftId, QJsonObject input) {
  // "isFinalizing" is the editor's control key, not a field of the server's draft input.
  input.remove(QStringLiteral("isFinalizing"));
  input = withRoundedPrices(std::move(input));
  const QJsonObject variables{{QStringLiteral("updateProductDraftId"), draftId}, {QStringLiteral("input"), input}};
  // The draft's own id is the fallback, because an update that succeeded still concerns the same
  // draft when the answer names no id.
  co_return co_await mutateForId(kUpdateProductDraftDocument, variables, QStringLiteral("updateProductDraft"), draftId);
}

QCoro::Task<qint64> ProductRepo::completeProductDraft(qint64 draftId, std::optional<qint64> departmentTypeId,
                                                      QJsonObject input) {
  input = withRoundedPrices(std::move(input));
  // A missing department type is sent as an explicit null, so the variable is present in the
  // request either way.
  const QJsonObject variables{{QStringLiteral("completeProductDraftId"), draftId},
                              {QStringLiteral("departmentTypeId"),
                               departmentTypeId ? QJsonValue(*departmentTypeId) : QJsonValue(QJsonValue::Null)},
                              {QStringLiteral("input"), input}};
  co_return co_await mutateForId(kCompleteProductDraftDocument, variables, QStringLiteral("completeProductDraft"),
                                 draftId);
}

// True means that the mutation came back without an exception; the message in the answer is not
// read. The product's row stays in the mirror until a refresh of its branch.
QCoro::Task<bool> ProductRepo::deleteProduct(qint64 productId) {
  const QJsonObject variables{{QStringLiteral("id"), productId}};
  co_await graphql().mutate(kDeleteProductDocument, variables);
  co_return true;
}

// Returns true under the same terms as deleteProduct.
QCoro::Task<bool> ProductRepo::deleteProductDraft(qint64 draftId) {
  const QJsonObject variables{{QStringLiteral("deleteProductDraftId"), draftId}};
  co_await graphql().mutate(kDeleteProductDraftDocument, variables);
  co_return true;
}

// Removes the variant on the server; the mirror still shows it until its product is written again
// by syncProducts.
QCoro::Task<bool> ProductRepo::deleteVariant(qint64 variantId) {
  const QJsonObject variables{{QStringLiteral("id"), variantId}};
  co_await graphql().mutate(kDeleteVariantDocument, variables);
  co_return true;
}

// The stored price line likewise stays until syncProducts rewrites its variant.
QCoro::Task<bool> ProductRepo::deletePricing(qint64 pricingId) {
  const QJsonObject variables{{QStringLiteral("id"), pricingId}};
  co_await graphql().mutate(kDeletePricingDocument, variables);
  co_return true;
}

QCoro::Task<qint64> ProductRepo::uploadProductImage(QString filePath, bool isPrimary, qint64 productId) {
  // The media type is made from what follows the last dot of the path: "photo.png" gives
  // "image/png".
  const QString type = QStringLiteral("image/") + filePath.mid(filePath.lastIndexOf(QLatin1Char('.')) + 1);
  // `file` is null on purpose: in a GraphQL multipart upload the variable holds null and the file
  // travels as a separate part. The path "variables.input.file" in the call below points to this
  // place, so the two must change together.
  const QJsonObject variables{{QStringLiteral("input"), QJsonObject{{QStringLiteral("file"), QJsonValue::Null},
                                                                    {QStringLiteral("productId"), productId},
                                                                    {QStringLiteral("isPrimary"), isPrimary}}}};
  co_await graphql().uploadMultipart(filePath, type, kCreateImageDocument, QStringLiteral("product-service/"),
                                     QStringLiteral("variables.input.file"), variables);
  // The result is a fixed 0, not the id of the new picture; a failure shows itself as an
  // exception.
  co_return 0;
}

// Takes the picture's id, not the product's. The stored picture row is left for the next
// syncProducts.
QCoro::Task<bool> ProductRepo::deleteProductImage(qint64 imageId) {
  const QJsonObject variables{{QStringLiteral("id"), imageId}};
  co_await graphql().mutate(kDeleteImageDocument, variables);
  co_return true;
}

}  // namespace velto
