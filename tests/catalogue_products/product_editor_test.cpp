// The product editor against the stand-in: what becomes of a live product's variants and price lines
// removed in the editor (only a working draft loses them on the server; without one they leave the
// editor's list only), and a product made from start to finish in the demo mart, where no department
// is asked for, diet types are optional and the category tree offers only its leaves.
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "product_world.h"
#include "repositories/product_repo/product_repo.h"
#include "screens/edit_product/add_variant_screen.h"
#include "screens/edit_product/edit_product_screen.h"
#include "screens/edit_product/widgets/category_selection_sheet.h"
#include "screens/edit_product/widgets/department_selection_sheet.h"
#include "screens/edit_product/widgets/product_image_picker.h"
#include "screens/edit_product/widgets/variant_card.h"
#include "screens/product_screen/product_screen.h"
#include "screens/product_screen/widgets/product_type_selection_sheet.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_badge.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>

using namespace velto;
using namespace velto::test;
using namespace velto::test::products;

namespace {

// The editor's variant cards as they are shown, top to bottom.
QList<VariantCard*> shownVariantCards(EditProductScreen* editor) {
  QTest::qWait(20);  // cards of an earlier drawing are deleted on a later turn
  QList<VariantCard*> cards;
  for (VariantCard* card : editor->findChildren<VariantCard*>()) {
    if (card->isVisible()) {
      cards << card;
    }
  }
  std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  return cards;
}

qint64 lineCount(const QList<VariantModel>& variants) {
  qint64 count = 0;
  for (const VariantModel& v : variants) {
    count += v.pricings.value_or(QList<PricingModel>()).size();
  }
  return count;
}

// The product's variants and price lines on the stand-in, as "variant id: line id, line id".
QStringList storedShape(BackendLauncher& backend, qint64 productId) {
  QStringList shape;
  for (const QJsonObject& v : variantsOf(backend, productId)) {
    QStringList lines;
    for (const QJsonObject& p : pricingsOf(backend, v["id"].toInteger())) {
      lines << QString::number(p["id"].toInteger());
    }
    shape << QString::number(v["id"].toInteger()) + QStringLiteral(": ") + lines.join(QStringLiteral(", "));
  }
  return shape;
}

// What a screen reader says of the widgets Tab reaches from the focus, `presses` of them in order.
QStringList namesTabbedTo(int presses) {
  QStringList names;
  for (int i = 0; i < presses && QApplication::focusWidget(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    names << (node ? node->text(QAccessible::Name) : QStringLiteral("<nothing>"));
  }
  return names;
}

}  // namespace

class ProductEditorTest : public QObject {
  Q_OBJECT

  BackendLauncher m_backend;
  std::unique_ptr<World> m_world;

  World& world() { return *m_world; }

  std::optional<ProductModel> liveProduct(qint64 branchId, const QString& name) {
    for (const ProductModel& p : await(world().providers().read<ProductRepo>().searchProducts(branchId))) {
      if (p.name == name) {
        return p;
      }
    }
    return std::nullopt;
  }

  QList<qint64> draftIdsOf(qint64 branchId, qint64 baseProductId) {
    QList<qint64> ids;
    for (const QJsonValue& p : recordsOf(m_backend, QStringLiteral("products"))) {
      if (p["branchId"].toInteger() == branchId && p["isDraft"].toBool() && !p["deleted"].toBool() &&
          p["baseProductId"].toInteger() == baseProductId) {
        ids << p["id"].toInteger();
      }
    }
    return ids;
  }

  // Opens the editor on a live product as its details screen does. With `copyFails` the stand-in
  // refuses the draft copy, so the editor works on the live product without a working draft.
  EditProductScreen* openLive(const ProductModel& live, bool copyFails) {
    if (copyFails) {
      m_backend.addFault(QJsonObject{
          {"operation", "CreateProductNewDraft"}, {"kind", "graphqlError"}, {"message", "Drafts are paused"}});
    }
    world().app->router().push(QStringLiteral("/edit-product"), live);
    EditProductScreen* editor = world().waitShown<EditProductScreen>();
    if (!editor) {
      return nullptr;
    }
    const bool settled = waitUntil(
        [&] {
          return !editor->isInitialising() && (copyFails ? world().snackbar().startsWith("Failed to initialize")
                                                         : editor->currentProductId() != live.id);
        },
        std::chrono::seconds(15));
    // The editor asks for the setup data on opening and draws its variants again when it arrives.
    ProductSetupBloc& setup = world().providers().read<ProductSetupBloc>();
    const bool drawn = waitUntil([&] {
      const auto* loaded = std::get_if<ProductSetupLoaded>(&setup.state());
      return loaded && !loaded->isRefreshing;
    });
    if (!settled || !drawn) {
      qWarning("the editor did not settle on its working draft");
      return nullptr;
    }
    return editor;
  }

