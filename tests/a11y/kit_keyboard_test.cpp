// The kit's sheets, menus, lists, cards, labels and pictures as the keyboard and assistive
// technology meet them: a sheet is a dialog named by its title that holds the focus, keeps Tab and
// gives the focus back when Escape closes it; the branch menu is a menu of items inside the window;
// an order card and a printer card offer what a click does; "&" survives in every name; pictures
// are named or hidden.
#include "models/order_model/order_model.h"
#include "models/printer_model/printer_model.h"
#include "models/property_model/property_model.h"
#include "screens/add_order/widgets/table_selection_sheet.h"
#include "screens/branch/branch_details_screen.h"
#include "screens/order_dashboard/widgets/order_board_views.h"
#include "screens/pos/admin_exit_pos_dialog.h"
#include "screens/printing/saved_printers.h"
#include "shell/app_drawer.h"
#include "support/a11y_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/ad_date_picker.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/kit_buttons.h"
#include "widgets/kit_parts.h"
#include "widgets/list_page.h"
#include "widgets/network_avatar.h"
#include "widgets/order_ui.h"
#include "widgets/permission_dialog.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/sheet_header.h"
#include "widgets/vertical_scroll_area.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyleHints>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;
using namespace velto::test;

namespace {

enum class SheetKind { bottomSheet, confirmDialog, ownHeader, plainHeading };

// A window with a button that opens a sheet and a button beside it, both outside the sheet.
struct SheetScene {
  QWidget window;
  QPushButton* opener;
  QPushButton* other;
  QPointer<ModalSheet> sheet;

  SheetScene() {
    window.resize(1280, 720);
    auto* column = new QVBoxLayout(&window);
    opener = new QPushButton(QStringLiteral("Open"), &window);
    other = new QPushButton(QStringLiteral("Elsewhere"), &window);
    column->addWidget(opener);
    column->addWidget(other);
    column->addStretch(1);
  }

  // A body with a field and two buttons, as the pickers and forms have.
  static QWidget* body(const QString& heading = QString()) {
    auto* widget = new QWidget();
    auto* column = new QVBoxLayout(widget);
    if (!heading.isEmpty()) {
      column->addWidget(new QLabel(heading, widget));
    }
    auto* field = new QLineEdit(widget);
    field->setAccessibleName(QStringLiteral("Table number"));
    column->addWidget(field);
    column->addWidget(new QPushButton(QStringLiteral("First"), widget));
    column->addWidget(new QPushButton(QStringLiteral("Second"), widget));
    return widget;
  }

  void open(SheetKind kind, const QString& title) {
    opener->setFocus(Qt::TabFocusReason);
    switch (kind) {
      case SheetKind::bottomSheet:
        sheet = AppBottomSheet::open(body(), opener, title);
        break;
      case SheetKind::confirmDialog: {
        AppConfirmDialog::Options options;
        options.title = title;
        options.message = QStringLiteral("Enter the owner's password to leave.");
        options.content = body();
        sheet = ModalSheet::of(AppConfirmDialog::open(opener, options));
        break;
      }
      case SheetKind::ownHeader: {
        QWidget* content = body();
        SheetHeader::Options header;
        header.title = title;
        static_cast<QVBoxLayout*>(content->layout())->insertWidget(0, new SheetHeader(header, content));
        sheet = ResponsiveModalUtil::open(opener, content);
        break;
      }
      case SheetKind::plainHeading:
        sheet = ResponsiveModalUtil::open(opener, body(title));
        break;
    }
    QApplication::processEvents();
  }
};

bool holdsWidget(QWidget* container, QWidget* widget) { return widget && container && container->isAncestorOf(widget); }

OrderModel cardOrder(qint64 id, const QString& customer) {
  OrderModel order;
  order.id = id;
  order.status = OrderStatus::confirmed;
  order.customerName = customer;
  order.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  order.orderTypeId = 1;
  order.orderType = OrderTypeModel{};
  order.orderType->id = 1;
  order.orderType->name = QStringLiteral("Dine in");
  order.totalPrice = 250.75;
  return order;
}

// A shown window with one row's "…" button (named as a member row's) at its top left.
struct MenuOpenerWindow {
  QWidget window;
  QToolButton* more = new QToolButton(&window);

