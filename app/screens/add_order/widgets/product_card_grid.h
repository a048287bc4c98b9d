#pragma once

#include "models/product_model/product_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QScrollBar;

namespace velto {

class OrderTapCard;

// The add-order pane's grid of product cards: four columns (fewer while the pane is too narrow for
// four readable cards), cells 10 apart, width to height 1.1.
//
// A catalogue may hold thousands of products, so a card is made only when its row comes within one
// screenful below the visible part of the scroll area it sits in; the grid's height comes from the
// number of products alone, so the scroll bar is right from the start. A card once made stays until
// the grid goes. Tab walks the made cards in grid order; the scroll area follows the focus, which
// brings the next rows in before Tab reaches them.
class ProductCardGrid : public QWidget {
  Q_OBJECT
 public:
  using CardFactory = std::function<QWidget*(const ProductModel& product, QWidget* parent)>;

  ProductCardGrid(QList<ProductModel> products, CardFactory factory, QWidget* parent = nullptr);

  // The scroll area whose visible part decides which cards are made.
  void watch(QScrollArea* area);

  qsizetype count() const { return m_products.size(); }
  // How many cards have been made so far.
  qsizetype builtCount() const { return m_built; }
  // The card at `index`, or nullptr while it has not been made.
  QWidget* card(qsizetype index) const;
  // The index of the product with `id`, or -1.
  qsizetype indexOf(qint64 productId) const;
  // Makes the card at `index` now (to give it the focus, say) and returns it.
  QWidget* ensureBuilt(qsizetype index);
  // Makes the cards of the rows in view and of one screenful below them.
  void buildVisible();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {600, heightForWidth(600)}; }
  QSize minimumSizeHint() const override { return {200, 0}; }
  static int columnsFor(int width);

  // A product's card: its picture, its name and its number of variants, marked when the product is
  // in the cart. The caller connects what a click does.
  static OrderTapCard* makeCard(const ProductModel& product, bool added, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int kGap = 10;
  static constexpr int kMinCell = 150;
  static int cellWidthFor(int width);
  static int cellHeightFor(int width) { return static_cast<int>(cellWidthFor(width) / 1.1); }
  QRect cellRect(qsizetype index) const;
  QWidget* make(qsizetype index);
  void chainFocus(qsizetype index);

  QList<ProductModel> m_products;
  CardFactory m_factory;
  QList<QWidget*> m_cards;  // one slot per product; nullptr until made
  qsizetype m_built = 0;
  // The watched scroll area's viewport and scroll bar, each held by itself: an old grid can outlive
  // its area (a redraw deletes it later) and hear the viewport while the area is half destroyed.
  QPointer<QWidget> m_viewport;
  QPointer<QScrollBar> m_scrollBar;
};

}  // namespace velto
