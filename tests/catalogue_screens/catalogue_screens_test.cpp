// The category, collection and table screens, driven in the running application against the
// stand-in's demo branches: what they show, what they send, and what lands on the stand-in.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/collection_bloc/collection_bloc.h"
#include "blocs/collection_detail_bloc/collection_detail_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/remote_config_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "screens/branch/branch_selection_screen.h"
#include "screens/categories/category_details_screen.h"
#include "screens/categories/category_screen.h"
#include "screens/categories/create_category_screen.h"
#include "screens/collections/collection_details_screen.h"
#include "screens/collections/collection_editor_screen.h"
#include "screens/collections/collections_screen.h"
#include "screens/collections/product_selection_screen.h"
#include "screens/tables/create_property_screen.h"
#include "screens/tables/properties_screen.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "shell/router/app_router.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_channel.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_buttons.h"
#include "widgets/permission_dialog.h"
#include "widgets/primary_button.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;
using namespace velto::test;

namespace {

// These ids are passed to choose() and compared with the branchId of stored records. category()
// below uses branch 2 as well, the same number as kMart.
constexpr qint64 kRestaurant = 1;
constexpr qint64 kMart = 2;

// The application with the remote settings installed; the file selector answers with `pickedFile`.
class World : public AppWorld {
 public:
  World() : AppWorld(Options{.remoteSettings = true, .promotionShown = true}) {
    // The handler reads pickedFile when the application asks for a file, not when it is
    // registered. A test can therefore set the path after building its World, as the collection
    // test does before it presses the photo area.
    files.on(QStringLiteral("openFile"), [this](const QVariant&) { return QVariant(pickedFile); });
  }

  bool start() { return startAtBranchSelection(); }

  // Chooses a branch as a user does and waits until its permissions load.
  bool choose(qint64 branchId) {
    // The base class makes the choice, and the second half then watches one permission,
    // manageOrderTypes, as the sign that loading has finished. A branch without that permission
    // would make this wait run out and return false, even if its other permissions were there.
    return AppWorld::choose(branchId) && waitUntil([this] {
             return hasPermission(app->providers().read<RbacBloc>().state(), AppPermission::manageOrderTypes);
           });
  }

  template <typename T>
  T* open(const QString& location) {
    // Navigation and waiting go together because the screen is not assumed to exist as soon as
    // go() returns. Null comes back when no T shows in time, so callers check the pointer before
    // using it.
    app->router().go(location);
    return waitShown<T>();
  }
  template <typename T>
  T* waitShown() {
    // The result of waitUntil is dropped on purpose: screen holds what the last poll found, which
    // is null after a timeout and the screen otherwise.
    T* screen = nullptr;
    waitUntil([&] { return (screen = shown<T>()) != nullptr; });
    return screen;
  }
  // Looks at the window as it is now and keeps it for the record.
  void picture(const QString& name) { savePicture(*host, QStringLiteral("catalogue_screens"), name); }

  QString pickedFile;
};

// Sets the text of a field through real key events, so the field's own change handling runs as it
// does for a user. The field may be a bare QLineEdit or one of the application's text fields,
// which wrap either a line edit or a multi-line editor.
void type(QWidget* field, const QString& text) {
  QLineEdit* line = qobject_cast<QLineEdit*>(field);
  if (auto* custom = qobject_cast<TextFieldBase*>(field)) {
    line = custom->lineEdit();
    // A multi-line field has no line edit to offer, so its keys go to the text edit, and the line
    // edit steps below are skipped.
    if (!line && custom->textEdit()) {
      custom->textEdit()->setFocus();
      custom->textEdit()->selectAll();
      QTest::keyClicks(custom->textEdit(), text);
      return;
    }
  }
  line->setFocus();
  // Selecting the old text lets the first key replace it. Without this, typing 8 over a capacity
  // of 6 would not leave a plain 8 in the field.
  line->selectAll();
  // keyClicks sends nothing for an empty text, which would leave the old contents selected but in
  // place. One Backspace deletes the selection instead.
  if (text.isEmpty()) {
    QTest::keyClick(line, Qt::Key_Backspace);
    return;
  }
  QTest::keyClicks(line, text);
}

// Confirms (or cancels) the confirmation dialog on show.
bool answerDialog(World& world, bool confirm) {
  // The lambda below stores the dialog it finds here, so after a successful wait this is the
  // dialog seen by the last poll.
  AppConfirmDialog* dialog = nullptr;
  if (!waitUntil([&] { return (dialog = world.shown<AppConfirmDialog>()) != nullptr; })) {
    return false;
  }
  if (confirm) {
    pressEnter(dialog->confirmButton());
  } else {
    pressEnter(dialog->cancelButton());
  }
  // Waiting until the dialog has gone keeps a later check, or a second question, from meeting this
  // one. The result is false if the dialog did not appear or did not close.
  return waitUntil([&] { return world.shown<AppConfirmDialog>() == nullptr; });
}

QJsonArray records(BackendLauncher& backend, const QString& kind) {
  return backend.control("GET", QStringLiteral("/records/") + kind)["records"].toArray();
}

// Finds the first record with exactly this name that is not marked as deleted. An empty object
// means there is none, so the tests use isEmpty() to tell that a deletion has taken effect.
QJsonObject recordNamed(BackendLauncher& backend, const QString& kind, const QString& name) {
  for (const QJsonValue& record : records(backend, kind)) {
    if (record[QStringLiteral("name")].toString() == name && !record[QStringLiteral("deleted")].toBool()) {
      return record.toObject();
    }
  }
  return {};
}

// The same lookup by id, for records whose name changes during a test. After a rename, a search
// for the old name would come back empty although the record is still there.
QJsonObject recordWithId(BackendLauncher& backend, const QString& kind, qint64 id) {
  for (const QJsonValue& record : records(backend, kind)) {
    if (record[QStringLiteral("id")].toInteger() == id && !record[QStringLiteral("deleted")].toBool()) {
      return record.toObject();
    }
  }
  return {};
}

// Signs in at the restaurant and opens its tables, once their twelve rows show; null when they do not.
PropertiesScreen* openTables(World& world) {
  if (!world.start() || !world.choose(kRestaurant)) {
    return nullptr;
  }
  auto* list = world.open<PropertiesScreen>(QStringLiteral("/properties"));
  // Both conditions are needed: the view must have left its loading state, and the full set of
  // twelve must be there, since later steps count rows from that number. A null list ends the
  // expression before it is used.
  const bool shown =
      list && waitUntil([&] { return list->view() == PropertiesScreen::View::List && list->cards().size() == 12; });
  return shown ? list : nullptr;
}

// The pointer is good only until the list draws its rows again, because a refresh destroys the
// cards and builds new ones. Callers look the card up again after a change instead of keeping it.
PropertyCard* tableCard(PropertiesScreen* screen, const QString& name) {
  for (PropertyCard* card : screen->cards()) {
    if (card->table().name == name) {
      return card;
    }
  }
  return nullptr;
}

// Only the cards now on show are searched, so a category on another level gives null until the
// browser has been moved there. The name is an optional, and one that is not set compares unequal
// to any text.
CategoryCard* categoryCard(CategoryScreen* screen, const QString& name) {
  for (CategoryCard* card : screen->cards()) {
    if (card->category().name == name) {
      return card;
    }
  }
  return nullptr;
}

// Builds a table for the search cases, which differ only in name and capacity; the id is the same
// for all of them.
PropertyModel table(const QString& name, qint64 capacity) {
  PropertyModel t;
  t.id = 1;
  t.name = name;
  t.capacity = capacity;
  return t;
}

// Builds a category for the tree checks. Passing std::nullopt as parentId makes it a root.
CategoryModel category(qint64 id, const QString& name, std::optional<qint64> parentId) {
  CategoryModel c;
  c.id = id;
  c.name = name;
  c.branchId = 2;
  c.parentId = parentId;
  return c;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The first few tests call static helpers and need no server. The others
// follow one order: start a backend, put its settings in the environment, build a World, choose a
// branch, then drive the screens. Each of them has its own backend and World, so record counts and
// ids do not depend on which tests ran before.
class CatalogueScreensTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test calls this once before the first test, so the theme is in place before any World
  // creates a window.
  void initTestCase() { AppTheme::apply(*qApp); }
  // Qt Test calls this after each test function and each data row, also when a check failed and
  // returned early. The settings of one backend therefore do not reach the next test.
  void cleanup() { BackendLauncher::clearEnvironment(); }

  void tableSearch_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("passes");
    QTest::newRow("empty search") << "A-7" << qint64(2) << "" << true;
    // The capacity is searched as text, so 4 is found inside 14 as well as at the start of 40.
    QTest::newRow("digit in capacity 14") << "Patio" << qint64(14) << "4" << true;
    QTest::newRow("digit in capacity 40") << "Patio" << qint64(40) << "4" << true;
    QTest::newRow("digit in name") << "Table 4" << qint64(2) << "4" << true;
    QTest::newRow("capitals") << "window seat" << qint64(2) << "WINDOW" << true;
    // Neither the name Booth nor the capacity 6 contains a 4, so this row fails on both counts.
    QTest::newRow("no match") << "Booth" << qint64(6) << "4" << false;
    // The leading space counts as part of the search. Without it, booth would be found in Booth,
    // since letter case is ignored.
    QTest::newRow("not trimmed") << "Booth" << qint64(6) << " booth" << false;
  }
  void tableSearch() {
    QFETCH(QString, name);
    QFETCH(qint64, capacity);
    QFETCH(QString, search);
    QFETCH(bool, passes);
    QCOMPARE(PropertiesScreen::matches(table(name, capacity), search), passes);
  }

