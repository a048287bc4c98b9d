#include "screens/add_order/order_details/order_details_footer.h"

#include "screens/add_order/order_details/order_details_shared.h"
#include "themes/app_theme.h"
#include "widgets/layout_clearing.h"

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

void OrderDetailsFooter::setContent(const Content& content, const ActionRow& action) {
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
}

}  // namespace velto
