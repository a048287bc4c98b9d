/*
 * Runs the multi-step interactions of the order-details screen as coroutines: each opens a dialog,
 * sheet or route, waits for the result, then changes the screen's state or passes a request to the
 * controller. The helpers in the inner namespace build the dialogs and report what was chosen; the
 * screen's members decide what follows from it. The screen can disappear during a wait, so a guard
 * taken beforehand is tested before its members are used again. wide() separates two layouts with
 * different rules for notes, discounts, entered payments and leaving. In the narrow one, the
 * payment sheet and the leave dialog both feed into saveChanges().
 */
#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/money.h"
#include "screens/add_order/add_item_parts.h"
#include "screens/add_order/order_details/order_details_controller.h"
#include "screens/add_order/order_details/order_details_screen.h"
#include "screens/add_order/order_details/order_details_shared.h"
#include "screens/add_order/order_details/widgets/discount_input.h"
#include "screens/add_order/order_details/widgets/payment_input_section.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_layout.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

// The flows of the order-details screen: saving, cancelling, payments, discount, status, checkout,
// adding items and leaving.

namespace velto {

namespace orderdetails {
namespace {

// What the payment sheet reports as the user changes it: whether "Save Payment" is enabled.
// `overEntered`: more is entered than is due; such entries are never kept for recording.
using PaymentSheetChange = std::function<bool(const QList<OrderPaymentModel>& payments,
                                              const std::optional<QString>& note, double left, bool overEntered)>;

QCoro::Task<bool> confirmRemoveItem(QWidget* context, QString name) {
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Remove Item");
  options.message = QStringLiteral("Are you sure you want to remove \"") + name +
                    QStringLiteral("\" from this order? This action will immediately update the order.");
  options.confirmText = QStringLiteral("Remove");
  options.confirmColor = AppTheme::error;
  options.icon = AppIcon::Delete;
  const std::optional<bool> answer = co_await AppConfirmDialog::show(context, options);
  // Closing the dialog without choosing counts as a refusal.
  co_return answer.value_or(false);
}

// Returns the shortened list only when the line was removed locally. No value means either that
// nothing was removed or that the controller was asked to delete the line on the server, so the
// caller must not edit its own list then. The arguments are taken by value because the coroutine's
// frame has to own them across the wait.
QCoro::Task<std::optional<QList<OrderItemModel>>> removeLine(QWidget* screen, AwaitGuard guard,
                                                             QPointer<OrderDetailsController> controller,
                                                             QList<OrderItemModel> lines, int index) {
  if (index < 0 || index >= lines.size()) {
    co_return std::nullopt;
  }
  // This check precedes the split between server and local lines, so neither kind can be removed
  // as the last one.
  if (lines.size() == 1) {
    CustomSnackbar::show(screen, QStringLiteral("Order must have at least 1 item"), SnackbarType::error);
    co_return std::nullopt;
  }
  const OrderItemModel line = lines[index];
  if (const std::optional<qint64> serverId = line.serverItemId()) {
    // The order of the operands matters: the guard and the controller are tested after the dialog
    // has closed, as either may have gone while it was open.
    if (co_await confirmRemoveItem(screen, line.name) && guard && controller) {
      controller->deleteItem(*serverId);
    }
    co_return std::nullopt;
  }
  lines.removeAt(index);
  co_return lines;
}

// Answers no unless permissions have been loaded successfully and include the cancel right; a
// missing bloc or one still loading therefore denies.
bool mayCancelOrders(AppContext& context) {
  if (!context.providers.contains<RbacBloc>()) {
    return false;
  }
  const auto* success = std::get_if<RbacSuccess>(&context.providers.read<RbacBloc>().state());
  return success && success->permissions.contains(AppPermission::cancelOrder);
}

QCoro::Task<std::optional<OrderStatus>> pickStatus(QWidget* context, QString title,
                                                   std::optional<OrderStatus> current) {
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 16, 20, 16);
  auto* heading = new QLabel(title, body);
  heading->setFont(AppTheme::font(17, QFont::Bold));
  column->addWidget(heading);
  for (OrderStatus status : {OrderStatus::cancelled, OrderStatus::pending, OrderStatus::paymentPending,
                             OrderStatus::confirmed, OrderStatus::inProgress, OrderStatus::completed}) {
    auto* row = new QPushButton(orderStatusLabel(status), body);
    row->setMinimumHeight(40);
    // With no current status the comparison is false for each row, so none is highlighted.
    const bool chosen = current == status;
    row->setStyleSheet(AppTheme::themed(
        chosen
            ? QStringLiteral("QPushButton { color: %primary%; font-weight: bold; background: %selectedFill%; "
                             "border: none; border-radius: 8px; } QPushButton:focus { border: 2px solid %primary%; }")
            : QStringLiteral("QPushButton { background: white; border: none; border-radius: 8px; }"
                             "QPushButton:focus { border: 2px solid %primary%; }")));
    a11y::activateOnEnter(row);
    a11y::setSelected(row, chosen);
    // Using body as the context object ends the connection with the sheet's content, so the
    // captured pointer is not used after that.
    QObject::connect(row, &QPushButton::clicked, body, [body, status] { ModalSheet::of(body)->pop(status); });
    column->addWidget(row);
  }
  ModalSheet::Options options;
  options.shape = ModalShape::topRounded(20);
  options.maxWidth = 420;
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(context, body, options);
  co_return co_await ResponsiveModalUtil::awaitResult<OrderStatus>(sheet);
}

PaymentInputSection::Inputs paymentInputs(const QList<OrderItemModel>& lines, double discount,
                                          const OrderDetailsController& controller) {
  PaymentInputSection::Inputs inputs;
  inputs.totalItems = add_item_parts::cartUnits(lines);
  // The amount is net of the discount, which is also passed separately for display. A cart total
  // of 120 with a discount of 20 gives totalAmount 100 and discount 20; with a discount of 0 the
  // discount field stays unset.
  inputs.totalAmount = add_item_parts::cartTotal(lines) - discount;
  if (discount > 0) {
    inputs.discount = discount;
  }
  inputs.existingPayments = controller.payments();
  inputs.pendingPayments = controller.pendingPayments();
  return inputs;
}

// The result says whether the request was sent, not whether the payment is gone. A controller that
// no longer exists gives false.
QCoro::Task<bool> runDelete(QPointer<OrderDetailsController> controller, qint64 paymentId) {
  co_return controller && controller->deletePayment(paymentId);
}

QCoro::Task<bool> runRefund(QPointer<OrderDetailsController> controller, qint64 paymentId, double amount,
                            QString reason) {
  co_return controller && controller->refundPayment(paymentId, amount, std::move(reason));
}

PaymentInputSection::DeleteAction deleteAction(QPointer<OrderDetailsController> controller) {
  // The lambda calls a coroutine rather than being one. A coroutine lambda reads its captures from
  // the closure, which may be destroyed while it is suspended; runDelete() receives the pointer as
  // a parameter and so keeps it in its own frame.
  return [controller](qint64 paymentId) { return runDelete(controller, paymentId); };
}

PaymentInputSection::RefundAction refundAction(QPointer<OrderDetailsController> controller) {
  return [controller](qint64 paymentId, double amount, QString reason) {
    return runRefund(controller, paymentId, amount, std::move(reason));
  };
}

// Shows the payment panel in a sheet and returns true only when the save button closed it. The
// panel's edits are not part of the result: they reach the caller through `changed`, whose return
// value also enables or disables that button.
QCoro::Task<bool> paymentSheet(QWidget* screen, QPointer<OrderDetailsController> controller,
                               PaymentInputSection::Inputs inputs, bool withSave, bool saveEnabled,
                               PaymentSheetChange changed) {
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 16, 20, 16);
  auto* head = new QHBoxLayout();
  auto* title = new QLabel(QStringLiteral("Add Payment"), body);
  title->setFont(AppTheme::font(18, QFont::Bold));
  head->addWidget(title);
  head->addStretch(1);
  QPushButton* close = iconButton(AppIcon::Close, QStringLiteral("Close"), body);
  head->addWidget(close);
  column->addLayout(head);
  QPushButton* save = nullptr;
  // Without this button the sheet can only be closed, so the result is false.
  if (withSave) {
    save = primaryButton(QStringLiteral("Save Payment"), body);
    save->setFixedWidth(300);
    save->setEnabled(saveEnabled);
  }
  // The button is created before the panel, although it is laid out below it, because the panel's
  // callback needs it.
  QPointer<QPushButton> saveButton(save);
  // The callback has to ask the panel about over-entry, yet it is handed to the panel's
  // constructor before the panel's address is known. This shared slot is filled right after
  // construction; a call made during construction finds it empty and reports no over-entry.
  auto panelHolder = std::make_shared<QPointer<PaymentInputSection>>();
  auto* panel = new PaymentInputSection(
      inputs,
      [saveButton, panelHolder, changed = std::move(changed)](const QList<OrderPaymentModel>& payments,
                                                              const std::optional<QString>& note, double left) {
        const bool overEntered = *panelHolder && (*panelHolder)->overEntered();
        const bool enable = changed(payments, note, left, overEntered);
        if (saveButton) {
          saveButton->setEnabled(enable);
        }
      },
      deleteAction(controller), refundAction(controller), body);
  *panelHolder = panel;
  if (controller) {
    // Recorded payments show as they change; what was entered is then recorded or still pending.
    QObject::connect(controller, &OrderDetailsController::paymentsChanged, panel,
                     [panel, controller, inputs]() mutable {
                       // The closure works on its own mutable copy of the inputs, so the item
                       // totals and discount stay as they were when the sheet opened, while both
                       // payment lists are replaced.
                       if (controller) {
                         inputs.existingPayments = controller->payments();
                         inputs.pendingPayments = {};
                         panel->update(inputs);
                       }
                     });
  }
  auto* scroll = framelessScrollArea(body);
  scroll->setWidget(panel);
  column->addWidget(scroll, 1);
  if (save) {
    // The button sits outside the scroll area, so it stays in view however long the payment list
    // grows.
    column->addWidget(save, 0, Qt::AlignRight);
    QObject::connect(save, &QPushButton::clicked, body, [body] { ModalSheet::of(body)->pop(true); });
  }
  // Popping without a value makes the result false, the same as dismissing the sheet.
  QObject::connect(close, &QPushButton::clicked, body, [body] { ModalSheet::of(body)->pop(); });
  ModalSheet::Options options;
  options.maxWidth = 800;
  // The sheet may take up to 85% of the window's height: in a window 1000 pixels high the limit is
  // 850.
  options.maxHeight = static_cast<int>(screen->window()->height() * 0.85);
  options.shape = ModalShape::topRounded(20);
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(screen, body, options);
  const std::optional<bool> saved = co_await ResponsiveModalUtil::awaitResult<bool>(sheet);
  co_return saved.value_or(false);
}

QCoro::Task<std::optional<ConfirmOrderDialogResult>> confirmCompletion(QWidget* screen,
                                                                       QPointer<OrderDetailsController> controller,
                                                                       QList<OrderItemModel> lines, double discount,
                                                                       std::optional<QString> settlementNote) {
  const double total = add_item_parts::cartTotal(lines);
  ConfirmOrderDialog::Inputs inputs;
  if (controller) {
    inputs.existingPayments = controller->payments();
    inputs.pendingPayments = controller->pendingPayments();
  }
  inputs.totalItems = add_item_parts::cartUnits(lines);
  inputs.discount = discount;
  // This is the amount before any payments, which are passed separately above. The floor keeps it
  // from going negative: a total of 50 with a discount of 60 gives 0.
  inputs.remainingAmount = std::max(0.0, total - discount);
  inputs.subtotal = total;
  inputs.settlementNote = std::move(settlementNote);
  co_return co_await ConfirmOrderDialog::show(screen, inputs, deleteAction(controller), refundAction(controller));
}

}  // namespace
}  // namespace orderdetails

