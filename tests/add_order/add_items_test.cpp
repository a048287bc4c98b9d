// The add-items page: its cart rules, and the page driven with the keyboard in the running
// application against the stand-in's demo restaurant, handing its lines back to the page that
// opened it, which saves them into an existing order.
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/order_detail_bloc/order_detail_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "core/utils/money.h"
#include "core/utils/uuid_util.h"
#include "models/order_model/order_mapper.h"
#include "repositories/order_repo/order_repo.h"
#include "screens/add_order/add_item_to_order_screen.h"
#include "screens/add_order/widgets/pricing_list_item.h"
#include "screens/add_order/widgets/product_list_item.h"
#include "screens/add_order/widgets/selected_item_card.h"
#include "screens/add_order/widgets/variant_selection_sheet.h"
#include "shell/router/app_router.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_selection_sheet.h"
#include "widgets/icon_button.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <any>

using namespace velto;
using namespace velto::test;

namespace {

OrderItemModel cartLine(const QString& id, qint64 productId, const QString& name, qint64 quantity, double price = 10) {
  OrderItemModel item;
  item.id = id;
  item.productId = productId;
  item.name = name;
  item.variant = QStringLiteral("Plain - Full");
  item.price = price;
  item.quantity = quantity;
  return item;
}

ProductModel productWithPricings(qint64 id, const QString& name, const QList<qint64>& pricingIds) {
  ProductModel product;
  product.id = id;
  product.name = name;
  VariantModel variant;
  variant.name = QStringLiteral("Plain");
  QList<PricingModel> pricings;
  for (qint64 pricingId : pricingIds) {
    PricingModel pricing;
    pricing.id = pricingId;
    pricing.name = QStringLiteral("Full");
    pricing.price = 10;
    pricings.append(pricing);
  }
  variant.pricings = pricings;
  product.variants = QList<VariantModel>{variant};
  return product;
}

QStringList idsOf(const QList<OrderItemModel>& lines) {
  QStringList ids;
  for (const OrderItemModel& item : lines) {
    ids << QStringLiteral("%1x%2").arg(item.id).arg(item.quantity);
  }
  return ids;
}

// The stand-in's lines of an order as (pricing id, quantity), in creation order.
QList<QPair<qint64, qint64>> orderLinesOf(BackendLauncher& backend, qint64 orderId) {
  QList<QPair<qint64, qint64>> lines;
  for (const QJsonValue& item : backend.control("GET", QStringLiteral("/records/orderItems"))["records"].toArray()) {
    if (item["orderId"].toInteger() == orderId && !item["deleted"].toBool()) {
      lines.append({item["productVariantPriceId"].toInteger(), item["quantity"].toInteger()});
    }
  }
  return lines;
}

QJsonObject orderRecord(BackendLauncher& backend, qint64 orderId) {
  for (const QJsonValue& order : backend.control("GET", QStringLiteral("/records/orders"))["records"].toArray()) {
    if (order["id"].toInteger() == orderId) {
      return order.toObject();
    }
  }
  return {};
}

PricingModel pricingNamed(const ProductModel& product, const QString& variantName, const QString& lineName) {
  for (const VariantModel& variant : product.variants.value_or(QList<VariantModel>())) {
    for (const PricingModel& pricing : variant.pricings.value_or(QList<PricingModel>())) {
      if (variant.name == variantName && pricing.name == lineName) {
        return pricing;
      }
    }
  }
  return {};
}

// What the order's details do with the page: push it and keep what it hands back.
QCoro::Task<std::any> openAddItems(AppRouter* router, std::any extra) {
  co_return co_await router->pushForResult(QStringLiteral("/add-item-to-order"), std::move(extra));
}

template <typename T>
T* shownNamed(AppWorld& world, const QString& accessibleName) {
  for (T* widget : world.allShown<T>()) {
    if (widget->accessibleName() == accessibleName) {
      return widget;
    }
  }
  return nullptr;
}

// Opens a filter sheet from the keyboard, ticks the entries of those names and applies.
bool chooseInSheet(AppWorld& world, QWidget* button, const QStringList& names) {
  pressEnter(button);
  SelectionSheetView* sheet = nullptr;
  if (!waitUntil([&] { return (sheet = world.shown<SelectionSheetView>()) != nullptr; })) {
    return false;
  }
  for (const QString& name : names) {
    QWidget* cell = nullptr;
    for (QWidget* candidate : sheet->cells()) {
      if (candidate->accessibleName() == name) {
        cell = candidate;
      }
    }
    if (!cell) {
      qWarning("no cell %s", qPrintable(name));
      return false;
    }
    pressSpace(cell);
    QTest::qWait(20);  // the grid is rebuilt after the toggle
  }
  pressEnter(sheet->applyButton());
  return waitUntil([&] { return !world.shown<SelectionSheetView>(); });
}

}  // namespace

class AddItemsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  // The variant sheet's answer replaces exactly the lines of the product's price lines.
  void variantSheetAnswerReplacesTheProductsPricingLines() {
    const ProductModel momo = productWithPricings(5, QStringLiteral("Momo"), {45, 46});
    const QList<OrderItemModel> cart = {
        cartLine(QStringLiteral("45"), 5, QStringLiteral("Momo"), 1),
        cartLine(QStringLiteral("7_46"), 99, QStringLiteral("Momo"), 2),  // another product id, same price line
        cartLine(QStringLiteral("47"), 5, QStringLiteral("Momo"), 1),     // a line the product no longer has
        cartLine(QStringLiteral("88"), 6, QStringLiteral("Cola"), 3),
        cartLine(QStringLiteral("9_x"), 5, QStringLiteral("Momo"), 1),  // no price line to read
    };
    const QList<OrderItemModel> next = AddItemToOrderScreen::withProductLines(
        cart, momo, {cartLine(QStringLiteral("7_46"), 5, QStringLiteral("Momo"), 4)});
    QCOMPARE(idsOf(next), (QStringList{"47x1", "88x3", "9_xx1", "7_46x4"}));
    // A product without variants takes nothing away.
    ProductModel bare = momo;
    bare.variants.reset();
    QCOMPARE(idsOf(AddItemToOrderScreen::withProductLines(cart, bare, {})), idsOf(cart));
  }

  void flatRowsAddAndRemoveOneAtATime() {
    SearchablePricingItem row;
    row.pricingId = 46;
    row.productId = 5;
    row.productName = QStringLiteral("Momo");
    row.variantName = QStringLiteral("Steamed");
    row.pricingName = QStringLiteral("Half");
    row.price = 95.5;
    // A saved line of the same price line is not the flat row's line: a new line "46" is made.
    QList<OrderItemModel> cart = {cartLine(QStringLiteral("3_46"), 5, QStringLiteral("Momo"), 2)};
    cart = AddItemToOrderScreen::withPricingAdded(cart, row);
    cart = AddItemToOrderScreen::withPricingAdded(cart, row);
    QCOMPARE(idsOf(cart), (QStringList{"3_46x2", "46x2"}));
    QCOMPARE(cart[1].variant, QStringLiteral("Steamed - Half"));
    QCOMPARE(cart[1].price, 95.5);
    cart = AddItemToOrderScreen::withPricingRemoved(cart, row);
    QCOMPARE(idsOf(cart), (QStringList{"3_46x2", "46x1"}));
    cart = AddItemToOrderScreen::withPricingRemoved(cart, row);
    QCOMPARE(idsOf(cart), (QStringList{"3_46x2"}));
    QCOMPARE(idsOf(AddItemToOrderScreen::withPricingRemoved(cart, row)), (QStringList{"3_46x2"}));
  }

  void cartBarCountsUnits_data() {
    QTest::addColumn<QList<qint64>>("quantities");
    QTest::addColumn<QString>("text");
    QTest::newRow("one unit") << QList<qint64>{1} << QStringLiteral("1 Item added");
    QTest::newRow("one line of two") << QList<qint64>{2} << QStringLiteral("2 Items added");
    QTest::newRow("two lines") << QList<qint64>{1, 3} << QStringLiteral("4 Items added");
  }
  void cartBarCountsUnits() {
    QFETCH(QList<qint64>, quantities);
    QFETCH(QString, text);
    QList<OrderItemModel> cart;
    for (qint64 quantity : quantities) {
      cart << cartLine(QString::number(cart.size() + 1), 1, QStringLiteral("Momo"), quantity);
    }
    QCOMPARE(AddItemToOrderScreen::addedText(cart), text);
  }

  // The whole path with the keyboard: an order exists; the page opens over another page, a category
  // filter, a product through the variant sheet, a second one through the search, the review sheet;
  // a double click on "Confirm Items" closes only this page and hands the lines back once; the
  // opener saves them and the stand-in holds exactly those lines and total.
  void addsItemsToAnExistingOrder() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(1));
    ProductBloc& products = world.app->providers().read<ProductBloc>();
    products.add(FetchProducts{1, QString()});
    QVERIFY(
        waitUntil([&] { return std::holds_alternative<ProductLoaded>(products.state()); }, std::chrono::seconds(15)));
    std::optional<ProductModel> vegMomo;
    std::optional<ProductModel> chickenMomo;
    std::optional<ProductModel> cola;
    for (const ProductModel& p : std::get<ProductLoaded>(products.state()).products) {
      if (p.name == QStringLiteral("Veg Momo")) vegMomo = p;
      if (p.name == QStringLiteral("Chicken Momo")) chickenMomo = p;
      if (p.name == QStringLiteral("Cola")) cola = p;
    }
    QVERIFY(vegMomo && chickenMomo && cola);
    const PricingModel vegSteamed = pricingNamed(*vegMomo, QStringLiteral("Steamed"), QStringLiteral("Dine in"));
    const PricingModel steamed = pricingNamed(*chickenMomo, QStringLiteral("Steamed"), QStringLiteral("Takeaway"));
    const PricingModel can = pricingNamed(*cola, QStringLiteral("Can"), QStringLiteral("Dine in"));
    QVERIFY(vegSteamed.id && steamed.id && can.id);

    // The order: one veg momo.
    OrderRepo& repo = world.app->providers().read<OrderRepo>();
    const QString uuid = UuidUtil::generateV7();
    OrderCreation input;
    input.branchId = 1;
    input.orderTypeId = 1;
    input.uuid = uuid;
    input.tableIds = {6};
    input.items = {{vegSteamed.id, 1}};
    await(repo.createOrder(input));
    qint64 orderId = 0;
    for (const QJsonValue& order : backend.control("GET", QStringLiteral("/records/orders"))["records"].toArray()) {
      if (order["uuid"].toString() == uuid) {
        orderId = order["id"].toInteger();
      }
    }
    QVERIFY(orderId > 0);

    // Another page under it, so that a second close would show.
    world.app->router().push(QStringLiteral("/notifications"));
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/notifications")); }));
    auto opened = start(openAddItems(&world.app->router(), std::any()));
    AddItemToOrderScreen* screen = nullptr;
    QVERIFY(waitUntil([&] { return (screen = world.shown<AddItemToOrderScreen>()) != nullptr; }));
    QVERIFY(world.at(QStringLiteral("/add-item-to-order")));
    QVERIFY(waitUntil([&] { return shownNamed<ProductListItem>(world, QStringLiteral("Chicken Momo")) != nullptr; },
                      std::chrono::seconds(15)));
    QVERIFY(!screen->cartBar()->isVisible());
    QCOMPARE(screen->typesLabel(), QStringLiteral("All types"));
    QCOMPARE(screen->categoriesLabel(), QStringLiteral("All categories"));

    // Every control of the page is on the Tab chain.
    screen->backButton()->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    for (int i = 0; i < 16 && QApplication::focusWidget(); ++i) {
      reached.insert(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QVERIFY(reached.contains(screen->searchField()->lineEdit()));
    QVERIFY(reached.contains(screen->typesButton()));
    QVERIFY(reached.contains(screen->categoriesButton()));
    QVERIFY(reached.contains(shownNamed<ProductListItem>(world, QStringLiteral("Chicken Momo"))));

    // The category "Momo" through its sheet.
    CategoryBloc& categories = world.app->providers().read<CategoryBloc>();
    // On a busy machine the branch's categories can take long to arrive.
    QVERIFY2(
        waitUntil([&] { return std::holds_alternative<CategoryLoaded>(categories.state()); }, std::chrono::seconds(45)),
        qPrintable(toString(categories.state()) +
                   QStringLiteral(", category queries answered: %1")
                       .arg(backend.journal(QStringLiteral("SearchCategories")).size())));
    QVERIFY(chooseInSheet(world, screen->categoriesButton(), {QStringLiteral("Momo")}));
    QCOMPARE(screen->categoriesLabel(), QStringLiteral("Momo"));
    QVERIFY(waitUntil([&] { return !shownNamed<ProductListItem>(world, QStringLiteral("Cola")); }));
    for (const ProductModel& p : screen->passingProducts()) {
      QCOMPARE(p.effectiveCategoryId(), std::optional<qint64>(1));
    }

    // Chicken Momo: two steamed takeaway through the variant sheet.
    pressEnter(shownNamed<ProductListItem>(world, QStringLiteral("Chicken Momo")));
    VariantSelectionSheet* variants = nullptr;
    QVERIFY(waitUntil([&] { return (variants = world.shown<VariantSelectionSheet>()) != nullptr; }));
    auto* plus = variants->findChild<QAbstractButton*>(QStringLiteral("variant_plus_%1").arg(steamed.id));
    QVERIFY(plus);
    pressSpace(plus);
    pressEnter(plus);
    savePicture(*world.host, "add_order", QStringLiteral("add_items_variant_sheet.png"));
    pressEnter(variants->continueButton());
    QVERIFY(waitUntil([&] { return !world.shown<VariantSelectionSheet>() && screen->cart().value().size() == 1; }));
    QCOMPARE(screen->cart().value().first().quantity, 2);
    QVERIFY(waitUntil([&] { return screen->cartBarText() == QStringLiteral("2 Items added"); }));

    // Cola through the search, once the filter is off again.
    QVERIFY(chooseInSheet(world, screen->categoriesButton(), {QStringLiteral("Momo")}));
    QCOMPARE(screen->categoriesLabel(), QStringLiteral("All categories"));
    QLineEdit* search = screen->searchField()->lineEdit();
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search, QStringLiteral("cola"));
    QVERIFY(screen->debouncePending());
    PricingListItem* row = nullptr;
    QVERIFY(waitUntil([&] {
      for (PricingListItem* candidate : world.allShown<PricingListItem>()) {
        if (candidate->item().pricingId == can.id) {
          row = candidate;
        }
      }
      return row != nullptr;
    }));
    QCOMPARE(screen->searchQuery(), QStringLiteral("cola"));
    pressEnter(row->plusButton());
    QVERIFY(waitUntil([&] { return screen->cart().value().size() == 2; }));
    QVERIFY(waitUntil([&] { return screen->cartBarText() == QStringLiteral("3 Items added"); }));
    savePicture(*world.host, "add_order", QStringLiteral("add_items.png"));

    // The review sheet: the minus stops at one, the plus adds.
    pressEnter(screen->cartBar());
    QVERIFY(waitUntil([&] { return screen->reviewSheet() != nullptr && screen->reviewSheet()->isVisible(); }));
    const auto colaCard = [&]() -> SelectedItemCard* {
      for (SelectedItemCard* card : world.allShown<SelectedItemCard>()) {
        if (card->plusButton(1)) {
          return card;
        }
      }
      return nullptr;
    };
    QVERIFY(waitUntil([&] { return colaCard() != nullptr; }));
    pressEnter(colaCard()->minusButton(1));
    QTest::qWait(50);
    QCOMPARE(screen->cart().value()[1].quantity, 1);
    pressEnter(colaCard()->plusButton(1));
    QVERIFY(waitUntil([&] { return screen->cart().value()[1].quantity == 2 && colaCard(); }));
    savePicture(*world.host, "add_order", QStringLiteral("add_items_review.png"));
    const QString reviewTotal = order_ui::npr(*steamed.price * 2 + *can.price * 2);
    QVERIFY2(waitUntil([&] {
               const QLabel* shown = world.allShown<QLabel>(QStringLiteral("review_total")).value(0);
               return shown && shown->text() == reviewTotal;
             }),
             qPrintable(reviewTotal));

    // A double click on "Confirm Items": this page goes, the one under it stays.
    QPointer<PrimaryButton> confirm = world.allShown<PrimaryButton>(QStringLiteral("review_confirm")).value(0);
    QVERIFY(confirm);
    QTest::mouseDClick(confirm, Qt::LeftButton);
    if (confirm) {
      QTest::mouseClick(confirm, Qt::LeftButton);
    }
    QVERIFY(waitUntil([&] { return opened->done; }));
    QTest::qWait(200);
    QCOMPARE(world.app->router().location(), QStringLiteral("/notifications"));
    QVERIFY(opened->value);
    const auto* returned = std::any_cast<QList<OrderItemModel>>(&*opened->value);
    QVERIFY(returned);
    QCOMPARE(idsOf(*returned),
             (QStringList{QStringLiteral("%1x2").arg(steamed.id), QStringLiteral("%1x2").arg(can.id)}));

    // The opener saves the returned lines after the order's own.
    OrderDetailBloc& details = world.app->providers().read<OrderDetailBloc>();
    const std::optional<OrderDetailModel> detail = await(repo.getOrderById(orderId));
    QVERIFY(detail);
    QList<OrderItemModel> merged = OrderMapper::mapToOrderItemModelsFromDetail(*detail);
    merged.append(*returned);
    UpdateOrder update;
    update.orderId = orderId;
    update.status = OrderStatus::pending;
    update.items = merged;
    // Saved twice while the stand-in is slow to answer: the lines are added once.
    backend.addFault(QJsonObject{{"operation", "CreateItem"}, {"delayMs", 600}});
    details.add(update);
    details.add(update);
    QVERIFY2(
        waitUntil([&] { return std::holds_alternative<OrderDetailLoaded>(details.state()); }, std::chrono::seconds(20)),
        qPrintable(toString(details.state())));
    QCOMPARE(backend.journal(QStringLiteral("EditOrder")).size(), 1);
    const QList<QPair<qint64, qint64>> expected = {{vegSteamed.id, 1}, {steamed.id, 2}, {can.id, 2}};
    QCOMPARE(orderLinesOf(backend, orderId), expected);
    const double total = *vegSteamed.price + *steamed.price * 2 + *can.price * 2;
    QCOMPARE(money::toPaisa(orderRecord(backend, orderId)["totalPrice"].toDouble()), money::toPaisa(total));
    drainEventLoop();
  }

  // Starting lines come back with the picks; leaving another way is refused while the cart holds
  // lines; "Clear all" keeps the page open; the back arrow then hands back an empty list.
  void leavingTheAddItemsPage() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(1));
    const QList<OrderItemModel> starting = {cartLine(QStringLiteral("4_900"), 77, QStringLiteral("Old Line"), 1, 55)};
    auto opened = start(openAddItems(&world.app->router(), std::any(starting)));
    AddItemToOrderScreen* screen = nullptr;
    QVERIFY(waitUntil([&] { return (screen = world.shown<AddItemToOrderScreen>()) != nullptr; }));
    QVERIFY(waitUntil([&] { return screen->cartBarText() == QStringLiteral("1 Item added"); }));

    // The drawer's way out: refused, the review sheet opens instead.
    world.app->router().go(QStringLiteral("/orders"));
    QVERIFY(waitUntil([&] { return screen->reviewSheet() != nullptr; }));
    QTest::qWait(100);
    QVERIFY(world.at(QStringLiteral("/add-item-to-order")));
    QVERIFY(!opened->done);

    // "Clear all", cancelled and then confirmed.
    auto* clearAll = world.allShown<QAbstractButton>(QStringLiteral("review_clear_all")).value(0);
    QVERIFY(clearAll);
    pressEnter(clearAll);
    AppConfirmDialog* dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = world.shown<AppConfirmDialog>()) != nullptr; }));
    pressSpace(dialog->cancelButton());
    QVERIFY(waitUntil([&] { return !world.shown<AppConfirmDialog>(); }));
    QCOMPARE(screen->cart().value().size(), 1);
    QVERIFY(screen->reviewSheet());
    pressEnter(clearAll);
    QVERIFY(waitUntil([&] { return (dialog = world.shown<AppConfirmDialog>()) != nullptr; }));
    pressEnter(dialog->confirmButton());
    QVERIFY(waitUntil([&] { return !screen->reviewSheet() && screen->cart().value().isEmpty(); }));
    QVERIFY(world.at(QStringLiteral("/add-item-to-order")));
    QVERIFY(waitUntil([&] { return !screen->cartBar()->isVisible(); }));

    // With an empty cart the back arrow hands back an empty list.
    pressEnter(screen->backButton());
    QVERIFY(waitUntil([&] { return opened->done; }));
    QVERIFY(opened->value);
    const auto* returned = std::any_cast<QList<OrderItemModel>>(&*opened->value);
    QVERIFY(returned);
    QVERIFY(returned->isEmpty());
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")) && !world.shown<AddItemToOrderScreen>(); }));

    // Opened again with the starting line: a pick from the search, and the back arrow opens the
    // review sheet, whose "Confirm Items" hands back the starting line and the pick together.
    opened = start(openAddItems(&world.app->router(), std::any(starting)));
    QVERIFY(waitUntil([&] { return (screen = world.shown<AddItemToOrderScreen>()) != nullptr; }));
    QLineEdit* search = screen->searchField()->lineEdit();
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search, QStringLiteral("  "));  // blanks only: every price line shows
    PricingListItem* row = nullptr;
    QVERIFY(waitUntil(
        [&] {
          const QList<PricingListItem*> rows = world.allShown<PricingListItem>();
          row = rows.value(0);
          return rows.size() > 20;
        },
        std::chrono::seconds(15)));
    QCOMPARE(screen->searchQuery(), QStringLiteral("  "));
    const qint64 picked = row->item().pricingId;
    pressEnter(row->plusButton());
    QVERIFY(waitUntil([&] { return screen->cartBarText() == QStringLiteral("2 Items added"); }));
    pressEnter(screen->backButton());
    QVERIFY(waitUntil([&] { return screen->reviewSheet() != nullptr; }));
    QVERIFY(world.at(QStringLiteral("/add-item-to-order")));
    QVERIFY(!opened->done);
    pressEnter(world.allShown<PrimaryButton>(QStringLiteral("review_confirm")).value(0));
    QVERIFY(waitUntil([&] { return opened->done; }));
    QVERIFY(opened->value);
    returned = std::any_cast<QList<OrderItemModel>>(&*opened->value);
    QVERIFY(returned);
    QCOMPARE(idsOf(*returned), (QStringList{QStringLiteral("4_900x1"), QStringLiteral("%1x1").arg(picked)}));
    drainEventLoop();
  }
};

VELTO_TEST_CLASS(AddItemsTest);
#include "add_items_test.moc"
