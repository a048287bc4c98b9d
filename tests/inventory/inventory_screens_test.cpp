// The inventory screens in the running application against the stand-in's demo restaurant: the
// drawer's way in, the dashboard, list, detail, ledger and activities, and the purchase and closing
// forms driven by keyboard, with what lands on the stand-in checked afterwards.
#include "blocs/ledger_bloc/ledger_bloc.h"
#include "blocs/measurement_bloc/measurement_bloc.h"
#include "blocs/stock_activity_bloc/stock_activity_bloc.h"
#include "blocs/stock_bloc/stock_bloc.h"
#include "blocs/stock_closing_bloc/stock_closing_bloc.h"
#include "blocs/stock_in_bloc/stock_in_bloc.h"
#include "blocs/stock_mutation_bloc/stock_mutation_bloc.h"
#include "core/bloc/providers.h"
#include "repositories/inventory_repo/inventory_repo.h"
#include "screens/inventory/dashboard/inventory_activities_screen.h"
#include "screens/inventory/dashboard/inventory_dashboard_screen.h"
#include "screens/inventory/stock_activity_detail/stock_activity_detail_screen.h"
#include "screens/inventory/stock_closing_form/stock_closing_form_screen.h"
#include "screens/inventory/stock_conversion_form/stock_conversion_form_screen.h"
#include "screens/inventory/stock_detail/stock_detail_screen.h"
#include "screens/inventory/stock_form/stock_form_screen.h"
#include "screens/inventory/stock_in_form/stock_in_form_screen.h"
#include "screens/inventory/stock_in_form/widgets/stock_picker_bottom_sheet.h"
#include "screens/inventory/stock_ledger/stock_ledger_screen.h"
#include "screens/inventory/stock_list/stock_list_screen.h"
#include "shell/app_drawer.h"
#include "shell/main_app.h"
#include "shell/router/app_router.h"
#include "support/a11y_fixture.h"
#include "support/accessible_tree.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/ad_date_picker.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_numbers.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"
#include "widgets/text_editing_controller.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::test;

namespace {

constexpr qint64 kScreensRestaurant = 1;
const QString kScreensSuite = QStringLiteral("inventory");

class ScreensWorld : public AppWorld {
 public:
  ScreensWorld() : AppWorld(Options{.standInSettings = true, .promotionShown = true}) {}

  bool ready() {
    return startAtBranchSelection() && choose(kScreensRestaurant) && waitUntil([this] {
             return std::holds_alternative<MeasurementUnitsLoaded>(app->providers().read<MeasurementBloc>().state());
           });
  }
  template <typename T>
  T* waitShown() {
    T* screen = nullptr;
    waitUntil([&] { return (screen = shown<T>()) != nullptr; });
    return screen;
  }
  // Keeps a picture of the window, after checking that assistive technology finds a name, a role
  // and an action on every control on show.
  bool picture(const QString& name) {
    const QStringList faults = accessibilityFaults(AccessibleTree(host));
    if (!faults.isEmpty()) {
      qWarning("%s: %s", qPrintable(name), qPrintable(faults.join(QStringLiteral("; "))));
      return false;
    }
    velto::test::savePicture(*host, kScreensSuite, name);
    return true;
  }
  InventoryRepo& repo() { return app->providers().read<InventoryRepo>(); }
  StockModel stockNamed(const QString& name) {
    for (const StockModel& stock : await(repo().getStocks(kScreensRestaurant, 500)).items) {
      if (stock.name == name) {
        return stock;
      }
    }
    return {};
  }
};

void typeInto(QLineEdit* line, const QString& text) {
  line->setFocus(Qt::TabFocusReason);
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Backspace);
  QTest::keyClicks(line, text);
}

void typeInto(CustomTextField* field, const QString& text) {
  if (field->lineEdit()) {
    typeInto(field->lineEdit(), text);
  } else {
    field->textEdit()->setFocus();
    field->textEdit()->selectAll();
    QTest::keyClicks(field->textEdit(), text);
  }
}

// Picks `name` in the stock picker that the row's stock field opens: typed search, then Enter.
bool pickStockNamed(ScreensWorld& world, QPushButton* stockField, const QString& name) {
  pressEnter(stockField);
  StockPickerBottomSheet* picker = nullptr;
  if (!waitUntil([&] { return (picker = world.shownAnywhere<StockPickerBottomSheet>()) != nullptr; })) {
    return false;
  }
  typeInto(picker->searchField(), name);
  const int row = static_cast<int>(std::distance(
      picker->shownStocks().cbegin(), std::find_if(picker->shownStocks().cbegin(), picker->shownStocks().cend(),
                                                   [&](const StockModel& stock) { return stock.name == name; })));
  if (row >= picker->shownStocks().size()) {
    return false;
  }
  picker->list()->setFocus(Qt::TabFocusReason);
  picker->list()->setCurrentRow(row);
  QTest::keyClick(picker->list(), Qt::Key_Return);
  return waitUntil([&] { return world.shownAnywhere<StockPickerBottomSheet>() == nullptr; });
}

// Chooses the type option whose label is `label` in a stock-in row.
bool chooseStockInType(StockInItemCard* card, const QString& label) {
  if (!waitUntil([&] {
        const auto options = card->typeOptions();
        return std::any_of(options.cbegin(), options.cend(),
                           [&](const StockInTypeOption& option) { return option.label == label; });
      })) {
    return false;
  }
  const QList<StockInTypeOption> options = card->typeOptions();
  for (qsizetype i = 0; i < options.size(); ++i) {
    if (options.at(i).label == label) {
      QComboBox* combo = card->typeField()->comboBox();
      combo->setFocus(Qt::TabFocusReason);
      combo->setCurrentIndex(static_cast<int>(i));
      return card->selectedType() == options.at(i);
    }
  }
  return false;
}

// The children of `parent` named `name` that are on show (rows being replaced are hidden first).
template <typename T>
QList<T*> visibleInventoryChildren(QWidget* parent, const QString& name) {
  QList<T*> found;
  for (T* child : parent->findChildren<T*>(name)) {
    if (child->isVisible()) {
      found << child;
    }
  }
  return found;
}

// The ledger row written last (the server lists them oldest first).
StockLedgerItemModel newestLedgerRow(const QList<StockLedgerItemModel>& ledger) {
  return *std::max_element(ledger.cbegin(), ledger.cend(),
                           [](const StockLedgerItemModel& a, const StockLedgerItemModel& b) { return a.id < b.id; });
}

// Chooses the entry reading `label` in a choice field, as the keyboard does.
bool chooseEntry(kit::ChoiceField* field, const QString& label) {
  QComboBox* combo = field->comboBox();
  const int index = combo->findText(label);
  if (index < 0) {
    return false;
  }
  combo->setFocus(Qt::TabFocusReason);
  combo->setCurrentIndex(index);
  return field->currentId().has_value();
}

double standInBalance(ScreensWorld& world, const QString& name) { return world.stockNamed(name).balanceTotal; }

// The scroll area `field` scrolls in (none when it scrolls in none).
QScrollArea* scrollAreaOf(QWidget* field) {
  for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
      return scroll;
    }
  }
  return nullptr;
}

// Whether the whole of `field` is in sight in its scroll area.
bool wholeInSight(QWidget* field) {
  QScrollArea* scroll = scrollAreaOf(field);
  return scroll && field->isVisible() &&
         scroll->viewport()->rect().contains(QRect(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size()));
}