QCoro::Task<> OrderDetailsScreen::showStatusSheet() {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<OrderStatus> chosen = co_await orderdetails::pickStatus(
      this, wide() ? QStringLiteral("Update Order Status") : QStringLiteral("Status"), m_status);
  // Closing the sheet without a choice leaves the status as it was.
  if (guard && chosen) {
    setStatus(*chosen);
  }
}

QCoro::Task<> OrderDetailsScreen::editDiscount() {
  const AwaitGuard guard = m_awaits.guard();
  // The change is marked from the input's callback and the dialog's answer is not read below, so
  // "Done" only closes it; that is also why the wide dialog offers no cancel button.
  auto* input = new DiscountInput(m_discount, itemsTotal(), [this] {
    m_hasChanges = true;
    rebuildBar();
  });
  if (wide()) {
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Edit Discount");
    options.content = input;
    options.confirmText = QStringLiteral("Done");
    options.showCancel = false;
    co_await AppConfirmDialog::show(this, options);
  } else {
    auto* done = orderdetails::primaryButton(QStringLiteral("Done"), nullptr);
    done->setFixedWidth(120);
    QObject::connect(done, &QPushButton::clicked, input, [input] { ModalSheet::of(input)->pop(); });
    AppBottomSheetOptions options;
    options.actions = {done};
    co_await AppBottomSheet::show<bool>(input, this, QStringLiteral("Edit Discount"), options);
  }
  if (guard) {
    rebuildBar();
  }
}

