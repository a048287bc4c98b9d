#pragma once

#include "enums/order_status.h"
#include "models/order_item_model/order_item_model.h"
#include "screens/order_details/widgets/payment_input_section.h"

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
// A whole number of rupees, 0 when empty or not one.
qint64 wholeNumber(const QString& text);
double decimal(const QString& text);
// "NPR " and the amount rounded to whole rupees.
QString npr(double value);
// Lines differ in count, or a line's quantity differs from the baseline line with its id.
bool linesDiffer(const QList<OrderItemModel>& lines, const QList<OrderItemModel>& baseline);
// The payment chip: "Refunded", "100% Paid", "<n>% Paid" or "Unpaid" with its colour.
void paymentChip(const QString& paymentStatus, double due, double paid, QString& text, QColor& colour);
// Whether the print icon shows (printing on remotely and the role may print bills).
bool canPrint(AppContext& context);
bool hasBillingPermission(AppContext& context, bool create);
bool mayCancelOrders(AppContext& context);

QPushButton* iconButton(const QString& glyph, const QString& name, QWidget* parent);
QPushButton* link(const QString& text, const QColor& colour, QWidget* parent);
QPushButton* primaryButton(const QString& text, QWidget* parent);
QLabel* chip(const QString& text, const QColor& colour, QWidget* parent);
QLineEdit* labelledField(const QString& label, const QString& hint, QWidget* parent, QVBoxLayout* layout);
void clearLayout(QLayout* layout);

// The lines grouped by product (groups in the order of their first line), each line with its
// quantity controls (or "Qty: n" when locked).
void fillLineGroups(QVBoxLayout* layout, QWidget* parent, const QList<OrderItemModel>& lines, bool locked,
                    std::function<void(int)> increment, std::function<void(int)> decrement,
                    std::function<void(int)> remove);

QCoro::Task<bool> confirmRemoveItem(QWidget* context, QString name);
QCoro::Task<std::optional<OrderStatus>> pickStatus(QWidget* context, QString title, std::optional<OrderStatus> current);

PaymentInputSection::DeleteAction deleteAction(QPointer<OrderDetailsController> controller);
PaymentInputSection::RefundAction refundAction(QPointer<OrderDetailsController> controller);

}  // namespace orderdetails
}  // namespace velto