  // Zero stands for text that is not a usable whole number. The form test further down relies on
  // this: 2.5, four, an empty field and eleven digits all bring up the same message there.
  void tableCapacity_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "4" << qint64(4);
    QTest::newRow("spaces") << "  12 " << qint64(12);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("decimal") << "2.5" << qint64(0);
    QTest::newRow("word") << "four" << qint64(0);
    // The sign is kept and the number is passed on as it is, so capacityOf() reports a negative
    // value and does not turn it into 0.
    QTest::newRow("negative") << "-3" << qint64(-3);
    // This is 2^31 - 1, the largest signed 32-bit integer. One more, in the next row, must give 0
    // and not a wrapped or cut value.
    QTest::newRow("largest the server keeps") << "2147483647" << qint64(2147483647);
    QTest::newRow("beyond the server's integers") << "2147483648" << qint64(0);
    QTest::newRow("eleven digits") << "99999999999" << qint64(0);
  }
  void tableCapacity() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(CreatePropertyScreen::capacityOf(text), value);
  }

  // The tree questions the browser and the details screen ask of the loaded list.
  void categoryTree() {
    // The ids run from 1 in list order, so all[3] is Basmati with id 4. Rice and Oil lie under
    // Food, and Basmati lies under Rice. Orphan names a parent, 99, that is not in the list, and
    // the two Loop entries name each other.
    const QList<CategoryModel> all{
        category(1, "Food", std::nullopt), category(2, "Rice", 1),   category(3, "Oil", 1),   category(4, "Basmati", 2),
        category(5, "Orphan", 99),         category(6, "Loop A", 7), category(7, "Loop B", 6)};
    // Only Food has no parent id. Orphan is not promoted to a root although its parent cannot be
    // found, and the two loop entries are not roots either.
    QCOMPARE(category_tree::childrenOf(all, std::nullopt).size(), 1);
    // Direct children are counted, here Rice and Oil. Basmati is a grandchild and does not raise
    // the number to 3.
    QCOMPARE(category_tree::childCount(all, 1), 2);
    QCOMPARE(category_tree::childCount(all, 4), 0);
    QStringList names;
    // The trail is collected by going from 4 to 2 to 1, but it is returned with the root first and
    // includes the category it was asked about.
    for (const CategoryModel& c : category_tree::trail(all, 4)) {
      names << *c.name;
    }
    QCOMPARE(names, (QStringList{"Food", "Rice", "Basmati"}));
    // A parent that is not loaded ends the trail; a cycle ends it too.
    QCOMPARE(category_tree::trail(all, 5).size(), 1);
    // From 6 the walk reaches 7 and would then meet 6 again, so it stops with two entries. Without
    // a stop on a repeated id it would not end.
    QCOMPARE(category_tree::trail(all, 6).size(), 2);
    // The flag chooses the wording: sub-categories when true, products when false. The last
    // argument is the number of sub-categories, and this wording has a singular form.
    QCOMPARE(CategoryCard::subtitleFor(all[0], true, 1), QStringLiteral("1 sub-category"));
    QCOMPARE(CategoryCard::subtitleFor(all[0], true, 2), QStringLiteral("2 sub-categories"));
    CategoryModel leaf = all[3];
    // A list holding one default product is enough here, because the subtitle uses only the number
    // of entries.
    leaf.products = QList<ProductModel>{ProductModel{}};
    // The item wording has no singular, so one product reads "1 items". A category whose product
    // list was not filled in, as in the next check, counts as 0.
    QCOMPARE(CategoryCard::subtitleFor(leaf, false, 0), QStringLiteral("1 items"));
    QCOMPARE(CategoryCard::subtitleFor(all[3], false, 0), QStringLiteral("0 items"));
  }

  void iconFilter_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("passes");
    // The first three rows differ only in the letter case of the icon's category, and all of them
    // must pass the Food tab.
    QTest::newRow("food lower") << "food"
                                << ""
                                << "Food" << true;
    QTest::newRow("food capital") << "Food"
                                  << ""
                                  << "Food" << true;
    QTest::newRow("food upper") << "FOOD"
                                << ""
                                << "Food" << true;
    // An empty text in the category column means that the icon has no category at all. Such an
    // icon shows under All but under no named tab, as the next row checks.
    QTest::newRow("no category under All") << ""
                                           << ""
                                           << "All" << true;
    QTest::newRow("no category under Food") << ""
                                            << ""
                                            << "Food" << false;
    // The search ignores letter case, so PIZ is found in pizza. The icon must satisfy the tab and
    // the search together; in the row after this one the tab fits and the search does not.
    QTest::newRow("search and tab together") << "food"
                                             << "PIZ"
                                             << "Food" << true;
    QTest::newRow("search misses") << "food"
                                   << "cake"
                                   << "Food" << false;
  }
  void iconFilter() {
    QFETCH(QString, category);
    QFETCH(QString, search);
    QFETCH(QString, tab);
    QFETCH(bool, passes);
    CategoryIconModel icon;
    icon.id = 1;
    icon.name = QStringLiteral("pizza");
    // The category stays unset for an empty column, so that these rows test an icon without a
    // category and not one whose category is an empty text.
    if (!category.isEmpty()) {
      icon.category = category;
    }
    QCOMPARE(IconSelectionSheet::passes(icon, search, tab), passes);
  }

  void productRowDetail() {
    ProductModel p;
    // A default product has neither category nor variants. The missing variant list counts as 0,
    // and no separator is shown because there is no category name to put before it.
    QCOMPARE(ProductSelectionRow::detailText(p), QStringLiteral("0 variants"));
    p.variants = QList<VariantModel>{VariantModel{}};
    QCOMPARE(ProductSelectionRow::detailText(p), QStringLiteral("1 variant"));
    CategoryModel c;
    c.name = QStringLiteral("Momo");
    p.category = c;
    // This makes two variants with the one set above, so the next check covers the plural and the
    // category prefix in one text.
    p.variants->append(VariantModel{});
    QCOMPARE(ProductSelectionRow::detailText(p), QStringLiteral("Momo \u00B7 2 variants"));
    CollectionModel collection;
    // A count that has not been set reads as 0. The card's wording has no singular form, so a
    // count of 1 still says Products, unlike the variant text above.
    QCOMPARE(CollectionCard::countTextFor(collection), QStringLiteral("0 Products"));
    collection.productCount = 1;
    QCOMPARE(CollectionCard::countTextFor(collection), QStringLiteral("1 Products"));
  }

  // Tables: list and search, a refused and an accepted create, an edit that keeps the type, a
  // cancelled and a confirmed delete.
  void tablesAreListedCreatedChangedAndDeleted() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    // The World is built after applyToEnvironment(), so the application starts with this backend's
    // settings already in place. It is also declared after the backend, so it is destroyed first
    // and the backend is still there while the application shuts down.
    World world;
    PropertiesScreen* list = openTables(world);
    QVERIFY(list);
    world.picture(QStringLiteral("tables_list.png"));
    // Each row's menu button says whose actions it holds: no two rows give one name.
    QSet<QString> menuNames;
    for (PropertyCard* card : list->cards()) {
      QVERIFY(card->menuButton());
      QCOMPARE(card->menuButton()->accessibleName(), QStringLiteral("Actions for ") + card->table().name);
      menuNames.insert(card->menuButton()->accessibleName());
    }
    // A set drops repeated entries, so two rows with the same accessible name would make it
    // smaller than the number of cards.
    QCOMPARE(menuNames.size(), list->cards().size());
    type(list->searchBar()->field(), QStringLiteral("BOOTH"));
    // There is no wait here: the filter must have been applied by the time the last key is
    // handled. Letter case is ignored, and four of the twelve tables match.
    QCOMPARE(list->cards().size(), 4);
    type(list->searchBar()->field(), QStringLiteral("zzz"));
    QCOMPARE(list->view(), PropertiesScreen::View::Empty);
    pressEnter(list->searchBar()->clearButton());
    QCOMPARE(list->cards().size(), 12);

    pressEnter(list->addButtonControl());
    auto* form = world.waitShown<CreatePropertyScreen>();
    QVERIFY(form);
    QVERIFY(!form->isEditing());
    world.picture(QStringLiteral("table_create.png"));
    // The number of stored tables before the refused attempts. It is compared again after them to
    // show that none of those presses created a record.
    const qsizetype before = records(backend, QStringLiteral("properties")).size();
    // Both fields are wrong here, a name of blanks and a capacity of 0. The name is checked first,
    // so its message is the one that appears.
    type(form->nameField(), QStringLiteral("   "));
    type(form->capacityField(), QStringLiteral("0"));
    pressEnter(form->submitButton());
    QVERIFY(waitUntil([&] { return world.snackbar() == CreatePropertyScreen::kNameMissing; }));
    // The blanks at both ends must not be stored: the record is looked up later as exactly "Patio
    // 1".
    type(form->nameField(), QStringLiteral(" Patio 1 "));
    for (const QString& bad :
         {QStringLiteral("2.5"), QStringLiteral("four"), QString(), QStringLiteral("99999999999")}) {
      // The snackbar is replaced before each attempt because the four values expect the same
      // message. Otherwise the message left by the previous value would satisfy the wait, and a
      // value that was wrongly accepted could go unnoticed.
      CustomSnackbar::show(world.host, QString());
      type(form->capacityField(), bad);
      pressEnter(form->submitButton());
      QVERIFY2(waitUntil([&] { return world.snackbar() == CreatePropertyScreen::kCapacityInvalid; }), qPrintable(bad));
    }
    QCOMPARE(records(backend, QStringLiteral("properties")).size(), before);
    type(form->capacityField(), QStringLiteral(" 6 "));
    pressEnter(form->submitButton());
    QVERIFY(waitUntil([&] { return world.shown<PropertiesScreen>() != nullptr; }));
    const QJsonObject created = recordNamed(backend, QStringLiteral("properties"), QStringLiteral("Patio 1"));
    QCOMPARE(created[QStringLiteral("capacity")].toInteger(), 6);
    QCOMPARE(created[QStringLiteral("branchId")].toInteger(), kRestaurant);
    QCOMPARE(created[QStringLiteral("branchPropertyTypeId")].toInteger(), 1);  // the first type listed
    // The list screen stayed alive under the form, so the old pointer is still used. Its rows are
    // reloaded after the save, which is why the new card is waited for.
    QVERIFY(waitUntil([&] { return tableCard(list, QStringLiteral("Patio 1")) != nullptr; }));

    // A tap opens the form for that table; an edit changes name and capacity, never the type.
    world.host->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world.host->window()));
    pressEnter(tableCard(list, QStringLiteral("Booth 1")));
    form = world.waitShown<CreatePropertyScreen>();
    QVERIFY(form && form->isEditing());
    QCOMPARE(form->nameField()->text(), QStringLiteral("Booth 1"));
    QCOMPARE(form->capacityField()->text(), QStringLiteral("6"));
    world.picture(QStringLiteral("table_edit.png"));
    type(form->nameField(), QStringLiteral("Booth One"));
    type(form->capacityField(), QStringLiteral("8"));
    pressEnter(form->submitButton());
    QVERIFY(waitUntil([&] { return world.shown<PropertiesScreen>() != nullptr; }));
    QVERIFY(waitUntil([&] {
      return recordWithId(backend, QStringLiteral("properties"), 9)[QStringLiteral("name")].toString() ==
             QStringLiteral("Booth One");
    }));
    const QJsonObject booth = recordWithId(backend, QStringLiteral("properties"), 9);
    QCOMPARE(booth[QStringLiteral("capacity")].toInteger(), 8);
    // Patio 1 was created with type 1, the form's default. If the edit form sent that default as
    // well, this table would have changed from 2 to 1.
    QCOMPARE(booth[QStringLiteral("branchPropertyTypeId")].toInteger(), 2);
    // Back on the list (its spinner shown while the change was saved, its rows drawn anew), the
    // keyboard is on the row it left, not on the page's first control.
    QVERIFY2(waitUntil([&] {
               // The row is looked up on each poll, because drawing the list anew replaces the
               // cards and a pointer taken earlier would be out of date.
               PropertyCard* row = tableCard(list, QStringLiteral("Booth One"));
               return row && QApplication::focusWidget() == row;
             }),
             QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->accessibleName()) : "nothing");

    // Delete: cancelling sends nothing; confirming deletes, also offline (no guard before it).
    QVERIFY(waitUntil([&] { return tableCard(list, QStringLiteral("Patio 1")) != nullptr; }));
    // choose() runs the action behind the row's menu entry directly, so the test does not have to
    // open the menu itself.
    tableCard(list, QStringLiteral("Patio 1"))->choose(QStringLiteral("delete"));
    world.picture(QStringLiteral("table_delete_dialog.png"));
    QVERIFY(answerDialog(world, false));
    QVERIFY(!recordNamed(backend, QStringLiteral("properties"), QStringLiteral("Patio 1")).isEmpty());
    // Chosen twice in one turn and confirmed twice: one question, one deletion.
    PropertyCard* patio = tableCard(list, QStringLiteral("Patio 1"));
    QCOMPARE(pressTwiceAndConfirm([&] { patio->choose(QStringLiteral("delete")); }), 1);
    QVERIFY(waitUntil(
        [&] { return recordNamed(backend, QStringLiteral("properties"), QStringLiteral("Patio 1")).isEmpty(); }));
    QVERIFY(waitUntil([&] { return world.snackbar() == PropertyBloc::kDeleted; }));
    // The journal covers the whole test so far. A count of 1 therefore also proves that the
    // cancelled question above sent nothing.
    QCOMPARE(backend.journal(QStringLiteral("DeleteProperty")).size(), 1);

    // The list is drawn anew while the question is open (a refresh answers), and the card with it:
    // the deletion the user then confirms still happens.
    QVERIFY(waitUntil([&] { return tableCard(list, QStringLiteral("Booth One")) != nullptr; }));
    // A QPointer turns null when its widget is destroyed. The test uses that to learn that the old
    // card is really gone; a raw pointer could not tell.
    QPointer<PropertyCard> boothCard = tableCard(list, QStringLiteral("Booth One"));
    boothCard->choose(QStringLiteral("delete"));
    QVERIFY(waitUntil([&] { return world.shown<AppConfirmDialog>() != nullptr; }));
    // The event goes straight to the bloc, which stands for a refresh that answers while the user
    // is still reading the question.
    world.providers().read<PropertyBloc>().add(FetchProperties{kRestaurant});
    // Both halves matter: the old card must have been destroyed, and a new card for the same table
    // must be on show. Only then does the confirmation test a question that has outlived its card.
    QVERIFY(waitUntil([&] { return boothCard.isNull() && tableCard(list, QStringLiteral("Booth One")) != nullptr; }));
    QVERIFY(answerDialog(world, true));
    QVERIFY(waitUntil(
        [&] { return recordNamed(backend, QStringLiteral("properties"), QStringLiteral("Booth One")).isEmpty(); }));
    // Two deletions in all, Patio 1 and Booth One, so the confirmation that followed the redraw
    // was sent exactly once.
    QCOMPARE(backend.journal(QStringLiteral("DeleteProperty")).size(), 2);

    // Offline, the add button stops at the guard.
    world.setOnline(false);
    pressEnter(list->addButtonControl());
    QVERIFY(waitUntil([&] { return world.snackbar() == ConnectivityGuard::offlineMessage(); }));
    // The route is unchanged, so the press did not open the create form behind the message.
    QCOMPARE(world.app->router().location(), QStringLiteral("/properties"));
    world.setOnline(true);
  }

  // A table deleted from its row's menu with the keyboard: once it is gone the keyboard is on the row
  // that took its place, not somewhere else on the page (the drawer) after the list's spinner.
  void tableDeletedFromItsMenuLeavesTheKeyboardOnTheList() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    PropertiesScreen* list = openTables(world);
    QVERIFY(list);
    PropertyCard* doomed = tableCard(list, QStringLiteral("Table 3"));
    QVERIFY(doomed && doomed->menuButton());
    // The menu's "Delete" chosen with the keyboard on the row's menu button, the question confirmed.
    doomed->menuButton()->setFocus(Qt::TabFocusReason);
    doomed->choose(QStringLiteral("delete"));
    QVERIFY(answerDialog(world, true));
    QVERIFY(waitUntil(
        [&] { return recordNamed(backend, QStringLiteral("properties"), QStringLiteral("Table 3")).isEmpty(); }));
    QVERIFY(waitUntil([&] { return world.snackbar() == PropertyBloc::kDeleted; }));
    // Twelve tables less one. Checking the missing name together with the number rules out a list
    // that is short for another reason.
    QVERIFY(waitUntil([&] { return list->cards().size() == 11 && !tableCard(list, QStringLiteral("Table 3")); }));
    const auto keyboardOnNextRow = [&] {
      PropertyCard* next = tableCard(list, QStringLiteral("Table 4"));
      QWidget* focus = QApplication::focusWidget();
      // Focus on the row itself or on one of its child controls is accepted, since the deletion
      // began from a menu button inside a row.
      return next && focus && (focus == next || next->isAncestorOf(focus));
    };
    // The result is kept instead of being checked on the spot, so that the failure text below can
    // name the widget that holds the keyboard once the wait has run out.
    const bool onNextRow = waitUntil(keyboardOnNextRow);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(onNextRow,
             qPrintable(QStringLiteral("the keyboard is on ") +
                        (focus ? focus->accessibleName() + QStringLiteral(" (") +
                                     QString::fromLatin1(focus->metaObject()->className()) + QStringLiteral(")")
                               : QStringLiteral("nothing"))));
    // It stays there once the list has been read again.
    QTest::qWait(300);
    QVERIFY(keyboardOnNextRow());
  }

  // The category browser over the mart's tree: drilling, the trail, "Go up", the back request
  // and the search across all levels.
  void categoryBrowserWalksTheTree() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(kMart));
    auto* browser = world.open<CategoryScreen>(QStringLiteral("/categories"));
    QVERIFY(browser);
    QVERIFY(waitUntil([&] { return browser->view() == CategoryScreen::View::List && browser->cards().size() == 3; }));
    QCOMPARE(browser->title(), QStringLiteral("Categories"));
    // The root has no level above it, so the back arrow is hidden there.
    QVERIFY(browser->backButton()->isHidden());
    QCOMPARE(categoryCard(browser, QStringLiteral("Food"))->subtitle(), QStringLiteral("3 sub-categories"));
    world.picture(QStringLiteral("categories_root.png"));

    pressEnter(categoryCard(browser, QStringLiteral("Food")));
    // No waiting is needed after a press on a category with children. The browser already holds
    // the whole tree and only changes the level it shows.
    QCOMPARE(browser->title(), QStringLiteral("Food"));
    QCOMPARE(browser->cards().size(), 3);
    QCOMPARE(categoryCard(browser, QStringLiteral("Snacks"))->subtitle(), QStringLiteral("1 sub-category"));
    pressEnter(categoryCard(browser, QStringLiteral("Snacks")));
    // The last entry is the depth, not a category. The root is level 1, the children of Food are
    // level 2 and those of Snacks are level 3.
    QCOMPARE(browser->trailTexts(), (QStringList{"Food", "Snacks", "Level 3"}));
    world.picture(QStringLiteral("categories_level3.png"));
    // A chip shows the level its category is listed on.
    pressEnter(browser->trailChips().at(1));
    // 10 is the id of Food, the level on which Snacks is listed. The parent is an optional, so
    // this check also fails if the chip led to the root, where it is unset.
    QVERIFY(browser->currentParent() == 10);
    pressEnter(categoryCard(browser, QStringLiteral("Snacks")));
    // The back arrow goes one level up; "Go up" on an empty level goes to the root.
    pressEnter(browser->backButton());
    QVERIFY(browser->currentParent() == 10);
    pressEnter(categoryCard(browser, QStringLiteral("Snacks")));
    // Snacks has children, so a search that matches nothing is used to make this level empty and
    // bring up its "Go up" button.
    type(browser->searchBar()->field(), QStringLiteral("zzz"));
    QCOMPARE(browser->emptyTitle(), QStringLiteral("No sub-categories"));
    QVERIFY(browser->goUpButton()->isVisible());
    pressEnter(browser->goUpButton());
    QVERIFY(!browser->currentParent());
    // The search text is still in the field after going up, so the root is empty too. It shows its
    // own title there, not the one for sub-categories.
    QCOMPARE(browser->emptyTitle(), QStringLiteral("No categories found"));
    // The search lists matches of every level, flat.
    type(browser->searchBar()->field(), QStringLiteral("chips"));
    QVERIFY(waitUntil([&] { return browser->cards().size() == 1; }));
    // Clearing the search brings back the three roots, because the browser is still at the root
    // level.
    type(browser->searchBar()->field(), QString());
    QVERIFY(waitUntil([&] { return browser->cards().size() == 3; }));
    // A leaf opens its details with its trail.
    pressEnter(categoryCard(browser, QStringLiteral("Food")));
    pressEnter(categoryCard(browser, QStringLiteral("Cooking Oil")));
    auto* details = world.waitShown<CategoryDetailsScreen>();
    QVERIFY(details);
    // This trail names only the levels above the category and leaves Cooking Oil itself out,
    // unlike category_tree::trail(), which includes the category it starts from.
    QCOMPARE(details->trailNames(), QStringList{"Food"});
    // The product list is an optional. When it is not set, the header must say 0 total.
    QCOMPARE(details->itemsHeader(),
             QStringLiteral("%1 total").arg(details->shown().products ? details->shown().products->size() : 0));
    QVERIFY(details->menuButton() != nullptr);
    world.picture(QStringLiteral("category_details.png"));
  }

  // The icon and picture sheets in each of their states, at both window sizes: waiting for the
  // gallery (held at the stand-in), failed, filled, and the icon search that finds nothing. Each
  // shows what it says and nothing of the others.
  void pickerSheetsShowEachState_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1600x900") << QSize(1600, 900);
  }
  void pickerSheetsShowEachState() {
    QFETCH(QSize, size);
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(kMart));
    world.host->resize(size);
    // The width alone tells the two window sizes apart, so the second data row does not overwrite
    // the pictures of the first.
    const QString suffix = QStringLiteral("_%1.png").arg(size.width());
    auto* browser = world.open<CategoryScreen>(QStringLiteral("/categories"));
    QVERIFY(browser);
    QVERIFY(waitUntil([&] { return browser->view() == CategoryScreen::View::List; }));
    pressEnter(browser->addButtonControl());
    auto* editor = world.waitShown<CreateCategoryScreen>();
    QVERIFY(editor);
    auto picture = [&world, &suffix](const QString& name) {
      holdSpinners(*world.host);
      world.picture(name + suffix);
    };
    // Presses the sheet's close button, found by its object name, and waits until neither kind of
    // sheet is on show. The next opening can then not be mistaken for the sheet that is still
    // closing.
    auto close = [&world](QWidget* sheet, const QString& name) {
      pressEnter(sheet->findChild<QToolButton*>(name));
      return waitUntil([&] {
        return world.shown<IconSelectionSheet>() == nullptr && world.shown<ImageSelectionSheet>() == nullptr;
      });
    };
    // The indicator is recognised by its class name as text, namespace included. The visibility
    // check is needed so that an indicator that exists but is hidden does not count as spinning.
    auto spinning = [](QWidget* sheet) {
      const QList<QWidget*> widgets = sheet->findChildren<QWidget*>();
      return std::any_of(widgets.cbegin(), widgets.cend(), [](const QWidget* widget) {
        return widget->inherits("velto::AppLoadingIndicator") && widget->isVisible();
      });
    };
    const QString noIcons = QStringLiteral("No icons found");
    // Whether a label of the sheet says `text` within the part of the sheet on screen (its panel),
    // once the sheet has been laid out for what it shows.
    auto seen = [&world](QWidget* sheet, const QString& text) {
      QTest::qWait(200);
      QWidget* panel = sheet->parentWidget();
      // The panel's rectangle is put into the window's coordinates, as each label's is below, so
      // that the two can be compared.
      const QRect shown(panel->mapTo(world.host, QPoint(0, 0)), panel->size());
      const QList<QLabel*> labels = sheet->findChildren<QLabel*>();
      return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) {
        // isVisible() stays true for a widget that lies outside the visible part of its parent.
        // The rectangle test is what proves that the user can see the whole message.
        return label->isVisible() && label->text() == text &&
               shown.contains(QRect(label->mapTo(world.host, QPoint(0, 0)), label->size()));
      });
    };

    // One pass for the icon sheet and one for the picture sheet. The operation name decides which
    // sheet is opened, which reply is disturbed and how the pictures are named.
    for (const QString& operation : {QStringLiteral("GetIcons"), QStringLiteral("SearchCategoryImages")}) {
      const bool iconSheet = operation == QLatin1String("GetIcons");
      const QString kind = iconSheet ? QStringLiteral("picker_icons") : QStringLiteral("picker_images");
      const QString closer = iconSheet ? QStringLiteral("icon_close") : QStringLiteral("image_close");
      auto open = [&]() -> QWidget* {
        pressEnter(iconSheet ? editor->iconBox() : editor->imageBox());
        // Both arms are cast to QWidget* because a conditional expression needs one common type. A
        // null from waitShown stays null, and the caller checks it.
        return iconSheet ? static_cast<QWidget*>(world.waitShown<IconSelectionSheet>())
                         : static_cast<QWidget*>(world.waitShown<ImageSelectionSheet>());
      };
      auto cells = [&](QWidget* sheet) {
        // The cast back relies on iconSheet: the sheets of this pass came from open() above, which
        // used the same flag to choose the kind.
        return iconSheet ? static_cast<IconSelectionSheet*>(sheet)->cells()
                         : static_cast<ImageSelectionSheet*>(sheet)->cells();
      };
      auto message = [&](QWidget* sheet) {
        return iconSheet ? static_cast<IconSelectionSheet*>(sheet)->messageText()
                         : static_cast<ImageSelectionSheet*>(sheet)->messageText();
      };

      // Waiting: the spinner only.
      backend.addFault(QJsonObject{{"operation", operation}, {"hold", true}});
      QWidget* sheet = open();
      QVERIFY(sheet);
      QVERIFY(waitUntil([&] { return spinning(sheet); }));
      QVERIFY(cells(sheet).isEmpty());
      QVERIFY(message(sheet).isEmpty());
      picture(kind + QStringLiteral("_loading"));
      backend.clearFaults();  // lets the held request go
      QVERIFY(waitUntil([&] { return !cells(sheet).isEmpty(); }));
      QVERIFY(!spinning(sheet));
      QVERIFY(message(sheet).isEmpty());
      picture(kind + QStringLiteral("_filled"));
      if (iconSheet) {
        // Only the icon sheet is searched here. A text that matches no icon leads to the fourth
        // state, which has a message of its own.
        type(static_cast<IconSelectionSheet*>(sheet)->searchField(), QStringLiteral("zzzz"));
        QVERIFY(waitUntil([&] { return message(sheet) == noIcons; }));
        QVERIFY(seen(sheet, noIcons));
        QVERIFY(cells(sheet).isEmpty());
        QVERIFY(!spinning(sheet));
        picture(kind + QStringLiteral("_none_found"));
      }
      QVERIFY(close(sheet, closer));

      // Failed: the failure's message only.
      backend.addFault(QJsonObject{{"operation", operation}, {"kind", "graphqlError"}});
      sheet = open();
      QVERIFY(sheet);
      QVERIFY(waitUntil([&] { return !message(sheet).isEmpty(); }));
      // A failure must not read like a search without results, so its message has to differ from
      // the one seen above.
      QVERIFY(message(sheet) != noIcons);
      QVERIFY(seen(sheet, message(sheet)));
      QVERIFY(cells(sheet).isEmpty());
      QVERIFY(!spinning(sheet));
      picture(kind + QStringLiteral("_failed"));
      QVERIFY(close(sheet, closer));
      backend.clearFaults();
    }
  }

  // Create a mart category under a parent with an icon and a gallery picture; editing its name
  // keeps the parent; "Remove parent" makes it a root; then it is deleted from its details.
  void categoryIsCreatedEditedAndDeleted() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(kMart));
    auto* browser = world.open<CategoryScreen>(QStringLiteral("/categories"));
    QVERIFY(browser);
    QVERIFY(waitUntil([&] { return browser->view() == CategoryScreen::View::List; }));
    pressEnter(browser->addButtonControl());
    auto* editor = world.waitShown<CreateCategoryScreen>();
    QVERIFY(editor);
    QVERIFY(editor->parentRow() != nullptr);
    QCOMPARE(editor->parentText(), QStringLiteral("None (root category)"));
    world.picture(QStringLiteral("category_create.png"));

    // Nothing filled in: the field message and the icon snackbar together; nothing sent.
    pressEnter(editor->saveButton());
    QVERIFY(waitUntil([&] { return world.snackbar() == CreateCategoryScreen::kIconMissing; }));
    QVERIFY(editor->nameField()->shownError() == CreateCategoryScreen::kNameMissing);
    QVERIFY(editor->iconError());

    // The parent picker lists roots only (the server's levels start at 1), with the tree open.
    pressEnter(editor->parentRow());
    auto* picker = world.waitShown<ParentPickerSheet>();
    QVERIFY(picker);
    // Three rows match the three roots that the browser shows for this branch.
    QCOMPARE(picker->rows().size(), 3);
    world.picture(QStringLiteral("category_parent_picker.png"));
    pressEnter(picker->rowButtons().first());  // Food
    QVERIFY(waitUntil([&] { return world.shown<ParentPickerSheet>() == nullptr; }));
    QVERIFY(waitUntil([&] { return editor->parentText() == QStringLiteral("Food"); }));

    pressEnter(editor->iconBox());
    auto* icons = world.waitShown<IconSelectionSheet>();
    QVERIFY(icons);
    QVERIFY(waitUntil([&] { return !icons->cells().isEmpty(); }));
    pressEnter(icons->tabs().at(1));  // Food
    world.picture(QStringLiteral("category_icon_sheet.png"));
    type(icons->searchField(), QStringLiteral("egg"));
    QVERIFY(waitUntil([&] { return !icons->cells().isEmpty(); }));
    // The name is read before the press, because the sheet closes then and its cells go with it.
    const QString iconName = icons->cells().first()->accessibleName();
    pressEnter(icons->cells().first());
    QVERIFY(waitUntil([&] { return world.shown<IconSelectionSheet>() == nullptr; }));
    // The choice is waited for separately from the closing of the sheet, since it may reach the
    // editor afterwards. The first half guards the access to an icon that has not been chosen yet.
    QVERIFY(waitUntil([&] { return editor->chosenIcon() && editor->chosenIcon()->name == iconName; }));
    // The refused save above had set this error; choosing an icon must clear it without another
    // save.
    QVERIFY(!editor->iconError());

    pressEnter(editor->imageBox());
    auto* images = world.waitShown<ImageSelectionSheet>();
    QVERIFY(images);
    // At least three pictures are needed because the third cell is pressed below. Its picture has
    // id 3, the number that is later expected in the stored record.
    QVERIFY(waitUntil([&] { return images->cells().size() >= 3; }));
    // A sheet of choices: the keyboard is on the first picture once they show, not on "Clear".
    QVERIFY2(waitUntil([&] { return QApplication::focusWidget() == images->cells().first(); }),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString()));
    world.picture(QStringLiteral("category_image_sheet.png"));
    pressEnter(images->cells().at(2));
    QVERIFY(waitUntil([&] { return world.shown<ImageSelectionSheet>() == nullptr; }));
    QVERIFY(waitUntil([&] { return editor->chosenImage() && editor->chosenImage()->id == 3; }));

    type(editor->nameField(), QStringLiteral("Frozen Food"));
    type(editor->descriptionField(), QStringLiteral("Kept cold"));
    world.picture(QStringLiteral("category_create_filled.png"));
    // Enter twice in one turn: one category.
    pressEnter(editor->saveButton());
    pressEnter(editor->saveButton());
    QVERIFY(waitUntil([&] { return world.shown<CreateCategoryScreen>() == nullptr; }));
    QCOMPARE(world.snackbar(), CategoryBloc::kAdded);
    // The records are counted by hand because recordNamed() stops at the first match and would
    // hide a second category. Records marked as deleted are counted too, so a duplicate that was
    // created and then removed would also show up.
    int frozen = 0;
    for (const QJsonValue& record :
         backend.control("GET", QStringLiteral("/records/categories"))["records"].toArray()) {
      frozen += record[QStringLiteral("name")].toString() == QLatin1String("Frozen Food") ? 1 : 0;
    }
    QCOMPARE(frozen, 1);
    QJsonObject created = recordNamed(backend, QStringLiteral("categories"), QStringLiteral("Frozen Food"));
    QVERIFY(!created.isEmpty());
    // The id is kept because the name changes twice in meaning for the lookups below: it is
    // edited, and in the end the record is gone.
    const qint64 id = created[QStringLiteral("id")].toInteger();
    // 10 is Food, the first row pressed in the parent picker.
    QCOMPARE(created[QStringLiteral("parentId")].toInteger(), 10);
    QCOMPARE(created[QStringLiteral("imageId")].toInteger(), 3);
    QCOMPARE(created[QStringLiteral("branchId")].toInteger(), kMart);

    // Open it from the browser, edit only its name: the parent stays.
    QVERIFY(waitUntil([&] { return browser->view() == CategoryScreen::View::List; }));
    pressEnter(categoryCard(browser, QStringLiteral("Food")));
    QVERIFY(waitUntil([&] { return categoryCard(browser, QStringLiteral("Frozen Food")) != nullptr; }));
    pressEnter(categoryCard(browser, QStringLiteral("Frozen Food")));
    auto* details = world.waitShown<CategoryDetailsScreen>();
    QVERIFY(details);
    // The action is triggered directly, without opening the menu that holds it.
    details->editAction()->trigger();
    editor = world.waitShown<CreateCategoryScreen>();
    QVERIFY(editor && editor->isEditing());
    QCOMPARE(editor->parentText(), QStringLiteral("Food"));
    QVERIFY(editor->removeParentButton() != nullptr);
    world.picture(QStringLiteral("category_edit.png"));
    type(editor->nameField(), QStringLiteral("Frozen Foods"));
    pressEnter(editor->saveButton());
    QVERIFY(waitUntil([&] { return world.shown<CreateCategoryScreen>() == nullptr; }));
    QCOMPARE(world.snackbar(), CategoryBloc::kUpdated);
    QJsonObject edited = recordWithId(backend, QStringLiteral("categories"), id);
    QCOMPARE(edited[QStringLiteral("name")].toString(), QStringLiteral("Frozen Foods"));
    // Only the name was typed, yet an update that dropped the parent would turn the category into
    // a root. The id of Food must still be there.
    QCOMPARE(edited[QStringLiteral("parentId")].toInteger(), 10);
    // The details screen shows the reloaded record.
    QVERIFY(waitUntil([&] { return details->shown().name == QStringLiteral("Frozen Foods"); }));

    // "Remove parent (make root)" clears the parent on the stand-in.
    details->editAction()->trigger();
    editor = world.waitShown<CreateCategoryScreen>();
    QVERIFY(editor);
    pressEnter(editor->removeParentButton());
    QCOMPARE(editor->parentText(), QStringLiteral("None (root category)"));
    // The input must name the parent even though there is none now; otherwise the server could not
    // learn that it was removed. Checking this before the save tells a form that leaves the key
    // out from a server that ignores it.
    QVERIFY(editor->input(std::nullopt).contains(QStringLiteral("parentId")));
    pressEnter(editor->saveButton());
    QVERIFY(waitUntil([&] { return world.shown<CreateCategoryScreen>() == nullptr; }));
    edited = recordWithId(backend, QStringLiteral("categories"), id);
    // isNull() is true only for a stored null. A key that is absent reads as undefined in Qt's
    // JSON classes and would fail this check.
    QVERIFY(edited[QStringLiteral("parentId")].isNull());
    QCOMPARE(edited[QStringLiteral("name")].toString(), QStringLiteral("Frozen Foods"));

    // Delete: the route's category goes, and the screen closes with the success message.
    QVERIFY(world.shown<CategoryDetailsScreen>() == details);
    details->deleteAction()->trigger();
    world.picture(QStringLiteral("category_delete_dialog.png"));
    QVERIFY(answerDialog(world, false));
    QCOMPARE(backend.journal(QStringLiteral("DeleteCategory")).size(), 0);
    // Chosen twice in one turn and confirmed twice: one question, one deletion.
    QCOMPARE(pressTwiceAndConfirm([&] { details->deleteAction()->trigger(); }), 1);
    QVERIFY(waitUntil([&] { return world.shown<CategoryDetailsScreen>() == nullptr; }));
    QCOMPARE(world.snackbar(), CategoryBloc::kDeleted);
    QCOMPARE(backend.journal(QStringLiteral("DeleteCategory")).size(), 1);
    QVERIFY(recordWithId(backend, QStringLiteral("categories"), id).isEmpty());
    // 10 is Food, the former parent. It must survive the deletion of a category that used to lie
    // under it.
    QVERIFY(!recordWithId(backend, QStringLiteral("categories"), 10).isEmpty());
  }

  // A collection is composed with a photo and products picked from the branch, shown, edited and
  // deleted.
  void collectionIsComposedEditedAndDeleted() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QImage photo(320, 180, QImage::Format_RGB32);
    photo.fill(QColor(0xE0, 0x7A, 0x2F));
    world.pickedFile = world.dir.filePath(QStringLiteral("summer.png"));
    // The file has to exist before the photo area is pressed, since the file selector only answers
    // with its path. QImage chooses the PNG format from the file name's ending.
    QVERIFY(photo.save(world.pickedFile));
    QVERIFY(world.start());
    QVERIFY(world.choose(kRestaurant));
    auto* list = world.open<CollectionsScreen>(QStringLiteral("/collections"));
    QVERIFY(list);
    QVERIFY(waitUntil([&] { return list->view() == CollectionsScreen::View::List && list->cards().size() == 3; }));
    world.picture(QStringLiteral("collections_list.png"));

    pressEnter(list->addButtonControl());
    auto* editor = world.waitShown<CreateCollectionScreen>();
    QVERIFY(editor);
    // Nothing filled in: every control's message in one pass, nothing sent.
    const qsizetype before = records(backend, QStringLiteral("collections")).size();
    pressEnter(editor->submitButton());
    QVERIFY(waitUntil([&] { return editor->shownErrors().size() == 4; }));
    // The messages are compared as a list, so their order counts too: photo, name, description,
    // products.
    QCOMPARE(editor->shownErrors(),
             (QStringList{CollectionFormScreen::kPhotoRequired, CollectionFormScreen::kNameRequired,
                          CollectionFormScreen::kDescriptionRequired, CollectionFormScreen::kProductsRequired}));
    world.picture(QStringLiteral("collection_create_errors.png"));
    QCOMPARE(records(backend, QStringLiteral("collections")).size(), before);

    pressEnter(editor->photoArea());
    // The path arrives as the answer of the file selector, not as a direct result of the press, so
    // it is waited for.
    QVERIFY(waitUntil([&] { return editor->imagePath() == world.pickedFile; }));
    type(editor->nameField(), QStringLiteral("Summer Special"));
    type(editor->descriptionField(), QStringLiteral("Cold and fresh"));
    pressEnter(editor->addProductsButton());
    auto* picker = world.waitShown<ProductSelectionScreen>();
    QVERIFY(picker);
    QVERIFY(waitUntil([&] { return picker->rows().size() >= 10; }));
    type(picker->searchField(), QStringLiteral("MOMO"));
    QVERIFY(!picker->rows().isEmpty());
    pressEnter(picker->rows().at(0));
    QVERIFY(waitUntil([&] { return picker->rows().size() > 1; }));
    pressEnter(picker->rows().at(1));
    QCOMPARE(picker->summaryText(), QStringLiteral("2 products selected"));
    world.picture(QStringLiteral("collection_product_picker.png"));
    // The selection is copied before the picker closes. It is compared later with the stored
    // record, product by product and in the same order.
    const QList<ProductModel> chosen = picker->chosen();
    pressEnter(picker->doneButton());
    // It must be the same editor as before, so the photo, name and description entered earlier are
    // still in it.
    QVERIFY(waitUntil([&] { return world.shown<CreateCollectionScreen>() == editor; }));
    QVERIFY(waitUntil([&] { return editor->products().size() == 2; }));
    world.picture(QStringLiteral("collection_create_filled.png"));
    pressEnter(editor->submitButton());
    // This wait has a longer limit than the others in this test so far, since the save has to
    // deliver the photo as well as the record.
    QVERIFY(waitUntil([&] { return world.shown<CreateCollectionScreen>() == nullptr; }, std::chrono::seconds(20)));
    QCOMPARE(world.snackbar(), CollectionBloc::kCreated);
    const QJsonObject created = recordNamed(backend, QStringLiteral("collections"), QStringLiteral("Summer Special"));
    QVERIFY(!created.isEmpty());
    QCOMPARE(created[QStringLiteral("productIds")].toArray(), (QJsonArray{chosen.at(0).id, chosen.at(1).id}));
    QVERIFY(!created[QStringLiteral("imageUrl")].toString().isEmpty());
    const qint64 id = created[QStringLiteral("id")].toInteger();

    // Its details: the products of the detail reply; Edit once they have loaded.
    QVERIFY(waitUntil([&] { return list->view() == CollectionsScreen::View::List && list->cards().size() == 4; }));
    CollectionCard* card = nullptr;
    for (CollectionCard* c : list->cards()) {
      // The card is found by its id, so the test does not depend on where the list places a new
      // collection.
      if (c->collection().id == id) {
        card = c;
      }
    }
    QVERIFY(card);
    pressEnter(card);
    auto* details = world.waitShown<CollectionDetailsScreen>();
    QVERIFY(details);
    // The tiles come from the detail reply, and Edit is enabled only after it. Triggering a
    // disabled action would do nothing, so both are waited for.
    QVERIFY(waitUntil([&] { return details->productTiles().size() == 2 && details->editAction()->isEnabled(); }));
    QCOMPARE(details->countText(), QStringLiteral("2"));
    world.picture(QStringLiteral("collection_details.png"));

    details->editAction()->trigger();
    auto* edit = world.waitShown<EditCollectionScreen>();
    QVERIFY(edit);
    QCOMPARE(edit->products().size(), 2);
    world.picture(QStringLiteral("collection_edit.png"));
    pressEnter(edit->removeButtons().first());
    QCOMPARE(edit->products().size(), 1);
    type(edit->nameField(), QStringLiteral("Summer Deals"));
    pressEnter(edit->submitButton());
    QVERIFY(waitUntil([&] { return world.shown<CollectionDetailsScreen>() == details; }, std::chrono::seconds(20)));
    // The same details screen returns from under the editor and then loads the changed record, so
    // the new name may appear a little later.
    QVERIFY(waitUntil([&] { return details->shown().name == QStringLiteral("Summer Deals"); }));
    QCOMPARE(details->productTiles().size(), 1);
    const QJsonObject edited = recordWithId(backend, QStringLiteral("collections"), id);
    QCOMPARE(edited[QStringLiteral("productIds")].toArray().size(), 1);
    // No new photo was chosen in the edit, so the stored address of the picture must be the one
    // from the creation.
    QCOMPARE(edited[QStringLiteral("imageUrl")].toString(), created[QStringLiteral("imageUrl")].toString());

    // Chosen twice in one turn and confirmed twice: one question, one deletion.
    QCOMPARE(pressTwiceAndConfirm([&] { details->deleteAction()->trigger(); }), 1);
    QVERIFY(waitUntil([&] { return world.shown<CollectionsScreen>() == list; }));
    QCOMPARE(world.snackbar(), CollectionDetailsScreen::kDeleted);
    QCOMPARE(backend.journal(QStringLiteral("DeleteCollection")).size(), 1);
    QVERIFY(recordWithId(backend, QStringLiteral("collections"), id).isEmpty());
    QVERIFY(waitUntil([&] { return list->view() == CollectionsScreen::View::List && list->cards().size() == 3; }));
  }

  // Opening collection B after A and deleting before B has loaded deletes B, never A; Edit waits
  // for B's own details.
  void collectionDetailsKeepToTheirRoute() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(kRestaurant));
    auto* list = world.open<CollectionsScreen>(QStringLiteral("/collections"));
    QVERIFY(list);
    QVERIFY(waitUntil([&] { return list->view() == CollectionsScreen::View::List && list->cards().size() == 3; }));
    pressEnter(list->cards().at(0));  // Momo Festival
    auto* details = world.waitShown<CollectionDetailsScreen>();
    QVERIFY(details);
    // Five products on show prove that A has fully loaded. The rest of the test needs A's details
    // to be there when B is opened.
    QVERIFY(waitUntil([&] { return details->productTiles().size() == 5; }));
    pressEnter(details->findChild<QToolButton*>(QStringLiteral("collection_back")));
    QVERIFY(waitUntil([&] { return world.shown<CollectionsScreen>() == list; }));

    // The delay is set after A has loaded, so it holds up only the replies that follow. It leaves
    // three seconds in which B is open but its details have not arrived.
    backend.addFault(QJsonObject{{"operation", "Collection"}, {"delayMs", 3000}});
    CollectionCard* second = nullptr;
    QVERIFY(waitUntil([&] {
      const QList<CollectionCard*> cards = list->cards();
      // The cards are read again on each poll, and the third is taken only when the list is
      // complete, since the list may be redrawn after the return from A.
      second = cards.size() == 3 ? cards.at(2) : nullptr;
      return second != nullptr;
    }));
    // A copy is taken before the press, so the later checks do not depend on the card still
    // existing.
    const CollectionModel b = second->collection();
    pressEnter(second);
    details = world.waitShown<CollectionDetailsScreen>();
    QVERIFY(details);
    // The holder still has A loaded: the page shows B's list record, loading, and offers no Edit.
    QCOMPARE(details->shown().id, b.id);
    QVERIFY(details->isLoadingDetails());
    QVERIFY(!details->editAction()->isEnabled());
    QVERIFY(details->productTiles().isEmpty());
    world.picture(QStringLiteral("collection_details_loading.png"));
    details->deleteAction()->trigger();
    QVERIFY(answerDialog(world, true));
    // The limit is well above the three seconds of delay, so the test does not fail if the closing
    // of the page has to wait for the held reply.
    QVERIFY(waitUntil([&] { return world.shown<CollectionsScreen>() == list; }, std::chrono::seconds(15)));
    QVERIFY(recordWithId(backend, QStringLiteral("collections"), b.id).isEmpty());
    // Id 1 is A. A deletion that took its id from the details still loaded, and not from the
    // route, would have removed this record.
    QVERIFY(!recordWithId(backend, QStringLiteral("collections"), 1).isEmpty());
    backend.clearFaults();
  }

  // A save of an edit form that the server refuses: the refusal shows, the form stays open with its
  // button ready, and the next press sends the save again, which closes the form.
  void refusedSaveCanBeSentAgain_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("table") << QStringLiteral("table");
    QTest::newRow("category") << QStringLiteral("category");
    QTest::newRow("collection") << QStringLiteral("collection");
  }
  void refusedSaveCanBeSentAgain() {
    QFETCH(QString, form);
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world;
    QVERIFY(world.start());
    QVERIFY(world.choose(kRestaurant));
    // The form may be destroyed when it closes. The QPointer then reads as null, which the last
    // wait accepts as closed; a raw pointer would be left dangling.
    QPointer<QWidget> editor;
    CustomTextField* name = nullptr;
    PrimaryButton* save = nullptr;
    QString operation;
    // Each branch opens an edit form in its own way and must leave editor, name, save and
    // operation set, because the shared part below uses all four.
    if (form == QLatin1String("table")) {
      auto* list = world.open<PropertiesScreen>(QStringLiteral("/properties"));
      QVERIFY(list);
      QVERIFY(waitUntil([&] { return tableCard(list, QStringLiteral("Booth 1")) != nullptr; }));
      pressEnter(tableCard(list, QStringLiteral("Booth 1")));
      auto* screen = world.waitShown<CreatePropertyScreen>();
      QVERIFY(screen);
      editor = screen;
      name = screen->nameField();
      save = screen->submitButton();
      operation = QStringLiteral("UpdateProperty");
    } else if (form == QLatin1String("category")) {
      auto* browser = world.open<CategoryScreen>(QStringLiteral("/categories"));
      QVERIFY(browser);
      QVERIFY(waitUntil([&] { return categoryCard(browser, QStringLiteral("Momo")) != nullptr; }));
      // The edit route is opened directly, with the loaded category as its argument, so the test
      // does not pass through the details screen.
      world.app->router().push(QStringLiteral("/edit-category"),
                               categoryCard(browser, QStringLiteral("Momo"))->category());
      auto* screen = world.waitShown<CreateCategoryScreen>();
      // The category must already have an icon. Without one, the form's own check would stop the
      // save before it reached the server, and there would be no refusal to test.
      QVERIFY(screen && screen->isEditing() && screen->chosenIcon());
      editor = screen;
      name = screen->nameField();
      save = screen->saveButton();
      operation = QStringLiteral("UpdateCategory");
    } else {
      auto* list = world.open<CollectionsScreen>(QStringLiteral("/collections"));
      QVERIFY(list);
      QVERIFY(waitUntil([&] { return list->view() == CollectionsScreen::View::List && !list->cards().isEmpty(); }));
      pressEnter(list->cards().at(0));
      auto* details = world.waitShown<CollectionDetailsScreen>();
      QVERIFY(details);
      QVERIFY(waitUntil([&] { return details->editAction()->isEnabled(); }));
      details->editAction()->trigger();
      auto* screen = world.waitShown<EditCollectionScreen>();
      // The form refuses a collection without products by itself, so they must have been filled in
      // before the save is pressed.
      QVERIFY(screen && !screen->products().isEmpty());
      editor = screen;
      name = screen->nameField();
      save = screen->submitButton();
      operation = QStringLiteral("UpdateCollection");
    }
    const QString refusal = QStringLiteral("Refused by the stand-in");
    type(name, QStringLiteral("Renamed Once"));
    // failNext is 1, so the fault covers a single request. The second save goes through without
    // clearFaults() being called.
    backend.addFault(
        QJsonObject{{"operation", operation}, {"kind", "graphqlError"}, {"failNext", 1}, {"message", refusal}});
    pressEnter(save);
    QVERIFY(world.snackbarSays(refusal));
    // The button leaves its loading state only once the refusal has been handled. Pressing again
    // earlier could be taken for a double press on the same save.
    QVERIFY(waitUntil([&] { return !save->isLoading(); }));
    QVERIFY(editor && editor->isVisible());
    // One request in the journal shows that the refusal came from the server and not from a check
    // inside the form, and that the form did not repeat the save by itself.
    QCOMPARE(backend.journal(operation).size(), 1);

    pressEnter(save);
    // Closed can mean two things here: the form has been destroyed, or it still exists but is
    // hidden. Either one ends the wait.
    QVERIFY(waitUntil([&] { return !editor || !editor->isVisible(); }, std::chrono::seconds(15)));
    // The second press sent exactly one more request, so the count goes from 1 to 2.
    QCOMPARE(backend.journal(operation).size(), 2);
  }
};

VELTO_TEST_CLASS(CatalogueScreensTest);
#include "catalogue_screens_test.moc"
