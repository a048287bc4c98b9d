#include "screens/add_order/order_details/order_details_shared.h"

#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/utils/money.h"
#include "screens/add_order/order_details/order_details_controller.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velto::orderdetails {

double itemsTotal(const QList<OrderItemModel>& lines) {
  double total = 0;
  for (const OrderItemModel& line : lines) {
    total += line.price * static_cast<double>(line.quantity);
  }
  return total;
}

qint64 itemCount(const QList<OrderItemModel>& lines) {
  qint64 count = 0;
  for (const OrderItemModel& line : lines) {
    count += line.quantity;
  }
  return count;
}

double discountAmount(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? money::roundToCents(value) : 0;
}

QString discountText(std::optional<double> amount) {
  if (!amount || !(money::roundToCents(*amount) > 0)) {
    return QString();
  }
  QString text = money::formatAmount(*amount);
  if (text.endsWith(QLatin1String(".00"))) {
    text.chop(3);
  } else if (text.endsWith(QLatin1Char('0'))) {
    text.chop(1);
  }
  return text;
}

double decimal(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 0;
}

QString npr(double value) { return QStringLiteral("NPR ") + money::formatAmount(value); }

double paidTotal(const QList<OrderPaymentRecordModel>& payments) {
  double paid = 0;
  for (const OrderPaymentRecordModel& payment : payments) {
    paid += payment.amount - payment.refundedAmount;
  }
  return paid;
}

std::optional<QList<OrderItemModel>> withQuantityChanged(const QList<OrderItemModel>& lines, int index, qint64 delta) {
  if (index < 0 || index >= lines.size() || lines[index].quantity + delta < 1) {
    return std::nullopt;
  }
  QList<OrderItemModel> changed = lines;
  changed[index].quantity += delta;
  return changed;
}

QCoro::Task<std::optional<QList<OrderItemModel>>> removeLine(QWidget* screen, AwaitGuard guard,
                                                             QPointer<OrderDetailsController> controller,
                                                             QList<OrderItemModel> lines, int index) {
  if (index < 0 || index >= lines.size()) {
    co_return std::nullopt;
  }
  if (lines.size() == 1) {
    CustomSnackbar::show(screen, QStringLiteral("Order must have at least 1 item"), SnackbarType::error);
    co_return std::nullopt;
  }
  const OrderItemModel line = lines[index];
  if (const std::optional<qint64> serverId = line.serverItemId()) {
    if (co_await confirmRemoveItem(screen, line.name) && guard && controller) {
      controller->deleteItem(*serverId);
    }
    co_return std::nullopt;
  }
  lines.removeAt(index);
  co_return lines;
}

bool linesDiffer(const QList<OrderItemModel>& lines, const QList<OrderItemModel>& baseline) {
  if (lines.size() != baseline.size()) {
    return true;
  }
  for (const OrderItemModel& line : lines) {
    const auto found = std::find_if(baseline.begin(), baseline.end(),
                                    [&line](const OrderItemModel& base) { return base.id == line.id; });
    if (found == baseline.end() || found->quantity != line.quantity) {
      return true;
    }
  }
  return false;
}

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

bool hasBillingPermission(AppContext& context, bool create) {
  if (!context.providers.contains<RbacBloc>()) {
    return false;
  }
  const auto* success = std::get_if<RbacSuccess>(&context.providers.read<RbacBloc>().state());
  return success && success->billingPermissions.contains(create ? AppBillingPermission::createBill
                                                                : AppBillingPermission::printBill);
}

bool mayCancelOrders(AppContext& context) {
  if (!context.providers.contains<RbacBloc>()) {
    return false;
  }
  const auto* success = std::get_if<RbacSuccess>(&context.providers.read<RbacBloc>().state());
  return success && success->permissions.contains(AppPermission::cancelOrder);
}

bool canPrint(AppContext& context) { return AppConfig::enablePrinting() && hasBillingPermission(context, false); }

// A round glyph button of the order lines; it names roles, and the theme gives the colours.
const QString kDetailsIconButtonSheet = QStringLiteral(
    "QPushButton { border: none; border-radius: 18px; font-size: 16px; }"
    "QPushButton:hover { background: %hoverFill%; }"
    "QPushButton:focus { border: 2px solid %primary%; }");

QPushButton* iconButton(AppIcon icon, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setIcon(AppIcons::icon(icon, AppTheme::onSurface, 20));
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(36, 36);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(AppTheme::themed(kDetailsIconButtonSheet));
  a11y::activateOnEnter(button);
  return button;
}

QPushButton* link(const QString& text, const QColor& colour, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { color: %1; font-weight: bold; border: none; padding: 2px 4px; }"
                                      "QPushButton:focus { border: 1px solid %1; border-radius: 4px; }"))
          .arg(colour.name()));
  a11y::activateOnEnter(button);
  return button;
}