QCoro::Task<> OrderDetailsScreen::removeLine(int index) {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QList<OrderItemModel>> lines =
      co_await orderdetails::removeLine(this, guard, m_controller, m_lines, index);
  // No value also covers a line whose deletion was sent to the server; the displayed lines are
  // left alone here in that case.
  if (guard && lines) {
    m_lines = std::move(*lines);
    afterEdit();
  }
}

// Checks come first, dialogs next and the request last. A newly chosen cancellation is diverted to
// its own flow, a new completion first asks for payments and a settlement note, and only then is
// an update, or just the pending payments, given to the controller. Backing out of a dialog sends
// nothing.
QCoro::Task<> OrderDetailsScreen::saveChanges() {
  const AwaitGuard guard = m_awaits.guard();
  if (m_controller->isSaving()) {
    co_return;
  }
  // The narrow layout saves the order it shows, whose id the loaded details may have set.
  std::optional<qint64> orderId = m_controller->orderId();
  if (!wide()) {
    // The label must be a whole number to count as an id: "152" gives 152, while an empty label or
    // "#152" fails the conversion and ends the save quietly.
    bool whole = false;
    const qint64 shown = m_orderIdLabel->text().toLongLong(&whole);
    orderId = whole ? std::optional<qint64>(shown) : std::nullopt;
  }
  if (!orderId) {
    co_return;
  }
  // One save at a time: a second press while the completion's dialog is open is dropped.
  const SubmissionGate::Attempt attempt = m_saveGate->attempt();
  if (!attempt) {
    co_return;
  }
  // When no status has been picked, the wide layout sends confirmed and the narrow one pending.
  const OrderStatus chosen = m_status.value_or(wide() ? OrderStatus::confirmed : OrderStatus::pending);
  const OrderStatus previous = baselineStatus().value_or(OrderStatus::pending);
  // A cancellation needs the permission check and a reason, which a plain update would bypass.
  // Only the change to cancelled is diverted; saving an order that already was cancelled continues
  // below.
  if (chosen == OrderStatus::cancelled && previous != OrderStatus::cancelled) {
    co_await cancelOrder();
    co_return;
  }
  const double total = itemsTotal();
  const double discount = orderdetails::discountAmount(m_discount->text());
  // A discount equal to the total is accepted: with a total of 80, 80 passes and 80.01 is refused.
  if (total < discount) {
    CustomSnackbar::show(this, QStringLiteral("Discount cannot exceed total amount"), SnackbarType::error);
    co_return;
  }
  // The editor sends the note typed at completion only; the narrow layout keeps the order's own.
  std::optional<QString> note;
  // The dialog belongs to the change to completed, so saving an already completed order does not
  // ask again.
  if (chosen == OrderStatus::completed && previous != OrderStatus::completed) {
    const std::optional<ConfirmOrderDialogResult> result =
        co_await orderdetails::confirmCompletion(this, m_controller, m_lines, discount, wide() ? std::nullopt : m_note);
    // Backing out of the completion dialog abandons the whole save, not just the payments.
    if (!guard || !result) {
      co_return;
    }
    if (wide() && !result->payments.isEmpty()) {
      double sum = 0;
      for (const OrderPaymentModel& payment : result->payments) {
        sum += payment.amount;
      }
      // With a total of 100, a discount of 10 and payments of 40 and 50, nothing is left and the
      // status becomes paid; with the 40 alone, 50 is left and it becomes partially_paid.
      const double left = total - discount - sum;
      m_paymentStatus = left <= 0 ? QStringLiteral("paid") : QStringLiteral("partially_paid");
    }
    // The dialog showed what was still pending: what it gives back replaces it.
    m_controller->setPendingPayments(result->payments);
    note = result->settlementNote;
    // A dialog that returns no note leaves the narrow layout's existing one in place.
    if (!wide() && result->settlementNote) {
      m_note = result->settlementNote;
    }
  }
  // The wide layout sends an update on each save. The narrow one sends it only when something
  // differs from the baseline, otherwise just the pending payments, and nothing when there are
  // none.
  if (wide()) {
    UpdateOrder update = orderUpdate(*orderId, chosen);
    update.overallNote = note;
    update.discount = discount;
    m_controller->save(update);
  } else if (changedFromBaseline(false)) {
    UpdateOrder update = orderUpdate(*orderId, chosen);
    update.overallNote = m_note && !m_note->isEmpty() ? m_note : std::nullopt;
    // Here a zero discount and an empty note are sent as absent values, while the wide branch
    // sends its discount even when it is 0.
    update.discount = discount == 0 ? std::nullopt : std::optional<double>(discount);
    m_controller->save(update);
  } else if (!m_controller->pendingPayments().isEmpty()) {
    // Without an update the controller goes straight to sending the payments.
    m_controller->save(std::nullopt);
  }
}

