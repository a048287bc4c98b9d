// The day's main road against the stand-in by keyboard alone: sign in, choose the branch, take a
// dine-in order with a table and a variant, open it, pay cash; switch POS mode on, the cashier checks
// the order out and prints its bill to a printer added on the way, the waiter takes over, and the
// owner leaves POS mode and signs out. Only key events drive the
// application. On the way every screen and sheet is walked as a screen reader walks it: each
// control is named, has a role and an action; each sheet is a dialog named by its title with the
// focus inside, and Escape closes it and gives the focus back.
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "core/utils/time_helper.h"
#include "screens/add_order/desktop_add_order_screen.h"
#include "screens/add_order/widgets/add_order_form.h"
#include "screens/add_order/widgets/desktop_cart_panel.h"
#include "screens/bill_history/bill_history_screen.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/order_dashboard/order_dashboard_screen.h"
#include "screens/order_dashboard/widgets/order_board_views.h"
#include "screens/pos/admin_exit_pos_dialog.h"
#include "screens/pos/admin_verify_password_dialog.h"
#include "screens/pos/pos_staff_login_screen.h"
#include "screens/printing/customer_bill_preview_screen.h"
#include "screens/printing/printer_scanner_screen.h"
#include "screens/printing/saved_printers.h"
#include "screens/profile/profile_screen.h"
#include "shell/app_drawer.h"
#include "support/a11y_fixture.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/printer_status.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_bar_actions.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/list_page.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/silent_loading_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>

using namespace velto;
using namespace velto::test;

namespace {

// Whatever has the keyboard: an open popup first (the platform gives it every key), else the
// focused widget, else the window.
QWidget* roadTarget(QWidget* host) {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    return popup->focusWidget() ? popup->focusWidget() : popup;
  }
  return QApplication::focusWidget() ? QApplication::focusWidget() : host;
}

void roadKey(QWidget* host, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(roadTarget(host), key, modifiers);
  QApplication::processEvents();
}

void roadType(QWidget* host, const QString& text) { QTest::keyClicks(roadTarget(host), text); }

QString focusedNameOf(QWidget* widget) {
  QAccessibleInterface* node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  return node ? node->text(QAccessible::Name) : QString();
}

// The sheet that holds the keyboard now, if any.
ModalSheet* roadSheet() { return ModalSheet::of(QApplication::focusWidget()); }

// The walk: every fault of every screen and sheet met on the road, each said once.
class RoadWalk {
 public:
  explicit RoadWalk(QWidget* host) : m_host(host) {}

  // Presses Tab (Shift+Tab when `backwards`) until the focused control's name satisfies `match`
  // within `limit` presses. Reads every control it passes, as the walk does.
  bool tabTo(const std::function<bool(const QString&)>& match, const QString& what, int limit = 160,
             bool backwards = false) {
    QStringList seen;
    for (int i = 0; i < limit; ++i) {
      if (QApplication::focusWidget() && match(focusedName())) {
        return true;
      }
      roadKey(m_host, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
      seen << focusedName();
    }
    if (QApplication::focusWidget() && match(focusedName())) {
      return true;
    }
    m_faults << QStringLiteral("Tab never reached %1; it went through: %2").arg(what, seen.join(QStringLiteral(" | ")));
    return false;
  }
  bool tabTo(const QString& name, int limit = 160) {
    return tabTo([name](const QString& focused) { return focused == name; }, name, limit);
  }
  // The same, until the focused widget satisfies `match`.
  bool tabToWidget(const std::function<bool(QWidget*)>& match, const QString& what, int limit = 160) {
    return tabTo([&match](const QString&) { return match(QApplication::focusWidget()); }, what, limit);
  }

  // Reads the whole window as assistive technology does, and notes what is wrong there.
  void read(const QString& where) {
    const AccessibleTree tree(m_host);
    for (const QString& fault : accessibilityFaults(tree)) {
      note(where + QStringLiteral(": ") + fault);
    }
    // A drop-down is read by its label; its choice is its value.
    for (QAccessibleInterface* node : tree.nodes) {
      auto* combo = qobject_cast<QComboBox*>(node->object());
      if (combo && !combo->accessibleName().isEmpty() && node->text(QAccessible::Name) != combo->accessibleName()) {
        note(QStringLiteral("%1: the drop-down %2 is read as \"%3\"")
                 .arg(where, combo->accessibleName(), node->text(QAccessible::Name)));
      }
    }
  }

  // The sheet that `opener` opened is a dialog named `title` with the keyboard inside. With
  // `escape`, Escape closes it and the keyboard is back on the opener, which opens it again with
  // Enter.
  bool sheet(const QString& title, QWidget* opener, bool escape) {
    ModalSheet* open = nullptr;
    if (!waitUntil([&] { return (open = roadSheet()) != nullptr && open->isVisible(); })) {
      m_faults << QStringLiteral("%1: no sheet holds the keyboard (it is on %2)").arg(title, focusedName());
      return false;
    }
    QAccessibleInterface* dialog = AccessibleTree(m_host).find(QAccessible::Dialog, title);
    if (!dialog || dialog->object() != open) {
      QAccessibleInterface* own = QAccessible::queryAccessibleInterface(open);
      QStringList path;
      for (QAccessibleInterface* up = own; up; up = up->parent()) {
        path << describe(up) + (up->state().invisible ? QStringLiteral(" invisible") : QString());
      }
      m_faults << QStringLiteral("%1: the sheet is not a dialog of that name in the tree (%2, found: %3) %4")
                      .arg(title, describe(own), dialog ? describe(dialog) : QStringLiteral("nothing"),
                           path.join(QStringLiteral(" < ")));
    }
    read(title);
    if (!escape) {
      return true;
    }
    QPointer<QWidget> from(opener);
    const QString openerName = focusedNameOf(opener);
    QPointer<ModalSheet> guard(open);
    roadKey(m_host, Qt::Key_Escape);
    if (!waitUntil([&] { return !guard || !guard->isVisible(); })) {
      m_faults << title + QStringLiteral(": Escape did not close it");
      return false;
    }
    // Back on the opener (or on the control the screen built again in its place, of the same name).
    if (!QApplication::focusWidget() || (QApplication::focusWidget() != from && focusedName() != openerName)) {
      m_faults << QStringLiteral("%1: the keyboard did not come back to %2 (it is on %3)")
                      .arg(title, openerName, focusedName());
      return false;
    }
    ModalSheet* outer = ModalSheet::of(from);
    roadKey(m_host, Qt::Key_Return);
    if (!waitUntil([&] { return roadSheet() != nullptr && roadSheet() != outer; })) {
      m_faults << QStringLiteral("%1: Enter on the opener did not open it again (the keyboard is on %2)")
                      .arg(title, focusedName());
      return false;
    }
    return true;
  }

  // The menu that the focused control opens with Enter: a menu in the tree named `name`, with
  // `items` as its items (each pressable) and the keyboard on the first; Escape closes it and the
  // keyboard is back on the control.
  bool menu(const QString& name, const QStringList& items, const QString& picture = QString()) {
    QPointer<QWidget> opener(QApplication::focusWidget());
    roadKey(m_host, Qt::Key_Return);
    QAccessibleInterface* popup = nullptr;
    if (!waitUntil([&] { return (popup = openMenu()) != nullptr; })) {
      m_faults << QStringLiteral("%1: Enter opened no menu that assistive technology finds").arg(name);
      return false;
    }
    bool ok = true;
    if (popup->text(QAccessible::Name) != name) {
      m_faults << QStringLiteral("%1: the menu is named \"%2\"").arg(name, popup->text(QAccessible::Name));
      ok = false;
    }
    QStringList shown;
    QString focused;
    for (int i = 0; i < popup->childCount(); ++i) {
      QAccessibleInterface* item = popup->child(i);
      if (item->role() != QAccessible::MenuItem || item->state().invisible) {
        continue;
      }
      shown << item->text(QAccessible::Name);
      if (item->state().focused) {
        focused = item->text(QAccessible::Name);
      }
      QAccessibleActionInterface* actions = item->actionInterface();
      if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
        m_faults << QStringLiteral("%1: the item %2 cannot be pressed").arg(name, item->text(QAccessible::Name));
        ok = false;
      }
    }
    if (QAccessibleInterface* child = popup->focusChild(); focused.isEmpty() && child) {
      focused = child->text(QAccessible::Name);
    }
    if (shown != items) {
      m_faults << QStringLiteral("%1: the menu's items are %2").arg(name, shown.join(QStringLiteral(", ")));
      ok = false;
    }
    if (focused != items.value(0)) {
      m_faults << QStringLiteral("%1: the keyboard is not on the first item but on \"%2\"").arg(name, focused);
      ok = false;
    }
    if (!picture.isEmpty()) {
      // The window with the menu over it, where the screen shows it.
      QPixmap shot = m_host->grab();
      if (auto* shown = qobject_cast<QWidget*>(popup->object()); shown && shown->isWindow()) {
        QPainter painter(&shot);
        painter.drawPixmap(m_host->mapFromGlobal(shown->mapToGlobal(QPoint(0, 0))), shown->grab());
      }
      shot.save(QDir(a11yOutputDir()).filePath(picture));
    }
    roadKey(m_host, Qt::Key_Escape);
    if (!waitUntil([&] { return openMenu() == nullptr; })) {
      m_faults << name + QStringLiteral(": Escape did not close the menu");
      return false;
    }
    if (!opener || QApplication::focusWidget() != opener) {
      m_faults << QStringLiteral("%1: after the menu the keyboard is on %2").arg(name, focusedName());
      ok = false;
    }
    return ok;
  }

