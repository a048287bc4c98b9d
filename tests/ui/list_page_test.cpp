// The kit's list page: its five views, the rows it replaces, Retry and F5, and the floating action
// kept in the lower right corner.
#include "widgets/list_page.h"
#include "support/test_registry.h"
#include "widgets/primary_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;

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