QPushButton* primaryButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setMinimumHeight(44);
  button->setMinimumWidth(160);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QPushButton { background: %primary%; color: white; font-weight: bold; border-radius: 8px; padding: 0 18px; }"
      "QPushButton:disabled { background: %disabledFill%; color: %disabledText%; }"
      "QPushButton:focus { border: 2px solid %focusRing%; }")));
  a11y::activateOnEnter(button);
  return button;
}

QLabel* chip(const QString& text, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(
      AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px; "
                                      "font-weight: bold;"))
          .arg(colour.name(), AppTheme::withOpacity(colour, 0.14).name(QColor::HexArgb)));
  label->setVisible(!text.isEmpty());
  return label;
}

QPushButton* statusButton(QLabel* caption, int height, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setMinimumHeight(height);
  button->setStyleSheet(AppTheme::themed(QStringLiteral(
      "QPushButton { background: %action%; color: white; font-weight: bold; border-radius: 8px; text-align: left; "
      "padding: 0 14px; } QPushButton:focus { border: 2px solid %focusRing%; }")));
  button->setIcon(AppIcons::icon(AppIcon::ChevronDown, Qt::white, 18));
  a11y::activateOnEnter(button);
  a11y::labelField(caption, button);
  return button;
}

void showStatus(QPushButton* button, OrderStatus status) {
  button->setText(orderStatusLabel(status));
  button->setAccessibleName(QStringLiteral("Status: ") + orderStatusLabel(status));
}

QLineEdit* labelledField(const QString& label, const QString& hint, QWidget* parent, QVBoxLayout* layout) {
  auto* caption = new QLabel(label, parent);
  caption->setFont(AppTheme::font(12, QFont::Medium));
  layout->addWidget(caption);
  auto* field = new QLineEdit(parent);
  field->setPlaceholderText(hint);
  field->setMinimumHeight(40);
  field->setStyleSheet(AppTheme::themed(
      QStringLiteral("QLineEdit { border: 1px solid %inputBorder%; border-radius: 8px; padding: 0 10px; "
                     "background: white; } QLineEdit:focus { border: 2px solid %primary%; }"
                     "QLineEdit:read-only { background: %lightGreyFill%; }")));
  a11y::labelField(caption, field);
  layout->addWidget(field);
  return field;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    if (QLayout* inner = item->layout()) {
      clearLayout(inner);
    }
    delete item;
  }
}

void fillLineGroups(QVBoxLayout* layout, QWidget* parent, const QList<OrderItemModel>& lines, bool locked,
                    std::function<void(int)> increment, std::function<void(int)> decrement,
                    std::function<void(int)> remove) {
  clearLayout(layout);
  if (lines.isEmpty()) {
    auto* empty = new QLabel(QStringLiteral("No items in order."), parent);
    AppTheme::setTextColor(empty, AppTheme::mutedText);
    layout->addWidget(empty);
    return;
  }
  QList<qint64> groups;
  for (const OrderItemModel& line : lines) {
    if (!groups.contains(line.productId)) {
      groups << line.productId;
    }
  }
  for (qint64 product : groups) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("line_group"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(
        AppTheme::themed(QStringLiteral("#line_group { background: %groupFill%; border: 1px solid %divider%; "
                                        "border-radius: 10px; }")));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    QLabel* title = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
      const OrderItemModel& line = lines[i];
      if (line.productId != product) {
        continue;
      }
      if (!title) {
        title = new QLabel(line.name, card);
        title->setFont(AppTheme::font(14, QFont::Bold));
        column->addWidget(title);
      }
      auto* row = new QHBoxLayout();
      auto* variant = new QLabel(line.variant, card);
      row->addWidget(variant, 1);
      row->addWidget(new QLabel(npr(line.price * static_cast<double>(line.quantity)), card));
      if (locked) {
        row->addWidget(new QLabel(QStringLiteral("Qty: ") + QString::number(line.quantity), card));
      } else {
        QPushButton* minus =
            iconButton(AppIcon::Minus, QStringLiteral("Decrease ") + line.name + QLatin1Char(' ') + line.variant, card);
        minus->setFixedSize(26, 26);
        minus->setIconSize(QSize(16, 16));
        QObject::connect(minus, &QPushButton::clicked, card, [decrement, i] { decrement(i); });
        row->addWidget(minus);
        auto* quantity = new QLabel(QString::number(line.quantity), card);
        quantity->setAccessibleName(QStringLiteral("Quantity ") + QString::number(line.quantity));
        row->addWidget(quantity);
        QPushButton* plus =
            iconButton(AppIcon::Plus, QStringLiteral("Increase ") + line.name + QLatin1Char(' ') + line.variant, card);
        plus->setFixedSize(26, 26);
        plus->setIconSize(QSize(16, 16));
        QObject::connect(plus, &QPushButton::clicked, card, [increment, i] { increment(i); });
        row->addWidget(plus);
        QPushButton* del =
            iconButton(AppIcon::Delete, QStringLiteral("Remove ") + line.name + QLatin1Char(' ') + line.variant, card);
        del->setIcon(AppIcons::icon(AppIcon::Delete, AppTheme::error, 20));
        QObject::connect(del, &QPushButton::clicked, card, [remove, i] { remove(i); });
        row->addWidget(del);
      }
      column->addLayout(row);
    }
    layout->addWidget(card);
  }
}

QCoro::Task<bool> confirmRemoveItem(QWidget* context, QString name) {
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Remove Item");
  options.message = QStringLiteral("Are you sure you want to remove \"") + name +
                    QStringLiteral("\" from this order? This action will immediately update the order.");
  options.confirmText = QStringLiteral("Remove");
  options.cancelText = QStringLiteral("Cancel");
  options.confirmColor = AppTheme::error;
  options.icon = AppIcon::Delete;
  const std::optional<bool> answer = co_await AppConfirmDialog::show(context, options);
  co_return answer.value_or(false);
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
    const bool chosen = current == status;
    row->setStyleSheet(AppTheme::themed(
        chosen
            ? QStringLiteral("QPushButton { color: %primary%; font-weight: bold; background: %selectedFill%; "
                             "border: none; border-radius: 8px; } QPushButton:focus { border: 2px solid %primary%; }")
            : QStringLiteral("QPushButton { background: white; border: none; border-radius: 8px; }"
                             "QPushButton:focus { border: 2px solid %primary%; }")));
    a11y::activateOnEnter(row);
    a11y::setSelected(row, chosen);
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
  inputs.totalItems = itemCount(lines);
  inputs.totalAmount = itemsTotal(lines) - discount;
  if (discount > 0) {
    inputs.discount = discount;
  }
  inputs.existingPayments = controller.payments();
  inputs.pendingPayments = controller.pendingPayments();
  return inputs;
}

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
  if (withSave) {
    save = primaryButton(QStringLiteral("Save Payment"), body);
    save->setFixedWidth(300);
    save->setEnabled(saveEnabled);
  }
  QPointer<QPushButton> saveButton(save);
  auto* panel = new PaymentInputSection(
      inputs,
      [saveButton, changed = std::move(changed)](const QList<OrderPaymentModel>& payments,
                                                 const std::optional<QString>& note, double left) {
        const bool enable = changed(payments, note, left);
        if (saveButton) {
          saveButton->setEnabled(enable);
        }
      },
      deleteAction(controller), refundAction(controller), body);
  if (controller) {
    // Recorded payments show as they change; what was entered is then recorded or still pending.
    QObject::connect(controller, &OrderDetailsController::paymentsChanged, panel,
                     [panel, controller, inputs]() mutable {
                       if (controller) {
                         inputs.existingPayments = controller->payments();
                         inputs.pendingPayments = {};
                         panel->update(inputs);
                       }
                     });
  }
  auto* scroll = new QScrollArea(body);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(panel);
  column->addWidget(scroll, 1);
  if (save) {
    column->addWidget(save, 0, Qt::AlignRight);
    QObject::connect(save, &QPushButton::clicked, body, [body] { ModalSheet::of(body)->pop(true); });
  }
  QObject::connect(close, &QPushButton::clicked, body, [body] { ModalSheet::of(body)->pop(); });
  ModalSheet::Options options;
  options.maxWidth = 800;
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
  const double total = itemsTotal(lines);
  ConfirmOrderDialog::Inputs inputs;
  if (controller) {
    inputs.existingPayments = controller->payments();
    inputs.pendingPayments = controller->pendingPayments();
  }
  inputs.totalItems = itemCount(lines);
  inputs.discount = discount;
  inputs.remainingAmount = std::max(0.0, total - discount);
  inputs.subtotal = total;
  inputs.settlementNote = std::move(settlementNote);
  co_return co_await ConfirmOrderDialog::show(screen, inputs, deleteAction(controller), refundAction(controller));
}

namespace {
QCoro::Task<bool> runDelete(QPointer<OrderDetailsController> controller, qint64 paymentId) {
  co_return controller && controller->deletePayment(paymentId);
}
QCoro::Task<bool> runRefund(QPointer<OrderDetailsController> controller, qint64 paymentId, double amount,
                            QString reason) {
  co_return controller && controller->refundPayment(paymentId, amount, std::move(reason));
}
}  // namespace

PaymentInputSection::DeleteAction deleteAction(QPointer<OrderDetailsController> controller) {
  return [controller](qint64 paymentId) { return runDelete(controller, paymentId); };
}

PaymentInputSection::RefundAction refundAction(QPointer<OrderDetailsController> controller) {
  return [controller](qint64 paymentId, double amount, QString reason) {
    return runRefund(controller, paymentId, amount, std::move(reason));
  };
}

}  // namespace velto::orderdetails
