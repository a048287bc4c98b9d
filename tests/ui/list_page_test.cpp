// The kit's list page: its five views, the rows it replaces, Retry and F5, and the floating action
// kept in the lower right corner.
#include "widgets/list_page.h"
#include "support/test_registry.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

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
};

VELTO_TEST_CLASS(ListPageTest);
#include "list_page_test.moc"
