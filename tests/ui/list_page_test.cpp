// The kit's page frame: the list page's views, the rows it replaces, Retry and F5, the floating
// action kept in the lower right corner, its binding to a state holder, and the title bar.
#include "widgets/list_page.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/primary_button.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHBoxLayout>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <variant>

using namespace velto;

namespace {

// A row as list screens make them: a focusable card read by its name, with an actions button.
// `buttons` names every actions button (by default after its row).
QWidget* listPageRow(const QString& name, QWidget* parent, const QString& buttons = {}) {
  auto* row = new QWidget(parent);
  row->setFocusPolicy(Qt::StrongFocus);
  row->setAccessibleName(name);
  auto* layout = new QVBoxLayout(row);
  auto* actions = new QPushButton(buttons.isEmpty() ? name + QStringLiteral(" actions") : buttons, row);
  actions->setAccessibleName(actions->text());
  layout->addWidget(actions);
  return row;
}

QList<QWidget*> listPageRows(const QStringList& names, QWidget* parent, const QString& buttons = {}) {
  QList<QWidget*> rows;
  for (const QString& name : names) {
    rows << listPageRow(name, parent, buttons);
  }
  return rows;
}

// The least a state holder gives the page: its state and a signal when it changes.
class FakeHolder : public QObject {
  Q_OBJECT
 public:
  using State = std::variant<std::monostate, QString, QStringList>;  // loading, failure, rows
  const State& state() const { return m_state; }
  void emit(State state) {
    m_state = std::move(state);
    Q_EMIT stateChanged();
  }

 Q_SIGNALS:
  void stateChanged();

 private:
  State m_state;
};

}  // namespace

class ListPageTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void showsItsViews() {
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* search = new QLineEdit(&screen);
    column->addWidget(search);
    auto* page = new ListPage(QStringLiteral("things"), &screen);
    column->addWidget(page);
    auto* none = new QLabel(QStringLiteral("No things"));
    page->setEmptyContent(none);
    screen.resize(400, 600);
    screen.show();
    QCOMPARE(page->view(), ListPage::View::Blank);

    page->showLoading();
    QCOMPARE(page->view(), ListPage::View::Loading);

    // Rows replace the ones before; the old ones go.
    QPointer<QLabel> first = new QLabel(QStringLiteral("a"), page->rowParent());
    page->showRows({first, new QLabel(QStringLiteral("b"), page->rowParent())});
    QCOMPARE(page->view(), ListPage::View::List);
    QCOMPARE(page->rows().size(), 2);
    auto* only = new QLabel(QStringLiteral("c"), page->rowParent());
    page->showRows({only});
    QCOMPARE(page->rows(), QList<QWidget*>{only});
    QTRY_VERIFY(first.isNull());
    QVERIFY(only->isVisible());

    page->showRows({});
    QCOMPARE(page->view(), ListPage::View::Empty);
    QVERIFY(none->isVisible());
    QVERIFY(page->rows().isEmpty());