// One of the forms that save through a holder shared by every opening of the form: how to fill
// it with content `n` up to its save button, what its save is called on the stand-in, what the
// save refreshes, and the sentence of its success.
struct SavingForm {
  QString route;
  QString createOperation;
  QString listOperation;
  QString created;
  std::function<QWidget*(ScreensWorld&)> shown;
  // Fills the form on show with content `n`, up to its save button (returned; none on a failure).
  std::function<QWidget*(ScreensWorld&, QWidget*, int)> fill;
  // Whether the form still holds content `n`.
  std::function<bool(QWidget*, int)> holds;
};

template <class Form>
QWidget* shownForm(ScreensWorld& world) {
  return world.shown<Form>();
}

// The batch sheet of a batch form (none for another form).
QWidget* openedSheetOf(QWidget* form) {
  if (auto* stockIn = qobject_cast<StockInFormScreen*>(form)) {
    return stockIn->batchSheet();
  }
  if (auto* closing = qobject_cast<StockClosingFormScreen*>(form)) {
    return closing->batchSheet();
  }
  return nullptr;
}

SavingForm savingForm(const QString& tag) {
  if (tag == QStringLiteral("stock-in")) {
    return {QStringLiteral("/inventory/create-stock-in"),
            QStringLiteral("CreateStockInBatch"),
            QStringLiteral("StockInBatches"),
            StockInBloc::kCreated,
            shownForm<StockInFormScreen>,
            [](ScreensWorld& world, QWidget* shown, int n) -> QWidget* {
              auto* form = static_cast<StockInFormScreen*>(shown);
              if (!waitUntil([&] { return !form->isLoading(); })) {
                return nullptr;
              }
              pressEnter(form->addItemButton());
              StockInItemCard* card = form->cards().constLast();
              if (!pickStockNamed(world, card->stockButton(), QStringLiteral("Chicken")) ||
                  !chooseStockInType(card, QStringLiteral("g"))) {
                return nullptr;
              }
              typeInto(card->quantityField(), QString::number(100 * n));
              typeInto(card->costField(), QStringLiteral("10"));
              pressEnter(form->nextButton());
              if (!waitUntil([&] { return form->batchSheet() && form->batchSheet()->isVisible(); })) {
                return nullptr;
              }
              typeInto(form->batchSheet()->supplierField(), QStringLiteral("Supplier %1").arg(n));
              form->batchSheet()->dateField()->controller()->setText(QStringLiteral("2026-03-01"));
              return form->batchSheet()->createButton();
            },
            [](QWidget* shown, int n) {
              auto* form = static_cast<StockInFormScreen*>(shown);
              return form->cards().size() == 1 && form->batchSheet() &&
                     form->batchSheet()->supplierField()->lineEdit()->text() == QStringLiteral("Supplier %1").arg(n);
            }};
  }
  if (tag == QStringLiteral("closing")) {
    return {QStringLiteral("/inventory/create-stock-closing"),
            QStringLiteral("CreateStockClosingBatch"),
            QStringLiteral("StockClosingBatches"),
            StockClosingBloc::kCreated,
            shownForm<StockClosingFormScreen>,
            [](ScreensWorld& world, QWidget* shown, int n) -> QWidget* {
              auto* form = static_cast<StockClosingFormScreen*>(shown);
              if (!waitUntil([&] { return !form->isLoading(); })) {
                return nullptr;
              }
              pressEnter(form->addItemButton());
              ClosingItemCard* card = form->cards().constLast();
              if (!pickStockNamed(world, card->stockButton(), QStringLiteral("Chicken")) ||
                  !waitUntil([&] { return card->sourceRows().size() == 1; })) {
                return nullptr;
              }
              typeInto(card->sourceRows().at(0).count, QString::number(n));
              pressEnter(form->nextButton());
              if (!waitUntil([&] { return form->batchSheet() && form->batchSheet()->isVisible(); })) {
                return nullptr;
              }
              form->batchSheet()->dateField()->controller()->setText(QStringLiteral("2026-03-02"));
              typeInto(form->batchSheet()->noteField(), QStringLiteral("Count %1").arg(n));
              return form->batchSheet()->createButton();
            },
            [](QWidget* shown, int n) {
              auto* form = static_cast<StockClosingFormScreen*>(shown);
              return form->cards().size() == 1 && form->batchSheet() &&
                     form->batchSheet()->noteField()->textEdit()->toPlainText() == QStringLiteral("Count %1").arg(n);
            }};
  }
  if (tag == QStringLiteral("packaging")) {  // a sheet over a stock's page, not a route
    return {QString(),
            QStringLiteral("AddStockConversion"),
            QStringLiteral("StockConversions"),
            ConversionMutationBloc::kAddedWithBrand,
            [](ScreensWorld& world) -> QWidget* { return world.shownAnywhere<StockConversionFormScreen>(); },
            [](ScreensWorld&, QWidget* shown, int n) -> QWidget* {
              auto* sheet = static_cast<StockConversionFormScreen*>(shown);
              if (!waitUntil([&] { return sheet->isLoaded(); })) {
                return nullptr;
              }
              sheet->packagingUnitField()->comboBox()->setCurrentIndex(1);
              typeInto(sheet->quantityField(), QStringLiteral("500"));
              typeInto(sheet->brandField(), QStringLiteral("Brand %1").arg(n));
              return sheet->submitButton();
            },
            [](QWidget* shown, int n) {
              return static_cast<StockConversionFormScreen*>(shown)->brandField()->lineEdit()->text() ==
                     QStringLiteral("Brand %1").arg(n);
            }};
  }
  return {QStringLiteral("/inventory/add-stock"),
          QStringLiteral("AddStock"),
          QStringLiteral("Stocks"),
          StockMutationBloc::kAdded,
          shownForm<StockFormScreen>,
          [](ScreensWorld&, QWidget* shown, int n) -> QWidget* {
            auto* form = static_cast<StockFormScreen*>(shown);
            typeInto(form->nameField(), QStringLiteral("Ghee %1").arg(n));
            return chooseEntry(form->unitField(), QStringLiteral("Kilograms")) ? form->submitButton() : nullptr;
          },
          [](QWidget* shown, int n) {
            return static_cast<StockFormScreen*>(shown)->nameField()->lineEdit()->text() ==
                   QStringLiteral("Ghee %1").arg(n);
          }};
}

}  // namespace

class InventoryScreensTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  // The drawer's "Stock" opens the dashboard; from there the list, its search and tabs, one item's
  // detail in both units, its packagings sheet, the ledger, the activities and one activity.
  void browsingTheInventory() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    ScreensWorld world;
    QVERIFY(world.ready());
    AppDrawer* drawer = world.shown<AppDrawer>();
    QVERIFY(drawer);
    DrawerTile* stockTile = drawer->tile(QStringLiteral("Stock"));
    QVERIFY(stockTile);
    pressEnter(stockTile);
    auto* dashboard = world.waitShown<InventoryDashboardScreen>();
    QVERIFY(dashboard);
    QVERIFY(world.at(QStringLiteral("/inventory/dashboard")));
    QVERIFY(waitUntil([&] {
      return dashboard->addStockCard()->subtitle().startsWith(QStringLiteral("Last added: ")) &&
             dashboard->addStockCard()->subtitle().size() > 12;
    }));
    QVERIFY(waitUntil([&] {
      return visibleInventoryChildren<QAbstractButton>(dashboard->stockSection(), QStringLiteral("dashboard_stock_row"))
                 .size() == 16;
    }));
    QVERIFY(world.picture(QStringLiteral("dashboard.png")));
    {
      // A refresh answered with the same items keeps the rows, and the keyboard on its row.
      QPointer<QAbstractButton> row(
          visibleInventoryChildren<QAbstractButton>(dashboard->stockSection(), QStringLiteral("dashboard_stock_row"))
              .first());
      row->setFocus(Qt::TabFocusReason);
      QCOMPARE(QApplication::focusWidget(), row.data());
      StockBloc& stocks = world.providers().read<StockBloc>();
      int changes = 0;
      QObject counting;
      connect(&stocks, &BlocBase::stateChanged, &counting, [&changes] { ++changes; });
      dashboard->findChild<QPushButton*>(QStringLiteral("inventory_refresh"))->click();
      QVERIFY(waitUntil([&] {
        const auto* loaded = std::get_if<StockLoaded>(&stocks.state());
        return changes >= 2 && loaded && !loaded->isRefreshing;
      }));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY2(row, "the refresh built the rows again");
      QCOMPARE(QApplication::focusWidget(), row.data());
    }

    pressEnter(dashboard->exploreButton());
    auto* list = world.waitShown<StockListScreen>();
    QVERIFY(list);
    const auto rows = [&] {
      return visibleInventoryChildren<QAbstractButton>(list->listArea(), QStringLiteral("stock_item_card"));
    };
    QVERIFY(waitUntil([&] { return rows().size() == 16; }));
    QCOMPARE(list->filterTabs().size(), 3);
    typeInto(list->searchField(), QStringLiteral("flo"));
    QVERIFY(waitUntil([&] { return rows().size() == 1; }));
    QVERIFY(list->clearButton()->isVisible());
    QVERIFY(world.picture(QStringLiteral("stock_list_search.png")));
    pressEnter(list->clearButton());
    QVERIFY(waitUntil([&] { return rows().size() == 16; }));
    pressEnter(list->filterTabs().at(1));  // "By products": the demo holds only raw materials
    QVERIFY(waitUntil(
        [&] { return !visibleInventoryChildren<QWidget>(list->listArea(), QStringLiteral("empty_state")).isEmpty(); }));
    pressEnter(list->filterTabs().at(2));
    QVERIFY(waitUntil([&] { return rows().size() == 16; }));
    QVERIFY(world.picture(QStringLiteral("stock_list.png")));

    // The add-stock form from the list's add button: an empty name and no unit are refused, and so
    // is a packaging of 0; 500 g in a packet for an item measured in kg is sent as 0.5.
    pressEnter(list->addButton());
    auto* stockForm = world.waitShown<StockFormScreen>();
    QVERIFY(stockForm);
    backend.clearJournal();
    pressEnter(stockForm->submitButton());
    QCOMPARE(stockForm->nameField()->shownError(), std::optional<QString>(QStringLiteral("Name is required")));
    QCOMPARE(stockForm->unitField()->error(), std::optional<QString>(QStringLiteral("Select a unit")));
    typeInto(stockForm->nameField(), QStringLiteral("Ghee"));
    QVERIFY(chooseEntry(stockForm->unitField(), QStringLiteral("Kilograms")));
    pressEnter(stockForm->addPackagingButton());
    QCOMPARE(stockForm->packagings().size(), 1);
    StockFormPackaging* packet = stockForm->packagings().constFirst();
    typeInto(packet->quantityField(), QStringLiteral("0"));
    QVERIFY(chooseEntry(packet->quantityUnitField(), QStringLiteral("g")));
    QVERIFY(chooseEntry(packet->unitField(), QStringLiteral("Packets")));
    pressEnter(stockForm->submitButton());
    QCOMPARE(packet->quantityField()->shownError(), std::optional<QString>(QStringLiteral("Must be greater than 0")));
    QVERIFY(world.picture(QStringLiteral("stock_form.png")));
    QVERIFY(backend.journal(QStringLiteral("AddStock")).isEmpty());
    typeInto(packet->quantityField(), QStringLiteral("500"));
    pressEnter(stockForm->submitButton());
    QVERIFY(waitUntil([&] { return world.shown<StockFormScreen>() == nullptr; }));
    QCOMPARE(backend.journal(QStringLiteral("AddStock")).size(), 1);
    const StockModel ghee = world.stockNamed(QStringLiteral("Ghee"));
    QVERIFY(ghee.measurementUnit);
    QCOMPARE(ghee.measurementUnit->id, 2);
    const QList<StockConversionModel> gheePackagings =
        await(world.repo().getStockConversions(kScreensRestaurant, ghee.id));
    QCOMPARE(gheePackagings.size(), 1);
    QCOMPARE(gheePackagings.constFirst().value, std::optional<double>(0.5));
    list = world.waitShown<StockListScreen>();
    QVERIFY(list);
    QVERIFY(waitUntil([&] { return rows().size() == 17; }));

    // Chicken: 12.5 kg bought loose, 8 kg left at the demo's closing: 8000 g, shown as 8 kg.
    QAbstractButton* chicken = nullptr;
    for (QAbstractButton* row : rows()) {
      if (row->accessibleName() == QStringLiteral("Chicken")) {
        chicken = row;
      }
    }
    QVERIFY(chicken);
    pressEnter(chicken);
    auto* detail = world.waitShown<StockDetailScreen>();
    QVERIFY(detail);
    QVERIFY(waitUntil([&] { return detail->balanceButton() != nullptr; }));
    QCOMPARE(detail->balanceButton()->accessibleName(), QStringLiteral("Balance 8000 g"));
    pressSpace(detail->balanceButton());
    QCOMPARE(detail->balanceButton()->accessibleName(), QStringLiteral("Balance 8 kg"));
    QVERIFY(world.picture(QStringLiteral("stock_detail.png")));
    QVERIFY(waitUntil([&] {  // the packagings are a read of their own
      return visibleInventoryChildren<QLabel>(detail->body(), QStringLiteral("stock_no_packagings")).size() == 1;
    }));
    const QStringList menu = [&] {
      QStringList entries;
      for (QAction* action : detail->editMenu()->actions()) {
        entries << action->text();
      }
      return entries;
    }();
    QCOMPARE(menu, (QStringList{"Add Conversion", "Delete Stock"}));

    // The packaging sheet: a dialog with the focus inside; a content of 0 is refused and nothing is sent.
    detail->editMenu()->actions().at(0)->trigger();
    StockConversionFormScreen* sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = world.shownAnywhere<StockConversionFormScreen>()) != nullptr; }));
    QVERIFY(waitUntil([&] { return sheet->isLoaded(); }));
    ModalSheet* modal = ModalSheet::of(sheet);
    QVERIFY(modal);
    QCOMPARE(QAccessible::queryAccessibleInterface(modal)->role(), QAccessible::Dialog);
    QVERIFY(modal->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(sheet->measurementUnitField()->currentId(), std::optional<qint64>(1));  // grams: the first mass unit
    sheet->packagingUnitField()->comboBox()->setCurrentIndex(1);
    typeInto(sheet->quantityField(), QStringLiteral("0"));
    typeInto(sheet->brandField(), QStringLiteral("Farm Fresh"));
    backend.clearJournal();
    pressEnter(sheet->submitButton());
    QCOMPARE(sheet->quantityField()->shownError(), std::optional(StockConversionFormScreen::kContentMessage));
    QVERIFY(world.picture(QStringLiteral("packaging_sheet.png")));
    typeInto(sheet->quantityField(), QStringLiteral("500"));
    pressEnter(sheet->submitButton());
    QVERIFY(waitUntil([&] { return world.shownAnywhere<StockConversionFormScreen>() == nullptr; }));
    QCOMPARE(backend.journal(QStringLiteral("AddStockConversion")).size(), 1);
    QVERIFY(waitUntil([&] {
      return visibleInventoryChildren<QWidget>(detail->body(), QStringLiteral("packaging_card")).size() == 1;
    }));
    QVERIFY(world.picture(QStringLiteral("stock_detail_packaging.png")));
    // Its menu's Delete chosen twice in one turn, the question's confirm pressed twice: one deletion.
    QWidget* packagingCard =
        visibleInventoryChildren<QWidget>(detail->body(), QStringLiteral("packaging_card")).constFirst();
    auto* packagingMenu = packagingCard->findChild<QToolButton*>(QStringLiteral("packaging_menu"));
    QVERIFY(packagingMenu && packagingMenu->findChild<QMenu*>());
    const QPointer<QAction> removePackaging = packagingMenu->findChild<QMenu*>()->actions().at(1);
    QCOMPARE(removePackaging->text(), QStringLiteral("Delete"));
    QCOMPARE(pressTwiceAndConfirm([&] {
               if (removePackaging) {
                 removePackaging->trigger();
               }
             }),
             1);
    QVERIFY(waitUntil([&] {
      return visibleInventoryChildren<QLabel>(detail->body(), QStringLiteral("stock_no_packagings")).size() == 1;
    }));
    QCOMPARE(backend.journal(QStringLiteral("DeleteStockConversion")).size(), 1);

    // The ledger from the dashboard's row, with the purchase and the closing.
    world.app->router().go(QStringLiteral("/inventory/dashboard"));
    dashboard = world.waitShown<InventoryDashboardScreen>();
    QVERIFY(dashboard);
    QAbstractButton* chickenRow = nullptr;
    QVERIFY(waitUntil([&] {
      for (QAbstractButton* row : visibleInventoryChildren<QAbstractButton>(dashboard->stockSection(),
                                                                            QStringLiteral("dashboard_stock_row"))) {
        if (row->accessibleName() == QStringLiteral("Chicken")) {
          chickenRow = row;
        }
      }
      return chickenRow != nullptr;
    }));
    pressEnter(chickenRow);
    auto* ledger = world.waitShown<StockLedgerScreen>();
    QVERIFY(ledger);
    QVERIFY(waitUntil(
        [&] { return visibleInventoryChildren<QWidget>(ledger->body(), QStringLiteral("ledger_row")).size() == 2; }));
    QCOMPARE(ledger->balanceLabel()->text(), QStringLiteral("8000 g"));
    pressEnter(ledger->switchButton());
    QCOMPARE(ledger->balanceLabel()->text(), QStringLiteral("8 kg"));
    const QStringList amounts = [&] {
      QStringList found;
      for (QLabel* label : visibleInventoryChildren<QLabel>(ledger->body(), QStringLiteral("ledger_amount"))) {
        found << label->text();
      }
      return found;
    }();
    QCOMPARE(amounts, (QStringList{"-4500.00 g", "+12500.00 g"}));
    QCOMPARE(visibleInventoryChildren<QLabel>(ledger->body(), QStringLiteral("ledger_cost")).constFirst()->text(),
             QStringLiteral("Cost: Rs. 7500.00"));
    QVERIFY(world.picture(QStringLiteral("stock_ledger.png")));

    world.app->router().pop();
    dashboard = world.waitShown<InventoryDashboardScreen>();
    pressEnter(dashboard->activitiesLink());
    auto* activities = world.waitShown<InventoryActivitiesScreen>();
    QVERIFY(activities);
    QVERIFY(waitUntil([&] { return activities->cards().size() == 3; }));
    QVERIFY(world.picture(QStringLiteral("activities.png")));
    pressEnter(qobject_cast<QAbstractButton*>(activities->cards().constFirst()));  // the newest: the closing
    auto* activity = world.waitShown<StockActivityDetailScreen>();
    QVERIFY(activity);
    QVERIFY(world.at(QStringLiteral("/inventory/activity/CLOSING/1")));
    QVERIFY(waitUntil([&] {
      return visibleInventoryChildren<QWidget>(activity->body(), QStringLiteral("activity_item_card")).size() == 5;
    }));
    QVERIFY(world.picture(QStringLiteral("activity_detail.png")));
    world.app->router().pop();
    activities = world.waitShown<InventoryActivitiesScreen>();
    QVERIFY(activities);
    QVERIFY(waitUntil([&] { return activities->cards().size() == 3; }));
    pressEnter(qobject_cast<QAbstractButton*>(activities->cards().constLast()));  // the oldest: the first purchase
    activity = world.waitShown<StockActivityDetailScreen>();
    QVERIFY(waitUntil([&] {
      return visibleInventoryChildren<QWidget>(activity->body(), QStringLiteral("activity_item_card")).size() == 7;
    }));
    QVERIFY(world.at(QStringLiteral("/inventory/activity/PURCHASE/1")));
    QVERIFY(world.picture(QStringLiteral("activity_purchase.png")));

    // A batch of a kind the store does not know fails to load; the failure offers Retry, which asks
    // again.
    world.app->router().push(QStringLiteral("/inventory/activity/TRANSFER/1"));
    QVERIFY(world.at(QStringLiteral("/inventory/activity/TRANSFER/1")));
    activity = world.waitShown<StockActivityDetailScreen>();
    QVERIFY(activity);
    QLabel* error = nullptr;
    QVERIFY(waitUntil([&] {
      error = activity->findChild<QLabel*>(QStringLiteral("activity_error"));
      return error && error->isVisible();
    }));
    QCOMPARE(error->text(), StockActivityBloc::kFetchFailed);  // "Please try again."
    auto* retry = activity->findChild<QAbstractButton*>(QStringLiteral("activity_retry"));
    QVERIFY(retry);
    QVERIFY(retry->isVisible());
    QSignalSpy asked(&world.app->providers().read<StockActivityBloc>(), &BlocBase::stateChanged);
    pressEnter(retry);
    QVERIFY(waitUntil([&] { return asked.size() >= 2; }));  // loading, then the failure again
    QVERIFY(waitUntil([&] { return error->isVisible(); }));
    QVERIFY(world.picture(QStringLiteral("activity_failure.png")));
  }

  // A purchase of two packaged rows and one loose row, after each invalid entry was refused with its
  // message and without a request; the stand-in's balances and ledger follow.
  void stockInReceivesAPurchase() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    ScreensWorld world;
    QVERIFY(world.ready());
    const double flourBefore = standInBalance(world, QStringLiteral("Flour"));
    const double oilBefore = standInBalance(world, QStringLiteral("Cooking Oil"));
    const double chickenBefore = standInBalance(world, QStringLiteral("Chicken"));
    world.app->router().go(QStringLiteral("/inventory/dashboard"));
    auto* dashboard = world.waitShown<InventoryDashboardScreen>();
    QVERIFY(dashboard);
    pressEnter(dashboard->addStockCard());
    auto* form = world.waitShown<StockInFormScreen>();
    QVERIFY(form);
    QVERIFY(waitUntil([&] { return !form->isLoading(); }));
    QVERIFY(form->noRowsLabel()->isVisible());
    for (int i = 0; i < 3; ++i) {
      pressEnter(form->addItemButton());
    }
    QCOMPARE(form->cards().size(), 3);
    QVERIFY(world.picture(QStringLiteral("stock_in_rows.png")));
    backend.clearJournal();

    // Every row empty: each shows its messages, the sheet stays closed.
    pressEnter(form->nextButton());
    StockInItemCard* flour = form->cards().at(0);
    StockInItemCard* oil = form->cards().at(1);
    StockInItemCard* chicken = form->cards().at(2);
    QVERIFY(flour->stockError()->isVisible());
    QCOMPARE(flour->quantityField()->shownError(), std::optional<QString>(QStringLiteral("Required")));
    QVERIFY(!form->batchSheet());

    pressEnter(flour->stockButton());
    StockPickerBottomSheet* picker = nullptr;
    QVERIFY(waitUntil([&] { return (picker = world.shownAnywhere<StockPickerBottomSheet>()) != nullptr; }));
    QCOMPARE(QAccessible::queryAccessibleInterface(ModalSheet::of(picker))->role(), QAccessible::Dialog);
    QVERIFY(ModalSheet::of(picker)->isAncestorOf(QApplication::focusWidget()));
    typeInto(picker->searchField(), QStringLiteral("OIL"));
    QCOMPARE(picker->shownStocks().size(), 1);
    QVERIFY(world.picture(QStringLiteral("stock_picker.png")));
    typeInto(picker->searchField(), QStringLiteral("zzz"));
    QVERIFY(picker->noResults()->isVisible());
    QTest::keyClick(picker->searchField(), Qt::Key_Escape);  // closed without a choice: the row keeps no stock
    QVERIFY(waitUntil([&] { return world.shownAnywhere<StockPickerBottomSheet>() == nullptr; }));
    QVERIFY(!flour->stockId());
    QVERIFY(pickStockNamed(world, flour->stockButton(), QStringLiteral("Flour")));
    QVERIFY(pickStockNamed(world, oil->stockButton(), QStringLiteral("Cooking Oil")));
    QVERIFY(pickStockNamed(world, chicken->stockButton(), QStringLiteral("Chicken")));
    QVERIFY(world.picture(QStringLiteral("stock_in_balance.png")));
    // No type chosen, packages in halves, a quantity of 0 and a cost in paisa: each refused.
    typeInto(flour->quantityField(), QStringLiteral("2.5"));
    typeInto(flour->costField(), QStringLiteral("4200"));
    typeInto(oil->quantityField(), QStringLiteral("0"));
    typeInto(oil->costField(), QStringLiteral("3100.50"));
    typeInto(chicken->quantityField(), QStringLiteral("2500"));
    typeInto(chicken->costField(), QStringLiteral("1500"));
    // Each row's types (its packagings) are a read of their own.
    QVERIFY(waitUntil([&] { return !flour->typeOptions().isEmpty() && !oil->typeOptions().isEmpty(); }));
    pressEnter(form->nextButton());
    QCOMPARE(flour->typeField()->error(), std::optional(stock_in_messages::kSelectType));
    QVERIFY(chooseStockInType(flour, QStringLiteral("25.0 kg per sack")));
    QVERIFY(chooseStockInType(oil, QStringLiteral("15.0 l per tin")));
    QVERIFY(chooseStockInType(chicken, QStringLiteral("g")));  // open, in the item's base unit
    pressEnter(form->nextButton());
    QCOMPARE(flour->quantityField()->shownError(), std::optional(stock_in_messages::kWholeNumber));
    QCOMPARE(oil->quantityField()->shownError(), std::optional(stock_in_messages::kQuantity));
    QCOMPARE(oil->costField()->shownError(), std::optional(stock_in_messages::kCost));
    QVERIFY(!chicken->quantityField()->shownError());
    QVERIFY(!form->batchSheet());
    QVERIFY(world.picture(QStringLiteral("stock_in_errors.png")));
    // What the server's fields cannot hold is refused on the form, naming the limit.
    typeInto(chicken->quantityField(), QStringLiteral("100000000000000000000"));
    typeInto(chicken->costField(), QStringLiteral("2147483648"));
    pressEnter(form->nextButton());
    QCOMPARE(chicken->quantityField()->shownError(), std::optional(kit::kQuantityLimitMessage));
    QCOMPARE(chicken->costField()->shownError(), std::optional(kit::kCostLimitMessage));
    QVERIFY(!form->batchSheet());
    QVERIFY(world.picture(QStringLiteral("stock_in_limits.png")));
    typeInto(chicken->quantityField(), QStringLiteral("2500"));
    typeInto(chicken->costField(), QStringLiteral("1500"));
    typeInto(flour->quantityField(), QStringLiteral("2"));
    typeInto(oil->quantityField(), QStringLiteral("1"));
    typeInto(oil->costField(), QStringLiteral("3100"));
    pressEnter(form->nextButton());
    StockInBatchSheet* sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = form->batchSheet()) != nullptr && sheet->isVisible(); }));
    QCOMPARE(QAccessible::queryAccessibleInterface(ModalSheet::of(sheet))->role(), QAccessible::Dialog);
    QVERIFY(ModalSheet::of(sheet)->isAncestorOf(QApplication::focusWidget()));
    pressEnter(sheet->createButton());  // no supplier, no date
    QCOMPARE(sheet->supplierField()->shownError(), std::optional<QString>(QStringLiteral("Required")));
    QCOMPARE(sheet->dateField()->errorText(), std::optional<QString>(QStringLiteral("Required")));
    // The keyboard goes to the first field in error, read with its error; then to the next one.
    QCOMPARE(QApplication::focusWidget(), sheet->supplierField()->lineEdit());
    QCOMPARE(test::focusedDescription(), QStringLiteral("Required"));
    typeInto(sheet->supplierField(), QStringLiteral("Valley Traders"));
    pressEnter(sheet->createButton());
    QCOMPARE(QApplication::focusWidget(), sheet->dateField());
    QCOMPARE(test::focusedDescription(), QStringLiteral("Required"));
    QVERIFY(backend.journal(QStringLiteral("CreateStockInBatch")).isEmpty());
    typeInto(sheet->billField(), QStringLiteral("VT-7"));
    sheet->dateField()->controller()->setText(QStringLiteral("2026-03-01"));
    QVERIFY(world.picture(QStringLiteral("stock_in_batch_sheet.png")));
    // The batch is received and its answer lost; Enter twice in one turn sends it once.
    backend.addFault(
        QJsonObject{{"endpoint", "main"}, {"operation", "CreateStockInBatch"}, {"kind", "commitThenDrop"}});
    pressEnter(sheet->createButton());
    pressEnter(sheet->createButton());
    QVERIFY(waitUntil([&] { return !form->gate()->busy(); }, std::chrono::seconds(40)));
    QVERIFY(world.shown<StockInFormScreen>() == form);
    QCOMPARE(backend.journal(QStringLiteral("CreateStockInBatch")).size(), 1);
    // Sent again unchanged: the same key, so the server answers the batch it made.
    pressEnter(sheet->createButton());
    QVERIFY(waitUntil([&] { return world.shown<StockInFormScreen>() == nullptr; }));
    QVERIFY(world.snackbarSays(QStringLiteral("Purchase batch created successfully")));

    const QJsonArray sent = backend.journal(QStringLiteral("CreateStockInBatch"));
    QCOMPARE(sent.size(), 2);
    const QString key = sent.at(0)["variables"]["input"]["batch"]["idempotencyKey"].toString();
    QVERIFY(!key.isEmpty());
    QCOMPARE(sent.at(1)["variables"]["input"]["batch"]["idempotencyKey"].toString(), key);
    QCOMPARE(standInBalance(world, QStringLiteral("Flour")), flourBefore + 2 * 25000);
    QCOMPARE(standInBalance(world, QStringLiteral("Cooking Oil")), oilBefore + 15000);
    QCOMPARE(standInBalance(world, QStringLiteral("Chicken")), chickenBefore + 2500);
    const QList<StockLedgerItemModel> ledger =
        await(world.repo().getStockLedger(kScreensRestaurant, world.stockNamed(QStringLiteral("Chicken")).id));
    QVERIFY(!ledger.isEmpty());
    const StockLedgerItemModel newest = newestLedgerRow(ledger);
    QCOMPARE(newest.type, QStringLiteral("PURCHASE"));
    QCOMPARE(newest.value, 2500.0);
    QCOMPARE(newest.cost, std::optional<qint64>(1500));
    QCOMPARE(newest.consumption, 2500.0);
    QVERIFY(newest.reference.value_or(QString()).contains(QStringLiteral("VT-7")));
  }

  // Stock items that fail to load show the failure with Retry where they would stand (the dashboard's
  // section, a batch form's page; not the empty state that offers to create a stock item); Retry
  // asks again and brings them.
  void stockLoadFailuresOfferRetry_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("page");
    QTest::newRow("dashboard") << "/inventory/dashboard"
                               << "dashboard_stock_page";
    QTest::newRow("stock-in") << "/inventory/create-stock-in"
                              << "stock_in_page";
    QTest::newRow("closing") << "/inventory/create-stock-closing"
                             << "closing_page";
  }
  void stockLoadFailuresOfferRetry() {
    QFETCH(QString, route);
    QFETCH(QString, page);
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    ScreensWorld world;
    QVERIFY(world.ready());
    backend.addFault(QJsonObject{{"operation", "Stocks"}, {"kind", "graphqlError"}, {"message", "Stock is resting"}});
    world.app->router().go(route);
    ListPage* shown = nullptr;
    QVERIFY(waitUntil([&] {
      shown = world.host->findChild<ListPage*>(page);
      return shown && shown->isVisible() && shown->view() == ListPage::View::Failure;
    }));
    QCOMPARE(shown->failureText(), QStringLiteral("Stock is resting"));
    QVERIFY(shown->retryButton()->isVisible());
    QVERIFY(world.picture(QString(QTest::currentDataTag()) + QStringLiteral("_failure.png")));
    pressEnter(shown->retryButton());
    QVERIFY(waitUntil([&] { return shown->view() == ListPage::View::Content; }));
  }

  // Answers that come after the user left a page: a ledger asked for one item and answered late
  // does not fill the next item's ledger, and a deletion confirmed on one item's page and answered
  // once another item's page is open does not report on, or close, that page.
  void lateAnswersStayWithTheirPage() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    ScreensWorld world;
    QVERIFY(world.ready());
    const StockModel chicken = world.stockNamed(QStringLiteral("Chicken"));
    const StockModel flour = world.stockNamed(QStringLiteral("Flour"));
    QVERIFY(chicken.id != 0 && flour.id != 0);
    world.app->router().go(QStringLiteral("/inventory/stocks"));
    QVERIFY(world.waitShown<StockListScreen>());

    QList<StockLedgerItemModel> flourLedger = await(world.repo().getStockLedger(kScreensRestaurant, flour.id));
    std::reverse(flourLedger.begin(), flourLedger.end());
    QVERIFY(!flourLedger.isEmpty());
    backend.addFault(QJsonObject{{"operation", "StockLedger"}, {"hold", true}});  // the chicken's, until released
    world.app->router().push(QStringLiteral("/inventory/stock-ledger"), chicken);
    QVERIFY(world.waitShown<StockLedgerScreen>());
    world.app->router().pop();
    world.app->router().push(QStringLiteral("/inventory/stock-ledger"), flour);
    LedgerBloc& ledger = world.providers().read<LedgerBloc>();
    QVERIFY(waitUntil([&] { return std::holds_alternative<LedgerLoaded>(ledger.state()); }));
    QCOMPARE(backend.releaseHeld(), 1);
    QTest::qWait(1000);  // the chicken's answer has come by now
    const auto* loaded = std::get_if<LedgerLoaded>(&ledger.state());
    QVERIFY(loaded);
    QVERIFY2(loaded->entries == flourLedger, "the flour's ledger shows another item's rows");
    world.app->router().pop();

    // Chicken has no packagings, so its page offers "Delete Stock"; the answer is held until the
    // flour's page is open.
    backend.addFault(QJsonObject{{"operation", "DeleteStock"}, {"hold", true}});
    world.app->router().push(QStringLiteral("/inventory/stock-detail"), chicken);
    auto* detail = world.waitShown<StockDetailScreen>();
    QVERIFY(detail);
    QAction* remove = nullptr;
    QVERIFY(waitUntil([&] {
      remove = nullptr;
      for (QAction* action : detail->editMenu()->actions()) {
        if (action->text() == QStringLiteral("Delete Stock")) {
          remove = action;
        }
      }
      return remove != nullptr &&
             visibleInventoryChildren<QLabel>(detail->body(), QStringLiteral("stock_no_packagings")).size() == 1;
    }));
    QCOMPARE(pressTwiceAndConfirm([&] { remove->trigger(); }), 1);
    QVERIFY(waitUntil([&] { return backend.journal(QStringLiteral("DeleteStock")).size() == 1; }));
    world.app->router().pop();
    world.app->router().push(QStringLiteral("/inventory/stock-detail"), flour);
    const QPointer<StockDetailScreen> flourPage = world.waitShown<StockDetailScreen>();
    QVERIFY(flourPage && flourPage.data() != detail);
    StockMutationBloc& mutations = world.providers().read<StockMutationBloc>();
    QCOMPARE(backend.releaseHeld(), 1);
    QVERIFY(waitUntil([&] { return std::holds_alternative<StockMutationSuccess>(mutations.state()); }));
    QTest::qWait(300);
    QVERIFY2(flourPage && world.shown<StockDetailScreen>() == flourPage.data(), "the flour's page was closed");
    QVERIFY(world.at(QStringLiteral("/inventory/stock-detail")));
    QVERIFY(world.snackbar() != QStringLiteral("Stock deleted successfully"));
  }

  // "Next" refused by a row below the fold brings that row's failing field into sight and gives
  // it the keyboard, in both window sizes.
  void nextShowsTheRowItRefuses_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("window");
    for (const QString& form : {QStringLiteral("stock-in"), QStringLiteral("closing")}) {
      for (const QSize& window : {QSize(1280, 720), QSize(1600, 900)}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(form).arg(window.width()).arg(window.height())))
            << form << window;
      }
    }
  }
  void nextShowsTheRowItRefuses() {
    QFETCH(QString, form);
    QFETCH(QSize, window);
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    ScreensWorld world;
    QVERIFY(world.ready());
    world.host->resize(window);
    world.app->router().go(QStringLiteral("/inventory/dashboard"));
    QVERIFY(world.waitShown<InventoryDashboardScreen>());
    constexpr int kRows = 6;
    QWidget* failing = nullptr;
    QWidget* message = nullptr;  // the failing field with its message
    StockBatchForm* shown = nullptr;
    if (form == QStringLiteral("stock-in")) {
      world.app->router().push(QStringLiteral("/inventory/create-stock-in"));
      auto* stockIn = world.waitShown<StockInFormScreen>();
      QVERIFY(stockIn);
      QVERIFY(waitUntil([&] { return !stockIn->isLoading(); }));
      const qint64 chicken = world.stockNamed(QStringLiteral("Chicken")).id;
      for (int i = 0; i < kRows; ++i) {
        pressEnter(stockIn->addItemButton());
        StockInItemCard* card = stockIn->cards().constLast();
        card->setStock(chicken);
        QVERIFY(chooseStockInType(card, QStringLiteral("g")));
        typeInto(card->quantityField(), QStringLiteral("1"));
        if (i + 1 < kRows) {
          typeInto(card->costField(), QStringLiteral("1"));
        }
      }
      failing = stockIn->cards().constLast()->costField()->lineEdit();  // the last row has no cost
      message = stockIn->cards().constLast()->costField();
      shown = stockIn;
    } else {
      world.app->router().push(QStringLiteral("/inventory/create-stock-closing"));
      auto* closing = world.waitShown<StockClosingFormScreen>();
      QVERIFY(closing);
      QVERIFY(waitUntil([&] { return !closing->isLoading(); }));
      for (int i = 0; i < kRows; ++i) {
        pressEnter(closing->addItemButton());
      }
      // The last row counts the chicken in words; the others are stocks on hand, their counts kept.
      QStringList onHand;
      for (const StockModel& stock : closing->stocks()) {
        if (stock.balanceTotal > 0 && stock.name != QStringLiteral("Chicken") && onHand.size() + 1 < kRows) {
          onHand << stock.name.value_or(QString());
        }
      }
      QCOMPARE(onHand.size(), kRows - 1);
      onHand << QStringLiteral("Chicken");
      for (int i = 0; i < kRows; ++i) {
        ClosingItemCard* card = closing->cards().at(i);
        QVERIFY(pickStockNamed(world, card->stockButton(), onHand.at(i)));
        // Its counts come with the stock's packagings: the row is at its full height then.
        QVERIFY2(waitUntil([&] { return card->entry().stockId && !card->sourceRows().isEmpty(); }),
                 qPrintable(onHand.at(i)));
      }
      ClosingItemCard* last = closing->cards().constLast();
      QCOMPARE(last->sourceRows().size(), 1);
      typeInto(last->sourceRows().at(0).count, QStringLiteral("six"));
      failing = last->sourceRows().at(0).count;
      message = last->sourceRows().at(0).error;
      shown = closing;
    }
    // The rows are read from the top: the failing field is out of sight.
    QScrollArea* scroll = scrollAreaOf(failing);
    QVERIFY(scroll);
    scroll->verticalScrollBar()->setValue(0);
    QVERIFY2(!wholeInSight(failing), "the fixture needs the failing row below the fold");
    backend.clearJournal();
    pressEnter(shown->nextButton());
    QVERIFY(!openedSheetOf(shown));
    QCOMPARE(QApplication::focusWidget(), failing);
    QVERIFY2(wholeInSight(failing), "the refused row stays out of sight");
    QVERIFY2(wholeInSight(message), "the refused field's message is out of sight");
    QVERIFY(world.picture(QStringLiteral("%1_next_refused_%2.png").arg(form).arg(window.width())));
  }

  // A form left while its save waits, and opened again: the new form takes only the answer to its
  // own save (the earlier save's success neither closes it nor speaks for it), and the earlier
  // save's answer is still told where the user is, with the lists it changes asked again; a left
  // save that fails is told too.
  void aLeftSaveIsNotTheNewFormsOwn_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("stock-in") << "stock-in";
    QTest::newRow("closing") << "closing";
    QTest::newRow("add-stock") << "add-stock";
    QTest::newRow("packaging") << "packaging";
  }
  void aLeftSaveIsNotTheNewFormsOwn() {
    QFETCH(QString, form);
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    ScreensWorld world;
    QVERIFY(world.ready());
    const SavingForm saving = savingForm(form);
    world.app->router().go(QStringLiteral("/inventory/dashboard"));
    QVERIFY(world.waitShown<InventoryDashboardScreen>());
    // The packaging sheet opens over the chicken's page; the other forms are pages of their own.
    const bool onItsPage = saving.route.isEmpty();
    StockDetailScreen* detail = nullptr;
    if (onItsPage) {
      world.app->router().push(QStringLiteral("/inventory/stock-detail"), world.stockNamed(QStringLiteral("Chicken")));
      QVERIFY((detail = world.waitShown<StockDetailScreen>()) != nullptr);
    }
    auto leave = [&](QWidget* left) {
      if (ModalSheet* sheet = ModalSheet::of(onItsPage ? left : openedSheetOf(left))) {
        sheet->pop();
      }
      if (!onItsPage) {
        world.app->router().pop();
      }
      return waitUntil([&] { return saving.shown(world) == nullptr; });
    };
    auto open = [&](QWidget* before) -> QWidget* {
      if (onItsPage) {
        detail->editMenu()->actions().at(0)->trigger();
      } else {
        world.app->router().push(saving.route);
      }
      QWidget* opened = nullptr;
      waitUntil([&] {
        opened = saving.shown(world);
        return opened && opened != before;
      });
      return opened;
    };

    // The first save is held on the stand-in while the user leaves.
    QPointer<QWidget> first = open(nullptr);
    QVERIFY(first);
    QWidget* save = saving.fill(world, first, 1);
    QVERIFY(save);
    backend.clearJournal();
    backend.addFault(QJsonObject{{"operation", saving.createOperation}, {"hold", true}});
    pressEnter(save);
    QVERIFY(waitUntil([&] { return backend.journal(saving.createOperation).size() == 1; }));
    QVERIFY(leave(first));

    // The second save is refused, a while after the first one's answer.
    QPointer<QWidget> second = open(first);
    QVERIFY(second);
    save = saving.fill(world, second, 2);
    QVERIFY(save);
    backend.addFault(QJsonObject{{"operation", saving.createOperation},
                                 {"kind", "graphqlError"},
                                 {"message", "The second save is refused"},
                                 {"delayMs", 3000}});
    pressEnter(save);
    QVERIFY(waitUntil([&] { return backend.journal(saving.createOperation).size() == 2; }));
    const qsizetype lists = backend.journal(saving.listOperation).size();
    QCOMPARE(backend.releaseHeld(), 1);
    QVERIFY(world.snackbarSays(saving.created));
    QVERIFY(waitUntil([&] { return backend.journal(saving.listOperation).size() > lists; }));
    QTest::qWait(200);
    QVERIFY2(second && saving.shown(world) == second.data(), "the earlier save's answer closed the new form");
    QVERIFY(world.snackbarSays(QStringLiteral("The second save is refused")));
    QVERIFY(second && saving.shown(world) == second.data());
    QVERIFY(saving.holds(second, 2));

    // Sent again, left, and refused after the user went: the refusal is still told.
    backend.addFault(QJsonObject{{"operation", saving.createOperation},
                                 {"hold", true},
                                 {"kind", "graphqlError"},
                                 {"message", "The left save is refused"}});
    pressEnter(save);
    QVERIFY(waitUntil([&] { return backend.journal(saving.createOperation).size() == 3; }));
    QVERIFY(leave(second));
    QCOMPARE(backend.releaseHeld(), 1);
    QVERIFY(world.snackbarSays(QStringLiteral("The left save is refused")));
  }

  // A closing that counts a packaging with the steppers and a loose amount by typing; the other
  // counts stay as shown and are not sent.
  void closingRecordsWhatRemains() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    ScreensWorld world;
    QVERIFY(world.ready());
    world.app->router().go(QStringLiteral("/inventory/dashboard"));
    auto* dashboard = world.waitShown<InventoryDashboardScreen>();
    QVERIFY(dashboard);
    pressEnter(dashboard->closeStockCard());
    auto* form = world.waitShown<StockClosingFormScreen>();
    QVERIFY(form);
    QVERIFY(waitUntil([&] { return !form->isLoading(); }));
    pressEnter(form->addItemButton());
    pressEnter(form->addItemButton());
    // A row removed with its button goes whole, its entry with it; the keyboard goes to "Add Item".
    pressEnter(form->addItemButton());
    QCOMPARE(form->cards().size(), 3);
    pressEnter(form->cards().at(2)->removeButton());
    QCOMPARE(form->cards().size(), 2);
    QCOMPARE(QApplication::focusWidget(), form->addItemButton());
    backend.clearJournal();
    pressEnter(form->nextButton());  // no stock on either row
    QVERIFY(form->cards().at(0)->stockError()->isVisible());
    QVERIFY(!form->batchSheet());

    // Cola: 3 crates of 24 bought, 2 crates and 9 pieces counted: one crate source and one loose.
    ClosingItemCard* cola = form->cards().at(0);
    ClosingItemCard* chicken = form->cards().at(1);
    QVERIFY(pickStockNamed(world, cola->stockButton(), QStringLiteral("Cola")));
    QVERIFY(waitUntil([&] { return cola->sourceRows().size() == 2; }));
    QVERIFY(pickStockNamed(world, chicken->stockButton(), QStringLiteral("Chicken")));
    QVERIFY(waitUntil([&] { return chicken->sourceRows().size() == 1; }));
    const CloseSourceRow crates = cola->sourceRows().at(0);
    QCOMPARE(crates.title->text(), QStringLiteral("Crate (24 pcs)"));
    QCOMPARE(crates.count->text(), QStringLiteral("2"));
    QVERIFY(!crates.plus->isEnabled());
    pressEnter(crates.minus);
    QCOMPARE(cola->sourceRows().at(0).count->text(), QStringLiteral("1"));
    const CloseSourceRow loose = chicken->sourceRows().at(0);
    QCOMPARE(loose.title->text(), QStringLiteral("Loose (kg)"));
    QCOMPARE(loose.remaining->text(), QStringLiteral("Remaining: 8.0 kg"));
    typeInto(loose.count, QStringLiteral("9"));  // more than there is: the count stops at what is on hand
    QCOMPARE(chicken->sourceRows().at(0).count->text(), QStringLiteral("8.0"));
    // A count changed to something that is not a number is refused at its row, not left out of the
    // closing unsaid; the sheet stays closed until it reads as a number.
    for (const QString& typed : {QStringLiteral("six"), QStringLiteral("6,5"), QString()}) {
      typeInto(chicken->sourceRows().at(0).count, typed);
      pressEnter(form->nextButton());
      QVERIFY2(!form->batchSheet(), qPrintable(typed));
      QVERIFY(waitUntil([&] { return chicken->sourceRows().at(0).error->isVisible(); }));
      QCOMPARE(chicken->sourceRows().at(0).error->text(), kCloseCountMessage);
    }
    QVERIFY(world.picture(QStringLiteral("closing_count_error.png")));
    typeInto(chicken->sourceRows().at(0).count, QStringLiteral("6.5"));
    QVERIFY(chicken->sourceRows().at(0).error->isHidden());
    QVERIFY(world.picture(QStringLiteral("closing_rows.png")));
    pressEnter(form->nextButton());
    StockClosingBatchSheet* sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = form->batchSheet()) != nullptr && sheet->isVisible(); }));
    QVERIFY(ModalSheet::of(sheet)->isAncestorOf(QApplication::focusWidget()));
    pressEnter(sheet->createButton());  // no date
    QCOMPARE(sheet->dateField()->errorText(), std::optional<QString>(QStringLiteral("Required")));
    QCOMPARE(QApplication::focusWidget(), sheet->dateField());
    QCOMPARE(test::focusedDescription(), QStringLiteral("Required"));
    QVERIFY(backend.journal(QStringLiteral("CreateStockClosingBatch")).isEmpty());
    sheet->dateField()->controller()->setText(QStringLiteral("2026-03-02"));
    typeInto(sheet->noteField(), QStringLiteral("Night count"));
    QVERIFY(world.picture(QStringLiteral("closing_batch_sheet.png")));
    // The count is recorded and its answer lost; Enter twice in one turn sends it once.
    backend.addFault(
        QJsonObject{{"endpoint", "main"}, {"operation", "CreateStockClosingBatch"}, {"kind", "commitThenDrop"}});
    pressEnter(sheet->createButton());
    pressEnter(sheet->createButton());
    QVERIFY(waitUntil([&] { return !form->gate()->busy(); }, std::chrono::seconds(40)));
    QVERIFY(world.shown<StockClosingFormScreen>() == form);
    QCOMPARE(backend.journal(QStringLiteral("CreateStockClosingBatch")).size(), 1);
    pressEnter(sheet->createButton());
    QVERIFY(waitUntil([&] { return world.shown<StockClosingFormScreen>() == nullptr; }));
    QVERIFY(world.snackbarSays(QStringLiteral("Closing batch created successfully")));

    const QJsonArray sent = backend.journal(QStringLiteral("CreateStockClosingBatch"));
    QCOMPARE(sent.size(), 2);
    const QString key = sent.at(0)["variables"]["input"]["batch"]["idempotencyKey"].toString();
    QVERIFY(!key.isEmpty());
    QCOMPARE(sent.at(1)["variables"]["input"]["batch"]["idempotencyKey"].toString(), key);
    // Cola: 1 crate of 24 and the 9 loose pieces; chicken 6.5 kg.
    QCOMPARE(standInBalance(world, QStringLiteral("Cola")), 24.0 + 9.0);
    QCOMPARE(standInBalance(world, QStringLiteral("Chicken")), 6500.0);
    const QList<StockLedgerItemModel> ledger =
        await(world.repo().getStockLedger(kScreensRestaurant, world.stockNamed(QStringLiteral("Chicken")).id));
    QCOMPARE(newestLedgerRow(ledger).type, QStringLiteral("CLOSING"));
    QCOMPARE(newestLedgerRow(ledger).consumption, 1500.0);
  }
};

VELTO_TEST_CLASS(InventoryScreensTest);

#include "inventory_screens_test.moc"