// Decides what is to be cancelled, asks for the reason, then sends one request: to the bill bloc
// when the bill is involved, otherwise to the controller. The permission is checked before any
// choice or reason is asked for.
QCoro::Task<> OrderDetailsScreen::cancelOrder() {
  const AwaitGuard guard = m_awaits.guard();
  // One cancellation at a time: a second press while its dialogs are open is dropped.
  const SubmissionGate::Attempt attempt = m_cancelGate->attempt();
  if (!attempt) {
    co_return;
  }
  if (!orderdetails::mayCancelOrders(m_context)) {
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Permission Denied");
    options.message = QStringLiteral("You do not have permission to cancel orders.");
    options.confirmText = QStringLiteral("OK");
    options.showCancel = false;
    co_await AppConfirmDialog::show(this, options);
    co_return;
  }
  if (!m_controller->orderId()) {
    co_return;
  }
  // Only the narrow layout looks up the order's bill.
  const bool activeBill = m_bill && !m_bill->status.toLower().contains(QStringLiteral("cancel"));
  // The numbers are those askCancelChoice() returns: 1 for the bill alone, 2 for the order alone,
  // 3 for both. Without an active bill the order alone is the default.
  int choice = 2;
  if (activeBill && m_billBloc) {
    if (m_status == OrderStatus::cancelled) {
      choice = 1;
    } else {
      const std::optional<int> answer = co_await askCancelChoice();
      if (!guard || !answer) {
        co_return;
      }
      choice = *answer;
    }
  }
  if (choice == 1 || choice == 3) {
    const std::optional<QString> reason = co_await OrderDetailsController::askReason(
        this, choice == 3 ? QStringLiteral("Cancel Order & Bill") : QStringLiteral("Cancel Bill"),
        QStringLiteral("Please provide a reason for cancelling the bill."), QStringLiteral("Required to cancel bill"),
        QStringLiteral("Confirm Cancellation"));
    // The bill is tested again because it may have been replaced or cleared while the reason was
    // being typed.
    if (guard && reason && m_bill) {
      // Only the bill's cancellation is sent from here. For choice 3 the reason is kept for the
      // order as well; for choice 1 the field is emptied, so a reason left from an earlier attempt
      // cannot linger.
      m_pendingCancelReason = choice == 3 ? reason : std::nullopt;
      m_billBloc->add(CancelBill{m_bill->id, *reason, m_billUuid});
    }
    co_return;
  }
  const std::optional<QString> reason = co_await OrderDetailsController::askReason(
      this, QStringLiteral("Cancel Order"),
      wide() ? QStringLiteral("Please provide a reason for cancelling the order.")
             : QStringLiteral("Please provide a reason for cancelling this order."),
      QStringLiteral("Required to cancel order"),
      wide() ? QStringLiteral("Confirm Cancellation") : QStringLiteral("Yes, Cancel Order"));
  if (guard && reason) {
    // The narrow layout sends an empty reason as none.
    m_controller->cancelOrder(wide() || !reason->isEmpty() ? reason : std::nullopt);
  }
}

