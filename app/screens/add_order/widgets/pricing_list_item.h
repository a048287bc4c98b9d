#pragma once

#include "screens/add_order/models/searchable_pricing_item.h"
#include "widgets/order_ui.h"

#include <QList>
#include <QMargins>

#include <functional>

namespace velto {

// One row of the flat pricing search: the picture, "variant - price line", the amount and the
// quantity in the cart between a minus and a plus button.
class PricingListItem : public OrderRoundedBox {
  Q_OBJECT
 public:
  PricingListItem(SearchablePricingItem item, qint64 quantity, std::function<void()> onAdd,
                  std::function<void()> onRemove, QWidget* parent = nullptr);

  const SearchablePricingItem& item() const { return m_item; }
  qint64 quantity() const { return m_quantity; }
  RoundIconButton* plusButton() const { return m_plus; }
  RoundIconButton* minusButton() const { return m_minus; }

  // The page of a pricing search: one card per product (in the order of `rows`) holding its rows,
  // each with the quantity in the cart and the plus and minus buttons (keyed for focus restoring).
  static QWidget* groupedPage(const QList<SearchablePricingItem>& rows, const QString& objectName,
                              const QMargins& margins, const std::function<qint64(qint64 pricingId)>& quantity,
                              const std::function<void(const SearchablePricingItem&)>& onAdd,
                              const std::function<void(const SearchablePricingItem&)>& onRemove);

 private:
  SearchablePricingItem m_item;
  qint64 m_quantity;
  RoundIconButton* m_plus;
  RoundIconButton* m_minus;
};

}  // namespace velto
