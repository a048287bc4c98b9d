#pragma once

#include "core/utils/await_guard.h"
#include "core/utils/value_notifier.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_model/order_model.h"
#include "models/property_model/property_model.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace velto {

struct AppContext;
class OrderDetailsController;
class OrderDetailsFooter;

// The editor of an order that is still open: catalogue panels on the left (when the shell provides
// them) and on the right the order id, customer fields, status, lines with quantity controls,
// payments, discount, totals and "Save Changes". Once loaded details show the order completed or
// cancelled, it replaces itself by "/order-details" for that order.
class DesktopOrderDetailsScreen : public QWidget {
  Q_OBJECT
 public:
  DesktopOrderDetailsScreen(AppContext& context, std::optional<OrderModel> order, QWidget* parent = nullptr);
  ~DesktopOrderDetailsScreen() override;

  bool hasChanges() const { return m_hasChanges; }
  QList<OrderItemModel> lines() const { return m_lines; }
  std::optional<OrderStatus> chosenStatus() const { return m_status; }
  QLineEdit* discountField() const { return m_discount; }
  QLineEdit* customerField() const { return m_customer; }
  QPushButton* saveButton() const { return m_save; }
  OrderDetailsController* controller() const { return m_controller; }
  double itemsTotal() const;

  // The flows, as the panel's controls run them.
  void setStatus(OrderStatus status);
  QCoro::Task<> saveChanges();
  QCoro::Task<> cancelOrder();
  QCoro::Task<> openPaymentSheet();
  QCoro::Task<> editDiscount();
  QCoro::Task<> showStatusSheet();
  // Asks about unsaved changes and leaves; false when the user stays.
  QCoro::Task<bool> leave();
  QCoro::Task<> back();

 private:
  void loadOrderData(const OrderDetailModel& details);
  void onFieldChanged();
  void rebuildLines();
  void rebuildFooter();
  void updateQuantity(int index, qint64 delta);
  QCoro::Task<> removeLine(int index);
  bool locked() const;
  double discountAmount() const;

  AppContext& m_context;
  std::optional<OrderModel> m_order;
  // What the catalogue panels read and write: the lines (mirrored from m_lines) and their filters.
  ValueNotifier<QList<OrderItemModel>> m_cart;
  ValueNotifier<QList<qint64>> m_typeIds;
  ValueNotifier<QList<qint64>> m_categoryIds;
  bool m_pushingLines = false;
  OrderDetailsController* m_controller;
  QLineEdit* m_customer;
  QLineEdit* m_address;
  QLineEdit* m_phone;
  QLineEdit* m_discount;
  QLabel* m_typeChip;
  QLabel* m_orderIdLabel;
  QWidget* m_lockBanner;
  QLabel* m_lockIcon;
  QLabel* m_lockText;
  QLabel* m_remarks;
  QLabel* m_tablesLabel;
  QPushButton* m_statusButton;
  QLabel* m_statusCaption;
  QLabel* m_itemsTitle;
  QWidget* m_linesBox;
  QVBoxLayout* m_linesLayout;
  OrderDetailsFooter* m_footer = nullptr;
  QPushButton* m_save = nullptr;
  QWidget* m_catalogue = nullptr;
  QWidget* m_panel = nullptr;
  QList<PropertyModel> m_tables;
  QList<OrderItemModel> m_lines;
  std::optional<OrderStatus> m_status;
  std::optional<QString> m_paymentStatus;
  std::optional<OrderDetailModel> m_loaded;
  bool m_hasChanges = false;
  bool m_loading = false;
  bool m_replaced = false;
  bool m_replaceAfterSave = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  SubmissionGate* m_cancelGate = new SubmissionGate(this);
  SubmissionGate* m_saveGate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto
