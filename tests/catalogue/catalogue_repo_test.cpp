#include "blocs/category_bloc/category_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "core/utils/app_exception.h"
#include "repositories/category_repo/category_repo.h"
#include "repositories/collection_repo/collection_repo.h"
#include "repositories/product_repo/product_repo.h"
#include "repositories/property_repo/property_repo.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/catalogue_fixture.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Database.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace velto;
using test::await;
using test::waitUntil;

namespace {

QString price(const std::optional<double>& value) {
  return value ? QString::number(*value, 'f', 2) : QStringLiteral("-");
}

// What a product list says about products, variants, price lines and pictures, whatever order the
// server or the store gave them in.
QStringList describe(QList<ProductModel> products) {
  std::sort(products.begin(), products.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  QStringList lines;
  for (const ProductModel& product : products) {
    QStringList parts{QString::number(product.id), product.name.value_or(QString())};
    QList<VariantModel> variants = product.variants.value_or(QList<VariantModel>());
    std::sort(variants.begin(), variants.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    for (const VariantModel& variant : variants) {
      parts << QStringLiteral("v%1 %2").arg(variant.id).arg(variant.name);
      QList<PricingModel> pricings = variant.pricings.value_or(QList<PricingModel>());
      std::sort(pricings.begin(), pricings.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
      for (const PricingModel& pricing : pricings) {
        parts << QStringLiteral("p%1 %2 %3 %4")
                     .arg(pricing.id)
                     .arg(pricing.name.value_or(QString()), pricing.currency.value_or(QString()), price(pricing.price));
      }
    }
    for (const ProductImageModel& image : product.images.value_or(QList<ProductImageModel>())) {
      parts << QStringLiteral("i%1 %2").arg(image.id).arg(image.imageUrl.value_or(QString()));
    }
    lines << parts.join(QLatin1Char('|'));
  }
  return lines;
}

template <typename T>
QList<qint64> idsOf(const QList<T>& list) {
  QList<qint64> ids;
  for (const T& item : list) {
    ids << item.id;
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

class CatalogueRepoTest : public QObject {
  Q_OBJECT

 private:
  test::BackendLauncher m_backend;
  std::unique_ptr<test::CatalogueTerminal> m_terminal;

  test::CatalogueTerminal& terminal() { return *m_terminal; }

 private slots:
  void initTestCase() {
    VELTO_REQUIRE_BACKEND();
    QVERIFY2(m_backend.start(), qPrintable(m_backend.errorString()));
    m_backend.applyToEnvironment();
  }

  void init() {
    if (!m_backend.isRunning()) {
      QVERIFY2(m_backend.restart(), qPrintable(m_backend.errorString()));
    }
    m_backend.reset();
    m_terminal = std::make_unique<test::CatalogueTerminal>();
    terminal().signIn();
  }

  void cleanup() { m_terminal.reset(); }

  void cleanupTestCase() { test::BackendLauncher::clearEnvironment(); }

  // The tables have no branch column: each branch's tables stay in the store under what they were
  // fetched for, so another branch's refresh (also one still running when the read is queued)
  // takes none of them, and a refresh removes only its own branch's tables that are gone.
  void everyBranchKeepsItsTablesOffline() {
    PropertyRepo tables(terminal().services());
    QCOMPARE(await(tables.fetchTables(1)).size(), 12);
    QVERIFY(terminal().settle(PropertyRepo::propertiesKey(1)));
    terminal().setNetwork(false);
    QCOMPARE(await(tables.fetchTables(1)).size(), 12);

    const QList<PropertyModel> counter{
        PropertyModel{9001, QStringLiteral("Mart Counter"), 1, 2, std::nullopt, std::nullopt, std::nullopt}};
    const auto refill = test::start(tables.syncTables(2, counter));
    QCOMPARE(await(tables.fetchTables(1)).size(), 12);  // queued behind the other branch's refresh
    QVERIFY(waitUntil([&] { return refill->done; }));
    QCOMPARE(await(tables.fetchTables(1)).size(), 12);
    QCOMPARE(await(tables.fetchTables(2)), counter);

    // Branch 1 loses a table on the server: its refresh removes it there and leaves branch 2 alone.
    QList<PropertyModel> fewer = await(tables.fetchTables(1));
    const PropertyModel gone = fewer.takeFirst();
    await(tables.syncTables(1, fewer));
    const QList<PropertyModel> left = await(tables.fetchTables(1));
    QCOMPARE(left.size(), 11);
    QVERIFY(std::none_of(left.cbegin(), left.cend(), [&](const auto& t) { return t.id == gone.id; }));
    QCOMPARE(await(tables.fetchTables(2)), counter);
  }

  // Tables stored before the store knew their branch (the branch then lived in a preference) are
  // read offline for that branch, and for no other; the preference goes once they carry it.
  void tablesStoredWithoutTheirBranchKeepIt() {
    const qint64 user = await(terminal().storage->getUserId()).value_or(0);
    await(terminal().database->run([user](SQLite::Database& db) {
      SQLite::Statement insert(db,
                               "INSERT INTO properties (id, name, branch_property_type_id, capacity, user_id) "
                               "VALUES (77, 'Old Booth', 1, 4, ?)");
      insert.bind(1, static_cast<int64_t>(user));
      insert.exec();
    }));
    const QString key = CatalogueCache::scopeKey(QStringLiteral("properties"), user);
    terminal().storage->preferences().setString(key, QStringLiteral("1"));
    terminal().setNetwork(false);
    PropertyRepo tables(terminal().services());
    QVERIFY(await(tables.fetchTables(2)).isEmpty());
    const QList<PropertyModel> kept = await(tables.fetchTables(1));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().name, QStringLiteral("Old Booth"));
    QVERIFY(!terminal().storage->preferences().getString(key));
    QCOMPARE(await(tables.fetchTables(1)).size(), 1);
  }

  // Two users of one terminal refresh the same branch: offline, each still reads the whole
  // catalogue (products with every variant, price line and picture, menus, order types, tables).
  void everyUserKeepsTheirOfflineCatalogue() {
    struct Seen {
      QStringList products;
      QList<qint64> menus;
      QList<qint64> orderTypes;
      QList<qint64> tables;
    };
    QMap<qint64, Seen> online;
    for (const QString& email : {QStringLiteral("owner@velto.test"), QStringLiteral("manager@velto.test")}) {
      terminal().storage->preferences().remove(StorageService::kUserId);
      terminal().signIn(email);
      const qint64 user = await(terminal().storage->getUserId()).value_or(0);
      ProductRepo products(terminal().services());
      PropertyRepo tables(terminal().services());
      Seen seen{describe(await(products.searchProducts(1))), idsOf(await(products.searchProductTypes(1))),
                idsOf(await(products.getPublicOrderTypes(1))), idsOf(await(tables.fetchTables(1)))};
      QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
      QVERIFY(terminal().settle(PropertyRepo::propertiesKey(1)));
      terminal().flush();
      QCOMPARE(seen.products.size(), 40);
      QVERIFY(!seen.menus.isEmpty());
      QVERIFY(!seen.orderTypes.isEmpty());
      QCOMPARE(seen.tables.size(), 12);
      online.insert(user, seen);
    }
    QCOMPARE(online.size(), 2);

    terminal().setNetwork(false);
    for (auto it = online.cbegin(); it != online.cend(); ++it) {
      await(terminal().storage->saveUserId(it.key()));
      ProductRepo products(terminal().services());
      PropertyRepo tables(terminal().services());
      QCOMPARE(describe(await(products.searchProducts(1))), it->products);
      QCOMPARE(idsOf(await(products.searchProductTypes(1))), it->menus);
      QCOMPARE(idsOf(await(products.getPublicOrderTypes(1))), it->orderTypes);
      QCOMPARE(idsOf(await(tables.fetchTables(1))), it->tables);
    }
  }

  // Online reads answer the server's lists and fill the mirror; offline the same reads answer the
  // same catalogue from the store, for the branch that asked only.
  void readsAnswerOfflineForTheirBranchOnly() {
    ProductRepo products(terminal().services());
    CategoryRepo categories(terminal().services());
    CollectionRepo collections(terminal().services());
    PropertyRepo tables(terminal().services());

    const QList<ProductModel> online = await(products.searchProducts(1));
    QCOMPARE(online.size(), 40);
    QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
    QCOMPARE(terminal().sync->state(ProductRepo::productsKey(1)), std::optional<SyncState>(SyncState::completed));
    const QList<CategoryModel> onlineCategories = await(categories.searchCategories(1));
    QCOMPARE(onlineCategories.size(), 8);
    const QList<PropertyModel> onlineTables = await(tables.fetchTables(1));
    QCOMPARE(onlineTables.size(), 12);
    const QList<CollectionModel> onlineCollections = await(collections.searchCollections(1));
    QCOMPARE(onlineCollections.size(), 3);
    const QList<ProductTypeModel> onlineMenus = await(products.searchProductTypes(1));
    const QList<DepartmentTypeModel> onlineDepartments = await(products.getDepartmentTypesByBranch(1));
    const QList<OrderTypeModel> onlineOrderTypes = await(products.getPublicOrderTypes(1));
    QCOMPARE(onlineDepartments.size(), 3);
    QCOMPARE(onlineOrderTypes.size(), 3);
    for (const QString& key :
         {CategoryRepo::categoriesKey(1), PropertyRepo::propertiesKey(1), CollectionRepo::collectionsKey(1)}) {
      QVERIFY(terminal().settle(key));
    }
    // The type tables are replaced behind the reads; wait until the last of them holds its rows.
    terminal().flush();
    QCOMPARE(await(terminal().database->run(
                 [](SQLite::Database& db) { return db.execAndGet("SELECT count(*) FROM order_types").getInt(); })),
             3);

    terminal().setNetwork(false);
    m_backend.clearJournal();
    const QList<ProductModel> offline = await(products.searchProducts(1));
    QCOMPARE(describe(offline), describe(online));
    // The store keeps what the list query does not select: the branch and the category id.
    for (const ProductModel& product : offline) {
      QCOMPARE(product.branchId, std::optional<qint64>(1));
      QVERIFY(product.categoryId);
    }
    // Newest first.
    QVERIFY(offline.first().createdAt > offline.last().createdAt);
    QCOMPARE(idsOf(await(categories.searchCategories(1))), idsOf(onlineCategories));
    QCOMPARE(await(tables.fetchTables(1)).size(), 12);
    QCOMPARE(idsOf(await(collections.searchCollections(1))), idsOf(onlineCollections));
    QCOMPARE(idsOf(await(products.searchProductTypes(1))), idsOf(onlineMenus));
    QCOMPARE(idsOf(await(products.getDepartmentTypesByBranch(1))), idsOf(onlineDepartments));
    QCOMPARE(idsOf(await(products.getPublicOrderTypes(1))), idsOf(onlineOrderTypes));
    // An offline search filters the branch's cached names.
    QCOMPARE(await(products.searchProducts(1, QStringLiteral("MOMO"))).size(), 5);
    // Another branch offline answers nothing, also from the tables that have no branch column.
    QVERIFY(await(products.searchProducts(2)).isEmpty());
    QVERIFY(await(categories.searchCategories(2)).isEmpty());
    QVERIFY(await(collections.searchCollections(2)).isEmpty());
    QVERIFY(await(tables.fetchTables(2)).isEmpty());
    QVERIFY(await(products.searchProductTypes(2)).isEmpty());
    QVERIFY(await(products.getDepartmentTypesByBranch(2)).isEmpty());
    QVERIFY(await(products.getPublicOrderTypes(2)).isEmpty());
    // Offline, nothing went to the server.
    for (const QJsonValue& entry : m_backend.journal(QString(), QStringLiteral("main"))) {
      QVERIFY2(entry.toObject().value(QStringLiteral("operationName")).toString().isEmpty(),
               qPrintable(entry.toObject().value(QStringLiteral("operationName")).toString()));
    }

    // With the stand-in stopped and the network reported up, the probe fails and the store answers.
    terminal().setNetwork(true);
    m_backend.stop();
    QCOMPARE(describe(await(products.searchProducts(1))), describe(online));
    QCOMPARE(await(tables.fetchTables(1)).size(), 12);
    terminal().flush();
  }

  // With both branches mirrored for one user, each branch's offline read holds its own products
  // with their own variants, price lines and pictures, none of the other branch's.
  void eachBranchReadsItsOwnProductsOffline() {
    ProductRepo products(terminal().services());
    QMap<qint64, QStringList> online;
    for (const qint64 branch : {1, 2}) {
      online[branch] = describe(await(products.searchProducts(branch)));
      QVERIFY(!online[branch].isEmpty());
      QVERIFY(terminal().settle(ProductRepo::productsKey(branch)));
    }
    terminal().setNetwork(false);
    for (const qint64 branch : {1, 2}) {
      QCOMPARE(describe(await(products.searchProducts(branch))), online[branch]);
    }
    terminal().flush();
  }

  // A branch with more products than one page holds: the read pages through all of them, the
  // mirror keeps them all, and offline they are all there.
  void largeBranchIsReadWhole() {
    const QJsonObject filled =
        m_backend.control("POST", QStringLiteral("/catalogue/fill"),
                          QJsonObject{{QStringLiteral("branchId"), 1}, {QStringLiteral("count"), 961}});
    QVERIFY2(!filled.contains(QStringLiteral("error")), qPrintable(QJsonDocument(filled).toJson()));
    ProductRepo products(terminal().services());
    const QList<ProductModel> online = await(products.searchProducts(1), std::chrono::seconds(60));
    QCOMPARE(online.size(), 1001);  // a full first page and one more
    const QList<qint64> ids = idsOf(online);
    QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), ids.size());
    // A thousand products with their variants take the mirror a while under the sanitizers.
    QVERIFY(
        waitUntil([&] { return !terminal().sync->isSyncing(ProductRepo::productsKey(1)); }, std::chrono::minutes(3)));
    QCOMPARE(terminal().sync->state(ProductRepo::productsKey(1)), std::optional<SyncState>(SyncState::completed));
    terminal().setNetwork(false);
    QCOMPARE(describe(await(products.searchProducts(1), std::chrono::seconds(60))), describe(online));
  }

  // A refresh of unchanged data writes nothing; a changed updatedAt rewrites that product alone.
  void refreshWritesOnlyWhatChanged() {
    ProductRepo products(terminal().services());
    const QList<ProductModel> first = await(products.searchProducts(1));
    QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
    const qint64 before = terminal().totalChanges();
    await(products.searchProducts(1));
    QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
    QCOMPARE(terminal().totalChanges() - before, 0);

    const QJsonObject patched =
        m_backend.control("PATCH", QStringLiteral("/records/products/5"),
                          QJsonObject{{QStringLiteral("name"), QStringLiteral("Mushroom Momo Special")},
                                      {QStringLiteral("updatedAt"), QStringLiteral("2026-03-01T10:00:00.000Z")}});
    QVERIFY2(!patched.contains(QStringLiteral("error")), qPrintable(QJsonDocument(patched).toJson()));
    // Another product's name changes without its updatedAt: the mirror keeps the old text.
    m_backend.control("PATCH", QStringLiteral("/records/products/6"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("Not rewritten")}});
    const qint64 beforeChange = terminal().totalChanges();
    const QList<ProductModel> second = await(products.searchProducts(1));
    QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
    const auto changed = std::find_if(second.cbegin(), second.cend(), [](const auto& p) { return p.id == 5; });
    QVERIFY(changed != second.cend());
    // One products row, its picture (delete + insert), its variants (delete + insert) and its price
    // lines (removed with their variants by the cascade, which total_changes() counts, and inserted).
    qint64 pricings = 0;
    for (const VariantModel& variant : *changed->variants) {
      pricings += variant.pricings->size();
    }
    const qint64 expected = 1 + 2 * changed->images->size() + 2 * changed->variants->size() + 2 * pricings;
    QCOMPARE(terminal().totalChanges() - beforeChange, expected);

    const auto names = await(terminal().database->run([](SQLite::Database& db) {
      QMap<qint64, QString> result;
      SQLite::Statement select(db, "SELECT id, name FROM products WHERE id IN (5, 6)");
      while (select.executeStep()) {
        result.insert(select.getColumn(0).getInt64(), QString::fromUtf8(select.getColumn(1).getText()));
      }
      return result;
    }));
    QCOMPARE(names.value(5), QStringLiteral("Mushroom Momo Special"));
    QCOMPARE(names.value(6), QStringLiteral("Dal Bhat Set"));
    Q_UNUSED(first);
    terminal().flush();
  }

  // The mirror keeps paisa, the category of the nested object, and the columns the store declares.
  void mirrorRowsKeepTheirValues() {
    ProductRepo products(terminal().services());
    await(products.searchProducts(1));
    QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
    const auto row = await(terminal().database->run([](SQLite::Database& db) {
      SQLite::Statement select(db,
                               "SELECT p.category_id, p.branch_id, vp.price FROM products p JOIN product_variants v ON "
                               "v.product_id = p.id JOIN variant_pricings vp ON vp.variant_id = v.id WHERE p.name = "
                               "'Chicken Momo' AND v.name = 'Steamed' AND vp.name = 'Takeaway'");
      select.executeStep();
      return std::make_tuple(select.getColumn(0).getInt64(), select.getColumn(1).getInt64(),
                             select.getColumn(2).getDouble());
    }));
    QCOMPARE(std::get<0>(row), 1);
    QCOMPARE(std::get<1>(row), 1);
    QCOMPARE(std::get<2>(row), 200.5);
    // Pictures are pre-cached as they are written.
    QVERIFY(waitUntil([&] { return terminal().images->objectCount() >= 40; }, std::chrono::seconds(20)));
    terminal().flush();
  }

  // A product removed on the server leaves the mirror with its variants, price lines and picture.
  void removedProductsLeaveTheMirror() {
    ProductRepo products(terminal().services());
    await(products.searchProducts(1));
    QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
    await(products.deleteProduct(3));
    await(products.searchProducts(1));
    QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
    const auto counts = await(terminal().database->run([](SQLite::Database& db) {
      return std::make_pair(db.execAndGet("SELECT count(*) FROM products WHERE id = 3").getInt(),
                            db.execAndGet("SELECT count(*) FROM product_variants WHERE product_id = 3").getInt());
    }));
    QCOMPARE(counts.first, 0);
    QCOMPARE(counts.second, 0);
    // A filtered read never touches the mirror.
    const qint64 before = terminal().totalChanges();
    QCOMPARE(await(products.searchProducts(1, QStringLiteral("momo"))).size(), 4);
    QCOMPARE(terminal().totalChanges(), before);
  }

  // Without a signed-in user the refresh fails with "No user id" and offline reads answer nothing.
  void noUserNoMirror() {
    ProductRepo products(terminal().services());
    terminal().storage->preferences().remove(StorageService::kUserId);
    QCOMPARE(await(products.searchProducts(1)).size(), 40);
    QVERIFY(terminal().settle(ProductRepo::productsKey(1)));
    QCOMPARE(terminal().sync->lastError(ProductRepo::productsKey(1)),
             std::optional<QString>(QStringLiteral("No user id")));
    terminal().setNetwork(false);
    QVERIFY(await(products.searchProducts(1)).isEmpty());
    terminal().flush();
  }

  // Draft writes: a second copy recovers the existing draft's id, the update drops the editor's
  // control key, and prices keep their paisa on the server.
  void draftWorkflowAgainstTheServer() {
    ProductRepo products(terminal().services());
    const qint64 draft = await(products.createProductNewDraft(1));
    QVERIFY(draft > 0);
    QCOMPARE(await(products.createProductNewDraft(1)), draft);
    m_backend.clearJournal();
    const QJsonObject input{
        {QStringLiteral("name"), QStringLiteral("Chicken Momo")},
        {QStringLiteral("isFinalizing"), false},
        {QStringLiteral("variants"),
         QJsonArray{QJsonObject{
             {QStringLiteral("name"), QStringLiteral("Steamed")},
             {QStringLiteral("pricings"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Dine in")},
                                                                 {QStringLiteral("currency"), QStringLiteral("NPR")},
                                                                 {QStringLiteral("price"), 185.756}}}}}}}};
    QCOMPARE(await(products.updateProductDraft(draft, input)), draft);
    const QJsonArray sent = m_backend.journal(QStringLiteral("UpdateProductDraft"));
    QCOMPARE(sent.size(), 1);
    const QJsonObject variables = sent.first().toObject().value(QStringLiteral("variables")).toObject();
    const QJsonObject sentInput = variables.value(QStringLiteral("input")).toObject();
    QVERIFY(!sentInput.contains(QStringLiteral("isFinalizing")));
    // The price goes with its paisa, rounded to two decimals.
    QCOMPARE(sentInput.value(QStringLiteral("variants"))[0][QStringLiteral("pricings")][0][QStringLiteral("price")]
                 .toDouble(),
             185.76);
    QCOMPARE(await(products.completeProductDraft(draft, 1, QJsonObject())), 1);
    const ProductModel live = await(products.getProductById(1));
    QCOMPARE(live.variants->first().pricings->first().price, std::optional<double>(185.76));
    // A product the server does not have, with a branch: the drafts are asked; without: not found.
    const qint64 fresh = await(products.createProductDraft(1, 1));
    QCOMPARE(await(products.getProductById(fresh, 1)).id, fresh);
    QVERIFY_THROWS_EXCEPTION(AppException, await(products.getProductById(fresh)));
  }

  // A first order type named "default" stands for that one type, read in full by its id.
  void defaultOrderTypeStandsForOne() {
    ProductRepo products(terminal().services());
    const QList<OrderTypeModel> mart = await(products.getPublicOrderTypes(2));
    QCOMPARE(mart.size(), 1);
    QCOMPARE(mart.first().name, QStringLiteral("Default"));
    QVERIFY(mart.first().createdAt);
    QCOMPARE(await(products.getPublicOrderTypes(std::nullopt)).size(), 5);
    terminal().flush();
  }

  // The repository is closed while it reads the order types (the answer names a "default" type,
  // which is read again by its id) and while it reads a product the server does not have (the
  // drafts would be asked next): nothing more is asked for, and neither read touches the closed
  // repository.
  void closedWhileReadsWait() {
    auto products = std::make_unique<ProductRepo>(terminal().services());
    const qint64 fresh = await(products->createProductDraft(1, 1));
    m_backend.clearJournal();
    m_backend.addFault(
        {{QStringLiteral("operation"), QStringLiteral("GetPublicOrderTypes")}, {QStringLiteral("hold"), true}});
    QCoro::Task<QList<OrderTypeModel>> types = products->getPublicOrderTypes(2);
    QVERIFY(waitUntil([&] { return !m_backend.journal(QStringLiteral("GetPublicOrderTypes")).isEmpty(); }));
    QCoro::Task<ProductModel> product = products->getProductById(fresh, 1);
    products.reset();
    QCOMPARE(m_backend.releaseHeld(), 1);
    QVERIFY(await(std::move(types)).isEmpty());
    QVERIFY_THROWS_EXCEPTION(AppException, await(std::move(product)));
    QCOMPARE(m_backend.journal(QStringLiteral("GetOrderTypeById")).size(), 0);
    QCOMPARE(m_backend.journal(QStringLiteral("SearchProductDrafts")).size(), 0);
    terminal().flush();
  }

  // The set-up data is read with its four requests out at once: the server holds every answer,
  // and all four still arrive before the first is released.
  void setupReadsGoOutTogether() {
    ProductRepo products(terminal().services());
    CategoryRepo categories(terminal().services());
    ProductSetupBloc setup(categories, products);
    m_backend.clearJournal();
    m_backend.addFault({{QStringLiteral("endpoint"), QStringLiteral("main")},
                        {QStringLiteral("hold"), true},
                        {QStringLiteral("always"), true}});
    setup.add(FetchSetupData{1, 1});
    const QStringList reads{QStringLiteral("GetDepartmentTypesByBranch"), QStringLiteral("SearchProductTypes"),
                            QStringLiteral("GetPublicOrderTypes"), QStringLiteral("SearchCategories")};
    const auto arrived = [&] {
      QStringList seen;
      for (const QString& operation : reads) {
        if (!m_backend.journal(operation).isEmpty()) {
          seen << operation;
        }
      }
      return seen;
    };
    const bool together = waitUntil([&] { return arrived() == reads; }, std::chrono::seconds(5));
    m_backend.clearFaults();
    QVERIFY2(together, qPrintable(QStringLiteral("arrived while held: ") + arrived().join(QStringLiteral(", "))));
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductSetupLoaded>(setup.state()); }));
    const auto& loaded = std::get<ProductSetupLoaded>(setup.state());
    QCOMPARE(loaded.departmentTypes.size(), 3);
    QCOMPARE(loaded.categories.size(), 8);
    QVERIFY(terminal().settle(CategoryRepo::categoriesKey(1)));
    terminal().flush();
  }

  // The list holders over the real repositories: loading, the list, and a refresh that keeps it.
  void stateHoldersLoadTheCatalogue() {
    ProductRepo products(terminal().services());
    CategoryRepo categories(terminal().services());
    PropertyRepo tables(terminal().services());
    ProductBloc productBloc(products);
    productBloc.add(FetchProducts{1, std::nullopt});
    QVERIFY(std::holds_alternative<ProductLoading>(productBloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductLoaded>(productBloc.state()); }));
    QCOMPARE(std::get<ProductLoaded>(productBloc.state()).products.size(), 40);
    productBloc.add(FetchProducts{1, std::nullopt});
    QVERIFY(std::get<ProductLoaded>(productBloc.state()).isRefreshing);
    QVERIFY(waitUntil([&] { return !std::get<ProductLoaded>(productBloc.state()).isRefreshing; }));
    productBloc.clearLastBranchId();
    productBloc.add(FetchProducts{1, std::nullopt});
    QVERIFY(std::holds_alternative<ProductLoading>(productBloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductLoaded>(productBloc.state()); }));

    ProductSetupBloc setup(categories, products);
    setup.add(FetchSetupData{1, 1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProductSetupLoaded>(setup.state()); }));
    const auto& loaded = std::get<ProductSetupLoaded>(setup.state());
    QCOMPARE(loaded.departmentTypes.size(), 3);
    QCOMPARE(loaded.productTypes.size(), 3);
    QCOMPARE(loaded.orderTypes.size(), 3);
    QCOMPARE(loaded.categories.size(), 8);
    QCOMPARE(
        maybeWhen<int>(
            setup.state(),
            [](const auto&, const auto&, const auto& orderTypes, const auto&, bool) { return int(orderTypes.size()); },
            [] { return -1; }),
        3);

    CategoryBloc categoryBloc(categories);
    categoryBloc.add(FetchCategories{1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<CategoryLoaded>(categoryBloc.state()); }));
    categoryBloc.add(SearchCategories{QStringLiteral("DRINK")});
    QCOMPARE(std::get<CategoryLoaded>(categoryBloc.state()).categories.size(), 2);
    QCOMPARE(std::get<CategoryLoaded>(categoryBloc.state()).allCategories.size(), 8);

    PropertyBloc propertyBloc(tables);
    propertyBloc.add(FetchProperties{1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<PropertyLoaded>(propertyBloc.state()); }));
    propertyBloc.add(CreateProperty{QJsonObject{{QStringLiteral("name"), QStringLiteral("Patio 1")},
                                                {QStringLiteral("capacity"), 4},
                                                {QStringLiteral("branchId"), 1},
                                                {QStringLiteral("propertyTypeId"), 1}}});
    QVERIFY(waitUntil([&] {
      const auto* s = std::get_if<PropertyLoaded>(&propertyBloc.state());
      return s && !s->isRefreshing && s->properties.size() == 13;
    }));
    // Wait for the refreshes these loads started before the repositories go.
    for (const QString& key :
         {ProductRepo::productsKey(1), CategoryRepo::categoriesKey(1), PropertyRepo::propertiesKey(1)}) {
      QVERIFY(terminal().settle(key));
    }
    terminal().flush();
  }
};

VELTO_TEST_CLASS(CatalogueRepoTest);

#include "catalogue_repo_test.moc"
