// What the product screens compute from records alone: the list's local filter and its price-line
// rows, the variant entries the editor sends, a variant's diet tag and the diet label of details.
#include "screens/edit_product/edit_product_screen.h"
#include "screens/edit_product/widgets/product_image_picker.h"
#include "screens/edit_product/widgets/variant_card.h"
#include "screens/product_details/product_details_screen.h"
#include "screens/product_screen/product_screen.h"
#include "support/test_registry.h"
#include "widgets/catalogue_product_ui.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>

using namespace velto;

namespace {

// Name and price are optional because a line may lack either; a missing price is not the same as a
// price of 0.
PricingModel line(qint64 id, std::optional<QString> name, std::optional<double> price) {
  PricingModel p;
  p.id = id;
  p.name = std::move(name);
  p.price = price;
  p.currency = QStringLiteral("NPR");
  return p;
}

// Without the last argument the variant has no diet type at all.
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

// The records cover the edge cases of both functions: a line without a name (103), a variant
// without lines (Latte) and a product without a variant list (Momo Box). Types and categories go
// together as 1 with 1 and 2 with 3.
QList<ProductModel> catalogue() {
  // The empty list is taken away again, so that the product has no variant list at all, which is a
  // different value from an empty one.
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

// Keeps the order, so comparing ids also checks that the filter does not reorder the products.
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
    // An empty choice of menus or categories does not limit the list, and neither does an empty
    // search.
    QTest::newRow("nothing chosen") << QList<qint64>{} << QList<qint64>{} << QString() << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("a menu") << QList<qint64>{2} << QList<qint64>{} << QString() << QList<qint64>{2, 3};
    QTest::newRow("a category") << QList<qint64>{} << QList<qint64>{1} << QString() << QList<qint64>{1, 4};
    // Both choices must hold for the same product. Type 1 occurs only with category 1, so asking
    // for category 3 leaves nothing.
    QTest::newRow("menu and category") << QList<qint64>{1} << QList<qint64>{3} << QString() << QList<qint64>{};
    // The search is split at runs of spaces and case is ignored. The words may match in different
    // places: "chicken" is in the product's name, "fried" in the name of its second variant.
    QTest::newRow("words in any case, any order")
        << QList<qint64>{} << QList<qint64>{} << QStringLiteral("  FRIED   chicken ") << QList<qint64>{1};
    QTest::newRow("a variant's name") << QList<qint64>{} << QList<qint64>{} << QStringLiteral("can")
                                      << QList<qint64>{2};
    // Only Cola's price line is called Bottle. The rows of price lines do search that name, the
    // product filter does not.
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
    // Rows follow the order of products, variants and lines, so the third is the single line of
    // Fried.
    QCOMPARE(all[2].variantName, QStringLiteral("Fried"));
    QCOMPARE(all[2].pricingName, QString());
    QCOMPARE(all[2].price, 99.5);
    const QList<FlatVariantItem> half = ProductScreen::flatItems(catalogue(), QStringLiteral("momo half"));
    QCOMPARE(half.size(), 1);
    QCOMPARE(half[0].pricingName, QStringLiteral("Half"));
    // The word matches the product, but its only variant has no price lines.
    QVERIFY(ProductScreen::flatItems(catalogue(), QStringLiteral("latte")).isEmpty());
    QCOMPARE(catalogue_ui::wholePrice(120.6), QStringLiteral("121"));
    // A half is rounded away from zero, so 99.5 becomes 100.
    QCOMPARE(catalogue_ui::wholePrice(99.5), QStringLiteral("100"));
    // A price beyond the range of a whole number shows its digits, never a wrapped number.
    QCOMPARE(catalogue_ui::wholePrice(1e19), QStringLiteral("10000000000000000000"));
    // A signed 64-bit number ends near 9.22e18 on either side, so both values lie outside it and
    // cannot be printed by way of such a number.
    QCOMPARE(catalogue_ui::wholePrice(-1e19), QStringLiteral("-10000000000000000000"));
  }