  // Removes the variant at `index` through its card's delete button and the confirmation.
  bool deleteVariantAt(EditProductScreen* editor, int index) {
    const qsizetype before = editor->variants().size();
    const QList<VariantCard*> cards = shownVariantCards(editor);
    if (index >= cards.size()) {
      return false;
    }
    // Enter twice in one turn, and twice on the question's confirm: one question.
    QPointer<QWidget> remove(cards.at(index)->deleteButton());
    const int answered = pressTwiceAndConfirm([&] {
      if (remove) {
        pressEnter(remove);
      }
    });
    if (answered != 1) {
      qWarning("%d questions answered; %d cards", answered, int(cards.size()));
      return false;
    }
    return waitUntil([&] { return editor->variants().size() == before - 1; });
  }

  // Opens the variant at `index`, removes its first price line and confirms the variant.
  bool removeFirstLineOf(EditProductScreen* editor, int index) {
    const QList<VariantCard*> cards = shownVariantCards(editor);
    if (index >= cards.size()) {
      return false;
    }
    pressEnter(cards.at(index)->editButton());
    AddVariantScreen* page = world().waitShown<AddVariantScreen>();
    if (!page) {
      return false;
    }
    const qsizetype before = page->pricings().size();
    QTest::qWait(20);
    pressEnter(page->pricingCards().first()->findChild<QWidget*>(QStringLiteral("remove_pricing")));
    if (!world().answer(true) || !waitUntil([&] { return page->pricings().size() == before - 1; })) {
      return false;
    }
    pressEnter(page->confirmButton());
    return waitUntil([&] { return !world().shown<AddVariantScreen>(); });
  }

  // Leaves the changed editor through "Save draft?" and Discard.
  bool discard(EditProductScreen* editor) {
    QPointer<EditProductScreen> guarded(editor);
    pressEnter(editor->findChild<QWidget*>(QStringLiteral("back_button")));
    return world().answer(false) && waitUntil([&] { return !guarded; }, std::chrono::seconds(15));
  }

  // The stand-in has seen no deletion of a variant or a price line since the journal was cleared.
  bool noServerDeletions() {
    // The product holder sends its deletions on its own turn: give it one.
    QTest::qWait(300);
    return m_backend.journal(QStringLiteral("DeleteVariant")).isEmpty() &&
           m_backend.journal(QStringLiteral("DeletePricing")).isEmpty();
  }

 private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    VELTO_REQUIRE_BACKEND();
    QVERIFY2(m_backend.start(), qPrintable(m_backend.errorString()));
    m_backend.applyToEnvironment();
    m_world = std::make_unique<World>();
    QVERIFY(world().start());
    QVERIFY(world().choose(kRestaurant));
  }

  void cleanupTestCase() {
    m_world.reset();
    BackendLauncher::clearEnvironment();
  }

  void cleanup() { m_backend.clearFaults(); }