  // The menu on show, in the window or in a popup of its own.
  QAccessibleInterface* openMenu() const {
    QList<QWidget*> windows{m_host};
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != m_host && top->isVisible()) {
        windows << top;
      }
    }
    for (QWidget* window : windows) {
      for (QAccessibleInterface* node : AccessibleTree(window).nodes) {
        if (node->role() == QAccessible::PopupMenu) {
          return node;
        }
      }
    }
    return nullptr;
  }

  // Presses Tab from where the keyboard is until it comes back round: every interactive control
  // under `root` is reached on the way (an unchecked button of an exclusive group counts as reached
  // when a button of its group is: the arrows move between them, as between radio buttons). With
  // `trapped` the keyboard must never leave `root` (a sheet keeps Tab inside).
  void tabRound(const QString& where, QWidget* root, bool trapped, int limit = 300) {
    QList<QPointer<QWidget>> visited;  // (a screen may build a control again while Tab passes)
    if (QWidget* start = QApplication::focusWidget()) {
      visited << start;
    }
    for (int i = 0; i < limit; ++i) {
      roadKey(m_host, Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      if (!now) {
        note(where + QStringLiteral(": Tab left the keyboard nowhere"));
        return;
      }
      if (trapped && now != root && !root->isAncestorOf(now)) {
        note(QStringLiteral("%1: Tab left it for %2").arg(where, focusedName()));
        return;
      }
      if (visited.contains(QPointer<QWidget>(now))) {
        break;
      }
      visited << now;
    }
    const auto reached = [&visited](QWidget* widget) {
      for (QWidget* proxy = widget; proxy; proxy = proxy->focusProxy()) {
        if (visited.contains(QPointer<QWidget>(proxy))) {
          return true;
        }
      }
      auto* button = qobject_cast<QAbstractButton*>(widget);
      if (button && button->group() && button->group()->exclusive()) {
        const QList<QAbstractButton*> group = button->group()->buttons();
        return std::any_of(group.cbegin(), group.cend(),
                           [&](QAbstractButton* b) { return visited.contains(QPointer<QWidget>(b)); });
      }
      if (button && button->autoExclusive() && button->parentWidget()) {
        for (auto* sibling : button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
          if (sibling->autoExclusive() && visited.contains(QPointer<QWidget>(sibling))) {
            return true;
          }
        }
      }
      return false;
    };
    bool missed = false;
    for (QAccessibleInterface* node : AccessibleTree(root).interactive()) {
      QAccessibleInterface* up = node;
      while (up && !qobject_cast<QWidget*>(up->object())) {
        up = up->parent();
      }
      auto* widget = up ? qobject_cast<QWidget*>(up->object()) : nullptr;
      if (!widget || !reached(widget)) {
        QStringList chain;
        for (QObject* o = node->object(); o; o = o->parent()) {
          chain << QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(':') + o->objectName();
        }
        note(QStringLiteral("%1: Tab never reaches %2 [%3]").arg(where, describe(node), chain.join(" < ")));
        missed = true;
      }
    }
    if (missed) {
      QStringList names;
      for (QWidget* widget : visited) {
        if (!widget) {
          continue;
        }
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        names << (node ? node->text(QAccessible::Name) : QString()) + QLatin1Char('/') +
                     widget->metaObject()->className();
      }
      note(QStringLiteral("%1: Tab went through %2").arg(where, names.join(QStringLiteral(" | "))));
    }
  }

  void note(const QString& fault) {
    if (!m_faults.contains(fault)) {
      m_faults << fault;
    }
  }
  void fail(const QString& fault) { m_faults << fault; }
  const QStringList& faults() const { return m_faults; }

 private:
  QWidget* m_host;
  QStringList m_faults;
};

// Whether the window shows an object whose name satisfies `match`.
bool roadShows(QWidget* host, const std::function<bool(const QString&)>& match) {
  for (QAccessibleInterface* node : AccessibleTree(host).nodes) {
    if (match(node->text(QAccessible::Name))) {
      return true;
    }
  }
  return false;
}

// Like roadShows, for a node that is also enabled: a control shown greyed out while its screen
// loads is not offered yet.
bool roadOffers(QWidget* host, const std::function<bool(const QString&)>& match) {
  for (QAccessibleInterface* node : AccessibleTree(host).nodes) {
    if (match(node->text(QAccessible::Name)) && !node->state().disabled) {
      return true;
    }
  }
  return false;
}

bool namesAddOrder(const QString& name) { return name == QStringLiteral("Add order"); }

// A control named `name`, or whose name begins with it and goes on after a comma (a row reads
// "Chicken, Raw Ingredient, 8000 g").
bool namedAs(const QString& shown, const QString& name) {
  return shown == name || shown.startsWith(name + QStringLiteral(", "));
}

// A sheet of a walked screen: Enter on `opener` opens it, or picks `item` in the menu that Enter on
// `opener` opens.
struct WalkedSheet {
  QString opener;
  QString title;
  QString item = {};
};

// A screen of the keyboard walk. It is reached by Enter on the drawer's entry `road.first()`, then
// by Tab to each further control of `road` and Enter there; it has loaded once a control named
// `shows` is on show. Enter on each of `presses` then sets it up (a row added), and each sheet is
// opened, walked and closed with Escape.
struct WalkedScreen {
  QString where;
  QStringList road;
  QString shows;
  QList<WalkedSheet> sheets = {};
  QStringList presses = {};
  // With a name: a picture of the window with the keyboard on `shows`, when pictures are asked for.
  QString picture = {};
};