  // The editor's save refuses, in order, what the product may not be published with; a price line
  // is checked as it will be saved, rounded to the paisa.
  void saveProblems_data() {
    // Each refused row breaks one rule and meets the others, so the text it expects can come from
    // that rule alone.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("hasCategory");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("variants");
    QTest::addColumn<bool>("priced");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("problem");
    const QString fill = QStringLiteral("Please fill all pricing details correctly");
    const QString tooLarge = QStringLiteral("Price must not exceed NPR 10000000");
    QTest::newRow("empty name") << QString() << "d" << true << 1 << 1 << true << 180.0 << "Product name is required";
    // Blanks and tabs alone count as no name.
    QTest::newRow("blank name") << " \t "
                                << "d" << true << 1 << 1 << true << 180.0 << "Product name is required";
    QTest::newRow("blank description") << "Momo"
                                       << "  " << true << 1 << 1 << true << 180.0 << "Product description is required";
    QTest::newRow("no category") << "Momo"
                                 << "d" << false << 1 << 1 << true << 180.0 << "Please select a category";
    QTest::newRow("no picture") << "Momo"
                                << "d" << true << 0 << 1 << true << 180.0 << "Product image is required";
    QTest::newRow("no variant") << "Momo"
                                << "d" << true << 1 << 0 << true << 180.0 << "Product must have at least one variant";
    QTest::newRow("price 0") << "Momo"
                             << "d" << true << 1 << 1 << true << 0.0 << fill;
    QTest::newRow("negative price") << "Momo"
                                    << "d" << true << 1 << 1 << true << -5.0 << fill;
    // 0.004 is 0.4 paisa and rounds to 0, so it is refused like a price of 0.
    QTest::newRow("below half a paisa") << "Momo"
                                        << "d" << true << 1 << 1 << true << 0.004 << fill;
    QTest::newRow("no price") << "Momo"
                              << "d" << true << 1 << 1 << false << 0.0 << fill;
    // NaN is neither above nor below any number, so a check that only refuses prices up to 0 would
    // let it through.
    QTest::newRow("not a number") << "Momo"
                                  << "d" << true << 1 << 1 << true << std::nan("") << fill;
    // One paisa above the limit, the smallest excess that rounding to the paisa leaves standing.
    QTest::newRow("too large") << "Momo"
                               << "d" << true << 1 << 1 << true << 10'000'000.01 << tooLarge;
    // Far beyond any integer type, so the limit has to hold before the price is turned into a
    // whole number of paisa.
    QTest::newRow("far too large") << "Momo"
                                   << "d" << true << 1 << 1 << true << 1e300 << tooLarge;
    // Infinity counts as too large, unlike NaN, which counts as not filled in.
    QTest::newRow("infinite") << "Momo"
                              << "d" << true << 1 << 1 << true << double(INFINITY) << tooLarge;
    // The counterpart of 0.004: 0.5 paisa rounds up to 1, a price of 0.01, which may be saved.
    QTest::newRow("half a paisa is one") << "Momo"
                                         << "d" << true << 1 << 1 << true << 0.005 << QString();
    // The limit itself is still allowed.
    QTest::newRow("the largest price") << "Momo"
                                       << "d" << true << 1 << 1 << true << 10'000'000.0 << QString();
  }
  void saveProblems() {
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, hasCategory);
    QFETCH(int, images);
    QFETCH(int, variants);
    QFETCH(bool, priced);
    QFETCH(double, price);
    QFETCH(QString, problem);
    QList<VariantModel> list;
    for (int i = 0; i < variants; ++i) {
      // An unpriced line has an empty optional, so "no price" reaches the check as a missing value
      // and not as 0.
      list << variant(1, QStringLiteral("Plate"),
                      {line(1, QStringLiteral("Full"), priced ? std::optional<double>(price) : std::nullopt)});
    }
    // An empty text means that the product may be saved.
    QCOMPARE(EditProductScreen::saveProblem(name, description, hasCategory ? std::optional<qint64>(3) : std::nullopt,
                                            images, list),
             problem);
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
    // The tag is the diet type's name in capitals. The three cases after it fall back to GENERAL:
    // a type without a name, an id that is not in the list, and a variant without a diet type.
    QCOMPARE(VariantCard::tagFor(variant(1, QStringLiteral("A"), {}, 2), diets), QStringLiteral("NON-VEG"));
    QCOMPARE(VariantCard::tagFor(variant(1, QStringLiteral("A"), {}, 3), diets), QStringLiteral("GENERAL"));
    QCOMPARE(VariantCard::tagFor(variant(1, QStringLiteral("A"), {}, 5), diets), QStringLiteral("GENERAL"));
    QCOMPARE(VariantCard::tagFor(variant(1, QStringLiteral("A"), {}), diets), QStringLiteral("GENERAL"));
    // This label needs only the id and no list of diet types, so 5 has a text here although the
    // tag above found none for it. An unknown or missing id gives an empty label.
    QCOMPARE(ProductDetailsScreen::dietLabel(5), QStringLiteral("Non-Alcoholic"));
    QCOMPARE(ProductDetailsScreen::dietLabel(6), QString());
    QCOMPARE(ProductDetailsScreen::dietLabel(std::nullopt), QString());
  }

  // The picture strip names each tile and its remove badge by its place, so that a screen reader
  // tells them apart; the add tile stays while there is room.
  void pictureTilesAreNamedByTheirPlace() {
    // A removal callback that finishes at once and removes nothing; the test only looks at the
    // tiles.
    const auto noRemoval = [](int) -> QCoro::Task<> { co_return; };
    ProductImagePicker three(QStringList(3, QString()), false, noRemoval, [] {});
    QStringList tiles;
    QStringList badges;
    for (ImageItem* tile : three.imageTiles()) {
      tiles << tile->accessibleName();
      // Checked before the badge is used: a failed QVERIFY leaves the test here instead of reading
      // through a null pointer.
      QVERIFY(tile->removeBadge());
      badges << tile->removeBadge()->accessibleName();
    }
    // Places count from 1, and each tile also tells the total.
    QCOMPARE(tiles, (QStringList{"Picture 1 of 3", "Picture 2 of 3", "Picture 3 of 3"}));
    QCOMPARE(badges, (QStringList{"Remove picture 1", "Remove picture 2", "Remove picture 3"}));
    // Three pictures fill the strip, so there is no add tile; with a single picture, below, it is
    // there.
    QVERIFY(!three.addTile());

    ProductImagePicker one(QStringList{QString()}, false, noRemoval, [] {});
    QCOMPARE(one.imageTiles().size(), 1);
    QCOMPARE(one.imageTiles().first()->accessibleName(), QStringLiteral("Picture 1 of 1"));
    QCOMPARE(one.imageTiles().first()->removeBadge()->accessibleName(), QStringLiteral("Remove picture 1"));
    QVERIFY(one.addTile());
    QCOMPARE(one.addTile()->accessibleName(), QStringLiteral("Add picture"));
  }
};

VELTO_TEST_CLASS(ProductListLogicTest);
#include "product_list_logic_test.moc"