// Offers the three cancellations and a way out, and returns the number of the chosen one or no
// value. The dialog itself answers only with a bool, so the number travels through the shared
// `choice`, written just before the sheet is popped.
QCoro::Task<std::optional<int>> OrderDetailsScreen::askCancelChoice() {
  auto* content = new QWidget();
  auto* column = kit::flushColumn(content, 8);
  auto choice = std::make_shared<std::optional<int>>();
  QPointer<QWidget> holder(content);
  struct Entry {
    QString text;
    QString style;
    // No value marks the entry that only closes the dialog.
    std::optional<int> answer;
  };
  const Entry entries[] = {
      {QStringLiteral("Cancel Both (Bill & Order)"),
       QStringLiteral("QPushButton { background: %error%; color: %onError%; border-radius: 8px; font-weight: bold; }"),
       3},
      {QStringLiteral("Cancel Bill Only"),
       QStringLiteral("QPushButton { background: white; color: %error%; border: 1px solid %error%; border-radius: 8px; "
                      "font-weight: bold; }"),
       1},
      {QStringLiteral("Cancel Order Only"),
       QStringLiteral(
           "QPushButton { background: white; color: %warningText%; border: 1px solid %warning%; border-radius: 8px; "
           "font-weight: bold; }"),
       2},
      {QStringLiteral("Dismiss"),
       QStringLiteral("QPushButton { background: %neutralFill%; color: %focusRing%; border-radius: 8px; }"),
       std::nullopt},
  };
  for (const Entry& entry : entries) {
    // "&&": a button takes a single "&" for a shortcut mark.
    auto* button = new QPushButton(QString(entry.text).replace(QLatin1Char('&'), QStringLiteral("&&")), content);
    button->setFixedSize(300, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(AppTheme::themed(
        entry.style + QStringLiteral(" QPushButton:focus { outline: none; border: 3px solid %primary%; }")));
    a11y::activateOnEnter(button);
    // Each button's handler captures its own copy, so it does not depend on the entry table.
    const std::optional<int> answer = entry.answer;
    connect(button, &QPushButton::clicked, content, [holder, choice, answer] {
      *choice = answer;
      if (ModalSheet* sheet = holder ? ModalSheet::of(holder) : nullptr) {
        // "Dismiss" pops false and so ends up in the same branch as closing the dialog in another
        // way.
        sheet->pop(answer.has_value());
      }
    });
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Cancel Options");
  options.message = QStringLiteral("This order has an active bill. What would you like to cancel?");
  options.content = content;
  options.icon = AppIcon::Warning;
  // Both standard buttons are hidden because the entries above take their place.
  options.showConfirm = false;
  options.showCancel = false;
  const std::optional<bool> answered = co_await AppConfirmDialog::show(this, options);
  if (!answered.value_or(false)) {
    co_return std::nullopt;
  }
  co_return *choice;
}

// The layouts commit at different moments. The narrow one writes each edit to the controller and
// the screen as it happens, so entries stay pending even if the sheet is closed without saving.
// The wide one collects edits in a separate state and hands them over only after "Save Payment".
QCoro::Task<> OrderDetailsScreen::openPaymentSheet() {
  const AwaitGuard guard = m_awaits.guard();
  PaymentInputSection::Inputs inputs =
      orderdetails::paymentInputs(m_lines, orderdetails::decimal(m_discount->text()), *m_controller);
  if (!wide()) {
    const OrderStatus shown = baselineStatus().value_or(OrderStatus::pending);
    inputs.isReadOnly = shown == OrderStatus::cancelled;
    inputs.paymentStatus = m_loaded ? m_loaded->paymentStatus : opened().paymentStatus;
    inputs.settlementNote = m_loaded ? m_loaded->settlementNote : std::nullopt;
    // The callback is held by the sheet's panel, so it must be able to notice that the screen has
    // gone.
    QPointer<OrderDetailsScreen> screen(this);
    const bool ro = inputs.isReadOnly;
    const orderdetails::PaymentSheetChange changed = [screen, ro](const QList<OrderPaymentModel>& payments,
                                                                  const std::optional<QString>& note, double left,
                                                                  bool overEntered) {
      // A read-only sheet can still report, but its reports must not overwrite the pending
      // payments, the note or the remaining amount.
      if (!screen || ro) {
        return true;
      }
      // Entries above what is due are never kept for the bar's Save to record.
      screen->m_controller->setPendingPayments(overEntered ? QList<OrderPaymentModel>() : payments);
      screen->m_note = note;
      screen->m_remaining = left;
      screen->checkAllChanges();
      // Saving needs an actual change, and nothing entered beyond what is due.
      return screen->m_hasChanges && left >= 0 && !overEntered;
    };
    const bool saved = co_await orderdetails::paymentSheet(this, m_controller, inputs, !locked(), true, changed);
    if (guard && saved) {
      co_await saveChanges();
    }
    co_return;
  }
  // The editor records what the sheet holds at once, with the settlement note when it changed.
  const QString note0 = m_loaded ? m_loaded->settlementNote.value_or(QString()) : QString();
  struct SheetState {
    QList<OrderPaymentModel> payments;
    QString note;
    double remaining = 0;
  };
  // Shared between the callback and this coroutine, because the values are read after the sheet
  // has closed.
  auto state = std::make_shared<SheetState>();
  state->note = note0;
  state->payments = m_controller->pendingPayments();
  inputs.isReadOnly = m_order && m_order->status == OrderStatus::cancelled;
  inputs.paymentStatus = m_paymentStatus;
  inputs.settlementNote = note0;
  const orderdetails::PaymentSheetChange changed = [state, note0](const QList<OrderPaymentModel>& payments,
                                                                  const std::optional<QString>& note, double left,
                                                                  bool overEntered) {
    state->payments = overEntered ? QList<OrderPaymentModel>() : payments;
    state->note = note.value_or(QString());
    state->remaining = left;
    // Either a payment or a changed note is enough: a new note with no payment enables the button,
    // while no payment and the same note keeps it disabled.
    return !overEntered && (!state->payments.isEmpty() || state->note != note0);
  };
  const bool saved =
      co_await orderdetails::paymentSheet(this, m_controller, inputs, true, !state->payments.isEmpty(), changed);
  if (!guard || !saved || !m_controller->orderId()) {
    co_return;
  }
  // Left empty when the note is unchanged, so that the controller sends the payments without an
  // order update.
  std::optional<UpdateOrder> update;
  if (state->note != note0) {
    UpdateOrder edit = orderUpdate(*m_controller->orderId(), m_status.value_or(OrderStatus::pending));
    edit.overallNote = state->note.isEmpty() ? std::nullopt : std::optional<QString>(state->note);
    bool typed = false;
    const double amount = m_discount->text().trimmed().toDouble(&typed);
    // Text that is not a finite number, such as an empty field or "inf", falls back to the
    // discount the order was opened with, so saving a note does not erase it.
    edit.discount =
        typed && std::isfinite(amount) ? std::optional<double>(money::roundToCents(amount)) : opened().discount;
    update = edit;
  }
  if (!state->payments.isEmpty()) {
    // Nothing remaining means paid; with 25 still due after these entries the status becomes
    // partially_paid.
    m_paymentStatus = state->remaining <= 0 ? QStringLiteral("paid") : QStringLiteral("partially_paid");
  }
  // What the panel reports replaces what was pending: recorded rows are never in it.
  m_controller->setPendingPayments(state->payments);
  m_controller->save(update);
  rebuildBar();
}

QCoro::Task<> OrderDetailsScreen::navigateToAddItem() {
  const AwaitGuard guard = m_awaits.guard();
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/add-item-to-order"));
  // The pointer form of any_cast gives null instead of throwing, so returning from the route
  // without a list is treated like an empty one.
  const auto* added = std::any_cast<QList<OrderItemModel>>(&result);
  if (!guard || !added || added->isEmpty()) {
    co_return;
  }
  // A returned pricing already added here joins its line; a server line never merges with a new one.
  m_lines = groupLines(m_lines + *added);
  checkAllChanges();
  rebuild();
}

// Opens checkout with a copy of the loaded order, so it does nothing until the details have
// arrived.
QCoro::Task<> OrderDetailsScreen::checkout() {
  const AwaitGuard guard = m_awaits.guard();
  if (!m_loaded) {
    co_return;
  }
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/checkout"), std::any(*m_loaded));
  if (!guard) {
    co_return;
  }
  // A returned bill is shown at once, ahead of the fetch below, which runs whether or not there
  // was one.
  if (const BillModel* bill = std::any_cast<BillModel>(&result)) {
    setBill(*bill);
  }
  fetchOrderAndBill();
}

// Returns true only when the screen was actually popped; each way of staying, including the narrow
// layout's save, returns false.
QCoro::Task<bool> OrderDetailsScreen::leave() {
  const AwaitGuard guard = m_awaits.guard();
  if (m_hasChanges) {
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Save Changes");
    if (wide()) {
      options.message = QStringLiteral("You have unsaved changes. Do you want to discard them?");
      options.confirmText = QStringLiteral("Discard");
      options.cancelText = QStringLiteral("Keep Editing");
    } else {
      options.message = QStringLiteral("You have unsaved changes. Do you want to save them before leaving?");
      options.confirmText = QStringLiteral("Save");
      options.cancelText = QStringLiteral("Discard");
    }
    const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
    // The editor stays unless told to discard; the narrow layout saves, or leaves on "Discard".
    if (!guard || !answer || (wide() && !*answer)) {
      co_return false;
    }
    if (!wide() && *answer) {
      co_await saveChanges();
      // saveChanges() returns once the request has been handed over, not when it has succeeded, so
      // the screen stays open to receive the outcome.
      co_return false;
    }
  }
  if (!wide()) {
    m_controller->refreshDashboard();
  }
  // Cleared before the pop, so a check for unsaved changes made during it finds none and does not
  // ask again.
  m_hasChanges = false;
  m_context.router.pop();
  co_return true;
}

QCoro::Task<> OrderDetailsScreen::back() { co_await leave(); }

}  // namespace velto
