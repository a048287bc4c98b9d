// The product screens in the running application against the stand-in's demo restaurant: the list
// with its filters and search, a product created through the editor with a picture, a variant and
// price lines with paisa, kept as a draft, reopened and published, then edited and deleted; drafts,
// menus and the barcode pages. Pictures of every screen are saved for review.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/draft_bloc/draft_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_detail_bloc/product_detail_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/router/app_context.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/remote_config_service.h"
#include "product_world.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/product_repo/product_repo.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "screens/branch/branch_selection_screen.h"
#include "screens/edit_product/add_variant_screen.h"
#include "screens/edit_product/edit_product_screen.h"
#include "screens/edit_product/widgets/category_selection_sheet.h"
#include "screens/edit_product/widgets/department_selection_sheet.h"
#include "screens/edit_product/widgets/diet_type_selection_sheet.h"
#include "screens/edit_product/widgets/product_image_picker.h"
#include "screens/edit_product/widgets/variant_card.h"
#include "screens/inventory/barcode_add_to_menu_screen.h"
#include "screens/inventory/barcode_manual_entry_screen.h"
#include "screens/menus/menus_screen.h"
#include "screens/product_details/product_details_screen.h"
#include "screens/product_screen/drafts_screen.h"
#include "screens/product_screen/menu_products_screen.h"
#include "screens/product_screen/product_screen.h"
#include "screens/product_screen/widgets/product_card.h"
#include "screens/product_screen/widgets/product_type_selection_sheet.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "shell/router/app_router.h"
#include "support/accessible_tree.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/kit_buttons.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;
using namespace velto::test;
using namespace velto::test::products;

class ProductScreensTest : public QObject {
  Q_OBJECT

  BackendLauncher m_backend;
  std::unique_ptr<World> m_world;

  World& world() { return *m_world; }
  // The menus of the branch, once their holder has loaded them (it may still be loading on a busy machine).
  const ProductSetupLoaded* loadedSetup() {
    const ProductSetupLoaded* loaded = nullptr;
    waitUntil([&] {
      loaded = std::get_if<ProductSetupLoaded>(&world().providers().read<ProductSetupBloc>().state());
      return loaded != nullptr;
    });
    return loaded;
  }

  // Opens a new product's editor from the list's add button through the menu choice.
  EditProductScreen* openNewProductEditor(bool withPicture) {
    world().app->router().go(QStringLiteral("/products"));
    ProductScreen* list = world().waitShown<ProductScreen>();
    if (!list || !waitUntil([&] {
          return std::holds_alternative<ProductSetupLoaded>(world().providers().read<ProductSetupBloc>().state());
        })) {
      return nullptr;
    }
    QTest::mouseClick(list->addButton()->findChild<PrimaryButton*>(), Qt::LeftButton);
    ProductTypeSelectionSheet* sheet = world().waitShown<ProductTypeSelectionSheet>();
    if (!sheet) {
      return nullptr;
    }
    // The last menu is offered first; the restaurant's food menu is chosen by name.
    QWidget* food = nullptr;
    for (OrderTapCard* row : sheet->findChildren<OrderTapCard*>(QStringLiteral("product_type_row"))) {
      if (!food) {
        food = row;
      }
      if (row->accessibleName().contains(QStringLiteral("Food"), Qt::CaseInsensitive)) {
        food = row;
      }
    }
    pressEnter(food);
    if (withPicture) {
      savePicture(*sheet->window(), QStringLiteral("product_type_sheet.png"));
    }
    pressEnter(sheet->nextButton());
    return world().waitShown<EditProductScreen>();
  }

  // Adds one variant with the given price lines through the variant page.
  bool addVariant(EditProductScreen* editor, const QString& name, const QList<QPair<QString, QString>>& lines,
                  bool withPicture) {
    if (!waitUntil([&] { return editor->addVariantButton()->isInteractive(); })) {
      qWarning("Add stays inert");
      return false;
    }
    pressEnter(editor->addVariantButton());
    AddVariantScreen* page = world().waitShown<AddVariantScreen>();
    if (!page) {
      return false;
    }
    pressEnter(page->dietPicker());
    DietTypeSelectionSheet* diets = world().waitShown<DietTypeSelectionSheet>();
    if (!diets || diets->rows().isEmpty()) {
      qWarning("no diet sheet");
      return false;
    }
    if (withPicture) {
      savePicture(*diets->window(), QStringLiteral("diet_type_sheet.png"));
    }
    pressEnter(diets->rows().first());
    if (!waitUntil([&] { return !world().shown<DietTypeSelectionSheet>(); })) {
      return false;
    }
    typeInto(page->nameField(), name);
    for (int i = 0; i < lines.size(); ++i) {
      pressEnter(page->findChild<PrimaryButton*>(QStringLiteral("add_pricing")));
      if (!waitUntil([&] { return page->pricingCards().size() == i + 1; })) {
        return false;
      }
      QWidget* card = page->pricingCards().at(i);
      typeInto(card->findChild<CustomTextField*>(QStringLiteral("pricing_price")), lines.at(i).second);
      typeInto(card->findChild<CustomTextField*>(QStringLiteral("pricing_name")), lines.at(i).first);
    }
    if (withPicture) {
      savePicture(*world().host, QStringLiteral("variant_editor.png"));
    }
    pressEnter(page->confirmButton());
    return waitUntil([&] { return !world().shown<AddVariantScreen>(); });
  }

