/*
 * Turns requests on one order into events for the detail and payment blocs, and turns the states
 * those blocs publish back into signals for the screen. m_stage records which order-level request
 * is waiting for an answer, and the state handlers use it to decide whether an outcome belongs to
 * this screen. An order update that succeeds leads on to the pending payments; finish() and fail()
 * are where a stage returns to idle. Payment deletions and refunds run outside the stages and are
 * counted in m_paymentChanges instead.
 */
#include "screens/add_order/order_details/order_details_controller.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/responsive_modal_util.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velto {

OrderDetailsController::OrderDetailsController(AppContext& context, std::optional<qint64> orderId, QWidget* host)
    : QObject(host), m_context(context), m_host(host), m_orderId(orderId) {
  // Either pointer can be null, so the methods that need a bloc test it before adding an event.
  m_detailBloc = followIfProvided<OrderDetailBloc>(context.providers, this, &OrderDetailsController::onDetailState);
  m_paymentBloc = followIfProvided<OrderPaymentBloc>(context.providers, this, &OrderDetailsController::onPaymentState);
}

void OrderDetailsController::fetch() {
  if (!m_orderId) {
    return;
  }
  if (m_detailBloc) {
    // The flag goes up before the event is added, so an answer that arrives during add() is
    // already recognised as this screen's own.
    m_fetchingDetail = true;
    m_detailBloc->add(FetchOrderDetails{*m_orderId});
  }
  if (m_paymentBloc) {
    m_fetchingPayments = true;
    m_paymentBloc->add(FetchPayments{*m_orderId});
  }
}

void OrderDetailsController::save(std::optional<UpdateOrder> update) {
  if (!m_orderId || isSaving()) {
    return;
  }
  // The pending payments are not sent along with the update: onDetailState() sends them once it
  // has succeeded, so a failed update leaves them untouched.
  if (update && m_detailBloc) {
    m_stage = Stage::updating;
    m_updateMessage.clear();
    m_detailBloc->add(*update);
    return;
  }
  if (!m_pending.isEmpty()) {
    sendPayments();
  }
}

void OrderDetailsController::cancelOrder(std::optional<QString> remarks) {
  if (!m_orderId || isSaving() || !m_detailBloc) {
    return;
  }
  m_stage = Stage::cancelling;
  m_detailBloc->add(CancelOrder{*m_orderId, std::move(remarks)});
}

void OrderDetailsController::deleteItem(qint64 itemId) {
  if (!m_orderId || isSaving() || !m_detailBloc) {
    return;
  }
  m_stage = Stage::deleting;
  m_detailBloc->add(DeleteItem{*m_orderId, itemId});
}

// True means only that the request was sent; its outcome arrives in onPaymentState(). A running
// save does not block it, because it is tracked by the counter and not by m_stage.
bool OrderDetailsController::deletePayment(qint64 paymentId) {
  if (!m_orderId || !m_paymentBloc) {
    return false;
  }
  ++m_paymentChanges;
  m_paymentBloc->add(DeletePayment{paymentId, *m_orderId});
  return true;
}

bool OrderDetailsController::refundPayment(qint64 paymentId, double amount, QString reason) {
  if (!m_orderId || !m_paymentBloc) {
    return false;
  }
  ++m_paymentChanges;
  m_paymentBloc->add(RefundPayment{paymentId, *m_orderId, amount, std::move(reason)});
  return true;
}

void OrderDetailsController::refreshDashboard() {
  if (!m_context.providers.contains<BranchBloc>() || !m_context.providers.contains<OrderBloc>()) {
    return;
  }
  const auto* loaded = std::get_if<BranchLoaded>(&m_context.providers.read<BranchBloc>().state());
  if (loaded && loaded->selectedBranch) {
    m_context.providers.read<OrderBloc>().add(FetchOrders{loaded->selectedBranch->id});
  }
}

void OrderDetailsController::sendPayments() {
  m_stage = Stage::paying;
  // The batch is kept in sending order, so that each recorded payment can be matched with the
  // entry at the front.
  m_sending = m_pending;
  m_paymentBloc->add(AddPayments{*m_orderId, m_sending});
}

void OrderDetailsController::finish(QString message) {
  // Idle comes before the signal, so a listener that starts another save from its slot is not
  // turned away by isSaving().
  m_stage = Stage::idle;
  refreshDashboard();
  Q_EMIT saved(message);
}

void OrderDetailsController::fail(QString message) {
  m_stage = Stage::idle;
  if (m_host) {
    CustomSnackbar::show(m_host, message, SnackbarType::error);
  }
  Q_EMIT saveFailed(message);
}