  // The keyboard walks the editor as it reads, top to bottom, with no stop a screen reader cannot
  // name: the pictures (drawn again once the draft copy is read), the fields, "Add", the variants
  // (drawn again when the setup data comes), then "Save Changes". The variant page opens with the
  // keyboard in its name field, and its price lines, one added there too, come before "Confirm".
  void keyboardWalksTheEditorAsItReads() {
    const std::optional<ProductModel> live = liveProduct(kRestaurant, QStringLiteral("Paneer Momo"));
    QVERIFY(live && live->variants && !live->variants->isEmpty());
    EditProductScreen* editor = openLive(*live, false);
    QVERIFY(editor);
    QTest::qWait(20);  // the strip and the cards of the first drawing go on a later turn
    const QString firstVariant = QStringLiteral("Edit variant ") + editor->variants().first().name;
    // From the back arrow to "Save Changes", every stop named and each in its place.
    editor->findChild<QWidget*>(QStringLiteral("back_button"))->setFocus(Qt::TabFocusReason);
    QStringList walked = namesTabbedTo(30);
    walked = walked.mid(0, walked.indexOf(QStringLiteral("Save Changes")) + 1);
    QVERIFY2(!walked.contains(QString()), qPrintable(walked.join(QStringLiteral(" | "))));
    const QStringList reading{QStringLiteral("Delete"),
                              QStringLiteral("Remove picture 1"),
                              QStringLiteral("Add picture"),
                              QStringLiteral("Product name"),
                              QStringLiteral("Product Description"),
                              QStringLiteral("Add variant"),
                              firstVariant,
                              QStringLiteral("Save Changes")};
    qsizetype last = -1;
    for (const QString& name : reading) {
      const qsizetype at = walked.indexOf(name);
      QVERIFY2(at > last, qPrintable(name + QStringLiteral(" out of order in ") + walked.join(QStringLiteral(" | "))));
      last = at;
    }

    pressEnter(shownVariantCards(editor).first()->editButton());
    AddVariantScreen* page = world().waitShown<AddVariantScreen>();
    QVERIFY(page);
    QCOMPARE(QApplication::focusWidget(), page->nameField()->lineEdit());
    page->addPricing();
    const int lines = static_cast<int>(page->pricingCards().size());
    QVERIFY(lines >= 2);
    QStringList expected;
    for (int i = 1; i <= lines; ++i) {
      expected << QStringLiteral("Delete pricing %1").arg(i) << QStringLiteral("Price") << QStringLiteral("Price name");
    }
    expected << QStringLiteral("Confirm");
    QTest::qWait(20);  // the new cards show on a later turn
    page->findChild<QWidget*>(QStringLiteral("add_pricing"))->setFocus(Qt::TabFocusReason);
    QCOMPARE(namesTabbedTo(static_cast<int>(expected.size())), expected);

    pressEnter(page->findChild<QWidget*>(QStringLiteral("back_button")));
    QVERIFY(waitUntil([&] { return !world().shown<AddVariantScreen>(); }));
    QVERIFY(discard(editor));
    QVERIFY(waitUntil([&] { return draftIdsOf(kRestaurant, live->id).isEmpty(); }));
  }

  // Without a working draft a removed variant and a removed price line leave the editor's list only:
  // the live product keeps them on the stand-in, and after Discard the editor offers them again.
  void liveProductWithoutDraftLosesNothingOnTheServer() {
    const std::optional<ProductModel> live = liveProduct(kRestaurant, QStringLiteral("Chicken Momo"));
    QVERIFY(live && live->variants && live->variants->size() == 3);
    const QStringList shape = storedShape(m_backend, live->id);
    QCOMPARE(shape.size(), 3);

    EditProductScreen* editor = openLive(*live, true);
    QVERIFY(editor);
    QCOMPARE(world().snackbar(), QStringLiteral("Failed to initialize editing draft: Drafts are paused"));
    QCOMPARE(editor->currentProductId(), live->id);
    QCOMPARE(shownVariantCards(editor).size(), 3);
    m_backend.clearJournal();

    QVERIFY(deleteVariantAt(editor, 0));
    QVERIFY(removeFirstLineOf(editor, 0));
    QCOMPARE(editor->variants().size(), 2);
    QCOMPARE(editor->variants().first().id, live->variants->at(1).id);
    QCOMPARE(lineCount(editor->variants()), lineCount(*live->variants) - 2 - 1);
    QVERIFY(noServerDeletions());
    QCOMPARE(storedShape(m_backend, live->id), shape);
    QVERIFY(editor->isDirty());

    QVERIFY(discard(editor));
    QVERIFY(m_backend.journal(QStringLiteral("DeleteProductDraft")).isEmpty());
    QVERIFY(noServerDeletions());
    QCOMPARE(storedShape(m_backend, live->id), shape);

    // Opened again, the editor shows every variant and line of the product.
    editor = openLive(*live, false);
    QVERIFY(editor);
    QCOMPARE(shownVariantCards(editor).size(), 3);
    QCOMPARE(lineCount(editor->variants()), lineCount(*live->variants));
    QVERIFY(discard(editor));  // the copy's lists differ from the record's ids, so leaving asks
    QVERIFY(waitUntil([&] { return draftIdsOf(kRestaurant, live->id).isEmpty(); }));
  }