    // The failure's text is read only while it shows; Retry asks again.
    QSignalSpy retries(page, &ListPage::retryRequested);
    page->showFailure(QStringLiteral("Error: the server is away"));
    QCOMPARE(page->view(), ListPage::View::Failure);
    QCOMPARE(page->failureText(), QStringLiteral("Error: the server is away"));
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("things_error"))->text(), page->failureText());
    page->retryButton()->click();
    QCOMPARE(retries.size(), 1);
    // A message longer than a line wraps over the page's width and shows whole.
    page->showFailure(QStringLiteral("Unable to load the things of this branch. Please try again."));
    auto* message = page->findChild<QLabel*>(QStringLiteral("things_error"));
    QTRY_VERIFY(message->isVisible());
    QApplication::processEvents();
    QVERIFY(message->width() > 300);
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    page->showBlank();
    QCOMPARE(page->failureText(), QString());

    // F5 anywhere in the screen, the search field too, asks for a refresh.
    QSignalSpy refreshes(page, &ListPage::refreshRequested);
    screen.activateWindow();
    search->setFocus();
    QTest::keyClick(search, Qt::Key_F5);
    QCOMPARE(refreshes.size(), 1);
  }

  // Rows drawn again (fresh data after the held list) keep the keyboard where it was: on the same
  // row or control by name, else on the row now at its place; a keyboard outside the list stays.
  void keepsTheKeyboardAcrossARedraw_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("expected");
    const QStringList three{"Chicken", "Rice", "Tea"};
    QTest::newRow("same rows, on a row") << three << "Rice" << three << "Rice";
    QTest::newRow("same rows, on a row's button") << three << "Rice actions" << three << "Rice actions";
    QTest::newRow("row moved") << three << "Tea" << QStringList{"Tea", "Chicken", "Rice"} << "Tea";
    QTest::newRow("row gone: the one at its place") << three << "Rice" << QStringList{"Chicken", "Tea"} << "Tea";
    QTest::newRow("last row gone: the new last")
        << three << "Tea actions" << QStringList{"Chicken"} << "Chicken actions";
    QTest::newRow("keyboard outside the list") << three << "search" << three << "search";
    // Every row's button is named "Actions": the one on the same row.
    QTest::newRow("shared button names") << three << "Rice/Actions" << QStringList{"Tea", "Chicken", "Rice"}
                                         << "Rice/Actions";
  }
  void keepsTheKeyboardAcrossARedraw() {
    QFETCH(QStringList, before);
    QFETCH(QString, focused);
    QFETCH(QStringList, after);
    QFETCH(QString, expected);
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* search = new QLineEdit(&screen);
    search->setAccessibleName(QStringLiteral("search"));
    column->addWidget(search);
    auto* page = new ListPage(QStringLiteral("things"), &screen);
    column->addWidget(page);
    auto* trailing = new QPushButton(QStringLiteral("after the list"), &screen);
    column->addWidget(trailing);
    screen.resize(400, 600);
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    // "Row/Button" names a button on a row, the buttons of every row then sharing its name.
    const QString shared = focused.contains(u'/') ? focused.section(u'/', 1) : QString();
    // Where a widget is: its name, after its row's name and a slash when the name is shared.
    const auto placeOf = [&shared](QWidget* widget) {
      const QString name = widget->accessibleName();
      return !shared.isEmpty() && name == shared ? widget->parentWidget()->accessibleName() + u'/' + name : name;
    };
    page->showRows(listPageRows(before, page->rowParent(), shared));
    QApplication::processEvents();
    QWidget* start = search;
    for (QWidget* widget : screen.findChildren<QWidget*>()) {
      if (placeOf(widget) == focused) {
        start = widget;
      }
    }
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);

    page->showRows(listPageRows(after, page->rowParent(), shared));
    QWidget* now = QApplication::focusWidget();
    QVERIFY(now);
    QCOMPARE(placeOf(now), expected);
    QVERIFY(now == search || page->rows().contains(now) || page->rows().contains(now->parentWidget()));
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), now);  // the old rows' going does not move it
    QVERIFY(now->isVisible());
  }

  // The view changes while the keyboard is in what it hides (Retry pressed, the rows or a notice
  // replaced): the keyboard goes to the first control of what shows, else to the page itself, read
  // as what it shows. It never leaves for another part of the window, not even for a moment, is
  // never on something a screen reader reads as nothing (the blank view between a list's spinner and
  // its rows says nothing: the page keeps the keyboard as it was named), and is never left on a
  // hidden control. A keyboard elsewhere stays where it is.
  void movesTheKeyboardWithTheView_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    // Steps: "failure", "loading", "blank", "none" and "notice" (the empty view with that notice,
    // chosen first), "rows", "plain" (rows that only show words), "mixed" (words, then a row with
    // controls). Expected: a control's name, or "page: " and what the page is read as.
    QTest::newRow("retry, then nothing found")
        << "Try Again" << QStringList{"loading", "none"} << "page: No things found for these days.";
    QTest::newRow("retry, still loading") << "Try Again" << QStringList{"loading"} << "page: Loading things";
    QTest::newRow("retry, then a notice with a control") << "Try Again" << QStringList{"loading", "notice"} << "Set up";
    QTest::newRow("retry, failed again") << "Try Again" << QStringList{"loading", "failure"} << "Try Again";
    QTest::newRow("retry, then rows") << "Try Again" << QStringList{"loading", "rows"} << "Tea";
    QTest::newRow("a row, read again through a blank moment")
        << "Tea" << QStringList{"loading", "blank", "rows"} << "Tea";
    QTest::newRow("retry, a blank moment") << "Try Again" << QStringList{"loading", "blank"} << "page: Loading things";
    QTest::newRow("a notice's control, then nothing found")
        << "Set up" << QStringList{"loading", "none"} << "page: No things found for these days.";
    QTest::newRow("a notice's control, the other notice chosen")
        << "Set up" << QStringList{"none"} << "page: No things found for these days.";
    QTest::newRow("the last row gone") << "Tea" << QStringList{"none"} << "page: No things found for these days.";
    QTest::newRow("a notice without controls, a failure after")
        << "Set up" << QStringList{"none", "failure"} << "Try Again";
    QTest::newRow("a row, read again into rows without controls")
        << "Tea" << QStringList{"loading", "plain"} << "page: Milk. Bread";
    QTest::newRow("a row, replaced by rows without controls") << "Tea" << QStringList{"plain"} << "page: Milk. Bread";
    QTest::newRow("a row, replaced by rows where another row has a control")
        << "Tea" << QStringList{"mixed"} << "Bread";
    QTest::newRow("keyboard outside the page") << "search" << QStringList{"loading", "none", "failure"} << "search";
  }
  void movesTheKeyboardWithTheView() {
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* drawer = new QPushButton(QStringLiteral("drawer"), &screen);  // what comes before the page
    column->addWidget(drawer);
    auto* search = new QLineEdit(&screen);
    search->setAccessibleName(QStringLiteral("search"));
    column->addWidget(search);
    auto* page = new ListPage(QStringLiteral("things"), &screen);
    column->addWidget(page);
    auto* trailing = new QPushButton(QStringLiteral("after the page"), &screen);
    column->addWidget(trailing);
    page->setRetryText(QStringLiteral("Try Again"));
    page->setLoadingName(QStringLiteral("Loading things"));
    // Two empty notices, as a screen with several has them: words only, and words with a control.
    auto* none = new QLabel(QStringLiteral("No things found for these days."));
    page->setEmptyContent(none);
    auto* notice = new QWidget();
    auto* noticeColumn = new QVBoxLayout(notice);
    noticeColumn->addWidget(new QLabel(QStringLiteral("Set up first"), notice));
    noticeColumn->addWidget(new QPushButton(QStringLiteral("Set up"), notice));
    page->setEmptyContent(notice);
    screen.resize(400, 600);
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));

    const auto runStep = [&](const QString& step) {
      if (step == QLatin1String("failure")) {
        page->showFailure(QStringLiteral("The server is away"));
      } else if (step == QLatin1String("loading")) {
        page->showLoading();
      } else if (step == QLatin1String("blank")) {
        page->showBlank();
      } else if (step == QLatin1String("none") || step == QLatin1String("notice")) {
        page->showEmpty(step == QLatin1String("none") ? static_cast<QWidget*>(none) : notice);
        page->showRows({});
      } else if (step == QLatin1String("rows")) {
        page->showRows(listPageRows({"Tea", "Rice"}, page->rowParent()));
      } else if (step == QLatin1String("plain")) {
        page->showRows({new QLabel(QStringLiteral("Milk"), page->rowParent()),
                        new QLabel(QStringLiteral("Bread"), page->rowParent())});
      } else if (step == QLatin1String("mixed")) {
        page->showRows({new QLabel(QStringLiteral("Milk"), page->rowParent()),
                        listPageRow(QStringLiteral("Bread"), page->rowParent())});
      }
    };
    // Where the keyboard is before the steps: on the failure's Retry, on the notice's control, on
    // a row, or outside the page.
    if (start == QLatin1String("Try Again")) {
      runStep(QStringLiteral("failure"));
    } else if (start == QLatin1String("Set up")) {
      runStep(QStringLiteral("notice"));
    } else if (start == QLatin1String("Tea")) {
      runStep(QStringLiteral("rows"));
    } else {
      runStep(QStringLiteral("failure"));
    }
    QApplication::processEvents();
    QWidget* first = nullptr;
    for (QWidget* widget : screen.findChildren<QWidget*>()) {
      const QString name = widget->accessibleName().isEmpty() && qobject_cast<QAbstractButton*>(widget)
                               ? static_cast<QAbstractButton*>(widget)->text()
                               : widget->accessibleName();
      if (name == start && widget->isVisible()) {
        first = widget;
      }
    }
    QVERIFY2(first, qPrintable(start));
    first->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), first);

    // Where a widget with the keyboard is: a control's name, or "page: " and what the page is read as.
    const auto placeOf = [page](QWidget* widget) {
      if (widget == page) {
        return QStringLiteral("page: ") + page->accessibleName();
      }
      auto* button = qobject_cast<QAbstractButton*>(widget);
      return button && widget->accessibleName().isEmpty() ? button->text() : widget->accessibleName();
    };
    // The widgets outside the page that the keyboard passes on the way, and those it reaches without
    // a name.
    QStringList strays;
    QStringList nameless;
    const QMetaObject::Connection watch =
        connect(qApp, &QApplication::focusChanged, &screen, [&](QWidget*, QWidget* now) {
          if (now && now != search && now != page && !page->isAncestorOf(now)) {
            strays << placeOf(now);
          }
          if (now && (placeOf(now).isEmpty() || placeOf(now) == QLatin1String("page: "))) {
            nameless << QString::fromLatin1(now->metaObject()->className());
          }
        });
    for (const QString& step : steps) {
      runStep(step);
    }
    QApplication::processEvents();
    disconnect(watch);

    QWidget* now = QApplication::focusWidget();
    QVERIFY(now);
    QVERIFY2(now->isVisible(), qPrintable(placeOf(now) + QStringLiteral(" has the keyboard, hidden")));
    QCOMPARE(placeOf(now), expected);
    QVERIFY2(strays.isEmpty(), qPrintable(QStringLiteral("on the way: ") + strays.join(QStringLiteral(", "))));
    QVERIFY2(nameless.isEmpty(),
             qPrintable(QStringLiteral("unnamed on the way: ") + nameless.join(QStringLiteral(", "))));
    // From the page, Tab goes on to what follows it.
    if (now == page) {
      QTest::keyClick(page, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), trailing);
    }
  }

  // The page that has the keyboard (no control in the view it shows) is read as what it shows
  // whenever it has it: also after the keyboard went to another window or into a menu and came
  // back, and after the view changed while it was away. It is never read as nothing.
  void keepsItsNameWhenTheKeyboardComesBack_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("whileAway");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing found, another window") << "none"
                                                   << "window"
                                                   << ""
                                                   << "No things found.";
    QTest::newRow("loading, another window") << "loading"
                                             << "window"
                                             << ""
                                             << "Loading…";
    QTest::newRow("loading, a menu") << "loading"
                                     << "menu"
                                     << ""
                                     << "Loading…";
    QTest::newRow("rows without controls, a menu") << "plain"
                                                   << "menu"
                                                   << ""
                                                   << "Tea. Rice";
    QTest::newRow("loading, nothing found while in another window") << "loading"
                                                                    << "window"
                                                                    << "none"
                                                                    << "No things found.";
    QTest::newRow("loading, rows while in a menu") << "loading"
                                                   << "menu"
                                                   << "plain"
                                                   << "Tea. Rice";
  }
  void keepsItsNameWhenTheKeyboardComesBack() {
    QFETCH(QString, shown);
    QFETCH(QString, away);
    QFETCH(QString, whileAway);
    QFETCH(QString, expected);
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    column->addWidget(new QLineEdit(&screen));
    auto* page = new ListPage(QStringLiteral("things"), &screen);
    column->addWidget(page);
    page->setEmptyContent(new QLabel(QStringLiteral("No things found.")));
    screen.resize(400, 600);
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    const auto show = [page](const QString& view) {
      if (view == QLatin1String("loading")) {
        page->showLoading();
      } else if (view == QLatin1String("none")) {
        page->showRows({});
      } else if (view == QLatin1String("plain")) {  // rows that only show words
        page->showRows({new QLabel(QStringLiteral("Tea"), page->rowParent()),
                        new QLabel(QStringLiteral("Rice"), page->rowParent())});
      }
    };
    show(shown);
    QApplication::processEvents();
    page->takeKeyboard();
    QCOMPARE(QApplication::focusWidget(), page);
    QVERIFY(!page->accessibleName().isEmpty());

    // Whenever the keyboard is on the page (or comes back to it), the page's name is not empty.
    QStringList nameless;
    const auto check = [&](const QString& when) {
      if (QApplication::focusWidget() == page && page->accessibleName().isEmpty()) {
        nameless << when;
      }
    };
    const QMetaObject::Connection watch =
        connect(qApp, &QApplication::focusChanged, &screen, [&] { check(QStringLiteral("on a move")); });
    if (away == QLatin1String("window")) {
      QWidget other;
      other.resize(200, 200);
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      show(whileAway);
      other.hide();
      screen.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&screen));
    } else {
      QMenu menu;
      menu.addAction(QStringLiteral("Refresh"));
      menu.popup(page->mapToGlobal(QPoint(10, 10)));
      QVERIFY(QTest::qWaitForWindowExposed(&menu));
      show(whileAway);
      menu.close();
    }
    QApplication::processEvents();
    check(QStringLiteral("back"));
    disconnect(watch);

    QCOMPARE(QApplication::focusWidget(), page);
    QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("read as nothing: ") + nameless.join(QStringLiteral(", "))));
    QCOMPARE(page->accessibleName(), expected);
    QCOMPARE(QAccessible::queryAccessibleInterface(page)->text(QAccessible::Name), expected);
  }

  void keepsTheActionInItsCorner() {
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new ListPage(QStringLiteral("things"), &screen);
    column->addWidget(page);
    auto* add = new QWidget();
    add->setFixedSize(56, 56);
    page->setFloatingAction(add);
    screen.resize(400, 600);
    screen.show();
    QCOMPARE(add->parentWidget(), page);
    QTRY_COMPARE(add->geometry(), QRect(400 - 56 - 24, 600 - 56 - 24, 56, 56));
    screen.resize(700, 500);
    QTRY_COMPARE(add->geometry(), QRect(700 - 56 - 24, 500 - 56 - 24, 56, 56));
    add->hide();
    add->show();  // shown again (POS mode left): still in the corner, above the list
    QCOMPARE(add->geometry(), QRect(700 - 56 - 24, 500 - 56 - 24, 56, 56));
  }

  // A page bound to a holder shows its state at once and every state after.
  void followsAHolder() {
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* page = new ListPage(QStringLiteral("things"), &screen);
    column->addWidget(page);
    FakeHolder holder;
    int renders = 0;
    page->follow(&holder, [page, &renders](const FakeHolder::State& state) {
      ++renders;
      if (const auto* failure = std::get_if<QString>(&state)) {
        page->showFailure(*failure);
      } else if (const auto* names = std::get_if<QStringList>(&state)) {
        page->showRows(listPageRows(*names, page->rowParent()));
      } else {
        page->showLoading();
      }
    });
    QCOMPARE(renders, 1);
    QCOMPARE(page->view(), ListPage::View::Loading);
    holder.emit(QStringList{"Chicken", "Rice"});
    QCOMPARE(page->view(), ListPage::View::List);
    QCOMPARE(page->rows().size(), 2);
    holder.emit(QStringLiteral("Error: the server is away"));
    QCOMPARE(page->failureText(), QStringLiteral("Error: the server is away"));
    QCOMPARE(renders, 3);
    // The page is the binding's context: once it goes, a change renders nothing.
    delete page;
    holder.emit(QStringList{"Tea"});
    QCOMPARE(renders, 3);
  }

  // The content view (a page that is not a list), the empty view on top and the colour under the
  // rows, drawn under the application's style sheet.
  void showsContentAndFills() {
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::styleSheet());
    // The screen is built, shown, and then moved into the window that holds it (as the navigator
    // does), which polishes it again.
    QWidget window;
    auto* windowColumn = new QVBoxLayout(&window);
    windowColumn->setContentsMargins(0, 0, 0, 0);
    auto* first = new QWidget(&window);
    windowColumn->addWidget(first);
    window.resize(400, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* held = new QWidget();
    QWidget& screen = *held;
    auto* column = new QVBoxLayout(&screen);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new ListPage(QStringLiteral("things"), &screen);
    column->addWidget(page);
    auto* form = new QLabel(QStringLiteral("a form"));
    page->setContent(form);
    auto* none = new QLabel(QStringLiteral("No things"));
    page->setListSpacing(QMargins(16, 20, 16, 16), 0);
    page->setEmptyContent(none, Qt::AlignTop);
    page->setListFill(AppTheme::pageWash);
    screen.show();
    screen.hide();
    delete first;
    screen.setParent(&window);
    windowColumn->addWidget(&screen);
    screen.show();
    QApplication::processEvents();

    page->showContent();
    QCOMPARE(page->view(), ListPage::View::Content);
    QVERIFY(form->isVisible());

    page->showRows({});
    QTRY_VERIFY(none->isVisible());
    QTRY_COMPARE(none->mapTo(&screen, QPoint(0, 0)).y(), 20);  // where the first row would stand

    page->showRows({new QLabel(QStringLiteral("a"), page->rowParent())});
    QApplication::processEvents();
    const QImage picture = window.grab().toImage();
    QCOMPARE(QColor(picture.pixel(200, 500)), AppTheme::pageWash);
    qApp->setStyleSheet(sheet);
  }

  // A screen's own looks for the views: the words before the first fetch, a failure notice of its
  // own (the message in its label, its button asking again as Retry does, its own words for Retry
  // on the page's), the empty view shown without rows, and one of several contents.
  void showsAScreensOwnViews() {
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* page = new ListPage(QStringLiteral("things"), &screen);
    column->addWidget(page);
    auto* before = new QLabel(QStringLiteral("Pick a day"));
    page->setBlankContent(before);
    auto* notice = new QWidget();
    auto* noticeColumn = new QVBoxLayout(notice);
    auto* message = new QLabel(notice);
    noticeColumn->addWidget(message);
    auto* again = new QPushButton(QStringLiteral("Try Again"), notice);
    noticeColumn->addWidget(again);
    page->setFailureContent(notice, message, again);
    auto* none = new QLabel(QStringLiteral("No things"));
    page->setEmptyContent(none);
    auto* form = new QLabel(QStringLiteral("a form"));
    auto* details = new QLabel(QStringLiteral("details"));
    page->setContent(form);
    page->setContent(details);
    screen.resize(400, 600);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QVERIFY(before->isVisible());
    QSignalSpy retries(page, &ListPage::retryRequested);
    page->showFailure(QStringLiteral("The server is away"));
    QCOMPARE(page->view(), ListPage::View::Failure);
    QVERIFY(notice->isVisible());
    QVERIFY(!page->retryButton()->isVisible());
    QCOMPARE(message->text(), QStringLiteral("The server is away"));
    QCOMPARE(page->failureText(), QStringLiteral("The server is away"));
    again->click();
    QCOMPARE(retries.size(), 1);
    page->setRetryText(QStringLiteral("Try Again"));
    QCOMPARE(page->retryButton()->text(), QStringLiteral("Try Again"));

    page->showRows({new QLabel(QStringLiteral("a"), page->rowParent())});
    page->showEmpty();
    QCOMPARE(page->view(), ListPage::View::Empty);
    QVERIFY(none->isVisible());
    // Several empty notices, one shown at a time in the whole view; the rows stay.
    auto* missing = new QLabel(QStringLiteral("Set up first"));
    page->setEmptyContent(missing);
    page->showEmpty(missing);
    QCOMPARE(page->view(), ListPage::View::Empty);
    QVERIFY(missing->isVisible());
    QVERIFY(!none->isVisible());
    QApplication::processEvents();
    QCOMPARE(missing->height(), missing->parentWidget()->layout()->contentsRect().height());
    page->showEmpty(none);
    QVERIFY(none->isVisible());
    QVERIFY(!missing->isVisible());
    QCOMPARE(page->rows().size(), 1);

    page->showContent(details);
    QCOMPARE(page->view(), ListPage::View::Content);
    QVERIFY(details->isVisible());
    QVERIFY(!form->isVisible());
    page->showContent(form);
    QVERIFY(form->isVisible());
    QVERIFY(!details->isVisible());

    // The one spinner view of the kit, named for a screen reader.
    QWidget* spinner = kit::spinnerView(&screen, QStringLiteral("Loading things"));
    QCOMPARE(spinner->findChild<QWidget*>()->accessibleName(), QStringLiteral("Loading things"));
  }

  // The spinner view's looks: its width and stroke; alone in the middle, or with words under it (the
  // two in the middle, or a given distance down); no margins make it as high as its spinner.
  void spinnerViewLooks_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("stroke");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("top");  // -1: none
    QTest::addColumn<bool>("tight");
    QTest::newRow("the default") << 32 << qreal(3) << QString() << -1 << false;
    QTest::newRow("wider") << 36 << qreal(3.5) << QString() << -1 << false;
    QTest::newRow("words, in the middle") << 32 << qreal(3) << QStringLiteral("Checking...") << -1 << false;
    QTest::newRow("words, from the top") << 32 << qreal(3) << QStringLiteral("Checking...") << 80 << false;
    QTest::newRow("from the top") << 32 << qreal(3) << QString() << 80 << false;
    QTest::newRow("tight") << 28 << qreal(3) << QString() << -1 << true;
  }
  void spinnerViewLooks() {
    QFETCH(int, size);
    QFETCH(qreal, stroke);
    QFETCH(QString, caption);
    QFETCH(int, top);
    QFETCH(bool, tight);
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    column->setContentsMargins(0, 0, 0, 0);
    kit::SpinnerLook look;
    look.size = size;
    look.strokeWidth = stroke;
    look.caption = caption;
    if (top >= 0) {
      look.top = top;
    }
    if (tight) {
      look.margins = QMargins();
    }
    QWidget* view = kit::spinnerView(&screen, QString(), look);
    column->addWidget(view, tight ? 0 : 1);
    if (tight) {
      column->addStretch(1);
    }
    screen.resize(400, 600);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QApplication::processEvents();

    auto* spinner = view->findChild<AppLoadingIndicator*>();
    QVERIFY(spinner && spinner->isVisible());
    QCOMPARE(spinner->size(), QSize(size, size));
    QCOMPARE(spinner->strokeWidth(), stroke);
    const QRect spun(spinner->mapTo(view, QPoint(0, 0)), spinner->size());
    QVERIFY(qAbs(spun.center().x() - view->rect().center().x()) <= 1);
    QLabel* words = view->findChild<QLabel*>();
    QCOMPARE(words != nullptr, !caption.isEmpty());
    QRect group = spun;
    if (words) {
      QCOMPARE(words->text(), caption);
      const QRect said(words->mapTo(view, QPoint(0, 0)), words->size());
      QVERIFY(said.top() > spun.bottom() && said.top() <= spun.bottom() + 1 + view->layout()->spacing());
      QVERIFY(qAbs(said.center().x() - spun.center().x()) <= 1);
      group = group.united(said);
    }
    if (tight) {
      QCOMPARE(view->height(), size);
      QCOMPARE(spun.top(), 0);
    } else if (top >= 0) {
      QCOMPARE(spun.top(), view->layout()->contentsMargins().top() + top);
    } else {
      QVERIFY(qAbs(group.center().y() - view->rect().center().y()) <= 1);
    }
  }

  // One title bar for every screen: the back button first (pressing it runs onBack), the title
  // named for a screen reader, the trailing actions last; a centred title is balanced by a box as
  // wide as the back button.
  void buildsTheTitleBar() {
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    kit::TitleBarLook look;
    look.name = QStringLiteral("things_bar");
    look.titleName = QStringLiteral("things_title");
    look.height = 56;
    look.titleColor = Qt::black;
    look.centredTitle = true;
    auto* back = new QPushButton(QStringLiteral("Back"));
    back->setFixedSize(40, 40);
    int backs = 0;
    const kit::TitleBar bar = kit::titleBar(
        QStringLiteral("Things"), look, back, [&backs] { ++backs; }, &screen);
    auto* action = new QPushButton(QStringLiteral("Add"));
    bar.trailing->addWidget(action);
    column->addWidget(bar.widget);
    column->addStretch(1);
    screen.resize(600, 300);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QCOMPARE(bar.widget->objectName(), QStringLiteral("things_bar"));
    QCOMPARE(bar.widget->height(), 56);
    QCOMPARE(bar.back, back);
    QCOMPARE(back->parentWidget(), bar.widget);
    QCOMPARE(bar.title->objectName(), QStringLiteral("things_title"));
    QCOMPARE(bar.title->accessibleName(), QStringLiteral("Things"));
    QVERIFY(back->x() < bar.title->x());
    QVERIFY(bar.title->geometry().right() < action->x());
    QCOMPARE(bar.title->alignment(), Qt::AlignCenter);
    back->click();
    QCOMPARE(backs, 1);

    // Without a back button and a spoken title: nothing but the title and the actions.
    kit::TitleBarLook plain;
    plain.speaksTitle = false;
    const kit::TitleBar bare = kit::titleBar(QStringLiteral("Plain"), plain, nullptr, {}, &screen);
    QVERIFY(!bare.back);
    QVERIFY(bare.title->accessibleName().isEmpty());
    QCOMPARE(bare.title->text(), QStringLiteral("Plain"));

    // Without a title: no label, and the actions stay at the right end.
    kit::TitleBarLook untitled;
    untitled.titled = false;
    untitled.margins = QMargins(0, 0, 0, 0);
    const kit::TitleBar actionsOnly = kit::titleBar(QString(), untitled, nullptr, {}, &screen);
    auto* bell = new QPushButton(QStringLiteral("Notifications"));
    bell->setFixedWidth(40);
    actionsOnly.trailing->addWidget(bell);
    column->addWidget(actionsOnly.widget);
    QVERIFY(!actionsOnly.title);
    QVERIFY(actionsOnly.widget->findChildren<QLabel*>().isEmpty());
    QTRY_COMPARE(bell->geometry().right(), actionsOnly.widget->width() - 1);

    // A title over a smaller line (a branch's name), in the colours given.
    kit::TitleBarLook twoLines;
    twoLines.titleColor = Qt::white;
    twoLines.subtitled = true;
    twoLines.subtitleFont = AppTheme::font(12);
    twoLines.subtitleColor = Qt::gray;
    const kit::TitleBar branchBar = kit::titleBar(QStringLiteral("Orders"), twoLines, nullptr, {}, &screen);
    column->addWidget(branchBar.widget);
    QVERIFY(branchBar.subtitle);
    branchBar.subtitle->setText(QStringLiteral("Lalitpur"));
    QTRY_VERIFY(branchBar.subtitle->y() > branchBar.title->y());
    QCOMPARE(branchBar.subtitle->font().pixelSize(), 12);
    QCOMPARE(branchBar.subtitle->palette().color(QPalette::WindowText), QColor(Qt::gray));
  }

  // A centred title stays in the middle of the bar whether its back button shows or not (a page
  // that cannot go back hides it), and the kit's chevron back is named and pressed by Enter.
  void keepsACentredTitleCentred() {
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    column->setContentsMargins(0, 0, 0, 0);
    kit::TitleBarLook look = kit::pageBarLook(QStringLiteral("gate_bar"), 56, QMargins(12, 4, 12, 4), 20);
    look.centredTitle = true;
    QToolButton* back = kit::chevronBack(QStringLiteral("gate_back"));
    int backs = 0;
    const kit::TitleBar bar = kit::titleBar(
        QStringLiteral("Device Setup"), look, back, [&backs] { ++backs; }, &screen);
    column->addWidget(bar.widget);
    column->addStretch(1);
    screen.resize(800, 200);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const auto offCentre = [&] { return std::abs(bar.title->geometry().center().x() - bar.widget->width() / 2); };
    QVERIFY2(offCentre() <= 1, qPrintable(QString::number(offCentre())));
    back->hide();
    bar.widget->layout()->activate();  // the bar lays its parts out again now, not on its next event
    QVERIFY2(offCentre() <= 1, qPrintable(QString::number(offCentre())));
    back->show();
    // A centred title without a back button (a bar that never goes back) is centred too.
    const kit::TitleBar lone = kit::titleBar(QStringLiteral("POS Cashier Terminal"), look, nullptr, {}, &screen);
    column->addWidget(lone.widget);
    QTRY_VERIFY(lone.title->isVisible());
    lone.widget->layout()->activate();
    const int loneOffCentre = std::abs(lone.title->geometry().center().x() - lone.widget->width() / 2);
    QVERIFY2(loneOffCentre <= 1, qPrintable(QString::number(loneOffCentre)));
    QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
    QCOMPARE(back->objectName(), QStringLiteral("gate_back"));
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Return);
    QCOMPARE(backs, 1);
  }
};

VELTO_TEST_CLASS(ListPageTest);
#include "list_page_test.moc"