void OrderDetailsController::onDetailState() {
  if (!m_detailBloc) {
    return;
  }
  // A copy: what the signals below set off may replace the holder's state before they return.
  const OrderDetailState state = m_detailBloc->state();
  // The holder serves every screen: states of another order (loaded, saved or failed elsewhere)
  // never reach this one.
  if (!m_orderId || orderIdOf(state) != m_orderId) {
    return;
  }
  if (const auto* loaded = std::get_if<OrderDetailLoaded>(&state)) {
    m_fetchingDetail = false;
    m_detail = loaded->order;
    Q_EMIT detailLoaded(loaded->order);
    return;
  }
  if (std::holds_alternative<OrderDetailLoading>(state)) {
    // Loading caused by someone else's fetch of the same order is not announced here.
    if (m_fetchingDetail) {
      Q_EMIT detailLoading();
    }
    return;
  }
  if (const auto* success = std::get_if<StatusUpdateSuccess>(&state)) {
    // A success that arrives while idle or paying answers no order change waiting here, so the
    // default branch drops it.
    switch (m_stage) {
      case Stage::updating:
        m_updateMessage = success->message;
        m_fetchingDetail = true;  // the holder refetches this order next
        if (!m_pending.isEmpty() && m_paymentBloc) {
          sendPayments();
        } else {
          finish(success->message);
        }
        break;
      case Stage::cancelling:
      case Stage::deleting:
        m_fetchingDetail = true;
        finish(success->message);
        break;
      default:
        break;
    }
    return;
  }
  if (const auto* error = std::get_if<OrderDetailError>(&state)) {
    // A failed update stops the save before any payment goes out. Outside these stages, an error
    // matters only when this screen was waiting for a fetch.
    if (m_stage == Stage::updating || m_stage == Stage::cancelling || m_stage == Stage::deleting) {
      fail(error->message);
    } else if (m_fetchingDetail) {
      m_fetchingDetail = false;
      if (m_host) {
        CustomSnackbar::show(m_host, error->message, SnackbarType::error);
      }
      Q_EMIT saveFailed(error->message);
    }
  }
}

void OrderDetailsController::onPaymentState() {
  if (!m_paymentBloc) {
    return;
  }
  const OrderPaymentState state = m_paymentBloc->state();  // a copy, as for the detail states
  if (!m_orderId || orderIdOf(state) != m_orderId) {
    return;
  }
  if (const auto* loaded = std::get_if<OrderPaymentLoaded>(&state)) {
    if (m_stage == Stage::paying && loaded->afterAdd && !m_sending.isEmpty()) {
      // One entered payment has been recorded: it is never sent again.
      const OrderPaymentModel recorded = m_sending.takeFirst();
      // Equal entries are removed one at a time. With A and B pending, the first afterAdd state
      // takes A out of both lists; if B then fails, m_pending still holds B and the next save
      // sends just that one.
      const qsizetype at = m_pending.indexOf(recorded);
      if (at >= 0) {
        m_pending.removeAt(at);
      }
    }
    m_fetchingPayments = false;
    m_paymentsLoaded = true;
    m_payments = loaded->payments;
    Q_EMIT paymentsChanged();
    // The counter tells a message caused by this screen's deletion or refund from one caused
    // elsewhere.
    if (loaded->successMessage && m_paymentChanges > 0) {
      --m_paymentChanges;
      if (m_host) {
        CustomSnackbar::show(m_host, *loaded->successMessage, SnackbarType::success);
      }
      Q_EMIT paymentMessage(*loaded->successMessage);
      // A deletion or refund can change the order's own payment data, so the detail is fetched
      // again.
      if (m_detailBloc && m_orderId) {
        m_fetchingDetail = true;
        m_detailBloc->add(FetchOrderDetails{*m_orderId});
      }
    }
    return;
  }
  if (std::holds_alternative<OrderPaymentAddSuccess>(state)) {
    if (m_stage == Stage::paying) {
      m_pending.clear();
      m_sending.clear();
      // When the save also changed the order, the server's message for that update takes
      // precedence over the generic text.
      finish(m_updateMessage.isEmpty() ? QStringLiteral("Payments updated successfully") : m_updateMessage);
    }
    return;
  }
  if (const auto* error = std::get_if<OrderPaymentError>(&state)) {
    if (m_stage == Stage::paying) {
      // Only the batch in flight is dropped; m_pending keeps the unrecorded payments for the next
      // attempt.
      m_sending.clear();
      fail(error->message);
    } else if (m_paymentChanges > 0 || m_fetchingPayments) {
      if (m_paymentChanges > 0) {
        --m_paymentChanges;
      }
      m_fetchingPayments = false;
      if (m_host) {
        CustomSnackbar::show(m_host, error->message, SnackbarType::error);
      }
    }
  }
}

QCoro::Task<std::optional<QString>> OrderDetailsController::askReason(QWidget* context, QString title, QString message,
                                                                      QString hint, QString confirmText) {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Cancellation Reason"), content);
  column->addWidget(label);
  auto* field = new QPlainTextEdit(content);
  field->setObjectName(QStringLiteral("cancel_reason"));
  field->setPlaceholderText(hint);
  field->setTabChangesFocus(true);
  field->setFixedHeight(64);
  a11y::labelField(label, field);
  column->addWidget(field);
  auto* error = new QLabel(content);
  AppTheme::setTextColor(error, AppTheme::error);
  error->hide();
  column->addWidget(error);
  // Shared ownership lets the confirm handler store the text where the coroutine can still read it
  // after the dialog's widgets are gone.
  auto reason = std::make_shared<QString>();
  QPointer<QWidget> holder(content);
  AppConfirmDialog::Options options;
  options.title = std::move(title);
  options.message = std::move(message);
  options.content = content;
  options.confirmText = std::move(confirmText);
  options.confirmColor = AppTheme::error;
  options.icon = AppIcon::Warning;
  options.onConfirm = [holder, field, error, reason] {
    const QString typed = field->toPlainText().trimmed();
    // Whitespace counts as empty. Returning here leaves the sheet open with the error visible, so
    // the user can correct the entry.
    if (typed.isEmpty()) {
      error->setText(QStringLiteral("Reason is required"));
      error->show();
      return;
    }
    *reason = typed;
    if (ModalSheet* sheet = holder ? ModalSheet::of(holder) : nullptr) {
      sheet->pop(true);
    }
  };
  const std::optional<bool> answer = co_await AppConfirmDialog::show(context, options);
  // Closing the dialog without an answer is treated like an explicit refusal.
  if (!answer.value_or(false)) {
    co_return std::nullopt;
  }
  co_return *reason;
}

}  // namespace velto
