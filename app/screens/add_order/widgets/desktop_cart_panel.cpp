/*
 * Shows the order form and the cart in one scrolling column, above a fixed footer with the total
 * and the create button. The cart list belongs to the owner and is held by reference, so it must
 * outlive the panel. The row buttons copy the list, change the copy and set it back; the change
 * signal then schedules a rebuild that draws heading, total and rows anew from the list. The form
 * sits outside the rebuilt part, so cart edits leave it alone. Besides the widgets, the panel
 * itself keeps a busy flag, which holds back order creation.
 */
#include "screens/add_order/widgets/desktop_cart_panel.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "screens/add_order/add_item_parts.h"
#include "widgets/focus_keys.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

DesktopCartPanel::DesktopCartPanel(AppContext& context, AddOrderInputs inputs,
                                   ValueNotifier<QList<OrderItemModel>>& cart, std::function<void()> onCreateOrder,
                                   AddOrderForm::Options formOptions, QWidget* parent)
    : QWidget(parent), m_cart(cart), m_onCreateOrder(std::move(onCreateOrder)) {
  setObjectName(QStringLiteral("DesktopCartPanel"));
  // A plain QWidget subclass doesn't paint its style sheet background and border without this
  // attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(
      AppTheme::themed(QStringLiteral("#DesktopCartPanel { background: white; border-left: 1px solid %divider%; }")));
  auto* outer = new QVBoxLayout(this);
  // The one pixel on the left keeps the children off the border line drawn by the style sheet.
  outer->setContentsMargins(1, 0, 0, 0);
  outer->setSpacing(0);
  auto* scroll = verticalScrollArea(this);
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("cart_body"));
  body->setProperty("role", QStringLiteral("surfacePanel"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  m_form = new AddOrderForm(context, inputs, std::move(formOptions), body);
  column->addWidget(m_form);
  column->addSpacing(6);
  m_heading = kit::text(QString(), 16, QFont::Bold, AppTheme::onSurface, body);
  m_heading->setObjectName(QStringLiteral("cart_heading"));
  column->addWidget(m_heading);
  // A lasting slot between heading and stretch. rebuildCart swaps the single widget in it, so the
  // rest of the column stays as built.
  m_list = new QVBoxLayout();
  m_list->setSpacing(0);
  column->addLayout(m_list);
  column->addStretch(1);
  scroll->setWidget(body);
  // Only the body scrolls and takes the spare height; the footer is added outside it, so total and
  // button stay in view with a long cart.
  outer->addWidget(scroll, 1);

  auto* footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("cart_footer"));
  footer->setProperty("role", QStringLiteral("bottomBar"));
  auto* footerColumn = new QVBoxLayout(footer);
  footerColumn->setContentsMargins(16, 12, 16, 16);
  footerColumn->setSpacing(10);
  auto* totalRow = new QHBoxLayout();
  totalRow->addWidget(kit::text(QStringLiteral("Total"), 15, QFont::Medium, AppTheme::mutedText, footer));
  totalRow->addStretch(1);
  m_total = kit::text(QString(), 18, QFont::Bold, AppTheme::onSurface, footer);
  m_total->setObjectName(QStringLiteral("cart_total"));
  totalRow->addWidget(m_total);
  footerColumn->addLayout(totalRow);
  PrimaryButton::Options options;
  options.height = 46;
  m_create = new PrimaryButton(kCreateOrder, options, footer);
  m_create->setObjectName(QStringLiteral("create_order"));
  footerColumn->addWidget(m_create);
  outer->addWidget(footer);

  connect(&m_cart, &ValueNotifierBase::changed, this, &DesktopCartPanel::scheduleRebuild);
  // Heading, total and button handler are still empty here. The call needs m_list, m_heading,
  // m_total and m_create, so it comes after all of them are built.
  rebuildCart();
}

