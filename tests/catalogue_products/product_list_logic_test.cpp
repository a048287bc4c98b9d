// What the product screens compute from records alone: the list's local filter and its price-line
// rows, the variant entries the editor sends, a variant's diet tag and the diet label of details.
#include "screens/edit_product/edit_product_screen.h"
#include "screens/edit_product/widgets/variant_card.h"
#include "screens/product_details/product_details_screen.h"
#include "screens/product_screen/catalogue_ui.h"
#include "screens/product_screen/product_screen.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;

namespace {

PricingModel line(qint64 id, std::optional<QString> name, std::optional<double> price) {
  PricingModel p;
  p.id = id;
  p.name = std::move(name);
  p.price = price;
  p.currency = QStringLiteral("NPR");
  return p;
}

VariantModel variant(qint64 id, const QString& name, QList<PricingModel> lines, std::optional<qint64> diet = {}) {
  VariantModel v;
  v.id = id;
  v.name = name;
  v.pricings = std::move(lines);
  v.productDietTypeId = diet;
  return v;
}

ProductModel product(qint64 id, const QString& name, qint64 type, qint64 category, QList<VariantModel> variants) {
  ProductModel p;
  p.id = id;
  p.name = name;
  p.productTypeId = type;
  p.categoryId = category;
  p.variants = std::move(variants);
  return p;
}

QList<ProductModel> catalogue() {
  ProductModel noVariants = product(4, QStringLiteral("Momo Box"), 1, 1, {});
  noVariants.variants.reset();
  return {
      product(1, QStringLiteral("Chicken Momo"), 1, 1,
              {variant(11, QStringLiteral("Steamed"),
                       {line(101, QStringLiteral("Full"), 180), line(102, QStringLiteral("Half"), 120.6)}),
               variant(12, QStringLiteral("Fried"), {line(103, std::nullopt, 99.5)})}),
      product(2, QStringLiteral("Cola"), 2, 3,
              {variant(21, QStringLiteral("Can"), {line(201, QStringLiteral("Bottle"), 90)})}),
      product(3, QStringLiteral("Latte"), 2, 3, {variant(31, QStringLiteral("Large"), {})}),
      noVariants,
  };
}

QList<qint64> ids(const QList<ProductModel>& products) {
  QList<qint64> out;
  for (const ProductModel& p : products) {
    out << p.id;
  }
  return out;
}

}  // namespace

class ProductListLogicTest : public QObject {
  Q_OBJECT

 private slots:
  void localFilter_data() {
    QTest::addColumn<QList<qint64>>("types");
    QTest::addColumn<QList<qint64>>("categories");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<qint64>>("kept");
    QTest::newRow("nothing chosen") << QList<qint64>{} << QList<qint64>{} << QString() << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("a menu") << QList<qint64>{2} << QList<qint64>{} << QString() << QList<qint64>{2, 3};
    QTest::newRow("a category") << QList<qint64>{} << QList<qint64>{1} << QString() << QList<qint64>{1, 4};
    QTest::newRow("menu and category") << QList<qint64>{1} << QList<qint64>{3} << QString() << QList<qint64>{};
    QTest::newRow("words in any case, any order")
        << QList<qint64>{} << QList<qint64>{} << QStringLiteral("  FRIED   chicken ") << QList<qint64>{1};
    QTest::newRow("a variant's name") << QList<qint64>{} << QList<qint64>{} << QStringLiteral("can")
                                      << QList<qint64>{2};
    QTest::newRow("a price line's name alone does not keep")
        << QList<qint64>{} << QList<qint64>{} << QStringLiteral("bottle") << QList<qint64>{};
  }
  void localFilter() {
    QFETCH(QList<qint64>, types);
    QFETCH(QList<qint64>, categories);
    QFETCH(QString, search);
    QFETCH(QList<qint64>, kept);
    QCOMPARE(ids(ProductScreen::filterProducts(catalogue(), types, categories, search)), kept);
  }

  // One row per price line whose product, variant or line holds every word; a pricing without a
  // name gives an empty name and a product or variant without lines gives no row.
  void priceLineRows() {
    const QList<FlatVariantItem> all = ProductScreen::flatItems(catalogue(), QStringLiteral("momo"));
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[2].variantName, QStringLiteral("Fried"));
    QCOMPARE(all[2].pricingName, QString());
    QCOMPARE(all[2].price, 99.5);
    const QList<FlatVariantItem> half = ProductScreen::flatItems(catalogue(), QStringLiteral("momo half"));
    QCOMPARE(half.size(), 1);
    QCOMPARE(half[0].pricingName, QStringLiteral("Half"));
    QVERIFY(ProductScreen::flatItems(catalogue(), QStringLiteral("latte")).isEmpty());
    QCOMPARE(catalogue_ui::wholePrice(120.6), QStringLiteral("121"));
    QCOMPARE(catalogue_ui::wholePrice(99.5), QStringLiteral("100"));
  }

  // The editor sends paisa as they are, keeps ids of what is on the server and leaves out the rest.
  void variantEntriesKeepPaisaAndServerIds() {
    const QList<VariantModel> variants = {
        variant(0, QStringLiteral("Plate"),
                {line(0, QStringLiteral("Full"), 250.75), line(7, std::nullopt, std::nullopt)}, 2),
        variant(9, QStringLiteral("Bowl"), {}),
    };
    const QJsonArray entries = EditProductScreen::variantEntries(variants);
    QCOMPARE(QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)),
             QStringLiteral(R"([{"name":"Plate","pricings":[{"name":"Full","price":250.75},{"id":7,"name":null,)"
                            R"("price":0}],"productDietTypeId":2},{"id":9,"name":"Bowl","pricings":[],)"
                            R"("productDietTypeId":null}])"));
  }

  void dietNames() {
    DietTypeModel nonVeg;
    nonVeg.id = 2;
    nonVeg.name = QStringLiteral("Non-Veg");
    DietTypeModel unnamed;
    unnamed.id = 3;
    const QList<DietTypeModel> diets = {nonVeg, unnamed};
    QCOMPARE(VariantCard::tagFor(variant(1, QStringLiteral("A"), {}, 2), diets), QStringLiteral("NON-VEG"));
    QCOMPARE(VariantCard::tagFor(variant(1, QStringLiteral("A"), {}, 3), diets), QStringLiteral("GENERAL"));
    QCOMPARE(VariantCard::tagFor(variant(1, QStringLiteral("A"), {}, 5), diets), QStringLiteral("GENERAL"));
    QCOMPARE(VariantCard::tagFor(variant(1, QStringLiteral("A"), {}), diets), QStringLiteral("GENERAL"));
    QCOMPARE(ProductDetailsScreen::dietLabel(5), QStringLiteral("Non-Alcoholic"));
    QCOMPARE(ProductDetailsScreen::dietLabel(6), QString());
    QCOMPARE(ProductDetailsScreen::dietLabel(std::nullopt), QString());
  }
};

VELTO_TEST_CLASS(ProductListLogicTest);
#include "product_list_logic_test.moc"
