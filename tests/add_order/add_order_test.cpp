// Order taking: the price-line search, the variant sheet's lines, and the add-order screen driven
// in the running application against the stand-in's demo restaurant, online and offline.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "core/database/app_database.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/remote_config_service.h"
#include "core/services/sync_service.h"
#include "core/utils/money.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/cart_repo/cart_repo.h"
#include "repositories/category_repo/category_repo.h"
#include "repositories/product_repo/product_repo.h"
#include "repositories/property_repo/property_repo.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/add_order/models/pricing_flattener.h"
#include "screens/add_order/widgets/desktop_cart_panel.h"
#include "screens/add_order/widgets/desktop_category_panel.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "screens/add_order/widgets/order_confirmation_sheet.h"
#include "screens/add_order/widgets/pricing_list_item.h"
#include "screens/add_order/widgets/table_selection_sheet.h"
#include "screens/add_order/widgets/variant_selection_sheet.h"
#include "screens/branch/branch_selection_screen.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "shell/router/app_router.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_channel.h"
#include "support/shown_messages.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/custom_snackbar.h"
#include "widgets/icon_button.h"
#include "widgets/kit_buttons.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace velto;
using namespace velto::test;

namespace {

void savePicture(QWidget& widget, const QString& name) { velto::test::savePicture(widget, "add_order", name); }

ProductModel product(qint64 id, const QString& name, QList<VariantModel> variants) {
  ProductModel p;
  p.id = id;
  p.name = name;
  p.variants = std::move(variants);
  return p;
}

VariantModel variant(const QString& name, QList<PricingModel> pricings) {
  VariantModel v;
  v.name = name;
  v.pricings = std::move(pricings);
  return v;
}

PricingModel pricing(qint64 id, const QString& name, double price) {
  PricingModel p;
  p.id = id;
  p.name = name;
  p.price = price;
  p.currency = QStringLiteral("NPR");
  return p;
}

OrderItemModel line(const QString& id, qint64 productId, qint64 quantity) {
  OrderItemModel item;
  item.id = id;
  item.productId = productId;
  item.quantity = quantity;
  return item;
}

// The application signed in as the demo owner, with offline order taking switched on.
class World : public AppWorld {
 public:
  World() : AppWorld(Options{true}) {}

  bool start() { return startAtBranchSelection(); }

  DesktopAddOrderScreen* openAddOrder(const OrderTypeModel& type) {
    app->router().push(QStringLiteral("/add-order"), type);
    DesktopAddOrderScreen* screen = nullptr;
    waitUntil([&] { return (screen = shown<DesktopAddOrderScreen>()) != nullptr; });
    return screen;
  }

