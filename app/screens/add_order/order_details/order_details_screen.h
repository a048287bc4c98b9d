#pragma once

#include "blocs/order_detail_bloc/order_detail_event.h"
#include "core/utils/await_guard.h"
#include "core/utils/value_notifier.h"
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
class QPushButton;
class QVBoxLayout;

namespace velto {

struct AppContext;
class OrderBillBloc;
class OrderDetailsController;
class OrderDetailsFooter;

// The details of one order, in one of two layouts.
//
// Narrow: one column for a finished (completed or cancelled) order: cancellation reason, order
// information, lines and the bottom bar with totals, payment state, Save, Checkout or "Print Bill"
// and the cancel link. An order that turns out to be open is edited here as well.
//
// Wide: the editor of an order that is still open: catalogue panels on the left (when the shell
// provides them) and on the right the order id, customer fields, status, lines with quantity
// controls, payments, discount, totals and "Save Changes". Once loaded details show the order
// completed or cancelled, it replaces itself by "/order-details" for that order (the narrow layout).
class OrderDetailsScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Layout { narrow, wide };

  // The wide layout takes no order for an order not chosen yet; the narrow one needs one.
  OrderDetailsScreen(AppContext& context, std::optional<OrderModel> order, Layout layout, QWidget* parent = nullptr);
  ~OrderDetailsScreen() override;

  Layout layout() const { return m_layout; }
  bool hasChanges() const { return m_hasChanges; }
  QList<OrderItemModel> lines() const { return m_lines; }
  std::optional<OrderStatus> chosenStatus() const { return m_status; }
  QLineEdit* customerField() const { return m_customer; }
  QLineEdit* discountField() const { return m_discount; }
  OrderDetailsController* controller() const { return m_controller; }
  // The button of the bottom bar ("Save", "Save Changes", "Checkout", "Print Bill"), when one shows.
  QPushButton* actionButton() const { return m_action; }
  // The wide layout's "Save Changes" (its bar has no other button).
  QPushButton* saveButton() const { return m_action; }
  QString billChipText() const;
  std::optional<BillModel> bill() const { return m_bill; }
  void setBill(std::optional<BillModel> bill);
  // The narrow layout's own bill holder: it only ever looks up and cancels this order's bill.
  OrderBillBloc* billBloc() const { return m_billBloc; }
  bool isFetchingBill() const { return m_fetchingBill; }
  double itemsTotal() const;

  // The flows, as the screen's controls run them.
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
  // Asks about unsaved changes and leaves; false when the user stays.
  QCoro::Task<bool> leave();
  QCoro::Task<> back();

 private:
  bool wide() const { return m_layout == Layout::wide; }
  // The order the screen was opened with (an empty one when none was).
  const OrderModel& opened() const;
  // What the screen's controls are built from, by layout.
  void buildTopBar(QVBoxLayout* column);
  QWidget* buildForm();
  void buildNarrowFields(QWidget* content, QVBoxLayout* form);
  void buildWideFields(QWidget* content, QVBoxLayout* form);
  QWidget* buildCatalogue();
  void buildFooter(QWidget* parent);
  QWidget* orderIdRow(QWidget* content);

  // The order's details, payments and bill, asked afresh.
  void fetchOrderAndBill();
  void fetchBill(const QString& uuid, qint64 branchId);
  void onBillState();
  void showPrintPreview();
  // "Cancel Options" for an order with an active bill: 3 both, 1 the bill only, 2 the order only.
  QCoro::Task<std::optional<int>> askCancelChoice();
  void onDetailLoaded(const OrderDetailModel& detail);
  void takeOver(const OrderDetailModel& detail);
  void loadIntoEditor(const OrderDetailModel& detail);
  void onSaved(const QString& message);
  void checkAllChanges();
  bool changedFromBaseline(bool withPayments) const;
  bool editorChanged() const;
  // The lines, status or fields changed: the changes are weighed again and the screen rebuilt.
  void afterEdit();
  void rebuild();
  void rebuildBar();
  void narrowBar();
  void wideBar();
  void updateQuantity(int index, qint64 delta);
  QCoro::Task<> removeLine(int index);
  bool locked() const;
  std::optional<OrderStatus> baselineStatus() const;
  QStringList tableNames() const;
  // An update of this order with what the fields, lines and tables hold.
  UpdateOrder orderUpdate(qint64 orderId, OrderStatus status) const;

  AppContext& m_context;
  const Layout m_layout;
  std::optional<OrderModel> m_order;
  // What the catalogue panels read and write (wide): the lines (mirrored from m_lines) and their
  // filters.
  ValueNotifier<QList<OrderItemModel>> m_cart;
  ValueNotifier<QList<qint64>> m_typeIds;
  ValueNotifier<QList<qint64>> m_categoryIds;
  bool m_pushingLines = false;
  OrderDetailsController* m_controller;
  QLineEdit* m_customer = nullptr;
  QLineEdit* m_description = nullptr;  // narrow only
  QLineEdit* m_address = nullptr;
  QLineEdit* m_phone = nullptr;
  QLineEdit* m_discount = nullptr;
  QLabel* m_typeChip = nullptr;
  QLabel* m_billChip = nullptr;  // narrow only
  QLabel* m_orderIdLabel = nullptr;
  QWidget* m_lockBanner = nullptr;  // wide only
  QLabel* m_lockIcon = nullptr;
  QLabel* m_lockText = nullptr;
  QLabel* m_remarks = nullptr;
  QLabel* m_tables = nullptr;
  QPushButton* m_statusButton = nullptr;
  QLabel* m_statusCaption = nullptr;
  QLabel* m_itemsTitle = nullptr;
  QWidget* m_linesBox = nullptr;
  QVBoxLayout* m_linesLayout = nullptr;
  OrderDetailsFooter* m_bar = nullptr;
  QPushButton* m_action = nullptr;
  QPushButton* m_addItems = nullptr;  // narrow only
  QWidget* m_catalogue = nullptr;     // wide, while the order is open
  QList<QWidget*> m_optionalFields;
  QList<OrderItemModel> m_lines;
  QList<qint64> m_tableIds;
  std::optional<OrderStatus> m_status;
  std::optional<QString> m_paymentStatus;  // wide: the payment state the chip shows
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
  bool m_replaced = false;
  bool m_replaceAfterSave = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  SubmissionGate* m_cancelGate = new SubmissionGate(this);
  SubmissionGate* m_saveGate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto
