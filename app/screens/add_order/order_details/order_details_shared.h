#pragma once

#include "core/utils/await_guard.h"
#include "enums/order_status.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_payment_record_model/order_payment_record_model.h"
#include "screens/add_order/order_details/widgets/payment_input_section.h"

#include "widgets/app_icons.h"

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace velto {

struct AppContext;
class OrderDetailsController;

// Pieces both order-details screens are built from.
namespace orderdetails {

double itemsTotal(const QList<OrderItemModel>& lines);
qint64 itemCount(const QList<OrderItemModel>& lines);
// The discount a field holds: rupees with paisa (rounded to the paisa), 0 when empty or not a number.
double discountAmount(const QString& text);
// How a discount field holds an amount: "62.25", "62", and empty for none (0 or less).
QString discountText(std::optional<double> amount);
double decimal(const QString& text);
// "NPR " and the amount rounded to whole rupees.
QString npr(double value);
// What the recorded payments add up to, less their refunds.
double paidTotal(const QList<OrderPaymentRecordModel>& payments);
// The lines with the quantity of the line at `index` changed by `delta`; none when there is no
// such line or its quantity would drop below 1.
std::optional<QList<OrderItemModel>> withQuantityChanged(const QList<OrderItemModel>& lines, int index, qint64 delta);
// Removes the line at `index`. The last line is never removed (a message says so). A line already
// on the server is removed there at once through the controller, after the user confirms; one not
// yet sent leaves the lines. Gives the lines without it, or none when the lines stay as they are.
// `guard` is the screen's: once it stops holding, nothing is removed after the question.
QCoro::Task<std::optional<QList<OrderItemModel>>> removeLine(QWidget* screen, AwaitGuard guard,
                                                             QPointer<OrderDetailsController> controller,
                                                             QList<OrderItemModel> lines, int index);
// Lines differ in count, or a line's quantity differs from the baseline line with its id.
bool linesDiffer(const QList<OrderItemModel>& lines, const QList<OrderItemModel>& baseline);
// The payment chip: "Refunded", "100% Paid", "<n>% Paid" or "Unpaid" with its colour.
void paymentChip(const QString& paymentStatus, double due, double paid, QString& text, QColor& colour);
// Whether the print icon shows (printing on remotely and the role may print bills).
bool canPrint(AppContext& context);
bool hasBillingPermission(AppContext& context, bool create);
bool mayCancelOrders(AppContext& context);

QPushButton* iconButton(AppIcon icon, const QString& name, QWidget* parent);
QPushButton* link(const QString& text, const QColor& colour, QWidget* parent);
QPushButton* primaryButton(const QString& text, QWidget* parent);
QLabel* chip(const QString& text, const QColor& colour, QWidget* parent);
// The blue status button that opens the status sheet, labelled by `caption`.
QPushButton* statusButton(QLabel* caption, int height, QWidget* parent);
// The status on that button: its label and a drop-down mark.
void showStatus(QPushButton* button, OrderStatus status);
QLineEdit* labelledField(const QString& label, const QString& hint, QWidget* parent, QVBoxLayout* layout);
void clearLayout(QLayout* layout);

// The lines grouped by product (groups in the order of their first line), each line with its
// quantity controls (or "Qty: n" when locked).
void fillLineGroups(QVBoxLayout* layout, QWidget* parent, const QList<OrderItemModel>& lines, bool locked,
                    std::function<void(int)> increment, std::function<void(int)> decrement,
                    std::function<void(int)> remove);

QCoro::Task<bool> confirmRemoveItem(QWidget* context, QString name);
QCoro::Task<std::optional<OrderStatus>> pickStatus(QWidget* context, QString title, std::optional<OrderStatus> current);

// What the payment panel starts from: the lines' count, what is due after `discount`, the
// recorded payments and those entered but not yet recorded.
PaymentInputSection::Inputs paymentInputs(const QList<OrderItemModel>& lines, double discount,
                                          const OrderDetailsController& controller);
// The "Add Payment" sheet of both screens: the payment panel over `inputs`, kept up to date with
// the payments the controller holds, a close button and, when `withSave`, "Save Payment" (enabled
// as `saveEnabled` says at first, then as `changed` answers each report of the panel). True when
// the sheet was closed by "Save Payment".
using PaymentSheetChange =
    std::function<bool(const QList<OrderPaymentModel>& payments, const std::optional<QString>& note, double left)>;
QCoro::Task<bool> paymentSheet(QWidget* screen, QPointer<OrderDetailsController> controller,
                               PaymentInputSection::Inputs inputs, bool withSave, bool saveEnabled,
                               PaymentSheetChange changed);

// The completion dialog over the lines, the whole-rupee discount and the recorded payments; none
// when backed out.
QCoro::Task<std::optional<ConfirmOrderDialogResult>> confirmCompletion(QWidget* screen,
                                                                       QPointer<OrderDetailsController> controller,
                                                                       QList<OrderItemModel> lines, double discount,
                                                                       std::optional<QString> settlementNote);

PaymentInputSection::DeleteAction deleteAction(QPointer<OrderDetailsController> controller);
PaymentInputSection::RefundAction refundAction(QPointer<OrderDetailsController> controller);

}  // namespace orderdetails
}  // namespace velto