  // Waits for the order list the screen asked for after a creation (nothing may be left running
  // when the world goes).
  bool ordersSettled() const {
    const OrderBloc& orders = app->providers().read<OrderBloc>();
    if (waitUntil(
            [&orders] {
              const auto* loaded = std::get_if<OrderLoaded>(&orders.state());
              return loaded && !loaded->isRefreshing;
            },
            std::chrono::seconds(15))) {
      return true;
    }
    // The kind of state only: a loaded list holds customers' names.
    const OrderState& state = orders.state();
    const auto* error = std::get_if<OrderError>(&state);
    qWarning("the order list did not settle within 15 s: state %zu%s%s", state.index(), error ? ", " : "",
             error ? qPrintable(error->message) : "");
    return false;
  }
  CartRepository& cartRepo() const { return app->providers().read<CartRepository>(); }
};

const OrderTypeModel kDineIn{1, QStringLiteral("Dine In"), 1, std::nullopt, std::nullopt};

// The loaded catalogue product of that name.
std::optional<ProductModel> productNamed(DesktopProductPanel* panel, const QString& name) {
  for (const ProductModel& p : panel->loadedProducts()) {
    if (p.name == name) {
      return p;
    }
  }
  return std::nullopt;
}

// The price line of a product's variant and line name.
PricingModel pricingOf(const ProductModel& p, const QString& variantName, const QString& lineName) {
  for (const VariantModel& v : p.variants.value_or(QList<VariantModel>())) {
    if (v.name != variantName) {
      continue;
    }
    for (const PricingModel& line : v.pricings.value_or(QList<PricingModel>())) {
      if (line.name == lineName) {
        return line;
      }
    }
  }
  return {};
}

QWidget* categoryRow(World& world, qint64 categoryId) {
  for (OrderTapCard* card : world.allShown<OrderTapCard>(QStringLiteral("category_row"))) {
    if (card->property("categoryId").toLongLong() == categoryId) {
      return card;
    }
  }
  return nullptr;
}

OrderTapCard* productCard(World& world, const QString& name) {
  for (OrderTapCard* card : world.allShown<OrderTapCard>(QStringLiteral("product_card"))) {
    if (card->accessibleName() == name) {
      return card;
    }
  }
  return nullptr;
}

PricingListItem* pricingRow(World& world, qint64 pricingId) {
  for (PricingListItem* row : world.allShown<PricingListItem>()) {
    if (row->item().pricingId == pricingId) {
      return row;
    }
  }
  return nullptr;
}

// The stand-in's orders of a branch.
QJsonArray ordersOf(BackendLauncher& backend, qint64 branchId) {
  QJsonArray found;
  for (const QJsonValue& order : backend.control("GET", QStringLiteral("/records/orders"))["records"].toArray()) {
    if (order["branchId"].toInteger() == branchId && !order["deleted"].toBool()) {
      found.append(order);
    }
  }
  return found;
}

QList<QPair<qint64, qint64>> linesOf(BackendLauncher& backend, qint64 orderId) {
  QList<QPair<qint64, qint64>> lines;
  for (const QJsonValue& item : backend.control("GET", QStringLiteral("/records/orderItems"))["records"].toArray()) {
    if (item["orderId"].toInteger() == orderId) {
      lines.append({item["productVariantPriceId"].toInteger(), item["quantity"].toInteger()});
    }
  }
  return lines;
}

// What the flow below puts in the cart, for the checks against the stand-in.
struct TakenOrder {
  QList<QPair<qint64, qint64>> lines;  // pricing id, quantity
  double total = 0;
  qint64 tableId = 0;
};

// Drives the add-order screen as a cashier: a category, two price lines of one product through the
// variant sheet, a second product through the search, one more of it in the cart, a table; then
// "Create Order" opens the confirmation sheet (left open).
bool takeOrder(World& world, DesktopAddOrderScreen* screen, TakenOrder* taken, bool withPictures) {
  DesktopProductPanel* products = screen->productPanel();
  if (!waitUntil([&] { return productNamed(products, QStringLiteral("Chicken Momo")).has_value(); },
                 std::chrono::seconds(15))) {
    qWarning("no products");
    return false;
  }
  const ProductModel momo = *productNamed(products, QStringLiteral("Chicken Momo"));
  const ProductModel cola = *productNamed(products, QStringLiteral("Cola"));
  const PricingModel steamed = pricingOf(momo, QStringLiteral("Steamed"), QStringLiteral("Takeaway"));
  const PricingModel fried = pricingOf(momo, QStringLiteral("Fried"), QStringLiteral("Takeaway"));
  const PricingModel can = pricingOf(cola, QStringLiteral("Can"), QStringLiteral("Dine in"));

  // The category "Momo" from the keyboard.
  QWidget* momoCategory = nullptr;
  if (!waitUntil([&] { return (momoCategory = categoryRow(world, 1)) != nullptr; })) {
    qWarning("no category row");
    return false;
  }
  pressEnter(momoCategory);
  if (!waitUntil([&] {
        const QList<ProductModel> shown = products->filteredProducts();
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(),
                                               [](const ProductModel& p) { return p.effectiveCategoryId() == 1; });
      })) {
    qWarning("category filter");
    return false;
  }

  // Chicken Momo through the variant sheet: two steamed, one fried.
  OrderTapCard* card = nullptr;
  if (!waitUntil([&] { return (card = productCard(world, QStringLiteral("Chicken Momo"))) != nullptr; })) {
    qWarning("no card");
    return false;
  }
  QTest::mouseClick(card, Qt::LeftButton);
  VariantSelectionSheet* sheet = nullptr;
  if (!waitUntil([&] { return (sheet = world.shown<VariantSelectionSheet>()) != nullptr; })) {
    qWarning("no variant sheet");
    return false;
  }
  if (sheet->continueButton()->isInteractive()) {
    qWarning("continue enabled with nothing selected");
    return false;
  }
  auto* plusSteamed = sheet->findChild<QAbstractButton*>(QStringLiteral("variant_plus_%1").arg(steamed.id));
  auto* plusFried = sheet->findChild<QAbstractButton*>(QStringLiteral("variant_plus_%1").arg(fried.id));
  if (!plusSteamed || !plusFried) {
    qWarning("no plus buttons");
    return false;
  }
  pressSpace(plusSteamed);
  pressEnter(plusSteamed);
  QTest::mouseClick(plusFried, Qt::LeftButton);
  if (withPictures) {
    savePicture(*world.host, QStringLiteral("variant_sheet.png"));
  }
  pressEnter(sheet->continueButton());
  if (!waitUntil([&] { return !world.shown<VariantSelectionSheet>() && screen->cart().value().size() == 2; })) {
    qWarning("variant sheet result");
    return false;
  }

  // Cola through the search: the category filter goes first (Cola is a cold drink).
  QWidget* clear = nullptr;
  if (!waitUntil([&] { return (clear = world.allShown<QWidget>(QStringLiteral("categories_clear")).value(0)); })) {
    qWarning("no clear");
    return false;
  }
  pressEnter(clear);
  QLineEdit* search = products->searchField()->lineEdit();
  search->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(search, QStringLiteral("cola can"));
  PricingListItem* row = nullptr;
  if (!waitUntil([&] { return (row = pricingRow(world, can.id)) != nullptr; })) {
    qWarning("no cola row");
    return false;
  }
  pressEnter(row->plusButton());
  if (!waitUntil([&] { return screen->cart().value().size() == 3; })) {
    qWarning("cola not added");
    return false;
  }
  // Clearing the search brings the grid back at once.
  QTest::mouseClick(products->searchField()->clearButton(), Qt::LeftButton);

