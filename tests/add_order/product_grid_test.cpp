// The add-order pane's product grid with a big catalogue: cards are made as their rows come into
// view, the grid is as tall as every product needs from the start, and the keyboard walks on past
// the cards made so far.
#include "screens/add_order/widgets/product_card_grid.h"
#include "support/await.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/order_ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace velto;
using namespace velto::test;

namespace {

QList<ProductModel> products(int count) {
  QList<ProductModel> list;
  for (int i = 0; i < count; ++i) {
    ProductModel product;
    product.id = 500 + i;
    product.name = QStringLiteral("Product %1").arg(i);
    product.variants = QList<VariantModel>{VariantModel{}};
    list << product;
  }
  return list;
}

// A window with a line edit before the pane and one after it, as the add-order screen has.
struct Pane {
  QWidget window;
  QLineEdit* before = nullptr;
  QScrollArea* area = nullptr;
  QLineEdit* after = nullptr;
  ProductCardGrid* grid = nullptr;
  int made = 0;

  explicit Pane(int count) {
    window.resize(800, 600);
    auto* column = new QVBoxLayout(&window);
    before = new QLineEdit(&window);
    column->addWidget(before);
    area = new QScrollArea(&window);
    area->setFocusPolicy(Qt::NoFocus);  // as in the add-order pane: Tab goes to the cards inside
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(area, 1);
    auto* page = new QWidget();
    auto* pageColumn = new QVBoxLayout(page);
    grid = new ProductCardGrid(
        products(count),
        [this](const ProductModel& product, QWidget* parent) {
          ++made;
          return ProductCardGrid::makeCard(product, false, parent);
        },
        page);
    grid->watch(area);
    pageColumn->addWidget(grid);
    pageColumn->addStretch(1);
    area->setWidget(page);
    after = new QLineEdit(&window);
    column->addWidget(after);
    window.show();
    QApplication::processEvents();
  }
};

}  // namespace

class ProductGridTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  // 2,000 products: the first screenful and the next are made, the scroll bar covers them all, and
  // scrolling to the end makes the last rows only.
  void makesCardsAsTheyComeIntoView() {
    Pane pane(2000);
    const int columns = ProductCardGrid::columnsFor(pane.grid->width());
    QCOMPARE(columns, 4);
    QVERIFY(pane.grid->builtCount() > 0);
    QVERIFY2(pane.grid->builtCount() <= 12 * columns, qPrintable(QString::number(pane.grid->builtCount())));
    QCOMPARE(pane.made, static_cast<int>(pane.grid->builtCount()));
    QVERIFY(pane.grid->card(0) && pane.grid->card(0)->isVisible());
    QVERIFY(!pane.grid->card(1999));
    QCOMPARE(pane.grid->height(), pane.grid->heightForWidth(pane.grid->width()));
    QVERIFY(pane.grid->height() > 400 * 100);

    QScrollBar* bar = pane.area->verticalScrollBar();
    bar->setValue(bar->maximum());
    QWidget* last = pane.grid->card(1999);
    QVERIFY(last);
    QVERIFY(last->isVisible());
    QVERIFY(pane.area->viewport()->rect().intersects(
        QRect(last->mapTo(pane.area->viewport(), QPoint(0, 0)), last->size())));
    QVERIFY(!pane.grid->card(1000));
    QVERIFY2(pane.grid->builtCount() <= 24 * columns, qPrintable(QString::number(pane.grid->builtCount())));
    // Made once: scrolling back makes nothing again.
    const int made = pane.made;
    bar->setValue(0);
    QCOMPARE(pane.made, made);
    // A taller pane makes the rows that come into view.
    pane.window.resize(800, 1400);
    QApplication::processEvents();
    QVERIFY(pane.made > made);
  }

  // The grid's page taken out of its scroll area (a redraw puts a new page in and deletes the old
  // one later), then the area removed while the window stays on screen (the screen is left before
  // the old page is gone): the old grid hears the viewport's last events while the area is half
  // destroyed, and must not take it for a whole scroll area.
  void scrollAreaRemovedBeforeAnOldPage() {
    Pane pane(200);
    QVERIFY(pane.grid->builtCount() > 0);
    std::unique_ptr<QWidget> oldPage(pane.area->takeWidget());
    QVERIFY(oldPage);
    pane.area->setWidget(new QWidget());
    delete pane.area;
    QApplication::processEvents();
    QVERIFY(oldPage->findChild<ProductCardGrid*>());
  }

  // Tab goes from the field before the grid through every card in grid order, past the cards made
  // at the start, and on to the field after it; Shift+Tab comes back. Also when the end of the list
  // was made first (scrolled to the end and back), so that the middle is made after the end.
  void tabWalksEveryCardInOrder_data() {
    QTest::addColumn<bool>("endFirst");
    QTest::newRow("from the top") << false;
    QTest::newRow("end made first") << true;
  }
  void tabWalksEveryCardInOrder() {
    QFETCH(bool, endFirst);
    constexpr int kCount = 200;
    Pane pane(kCount);
    if (endFirst) {
      QScrollBar* bar = pane.area->verticalScrollBar();
      bar->setValue(bar->maximum());
      QVERIFY(pane.grid->card(kCount - 1));
      bar->setValue(0);
    }
    QVERIFY(pane.grid->builtCount() < kCount);
    pane.window.activateWindow();
    QApplication::setActiveWindow(&pane.window);
    pane.before->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return pane.before->hasFocus(); }));
    for (qsizetype i = 0; i < kCount; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* card = pane.grid->card(i);
      QVERIFY2(card && card == QApplication::focusWidget(), qPrintable(QStringLiteral("card %1").arg(i)));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pane.after);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), pane.grid->card(kCount - 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), pane.grid->card(kCount - 2));
  }
};

VELTO_TEST_CLASS(ProductGridTest);
#include "product_grid_test.moc"