  MenuOpenerWindow() {
    window.resize(640, 360);
    auto* row = new QHBoxLayout(&window);
    more->setAccessibleName(QStringLiteral("Actions for Demo Waiter"));
    row->addWidget(more, 0, Qt::AlignTop);
    activate(window);
  }
};

// Where a sheet of choices is opened: the add-order table sheet, or a filter sheet with "Clear all"
// in its header over a grid of choices, "Any tables" first.
enum class ChoiceSheetKind { tableSheet, filterSheet };

PropertyModel sheetTable(qint64 id, const QString& name) {
  PropertyModel table;
  table.id = id;
  table.name = name;
  table.capacity = 4;
  return table;
}

// Opens a sheet of the dining tables "Table 1" (occupied), "Table 2" and "Table 3", `chosen` of them
// chosen, from `opener`.
ModalSheet* openChoiceSheet(ChoiceSheetKind kind, const QList<qint64>& chosen, QWidget* opener) {
  const QList<PropertyModel> tables{sheetTable(1, QStringLiteral("Table 1")), sheetTable(2, QStringLiteral("Table 2")),
                                    sheetTable(3, QStringLiteral("Table 3"))};
  if (kind == ChoiceSheetKind::tableSheet) {
    return TableSelectionSheet::open(opener, tables, chosen, {1}, [](const QList<qint64>&) {});
  }
  auto* grid = new QWidget();
  auto* column = new QVBoxLayout(grid);
  const auto choice = [&](const QString& name, bool selected) {
    auto* button = new QPushButton(name, grid);
    button->setCheckable(true);
    button->setChecked(selected);
    a11y::setSelected(button, selected);
    column->addWidget(button);
  };
  choice(QStringLiteral("Any tables"), chosen.isEmpty());
  for (const PropertyModel& table : tables) {
    choice(table.name, chosen.contains(table.id));
  }
  AppBottomSheet::Options options;
  options.headerAction = new QPushButton(QStringLiteral("Clear all"));
  options.actions = AppBottomSheet::cancelConfirm(QStringLiteral("filter"), [] {});
  return AppBottomSheet::open(grid, opener, QStringLiteral("Select table"), options);
}

}  // namespace

Q_DECLARE_METATYPE(SheetKind)
Q_DECLARE_METATYPE(ChoiceSheetKind)

class KitKeyboardTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  // Every way a sheet is opened gives a dialog named by its title with the focus on its first
  // control (the field); Tab and Shift+Tab go round inside it; Escape closes it and the focus is
  // back on the button that opened it.
  void sheetsAreDialogs_data() {
    QTest::addColumn<SheetKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("bottom sheet") << SheetKind::bottomSheet << QStringLiteral("Select Table");
    QTest::newRow("confirmation") << SheetKind::confirmDialog << QStringLiteral("Exit POS Mode");
    QTest::newRow("sheet with its own header") << SheetKind::ownHeader << QStringLiteral("Select variants");
    QTest::newRow("sheet with a heading") << SheetKind::plainHeading << QStringLiteral("Confirm Order");
  }
  void sheetsAreDialogs() {
    QFETCH(SheetKind, kind);
    QFETCH(QString, title);
    SheetScene scene;
    activate(scene.window);
    scene.open(kind, title);
    QVERIFY(scene.sheet);

    const AccessibleTree tree(&scene.window);
    QAccessibleInterface* dialog = tree.find(QAccessible::Dialog, title);
    QVERIFY2(dialog, qPrintable(QStringLiteral("no dialog named ") + title));
    QCOMPARE(dialog->object(), scene.sheet.data());
    QCOMPARE(focusedName(), QStringLiteral("Table number"));

    // Round and round inside the sheet, both ways.
    QList<QWidget*> forward;
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      QVERIFY2(holdsWidget(scene.sheet, now), qPrintable(QStringLiteral("Tab left the sheet for ") + focusedName()));
      if (!forward.contains(now)) {
        forward << now;
      }
    }
    QVERIFY(forward.size() >= 3);  // the field and both buttons at least
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QVERIFY2(holdsWidget(scene.sheet, QApplication::focusWidget()),
               qPrintable(QStringLiteral("Shift+Tab left the sheet for ") + focusedName()));
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !scene.sheet || !scene.sheet->isVisible(); }));
    QCOMPARE(QApplication::focusWidget(), scene.opener);
    QVERIFY(!AccessibleTree(&scene.window).find(QAccessible::Dialog, title));
  }

  // A sheet opened over a sheet: Escape closes the top one and the focus is back in the lower one
  // on the control that opened it.
  void stackedSheetsGiveTheFocusBack() {
    SheetScene scene;
    activate(scene.window);
    scene.open(SheetKind::bottomSheet, QStringLiteral("Review Cart"));
    auto* second = scene.sheet->findChild<QPushButton*>();
    QVERIFY(second);
    second->setFocus(Qt::TabFocusReason);
    QPointer<ModalSheet> top = AppBottomSheet::open(SheetScene::body(), second, QStringLiteral("Select Table"));
    QApplication::processEvents();
    QVERIFY(holdsWidget(top, QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !top || !top->isVisible(); }));
    QCOMPARE(QApplication::focusWidget(), second);
    QVERIFY(scene.sheet && scene.sheet->isVisible());
  }

  // A sheet of choices opens with the keyboard on the chosen one, or on the first one that can be
  // chosen (an occupied table cannot), not on the header's "Close" or "Clear all" before them.
  void choiceSheetOpensOnTheChoice_data() {
    QTest::addColumn<ChoiceSheetKind>("kind");
    QTest::addColumn<QList<qint64>>("chosen");
    QTest::addColumn<QString>("landing");
    QTest::newRow("tables, none chosen") << ChoiceSheetKind::tableSheet << QList<qint64>{} << QStringLiteral("Table 2");
    QTest::newRow("tables, one chosen") << ChoiceSheetKind::tableSheet << QList<qint64>{3} << QStringLiteral("Table 3");
    QTest::newRow("filter, none chosen") << ChoiceSheetKind::filterSheet << QList<qint64>{}
                                         << QStringLiteral("Any tables");
    QTest::newRow("filter, one chosen") << ChoiceSheetKind::filterSheet << QList<qint64>{3}
                                        << QStringLiteral("Table 3");
  }
  void choiceSheetOpensOnTheChoice() {
    QFETCH(ChoiceSheetKind, kind);
    QFETCH(QList<qint64>, chosen);
    QFETCH(QString, landing);
    SheetScene scene;
    activate(scene.window);
    scene.opener->setFocus(Qt::TabFocusReason);
    const QPointer<ModalSheet> sheet = openChoiceSheet(kind, chosen, scene.opener);
    QApplication::processEvents();
    QVERIFY(sheet && sheet->isVisible());
    QVERIFY2(holdsWidget(sheet, QApplication::focusWidget()), qPrintable(focusedName()));
    QCOMPARE(focusedName(), landing);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    QCOMPARE(QApplication::focusWidget(), scene.opener);
  }

  // The refusal ("Access Denied") closed, by its button, Escape or a click beside its card: the
  // keyboard is back on the control that had it when the refusal opened, not on the window's first
  // control.
  void refusalGivesTheKeyboardBack_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"button", "escape", "barrier"}) {
      QTest::newRow(how) << QString::fromLatin1(how);
    }
  }
  void refusalGivesTheKeyboardBack() {
    QFETCH(QString, how);
    SheetScene scene;
    activate(scene.window);
    scene.other->setFocus(Qt::TabFocusReason);
    QPointer<PermissionDialog> dialog = PermissionDialog::show(scene.other);
    QVERIFY(dialog);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->button()));
    if (how == QLatin1String("button")) {
      QTest::keyClick(dialog->button(), Qt::Key_Space);
    } else if (how == QLatin1String("escape")) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    }
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    QCOMPARE(focusedName(), QStringLiteral("Elsewhere"));
  }

  // A control that Tab reaches (a card, an icon button, a link, a drawer entry, the bell), clicked
  // with the mouse while the keyboard is elsewhere, opens a sheet: closed, the sheet gives the
  // keyboard back to the control, not to the control that had it before.
  void clickedControlGetsTheKeyboardBack_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"card", "order card", "icon button", "link", "drawer entry", "bell"}) {
      QTest::newRow(kind) << QString::fromLatin1(kind);
    }
  }
  void clickedControlGetsTheKeyboardBack() {
    QFETCH(QString, kind);
    SheetScene scene;
    QAbstractButton* control = nullptr;
    if (kind == QLatin1String("card")) {
      control = new TapArea(&scene.window);
    } else if (kind == QLatin1String("order card")) {
      control = new OrderTapCard(&scene.window);
    } else if (kind == QLatin1String("icon button")) {
      control = new IconButton(AppIcon::Calendar, Qt::black, 20, &scene.window);
    } else if (kind == QLatin1String("link")) {
      control = new LinkButton(QStringLiteral("Select table"), LinkButton::Style{}, &scene.window);
    } else if (kind == QLatin1String("drawer entry")) {
      control = new DrawerTile(AppIcon::Store, QStringLiteral("Tables"), false, &scene.window);
    } else {
      control = new NotificationBell(false, &scene.window);
    }
    control->setAccessibleName(QStringLiteral("Table: Select table"));
    control->setMinimumSize(control->sizeHint().expandedTo(QSize(40, 40)));
    static_cast<QVBoxLayout*>(scene.window.layout())->insertWidget(0, control);
    QPointer<ModalSheet> sheet;
    connect(control, &QAbstractButton::clicked, control,
            [&] { sheet = AppBottomSheet::open(SheetScene::body(), control, QStringLiteral("Select table")); });
    activate(scene.window);
    scene.other->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(control, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return sheet && sheet->isVisible(); }));
    QCOMPARE(sheet->opener(), control);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    QCOMPARE(focusedName(), QStringLiteral("Table: Select table"));
  }

  // The screen builds its content again while a sheet it opened is up (fresh data arrived): the
  // button that opened it is gone, or hidden and waiting for deletion. Escape gives the focus to the
  // button of the same name built in its place, not to whatever Qt finds next.
  void rebuiltOpenerGetsTheFocusBack_data() {
    QTest::addColumn<bool>("deletedAtOnce");
    QTest::newRow("old button deleted") << true;
    QTest::newRow("old button hidden, deleted later") << false;
  }
  void rebuiltOpenerGetsTheFocusBack() {
    QFETCH(bool, deletedAtOnce);
    SheetScene scene;
    auto* content = new QWidget(&scene.window);
    auto* column = new QVBoxLayout(content);
    static_cast<QVBoxLayout*>(scene.window.layout())->insertWidget(0, content);
    const auto build = [&] {
      auto* first = new QPushButton(QStringLiteral("Edit"), content);
      first->setObjectName(QStringLiteral("scene_edit"));
      auto* logOut = new QPushButton(QStringLiteral("Log Out"), content);
      logOut->setObjectName(QStringLiteral("scene_log_out"));
      column->addWidget(first);
      column->addWidget(logOut);
      return logOut;
    };
    QPushButton* logOut = build();
    activate(scene.window);
    logOut->setFocus(Qt::TabFocusReason);
    QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(logOut, SheetScene::body(QStringLiteral("Log Out")));
    QApplication::processEvents();
    QVERIFY(holdsWidget(sheet, QApplication::focusWidget()));

    while (QLayoutItem* item = column->takeAt(0)) {
      QWidget* old = item->widget();
      old->hide();
      if (deletedAtOnce) {
        delete old;
      } else {
        old->deleteLater();
      }
      delete item;
    }
    QPushButton* again = build();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QVERIFY(again->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    QCOMPARE(QApplication::focusWidget(), again);
  }

  // The branch details' menu is a menu with its items inside the window (no window of its own,
  // so no black corners round it); the arrows and Tab stay on its items; Escape closes it and the
  // focus is back on the button that opened it.
  void branchMenu() {
    QWidget window;
    window.resize(1280, 720);
    window.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&window);
    row->addStretch(1);
    auto* more = new QPushButton(QStringLiteral("More"), &window);
    row->addWidget(more, 0, Qt::AlignTop);
    activate(window);
    more->setFocus(Qt::TabFocusReason);

    QPointer<BranchMenuPopup> menu = new BranchMenuPopup(more);
    menu->addEntry(QStringLiteral("edit"), AppIcon::Edit, QStringLiteral("Edit Branch"), AppTheme::onSurface);
    menu->addEntry(QStringLiteral("delete"), AppIcon::Delete, QStringLiteral("Delete Branch"), AppTheme::error);
    menu->popUnder(more);
    QApplication::processEvents();
    QVERIFY(!menu->isWindow());

    const AccessibleTree tree(&window);
    QAccessibleInterface* popup = tree.find(QAccessible::PopupMenu, QStringLiteral("Branch actions"));
    QVERIFY(popup);
    QStringList items;
    for (int i = 0; i < popup->childCount(); ++i) {
      if (popup->child(i)->role() == QAccessible::MenuItem) {
        items << popup->child(i)->text(QAccessible::Name);
        QVERIFY(popup->child(i)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
      }
    }
    QCOMPARE(items, (QStringList{QStringLiteral("Edit Branch"), QStringLiteral("Delete Branch")}));
    QCOMPARE(focusedName(), QStringLiteral("Edit Branch"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(focusedName(), QStringLiteral("Delete Branch"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("Edit Branch"));

    // The corners round the panel show the window under them, not black.
    const QImage picture = window.grab().toImage();
    const QRect panel(menu->panel()->mapTo(&window, QPoint(0, 0)), menu->panel()->size());
    for (const QPoint& corner : {panel.topLeft(), panel.topRight(), panel.bottomLeft(), panel.bottomRight()}) {
      const QColor colour = picture.pixelColor(corner);
      QVERIFY2(
          colour.lightness() > 200,
          qPrintable(QStringLiteral("dark corner at %1,%2: %3").arg(corner.x()).arg(corner.y()).arg(colour.name())));
    }
    savePicture(window, QStringLiteral("branch_menu_focus.png"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !menu || !menu->isVisible(); }));
    QCOMPARE(QApplication::focusWidget(), more);
  }

  // A double click on a menu's opener ("…" on a card) shows the menu: the window system gives the
  // second press to the menu just opened, at the opener, outside the menu's panel, and the menu stays
  // open (also when opened again). A press there once the double click's time is over closes it.
  void doubleClickOnAMenuOpenerLeavesTheMenuOpen() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    MenuOpenerWindow opener;
    QToolButton* more = opener.more;
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("Change Role"));
    connect(more, &QToolButton::clicked, menu, [menu, more] { a11y::popUpMenu(menu, more, more->accessibleName()); });
    const auto atOpener = [&] { return menu->mapFromGlobal(more->mapToGlobal(more->rect().center())); };
    const auto doubleClickTime = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());

    for (int round = 0; round < 2; ++round) {
      QTest::mouseClick(more, Qt::LeftButton);
      QVERIFY(waitUntil([&] { return menu->isVisible(); }));
      clock.advance(doubleClickTime / 2);
      QTest::mousePress(menu, Qt::LeftButton, {}, atOpener());
      QTest::mouseRelease(menu, Qt::LeftButton, {}, atOpener());
      QTest::qWait(20);
      QVERIFY2(menu->isVisible(), "the second press of the double click closed the menu");

      clock.advance(doubleClickTime);
      QTest::mousePress(menu, Qt::LeftButton, {}, atOpener());
      QVERIFY(waitUntil([&] { return !menu->isVisible(); }));
      QTest::mouseRelease(more, Qt::LeftButton);
      QTest::qWait(20);
    }
  }

  // A popup menu (a window of its own) is read where assistive technology looks for windows: among
  // the application's children, named for whose actions it holds, its items pressable.
  void popupMenusAreInTheApplicationTree() {
    MenuOpenerWindow opener;
    QToolButton* more = opener.more;
    more->setFocus(Qt::TabFocusReason);

    auto* menu = new QMenu(more);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Change Role"));
    menu->addAction(QStringLiteral("Archive Member"));
    QPointer<QMenu> shown(menu);
    a11y::popUpMenu(menu, more, more->accessibleName());
    QVERIFY(waitUntil([&] { return shown && shown->isVisible(); }));

    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application);
    QAccessibleInterface* found = nullptr;
    for (int i = 0; i < application->childCount(); ++i) {
      QAccessibleInterface* child = application->child(i);
      if (child && child->object() == menu) {
        found = child;
        QCOMPARE(application->indexOfChild(child), i);
      }
    }
    QVERIFY2(found, "the open menu is not among the application's children");
    QCOMPARE(found->role(), QAccessible::PopupMenu);
    QCOMPARE(found->text(QAccessible::Name), QStringLiteral("Actions for Demo Waiter"));
    QCOMPARE(found->parent()->object(), qApp);
    QStringList items;
    for (int i = 0; i < found->childCount(); ++i) {
      items << found->child(i)->text(QAccessible::Name);
      QVERIFY(found->child(i)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    QCOMPARE(items, (QStringList{QStringLiteral("Change Role"), QStringLiteral("Archive Member")}));

    menu->close();
    QVERIFY(waitUntil([&] { return !shown || !shown->isVisible(); }));
    for (int i = 0; i < application->childCount(); ++i) {
      QVERIFY(!application->child(i) || application->child(i)->object() != shown.data());
    }
  }

  // A sheet is as wide as its content needs (its minimum width included), so that nothing of it is
  // cut, in the content area beside the drawer at 1280x720 and in a wide window.
  void sheetsAreWideEnoughForTheirContent_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("1280 beside the drawer") << 999;
    QTest::newRow("1600") << 1600;
  }
  void sheetsAreWideEnoughForTheirContent() {
    QFETCH(int, width);
    QWidget window;
    window.resize(width, 720);
    activate(window);
    auto* content = new QWidget();
    content->setMinimumWidth(480);  // as the batch sheets ask for
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Batch Details"), content));
    auto* field = new QLineEdit(content);
    field->setAccessibleName(QStringLiteral("Supplier Name"));
    column->addWidget(field);
    auto* create = new QPushButton(QStringLiteral("Create Batch"), content);
    column->addWidget(create);
    ModalSheet::Options options;
    options.maxWidth = 560;
    QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(&window, content, options);
    QApplication::processEvents();
    QWidget* panel = sheet->panel();
    QVERIFY2(panel->width() >= 480, qPrintable(QString::number(panel->width())));
    const QRect inPanel(content->mapTo(panel, QPoint(0, 0)), content->size());
    QVERIFY2(panel->rect().contains(inPanel), qPrintable(QStringLiteral("%1 %2 %3 %4 in %5")
                                                             .arg(inPanel.x())
                                                             .arg(inPanel.y())
                                                             .arg(inPanel.width())
                                                             .arg(inPanel.height())
                                                             .arg(panel->width())));
    const QRect buttonInWindow(create->mapTo(&window, QPoint(0, 0)), create->size());
    QVERIFY(window.rect().contains(buttonInWindow));
    sheet->pop();
  }

  // A sheet whose content grows while it is open (a field's error shown under it) grows with it:
  // no field is squeezed or cut.
  void sheetGrowsWithItsContent() {
    QWidget window;
    window.resize(1280, 720);
    activate(window);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    auto* field = new QLineEdit(content);
    field->setAccessibleName(QStringLiteral("Supplier Name"));
    field->setMinimumHeight(48);
    column->addWidget(field);
    auto* error = new QLabel(QStringLiteral("Required"), content);
    error->setMinimumHeight(160);  // a tall message makes the growth plain
    error->hide();
    column->addWidget(error);
    column->addWidget(new QPushButton(QStringLiteral("Create Batch"), content));
    QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(&window, content);
    QApplication::processEvents();
    const int before = sheet->panel()->height();
    error->show();
    QVERIFY2(waitUntil([&] { return sheet->panel()->height() >= before + 160; }),
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(sheet->panel()->height())));
    QVERIFY(field->height() >= 48);
    sheet->pop();
  }

  // A list page's floating add button covers no row: the list has room under its last row, and a
  // control Tab reaches is scrolled out from under the button.
  void floatingActionCoversNoRow() {
    QWidget window;
    window.resize(640, 420);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new ListPage(QStringLiteral("rows"), &window);
    page->setListSpacing(QMargins(24, 8, 24, 8), 10);
    column->addWidget(page);
    auto* add = new QPushButton(QStringLiteral("+"));
    add->setAccessibleName(QStringLiteral("Invite Member"));
    add->setFixedSize(56, 56);
    page->setFloatingAction(add);
    QList<QWidget*> rows;
    QList<QPushButton*> menus;
    for (int i = 0; i < 8; ++i) {
      auto* row = new QWidget(page->rowParent());
      row->setFixedHeight(64);
      auto* line = new QHBoxLayout(row);
      line->addStretch(1);
      auto* menu = new QPushButton(QStringLiteral("Actions for member %1").arg(i), row);
      line->addWidget(menu);
      menus << menu;
      rows << row;
    }
    page->showRows(rows);
    activate(window);
    const QRect button(add->mapTo(&window, QPoint(0, 0)), add->size());
    for (QPushButton* menu : menus) {
      menu->setFocus(Qt::TabFocusReason);
      QApplication::processEvents();
      const QRect shown(menu->mapTo(&window, QPoint(0, 0)), menu->size());
      QVERIFY2(!shown.intersects(button), qPrintable(menu->text()));
    }
  }

  // A frameless scroll area shows the control the keyboard comes to also when Tab brings it in
  // from outside the area: round from a sheet's last button to the first picture of its grid, and
  // back by Shift+Tab to the last one.
  void scrollAreaFollowsTheKeyboardIn() {
    QWidget window;
    window.resize(400, 320);
    auto* column = new QVBoxLayout(&window);
    QScrollArea* scroll = verticalScrollArea(&window);
    auto* content = new QWidget(scroll);
    auto* rows = new QVBoxLayout(content);
    QList<QPushButton*> cells;
    for (int i = 0; i < 12; ++i) {
      cells << new QPushButton(QStringLiteral("Image %1").arg(i + 1), content);
      cells.last()->setFixedHeight(60);
      rows->addWidget(cells.last());
    }
    scroll->setWidget(content);
    column->addWidget(scroll);
    auto* close = new QPushButton(QStringLiteral("Close"), &window);
    column->addWidget(close);
    activate(window);
    const auto shown = [&](QWidget* control) {
      QApplication::processEvents();
      const QRect place(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
      return scroll->viewport()->rect().contains(place);
    };
    cells.last()->setFocus(Qt::TabFocusReason);
    scroll->ensureWidgetVisible(cells.last());
    QVERIFY(!shown(cells.first()));
    QTest::keyClick(cells.last(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), close);
    QTest::keyClick(close, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cells.first());
    QVERIFY(shown(cells.first()));
    QVERIFY(!shown(cells.last()));
    QTest::keyClick(cells.first(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), close);
    QTest::keyClick(close, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), cells.last());
    QVERIFY(shown(cells.last()));
  }

  // A tab bar's current tab says it has the focus only while the bar has it: a screen reader hears
  // of no tab while the keyboard is on another control.
  void currentTabIsFocusedOnlyWithTheBar() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new QTabBar(&window);
    bar->addTab(QStringLiteral("By Status"));
    bar->addTab(QStringLiteral("By Tables"));
    bar->setFocusPolicy(Qt::StrongFocus);
    auto* search = new QLineEdit(&window);
    search->setAccessibleName(QStringLiteral("Search orders by customer name"));
    column->addWidget(bar);
    column->addWidget(search);
    activate(window);
    const auto sayFocused = [&window] {
      QStringList names;
      for (QAccessibleInterface* node : AccessibleTree(&window).nodes) {
        if (node->state().focused && node->role() != QAccessible::PageTabList) {
          names << node->text(QAccessible::Name);
        }
      }
      return names;
    };
    search->setFocus(Qt::TabFocusReason);
    QCOMPARE(sayFocused(), QStringList{QStringLiteral("Search orders by customer name")});
    bar->setFocus(Qt::TabFocusReason);
    QCOMPARE(sayFocused(), QStringList{QStringLiteral("By Status")});
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(sayFocused(), QStringList{QStringLiteral("By Tables")});
    // The tabs are pressable page tabs, the current one selected.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(list->childCount(), 2);
    QAccessibleInterface* first = list->child(0);
    QCOMPARE(first->role(), QAccessible::PageTab);
    QCOMPARE(list->indexOfChild(first), 0);
    QVERIFY(!first->state().selected);
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(bar->currentIndex(), 0);
    QVERIFY(list->child(0)->state().selected);
  }

  // The date picker is finished by keys: it opens on today, the arrows move the day, Return picks
  // it; the month buttons are named Tab stops that turn the month, and month and year are Tab stops.
  void datePickerByKeys() {
    test::FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC));
    test::FakeClock::Scope scope(clock);
    QWidget window;
    window.resize(1280, 720);
    auto* column = new QVBoxLayout(&window);
    TextEditingController date;
    QStringList changes;
    auto* picker = new AdDatePicker(&date, QStringLiteral("Select Date"), [&](QString text) { changes << text; });
    column->addWidget(picker);
    column->addStretch(1);
    activate(window);
    picker->setFocus(Qt::TabFocusReason);

    QTest::keyClick(picker, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return picker->openDialog() && picker->openDialog()->isVisible(); }));
    QPointer<ModalSheet> dialog(picker->openDialog());
    auto* body = qobject_cast<DatePickerDialog*>(dialog->content());
    QVERIFY(body);
    QCalendarWidget* calendar = body->calendar();
    QVERIFY(calendar->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 5));

    // The month buttons: named, Tab stops, pressable; month and year: Tab stops.
    QStringList named;
    for (QToolButton* button : calendar->findChildren<QToolButton*>()) {
      if (!button->isVisible()) {
        continue;
      }
      QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
      QVERIFY2(!node->text(QAccessible::Name).isEmpty(), qPrintable(button->objectName()));
      const QStringList actions = node->actionInterface() ? node->actionInterface()->actionNames() : QStringList();
      // (The next month is after today, the last day offered: that button is disabled.)
      QVERIFY2(!button->isEnabled() || actions.contains(QAccessibleActionInterface::pressAction()) ||
                   actions.contains(QAccessibleActionInterface::showMenuAction()),
               qPrintable(button->objectName()));
      named << node->text(QAccessible::Name);
    }
    QVERIFY2(named.contains(QStringLiteral("Previous month")) && named.contains(QStringLiteral("Next month")) &&
                 named.contains(QStringLiteral("March")) && named.contains(QStringLiteral("2025")),
             qPrintable(named.join(QStringLiteral(", "))));
    auto* previous = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
    QAccessible::queryAccessibleInterface(previous)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QCOMPARE(calendar->monthShown(), 2);

    // Back in the days: Left moves a day, Return picks it and closes the dialog.
    calendar->setSelectedDate(QDate(2025, 3, 5));
    QWidget* days = calendar->findChild<QAbstractItemView*>();
    days->setFocus(Qt::TabFocusReason);
    QTest::keyClick(days, Qt::Key_Left);
    QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 4));
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    QVERIFY2(waitUntil([&] { return !changes.isEmpty(); }), qPrintable(date.text()));
    QCOMPARE(date.text(), QStringLiteral("2025-03-04"));
    QCOMPARE(changes, QStringList{QStringLiteral("2025-03-04")});
    QCOMPARE(QApplication::focusWidget(), picker);
  }

  // The board's order cards are list items whose "press" opens the order, as Enter does (not a
  // "toggle" of a selection the list does not have).
  void orderCardsOpenByPress() {
    QList<qint64> opened;
    OrderCardList list(OrderCardListModel::Kind::full, false, [&](const OrderModel& order) { opened << order.id; });
    list.cards()->setOrders({cardOrder(41, QStringLiteral("Asha")), cardOrder(42, QStringLiteral("Bikash"))});
    list.resize(320, 400);
    activate(list);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&list);
    QCOMPARE(node->role(), QAccessible::List);
    QCOMPARE(node->childCount(), 2);
    QAccessibleInterface* second = node->child(1);
    QCOMPARE(second->role(), QAccessible::ListItem);
    QCOMPARE(second->text(QAccessible::Name),
             list.cards()->data(list.cards()->index(1), Qt::AccessibleTextRole).toString());
    QCOMPARE(second->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QCOMPARE(node->indexOfChild(second), 1);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened, QList<qint64>{42});

    // The list is filled again: the items follow.
    list.cards()->setOrders({cardOrder(43, QStringLiteral("Chandra"))});
    QCOMPARE(node->childCount(), 1);
    node->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened, (QList<qint64>{42, 43}));
  }

  // A printer card that a click chooses offers "press" for it and keeps its two buttons in the
  // tree; a saved printer's card (no click) is a named group around them, with nothing to press.
  void printerCards_data() {
    QTest::addColumn<bool>("selectable");
    QTest::newRow("Select Printer") << true;
    QTest::newRow("saved printers") << false;
  }
  void printerCards() {
    QFETCH(bool, selectable);
    PrinterModel printer;
    printer.name = QStringLiteral("Kitchen");
    printer.address = QStringLiteral("127.0.0.1:9100");
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* card = new PrinterCard(printer, selectable, &window);
    column->addWidget(card);
    QList<QString> chosen;
    connect(card, &PrinterCard::chosen, card, [&](const PrinterModel& p) { chosen << p.name; });
    activate(window);
    const AccessibleTree tree(&window);
    const QStringList faults = accessibilityFaults(tree);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY(tree.find(QAccessible::PushButton, QStringLiteral("Rename Kitchen")));
    QVERIFY(tree.find(QAccessible::PushButton, QStringLiteral("Remove Kitchen")));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(card);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Kitchen, Network, 127.0.0.1:9100"));
    if (selectable) {
      QCOMPARE(node->role(), QAccessible::Button);
      node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QCOMPARE(chosen, QList<QString>{QStringLiteral("Kitchen")});
      card->setFocus(Qt::TabFocusReason);
      QTest::keyClick(card, Qt::Key_Return);
      QCOMPARE(chosen.size(), 2);
    } else {
      QCOMPARE(node->role(), QAccessible::Grouping);
      QVERIFY(node->actionInterface() == nullptr || node->actionInterface()->actionNames().isEmpty());
    }
  }

  // A kit icon tile is decoration drawn from a glyph ("⊘" above "No printers saved yet", "LAN" on a
  // printer's card): assistive technology reads the text beside it, never the glyph.
  void iconTilesAreDecoration() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(kit::iconTile(QStringLiteral("\u2298"), AppTheme::mutedText, 64, &window));
    column->addWidget(kit::iconTile(QStringLiteral("LAN"), AppTheme::primary, 44, &window));
    column->addWidget(new QLabel(QStringLiteral("No printers saved yet"), &window));
    activate(window);
    const AccessibleTree tree(&window);
    QVERIFY(tree.find(QStringLiteral("No printers saved yet")));
    QVERIFY(!tree.find(QStringLiteral("\u2298")));
    QVERIFY(!tree.find(QStringLiteral("LAN")));
  }

  // "&" is read as "&" on every kind of button the kit makes, and drawn as one "&".
  void ampersandsSurvive() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* primary = new PrimaryButton(AdminExitPOSDialog::kConfirm, &window);
    column->addWidget(primary);
    column->addWidget(sheetTextButton(QStringLiteral("Clear & Close"), AppTheme::primary, &window));
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Cancel Order & Bill");
    options.cancelText = QStringLiteral("Keep Order & Bill");
    options.confirmText = QStringLiteral("Cancel Order & Bill");
    column->addWidget(new AppConfirmDialog(options, &window));
    activate(window);
    const AccessibleTree tree(&window);
    for (const QString& name : {AdminExitPOSDialog::kConfirm, QStringLiteral("Clear & Close"),
                                QStringLiteral("Keep Order & Bill"), QStringLiteral("Cancel Order & Bill")}) {
      QVERIFY2(tree.find(QAccessible::PushButton, name), qPrintable(name));
    }
    QVERIFY(primary->shortcut().isEmpty());
    // A styled button draws its text with mnemonics: its text holds "&&" so that one "&" shows.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
      QVERIFY2(!button->text().contains(QRegularExpression(QStringLiteral("(^|[^&])&([^&]|$)"))),
               qPrintable(button->text()));
    }
  }

  // A multi-line field is named by its visible label, as a one-line field is, and nothing about
  // it is an unnamed object in the tree.
  void multiLineFieldIsNamed() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    CustomTextField::Options description;
    description.label = QStringLiteral("Description (Optional)");
    description.hint = QStringLiteral("Write something about the branch");
    description.maxLines = 4;
    auto* field = new CustomTextField(description, &window);
    column->addWidget(field);
    auto* next = new QPushButton(QStringLiteral("Save"), &window);
    column->addWidget(next);
    activate(window);
    const AccessibleTree tree(&window);
    const QStringList faults = accessibilityFaults(tree);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(interactiveNames(tree), (QStringList{QStringLiteral("Description (Optional)"), QStringLiteral("Save")}));
    field->textEdit()->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusedName(), QStringLiteral("Description (Optional)"));
    // Only the field says it has the focus (not also the unnamed surface it scrolls its text on).
    QStringList sayFocused;
    for (QAccessibleInterface* node : AccessibleTree(&window).nodes) {
      if (node->state().focused) {
        sayFocused << describe(node);
      }
    }
    QCOMPARE(sayFocused.size(), 1);
    // Tab leaves the field for the next control (it types no tab character).
    QTest::keyClick(field->textEdit(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
    QVERIFY(!field->text().contains(QLatin1Char('\t')));
  }

  // A scroll area that takes the keyboard to scroll what it shows (a list of entries, a document)
  // is the one object that says it has the focus, not also the unnamed surface inside it.
  void scrolledAreaIsOneFocus_data() {
    QTest::addColumn<int>("role");
    QTest::newRow("list") << int(QAccessible::List);
    QTest::newRow("document") << int(QAccessible::Document);
  }
  void scrolledAreaIsOneFocus() {
    QFETCH(int, role);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* area = new QScrollArea(&window);
    area->setAccessibleName(QStringLiteral("Entries"));
    a11y::describe(area, QAccessible::Role(role));
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    for (int i = 0; i < 30; ++i) {
      lines->addWidget(new QLabel(QStringLiteral("Entry %1").arg(i), content));
    }
    area->setWidget(content);
    column->addWidget(area);
    column->addWidget(new QPushButton(QStringLiteral("Close"), &window));
    window.resize(300, 200);
    activate(window);
    area->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), area);
    QStringList sayFocused;
    for (QAccessibleInterface* node : AccessibleTree(&window).nodes) {
      if (node->state().focused) {
        sayFocused << describe(node);
      }
    }
    QCOMPARE(sayFocused, QStringList{describe(QAccessible::queryAccessibleInterface(area))});
    const AccessibleTree tree(&window);
    const QStringList faults = accessibilityFaults(tree);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  // A meaningful picture is a named graphic; decoration is not in the tree at all.
  void pictures() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* logo = new NetworkAvatar(56, AppIcon::Store, &window);
    logo->setAccessibleName(QStringLiteral("Logo of Velto Restaurant"));
    auto* decoration = new NetworkAvatar(36, AppIcon::Store, &window);
    column->addWidget(logo);
    column->addWidget(decoration);
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Delete Branch");
    options.icon = AppIcon::Delete;
    column->addWidget(new AppConfirmDialog(options, &window));
    activate(window);
    const AccessibleTree tree(&window);
    QVERIFY(tree.find(QAccessible::Graphic, QStringLiteral("Logo of Velto Restaurant")));
    for (QAccessibleInterface* node : tree.nodes) {
      QVERIFY2(node->object() != decoration, "the decorative avatar is in the tree");
      const bool leaf = node->childCount() == 0;
      const bool unnamed = node->text(QAccessible::Name).trimmed().isEmpty();
      // No unnamed picture or unnamed empty filler.
      QVERIFY2(!(unnamed && leaf && (node->role() == QAccessible::Graphic || node->role() == QAccessible::Client)),
               qPrintable(describe(node)));
    }
  }
};

VELTO_TEST_CLASS(KitKeyboardTest);
#include "kit_keyboard_test.moc"