  // One more cola from the cart's own plus button.
  QAbstractButton* plusCola = nullptr;
  waitUntil([&] {
    for (RoundIconButton* button : world.allShown<RoundIconButton>()) {
      if (screen->cartPanel()->isAncestorOf(button) &&
          button->accessibleName().startsWith(QStringLiteral("Add one Cola"))) {
        plusCola = button;
      }
    }
    return plusCola != nullptr;
  });
  if (!plusCola) {
    qWarning("no cart plus");
    return false;
  }
  QTest::qWait(50);
  plusCola = nullptr;
  for (RoundIconButton* button : world.allShown<RoundIconButton>()) {
    if (screen->cartPanel()->isAncestorOf(button) &&
        button->accessibleName().startsWith(QStringLiteral("Add one Cola"))) {
      plusCola = button;
    }
  }
  pressEnter(plusCola);
  if (!waitUntil([&] { return screen->cart().value().size() == 3 && screen->cart().value()[2].quantity == 2; })) {
    qWarning("cart quantity");
    return false;
  }

  // Table 3 from the table sheet.
  OrderTapCard* tableChoice = screen->cartPanel()->form()->tableChoice();
  if (!tableChoice) {
    qWarning("no table choice");
    return false;
  }
  if (!waitUntil([&] {
        return std::holds_alternative<PropertyLoaded>(world.app->providers().read<PropertyBloc>().state());
      })) {
    world.app->providers().read<PropertyBloc>().add(FetchProperties{1});
    if (!waitUntil([&] {
          return std::holds_alternative<PropertyLoaded>(world.app->providers().read<PropertyBloc>().state());
        })) {
      qWarning("no tables");
      return false;
    }
  }
  QTest::qWait(50);  // the form settles (it is built again when the setup data arrives)
  tableChoice = screen->cartPanel()->form()->tableChoice();
  // Opened with the mouse while the keyboard is on Back, where it is when the page opens: a card
  // takes no keyboard when clicked.
  screen->backButton()->setFocus(Qt::TabFocusReason);
  QTest::mouseClick(tableChoice, Qt::LeftButton);
  TableSelectionSheet* tables = nullptr;
  if (!waitUntil([&] { return (tables = world.shown<TableSelectionSheet>()) != nullptr; })) {
    qWarning("no table sheet");
    return false;
  }
  OrderTapCard* third = nullptr;
  for (OrderTapCard* candidate : tables->rows()) {
    if (candidate->property("tableId").toLongLong() == 3) {
      third = candidate;
    }
  }
  if (!third) {
    qWarning("no table 3");
    return false;
  }
  QTest::mouseClick(third, Qt::LeftButton);
  if (!waitUntil([&] { return tables->localSelected() == QList<qint64>{3}; })) {
    return false;
  }
  if (withPictures) {
    savePicture(*world.host, QStringLiteral("table_sheet.png"));
  }
  auto* confirmTables = world.allShown<PrimaryButton>(QStringLiteral("table_confirm")).value(0);
  QTest::mouseClick(confirmTables, Qt::LeftButton);
  if (!waitUntil([&] { return !world.shown<TableSelectionSheet>() && screen->selectedTables().value().size() == 1; })) {
    qWarning("table not chosen");
    return false;
  }
  // The keyboard is back on the table choice that opened the sheet, and stays there.
  QTest::qWait(100);
  const auto focusedKey = [] {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->property(order_ui::kFocusKey).toString() + QLatin1Char('/') + focused->objectName()
                   : QStringLiteral("nothing");
  };
  if (focusedKey() != QStringLiteral("table/table_choice")) {
    qWarning("keyboard after the table sheet: %s", qPrintable(focusedKey()));
    return false;
  }
  if (withPictures) {
    // The picture shows the branch's categories on the left and the type chips above the products,
    // all on screen (not merely held by the panels).
    if (!waitUntil([&] { return world.allShown<OrderTapCard>(QStringLiteral("category_row")).size() == 8; },
                   std::chrono::seconds(30))) {
      qWarning("category rows on screen: %d", int(world.allShown<OrderTapCard>(QStringLiteral("category_row")).size()));
      return false;
    }
    QStringList categories;
    for (OrderTapCard* row : world.allShown<OrderTapCard>(QStringLiteral("category_row"))) {
      if (row->height() < 30 || !row->visibleRegion().boundingRect().isValid()) {
        qWarning("a category row is not drawn");
        return false;
      }
      categories << row->accessibleName().section(QLatin1Char(','), 0, 0);
    }
    const QStringList demoCategories = {"Momo", "Meals",  "Hot Drinks", "Cold Drinks",
                                        "Bar",  "Bakery", "Desserts",   "Salads and Soups"};
    if (categories != demoCategories) {
      qWarning("categories: %s", qPrintable(categories.join(QStringLiteral(" | "))));
      return false;
    }
    // The type chips count the products of the branch's list, read again since the search was
    // cleared, and follow the set-up data: either read may still be on its way.
    QStringList chips;
    const auto chipsShown = [&] {
      chips.clear();
      for (OrderTapCard* chip : world.allShown<OrderTapCard>(QStringLiteral("product_type_chip"))) {
        chips << chip->accessibleName().section(QLatin1Char(','), 0, 0);
      }
      return chips == QStringList{"Any", "Food", "Drinks", "Bakery"};
    };
    if (!waitUntil(chipsShown, std::chrono::seconds(30))) {
      qWarning("type chips: %s (set-up state %d)", qPrintable(chips.join(QStringLiteral(" | "))),
               int(world.app->providers().read<ProductSetupBloc>().state().index()));
      return false;
    }
    for (OrderTapCard* chip : world.allShown<OrderTapCard>(QStringLiteral("product_type_chip"))) {
      if (!chip->visibleRegion().boundingRect().isValid()) {
        qWarning("a type chip is not drawn");
        return false;
      }
    }
    savePicture(*world.host, QStringLiteral("add_order_filled.png"));
  }

