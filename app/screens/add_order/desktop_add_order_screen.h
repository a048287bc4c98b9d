#pragma once

#include "blocs/order_detail_bloc/order_detail_event.h"
#include "core/utils/await_guard.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_model/order_creation.h"
#include "models/order_type_model/order_type_model.h"
#include "screens/add_order/widgets/add_order_form.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

namespace velto {

struct AppContext;
class BranchBloc;
class OrderCart;
class DesktopCartPanel;
class DesktopCategoryPanel;
class DesktopProductPanel;
class OrderDetailBloc;
class RoundIconButton;

// "/add-order": a new order is taken here. Categories on the left, the catalogue in the middle,
// the order form and cart on the right. Everything typed and picked is mirrored into the cart
// store's in-memory snapshot while the screen is open; "Create Order" validates, asks for the
// reminder and description, and sends the order to the order detail state holder. The screen
// closes with true once the order exists.
//
// One creation key (uuid) is kept for one cart content until an order is created, and
// "Create Order" is inert while a creation is under way, so a repeated or retried confirmation
// never makes a second order.
class DesktopAddOrderScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Add Order");
  static inline const QString kCreated = QStringLiteral("Order created successfully!");
  // The cart was confirmed again, changed, after an attempt whose answer was lost but which had made
  // the order: the order now holds the changed cart.
  static inline const QString kJoinedEarlier =
      QStringLiteral("The earlier attempt had created order #%1; your changes were added to it.");
  static inline const QString kNoBranch = QStringLiteral("No active branch selected");
  static inline const QString kEmailPattern = QStringLiteral("^[\\w\\-\\.]+@([\\w-]+\\.)+[\\w-]{2,4}$");

  DesktopAddOrderScreen(AppContext& context, OrderTypeModel orderType, QWidget* parent = nullptr);
  ~DesktopAddOrderScreen() override;

  // The screen's input, for its panels and for tests.
  ValueNotifier<QList<OrderItemModel>>& cart() { return m_cart; }
  TablesNotifier& selectedTables() { return m_tables; }
  OrderTypeNotifier& orderType() { return m_orderType; }
  TextEditingController& customerName() { return m_name; }
  TextEditingController& phone() { return m_phone; }
  TextEditingController& address() { return m_address; }
  TextEditingController& email() { return m_email; }
  ErrorNotifier& nameError() { return m_nameError; }
  ErrorNotifier& phoneError() { return m_phoneError; }
  ErrorNotifier& addressError() { return m_addressError; }
  ErrorNotifier& emailError() { return m_emailError; }
  FlagNotifier& tableError() { return m_tableError; }
  DesktopCategoryPanel* categoryPanel() const { return m_categoryPanel; }
  DesktopProductPanel* productPanel() const { return m_productPanel; }
  DesktopCartPanel* cartPanel() const { return m_cartPanel; }
  RoundIconButton* backButton() const { return m_back; }
  bool isCreating() const { return m_creating; }
  // The key the next creation is sent with (empty until the first confirmation).
  QString creationKey() const { return m_creationKey.current(); }

  bool isFormDirty() const;
  // "Create Order": validation, then the confirmation sheet.
  void onCreateOrderTapped();
  // The confirmation sheet's answer: builds the order's input and sends it.
  void onConfirmOrder(QList<OrderItemModel> lines, QString remindMinutes, QString description);
  // The input map of CreateOrder for these lines and texts (without the creation key); none without
  // a current branch.
  std::optional<OrderCreation> buildOrderInput(const QList<OrderItemModel>& lines, const QString& remindMinutes,
                                               const QString& description) const;
  // "5" → "00:05:00", "90" → "01:30:00"; none for an empty text; text that is no number counts as 0.
  static std::optional<QString> durationText(const QString& remindMinutes);
  // The back arrow: asks when there is input, then clears both snapshots and closes.
  QCoro::Task<> goBack();

 private:
  void syncCart();
  void onOrderTypeChanged();
  void onOrderDetailState();
  void showOrderConfirmationSheet();
  void finish(bool created);
  QSet<qint64> occupiedTables() const;
  AddOrderInputs inputs();

  AppContext& m_context;
  OrderTypeModel m_routeType;
  QPointer<BranchBloc> m_branches;
  QPointer<OrderDetailBloc> m_orderDetail;
  OrderCart* m_orderCart = nullptr;

  TextEditingController m_name;
  TextEditingController m_address;
  TextEditingController m_phone;
  TextEditingController m_email;
  TablesNotifier m_tables;
  ValueNotifier<QList<OrderItemModel>> m_cart;
  ErrorNotifier m_nameError;
  ErrorNotifier m_phoneError;
  ErrorNotifier m_addressError;
  ErrorNotifier m_emailError;
  FlagNotifier m_tableError;
  OrderTypeNotifier m_orderType;
  ValueNotifier<QList<qint64>> m_selectedTypeIds;
  ValueNotifier<QList<qint64>> m_selectedCategoryIds;

  RoundIconButton* m_back = nullptr;
  DesktopCategoryPanel* m_categoryPanel = nullptr;
  DesktopProductPanel* m_productPanel = nullptr;
  DesktopCartPanel* m_cartPanel = nullptr;
  bool m_creating = false;
  bool m_closed = false;
  OrderCreationKey m_creationKey;
  // The creation last sent, and the attempt of this cart whose outcome is unknown (it failed, perhaps
  // after the server made the order): a changed cart asks the server about it first.
  CreateOrder m_sent;
  std::optional<OrderCreation> m_unsettled;
  std::optional<qint64> m_lastTypeId;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// The exit hook of "/add-order": asks before an unfinished order is left, and forgets the
// in-memory snapshot whenever leaving is allowed.
QCoro::Task<bool> addOrderExitGuard(AppContext& context);

}  // namespace velto