// The screens off the main road that the walk reads, Tabs round and opens the sheets of.
const QList<WalkedScreen>& walkedScreens() {
  static const QList<WalkedScreen> screens{
      // The dashboard's links show at once; its stock rows once the branch's items are in.
      {"inventory", {"Stock"}, "Chicken"},
      {"stock list", {"Stock", "Explore Items"}, "Chicken", {}, {}, "stock_list_focus.png"},
      {"stock detail",
       {"Stock", "Explore Items", "Chicken"},
       "Balance",
       {{"Edit", "Add Conversion", "Add Conversion"}}},
      {"add stock", {"Stock", "Explore Items", "Add stock item"}, "Add packaging"},
      {"stock ledger", {"Stock", "Chicken"}, "Balance"},
      {"stock in", {"Stock", "Add Stock"}, "Add Item", {{"Stock Item", "Select Stock"}}, {"Add Item"}},
      {"closing", {"Stock", "Close Stock"}, "Add Item", {}, {"Add Item"}},
      {"inventory activities", {"Stock", "Activities"}, "Refresh"},
      {"reports", {"Finance & Reports", "Reports"}, "Last Week", {}, {}, "reports_focus.png"},
      {"activity log", {"Finance & Reports", "Activity Log"}, "Export", {{"Export", "Export Options"}}},
      {"schedule",
       {"Finance & Reports", "Materialized View"},
       "Export",
       {{"Export", "Export Options"}},
       {},
       "schedule_focus.png"},
      {"notifications",
       {"Orders", "Notifications"},
       "Mark all read",
       {{"Mark all read", "Mark all as read"}},
       {},
       "notifications_focus.png"},
  };
  return screens;
}

const QString kRoadPassword = QStringLiteral("Velto@123");

// A network printer on a loopback port: takes every connection, answers the status request a job
// opens with and keeps the job's bytes.
class RoadPrinter {
 public:
  RoadPrinter() {
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto answer = std::make_shared<StatusAnswer>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, answer] { m_received += answer->take(socket, socket->readAll()); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  bool listening() const { return m_server.isListening(); }
  quint16 port() const { return m_server.serverPort(); }
  const QByteArray& received() const { return m_received; }

 private:
  QTcpServer m_server;
  QByteArray m_received;
};

}  // namespace

namespace {

// Whether a screen under `host` says that it is still reading: a list loading, or the bar of a
// background refresh of a list already shown running (its answer builds the rows again).
bool stillReading(QWidget* host) {
  for (const SilentLoadingBar* bar : host->findChildren<SilentLoadingBar*>()) {
    if (bar->isVisible() && bar->isLoading()) {
      return true;
    }
  }
  for (const ListPage* page : host->findChildren<ListPage*>()) {
    if (page->isVisible() && page->view() == ListPage::View::Loading) {
      return true;
    }
  }
  return false;
}

// Waits until the screen has ended its reads and then until the window's controls stay the same
// over a few turns of the event loop: a screen that shows what it holds and then its own fresh read
// builds its rows again once the answer is in, however long that takes.
void settle(QWidget* host) {
  waitUntil([host] { return !stillReading(host); }, std::chrono::seconds(30));
  const auto controls = [host] {
    QList<QObject*> objects;
    for (QAccessibleInterface* node : AccessibleTree(host).interactive()) {
      objects << node->object();
    }
    return objects;
  };
  QList<QObject*> before = controls();
  int still = 0;
  for (int i = 0; i < 40 && still < 3; ++i) {
    QTest::qWait(100);
    const QList<QObject*> now = controls();
    still = now == before ? still + 1 : 0;
    before = now;
  }
}

// Walks one screen of the table: from the drawer along its road, then reads it, Tabs round it and
// opens, walks and closes each of its sheets. Faults go to `walk`; a screen that cannot be reached
// is one fault and the walk goes on with the next.
void walkScreen(RoadWalk& walk, AppWorld& world, const WalkedScreen& screen) {
  QWidget* host = world.host;
  const auto shows = [host](const QString& name) {
    return waitUntil([&] { return roadShows(host, [&name](const QString& n) { return namedAs(n, name); }); },
                     std::chrono::seconds(15));
  };
  const auto enterOn = [&](const QString& name) {
    if (!shows(name)) {
      walk.fail(QStringLiteral("%1: %2 never showed (at %3)").arg(screen.where, name, world.app->router().location()));
      return false;
    }
    if (!walk.tabTo([&name](const QString& n) { return namedAs(n, name); },
                    screen.where + QStringLiteral(": ") + name)) {
      return false;
    }
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    if (focused && focused->state().expandable && focused->state().expanded) {
      return true;  // a drawer section already open
    }
    roadKey(host, Qt::Key_Return);
    return true;
  };
  // To the drawer (F6 from the content; a second F6 if the first went the other way).
  roadKey(host, Qt::Key_F6);
  AppDrawer* drawer = world.shown<AppDrawer>();
  if (!drawer || !drawer->isAncestorOf(QApplication::focusWidget())) {
    roadKey(host, Qt::Key_F6);
  }
  for (const QString& step : screen.road) {
    if (!enterOn(step)) {
      return;
    }
  }
  // Loaded once what the screen shows is offered: a control that is shown but still disabled means
  // its screen is still loading, and Tab would pass it by.
  const bool loaded =
      waitUntil([&] { return roadOffers(host, [&screen](const QString& n) { return n.startsWith(screen.shows); }); },
                std::chrono::seconds(15));
  if (!loaded) {
    QStringList names;
    for (QAccessibleInterface* node : AccessibleTree(host).nodes) {
      names << node->text(QAccessible::Name);
    }
    names.removeAll(QString());
    walk.fail(QStringLiteral("%1: %2 never showed (at %3; on show: %4)")
                  .arg(screen.where, screen.shows, world.app->router().location(), names.join(QStringLiteral(" | "))));
    return;
  }
  for (const QString& press : screen.presses) {
    if (!enterOn(press)) {
      return;
    }
  }
  settle(host);
  walk.read(screen.where);
  walk.tabRound(screen.where, host, false);
  // What was read and Tabbed round is what the screen shows once its reads are in, not rows that
  // its own late answer replaced while the walk went through them.
  if (stillReading(host)) {
    walk.fail(screen.where + QStringLiteral(": read and Tabbed round while the screen was still reading"));
  }
  if (!screen.picture.isEmpty() &&
      walk.tabTo([&screen](const QString& n) { return n.startsWith(screen.shows); }, screen.where)) {
    savePicture(*host, screen.picture);
  }
  for (const WalkedSheet& sheet : screen.sheets) {
    const QString where = screen.where + QStringLiteral(", ") + sheet.title;
    if (!shows(sheet.opener) || !walk.tabTo([&sheet](const QString& n) { return namedAs(n, sheet.opener); },
                                            where + QStringLiteral(": ") + sheet.opener)) {
      continue;
    }
    QWidget* opener = QApplication::focusWidget();
    if (sheet.item.isEmpty()) {
      roadKey(host, Qt::Key_Return);
      if (!walk.sheet(sheet.title, opener, true)) {
        continue;
      }
    } else {
      // Enter opens the menu with the keyboard on its first item; Down to the item, Enter picks it.
      roadKey(host, Qt::Key_Return);
      QAccessibleInterface* menu = nullptr;
      if (!waitUntil([&] { return (menu = walk.openMenu()) != nullptr; })) {
        walk.fail(where + QStringLiteral(": Enter on the opener showed no menu"));
        continue;
      }
      auto* popup = qobject_cast<QMenu*>(menu->object());
      const auto onItem = [&popup] {
        return popup && popup->activeAction() ? popup->activeAction()->text() : QString();
      };
      if (popup && !popup->actions().isEmpty() && onItem() != popup->actions().constFirst()->text()) {
        walk.fail(QStringLiteral("%1: the menu opened with the keyboard on \"%2\", not on its first item")
                      .arg(where, onItem()));
      }
      for (int i = 0; i < 10 && popup && onItem() != sheet.item; ++i) {
        roadKey(host, Qt::Key_Down);
      }
      roadKey(host, Qt::Key_Return);
      if (!walk.sheet(sheet.title, opener, false)) {
        continue;
      }
    }
    ModalSheet* open = roadSheet();
    if (!open) {
      continue;
    }
    walk.tabRound(where, open, true);
    QPointer<ModalSheet> guard(open);
    roadKey(host, Qt::Key_Escape);
    if (!waitUntil([&] { return !guard || !guard->isVisible(); })) {
      walk.fail(where + QStringLiteral(": Escape did not close it"));
      continue;
    }
    if (QApplication::focusWidget() != opener) {
      walk.fail(
          QStringLiteral("%1: after Escape the keyboard is on %2, not on %3").arg(where, focusedName(), sheet.opener));
    }
  }
}

}  // namespace

class MainRoadTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  // The domains and the branch settings by keyboard alone, from the drawer: the list, its add page,
  // a card's menu and the delete dialog; the settings page's switch and tiles.
  void domainScreensByKeyboardAlone() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world(AppWorld::Options{.standInSettings = true, .savedBranch = 1, .promotionShown = true});
    QVERIFY(world.start());
    QWidget& host = *world.host;
    activate(host);
    RoadWalk walk(&host);
    const auto stop = [&] { return walk.faults().join(QLatin1Char('\n')).toLocal8Bit(); };
    const auto named = [](const QString& name) { return [name](const QString& n) { return n == name; }; };
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")) && roadShows(&host, namesAddOrder); },
                       std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));
    const auto toDrawer = [&](const QString& entry) {
      roadKey(&host, Qt::Key_F6);
      AppDrawer* drawer = world.shown<AppDrawer>();
      if (!drawer || !drawer->isAncestorOf(QApplication::focusWidget())) {
        roadKey(&host, Qt::Key_F6);
      }
      return walk.tabTo([&entry](const QString& n) { return n == entry || n.startsWith(entry + QStringLiteral(", ")); },
                        entry);
    };

    QVERIFY2(toDrawer(AppDrawer::kManagementSection), stop().constData());
    if (!roadShows(&host, named(QStringLiteral("Domains")))) {
      roadKey(&host, Qt::Key_Return);
    }
    QVERIFY2(walk.tabTo(QStringLiteral("Domains")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/domains")); }));
    const QString custom = QStringLiteral("order.veltorestaurant.example.com");
    const auto customCard = [&](const QString& n) { return n.startsWith(custom + QStringLiteral(", ")); };
    QVERIFY(waitUntil([&] { return roadShows(&host, customCard); }, std::chrono::seconds(15)));
    walk.read(QStringLiteral("domains"));
    QVERIFY2(walk.tabTo(customCard, custom), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Actions for ") + custom), stop().constData());
    walk.menu(QStringLiteral("Actions for ") + custom,
              {QStringLiteral("Edit"), QStringLiteral("Copy URL"), QStringLiteral("Delete")});
    QVERIFY2(walk.tabTo(QStringLiteral("Add Domain")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/edit-domain")); }));
    QVERIFY(waitUntil([&] { return focusedNameOf(QApplication::focusWidget()) == QStringLiteral("Domain Name"); }));
    walk.read(QStringLiteral("add domain"));
    QVERIFY2(walk.tabTo(QStringLiteral("Back")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/domains")); }));

    QVERIFY2(toDrawer(QStringLiteral("Branch Settings")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/branch-settings")); }));
    QVERIFY(waitUntil([&] { return roadShows(&host, named(QStringLiteral("POS Devices"))); }));
    walk.read(QStringLiteral("branch settings"));
    QVERIFY2(walk.tabTo(QStringLiteral("Push Notifications")), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Manage Printers")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/printers")); }));
    QVERIFY2(walk.faults().isEmpty(), stop().constData());
  }

  void mainRoadByKeyboardAlone() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld world(AppWorld::Options{.remoteSettings = true, .promotionShown = true, .signedIn = false});
    world.remoteConfig.applySettingsText(QStringLiteral(R"({"enableBillingFeature": true, "enablePrinting": true})"));
    QVERIFY(world.start());
    QWidget& host = *world.host;
    activate(host);
    RoadWalk walk(&host);
    const auto stop = [&] { return walk.faults().join(QLatin1Char('\n')).toLocal8Bit(); };

    // --- Sign in.
    QVERIFY(waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Log in"); }); },
                      std::chrono::seconds(20)));
    QVERIFY2(walk.tabTo(QStringLiteral("Log in")), stop().constData());
    walk.read(QStringLiteral("start page"));
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/login")) && focusedName() == QStringLiteral("Email"); }));
    roadType(&host, QStringLiteral("owner@velto.test"));
    roadKey(&host, Qt::Key_Tab);
    roadType(&host, QStringLiteral("Velto@123"));
    walk.read(QStringLiteral("log-in page"));
    roadKey(&host, Qt::Key_Return);

    // --- Choose the restaurant.
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/select-branch")); }, std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));
    QVERIFY(waitUntil([&] { return AccessibleTree(&host).find(QStringLiteral("Velto Restaurant")) != nullptr; },
                      std::chrono::seconds(15)));
    walk.read(QStringLiteral("branch list"));
    QVERIFY2(walk.tabTo(QStringLiteral("Velto Restaurant")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));

    // --- The board: Tab runs through the drawer and the content; F6 jumps between them. The add
    // button shows at once and takes the keyboard once the branch's setup data has answered.
    QVERIFY2(waitUntil([&] { return interactiveNames(AccessibleTree(&host)).contains(QStringLiteral("Add order")); },
                       std::chrono::seconds(20)),
             qPrintable(interactiveNames(AccessibleTree(&host)).join(QStringLiteral(" | "))));
    QVERIFY2(walk.tabTo(namesAddOrder, QStringLiteral("Add order")), stop().constData());
    QStringList ring;
    for (int i = 0; i < 200 && !ring.contains(focusedName()); ++i) {
      ring << focusedName();
      roadKey(&host, Qt::Key_Tab);
    }
    for (const QString& entry : {QStringLiteral("Orders"), QStringLiteral("Categories"), QStringLiteral("Products"),
                                 QStringLiteral("Velto Restaurant")}) {
      QVERIFY2(ring.contains(entry), qPrintable(ring.join(QStringLiteral(" | "))));
    }
    walk.read(QStringLiteral("order board"));
    QVERIFY2(walk.tabTo(namesAddOrder, QStringLiteral("Add order")), stop().constData());
    AppDrawer* drawer = world.shown<AppDrawer>();
    QVERIFY(drawer);
    QWidget* inContent = QApplication::focusWidget();
    // F6 goes to where the keyboard last was in the drawer; Shift+Tab walks up to "Orders" there.
    roadKey(&host, Qt::Key_F6);
    QVERIFY2(drawer->isAncestorOf(QApplication::focusWidget()), qPrintable(focusedName()));
    QVERIFY2(
        walk.tabTo([](const QString& n) { return n == QStringLiteral("Orders"); }, QStringLiteral("Orders"), 30, true),
        stop().constData());
    QVERIFY(drawer->isAncestorOf(QApplication::focusWidget()));
    savePicture(host, QStringLiteral("board_drawer_focus.png"));
    roadKey(&host, Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), inContent);

    // --- Take a dine-in order: a variant of Chicken Momo, then a table.
    QVERIFY2(walk.tabTo(QStringLiteral("Add order")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/add-order")); }));
    DesktopAddOrderScreen* screen = world.shown<DesktopAddOrderScreen>();
    QVERIFY(screen);
    QVERIFY(waitUntil(
        [&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Chicken Momo"); }); },
        std::chrono::seconds(20)));
    walk.read(QStringLiteral("add order"));
    QVERIFY2(walk.tabTo(QStringLiteral("Chicken Momo")), stop().constData());
    QWidget* product = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Chicken Momo"), product, true), stop().constData());
    savePicture(host, QStringLiteral("variant_sheet_focus.png"));
    QVERIFY2(walk.tabTo([](const QString& n) { return n.startsWith(QStringLiteral("Add one ")); },
                        QStringLiteral("a variant's plus")),
             stop().constData());
    roadKey(&host, Qt::Key_Space);
    QVERIFY2(walk.tabTo(QStringLiteral("Continue")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !roadSheet() && screen->cart().value().size() == 1; }));

    QVERIFY(waitUntil([&] { return screen->cartPanel()->form()->tableChoice() != nullptr; }));
    QVERIFY2(walk.tabToWidget(
                 [&](QWidget* w) { return w == static_cast<QWidget*>(screen->cartPanel()->form()->tableChoice()); },
                 QStringLiteral("the table choice")),
             stop().constData());
    QWidget* tableChoice = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Select table"), tableChoice, true), stop().constData());
    QVERIFY2(walk.tabToWidget(
                 [](QWidget* w) {
                   auto* row = qobject_cast<QAbstractButton*>(w);
                   return row && row->objectName() == QStringLiteral("table_row") && row->isCheckable();
                 },
                 QStringLiteral("a free table")),
             stop().constData());
    roadKey(&host, Qt::Key_Space);
    savePicture(host, QStringLiteral("table_sheet_focus.png"));
    QVERIFY2(walk.tabToWidget([](QWidget* w) { return w && w->objectName() == QStringLiteral("table_confirm"); },
                              QStringLiteral("Confirm")),
             stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !roadSheet() && screen->selectedTables().value().size() == 1; }));

    QVERIFY2(
        walk.tabToWidget([&](QWidget* w) { return w == static_cast<QWidget*>(screen->cartPanel()->createButton()); },
                         QStringLiteral("Create Order")),
        stop().constData());
    QWidget* create = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Items (1)"), create, true), stop().constData());
    QVERIFY2(walk.tabToWidget([](QWidget* w) { return w && w->objectName() == QStringLiteral("order_confirm"); },
                              QStringLiteral("Confirm")),
             stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(20)),
             qPrintable(world.snackbar()));

    // --- Open it from the board: Tab to its list, the arrows to its card, Enter.
    qint64 orderId = 0;
    for (const QJsonValue& order : backend.control("GET", QStringLiteral("/records/orders"))["records"].toArray()) {
      if (order["branchId"].toInteger() == 1) {
        orderId = std::max(orderId, order["id"].toInteger());
      }
    }
    QVERIFY(orderId > 0);
    const auto holdsOrder = [orderId](QWidget* w) {
      auto* list = qobject_cast<OrderCardList*>(w);
      if (!list) {
        return false;
      }
      for (const OrderModel& order : list->cards()->orders()) {
        if (order.id == orderId) {
          return true;
        }
      }
      return false;
    };
    QVERIFY(waitUntil(
        [&] {
          for (OrderCardList* list : world.allShown<OrderCardList>()) {
            if (holdsOrder(list)) {
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(20)));
    walk.read(QStringLiteral("order board with the order"));
    QVERIFY2(walk.tabToWidget(holdsOrder, QStringLiteral("the list of the new order")), stop().constData());
    auto* list = qobject_cast<OrderCardList*>(QApplication::focusWidget());
    const auto current = [&list] {
      const QModelIndex index = list->currentIndex();
      return index.isValid() ? list->cards()->order(index.row()).id : qint64(-1);
    };
    for (int i = 0; i < 100 && current() != orderId; ++i) {
      roadKey(&host, Qt::Key_Down);
    }
    QCOMPARE(current(), orderId);
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] {
               return world.app->router().location().contains(QStringLiteral("order")) &&
                      !world.at(QStringLiteral("/orders"));
             }),
             qPrintable(world.app->router().location()));
    QVERIFY(waitUntil([&] { return roadShows(&host, [](const QString& n) { return n.startsWith("Status: "); }); },
                      std::chrono::seconds(20)));
    walk.read(QStringLiteral("order details"));

    // --- Complete it and pay cash: the status sheet, "Save Changes", the payment dialog.
    QVERIFY2(walk.tabTo([](const QString& n) { return n.startsWith(QStringLiteral("Status: ")); },
                        QStringLiteral("the status")),
             stop().constData());
    QWidget* status = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Update Order Status"), status, true), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Completed")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !roadSheet() && focusedName() == QStringLiteral("Status: Completed"); }));
    QVERIFY2(walk.tabTo(QStringLiteral("Save Changes")), stop().constData());
    QWidget* save = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Confirm Order"), save, true), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Auto Fill Cash")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    savePicture(host, QStringLiteral("payment_dialog_focus.png"));
    QVERIFY2(walk.tabTo(QStringLiteral("Save & Pay")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    const auto serverStatus = [&backend](qint64 id) {
      for (const QJsonValue& order : backend.control("GET", QStringLiteral("/records/orders"))["records"].toArray()) {
        if (order["id"].toInteger() == id) {
          return order["status"].toString();
        }
      }
      return QString();
    };
    QVERIFY2(waitUntil([&] { return !roadSheet() && serverStatus(orderId) == QStringLiteral("completed"); },
                       std::chrono::seconds(20)),
             qPrintable(world.snackbar()));
    QVERIFY(
        waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Checkout"); }); },
                  std::chrono::seconds(20)));
    walk.read(QStringLiteral("completed order"));

    // --- POS mode from the drawer's switch: the terminal is registered as the branch's billing
    // device on the way (the device set-up page), then the owner's password.
    QVERIFY2(walk.tabTo(QStringLiteral("Back")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")) && roadShows(&host, namesAddOrder); },
                       std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));
    // Back on the board the keyboard is on the board (the table's card that opened the order left
    // with the order's completion), not in the drawer.
    OrderDashboardScreen* board = world.shown<OrderDashboardScreen>();
    QVERIFY2(board && board->isAncestorOf(QApplication::focusWidget()),
             qPrintable(QStringLiteral("back on the board the keyboard is on ") + focusedName()));
    roadKey(&host, Qt::Key_F6);
    drawer = world.shown<AppDrawer>();
    QVERIFY2(drawer && drawer->isAncestorOf(QApplication::focusWidget()), qPrintable(focusedName()));
    QVERIFY2(walk.tabTo(QStringLiteral("POS Mode")), stop().constData());
    QWidget* posSwitch = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Space);
    QVERIFY2(walk.sheet(QStringLiteral("POS Device Required"), posSwitch, false), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Set Up Now"), 10), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/device-gate")); }, std::chrono::seconds(15)),
             qPrintable(world.app->router().location()));
    QVERIFY(
        waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Device Name"); }); },
                  std::chrono::seconds(15)));
    walk.read(QStringLiteral("device set-up"));
    // A pushed page with a way back.
    QVERIFY(roadShows(&host, [](const QString& n) { return n == QStringLiteral("Back"); }));
    QVERIFY2(walk.tabTo(QStringLiteral("Device Name")), stop().constData());
    roadType(&host, QStringLiteral("Front Counter"));
    QVERIFY2(walk.tabTo(QStringLiteral("Register Device"), 10), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(
        waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Make Active"); }); },
                  std::chrono::seconds(15)),
        qPrintable(world.snackbar()));
    walk.read(QStringLiteral("device registered"));
    QVERIFY2(walk.tabTo(QStringLiteral("Make Active"), 20), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Done"); }); },
                       std::chrono::seconds(15)),
             qPrintable(world.snackbar()));
    walk.read(QStringLiteral("device activated"));
    QVERIFY2(walk.tabTo(QStringLiteral("Done"), 20), stop().constData());
    roadKey(&host, Qt::Key_Return);
    // Back from the set-up, the owner's password is asked for at once. Closed, the switch (the
    // drawer built again) asks for it straight away now; Escape gives the keyboard back to it.
    QVERIFY2(walk.sheet(AdminVerifyPasswordDialog::kTitle, nullptr, false), stop().constData());
    roadKey(&host, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !roadSheet(); }));
    QVERIFY2(walk.tabTo(QStringLiteral("POS Mode")), stop().constData());
    posSwitch = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Space);
    QVERIFY2(walk.sheet(AdminVerifyPasswordDialog::kTitle, posSwitch, true), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Admin Password"), 10), stop().constData());
    roadType(&host, kRoadPassword);
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/pos-staff-login")); }, std::chrono::seconds(15)),
             qPrintable(world.app->router().location()));

    // --- The cashier takes the terminal.
    const auto staffLogIn = [&](const QString& email) {
      PosStaffLoginScreen* lock = nullptr;
      if (!waitUntil([&] { return (lock = world.shown<PosStaffLoginScreen>()) && lock->showsForm(); },
                     std::chrono::seconds(15))) {
        walk.fail(QStringLiteral("the staff log-in form never showed"));
        return false;
      }
      walk.read(QStringLiteral("staff log-in"));
      if (!walk.tabToWidget([lock](QWidget* w) { return w == lock->staffField()->lineEdit(); },
                            QStringLiteral("the staff field"))) {
        return false;
      }
      roadType(&host, email);
      roadKey(&host, Qt::Key_Tab);
      roadType(&host, kRoadPassword);
      roadKey(&host, Qt::Key_Return);
      if (!waitUntil([&] { return world.at(QStringLiteral("/orders")) && roadShows(&host, namesAddOrder); },
                     std::chrono::seconds(20))) {
        walk.fail(QStringLiteral("%1 did not reach the board: %2 %3")
                      .arg(email, world.app->router().location(), world.snackbar()));
        return false;
      }
      return true;
    };
    QVERIFY2(staffLogIn(QStringLiteral("cashier@velto.test")), stop().constData());

    // --- Check out the paid order: its details, "Checkout", "Finalize & Issue Bill".
    QVERIFY(waitUntil(
        [&] {
          for (OrderCardList* shownList : world.allShown<OrderCardList>()) {
            if (holdsOrder(shownList)) {
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(20)));
    QVERIFY2(walk.tabToWidget(holdsOrder, QStringLiteral("the list of the paid order")), stop().constData());
    list = qobject_cast<OrderCardList*>(QApplication::focusWidget());
    for (int i = 0; i < 100 && current() != orderId; ++i) {
      roadKey(&host, Qt::Key_Down);
    }
    QCOMPARE(current(), orderId);
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(
        waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Checkout"); }); },
                  std::chrono::seconds(20)),
        qPrintable(world.app->router().location()));
    QVERIFY2(walk.tabTo(QStringLiteral("Checkout")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    CheckoutSettlementScreen* settlement = nullptr;
    QVERIFY2(waitUntil([&] { return (settlement = world.shown<CheckoutSettlementScreen>()) != nullptr; },
                       std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));
    QVERIFY2(waitUntil([&] { return settlement->isAncestorOf(QApplication::focusWidget()); }),
             qPrintable(QStringLiteral("checkout: the keyboard is on ") + focusedName()));
    walk.read(QStringLiteral("checkout"));
    savePicture(host, QStringLiteral("checkout_focus.png"));
    QVERIFY2(walk.tabTo(CheckoutSettlementScreen::kFinalize), stop().constData());
    roadKey(&host, Qt::Key_Return);

    // --- The bill preview prints to a network printer added on the way, by its address.
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/customer-bill-preview")); }, std::chrono::seconds(20)),
             qPrintable(world.snackbar()));
    CustomerBillPreviewScreen* preview = nullptr;
    QVERIFY(waitUntil([&] { return (preview = world.shown<CustomerBillPreviewScreen>()) != nullptr; }));
    QVERIFY2(waitUntil([&] { return preview->isAncestorOf(QApplication::focusWidget()); }),
             qPrintable(QStringLiteral("bill preview: the keyboard is on ") + focusedName()));
    walk.read(QStringLiteral("bill preview"));
    QVERIFY2(walk.tabTo(QStringLiteral("Print Bill")), stop().constData());
    QWidget* print = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(SavedPrintersDialog::kTitle, print, true), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Add"), 20), stop().constData());
    roadKey(&host, Qt::Key_Return);
    PrinterScannerScreen* scanner = nullptr;
    QVERIFY(waitUntil([&] { return (scanner = world.shownAnywhere<PrinterScannerScreen>()) != nullptr; }));
    QVERIFY2(waitUntil([&] { return scanner->isAncestorOf(QApplication::focusWidget()); }),
             qPrintable(QStringLiteral("Add Printer: the keyboard is on ") + focusedName()));
    walk.read(PrinterScannerScreen::kTitle);
    QVERIFY2(walk.tabTo(QStringLiteral("Network"), 40), stop().constData());
    roadKey(&host, Qt::Key_Space);
    QVERIFY2(
        walk.tabToWidget([scanner](QWidget* w) { return w == scanner->ipField(); }, QStringLiteral("IP Address"), 40),
        stop().constData());
    RoadPrinter printer;
    QVERIFY(printer.listening());
    roadType(&host, QStringLiteral("127.0.0.1"));
    roadKey(&host, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), scanner->portField());
    roadKey(&host, Qt::Key_A, Qt::ControlModifier);
    roadType(&host, QString::number(printer.port()));
    walk.read(QStringLiteral("Add Printer, network"));
    savePicture(host, QStringLiteral("add_printer_focus.png"));
    QVERIFY2(walk.tabTo(QStringLiteral("Connect"), 10), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return !world.shownAnywhere<PrinterScannerScreen>(); }, std::chrono::seconds(15)),
             qPrintable(world.snackbar()));
    QVERIFY2(walk.tabToWidget([](QWidget* w) { return qobject_cast<PrinterCard*>(w) != nullptr; },
                              QStringLiteral("the saved printer"), 20),
             stop().constData());
    walk.read(QStringLiteral("Select Printer with the printer"));
    savePicture(host, QStringLiteral("select_printer_focus.png"));
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(
        waitUntil([&] { return world.snackbar() == CustomerBillPreviewScreen::kPrinted; }, std::chrono::seconds(20)),
        qPrintable(world.snackbar()));
    QVERIFY(waitUntil([&] { return printer.received().size() > 0; }));
    QVERIFY2(waitUntil([&] { return preview->isAncestorOf(QApplication::focusWidget()); }),
             qPrintable(QStringLiteral("after the print the keyboard is on ") + focusedName()));
    // The cashier may not print a copy: "Print Bill" gives way to the line that says so, and the
    // keyboard is there (not thrown back to the top of the page).
    QVERIFY(waitUntil(
        [&] { return !roadShows(&host, [](const QString& n) { return n == QStringLiteral("Print Bill"); }); }));
    QCOMPARE(focusedName(), CustomerBillPreviewScreen::kReprintNotAllowed);
    walk.read(QStringLiteral("bill preview after the print"));
    savePicture(host, QStringLiteral("bill_preview_focus.png"));

    // --- Back to the details (the bill is printed there now) and to the board.
    QVERIFY2(walk.tabTo(QStringLiteral("Back")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(
        waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Print Bill"); }); },
                  std::chrono::seconds(20)),
        qPrintable(world.app->router().location()));
    QVERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->isVisible(),
             qPrintable(QStringLiteral("back on the details the keyboard is on ") + focusedName()));
    walk.read(QStringLiteral("billed order"));
    QVERIFY2(walk.tabTo(QStringLiteral("Back")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")) && roadShows(&host, namesAddOrder); },
                       std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));

    // --- The profile's log-out: POS staff log out, the whole account signs out.
    const auto logOutFromProfile = [&](const QString& action) {
      if (!walk.tabTo(AppBarActions::kProfileName)) {
        return false;
      }
      QWidget* avatar = QApplication::focusWidget();
      roadKey(&host, Qt::Key_Return);
      if (!walk.sheet(ProfileScreen::kTitle, avatar, true) ||
          !waitUntil([&] { return roadShows(&host, [&action](const QString& n) { return n == action; }); })) {
        walk.fail(action + QStringLiteral(": the profile did not show it"));
        return false;
      }
      if (!walk.tabTo(action, 40)) {
        return false;
      }
      QWidget* logOut = QApplication::focusWidget();
      roadKey(&host, Qt::Key_Return);
      if (!walk.sheet(action, logOut, true)) {
        return false;
      }
      return walk.tabTo(ProfileScreen::kLogOut, 10);
    };

    // --- Switch POS staff: the cashier logs out, the waiter takes over.
    QVERIFY2(logOutFromProfile(ProfileScreen::kPosLogOut), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/pos-staff-login")); }, std::chrono::seconds(15)),
             qPrintable(world.app->router().location()));
    QVERIFY2(staffLogIn(QStringLiteral("waiter@velto.test")), stop().constData());

    // --- Sign out: the waiter logs out, the owner leaves POS mode and signs out.
    QVERIFY2(logOutFromProfile(ProfileScreen::kPosLogOut), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/pos-staff-login")); }, std::chrono::seconds(15)),
             qPrintable(world.app->router().location()));
    QVERIFY(
        waitUntil([&] { return roadShows(&host, [](const QString& n) { return n == PosStaffLoginScreen::kExit; }); },
                  std::chrono::seconds(15)));
    QVERIFY2(walk.tabTo(PosStaffLoginScreen::kExit), stop().constData());
    QWidget* exit = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(AdminExitPOSDialog::kTitle, exit, true), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Admin Password"), 10), stop().constData());
    roadType(&host, kRoadPassword);
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")) && roadShows(&host, namesAddOrder); },
                       std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));
    QVERIFY2(logOutFromProfile(ProfileScreen::kLogOut), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/login")); }, std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));

    QVERIFY2(walk.faults().isEmpty(), stop().constData());
  }

  // The screens off the main road by keyboard alone, read as a screen reader reads them: the
  // printers and their "Add Printer" page, the branch details' menu and the branch form, and the
  // catalogue's menus (a category's, a product's).
  void screensByKeyboardAlone() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    // One bill issued today, so that the activity log has a row and offers its export.
    const QString fiscalYear = TimeHelper::getCurrentNepaliFiscalYear();
    const QString issued = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs);
    backend.control("POST", QStringLiteral("/bills"),
                    QJsonObject{{"invoiceNumber", QStringLiteral("R-%1-00001").arg(fiscalYear)},
                                {"orderId", 80001},
                                {"branchId", 1},
                                {"billType", "vat"},
                                {"category", "abbreviated"},
                                {"subtotal", 1000},
                                {"taxableAmount", 1000},
                                {"vatRate", 13},
                                {"vatAmount", 130},
                                {"grandTotal", 1130},
                                {"fiscalYear", fiscalYear},
                                {"invoiceDateBs", "2082-08-01"},
                                {"invoiceDateAd", QDate::currentDate().toString(Qt::ISODate)},
                                {"sellerPan", "600000001"},
                                {"sellerName", "Velto Restaurant"},
                                {"sellerAddress", "Kathmandu"},
                                {"issuedByName", "Asha Owner"},
                                {"isOriginalPrinted", false},
                                {"createdAt", issued},
                                {"updatedAt", issued}});
    AppWorld world(AppWorld::Options{.remoteSettings = true, .savedBranch = 1, .promotionShown = true});
    world.remoteConfig.applySettingsText(QStringLiteral(
        R"({"enableBillingFeature": true, "enablePrinting": true,
            "inventory": {"isEnabled": true, "showStockFilterTabs": true}})"));
    QVERIFY(world.start());
    QWidget& host = *world.host;
    activate(host);
    RoadWalk walk(&host);
    const auto stop = [&] { return walk.faults().join(QLatin1Char('\n')).toLocal8Bit(); };
    const auto atBoard = [&] { return world.at(QStringLiteral("/orders")) && roadShows(&host, namesAddOrder); };
    QVERIFY2(waitUntil(atBoard, std::chrono::seconds(20)), qPrintable(world.app->router().location()));
    const auto toDrawer = [&](const QString& entry) {
      roadKey(&host, Qt::Key_F6);
      AppDrawer* drawer = world.shown<AppDrawer>();
      if (!drawer || !drawer->isAncestorOf(QApplication::focusWidget())) {
        roadKey(&host, Qt::Key_F6);
      }
      return walk.tabTo([&entry](const QString& n) { return n == entry || n.startsWith(entry + QStringLiteral(", ")); },
                        entry);
    };

    // --- Bill history from the drawer's finance section.
    QVERIFY2(toDrawer(AppDrawer::kFinanceSection), stop().constData());
    if (!world.shown<AppDrawer>()->isSectionExpanded(AppDrawer::kFinanceSection)) {
      roadKey(&host, Qt::Key_Return);
    }
    QVERIFY2(walk.tabTo(QStringLiteral("Bill History"), 10), stop().constData());
    roadKey(&host, Qt::Key_Return);
    BillHistoryScreen* history = nullptr;
    QVERIFY(waitUntil([&] { return (history = world.shown<BillHistoryScreen>()) != nullptr; }));
    QVERIFY(waitUntil(
        [&] {
          return history->body() == BillHistoryScreen::Body::Empty || history->body() == BillHistoryScreen::Body::Rows;
        },
        std::chrono::seconds(15)));
    walk.read(BillHistoryScreen::kTitle);
    // (A combo box is read by its value; its label names it through the buddy relation.)
    QVERIFY2(walk.tabToWidget([&](QWidget* w) { return w == static_cast<QWidget*>(history->statusPicker()); },
                              QStringLiteral("Status")),
             stop().constData());
    roadKey(&host, Qt::Key_Down);
    QVERIFY2(walk.tabTo([](const QString& n) { return n.startsWith(QStringLiteral("Date range: ")); },
                        QStringLiteral("the date range"), 40, true),
             stop().constData());
    QWidget* dates = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Select Range"), dates, true), stop().constData());
    roadKey(&host, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !roadSheet(); }));

    // --- "Manage Printers" from the drawer, and its "Add Printer" page.
    QVERIFY2(toDrawer(QStringLiteral("Manage Printers")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    PrintersScreen* printers = nullptr;
    QVERIFY(waitUntil([&] { return (printers = world.shown<PrintersScreen>()) != nullptr; }));
    QVERIFY(waitUntil([&] { return !printers->view()->isLoading(); }));
    walk.read(PrintersScreen::kTitle);
    QVERIFY2(walk.tabTo(QStringLiteral("Add Printer")), stop().constData());
    QWidget* add = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(PrinterScannerScreen::kTitle, add, true), stop().constData());
    // The scan of the installed printers finds none here, and says no more than that.
    settle(&host);
    const auto scanError = [](const QString& n) { return n.startsWith(QStringLiteral("Scan error")); };
    QVERIFY2(!roadShows(&host, scanError), qPrintable(interactiveNames(AccessibleTree(&host)).join(" | ")));
    roadKey(&host, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !roadSheet(); }));

    // --- The branch card in the drawer: the details, their menu, the form.
    QVERIFY2(toDrawer(QStringLiteral("Velto Restaurant, Restaurant")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/branch-details")); }));
    QVERIFY(waitUntil(
        [&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("More actions"); }); },
        std::chrono::seconds(15)));
    walk.read(QStringLiteral("branch details"));
    QVERIFY2(walk.tabTo(QStringLiteral("More actions")), stop().constData());
    walk.menu(QStringLiteral("Branch actions"), {QStringLiteral("Edit Branch"), QStringLiteral("Delete Branch")});
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return roadSheet() == nullptr && QApplication::activePopupWidget() == nullptr; }));
    QVERIFY2(walk.tabTo(QStringLiteral("Edit Branch"), 5), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/create-branch")); }),
             qPrintable(world.app->router().location()));
    QVERIFY(waitUntil(
        [&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Branch Name"); }); }));
    walk.read(QStringLiteral("branch form"));
    QStringList ring;
    for (int i = 0; i < 80 && !ring.contains(focusedName()); ++i) {
      ring << focusedName();
      roadKey(&host, Qt::Key_Tab);
    }
    for (const QString& field :
         {QStringLiteral("Branch Name"), QStringLiteral("Country"), QStringLiteral("Currency"),
          QStringLiteral("Address"), QStringLiteral("Phone Number"), QStringLiteral("Description (Optional)")}) {
      if (!ring.contains(field)) {
        walk.fail(QStringLiteral("branch form: Tab never reaches %1: %2").arg(field, ring.join(QStringLiteral(" | "))));
      }
    }
    savePicture(host, QStringLiteral("branch_form_focus.png"));
    QVERIFY2(walk.tabTo(QStringLiteral("Back")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/branch-details")); }));
    QVERIFY2(walk.tabTo(QStringLiteral("Back")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/printers")); }),
             qPrintable(world.app->router().location()));

    // --- A category's menu.
    QVERIFY2(toDrawer(QStringLiteral("Categories")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil(
        [&] { return roadShows(&host, [](const QString& n) { return n.startsWith(QStringLiteral("Momo, ")); }); },
        std::chrono::seconds(15)));
    walk.read(QStringLiteral("categories"));
    QVERIFY2(
        walk.tabTo([](const QString& n) { return n.startsWith(QStringLiteral("Momo, ")); }, QStringLiteral("Momo")),
        stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/category-details")); }));
    QVERIFY(waitUntil(
        [&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Category actions"); }); }));
    walk.read(QStringLiteral("category details"));
    QVERIFY2(walk.tabTo(QStringLiteral("Category actions")), stop().constData());
    walk.menu(QStringLiteral("Category actions"), {QStringLiteral("Edit"), QStringLiteral("Delete")},
              QStringLiteral("category_menu_focus.png"));

    // --- A product's menu.
    QVERIFY2(toDrawer(QStringLiteral("Products")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil(
        [&] { return roadShows(&host, [](const QString& n) { return n.startsWith(QStringLiteral("Actions for ")); }); },
        std::chrono::seconds(15)));
    walk.read(QStringLiteral("products"));
    QVERIFY2(walk.tabTo([](const QString& n) { return n.startsWith(QStringLiteral("Actions for ")); },
                        QStringLiteral("a product's menu")),
             stop().constData());
    QWidget* productMenu = QApplication::focusWidget();
    QStringList entries;
    if (auto* button = qobject_cast<ActionMenuButton*>(productMenu)) {
      for (const ActionMenuButton::Entry& entry : button->entries()) {
        entries << entry.text;
      }
    }
    QVERIFY(!entries.isEmpty());
    walk.menu(productMenu->accessibleName(), entries);

    // --- Finance: the date sheet of the invoice register, the return register, the credit note form.
    QVERIFY2(toDrawer(QStringLiteral("Finance & Reports")), stop().constData());
    if (!roadShows(&host, [](const QString& n) { return n == QStringLiteral("Finance"); })) {
      roadKey(&host, Qt::Key_Return);  // the section opens
    }
    QVERIFY2(walk.tabTo(QStringLiteral("Finance"), 12), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/finance")); }));
    QVERIFY(waitUntil(
        [&] { return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Select Date"); }); }));
    walk.read(QStringLiteral("finance"));
    QVERIFY2(walk.tabTo(QStringLiteral("Select Date")), stop().constData());
    QWidget* dateField = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Select Range"), dateField, true), stop().constData());
    roadKey(&host, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !roadSheet(); }));
    QVERIFY2(walk.tabTo(QStringLiteral("Sales Invoice")), stop().constData());
    roadKey(&host, Qt::Key_Right);
    QVERIFY2(walk.tabTo(QStringLiteral("Create Return")), stop().constData());
    walk.read(QStringLiteral("sales returns"));
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/create-sales-return")); }));
    walk.read(QStringLiteral("create sales return"));
    QVERIFY2(walk.tabTo(QStringLiteral("Generate Credit Note")), stop().constData());
    QVERIFY2(walk.tabTo(QStringLiteral("Back")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/finance")); }));

    // --- The table of screens: each read, Tabbed round, its sheets opened and closed. The activity
    // log answers late, as on a slow line: its Export shows at once but is offered only once the log
    // is in, and the walk must wait for that rather than Tab round a screen still loading.
    backend.addFault(QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetBranchActivityLog")},
                                 {QStringLiteral("delayMs"), 1500}});
    for (const WalkedScreen& screen : walkedScreens()) {
      if (screen.where == QStringLiteral("notifications")) {
        // The notifications are in: the board and then the screen read them again, the screen
        // showing them meanwhile, and the answers, late here, build every card anew.
        backend.addFault(QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetNotificationsByBranch")},
                                     {QStringLiteral("delayMs"), 5000},
                                     {QStringLiteral("failNext"), 2}});
      }
      walkScreen(walk, world, screen);
    }

    // --- The members from the drawer's "Management": a member's menu, a filter sheet, the invite page
    // and its role sheet.
    QVERIFY2(toDrawer(AppDrawer::kManagementSection), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.tabTo(QStringLiteral("Members")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil(
        [&] {
          return roadShows(&host, [](const QString& n) { return n == QStringLiteral("Actions for Demo Waiter"); });
        },
        std::chrono::seconds(15)));
    walk.read(QStringLiteral("members"));
    QVERIFY2(walk.tabTo([](const QString& n) { return n.startsWith(QStringLiteral("Status filter: ")); },
                        QStringLiteral("the status filter")),
             stop().constData());
    QWidget* statusFilter = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Filter by Status"), statusFilter, true), stop().constData());
    roadKey(&host, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !roadSheet(); }));
    // Each row's menu says whose it is.
    QVERIFY2(walk.tabTo(QStringLiteral("Actions for Demo Waiter")), stop().constData());
    walk.menu(QStringLiteral("Actions for Demo Waiter"),
              {QStringLiteral("Change Role"), QStringLiteral("Archive Member")});
    QVERIFY2(walk.tabTo(QStringLiteral("Invite Member")), stop().constData());
    roadKey(&host, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/invite-member")); }));
    walk.read(QStringLiteral("invite member"));
    QVERIFY2(walk.tabTo(QStringLiteral("Assign Role: Select Role")), stop().constData());
    QWidget* rolePicker = QApplication::focusWidget();
    roadKey(&host, Qt::Key_Return);
    QVERIFY2(walk.sheet(QStringLiteral("Member Role"), rolePicker, true), stop().constData());
    roadKey(&host, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !roadSheet(); }));

    for (const QString& fault : walk.faults()) {  // the whole list: a failure message is cut short
      qWarning("%s", qPrintable(fault));
    }
    QVERIFY2(walk.faults().isEmpty(), stop().constData());
  }
};

VELTO_TEST_CLASS(MainRoadTest);
#include "main_road_test.moc"
