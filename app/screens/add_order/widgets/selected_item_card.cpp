/*
 * Lays out a card for one product: a heading, then a row for each order line, which arrives paired
 * with its position in the caller's list. Editable rows get minus, plus and remove buttons wired
 * to the three actions, while read-only rows just show the quantity. The texts are built once in
 * the constructor; a click reports the position to the action and does not update the card itself.
 * The button lookups search the controls recorded while the rows were built.
 */
#include "screens/add_order/widgets/selected_item_card.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "core/utils/money.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velto {

SelectedItemCard::SelectedItemCard(QString title, QList<QPair<OrderItemModel, qsizetype>> lines, LineAction onIncrement,
                                   LineAction onDecrement, LineAction onRemove, bool readOnly, QWidget* parent)
    : OrderRoundedBox(parent) {
  setObjectName(QStringLiteral("SelectedItemCard"));
  setLook(Qt::white, AppTheme::divider, 1, 12);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 12, 12);
  column->setSpacing(8);
  auto* heading = new OrderElidedLabel(title, this);
  heading->setObjectName(QStringLiteral("selected_item_title"));
  heading->setFont(AppTheme::font(15, QFont::Bold));
  column->addWidget(heading);
  for (const QPair<OrderItemModel, qsizetype>& entry : lines) {
    const OrderItemModel& line = entry.first;
    // The position belongs to the caller's list, not to this card: a card with two lines may hold
    // positions 1 and 4, and a click in the second row must report 4.
    const qsizetype position = entry.second;
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("selected_item_line"));
    row->setAccessibleName(title + QStringLiteral(", ") + line.variant);
    auto* rowLayout = kit::flushRow(row, 6);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* variant = new OrderElidedLabel(line.variant, row);
    variant->setFont(AppTheme::font(14, QFont::Bold));
    texts->addWidget(variant);
    texts->addWidget(kit::text(QStringLiteral("(Rs. ") + money::formatAmount(line.price) + QLatin1Char(')'), 12,
                               QFont::Normal, AppTheme::mutedText, row));
    // The amount is computed here from unit price and quantity, so a price of 120 with quantity 3
    // is formatted from 360.
    auto* amount =
        kit::text(QStringLiteral("Rs. ") + money::formatAmount(line.price * static_cast<double>(line.quantity)), 13,
                  QFont::DemiBold, AppTheme::onSurface, row);
    amount->setObjectName(QStringLiteral("selected_item_amount"));
    texts->addWidget(amount);
    rowLayout->addLayout(texts, 1);
    // Read-only rows end here: continue skips the buttons and the append to m_controls, so the
    // lookups return null for these lines.
    if (readOnly) {
      auto* count =
          kit::text(QStringLiteral("x") + QString::number(line.quantity), 14, QFont::Bold, AppTheme::onSurface, row);
      count->setObjectName(QStringLiteral("selected_item_quantity"));
      rowLayout->addWidget(count);
      column->addWidget(row);
      continue;
    }
    const QString spoken = title + QLatin1Char(' ') + line.variant;
    Controls controls;
    controls.position = position;
    controls.minus = new RoundIconButton(AppIcon::Minus, QStringLiteral("Remove one ") + spoken, 28, row);
    // The focus keys are built from the line's id and not its position, so they stay the same when
    // the line moves in the list. The prefix keeps the three buttons of one line apart.
    controls.minus->setProperty(order_ui::kFocusKey, QStringLiteral("minus:%1").arg(line.id));
    auto* count = kit::text(QString::number(line.quantity), 14, QFont::Bold, AppTheme::onSurface, row);
    count->setObjectName(QStringLiteral("selected_item_quantity"));
    count->setAccessibleName(QStringLiteral("Quantity %1").arg(line.quantity));
    count->setMinimumWidth(24);
    count->setAlignment(Qt::AlignCenter);
    controls.plus = new RoundIconButton(AppIcon::Plus, QStringLiteral("Add one ") + spoken, 28, row);
    controls.plus->setProperty(order_ui::kFocusKey, QStringLiteral("plus:%1").arg(line.id));
    controls.remove = new IconButton(AppIcon::Delete, AppTheme::error, 20, row);
    controls.remove->setAccessibleName(QStringLiteral("Remove ") + spoken);
    controls.remove->setFocusPolicy(Qt::StrongFocus);
    controls.remove->setProperty(order_ui::kFocusKey, QStringLiteral("delete:%1").arg(line.id));
    a11y::activateOnEnter(controls.remove);
    rowLayout->addWidget(controls.minus);
    rowLayout->addWidget(count);
    rowLayout->addWidget(controls.plus);
    rowLayout->addWidget(controls.remove);
    const qsizetype at = position;
    const auto bind = [at](QAbstractButton* button, const LineAction& action) {
      // Both captures are by value because the action parameters and the loop's locals are gone by
      // the time of a click. The button is the connection's context, so the connection ends with
      // it.
      QObject::connect(button, &QAbstractButton::clicked, button, [action, at] {
        if (action) {
          action(at);
        }
      });
    };
    bind(controls.minus, onDecrement);
    bind(controls.plus, onIncrement);
    bind(controls.remove, onRemove);
    m_controls.append(controls);
    column->addWidget(row);
  }
}

// Searches the recorded controls by the caller's position, not by row index; null means no
// editable row here has it.
RoundIconButton* SelectedItemCard::minusButton(qsizetype position) const {
  for (const Controls& controls : m_controls) {
    if (controls.position == position) {
      return controls.minus;
    }
  }
  return nullptr;
}

RoundIconButton* SelectedItemCard::plusButton(qsizetype position) const {
  for (const Controls& controls : m_controls) {
    if (controls.position == position) {
      return controls.plus;
    }
  }
  return nullptr;
}

IconButton* SelectedItemCard::removeButton(qsizetype position) const {
  for (const Controls& controls : m_controls) {
    if (controls.position == position) {
      return controls.remove;
    }
  }
  return nullptr;
}

}  // namespace velto
