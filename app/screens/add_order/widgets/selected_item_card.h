#pragma once

#include "models/order_item_model/order_item_model.h"
#include "widgets/order_ui.h"

#include <QList>
#include <QPair>

#include <functional>

namespace velto {

class IconButton;

// One product's lines of an order or a cart: the product name in bold, then per line the variant,
// the unit price "(Rs. 180)" and the line's amount "Rs. 360"; at the end either "x2" (read-only) or
// a minus button, the quantity, a plus button and a red bin. The actions receive the line's position
// in the whole list the lines were taken from.
class SelectedItemCard : public OrderRoundedBox {
  Q_OBJECT
 public:
  using LineAction = std::function<void(qsizetype position)>;

  SelectedItemCard(QString title, QList<QPair<OrderItemModel, qsizetype>> lines, LineAction onIncrement,
                   LineAction onDecrement, LineAction onRemove, bool readOnly, QWidget* parent = nullptr);

  // The controls of the line at `position` (none when read-only or not on this card).
  RoundIconButton* minusButton(qsizetype position) const;
  RoundIconButton* plusButton(qsizetype position) const;
  IconButton* removeButton(qsizetype position) const;

 private:
  struct Controls {
    qsizetype position = 0;
    RoundIconButton* minus = nullptr;
    RoundIconButton* plus = nullptr;
    IconButton* remove = nullptr;
  };
  QList<Controls> m_controls;
};

}  // namespace velto