  pressEnter(screen->cartPanel()->createButton());
  if (!waitUntil([&] { return world.shown<OrderConfirmationSheet>() != nullptr; })) {
    qWarning("no confirmation sheet");
    return false;
  }
  if (withPictures) {
    savePicture(*world.host, QStringLiteral("confirmation_sheet.png"));
  }
  taken->lines = {{steamed.id, 2}, {fried.id, 1}, {can.id, 2}};
  taken->total = *steamed.price * 2 + *fried.price + *can.price * 2;
  taken->tableId = 3;
  return true;
}

}  // namespace

class AddOrderTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  void flattenerKeepsPriceLinesMatchingEveryWord_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("pricingIds");
    QTest::newRow("empty keeps all") << QString() << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("blank keeps all") << QStringLiteral("   ") << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("product word") << QStringLiteral("MOMO") << QList<qint64>{1, 2, 3};
    QTest::newRow("words in product and line") << QStringLiteral("momo  half") << QList<qint64>{2};
    QTest::newRow("words in variant and line") << QStringLiteral("fried full") << QList<qint64>{3};
    QTest::newRow("a word nowhere") << QStringLiteral("momo latte") << QList<qint64>{};
    QTest::newRow("line word only") << QStringLiteral("bottle") << QList<qint64>{4};
  }
  void flattenerKeepsPriceLinesMatchingEveryWord() {
    QFETCH(QString, query);
    QFETCH(QList<qint64>, pricingIds);
    ProductModel noVariants = product(9, QStringLiteral("Momo Box"), {});
    noVariants.variants.reset();
    const QList<ProductModel> products = {
        product(1, QStringLiteral("Chicken Momo"),
                {variant(QStringLiteral("Steamed"),
                         {pricing(1, QStringLiteral("Full"), 180), pricing(2, QStringLiteral("Half"), 100.5)}),
                 variant(QStringLiteral("Fried"), {pricing(3, QStringLiteral("Full"), 220)})}),
        noVariants,
        product(2, QStringLiteral("Cola"),
                {variant(QStringLiteral("Plain"), {pricing(4, QStringLiteral("Bottle"), 90)})}),
    };
    QList<qint64> found;
    for (const SearchablePricingItem& row : PricingFlattener::flatten(products, query)) {
      found << row.pricingId;
    }
    QCOMPARE(found, pricingIds);
    const QList<SearchablePricingItem> all = PricingFlattener::flatten(products, QString());
    QCOMPARE(all[1].productName, QStringLiteral("Chicken Momo"));
    QCOMPARE(all[1].variantName, QStringLiteral("Steamed"));
    QCOMPARE(all[1].pricingName, QStringLiteral("Half"));
    QCOMPARE(all[1].price, 100.5);
  }

  // The product filter looks at product and variant names only; a price line's name finds nothing.
  void productFilterNeedsEveryWordInProductOrVariant() {
    const ProductModel momo = product(1, QStringLiteral("Chicken Momo"),
                                      {variant(QStringLiteral("Steamed"), {pricing(1, QStringLiteral("Full"), 180)})});
    QVERIFY(DesktopProductPanel::passes(momo, {}, {}, PricingFlattener::searchWords(QStringLiteral(" ch  STEA "))));
    QVERIFY(!DesktopProductPanel::passes(momo, {}, {}, PricingFlattener::searchWords(QStringLiteral("full"))));
    ProductModel typed = momo;
    typed.productTypeId = 2;
    typed.categoryId = 7;
    QVERIFY(!DesktopProductPanel::passes(momo, {2}, {}, {}));  // no type: out once a type is chosen
    QVERIFY(DesktopProductPanel::passes(typed, {2}, {7}, {}));
    QVERIFY(!DesktopProductPanel::passes(typed, {2}, {8}, {}));
  }

  void variantSheetKeepsTheSavedLine() {
    const ProductModel momo =
        product(5, QStringLiteral("Momo"),
                {variant(QStringLiteral("Steamed"),
                         {pricing(45, QStringLiteral("Full"), 180), pricing(46, QStringLiteral("Half"), 95.5)})});
    // A saved line of price line 45 (server item 7) and a new one of the same line: one entry of 3.
    QList<OrderItemModel> result;
    VariantSelectionSheet sheet(
        momo, {line(QStringLiteral("7_45"), 5, 2), line(QStringLiteral("45"), 5, 1), line(QStringLiteral("9_x"), 5, 4)},
        [&](QList<OrderItemModel> lines) { result = lines; });
    QCOMPARE(sheet.quantityOf(45), 3);
    QCOMPARE(sheet.selectedCount(), 3);
    sheet.increment(46);
    sheet.increment(45);
    QTest::mouseClick(sheet.continueButton(), Qt::LeftButton);
    QCOMPARE(result.size(), 2);
    // The saved line keeps its server id with the whole quantity: no second server line is made.
    QCOMPARE(result[0].id, QStringLiteral("7_45"));
    QCOMPARE(result[0].quantity, 4);
    QCOMPARE(result[0].variant, QStringLiteral("Steamed - Full"));
    QCOMPARE(result[1].id, QStringLiteral("46"));
    QCOMPARE(result[1].price, 95.5);

    // Down to nothing: "Continue" is inert and the sheet hands nothing over.
    result.clear();
    for (int i = 0; i < 4; ++i) {
      sheet.decrement(45);
    }
    sheet.decrement(46);
    sheet.decrement(46);
    QCOMPARE(sheet.selectedCount(), 0);
    QVERIFY(!sheet.continueButton()->isInteractive());
    QTest::mouseClick(sheet.continueButton(), Qt::LeftButton);
    QVERIFY(result.isEmpty());
  }

  // Variants whose price lines share a name: each line's buttons say whose line they change, so a
  // screen reader tells "Dine in" of one variant from that of another.
  void variantSheetNamesWhoseLineEachButtonChanges() {
    const ProductModel momo = product(
        5, QStringLiteral("Momo"),
        {variant(QStringLiteral("Steamed"), {pricing(45, QStringLiteral("Dine in"), 180)}),
         variant(QStringLiteral("Fried"), {pricing(47, QStringLiteral("Dine in"), 220), pricing(48, QString(), 240)})});
    VariantSelectionSheet sheet(momo, {}, [](QList<OrderItemModel>) {});
    const auto nameOf = [&sheet](const QString& objectName) {
      auto* button = sheet.findChild<QAbstractButton*>(objectName);
      return button ? button->accessibleName() : QStringLiteral("<no button>");
    };
    QCOMPARE(nameOf(QStringLiteral("variant_plus_45")), QStringLiteral("Add one Steamed, Dine in"));
    QCOMPARE(nameOf(QStringLiteral("variant_minus_45")), QStringLiteral("Remove one Steamed, Dine in"));
    QCOMPARE(nameOf(QStringLiteral("variant_plus_47")), QStringLiteral("Add one Fried, Dine in"));
    QCOMPARE(nameOf(QStringLiteral("variant_plus_48")), QStringLiteral("Add one Fried, price line"));
  }

  void durationTexts_data() {
    QTest::addColumn<QString>("remind");
    QTest::addColumn<QString>("duration");
    QTest::newRow("five") << QStringLiteral("5") << QStringLiteral("00:05:00");
    QTest::newRow("ninety") << QStringLiteral("90") << QStringLiteral("01:30:00");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("00:00:00");
    QTest::newRow("long") << QStringLiteral("6000") << QStringLiteral("100:00:00");
    QTest::newRow("not a number") << QStringLiteral("soon") << QStringLiteral("00:00:00");
    QTest::newRow("empty") << QString() << QString();
  }
  void durationTexts() {
    QFETCH(QString, remind);
    QFETCH(QString, duration);
    QCOMPARE(DesktopAddOrderScreen::durationText(remind).value_or(QString()), duration);
  }

  // The whole flow online: the stand-in ends with one order of exactly the cart's lines, table and
  // total; a double click on "Confirm" while the answer is delayed still makes one order.
  void takesAnOrderOnline() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(1));
    // The dashboard's "Add Order" opens the screen with the branch's first order type.
    PrimaryButton* add = nullptr;
    QVERIFY2(waitUntil(
                 [&] {
                   const QList<PrimaryButton*> shown =
                       world.allShown<PrimaryButton>(QStringLiteral("orders_add_order"));
                   add = shown.isEmpty() ? nullptr : shown.first();
                   return add && add->isInteractive();
                 },
                 std::chrono::seconds(15)),
             qPrintable(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(world.allShown<PrimaryButton>(QStringLiteral("orders_add_order")).size())
                            .arg(world.app->providers().read<ProductSetupBloc>().state().index())
                            .arg(world.app->router().location())
                            .arg(world.host->findChildren<QWidget*>(QStringLiteral("OrderDashboardScreen")).size())
                            .arg(world.host->findChildren<PrimaryButton*>(QStringLiteral("orders_add_order")).size())));
    pressEnter(add);
    DesktopAddOrderScreen* screen = nullptr;
    QVERIFY(waitUntil([&] { return (screen = world.shown<DesktopAddOrderScreen>()) != nullptr; }));
    QCOMPARE(screen->orderType().value()->name, QStringLiteral("Dine In"));
    const qsizetype before = ordersOf(backend, 1).size();

    // "Create Order" is inert with an empty cart; dine-in asks for a table first.
    QVERIFY(!screen->cartPanel()->createButton()->isInteractive());
    TakenOrder taken;
    QVERIFY(takeOrder(world, screen, &taken, true));
    QCOMPARE(screen->cartPanel()->heading(), QStringLiteral("Items (5)"));
    QCOMPARE(world.cartRepo().currentSnapshot->items, screen->cart().value());

    backend.addFault(QJsonObject{{"operation", "InternalCreateOrder"}, {"delayMs", 1500}});
    QPointer<PrimaryButton> confirm = world.allShown<PrimaryButton>(QStringLiteral("order_confirm")).value(0);
    QVERIFY(confirm);
    QTest::mouseDClick(confirm, Qt::LeftButton);
    if (confirm) {
      QTest::mouseClick(confirm, Qt::LeftButton);
    }
    QVERIFY(waitUntil([&] { return screen->isCreating(); }));
    // While the creation runs "Create Order" takes no taps.
    QVERIFY(!screen->cartPanel()->createButton()->isInteractive());
    QTest::mouseClick(screen->cartPanel()->createButton(), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(!world.shown<OrderConfirmationSheet>());
    QVERIFY2(waitUntil([&] { return !world.at(QStringLiteral("/add-order")); }, std::chrono::seconds(15)),
             qPrintable(world.snackbar()));
    QCOMPARE(world.snackbar(), DesktopAddOrderScreen::kCreated);
    QVERIFY(!world.cartRepo().currentSnapshot.has_value());

    const QJsonArray orders = ordersOf(backend, 1);
    QCOMPARE(orders.size(), before + 1);
    QCOMPARE(backend.journal(QStringLiteral("InternalCreateOrder")).size(), 1);
    const QJsonObject order = orders.last().toObject();
    QCOMPARE(linesOf(backend, order["id"].toInteger()), taken.lines);
    QCOMPARE(order["tableIds"].toArray(), QJsonArray{taken.tableId});
    QCOMPARE(money::toPaisa(order["totalPrice"].toDouble()), money::toPaisa(taken.total));
    QCOMPARE(order["duration"].toString(), QStringLiteral("00:05:00"));
    QVERIFY(world.ordersSettled());
  }

  // The screen opened and left again many times while its reads (products, order types, menus,
  // categories) are still on their way: answers that arrive after the screen has gone touch
  // nothing of it, and the screen opened last shows the products.
  void opensAndClosesWhileReadsArrive() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(1));
    QVERIFY(world.ordersSettled());
    for (const char* operation : {"SearchProducts", "SearchCategories", "SearchProductTypes", "GetPublicOrderTypes",
                                  "GetDepartmentTypesByBranch"}) {
      backend.addFault(QJsonObject{{"operation", QString::fromLatin1(operation)}, {"delayMs", 120}});
    }
    for (int round = 0; round < 24; ++round) {
      QPointer<DesktopAddOrderScreen> screen = world.openAddOrder(kDineIn);
      QVERIFY(screen);
      // Left at once, while the first reads are out, or later, while the last ones arrive.
      QTest::qWait((round * 37) % 260);
      if (round % 2 == 0) {
        pressEnter(screen->backButton());
      } else {
        world.app->router().go(QStringLiteral("/orders"));
      }
      QVERIFY(waitUntil([&] { return !screen || !screen->isVisible(); }));
      QTest::qWait(round % 3 == 0 ? 0 : 30);
    }
    QTest::qWait(400);  // the last answers arrive
    backend.clearFaults();
    DesktopAddOrderScreen* last = world.openAddOrder(kDineIn);
    QVERIFY(last);
    QVERIFY(waitUntil([&] { return !last->productPanel()->loadedProducts().isEmpty(); }, std::chrono::seconds(15)));
    QVERIFY(world.ordersSettled());
  }

  void aRetryAfterAFailure_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("changeCart");
    QTest::newRow("answer lost, same cart") << "commitThenDrop" << false;
    QTest::newRow("answer lost, cart changed before the retry") << "commitThenDrop" << true;
    QTest::newRow("refused, same cart") << "graphqlError" << false;
    QTest::newRow("refused, cart changed before the retry") << "graphqlError" << true;
  }
  // The creation refused, or made by the stand-in with its answer lost: the screen says no success.
  // Confirming the same cart again sends the same key and the stand-in holds one order. A cart
  // changed meanwhile is first looked up by the earlier key: the order that attempt made takes the
  // changed cart (the cashier is told), else the changed cart is a new order. Either way the
  // stand-in ends with one order holding what the cart now holds, and one success is said.
  void aRetryAfterAFailure() {
    QFETCH(QString, fault);
    QFETCH(bool, changeCart);
    const bool made = fault == QLatin1String("commitThenDrop");
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(1));
    DesktopAddOrderScreen* screen = world.openAddOrder(kDineIn);
    QVERIFY(screen);
    const qsizetype before = ordersOf(backend, 1).size();
    TakenOrder taken;
    QVERIFY(takeOrder(world, screen, &taken, false));
    ShownMessages messages;
    backend.addFault(QJsonObject{{"operation", "InternalCreateOrder"}, {"kind", fault}});
    pressEnter(world.allShown<PrimaryButton>(QStringLiteral("order_confirm")).value(0));
    QVERIFY(waitUntil([&] { return !screen->isCreating() && !world.snackbar().isEmpty(); }, std::chrono::seconds(40)));
    QVERIFY(world.at(QStringLiteral("/add-order")));
    QVERIFY2(messages.of(SnackbarType::success).isEmpty(), qPrintable(messages.all()));
    QVERIFY2(!world.snackbar().contains(QLatin1String("success"), Qt::CaseInsensitive), qPrintable(messages.all()));
    const QString key = screen->creationKey();
    QVERIFY(!key.isEmpty());
    QCOMPARE(ordersOf(backend, 1).size(), before + (made ? 1 : 0));  // made, though the answer never came

    QList<QPair<qint64, qint64>> expected = taken.lines;
    if (changeCart) {
      // One more of the first line.
      QList<OrderItemModel> cart = screen->cart().value();
      cart[0].quantity += 1;
      for (QPair<qint64, qint64>& line : expected) {
        if (line.first == cart[0].pricingId()) {
          line.second += 1;
        }
      }
      screen->cart().setValue(cart);
    }
    pressEnter(screen->cartPanel()->createButton());
    OrderConfirmationSheet* again = nullptr;
    QVERIFY(waitUntil([&] { return (again = world.shown<OrderConfirmationSheet>()) != nullptr; }));
    pressEnter(world.allShown<PrimaryButton>(QStringLiteral("order_confirm")).value(0));
    QVERIFY2(waitUntil([&] { return !world.at(QStringLiteral("/add-order")); }, std::chrono::seconds(15)),
             qPrintable(messages.all()));
    const QJsonArray orders = ordersOf(backend, 1);
    QCOMPARE(orders.size(), before + 1);
    const QJsonObject order = orders.last().toObject();
    // The order keeps the key that made it: the first one when the lost attempt made it.
    QCOMPARE(order["uuid"].toString() == key, made || !changeCart);
    QCOMPARE(linesOf(backend, order["id"].toInteger()), expected);
    const QString said = made && changeCart ? DesktopAddOrderScreen::kJoinedEarlier.arg(order["id"].toInteger())
                                            : DesktopAddOrderScreen::kCreated;
    QCOMPARE(world.snackbar(), said);
    QCOMPARE(messages.of(SnackbarType::success), QStringList{said});
    if (made && changeCart) {
      savePicture(*world.host, QStringLiteral("changed_cart_joined_earlier_order.png"));
    }
    QVERIFY(world.ordersSettled());
  }

  // Without a connection the order is stored and queued; once the connection is back it is sent
  // once, and the local record carries the stand-in's id.
  void queuesTheOrderOfflineAndReplaysItOnce() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(1));
    DesktopAddOrderScreen* screen = world.openAddOrder(kDineIn);
    QVERIFY(screen);
    const qsizetype before = ordersOf(backend, 1).size();
    // The catalogue and the tables are in the local store once they were shown online.
    QVERIFY(waitUntil([&] { return productNamed(screen->productPanel(), QStringLiteral("Cola")).has_value(); },
                      std::chrono::seconds(15)));
    world.app->providers().read<PropertyBloc>().add(FetchProperties{1});
    QVERIFY(waitUntil(
        [&] { return std::holds_alternative<PropertyLoaded>(world.app->providers().read<PropertyBloc>().state()); }));
    QTest::qWait(300);
    world.setOnline(false);

    TakenOrder taken;
    QVERIFY(takeOrder(world, screen, &taken, false));
    pressEnter(world.allShown<PrimaryButton>(QStringLiteral("order_confirm")).value(0));
    QVERIFY2(waitUntil([&] { return !world.at(QStringLiteral("/add-order")); }, std::chrono::seconds(15)),
             qPrintable(world.snackbar()));
    QCOMPARE(world.snackbar(), DesktopAddOrderScreen::kCreated);
    QCOMPARE(ordersOf(backend, 1).size(), before);
    QCOMPARE(backend.journal(QStringLiteral("InternalCreateOrder")).size(), 0);

    world.setOnline(true);
    QVERIFY(waitUntil([&] { return ordersOf(backend, 1).size() == before + 1; }, std::chrono::seconds(15)));
    QTest::qWait(500);
    QCOMPARE(backend.journal(QStringLiteral("InternalCreateOrder")).size(), 1);
    const QJsonObject order = ordersOf(backend, 1).last().toObject();
    QCOMPARE(linesOf(backend, order["id"].toInteger()), taken.lines);
    QCOMPARE(order["tableIds"].toArray(), QJsonArray{taken.tableId});
    QCOMPARE(money::toPaisa(order["totalPrice"].toDouble()), money::toPaisa(taken.total));
    // The stored order now carries the stand-in's id.
    AppDatabase& database = world.services->instanceProvider().database;
    const QString serverId = await(database.run([](SQLite::Database& db) {
      SQLite::Statement select(db, "SELECT server_id FROM orders ORDER BY id DESC LIMIT 1");
      return select.executeStep() ? QString::fromStdString(select.getColumn(0).getString()) : QString();
    }));
    QCOMPARE(serverId, QString::number(order["id"].toInteger()));
    QVERIFY(world.ordersSettled());
  }

  // Offline, with both branches' catalogue in the local store, the category filter and the table
  // sheet show the current branch's products and tables only.
  void offlineShowsTheCurrentBranchOnly() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    // A table of the mart, so that both branches have tables in the store.
    backend.control("POST", QStringLiteral("/records/properties"),
                    QJsonObject{{"records", QJsonArray{QJsonObject{{"id", 501},
                                                                   {"name", "Mart Counter"},
                                                                   {"branchId", 2},
                                                                   {"branchPropertyTypeId", 1},
                                                                   {"capacity", 2},
                                                                   {"status", "AVAILABLE"}}}}});
    World world;
    QVERIFY(world.start());
    ProductBloc& productBloc = world.app->providers().read<ProductBloc>();
    PropertyBloc& propertyBloc = world.app->providers().read<PropertyBloc>();
    // The fetch of `branchId`'s tables has answered (no earlier fetch answers after it) with `name`.
    auto tablesOf = [&](qint64 branchId, const QString& name) {
      propertyBloc.add(FetchProperties{branchId});
      return waitUntil(
          [&] {
            const auto* tables = std::get_if<PropertyLoaded>(&propertyBloc.state());
            return tables && !tables->isRefreshing &&
                   std::any_of(tables->properties.cbegin(), tables->properties.cend(),
                               [&](const PropertyModel& t) { return t.name == name; });
          },
          std::chrono::seconds(15));
    };
    // A list read online refreshes its part of the store behind the answer; the offline half below
    // reads what these refreshes wrote, so it waits for each of them to end instead of racing them.
    SyncService& sync = world.services->instanceProvider().syncService;
    auto stored = [&](const QString& key) {
      return waitUntil([&] { return !sync.isSyncing(key) && sync.state(key) == SyncState::completed; },
                       std::chrono::seconds(60));
    };
    // The restaurant first, then the mart: both catalogues reach the store, the mart's tables last.
    QVERIFY(world.choose(1));
    QVERIFY(tablesOf(1, QStringLiteral("Booth 4")));
    DesktopAddOrderScreen* screen = world.openAddOrder(kDineIn);
    QVERIFY(screen);
    QVERIFY(waitUntil([&] { return productNamed(screen->productPanel(), QStringLiteral("Cola")).has_value(); },
                      std::chrono::seconds(15)));
    world.app->router().go(QStringLiteral("/orders"));
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }));
    QVERIFY(world.choose(2));
    productBloc.add(FetchProducts{2, QString()});
    QVERIFY(tablesOf(2, QStringLiteral("Mart Counter")));
    QVERIFY(waitUntil(
        [&] {
          const auto* loaded = std::get_if<ProductLoaded>(&productBloc.state());
          return loaded && !loaded->isRefreshing && !loaded->products.isEmpty() &&
                 std::none_of(loaded->products.cbegin(), loaded->products.cend(),
                              [](const ProductModel& p) { return p.name == QStringLiteral("Cola"); });
        },
        std::chrono::seconds(15)));
    for (const qint64 branch : {1, 2}) {
      for (const QString& key : {ProductRepo::productsKey(branch), PropertyRepo::propertiesKey(branch)}) {
        QVERIFY2(stored(key), qPrintable(key));
      }
    }
    QVERIFY(stored(CategoryRepo::categoriesKey(1)));
    QSet<QString> martNames;
    for (const ProductModel& p : std::get<ProductLoaded>(productBloc.state()).products) {
      martNames.insert(p.name.value_or(QString()));
    }
    QVERIFY(world.choose(1));
    world.app->router().go(QStringLiteral("/orders"));
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }));

    // Offline, the restaurant's tables come from the store although the mart's were stored last.
    world.setOnline(false);
    QVERIFY(tablesOf(1, QStringLiteral("Booth 4")));
    screen = world.openAddOrder(kDineIn);
    QVERIFY(screen);
    QVERIFY(waitUntil(
        [&] {
          const auto* loaded = std::get_if<ProductLoaded>(&productBloc.state());
          return loaded && !loaded->isRefreshing && !screen->productPanel()->loadedProducts().isEmpty();
        },
        std::chrono::seconds(15)));
    QWidget* drinks = nullptr;
    QVERIFY(waitUntil([&] { return (drinks = categoryRow(world, 4)) != nullptr; }));
    pressEnter(drinks);
    QVERIFY(waitUntil([&] { return !screen->productPanel()->filteredProducts().isEmpty(); }));
    QTest::qWait(100);
    for (const ProductModel& p : screen->productPanel()->filteredProducts()) {
      QCOMPARE(p.effectiveCategoryId(), std::optional<qint64>(4));
      QVERIFY2(!p.branchId || *p.branchId == 1, qPrintable(p.name.value_or(QString())));
    }
    for (const ProductModel& p : screen->productPanel()->loadedProducts()) {
      QVERIFY2(!p.branchId || *p.branchId == 1, qPrintable(p.name.value_or(QString())));
      QVERIFY2(!martNames.contains(p.name.value_or(QString())), qPrintable(p.name.value_or(QString())));
    }
    pressEnter(screen->cartPanel()->form()->tableChoice());
    TableSelectionSheet* tables = nullptr;
    QVERIFY(waitUntil([&] { return (tables = world.shown<TableSelectionSheet>()) != nullptr; }));
    QStringList names;
    for (OrderTapCard* row : tables->rows()) {
      names << row->accessibleName();
    }
    QCOMPARE(names.size(), 12);
    QVERIFY(!names.contains(QStringLiteral("Mart Counter")));
    QVERIFY(names.contains(QStringLiteral("Booth 4")));
  }
};

VELTO_TEST_CLASS(AddOrderTest);
#include "add_order_test.moc"