// Both getters read the labels, so they give what the last rebuild showed, which can lag behind a
// cart change whose rebuild is still pending.
QString DesktopCartPanel::heading() const { return m_heading->text(); }
QString DesktopCartPanel::totalText() const { return m_total->text(); }

// The flag stops the press handler, and the button shows the loading state. The flag is kept
// because rebuildCart has to apply it again.
void DesktopCartPanel::setBusy(bool busy) {
  m_busy = busy;
  m_create->setLoading(busy);
}

// Adds delta to the line at this position in the cart, not within its product group. A result of
// zero or less removes the line: quantity 1 with delta -1 gives 0, so no line with quantity 0 is
// left behind. A position outside the list changes nothing.
void DesktopCartPanel::updateQuantity(qsizetype index, int delta) {
  QList<OrderItemModel> lines = m_cart.value();
  if (index < 0 || index >= lines.size()) {
    return;
  }
  const qint64 quantity = lines[index].quantity + delta;
  if (quantity <= 0) {
    lines.removeAt(index);
  } else {
    lines[index].quantity = quantity;
  }
  m_cart.setValue(lines);
}

// Drops the whole line whatever its quantity. As in updateQuantity, the edit is made on a copy and
// takes effect through setValue, which notifies the listeners.
void DesktopCartPanel::removeItem(qsizetype index) {
  QList<OrderItemModel> lines = m_cart.value();
  if (index < 0 || index >= lines.size()) {
    return;
  }
  lines.removeAt(index);
  m_cart.setValue(lines);
}

// Redraws everything that depends on the cart from one copy of the list, so heading, total and
// rows agree with each other. The rows are replaced as a whole, with the focus carried over by
// key.
void DesktopCartPanel::rebuildCart() {
  // Has to happen before the old rows are hidden, because hiding them would drop the focus.
  const QString focus = order_ui::focusedKey(m_listContent);
  const QList<OrderItemModel> lines = m_cart.value();
  m_heading->setText(QStringLiteral("Items (%1)").arg(add_item_parts::cartUnits(lines)));
  m_total->setText(order_ui::npr(add_item_parts::cartTotal(lines)));
  // An empty cart leaves the button without a handler.
  if (lines.isEmpty()) {
    m_create->setOnPressed({});
  } else {
    m_create->setOnPressed([this] {
      // Checked again at the press, since the panel may have become busy or the cart empty after
      // this handler was set.
      if (!m_busy && m_onCreateOrder && !m_cart.value().isEmpty()) {
        m_onCreateOrder();
      }
    });
  }
  // Keeps the loading state when the cart changes while an order is being created.
  m_create->setLoading(m_busy);

  if (m_listContent) {
    m_listContent->hide();
    m_listContent->deleteLater();
  }
  // Starts as a child of the panel; adding it to m_list moves it under the scrolled body.
  m_listContent = new QWidget(this);
  auto* column = kit::flushColumn(m_listContent, 10);
  m_list->addWidget(m_listContent);
  m_listContent->show();
  // There are no row buttons in an empty cart, so this path ends before the focus is restored.
  if (lines.isEmpty()) {
    auto* empty = kit::text(QStringLiteral("No items added yet.\nSearch or browse products in the centre panel."), 13,
                            QFont::Normal, AppTheme::hintText, m_listContent);
    empty->setObjectName(QStringLiteral("cart_empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    column->addSpacing(24);
    column->addWidget(empty);
    return;
  }
  // One group per product, in the order each product first occurs.
  QList<qint64> order;
  // Holds positions in the cart instead of copies, because the buttons need them to edit the right
  // line. A QHash has no fixed order, hence the separate list of ids. Lines with products 5, 8, 5
  // give the order 5, 8 and the groups 5: 0, 2 and 8: 1.
  QHash<qint64, QList<qsizetype>> groups;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!groups.contains(lines[i].productId)) {
      order.append(lines[i].productId);
    }
    groups[lines[i].productId].append(i);
  }
  for (qint64 productId : order) {
    // Each id in the order list has at least one position, so the lookup inserts nothing and
    // first() below has an element.
    const QList<qsizetype>& positions = groups[productId];
    auto* card = new OrderRoundedBox(m_listContent);
    card->setObjectName(QStringLiteral("cart_group"));
    card->setLook(Qt::white, AppTheme::divider, 1, 10);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(12, 10, 10, 10);
    inner->setSpacing(8);
    auto* title = new OrderElidedLabel(lines[positions.first()].name, card);
    title->setFont(AppTheme::font(14, QFont::Bold));
    inner->addWidget(title);
    auto* rule = new QFrame(card);
    rule->setFixedHeight(1);
    rule->setProperty("role", QStringLiteral("divider"));
    inner->addWidget(rule);
    for (qsizetype index : positions) {
      const OrderItemModel& line = lines[index];
      auto* row = new QWidget(card);
      row->setObjectName(QStringLiteral("cart_line"));
      row->setAccessibleName(line.name + QStringLiteral(", ") + line.variant);
      auto* rowLayout = kit::flushRow(row, 6);
      auto* texts = new QVBoxLayout();
      texts->setSpacing(2);
      auto* variant = new OrderElidedLabel(line.variant, row);
      variant->setFont(AppTheme::font(13));
      AppTheme::setTextColor(variant, AppTheme::mutedText);
      texts->addWidget(variant);
      // The amount for the whole line: a price of 150 with quantity 3 shows 450.
      auto* amount = kit::text(order_ui::npr(line.price * static_cast<double>(line.quantity)), 13, QFont::DemiBold,
                               AppTheme::onSurface, row);
      texts->addWidget(amount);
      rowLayout->addLayout(texts, 1);
      const QString spoken = line.name + QLatin1Char(' ') + line.variant;
      auto* minus = new RoundIconButton(AppIcon::Minus, QStringLiteral("Remove one ") + spoken, 26, row);
      // The key uses the line's id, not its position, so the focus stays with the same line when
      // one above it is removed.
      minus->setProperty(order_ui::kFocusKey, QStringLiteral("minus:%1").arg(line.id));
      auto* quantity = kit::text(QString::number(line.quantity), 14, QFont::Bold, AppTheme::onSurface, row);
      quantity->setObjectName(QStringLiteral("cart_quantity"));
      quantity->setAccessibleName(QStringLiteral("Quantity %1").arg(line.quantity));
      quantity->setMinimumWidth(22);
      quantity->setAlignment(Qt::AlignCenter);
      auto* plus = new RoundIconButton(AppIcon::Plus, QStringLiteral("Add one ") + spoken, 26, row);
      plus->setProperty(order_ui::kFocusKey, QStringLiteral("plus:%1").arg(line.id));
      auto* remove = new IconButton(AppIcon::Delete, AppTheme::error, 18, row);
      remove->setAccessibleName(QStringLiteral("Remove ") + spoken);
      // Lets the button take the focus by Tab as well as by click, so a line can be removed from
      // the keyboard.
      remove->setFocusPolicy(Qt::StrongFocus);
      remove->setProperty(order_ui::kFocusKey, QStringLiteral("delete:%1").arg(line.id));
      a11y::activateOnEnter(remove);
      rowLayout->addWidget(minus);
      rowLayout->addWidget(quantity);
      rowLayout->addWidget(plus);
      rowLayout->addWidget(remove);
      connect(minus, &QAbstractButton::clicked, this, [this, index] { updateQuantity(index, -1); });
      connect(plus, &QAbstractButton::clicked, this, [this, index] { updateQuantity(index, +1); });
      connect(remove, &QAbstractButton::clicked, this, [this, index] { removeItem(index); });
      inner->addWidget(row);
    }
    column->addWidget(card);
  }
  // Comes last, when the new buttons and their keys exist.
  order_ui::restoreFocus(m_listContent, focus);
}

}  // namespace velto
