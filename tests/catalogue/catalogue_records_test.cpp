/*
 * Checks how catalogue records are read from JSON, compared, hashed and written back, along with
 * the plain functions beside them: category trails, leaf categories, event and state texts, and
 * icon look-up. JSON text goes through parse into a model's fromJson, and fails turns a refusal
 * into a bool the slots can assert on. Slots ending in _data build the rows for the slot of the
 * same name, which Qt Test then runs once per row. The slots share no state and need neither a
 * server nor an event loop, so each can run alone.
 */
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/collection_bloc/collection_bloc.h"
#include "blocs/collection_detail_bloc/collection_detail_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "core/utils/icon_helper.h"
#include "models/category_model/category_model.h"
#include "models/collection_model/collection_model.h"
#include "models/order_type_model/order_type_model.h"
#include "models/product_model/product_model.h"
#include "models/property_model/property_model.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest>

using namespace velto;

namespace {

// Malformed text, or a top-level array, yields an empty object rather than an error. A typo in a
// literal therefore reads like a record with no id, and a test expecting refusal would pass for
// the wrong reason.
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// R has to be named by the caller, since no argument carries it. Only JsonTypeError counts as a
// refusal; any other exception escapes and fails the running test.
template <typename R>
bool fails(const char* text) {
  try {
    R::fromJson(parse(text));
  } catch (const json::JsonTypeError&) {
    return true;
  }
  return false;
}

}  // namespace

class CatalogueRecordsTest : public QObject {
  Q_OBJECT