  // With a working draft the removals go to the draft on the stand-in at once; the live product keeps
  // its variants and lines, and Discard takes the draft away.
  void liveProductWithDraftLosesThemFromTheDraftOnly() {
    const std::optional<ProductModel> live = liveProduct(kRestaurant, QStringLiteral("Veg Momo"));
    QVERIFY(live && live->variants && live->variants->size() == 3);
    const QStringList shape = storedShape(m_backend, live->id);

    EditProductScreen* editor = openLive(*live, false);
    QVERIFY(editor);
    const qint64 copyId = editor->currentProductId();
    QCOMPARE(draftIdsOf(kRestaurant, live->id), QList<qint64>{copyId});
    const QList<QJsonObject> copyVariants = variantsOf(m_backend, copyId);
    QCOMPARE(copyVariants.size(), 3);
    const qint64 goneVariant = copyVariants.at(0)["id"].toInteger();
    const qint64 goneLine = pricingsOf(m_backend, copyVariants.at(1)["id"].toInteger()).first()["id"].toInteger();
    m_backend.clearJournal();

    QVERIFY(deleteVariantAt(editor, 0));
    QVERIFY(removeFirstLineOf(editor, 0));
    QVERIFY(waitUntil([&] { return variantsOf(m_backend, copyId).size() == 2; }));
    QVERIFY(waitUntil([&] {
      return pricingsOf(m_backend, copyVariants.at(1)["id"].toInteger()).size() ==
             pricingsOf(m_backend, live->variants->at(1).id).size() - 1;
    }));
    const QJsonArray variantDeletions = m_backend.journal(QStringLiteral("DeleteVariant"));
    QCOMPARE(variantDeletions.size(), 1);
    QCOMPARE(variantDeletions.first()["variables"]["id"].toInteger(), goneVariant);
    const QJsonArray lineDeletions = m_backend.journal(QStringLiteral("DeletePricing"));
    QCOMPARE(lineDeletions.size(), 1);
    QCOMPARE(lineDeletions.first()["variables"]["id"].toInteger(), goneLine);
    QCOMPARE(storedShape(m_backend, live->id), shape);

    QVERIFY(discard(editor));
    QVERIFY(waitUntil([&] { return productRecord(m_backend, copyId).isEmpty(); }));
    QCOMPARE(storedShape(m_backend, live->id), shape);
  }

  // A live product whose copy failed on opening gets its draft with the first picture; the variants
  // on show are still the live product's own, so removing one must not delete it on the server.
  void liveVariantsStayWhenAPictureMadeTheDraft() {
    const std::optional<ProductModel> live = liveProduct(kRestaurant, QStringLiteral("Buff Momo"));
    QVERIFY(live && live->variants && live->variants->size() == 2);
    const QStringList shape = storedShape(m_backend, live->id);

    EditProductScreen* editor = openLive(*live, true);
    QVERIFY(editor);
    QCOMPARE(editor->currentProductId(), live->id);
    pressEnter(editor->imageStrip()->addTile());
    QVERIFY(waitUntil([&] { return editor->currentProductId() != live->id && !editor->isUploading(); },
                      std::chrono::seconds(15)));
    const qint64 copyId = editor->currentProductId();
    QCOMPARE(draftIdsOf(kRestaurant, live->id), QList<qint64>{copyId});
    QCOMPARE(editor->variants(), *live->variants);
    m_backend.clearJournal();

    QVERIFY(deleteVariantAt(editor, 0));
    QVERIFY(removeFirstLineOf(editor, 0));
    QVERIFY(noServerDeletions());
    QCOMPARE(storedShape(m_backend, live->id), shape);

    // Discard takes the draft made for the picture away; the live product is as it was.
    QVERIFY(discard(editor));
    QVERIFY(waitUntil([&] { return productRecord(m_backend, copyId).isEmpty(); }));
    QCOMPARE(storedShape(m_backend, live->id), shape);
  }

