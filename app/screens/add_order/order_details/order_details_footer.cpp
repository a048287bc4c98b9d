#include "screens/add_order/order_details/order_details_footer.h"

#include "screens/add_order/order_details/order_details_shared.h"
#include "themes/app_theme.h"
#include "widgets/focus_keys.h"
#include "widgets/layout_clearing.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

OrderDetailsFooter::OrderDetailsFooter(const QString& name, const QString& role, QMargins margins, QWidget* parent)
    : QWidget(parent) {
  setObjectName(name);
  setAttribute(Qt::WA_StyledBackground, true);
  setProperty("role", role);
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(margins);
}

namespace {

// What a control of the footer is known by across a rebuild: its object name, else its spoken name
// or its text (the screen's own action and message row).
QString footerControlKey(const QWidget* widget) {
  if (!widget->objectName().isEmpty()) {
    return widget->objectName();
  }
  if (!widget->accessibleName().isEmpty()) {
    return widget->accessibleName();
  }
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  return button ? button->text() : QString();
}

}  // namespace

void OrderDetailsFooter::setContent(const Content& content, const ActionRow& action) {
  // The rows are built anew: a control that had the keyboard gives it to its successor (the payments
  // link after a payment, the screen's button after a save), never to the drawer.
  QString focusedKey;
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
    focusedKey = footerControlKey(focused);
    if (focusedKey.isEmpty()) {
      focusedKey = QStringLiteral("footer_first_control");
    }
  }
  kit::clearLayout(m_column);
  if (content.cancelLink) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    QPushButton* cancel = orderdetails::link(*content.cancelLink, AppTheme::error, this);
    cancel->setObjectName(QStringLiteral("cancel_link"));
    cancel->setIcon(AppIcons::icon(AppIcon::Close, AppTheme::error, 16));
    connect(cancel, &QPushButton::clicked, this, &OrderDetailsFooter::cancelClicked);
    row->addWidget(cancel);
    m_column->addLayout(row);
  }
  auto* payments = new QHBoxLayout();
  payments->addWidget(new QLabel(QStringLiteral("Payments:"), this));
  if (content.chipText) {
    payments->addWidget(orderdetails::chip(*content.chipText, content.chipColour, this));
  }
  if (content.paymentsLink) {
    QPushButton* link = orderdetails::link(*content.paymentsLink, AppTheme::primary, this);
    link->setObjectName(QStringLiteral("payments_link"));
    connect(link, &QPushButton::clicked, this, &OrderDetailsFooter::paymentsClicked);
    payments->addWidget(link);
  }
  payments->addStretch(1);
  payments->addWidget(new QLabel(QStringLiteral("Sub total  ") + orderdetails::npr(content.subtotal), this));
  m_column->addLayout(payments);
  auto* discount = new QHBoxLayout();
  discount->addWidget(new QLabel(QStringLiteral("Discount"), this));
  discount->addStretch(1);
  if (content.discountEditable) {
    QPushButton* edit = orderdetails::link(QStringLiteral("Edit"), AppTheme::primary, this);
    edit->setObjectName(QStringLiteral("edit_discount_link"));
    edit->setAccessibleName(QStringLiteral("Edit discount"));
    connect(edit, &QPushButton::clicked, this, &OrderDetailsFooter::editDiscountClicked);
    discount->addWidget(edit);
  }
  discount->addWidget(new QLabel(orderdetails::npr(content.discount), this));
  m_column->addLayout(discount);
  auto* last = new QHBoxLayout();
  if (action) {
    action(last, this);
  }
  last->addStretch(1);
  auto* total = new QLabel(
      QStringLiteral("Total  ") + orderdetails::npr(std::max(0.0, content.subtotal - content.discount)), this);
  total->setFont(AppTheme::font(16, QFont::Bold));
  last->addWidget(total);
  m_column->addLayout(last);
  // The new rows show at once (their layout would show them later in this turn of the event loop),
  // so that the keyboard can be given to them now, here or by a sheet that closes.
  for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
      widget->show();
    }
  }
  if (!focusedKey.isEmpty()) {
    restoreFocus(focusedKey);
  }
}

void OrderDetailsFooter::restoreFocus(const QString& key) {
  if (!isVisible()) {
    return;
  }
  QWidget* focused = QApplication::focusWidget();
  if (focused && isAncestorOf(focused)) {
    return;  // already in the footer
  }
  for (QWidget* at = focused; at; at = at->parentWidget()) {
    if (at->inherits("QDialog")) {
      return;  // a sheet or a dialog opened since: the keyboard stays there
    }
  }
  if (focused && focused->window() != window()) {
    return;
  }
  if (QWidget* next =
          order_ui::tabStopOrFirst(this, [&key](const QWidget* widget) { return footerControlKey(widget) == key; })) {
    next->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace velto