 private slots:
  void productReadingRules_data() {
    // Column names and types must match the QFETCH lines exactly, hence the QByteArray wrapped
    // around each literal.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    // The id is the one field a product cannot do without.
    QTest::newRow("only id") << QByteArray(R"({"id": 7})") << true;
    QTest::newRow("id missing") << QByteArray(R"({"name": "Tea"})") << false;
    QTest::newRow("id null") << QByteArray(R"({"id": null})") << false;
    QTest::newRow("id text") << QByteArray(R"({"id": "7"})") << false;
    // An optional field may be absent, but once present it must have the right type.
    QTest::newRow("name a number") << QByteArray(R"({"id": 1, "name": 5})") << false;
    // A bad element is not skipped: its error passes up through the list and refuses the whole
    // product.
    QTest::newRow("variant without name") << QByteArray(R"({"id": 1, "variants": [{"id": 2}]})") << false;
    QTest::newRow("variant name null") << QByteArray(R"({"id": 1, "variants": [{"id": 2, "name": null}]})") << false;
    QTest::newRow("pricing price text")
        << QByteArray(R"({"id": 1, "variants": [{"id": 2, "name": "S", "pricings": [{"id": 3, "price": "9"}]}]})")
        << false;
    QTest::newRow("image element not an object") << QByteArray(R"({"id": 1, "images": [3]})") << false;
    // The category is optional, yet a category that is given must itself be complete.
    QTest::newRow("nested category without id") << QByteArray(R"({"id": 1, "category": {"name": "Tea"}})") << false;
    QTest::newRow("department without short name")
        << QByteArray(R"({"id": 1, "departmentType": {"id": 3, "name": "Bar"}})") << false;
    // The nested category lists a product of its own, so reading recurses from product to category
    // to product; that inner product again needs just its id.
    QTest::newRow("full") << QByteArray(R"({"id": 1, "category": {"id": 4, "products": [{"id": 9}]},
        "departmentType": {"id": 3, "name": "Bar", "shortName": "BR"},
        "variants": [{"id": 2, "name": "S", "pricings": [{"id": 3, "price": 120}]}], "images": [{"id": 8}]})")
                          << true;
  }
  void productReadingRules() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    // Negated because fails answers true on refusal while ok means the text is accepted.
    QCOMPARE(!fails<ProductModel>(json.constData()), ok);
  }

  void productValues() {
    // Ids are whole numbers: a fraction is refused, not cut.
    QVERIFY(fails<ProductModel>(R"({"id": 5.9})"));
    // Holds nothing but its id, and is written back further down to see what becomes of absent
    // fields.
    const ProductModel seven = ProductModel::fromJson(parse(R"({"id": 5})"));
    QCOMPARE(seven.id, 5);
    QVERIFY(!seven.name && !seven.variants && !seven.category);
    const ProductModel priced = ProductModel::fromJson(parse(
        R"({"id": 1, "variants": [{"id": 2, "name": "S", "pricings": [{"id": 3, "price": 120}, {"id": 4, "price": null}]}]})"));
    // A whole number in JSON reads as a double, and a null price stays without a value instead of
    // becoming 0.
    QCOMPARE(priced.variants->first().pricings->at(0).price, std::optional<double>(120.0));
    QVERIFY(!priced.variants->first().pricings->at(1).price);
    // Absent and empty lists differ; order of variants matters; equal records hash alike.
    const ProductModel absent = ProductModel::fromJson(parse(R"({"id": 1, "variants": null})"));
    const ProductModel empty = ProductModel::fromJson(parse(R"({"id": 1, "variants": []})"));
    QVERIFY(!absent.variants);
    QVERIFY(empty.variants && empty.variants->isEmpty());
    QVERIFY(absent != empty);
    const ProductModel ab =
        ProductModel::fromJson(parse(R"({"id": 1, "variants": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})"));
    const ProductModel ba =
        ProductModel::fromJson(parse(R"({"id": 1, "variants": [{"id": 2, "name": "B"}, {"id": 1, "name": "A"}]})"));
    QVERIFY(ab != ba);
    // Hashing a copy rebuilt from JSON shows the hash follows content, not the identity of nested
    // objects. Unequal records are not compared by hash, since collisions are allowed.
    QCOMPARE(qHash(ab), qHash(ProductModel::fromJson(ab.toJson())));
    QCOMPARE(ProductModel::fromJson(ab.toJson()), ab);
    // Every key is written, absent ones as null.
    const QJsonObject written = seven.toJson();
    // Adding or removing a key in toJson changes this count.
    QCOMPARE(written.size(), 15);
    // A missing key would give an undefined value, for which isNull() is false, so this also
    // proves the key is there.
    QVERIFY(written.value(QStringLiteral("category")).isNull());
    QCOMPARE(DepartmentTypeModel::fromJson(parse(R"({"id": 3, "name": "Bar", "shortName": "BR"})")).toString(),
             QStringLiteral("DepartmentTypeModel(id: 3, name: Bar, shortName: BR)"));
  }

  void categoryAndOtherRecords() {
    QVERIFY(fails<CategoryModel>(R"({"id": 7.9, "name": "Tea"})"));
    const CategoryModel category = CategoryModel::fromJson(parse(R"({"id": 7, "name": "Tea"})"));
    QCOMPARE(category.id, 7);
    const QJsonObject written = category.toJson();
    QCOMPARE(written.keys().size(), 16);
    QVERIFY(fails<CategoryModel>(R"({"id": "1"})"));
    QVERIFY(CategoryModel::fromJson(parse(R"({"id": 1, "products": null})")) !=
            CategoryModel::fromJson(parse(R"({"id": 1, "products": []})")));
    // Three levels of parents, 3 under 2 under 1, plus two children. The copy read back is built
    // anew, so equality has to compare nested records by content.
    const CategoryModel nested = CategoryModel::fromJson(
        parse(R"({"id": 3, "parent": {"id": 2, "parent": {"id": 1}}, "children": [{"id": 4}, {"id": 5}]})"));
    QCOMPARE(nested.parent.value()->parent.value()->id, 1);
    QCOMPARE(CategoryModel::fromJson(nested.toJson()), nested);
    QVERIFY(nested !=
            CategoryModel::fromJson(
                parse(R"({"id": 3, "parent": {"id": 2, "parent": {"id": 1}}, "children": [{"id": 5}, {"id": 4}]})")));

    // Unlike a product's name, a property's name is required. Each of these two texts differs from
    // the accepted one below in the name or capacity it gives.
    QVERIFY(fails<PropertyModel>(R"({"id": 1, "name": null, "branchPropertyTypeId": 1, "capacity": 2})"));
    QVERIFY(fails<PropertyModel>(R"({"id": 1, "name": "T1", "branchPropertyTypeId": 1, "capacity": "2"})"));
    const PropertyModel table =
        PropertyModel::fromJson(parse(R"({"id": 1, "name": "T1", "branchPropertyTypeId": 1, "capacity": 4})"));
    QCOMPARE(PropertyModel::fromJson(table.toJson()), table);
    // For these two records an id alone is not enough.
    QVERIFY(fails<OrderTypeModel>(R"({"id": 1})"));
    QVERIFY(fails<CollectionModel>(R"({"id": 1})"));
    QVERIFY(fails<CollectionModel>(R"({"id": 1, "name": "A", "isActive": "yes"})"));
  }

  void categoryTrailStopsAtACycle() {
    // 1, 2 and 3 name each other as parents in a ring (1 under 3, 3 under 2, 2 under 1), while 5
    // hangs from 4, which has no parent.
    QList<CategoryModel> all;
    for (const char* text : {R"({"id": 1, "parentId": 3})", R"({"id": 2, "parentId": 1})",
                             R"({"id": 3, "parentId": 2})", R"({"id": 4})", R"({"id": 5, "parentId": 4})"}) {
      all.append(CategoryModel::fromJson(parse(text)));
    }
    const QList<CategoryModel> cycle = categoryTrail(all, 2);
    QCOMPARE(cycle.size(), 3);  // 2 → 1 → 3 → (2 again: stop)
    QCOMPARE(cycle.last().id, 2);
    // The trail runs from the outermost ancestor down to the category asked for: 5 gives 4, 5.
    const QList<CategoryModel> plain = categoryTrail(all, 5);
    QCOMPARE(plain.size(), 2);
    QCOMPARE(plain.first().id, 4);
    // An id that is not in the list gives an empty trail, not an error.
    QVERIFY(categoryTrail(all, 99).isEmpty());
  }

  // What a mart's category filter offers: the categories no other one names as its parent, in order
  // (one whose parent is missing from the list counts as a leaf).
  void leafCategoriesAreTheOnesNoneHangsFrom() {
    QList<CategoryModel> all;
    for (const char* text : {R"({"id": 1})", R"({"id": 2, "parentId": 1})", R"({"id": 6, "parentId": 99})",
                             R"({"id": 3, "parentId": 2})", R"({"id": 4})", R"({"id": 5, "parentId": 1})"}) {
      all.append(CategoryModel::fromJson(parse(text)));
    }
    QList<qint64> ids;
    for (const CategoryModel& leaf : leafCategories(all)) {
      ids.append(leaf.id);
    }
    // 1 drops out because 2 and 5 name it, and 2 because 3 does. 6 comes first as it does in the
    // input, so a result sorted by id would fail here.
    QCOMPARE(ids, (QList<qint64>{6, 3, 4, 5}));
    QVERIFY(leafCategories({}).isEmpty());
  }

  // The text forms the logs print: family, variant, then every field by name, absent ones as null.
  void blocTextForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each value is wrapped in its event or state type because the text begins with that family's
    // name. toString runs while the table is built; the slot below merely compares.
    QTest::newRow("setup fetch") << toString(ProductSetupEvent{FetchSetupData{4, std::nullopt}})
                                 << "ProductSetupEvent.fetchSetupData(branchId: 4, branchTypeId: null)";
    QTest::newRow("setup loading") << toString(ProductSetupState{ProductSetupLoading{}})
                                   << "ProductSetupState.loading()";
    QTest::newRow("category fetch") << toString(CategoryEvent{FetchCategories{7}})
                                    << "CategoryEvent.fetchCategories(branchId: 7)";
    // The input object prints as compact JSON with its quotes, whereas plain text fields print
    // without any.
    QTest::newRow("category update") << toString(CategoryEvent{UpdateCategory{3, QJsonObject{{"name", "Tea"}}}})
                                     << R"(CategoryEvent.updateCategory(id: 3, input: {"name":"Tea"}))";
    // The fields are filled by position, so reordering the struct's members would change what this
    // row says.
    QTest::newRow("collection update")
        << toString(CollectionEvent{UpdateCollection{9, 1, "Lunch", std::nullopt, true, std::nullopt, {4, 5}}})
        << "CollectionEvent.updateCollection(collectionId: 9, branchId: 1, name: Lunch, description: null, "
           "isActive: true, imagePath: null, productIds: [4, 5])";
    // The namespace that qualifies DeleteSuccess does not appear in the text.
    QTest::newRow("collection detail deleted") << toString(CollectionDetailState{collection_detail::DeleteSuccess{}})
                                               << "CollectionDetailState.deleteSuccess()";
    // An empty list prints as [], unlike an absent field, which prints as null.
    QTest::newRow("tables loaded empty")
        << toString(PropertyState{PropertyLoaded{{}, {}, true}})
        << "PropertyState.loaded(properties: [], propertyTypes: [], isRefreshing: true)";
    QTest::newRow("table error") << toString(PropertyState{PropertyError{"Failed to delete property"}})
                                 << "PropertyState.error(message: Failed to delete property)";
  }
  void blocTextForms() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
  }

  void iconNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("glyph");
    // Hyphens, spaces and underscores all separate words, and the parts join into one camel-case
    // key whatever their case was.
    QTest::newRow("kebab") << "ice-cream-bowl"
                           << "iceCreamBowl";
    QTest::newRow("words") << "Ice Cream Bowl"
                           << "iceCreamBowl";
    QTest::newRow("snake upper") << "ICE_CREAM_BOWL"
                                 << "iceCreamBowl";
    // With no separator the inner capital has to survive; only the first letter is lowered.
    QTest::newRow("pascal") << "CupSoda"
                            << "cupSoda";
    // Lowering just the first letter would leave cOFFEE, which matches nothing; the whole word
    // must be lowered to find coffee.
    QTest::newRow("upper, second look-up") << "COFFEE"
                                           << "coffee";
    // The empty part after the hyphen must add nothing to the key.
    QTest::newRow("trailing hyphen") << "coffee-"
                                     << "coffee";
    // A name that matches no icon gets the default glyph, so callers receive something to draw.
    QTest::newRow("unknown") << "box"
                             << "default";
    QTest::newRow("empty") << ""
                           << "default";
  }
  void iconNames() {
    QFETCH(QString, name);
    QFETCH(QString, glyph);
    const IconGlyph found = IconHelper::getIconByName(name);
    QCOMPARE(found.name, glyph);
    QCOMPARE(found.fontFamily, QStringLiteral("Lucide"));
    // Looks in the source tree for the drawing, so each glyph expected above, the default
    // included, needs an svg file under exactly that name.
    QVERIFY(QFile::exists(QStringLiteral(VELTO_TEST_SOURCE_DIR "/app/resources/icons/catalogue/%1.svg").arg(glyph)));
  }
  void iconTable() {
    // The size of the name table; adding or dropping an icon means changing this number.
    QCOMPARE(IconHelper::names().size(), 46);
    // No name at all is accepted too. The casts give both sides of each comparison the same type,
    // which QCOMPARE needs.
    QCOMPARE(uint(IconHelper::getIconByName(std::nullopt).codePoint), 0xE061u);
    QCOMPARE(uint(IconHelper::getIconByName(QStringLiteral("iceCreamBowl")).codePoint), 0xE3A7u);
    QCOMPARE(uint(IconHelper::getIconByName(QStringLiteral("beerOff")).codePoint), 0xE5D9u);
  }
};

// With Q_OBJECT in a .cpp file, the moc include must come after the class; without it the class's
// meta-object would be missing at link time.
VELTO_TEST_CLASS(CatalogueRecordsTest);

#include "catalogue_records_test.moc"