  // A mart product from the list's add button: no menu sheet (the mart's one menu), the category
  // tree opening to a leaf, a variant without a diet type, and "Save Changes" completing the draft
  // without a department. What reached the stand-in is checked, and the list sells it.
  void martProductIsMadeFromStartToFinish() {
    QVERIFY(world().choose(kMart));
    world().app->router().go(QStringLiteral("/products"));
    ProductScreen* list = world().waitShown<ProductScreen>();
    QVERIFY(list);
    ProductSetupBloc& setup = world().providers().read<ProductSetupBloc>();
    // The list asks for the mart's setup data once it shows; until then the restaurant's is held.
    QVERIFY(waitUntil([&] {
      const auto* loaded = std::get_if<ProductSetupLoaded>(&setup.state());
      return loaded && !loaded->isRefreshing && !loaded->productTypes.isEmpty() &&
             loaded->productTypes.first().branchTypeId == std::optional<qint64>(2);
    }));
    const auto& types = std::get<ProductSetupLoaded>(setup.state()).productTypes;
    QVERIFY(!types.isEmpty());
    const qint64 groceries = types.first().id;
    QCOMPARE(types.first().name, std::optional<QString>(QStringLiteral("Groceries")));

    QTest::mouseClick(list->addButton()->findChild<PrimaryButton*>(), Qt::LeftButton);
    EditProductScreen* editor = world().waitShown<EditProductScreen>();
    QVERIFY(editor);
    QVERIFY(!world().shown<ProductTypeSelectionSheet>());
    QCOMPARE(editor->title(), QStringLiteral("Create Product"));
    QVERIFY(waitUntil([&] {
      auto* badge = editor->findChild<AppBadge*>(QStringLiteral("type_badge"));
      return badge && badge->isVisible() && badge->text().compare("Groceries", Qt::CaseInsensitive) == 0;
    }));
    typeInto(editor->nameField(), QStringLiteral("Brown Rice"));
    typeInto(editor->descriptionField(), QStringLiteral("Whole grain, 1 kg bag"));

    // The category tree: roots only at first; a category with children opens and is never chosen.
    pressEnter(editor->categoryField());
    CategorySelectionSheet* sheet = world().waitShown<CategorySelectionSheet>();
    QVERIFY(sheet);
    const auto visibleNames = [&] {
      QStringList names;
      for (const CategoryModel& c : sheet->visibleCategories()) {
        names << c.name.value_or(QString());
      }
      return names;
    };
    QCOMPARE(visibleNames(), (QStringList{"Food", "Household", "Beverages"}));
    pressEnter(sheet->rows().first());
    QVERIFY(waitUntil([&] { return visibleNames().size() == 6; }));
    QCOMPARE(visibleNames(),
             (QStringList{"Food", "Rice and Lentils", "Cooking Oil", "Snacks", "Household", "Beverages"}));
    QVERIFY(!sheet->selectedId());
    QVERIFY(!sheet->nextButton()->isInteractive());

    QWidget* rice = nullptr;
    QVERIFY(waitUntil([&] {
      for (QWidget* row : sheet->rows()) {
        if (row->isVisible() && row->property("categoryId").toLongLong() == 13) {
          rice = row;
        }
      }
      return rice != nullptr;
    }));
    pressEnter(rice);
    QVERIFY(waitUntil([&] { return sheet->selectedId() == std::optional<qint64>(13); }));
    savePicture(*sheet->window(), QStringLiteral("mart_category_sheet.png"));
    QVERIFY(waitUntil([&] { return sheet->nextButton()->isInteractive(); }));  // it takes a press once enabled
    pressEnter(sheet->nextButton());
    QVERIFY(waitUntil([&] { return editor->selectedCategoryId() == std::optional<qint64>(13); }));
    QCOMPARE(editor->categoryText(), QStringLiteral("Rice and Lentils"));

    pressEnter(editor->imageStrip()->addTile());
    QVERIFY(
        waitUntil([&] { return editor->images().size() == 1 && !editor->isUploading(); }, std::chrono::seconds(15)));
    const qint64 draftId = editor->currentProductId();
    QVERIFY(draftId > 0);
    QCOMPARE(productRecord(m_backend, draftId)["productTypeId"].toInteger(), groceries);

    // The variant page: the type is optional and none is chosen.
    QVERIFY(waitUntil([&] { return editor->addVariantButton()->isInteractive(); }));
    pressEnter(editor->addVariantButton());
    AddVariantScreen* page = world().waitShown<AddVariantScreen>();
    QVERIFY(page);
    bool optionalShown = false;
    for (QLabel* label : page->findChildren<QLabel*>()) {
      optionalShown = optionalShown || (label->isVisible() && label->text() == QStringLiteral(" (Optional)"));
    }
    QVERIFY(optionalShown);
    QCOMPARE(page->dietText(), QStringLiteral("Select diet type"));
    typeInto(page->nameField(), QStringLiteral("1 kg"));
    const QList<QPair<QString, QString>> lines{{"Retail", "245.50"}, {"Wholesale", "226.25"}};
    for (int i = 0; i < lines.size(); ++i) {
      pressEnter(page->findChild<PrimaryButton*>(QStringLiteral("add_pricing")));
      QVERIFY(waitUntil([&] { return page->pricingCards().size() == i + 1; }));
      QWidget* card = page->pricingCards().at(i);
      typeInto(card->findChild<CustomTextField*>(QStringLiteral("pricing_price")), lines.at(i).second);
      typeInto(card->findChild<CustomTextField*>(QStringLiteral("pricing_name")), lines.at(i).first);
    }
    savePicture(*world().host, QStringLiteral("mart_variant_editor.png"));
    pressEnter(page->confirmButton());
    QVERIFY(waitUntil([&] { return !world().shown<AddVariantScreen>(); }));
    QCOMPARE(editor->variants().size(), 1);
    QCOMPARE(editor->variants().first().productDietTypeId, std::optional<qint64>());
    const QList<VariantCard*> cards = shownVariantCards(editor);
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.first()->findChild<QLabel*>(QStringLiteral("diet_tag"))->text(), QStringLiteral("GENERAL"));
    savePicture(*world().host, QStringLiteral("mart_product_editor.png"));

