#pragma once

#include "core/utils/await_guard.h"
#include "models/bill_model/bill_model.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_model/order_model.h"
#include "models/order_payment_model/order_payment_model.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velto {

struct AppContext;
class OrderBillBloc;
class OrderDetailsController;
class OrderDetailsFooter;

// The details of a finished (completed or cancelled) order in one column: cancellation reason,
// order information, lines and the bottom bar with totals, payment state, Save, Checkout or
// "Print Bill" and the cancel link. An order that turns out to be open is edited here as well.
class OrderDetailsScreen : public QWidget {
  Q_OBJECT
 public:
  OrderDetailsScreen(AppContext& context, OrderModel order, QWidget* parent = nullptr);

  bool hasChanges() const { return m_hasChanges; }
  QList<OrderItemModel> lines() const { return m_lines; }
  std::optional<OrderStatus> chosenStatus() const { return m_status; }
  QLineEdit* customerField() const { return m_customer; }
  QLineEdit* discountField() const { return m_discount; }
  OrderDetailsController* controller() const { return m_controller; }
  QPushButton* actionButton() const { return m_action; }
  QString billChipText() const;
  std::optional<BillModel> bill() const { return m_bill; }
  void setBill(std::optional<BillModel> bill);
  // This screen's own bill holder: it only ever looks up and cancels this order's bill.
  OrderBillBloc* billBloc() const { return m_billBloc; }
  bool isFetchingBill() const { return m_fetchingBill; }
  double itemsTotal() const;

  void setStatus(OrderStatus status);
  QCoro::Task<> saveChanges();
  QCoro::Task<> cancelOrder();
  QCoro::Task<> openPaymentSheet();
  QCoro::Task<> editDiscount();
  QCoro::Task<> showStatusSheet();
  QCoro::Task<> checkout();
  // The add-items page; the lines it hands back join this order's lines.
  QCoro::Task<> navigateToAddItem();
  // Lines with the same id merged into the first of them (which keeps its place).
  static QList<OrderItemModel> groupLines(const QList<OrderItemModel>& lines);
  QCoro::Task<bool> leave();
  QCoro::Task<> back();

 private:
  // The order's details, payments and bill, asked afresh.
  void fetchOrderAndBill();
  void fetchBill(const QString& uuid, qint64 branchId);
  void onBillState();
  void showPrintPreview();
  // "Cancel Options" for an order with an active bill: 3 both, 1 the bill only, 2 the order only.
  QCoro::Task<std::optional<int>> askCancelChoice();
  void takeOver(const OrderDetailModel& detail);
  void checkAllChanges();
  bool changedFromBaseline(bool withPayments) const;
  void rebuild();
  void rebuildBar();
  void updateQuantity(int index, qint64 delta);
  QCoro::Task<> removeLine(int index);
  bool readOnly() const;
  bool locked() const;
  OrderStatus baselineStatus() const;
  void sendUpdate(qint64 orderId, std::optional<double> discount);

  AppContext& m_context;
  OrderModel m_order;
  OrderDetailsController* m_controller;
  QLineEdit* m_customer;
  QLineEdit* m_description;
  QLineEdit* m_address;
  QLineEdit* m_phone;
  QLineEdit* m_discount;
  QLabel* m_typeChip;
  QLabel* m_billChip;
  QLabel* m_orderIdLabel;
  QLabel* m_remarks;
  QLabel* m_tables;
  QPushButton* m_statusButton;
  QLabel* m_statusCaption;
  QLabel* m_itemsTitle;
  QWidget* m_linesBox;
  QVBoxLayout* m_linesLayout;
  OrderDetailsFooter* m_bar;
  QPushButton* m_action = nullptr;
  QPushButton* m_addItems = nullptr;
  QList<QWidget*> m_optionalFields;
  QList<OrderItemModel> m_lines;
  QList<qint64> m_tableIds;
  std::optional<OrderStatus> m_status;
  std::optional<QString> m_note;
  double m_remaining = 0;
  std::optional<OrderDetailModel> m_loaded;
  std::optional<BillModel> m_bill;
  OrderBillBloc* m_billBloc = nullptr;
  bool m_fetchingBill = false;
  // The order whose bill this screen asked about last (its uuid): bill states about any other are
  // not this screen's.
  QString m_billUuid;
  // The last bill lookup failed: whether the order has a bill is unknown, so neither checkout nor
  // the bill's actions are offered until a lookup answers.
  std::optional<QString> m_billLookupError;
  std::optional<QString> m_pendingCancelReason;
  bool m_hasChanges = false;
  bool m_populating = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  SubmissionGate* m_cancelGate = new SubmissionGate(this);
  SubmissionGate* m_saveGate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto
