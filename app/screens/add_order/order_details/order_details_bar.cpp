/*
 * Fills the bottom bar of the order screen with totals, a payment chip, links and at most one main
 * button. rebuildBar picks the wide or the narrow form, and each computes its content from the
 * lines, discount and payments, then passes a builder for the action row. The wide form offers
 * only saving; the narrow one goes on to checkout or printing once a completed order has no
 * changes, depending on the bill lookup.
 */
#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/utils/detach.h"
#include "screens/add_order/order_details/order_details_controller.h"
#include "screens/add_order/order_details/order_details_footer.h"
#include "screens/add_order/order_details/order_details_screen.h"
#include "screens/add_order/order_details/order_details_shared.h"
#include "themes/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

// The bottom bar of the order-details screen: totals, payment state and the layout's action.

namespace velto {

namespace orderdetails {
namespace {

// Counts what was kept: a payment of 500 with 200 refunded adds 300.
double paidTotal(const QList<OrderPaymentRecordModel>& payments) {
  double paid = 0;
  for (const OrderPaymentRecordModel& payment : payments) {
    paid += payment.amount - payment.refundedAmount;
  }
  return paid;
}

// The order of the tests matters. "refunded" wins over the amounts, and nothing due counts as paid
// in full, even with no payment. In the percentage case due is above paid and paid above 0, so the
// divisor is positive: 200 paid of 500 gives "40% Paid".
void paymentChip(const QString& paymentStatus, double due, double paid, QString& text, QColor& colour) {
  if (paymentStatus == QStringLiteral("refunded")) {
    text = QStringLiteral("Refunded");
    colour = AppTheme::statusNeutral;
  } else if (due <= paid) {
    text = QStringLiteral("100% Paid");
    colour = AppTheme::statusGood;
  } else if (paid > 0) {
    text = QString::number(std::llround(paid / due * 100)) + QStringLiteral("% Paid");
    colour = AppTheme::statusPartial;
  } else {
    text = QStringLiteral("Unpaid");
    colour = AppTheme::error;
  }
}

}  // namespace
}  // namespace orderdetails

void OrderDetailsScreen::rebuildBar() {
  if (!m_bar) {
    return;
  }
  // Cleared first, so that a bar without a main button leaves no pointer to an earlier one.
  m_action = nullptr;
  if (wide()) {
    wideBar();
  } else {
    narrowBar();
  }
}

void OrderDetailsScreen::narrowBar() {
  // Until a status is known there is no action to choose, so the bar stays hidden.
  if (!m_status) {
    m_bar->hide();
    return;
  }
  m_bar->show();
  const double subtotal = itemsTotal();
  const double discount = orderdetails::decimal(m_discount->text());
  const double net = subtotal - discount;
  const double remaining = net - orderdetails::paidTotal(m_controller->payments());
  const bool hasBill = m_bill.has_value();
  // Matches part of the word in any letter case, so "CANCELLED" and "canceled" both count.
  const bool billCancelled = hasBill && m_bill->status.toLower().contains(QStringLiteral("cancel"));
  const OrderStatus status = *m_status;
  OrderDetailsFooter::Content content;
  content.subtotal = subtotal;
  content.discount = discount;
  if (status == OrderStatus::completed) {
    content.cancelLink = hasBill && !billCancelled ? QStringLiteral("Cancel") : QStringLiteral("Cancel Order");
  }
  // Works from what is left to pay: a net of 500 with 200 paid leaves 300, and (500 - 300) / 500
  // gives "40% Paid".
  if (remaining <= 0) {
    content.chipText = QStringLiteral("100% Paid");
    content.chipColour = AppTheme::statusGood;
  } else if (remaining < net) {
    content.chipText = QString::number(std::llround((net - remaining) / net * 100)) + QStringLiteral("% Paid");
    content.chipColour = AppTheme::statusPartial;
  } else {
    content.chipText = QStringLiteral("Unpaid");
    content.chipColour = AppTheme::error;
  }
  // The link goes away only when the order is locked and nothing is owed; a locked order with a
  // balance keeps it.
  if (!(locked() && remaining <= 0)) {
    content.paymentsLink =
        content.chipText == QStringLiteral("Unpaid") ? QStringLiteral("Add Payments") : QStringLiteral("View Payments");
  }
  content.discountEditable = !locked();
  m_bar->setContent(content, [&](QHBoxLayout* row, QWidget* bar) {
    // A completed order gets the save button back as soon as it has changes, which puts the bill's
    // actions aside until they are saved.
    if (status != OrderStatus::cancelled && (status != OrderStatus::completed || m_hasChanges)) {
      m_action = orderdetails::primaryButton(QStringLiteral("Save"), bar);
      // A negative remainder blocks saving: with 400 paid, a discount that lowers the net to 300
      // leaves -100.
      m_action->setEnabled(m_hasChanges && remaining >= 0);
      connect(m_action, &QPushButton::clicked, this,
              [this] { detach(saveChanges(), QStringLiteral("OrderDetails.save")); });
      row->addWidget(m_action);
    } else if (status == OrderStatus::completed && !m_hasChanges && !m_fetchingBill && m_billLookupError) {
      // The lookup failed: neither checkout nor the bill's actions until it answers.
      auto* failed = new QLabel(*m_billLookupError, bar);
      failed->setWordWrap(true);
      AppTheme::setTextColor(failed, AppTheme::error);
      row->addWidget(failed, 1);
      QPushButton* retry = orderdetails::link(QStringLiteral("Retry"), AppTheme::primary, bar);
      retry->setAccessibleName(QStringLiteral("Check the bill again"));
      // Uses the loaded details if there are any and the opened order otherwise. An empty uuid
      // starts no lookup.
      connect(retry, &QPushButton::clicked, this, [this] {
        const QString uuid = m_loaded ? m_loaded->uuid : opened().uuid;
        if (!uuid.isEmpty()) {
          fetchBill(uuid, m_loaded ? m_loaded->branchId : opened().branchId);
        }
      });
      row->addWidget(retry);
    } else if (status == OrderStatus::completed && !m_hasChanges && !m_fetchingBill) {
      // Having no bill in hand is not enough: the lookup must have answered "no bill", and for
      // this very order, so that an answer about another uuid does not offer checkout. m_billBloc
      // is tested before its state is read.
      const bool checkoutOffered = !hasBill && AppConfig::enableBillingFeature() && m_loaded &&
                                   !m_loaded->fromLocalStore && m_billBloc && orderHasNoBill(m_billBloc->state()) &&
                                   orderUuidOf(m_billBloc->state()) == m_billUuid &&
                                   orderdetails::hasBillingPermission(m_context, true);
      if (checkoutOffered) {
        m_action = orderdetails::primaryButton(QStringLiteral("Checkout"), bar);
        connect(m_action, &QPushButton::clicked, this,
                [this] { detach(checkout(), QStringLiteral("OrderDetails.checkout")); });
        row->addWidget(m_action);
      } else if (hasBill && !billCancelled && orderdetails::hasBillingPermission(m_context, false)) {
        m_action = orderdetails::primaryButton(QStringLiteral("Print Bill"), bar);
        connect(m_action, &QPushButton::clicked, this, [this] { showPrintPreview(); });
        row->addWidget(m_action);
      }
    }
  });
}

// Unlike narrowBar it takes the chip from paymentChip, and shows none while the payment status is
// unknown.
void OrderDetailsScreen::wideBar() {
  const bool isLocked = locked();
  OrderDetailsFooter::Content content;
  content.subtotal = itemsTotal();
  content.discount = orderdetails::decimal(m_discount->text());
  if (!isLocked && m_status == OrderStatus::completed) {
    content.cancelLink = QStringLiteral("Cancel Order");
  }
  if (m_paymentStatus) {
    QString text;
    orderdetails::paymentChip(*m_paymentStatus, content.subtotal - content.discount,
                              orderdetails::paidTotal(m_controller->payments()), text, content.chipColour);
    content.chipText = text;
  }
  const bool unpaid = !m_paymentStatus || content.chipText == QStringLiteral("Unpaid");
  content.paymentsLink = unpaid ? QStringLiteral("Add Payment") : QStringLiteral("View Payments");
  content.discountEditable = !isLocked;
  // Locals are captured by reference, so the builder may only run before this function returns.
  m_bar->setContent(content, [&](QHBoxLayout* row, QWidget* footer) {
    if (!isLocked) {
      m_action = orderdetails::primaryButton(QStringLiteral("Save Changes"), footer);
      m_action->setEnabled(m_hasChanges);
      connect(m_action, &QPushButton::clicked, this,
              [this] { detach(saveChanges(), QStringLiteral("OrderDetails.save")); });
      row->addWidget(m_action);
    }
  });
}

}  // namespace velto