    // "Save Changes" completes the draft at once: no department sheet on a mart. Pressed twice in
    // one turn, it sends once.
    m_backend.clearJournal();
    QPointer<EditProductScreen> guarded(editor);
    pressEnter(editor->saveButton());
    pressEnter(editor->saveButton());
    QVERIFY(waitUntil([&] { return !guarded; }, std::chrono::seconds(15)));
    QVERIFY(!world().shown<DepartmentSelectionSheet>());
    QVERIFY(world().snackbarSays(QStringLiteral("Product updated successfully")));
    const QJsonArray completions = m_backend.journal(QStringLiteral("CompleteProductDraft"));
    QCOMPARE(completions.size(), 1);
    const QJsonObject variables = completions.first()["variables"].toObject();
    QVERIFY(variables["departmentTypeId"].isNull() || variables["departmentTypeId"].isUndefined());
    QCOMPARE(variables["completeProductDraftId"].toInteger(), draftId);

    const QJsonObject stored = productRecord(m_backend, draftId);
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored["isDraft"].toBool());
    QCOMPARE(stored["branchId"].toInteger(), kMart);
    QCOMPARE(stored["name"].toString(), QStringLiteral("Brown Rice"));
    QCOMPARE(stored["description"].toString(), QStringLiteral("Whole grain, 1 kg bag"));
    QCOMPARE(stored["categoryId"].toInteger(), 13);
    QCOMPARE(stored["productTypeId"].toInteger(), groceries);
    QVERIFY(stored["departmentTypeId"].isNull());
    const QList<QJsonObject> storedVariants = variantsOf(m_backend, draftId);
    QCOMPARE(storedVariants.size(), 1);
    QCOMPARE(storedVariants.first()["name"].toString(), QStringLiteral("1 kg"));
    QVERIFY(storedVariants.first()["productDietTypeId"].isNull());
    QCOMPARE(pricesOf(m_backend, draftId), (QList<double>{226.25, 245.5}));
    int pictures = 0;
    for (const QJsonValue& image : recordsOf(m_backend, QStringLiteral("productImages"))) {
      pictures += image["productId"].toInteger() == draftId ? 1 : 0;
    }
    QCOMPARE(pictures, 1);

    // The mart's product list, which order taking reads, sells it at those prices.
    ProductBloc& products = world().providers().read<ProductBloc>();
    QVERIFY(waitUntil(
        [&] {
          const auto* loaded = std::get_if<ProductLoaded>(&products.state());
          if (!loaded || loaded->isRefreshing) {
            return false;
          }
          for (const ProductModel& p : loaded->products) {
            if (p.id == draftId && p.variants && p.variants->size() == 1) {
              const auto& prices = p.variants->first().pricings;
              return prices && prices->size() == 2 && prices->at(0).price == 245.5 && prices->at(1).price == 226.25;
            }
          }
          return false;
        },
        std::chrono::seconds(15)));
  }
};

VELTO_TEST_CLASS(ProductEditorTest);
#include "product_editor_test.moc"