  bool chooseCategory(EditProductScreen* editor, bool withPicture) {
    pressEnter(editor->categoryField());
    CategorySelectionSheet* sheet = world().waitShown<CategorySelectionSheet>();
    if (!sheet || sheet->rows().isEmpty()) {
      qWarning("no category sheet");
      return false;
    }
    pressEnter(sheet->rows().first());
    if (!waitUntil([&] { return sheet->selectedId().has_value(); })) {
      return false;
    }
    if (withPicture) {
      savePicture(*sheet->window(), QStringLiteral("category_sheet.png"));
    }
    if (!waitUntil([&] { return sheet->nextButton()->isInteractive(); })) {  // it takes a press once enabled
      return false;
    }
    pressEnter(sheet->nextButton());
    return waitUntil([&] { return !world().shown<CategorySelectionSheet>() && editor->selectedCategoryId(); });
  }

  // "Save Changes" on a restaurant: the department sheet, its first department, and the editor
  // closing on the published product.
  bool publish(EditProductScreen* editor, bool withPicture) {
    QPointer<EditProductScreen> guarded(editor);
    // Pressed twice in one turn: one department sheet.
    pressEnter(editor->saveButton());
    pressEnter(editor->saveButton());
    DepartmentSelectionSheet* sheet = world().waitShown<DepartmentSelectionSheet>();
    if (!sheet || sheet->tiles().isEmpty()) {
      qWarning("no department sheet");
      return false;
    }
    QTest::qWait(200);
    int sheets = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
      sheets += qobject_cast<DepartmentSelectionSheet*>(widget) && widget->isVisible() ? 1 : 0;
    }
    if (sheets != 1) {
      qWarning("%d department sheets", sheets);
      return false;
    }
    pressEnter(sheet->tiles().first());
    if (withPicture) {
      savePicture(*sheet->window(), QStringLiteral("department_sheet.png"));
    }
    pressEnter(sheet->confirmButton());
    return waitUntil([&] { return !guarded || !guarded->isVisible(); }, std::chrono::seconds(15));
  }

  // The visible card of a draft on the drafts page, if it is drawn.
  ProductCard* draftCard(qint64 draftId) {
    for (ProductCard* c : world().host->findChildren<ProductCard*>()) {
      if (c->isVisible() && c->product().id == draftId) {
        return c;
      }
    }
    return nullptr;
  }

  std::optional<ProductModel> liveProductNamed(const QString& name) {
    ProductRepo& repo = world().providers().read<ProductRepo>();
    for (const ProductModel& product : await(repo.searchProducts(1))) {
      if (product.name == name) {
        return product;
      }
    }
    return std::nullopt;
  }

  QList<ProductModel> drafts() { return await(world().providers().read<ProductRepo>().searchProductDrafts(1)); }

 private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    VELTO_REQUIRE_BACKEND();
    QVERIFY2(m_backend.start(), qPrintable(m_backend.errorString()));
    m_backend.applyToEnvironment();
    m_world = std::make_unique<World>();
    QVERIFY(world().start());
    QVERIFY(world().chooseRestaurant());
  }

  void cleanupTestCase() {
    m_world.reset();
    BackendLauncher::clearEnvironment();
  }

  // The list from the drawer's route: tiles, the search switching to price-line rows, the type
  // filter, and a row opening the product's details.
  void listSearchesAndOpensDetails() {
    world().app->router().go(QStringLiteral("/products"));
    ProductScreen* list = world().waitShown<ProductScreen>();
    QVERIFY(list);
    QVERIFY(
        waitUntil([&] { return !list->listArea()->findChildren<ProductCard*>().isEmpty(); }, std::chrono::seconds(15)));
    QVERIFY(list->countLabel()->text().startsWith(QStringLiteral("Showing ")));
    savePicture(*world().host, QStringLiteral("product_list.png"));

    QLineEdit* search = list->searchField()->lineEdit();
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search, QStringLiteral("momo"));
    QVERIFY(waitUntil([&] { return !list->listArea()->findChildren<OrderTapCard*>("flat_variant_row").isEmpty(); }));
    QVERIFY(list->listArea()->findChildren<ProductCard*>().isEmpty());
    // The server is asked only once the typing has paused.
    QCOMPARE(list->appliedQuery(), QString());
    QVERIFY(waitUntil([&] { return list->appliedQuery() == QStringLiteral("momo"); }));
    savePicture(*world().host, QStringLiteral("product_list_search.png"));
    const QList<OrderTapCard*> rows = list->listArea()->findChildren<OrderTapCard*>("flat_variant_row");
    for (OrderTapCard* row : rows) {
      QVERIFY2(row->accessibleName().contains(QStringLiteral("NPR ")), qPrintable(row->accessibleName()));
    }
    pressEnter(rows.first());
    ProductDetailsScreen* details = world().waitShown<ProductDetailsScreen>();
    QVERIFY(details);
    QVERIFY(
        waitUntil([&] { return details->view() == ProductDetailsScreen::View::Content; }, std::chrono::seconds(15)));
    QVERIFY(!details->content()->findChildren<QWidget*>(QStringLiteral("pricing_card")).isEmpty());
    QVERIFY(details->menuButton());
    // Read as a screen reader reads it: every stop named (the page and its variant chips scroll, but
    // neither is a stop of its own).
    QStringList faults = accessibilityFaults(AccessibleTree(world().host));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    savePicture(*world().host, QStringLiteral("product_details.png"));
    world().app->router().pop();
    QVERIFY(waitUntil([&] { return world().shown<ProductScreen>() != nullptr; }));
    list = world().shown<ProductScreen>();
    QTest::mouseClick(list->searchField()->clearButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !list->listArea()->findChildren<ProductCard*>().isEmpty(); }));

    // One menu: the label names it and the tiles hold only its products.
    const ProductSetupLoaded* setup = loadedSetup();
    QVERIFY(setup && !setup->productTypes.isEmpty());
    const ProductTypeModel menu = setup->productTypes.first();
    list->setSelectedTypeIds({menu.id});
    QCOMPARE(list->typeLabel(), menu.name.value_or(QString()));
    for (ProductCard* card : list->listArea()->findChildren<ProductCard*>()) {
      QCOMPARE(card->product().productTypeId, std::optional<qint64>(menu.id));
    }
    list->setSelectedTypeIds({});
  }

  // A refresh answered with the products on show keeps their rows: the menu a row's "More actions"
  // has open stays open, and Escape gives the keyboard back to that button.
  void refreshKeepsARowsOpenMenu() {
    world().app->router().go(QStringLiteral("/products"));
    ProductScreen* list = world().waitShown<ProductScreen>();
    QVERIFY(list);
    ProductBloc& products = world().providers().read<ProductBloc>();
    const auto settled = [&] {
      const auto* loaded = std::get_if<ProductLoaded>(&products.state());
      return loaded && !loaded->isRefreshing && !list->listArea()->findChildren<ProductCard*>().isEmpty();
    };
    QVERIFY(waitUntil(settled, std::chrono::seconds(15)));
    QPointer<ActionMenuButton> opener(list->listArea()->findChildren<ProductCard*>().first()->menuButton());
    QVERIFY(opener);
    pressEnter(opener);
    QPointer<QMenu> menu(opener->findChild<QMenu*>());
    QVERIFY(menu && waitUntil([&] { return menu && menu->isVisible(); }));

    int changes = 0;
    QObject counting;
    connect(&products, &BlocBase::stateChanged, &counting, [&changes] { ++changes; });
    list->fetchInitialData();
    QVERIFY(waitUntil([&] { return changes >= 2 && settled(); }, std::chrono::seconds(15)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(opener, "the refresh built the rows again");
    QVERIFY(menu && menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !menu || !menu->isVisible(); }));
    QCOMPARE(QApplication::focusWidget(), opener.data());
  }

  // The search's price-line rows drawn anew keep the keyboard where it was: on the search field
  // while a word is typed, and on the row it was on when a refresh brings a changed product (not on
  // the page's first control).
  void searchRowsKeepTheKeyboard() {
    world().app->router().go(QStringLiteral("/products"));
    ProductScreen* list = world().waitShown<ProductScreen>();
    QVERIFY(list);
    ProductBloc& products = world().providers().read<ProductBloc>();
    world().host->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world().host->window()));
    QLineEdit* search = list->searchField()->lineEdit();
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search, QStringLiteral("momo"));
    const auto settled = [&] {
      const auto* loaded = std::get_if<ProductLoaded>(&products.state());
      return loaded && !loaded->isRefreshing && loaded->query == QStringLiteral("momo") &&
             list->listArea()->findChildren<OrderTapCard*>(QStringLiteral("flat_variant_row")).size() >= 2;
    };
    QVERIFY(waitUntil(settled, std::chrono::seconds(15)));
    const auto rows = [&] { return list->listArea()->findChildren<OrderTapCard*>(QStringLiteral("flat_variant_row")); };
    const QList<FlatVariantItem> items =
        ProductScreen::flatItems(std::get<ProductLoaded>(products.state()).products, QStringLiteral("momo"));
    QCOMPARE(items.size(), rows().size());
    // Typing redraws the rows under the field, which keeps the keyboard.
    QCOMPARE(QApplication::focusWidget(), search);
    QPointer<OrderTapCard> row(rows().at(1));
    const QString name = row->accessibleName();
    row->setFocus(Qt::TabFocusReason);

    const qint64 changed = items.at(1).product.id;
    const QString description = QStringLiteral("Steamed to order");
    m_backend.control("PATCH", QStringLiteral("/records/products/%1").arg(changed),
                      QJsonObject{{"description", description}});
    QTest::keyClick(row, Qt::Key_F5);
    QVERIFY(waitUntil(
        [&] {
          const auto* loaded = std::get_if<ProductLoaded>(&products.state());
          return settled() && std::any_of(loaded->products.begin(), loaded->products.end(), [&](const ProductModel& p) {
                   return p.id == changed && p.description == description;
                 });
        },
        std::chrono::seconds(15)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!row, "the refresh was expected to draw the rows again");
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused == rows().at(1) && focused->accessibleName() == name,
             qPrintable(focused ? focused->metaObject()->className() + QStringLiteral(" ") + focused->accessibleName()
                                : QStringLiteral("nothing")));
    QTest::mouseClick(list->searchField()->clearButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !list->listArea()->findChildren<ProductCard*>().isEmpty(); }));
  }

  // The variant page's confirmation over what is typed: the first failing check shows its message
  // and returns nothing; prices are checked as they will be saved (rounded to the paisa), and one
  // beyond the largest allowed also marks its field.
  void variantPageRefusesWhatCannotBeSold_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    const QString fill = QStringLiteral("Please fill all pricing details correctly");
    const QString tooLarge = QStringLiteral("Price must not exceed NPR 10000000");
    QTest::newRow("empty name") << QString() << "180"
                                << "Variant name is required";
    QTest::newRow("blank name") << "   "
                                << "180"
                                << "Variant name is required";
    QTest::newRow("price 0") << "Plate"
                             << "0" << fill;
    QTest::newRow("negative price") << "Plate"
                                    << "-5" << fill;
    QTest::newRow("below half a paisa") << "Plate"
                                        << "0.004" << fill;
    QTest::newRow("not a number") << "Plate"
                                  << "abc" << fill;
    QTest::newRow("untouched") << "Plate" << QString() << fill;
    QTest::newRow("too large") << "Plate"
                               << "10000000.01" << tooLarge;
    QTest::newRow("far too large") << "Plate"
                                   << "1e300" << tooLarge;
    QTest::newRow("half a paisa") << "Plate"
                                  << "0.005" << QString();
    QTest::newRow("the largest price") << "Plate"
                                       << "10000000" << QString();
  }
  void variantPageRefusesWhatCannotBeSold() {
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QWidget host;
    host.resize(1280, 720);
    AppContext context{world().app->providers(), world().app->router(), host};
    DietTypeModel veg;
    veg.id = 1;
    veg.name = QStringLiteral("Veg");
    AddVariantScreen page(context, std::nullopt, {veg}, false, &host);
    host.show();
    page.setDietTypeId(1);
    typeInto(page.nameField(), name);
    page.addPricing();
    QCOMPARE(page.priceFields().size(), 1);
    typeInto(page.priceFields().first(), price);
    typeInto(page.pricingCards().first()->findChild<CustomTextField*>(QStringLiteral("pricing_name")),
             QStringLiteral("Full"));
    page.confirm();
    CustomSnackbar* bar = CustomSnackbar::current(&host);
    QCOMPARE(bar ? bar->message() : QString(), message);
    QCOMPARE(page.result().has_value(), message.isEmpty());
    const bool marked = message == QStringLiteral("Price must not exceed NPR 10000000");
    QCOMPARE(page.priceFields().first()->shownError(),
             marked ? std::optional<QString>(message) : std::optional<QString>());
    if (page.result()) {
      QCOMPARE(page.result()->name, name.trimmed());
      QCOMPARE(page.result()->pricings->first().price, std::optional<double>(price.toDouble()));
    }
  }

  // The search asks the server only once typing has paused for the whole debounce on the clock: a
  // key pressed before then starts the wait again.
  void searchWaitsForThePauseInTyping() {
    test::FakeClock clock;
    std::unique_ptr<ProductScreen> list;
    AppContext context{world().app->providers(), world().app->router(), *world().host};
    {
      test::FakeClock::Scope scope(clock);
      list = std::make_unique<ProductScreen>(context);
    }
    const auto pause = std::chrono::milliseconds(ProductScreen::kDebounceMs);
    QVERIFY(pause >= std::chrono::milliseconds(300));
    QLineEdit* search = list->searchField()->lineEdit();
    QTest::keyClicks(search, QStringLiteral("mo"));
    clock.advance(pause - std::chrono::milliseconds(1));
    QCOMPARE(list->appliedQuery(), QString());
    QTest::keyClicks(search, QStringLiteral("mo"));
    clock.advance(pause - std::chrono::milliseconds(1));
    QCOMPARE(list->appliedQuery(), QString());
    clock.advance(std::chrono::milliseconds(1));
    QCOMPARE(list->appliedQuery(), QStringLiteral("momo"));
    list.reset();
    QVERIFY(waitUntil([&] {
      const auto* loaded = std::get_if<ProductLoaded>(&world().app->providers().read<ProductBloc>().state());
      return loaded && !loaded->isRefreshing;
    }));
  }

  // Done when: a product with a picture, two variants and price lines with paisa is kept as a draft,
  // reopened from the drafts and published; the list holder the add-order screen reads then sells
  // it at those prices.
  void createDraftThenPublish() {
    EditProductScreen* editor = openNewProductEditor(true);
    QVERIFY(editor);
    QCOMPARE(editor->title(), QStringLiteral("Create Product"));
    typeInto(editor->nameField(), QStringLiteral("Buff Sekuwa"));
    typeInto(editor->descriptionField(), QStringLiteral("Grilled on the fire"));
    QVERIFY(chooseCategory(editor, true));
    pressEnter(editor->imageStrip()->addTile());
    QVERIFY(
        waitUntil([&] { return editor->images().size() == 1 && !editor->isUploading(); }, std::chrono::seconds(15)));
    const qint64 draftId = editor->currentProductId();
    QVERIFY(draftId > 0);
    QVERIFY(addVariant(
        editor, QStringLiteral("Plate"),
        {{QStringLiteral("Full"), QStringLiteral("250.75")}, {QStringLiteral("Half"), QStringLiteral("130.50")}},
        true));
    QVERIFY(addVariant(editor, QStringLiteral("Skewer"), {{QStringLiteral("Single"), QStringLiteral("95.25")}}, false));
    QCOMPARE(editor->variants().size(), 2);
    savePicture(*world().host, QStringLiteral("product_editor.png"));

    // Leaving asks; "Save as Draft" writes the draft and closes.
    QPointer<EditProductScreen> guarded(editor);
    pressEnter(editor->findChild<QWidget*>(QStringLiteral("back_button")));
    QVERIFY(world().waitShown<AppConfirmDialog>());
    savePicture(*world().host, QStringLiteral("save_draft_dialog.png"));
    QVERIFY(world().answer(true));
    QVERIFY(waitUntil([&] { return !guarded; }, std::chrono::seconds(15)));
    const QJsonObject stored = productRecord(m_backend, draftId);
    QCOMPARE(stored["name"].toString(), QStringLiteral("Buff Sekuwa"));
    QVERIFY(stored["isDraft"].toBool());
    QCOMPARE(pricesOf(m_backend, draftId), (QList<double>{95.25, 130.5, 250.75}));

    // Reopened from the drafts page and published.
    world().app->router().go(QStringLiteral("/drafts"));
    DraftsScreen* draftsScreen = world().waitShown<DraftsScreen>();
    QVERIFY(draftsScreen);
    QVERIFY(waitUntil([&] { return draftCard(draftId) != nullptr; }));
    savePicture(*world().host, QStringLiteral("drafts.png"));
    // Looked up again: the list may have been drawn anew while the picture was taken.
    ProductCard* card = draftCard(draftId);
    QVERIFY(card);
    pressEnter(card);
    editor = world().waitShown<EditProductScreen>();
    QVERIFY(editor);
    QCOMPARE(editor->currentProductId(), draftId);
    QCOMPARE(editor->nameField()->text(), QStringLiteral("Buff Sekuwa"));
    QVERIFY(publish(editor, true));
    QVERIFY(world().snackbarSays(QStringLiteral("Product updated successfully")));
    const std::optional<ProductModel> live = liveProductNamed(QStringLiteral("Buff Sekuwa"));
    QVERIFY(live);
    QCOMPARE(pricesOf(m_backend, live->id), (QList<double>{95.25, 130.5, 250.75}));
    ProductBloc& products = world().providers().read<ProductBloc>();
    products.add(FetchProducts{1, std::nullopt});
    QVERIFY(waitUntil([&] {
      const auto* loaded = std::get_if<ProductLoaded>(&products.state());
      if (!loaded || loaded->isRefreshing) {
        return false;
      }
      for (const ProductModel& p : loaded->products) {
        if (p.name == QStringLiteral("Buff Sekuwa") && p.variants && p.variants->size() == 2) {
          const auto& plate = p.variants->at(0).pricings;
          const auto& skewer = p.variants->at(1).pricings;
          return plate && plate->size() == 2 && plate->at(0).price == 250.75 && plate->at(1).price == 130.5 && skewer &&
                 skewer->size() == 1 && skewer->at(0).price == 95.25;
        }
      }
      return false;
    }));

    // The add-order screen sells it at those prices.
    world().app->router().push(QStringLiteral("/add-order"),
                               OrderTypeModel{1, QStringLiteral("Dine In"), 1, std::nullopt, std::nullopt});
    DesktopAddOrderScreen* taking = world().waitShown<DesktopAddOrderScreen>();
    QVERIFY(taking);
    QList<double> sold;
    QVERIFY(waitUntil(
        [&] {
          sold.clear();
          for (const ProductModel& p : taking->productPanel()->loadedProducts()) {
            if (p.name != QStringLiteral("Buff Sekuwa")) {
              continue;
            }
            for (const VariantModel& v : p.variants.value_or(QList<VariantModel>())) {
              for (const PricingModel& line : v.pricings.value_or(QList<PricingModel>())) {
                sold << line.price.value_or(-1);
              }
            }
          }
          std::sort(sold.begin(), sold.end());
          return sold == QList<double>{95.25, 130.5, 250.75};
        },
        std::chrono::seconds(15)));
    world().app->router().pop();
    QVERIFY(waitUntil([&] { return !world().shown<DesktopAddOrderScreen>(); }));
  }

  // Each row's menu button says whose actions it holds. A product edited from its row's menu and
  // saved: the list is drawn again with the saved product, and the keyboard is on that product's new
  // menu button (not wherever Qt moved it when the old row went).
  void rowMenusAreNamedAndASaveKeepsTheKeyboardOnTheRow() {
    const std::optional<ProductModel> live = liveProductNamed(QStringLiteral("Buff Sekuwa"));
    QVERIFY(live);
    world().app->router().go(QStringLiteral("/products"));
    ProductScreen* list = world().waitShown<ProductScreen>();
    QVERIFY(list);
    const auto cardOf = [&](qint64 id) -> ProductCard* {
      for (ProductCard* card : list->listArea()->findChildren<ProductCard*>()) {
        if (card->product().id == id) {
          return card;
        }
      }
      return nullptr;
    };
    QVERIFY(waitUntil([&] { return cardOf(live->id) != nullptr; }, std::chrono::seconds(15)));
    QSet<QString> menuNames;
    const QList<ProductCard*> cards = list->listArea()->findChildren<ProductCard*>();
    for (ProductCard* card : cards) {
      QVERIFY(card->menuButton());
      QCOMPARE(card->menuButton()->accessibleName(), QStringLiteral("Actions for ") + card->accessibleName());
      menuNames.insert(card->menuButton()->accessibleName());
    }
    QCOMPARE(menuNames.size(), cards.size());

    // The keyboard is in the main window (a test before may have left another window active, and
    // the offscreen platform hands no activation back when that one goes).
    world().host->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world().host->window()));

    // Tab down the list: each row's menu button is in view and clear of the floating add button,
    // the last row's too (in a window low enough that the list scrolls).
    const QSize windowSize = world().host->size();
    world().host->resize(windowSize.width(), 420);
    QApplication::processEvents();
    QWidget* add = list->addButton();
    QVERIFY(add->isVisible());
    const QRect addPlace(add->mapTo(list, QPoint(0, 0)), add->size());
    // The add button follows the window's corner.
    QVERIFY2(list->rect().contains(addPlace) && list->height() - addPlace.bottom() < 40,
             qPrintable(QStringLiteral("add button at %1,%2 in a list of %3x%4")
                            .arg(addPlace.x())
                            .arg(addPlace.y())
                            .arg(list->width())
                            .arg(list->height())));
    QSet<QWidget*> menusReached;
    cards.first()->setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 4 * cards.size() && list->listArea()->isAncestorOf(QApplication::focusWidget());
         ++press) {
      QWidget* focused = QApplication::focusWidget();
      if (qobject_cast<ActionMenuButton*>(focused)) {
        QApplication::processEvents();
        const QRect menuPlace(focused->mapTo(list, QPoint(0, 0)), focused->size());
        QVERIFY2(!menuPlace.intersects(addPlace), qPrintable(focused->accessibleName()));
        menusReached.insert(focused);
      }
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(menusReached.size(), cards.size());
    world().host->resize(windowSize);

    QPointer<ActionMenuButton> opener(cardOf(live->id)->menuButton());
    opener->setFocus(Qt::TabFocusReason);
    pressEnter(opener);
    QPointer<QMenu> menu(opener->findChild<QMenu*>());
    QVERIFY(menu && waitUntil([&] { return menu && menu->isVisible(); }));
    menu->setActiveAction(menu->actions().first());  // "Edit"
    QTest::keyClick(menu, Qt::Key_Return);
    EditProductScreen* editor = world().waitShown<EditProductScreen>();
    QVERIFY(editor);
    QVERIFY(waitUntil([&] { return !editor->isInitialising(); }, std::chrono::seconds(15)));
    typeInto(editor->descriptionField(), QStringLiteral("Grilled on charcoal"));
    QVERIFY(publish(editor, false));
    QVERIFY(waitUntil([&] { return world().shown<ProductScreen>() == list; }));
    // The department sheet's window has gone; the offscreen platform gives the main window no
    // activation of its own.
    world().host->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world().host->window()));
    QVERIFY(waitUntil(
        [&] {
          ProductCard* card = cardOf(live->id);
          return card && card->product().description == QStringLiteral("Grilled on charcoal");
        },
        std::chrono::seconds(15)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!opener, "the save was expected to draw the rows again");
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused == cardOf(live->id)->menuButton(),
             qPrintable(focused ? focused->metaObject()->className() + QStringLiteral(" ") + focused->accessibleName()
                                : QStringLiteral("nothing")));
  }

  // A live product is edited through its draft copy; the new name reaches the live product, and the
  // copy does not stay behind.
  void editLiveProductThroughItsCopy() {
    const std::optional<ProductModel> live = liveProductNamed(QStringLiteral("Buff Sekuwa"));
    QVERIFY(live);
    world().app->router().push(QStringLiteral("/product-details"), *live);
    ProductDetailsScreen* details = world().waitShown<ProductDetailsScreen>();
    QVERIFY(details && details->menuButton());
    pressEnter(details->menuButton());
    QVERIFY(waitUntil([&] { return details->menuButton()->openMenu() != nullptr; }));
    QMenu* menu = details->menuButton()->openMenu();
    savePicture(*world().host, QStringLiteral("product_details_menu.png"));
    menu->actions().first()->trigger();
    menu->close();
    EditProductScreen* editor = world().waitShown<EditProductScreen>();
    QVERIFY(editor);
    QCOMPARE(editor->title(), QStringLiteral("Edit Product"));
    QVERIFY(waitUntil([&] { return editor->currentProductId() != live->id && !editor->isInitialising(); },
                      std::chrono::seconds(15)));
    const qint64 copyId = editor->currentProductId();
    typeInto(editor->nameField(), QStringLiteral("Buff Sekuwa Special"));
    QVERIFY(publish(editor, false));
    QVERIFY(waitUntil([&] { return liveProductNamed(QStringLiteral("Buff Sekuwa Special")).has_value(); }));
    for (const ProductModel& draft : drafts()) {
      QVERIFY(draft.id != copyId);
    }
    // The details screen follows the id the editor returned.
    QVERIFY(waitUntil([&] { return details && details->shown().name == QStringLiteral("Buff Sekuwa Special"); },
                      std::chrono::seconds(15)));
    // Delete chosen twice in one turn and confirmed twice: one question, one deletion, and the
    // details close.
    const qsizetype deletionsBefore = m_backend.journal(QStringLiteral("DeleteProduct")).size();
    const QPointer<ActionMenuButton> actions = details->menuButton();
    QCOMPARE(pressTwiceAndConfirm([&] {
               if (actions) {
                 Q_EMIT actions->chosen(QStringLiteral("delete"));
               }
             }),
             1);
    QVERIFY(waitUntil([&] { return !world().shown<ProductDetailsScreen>(); }, std::chrono::seconds(15)));
    QCOMPARE(m_backend.journal(QStringLiteral("DeleteProduct")).size(), deletionsBefore + 1);
    QVERIFY(!liveProductNamed(QStringLiteral("Buff Sekuwa Special")).has_value());
  }

  // A failed draft save keeps the editor open with its fields; discarding a new product whose draft
  // was made for its picture leaves no draft on the stand-in.
  void failedDraftSaveKeepsTheEditorAndDiscardLeavesNoDraft() {
    EditProductScreen* editor = openNewProductEditor(false);
    QVERIFY(editor);
    typeInto(editor->nameField(), QStringLiteral("Aloo Tama"));
    pressEnter(editor->imageStrip()->addTile());
    QVERIFY(
        waitUntil([&] { return editor->images().size() == 1 && !editor->isUploading(); }, std::chrono::seconds(15)));
    const qint64 draftId = editor->currentProductId();
    QVERIFY(draftId > 0);

    m_backend.control(
        "POST", QStringLiteral("/faults"),
        QJsonObject{{"operation", "UpdateProductDraft"}, {"kind", "graphqlError"}, {"message", "Draft is locked"}});
    pressEnter(editor->findChild<QWidget*>(QStringLiteral("back_button")));
    QVERIFY(world().answer(true));
    QVERIFY(world().snackbarSays(QStringLiteral("Failed to save draft: Draft is locked")));
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->nameField()->text(), QStringLiteral("Aloo Tama"));
    QCOMPARE(editor->currentProductId(), draftId);
    savePicture(*world().host, QStringLiteral("draft_save_failed.png"));

    // Offline: the offline message, and the editor stays.
    world().setOnline(false);
    pressEnter(editor->findChild<QWidget*>(QStringLiteral("back_button")));
    QVERIFY(world().answer(true));
    QVERIFY(world().snackbarSays(ConnectivityGuard::offlineMessage()));
    QVERIFY(editor->isVisible());
    world().setOnline(true);

    // Discard deletes the draft made for the picture, although no drafts list is loaded.
    world().providers().read<DraftBloc>().clearLastBranchId();
    QPointer<EditProductScreen> guarded(editor);
    pressEnter(editor->findChild<QWidget*>(QStringLiteral("back_button")));
    QVERIFY(world().answer(false));
    QVERIFY(waitUntil([&] { return !guarded; }, std::chrono::seconds(15)));
    QVERIFY(waitUntil([&] { return productRecord(m_backend, draftId).isEmpty(); }));
  }

  // A draft deleted from its tile on the drafts page is gone on the stand-in and from the list.
  void deleteADraftFromItsTile() {
    const qint64 draftId = await(world().providers().read<ProductRepo>().createProductDraft(1, 1));
    QVERIFY(draftId > 0);
    world().app->router().go(QStringLiteral("/drafts"));
    QVERIFY(waitUntil([&] { return draftCard(draftId) != nullptr; }, std::chrono::seconds(15)));
    QPointer<ProductCard> card = draftCard(draftId);
    QCOMPARE(card->title(), ProductCard::kUntitledDraft + QString::number(draftId));
    pressEnter(card->menuButton());
    QVERIFY(waitUntil([&] { return card && card->menuButton()->openMenu() != nullptr; }));
    QMenu* menu = card->menuButton()->openMenu();
    menu->actions().last()->trigger();
    menu->close();
    AppConfirmDialog* dialog = world().waitShown<AppConfirmDialog>();
    QVERIFY(dialog);
    savePicture(*world().host, QStringLiteral("delete_draft_dialog.png"));
    // The list is drawn anew while the question is open (a refresh answers), and the tile with it:
    // the deletion the user then confirms still happens.
    world().providers().read<DraftBloc>().add(FetchDrafts{1});
    QVERIFY(waitUntil([&] { return card.isNull() && draftCard(draftId) != nullptr; }, std::chrono::seconds(15)));
    QVERIFY(world().shown<AppConfirmDialog>() == dialog);
    QVERIFY(world().answer(true));
    QVERIFY(waitUntil([&] { return productRecord(m_backend, draftId).isEmpty(); }));
    QVERIFY(waitUntil([&] {
      const auto* loaded = std::get_if<DraftLoaded>(&world().providers().read<DraftBloc>().state());
      return loaded && std::none_of(loaded->drafts.begin(), loaded->drafts.end(),
                                    [&](const ProductModel& d) { return d.id == draftId; });
    }));
  }

  // The drafts page drawn anew keeps the keyboard on the list: a refresh that brings another draft
  // leaves it on the same tile, and a draft deleted from its tile's menu gives it to the same control
  // of the tile that took its place (not to the page's first control or wherever Qt moved it).
  void draftsKeepTheKeyboardOnTheList() {
    ProductRepo& repo = world().providers().read<ProductRepo>();
    DraftBloc& drafts = world().providers().read<DraftBloc>();
    const qint64 older = await(repo.createProductDraft(kRestaurant, 1));
    const qint64 newer = await(repo.createProductDraft(kRestaurant, 1));
    world().app->router().go(QStringLiteral("/drafts"));
    DraftsScreen* page = world().waitShown<DraftsScreen>();
    QVERIFY(page);
    page->refresh();  // the page may have been open already
    const auto settledWith = [&](qint64 id) {
      const auto* loaded = std::get_if<DraftLoaded>(&drafts.state());
      return loaded && !loaded->isRefreshing && draftCard(id) != nullptr;
    };
    QVERIFY(waitUntil([&] { return settledWith(older) && settledWith(newer); }, std::chrono::seconds(15)));
    world().host->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world().host->window()));
    const auto focusName = [] {
      QWidget* focused = QApplication::focusWidget();
      return focused ? QString::fromLatin1(focused->metaObject()->className()) + QStringLiteral(" ") +
                           focused->accessibleName()
                     : QStringLiteral("nothing");
    };

    QPointer<ProductCard> tile(draftCard(newer));
    tile->setFocus(Qt::TabFocusReason);
    const qint64 third = await(repo.createProductDraft(kRestaurant, 1));
    QTest::keyClick(tile, Qt::Key_F5);
    QVERIFY(waitUntil([&] { return settledWith(third); }, std::chrono::seconds(15)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!tile, "the refresh was expected to draw the tiles again");
    QVERIFY2(QApplication::focusWidget() == draftCard(newer), qPrintable(focusName()));

    // Newest first: third, newer, older. Deleting "newer" from its menu leaves "older" in its place.
    ActionMenuButton* opener = draftCard(newer)->menuButton();
    pressEnter(opener);
    QVERIFY(waitUntil([&] { return opener->openMenu() && opener->openMenu()->isVisible(); }));
    QMenu* menu = opener->openMenu();
    menu->setActiveAction(menu->actions().last());  // "Delete"
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(world().answer(true));
    QVERIFY(waitUntil([&] { return draftCard(newer) == nullptr && settledWith(older); }, std::chrono::seconds(15)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The question's window has gone; the offscreen platform gives the main window no activation of
    // its own.
    world().host->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world().host->window()));
    QVERIFY2(QApplication::focusWidget() == draftCard(older)->menuButton(), qPrintable(focusName()));

    // A deletion the server refuses: its message shows in the list's place until the list is read
    // again; then the keyboard is back on the tile's menu button, not on the page's Back.
    m_backend.control("POST", QStringLiteral("/faults"),
                      QJsonObject{{"operation", "DeleteProductDraft"},
                                  {"kind", "graphqlError"},
                                  {"failNext", 1},
                                  {"message", "Draft deletion refused"}});
    bool refused = false;
    const QMetaObject::Connection watch = connect(&drafts, &BlocBase::stateChanged, this, [&] {
      refused = refused || std::holds_alternative<DraftError>(drafts.state());
    });
    opener = draftCard(older)->menuButton();
    pressEnter(opener);
    QVERIFY(waitUntil([&] { return opener->openMenu() && opener->openMenu()->isVisible(); }));
    menu = opener->openMenu();
    menu->setActiveAction(menu->actions().last());  // "Delete"
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(world().answer(true));
    QVERIFY(waitUntil([&] { return refused && settledWith(older); }, std::chrono::seconds(15)));
    disconnect(watch);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    world().host->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world().host->window()));
    QVERIFY2(QApplication::focusWidget() == draftCard(older)->menuButton(), qPrintable(focusName()));
    m_backend.control("DELETE", QStringLiteral("/faults"));

    for (const qint64 id : {older, third}) {
      await(repo.deleteProductDraft(id));
    }
  }

  // Menus (the last one first), a menu's products, and the two barcode pages.
  void menusAndBarcodePages() {
    world().app->router().go(QStringLiteral("/menus"));
    MenusScreen* menus = world().waitShown<MenusScreen>();
    QVERIFY(menus);
    QVERIFY(waitUntil([&] { return menus->body() && !menus->body()->findChildren<OrderTapCard*>().isEmpty(); }));
    const ProductSetupLoaded* setup = loadedSetup();
    QVERIFY(setup && !setup->productTypes.isEmpty());
    const QList<OrderTapCard*> cards = menus->body()->findChildren<OrderTapCard*>(QStringLiteral("product_type_card"));
    QCOMPARE(cards.size(), setup->productTypes.size());
    QCOMPARE(cards.first()->accessibleName(), setup->productTypes.last().name.value_or(QString()));
    QStringList faults = accessibilityFaults(AccessibleTree(world().host));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    savePicture(*world().host, QStringLiteral("menus.png"));
    // The list may have been drawn again meanwhile (a refresh of the same branch).
    pressEnter(menus->body()->findChildren<OrderTapCard*>(QStringLiteral("product_type_card")).last());
    MenuProductsScreen* menuProducts = world().waitShown<MenuProductsScreen>();
    QVERIFY(menuProducts);
    QVERIFY(
        waitUntil([&] { return menuProducts->body() && !menuProducts->body()->findChildren<ProductCard*>().isEmpty(); },
                  std::chrono::seconds(15)));
    for (ProductCard* card : menuProducts->body()->findChildren<ProductCard*>()) {
      QCOMPARE(card->product().productTypeId, std::optional<qint64>(setup->productTypes.first().id));
    }
    faults = accessibilityFaults(AccessibleTree(world().host));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    savePicture(*world().host, QStringLiteral("menu_products.png"));

    ArgumentMap scanned;
    scanned.emplace(QStringLiteral("barcode"), QStringLiteral("8901234567890"));
    world().app->router().go(QStringLiteral("/inventory/barcode-add-to-menu"), scanned);
    BarcodeAddToMenuScreen* addToMenu = world().waitShown<BarcodeAddToMenuScreen>();
    QVERIFY(addToMenu);
    savePicture(*world().host, QStringLiteral("barcode_add_to_menu.png"));
    pressEnter(addToMenu->createOption());
    EditProductScreen* editor = world().waitShown<EditProductScreen>();
    QVERIFY(editor);
    // Without a menu the variant section cannot add. A record without lists counts as changed, so
    // leaving asks; Discard closes with no result and nothing to delete.
    QVERIFY(!editor->addVariantButton()->isInteractive());
    QVERIFY(editor->isDirty());
    pressEnter(editor->findChild<QWidget*>(QStringLiteral("back_button")));
    QVERIFY(world().answer(false));
    QVERIFY(waitUntil([&] { return world().shown<BarcodeAddToMenuScreen>() != nullptr; }));

    world().app->router().go(QStringLiteral("/inventory/barcode-manual-entry"), QStringLiteral("8901234567890"));
    BarcodeManualEntryScreen* manual = world().waitShown<BarcodeManualEntryScreen>();
    QVERIFY(manual);
    faults = accessibilityFaults(AccessibleTree(world().host));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    manual->nameField()->setText(QStringLiteral("   "));
    QVERIFY(!manual->validate());
    QCOMPARE(manual->nameField()->shownError(), std::optional<QString>(QStringLiteral("Please enter a product name")));
    savePicture(*world().host, QStringLiteral("barcode_manual_entry.png"));
  }
};

VELTO_TEST_CLASS(ProductScreensTest);
#include "product_screens_test.moc"
