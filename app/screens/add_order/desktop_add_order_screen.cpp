/*
 * Takes a new order: three panels edit value holders that the screen owns, and changes to the
 * order type, name, address, phone, tables and cart are copied into the OrderCart snapshot.
 * Tapping create checks the fields and opens the confirmation sheet, whose answer builds the
 * request and sends it to OrderDetailBloc. The reply comes back through onOrderDetailState(), with
 * m_creating marking the span between sending and reply. m_closed stops snapshot writes once the
 * screen is leaving, so a cleared order does not come back. addOrderExitGuard() works from the
 * snapshot alone and needs no pointer to the screen.
 */
#include "screens/add_order/desktop_add_order_screen.h"
#include "widgets/app_icons.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/order_cart/order_cart.h"
#include "blocs/order_detail_bloc/order_detail_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "screens/add_order/add_item_parts.h"
#include "screens/add_order/widgets/desktop_cart_panel.h"
#include "screens/add_order/widgets/desktop_category_panel.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "screens/add_order/widgets/discard_order_dialog.h"
#include "screens/add_order/widgets/order_confirmation_sheet.h"
#include "widgets/app_badge.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/order_ui.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velto {

namespace {

// The result can be null, so the screen and the exit guard both test it before use.
OrderCart* orderCart(AppContext& context) { return readIfProvided<OrderCart>(context.providers); }

// Blank text counts as none, because syncCart() stores the text of an untouched field as well,
// leaving the optional set but empty.
bool hasVisibleText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

}  // namespace

// The parameter is moved into m_routeType and m_orderType is then copied from it. This relies on
// m_routeType being declared first in the class, since members are initialized in declaration
// order.
DesktopAddOrderScreen::DesktopAddOrderScreen(AppContext& context, OrderTypeModel orderType, QWidget* parent)
    : QWidget(parent), m_context(context), m_routeType(std::move(orderType)), m_orderType(m_routeType) {
  setObjectName(QStringLiteral("DesktopAddOrderScreen"));
  kit::paintBackground(this, AppTheme::pageFill);
  Providers& providers = m_context.providers;
  m_branches = readIfProvided<BranchBloc>(providers);
  m_orderDetail = followIfProvided<OrderDetailBloc>(providers, this, &DesktopAddOrderScreen::onOrderDetailState);
  m_orderCart = orderCart(m_context);
  m_lastTypeId = m_routeType.id;

  // Restore the unfinished order of the same order type.
  const std::optional<CartSnapshotModel> unfinished = m_orderCart ? m_orderCart->current() : std::nullopt;
  // A snapshot of another order type is not restored, and the syncCart() at the end of the
  // constructor replaces it.
  if (unfinished && unfinished->orderType && unfinished->orderType->id == m_routeType.id) {
    const CartSnapshotModel& snapshot = *unfinished;
    m_name.setText(snapshot.customerName.value_or(QString()));
    m_address.setText(snapshot.address.value_or(QString()));
    m_phone.setText(snapshot.phone.value_or(QString()));
    m_tables.setValue(snapshot.selectedTables);
    m_cart.setValue(snapshot.items);
  }

  auto* column = kit::flushColumn(this);
  const OrderTopBar top = orderTopBar(QStringLiteral("add_order"), kTitle, this);
  QWidget* bar = top.bar;
  QHBoxLayout* barRow = top.row;
  m_back = top.back;
  // goBack() is a coroutine and a click handler cannot await it, so it is detached.
  connect(m_back, &QAbstractButton::clicked, this, [this] { detach(goBack(), QStringLiteral("add order back")); });
  const bool mart = m_branches && m_branches->isMart();
  if (!mart) {
    AppBadge::Options badge;
    badge.backgroundColor = AppTheme::withOpacity(AppTheme::primary, 0.12);
    badge.textColor = AppTheme::primary;
    badge.fontSize = 12;
    badge.borderRadius = 8;
    auto* type = new AppBadge(m_routeType.name, badge, bar);
    type->setObjectName(QStringLiteral("add_order_type_badge"));
    barRow->addWidget(type);
  }
  barRow->addStretch(1);
  column->addWidget(bar);

  auto* row = kit::flushRow();
  m_categoryPanel = new DesktopCategoryPanel(m_context, m_selectedCategoryIds, true, this);
  m_categoryPanel->setFixedWidth(240);
  row->addWidget(m_categoryPanel);
  // This panel and the category panel get the same m_selectedCategoryIds, which is how a category
  // choice reaches the catalogue without the screen passing it on.
  m_productPanel = new DesktopProductPanel(m_context, m_cart, m_selectedTypeIds, m_selectedCategoryIds, this);
  row->addWidget(m_productPanel, 1);
  AddOrderForm::Options formOptions;
  formOptions.isMart = mart;
  // The guard is captured with the callback: if the callback runs after the screen has ended, it
  // returns an empty set and does not touch the members.
  const AwaitGuard guard = m_awaits.guard();
  formOptions.occupiedTables = [this, guard] { return guard ? occupiedTables() : QSet<qint64>(); };
  m_cartPanel = new DesktopCartPanel(
      m_context, inputs(), m_cart, [this] { onCreateOrderTapped(); }, formOptions, this);
  m_cartPanel->setFixedWidth(380);
  row->addWidget(m_cartPanel);
  column->addLayout(row, 1);

  // Every change of the input rewrites the in-memory snapshot.
  for (TextEditingController* field : {&m_name, &m_address, &m_phone}) {
    connect(field, &TextEditingController::textChanged, this, &DesktopAddOrderScreen::syncCart);
  }
  connect(&m_tables, &ValueNotifierBase::changed, this, &DesktopAddOrderScreen::syncCart);
  connect(&m_cart, &ValueNotifierBase::changed, this, &DesktopAddOrderScreen::syncCart);
  connect(&m_orderType, &ValueNotifierBase::changed, this, &DesktopAddOrderScreen::onOrderTypeChanged);
  // An error goes as soon as its field has text again (or a table is chosen).
  const auto clearer = [this](TextEditingController* field, ErrorNotifier* error) {
    connect(field, &TextEditingController::textChanged, this, [error](const QString& text) {
      // Empty text leaves the error standing, so clearing a field does not hide its message.
      if (error->value() && !text.isEmpty()) {
        error->setValue(std::nullopt);
      }
    });
  };
  clearer(&m_name, &m_nameError);
  clearer(&m_phone, &m_phoneError);
  clearer(&m_address, &m_addressError);
  clearer(&m_email, &m_emailError);
  connect(&m_tables, &ValueNotifierBase::changed, this, [this] {
    if (m_tableError.value() && !m_tables.value().isEmpty()) {
      m_tableError.setValue(false);
    }
  });
  // Stores the starting state without waiting for a first edit, so the snapshot carries this
  // screen's order type from the beginning.
  syncCart();
}

DesktopAddOrderScreen::~DesktopAddOrderScreen() {
  // The panels hold the screen's values: they go first. The snapshot stays as it is (a screen torn
  // down by a staff change leaves its last state for the sign-out to save).
  m_closed = true;
  // The holder is shared and can outlive the screen. Cutting the connection here keeps its states
  // from reaching a half-destroyed object.
  if (m_orderDetail) {
    disconnect(m_orderDetail, nullptr, this, nullptr);
  }
  // Left to QWidget's own destructor, the children would be deleted only after this class's
  // members, and the panels would refer to notifiers that no longer exist.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// The list is positional: its order has to match the members of AddOrderInputs. Several neighbours
// share a type, so a swap would still compile.
AddOrderInputs DesktopAddOrderScreen::inputs() {
  return AddOrderInputs{m_orderType, m_name,       m_address,      m_phone,      m_email,     m_tables,
                        m_nameError, m_phoneError, m_addressError, m_emailError, m_tableError};
}

// Rebuilds the whole snapshot from the holders on each call, so no field can lag behind. Texts are
// stored untrimmed, and a restored field shows just what was typed.
void DesktopAddOrderScreen::syncCart() {
  if (!m_orderCart || m_closed) {
    return;
  }
  CartSnapshotModel snapshot;
  snapshot.items = m_cart.value();
  snapshot.orderType = m_orderType.value();
  snapshot.customerName = m_name.text();
  snapshot.address = m_address.text();
  snapshot.phone = m_phone.text();
  snapshot.selectedTables = m_tables.value();
  m_orderCart->setCurrent(snapshot);
}

// Drops the customer details and tables that belonged to the previous type but keeps the cart
// lines.
void DesktopAddOrderScreen::onOrderTypeChanged() {
  m_name.clear();
  m_address.clear();
  m_phone.clear();
  m_email.clear();
  m_tables.setValue({});
  // Needed even after the clears above: if the fields were already empty, nothing else here would
  // store the new type.
  syncCart();
}

// Blanks alone do not count as input. The e-mail counts here although syncCart() does not store
// it; a changed order type alone does not.
bool DesktopAddOrderScreen::isFormDirty() const {
  for (const TextEditingController* field : {&m_name, &m_address, &m_phone, &m_email}) {
    if (!field->text().trimmed().isEmpty()) {
      return true;
    }
  }
  return !m_tables.value().isEmpty() || !m_cart.value().isEmpty();
}

// Collects the table ids held by open orders. Without an OrderBloc, or while its state is not
// OrderLoaded, the set is empty and no table counts as occupied.
QSet<qint64> DesktopAddOrderScreen::occupiedTables() const {
  QSet<qint64> occupied;
  if (!m_context.providers.contains<OrderBloc>()) {
    return occupied;
  }
  const auto* loaded = std::get_if<OrderLoaded>(&m_context.providers.read<OrderBloc>().state());
  if (!loaded) {
    return occupied;
  }
  for (const OrderModel& order : loaded->orders) {
    const bool open = order.status == OrderStatus::confirmed || order.status == OrderStatus::inProgress ||
                      order.status == OrderStatus::pending || order.status == OrderStatus::paymentPending;
    if (!open || !order.bookingDetails || !order.bookingDetails->bookedProperties) {
      continue;
    }
    for (const OrderBookedProperty& table : *order.bookingDetails->bookedProperties) {
      occupied.insert(table.id);
    }
  }
  return occupied;
}

void DesktopAddOrderScreen::onCreateOrderTapped() {
  if (m_creating || m_cart.value().isEmpty()) {
    return;
  }
  // Errors of the previous attempt go first, so what shows afterwards comes from this check only.
  m_nameError.setValue(std::nullopt);
  m_phoneError.setValue(std::nullopt);
  m_addressError.setValue(std::nullopt);
  m_emailError.setValue(std::nullopt);
  m_tableError.setValue(false);
  const std::optional<OrderTypeModel> type = m_orderType.value();
  bool invalid = false;
  // These checks set a flag and do not return early, so one tap shows all missing fields together.
  if (isPickup(type) || isDelivery(type)) {
    if (m_name.text().trimmed().isEmpty()) {
      m_nameError.setValue(QStringLiteral("Customer name is required"));
      invalid = true;
    }
    if (m_phone.text().trimmed().isEmpty()) {
      m_phoneError.setValue(QStringLiteral("Phone number is required"));
      invalid = true;
    }
    const QString email = m_email.text().trimmed();
    static const QRegularExpression pattern(kEmailPattern);
    if (!email.isEmpty() && !pattern.match(email).hasMatch()) {
      m_emailError.setValue(QStringLiteral("Please enter a valid email"));
      invalid = true;
    }
  }
  if (isDelivery(type) && m_address.text().trimmed().isEmpty()) {
    m_addressError.setValue(QStringLiteral("Address is required"));
    invalid = true;
  }
  const bool mart = m_branches && m_branches->isMart();
  if (isDineIn(type) && !mart && m_tables.value().isEmpty()) {
    m_tableError.setValue(true);
    return;
  }
  if (!invalid) {
    showOrderConfirmationSheet();
  }
}

void DesktopAddOrderScreen::showOrderConfirmationSheet() {
  // The lines are copied once, so the units and total on the sheet describe the same lines that
  // are sent. Name, phone, address and tables are read later, when the sheet is confirmed.
  const QList<OrderItemModel> lines = m_cart.value();
  const AwaitGuard guard = m_awaits.guard();
  OrderConfirmationSheet::open(this, add_item_parts::cartUnits(lines), add_item_parts::cartTotal(lines),
                               [this, guard, lines](QString remind, QString description) {
                                 if (guard) {
                                   onConfirmOrder(lines, remind, description);
                                 }
                               });
}

std::optional<QString> DesktopAddOrderScreen::durationText(const QString& remindMinutes) {
  if (remindMinutes.isEmpty()) {
    return std::nullopt;
  }
  bool ok = false;
  qint64 minutes = remindMinutes.toLongLong(&ok);
  if (!ok) {
    minutes = 0;
  }
  const qint64 hours = minutes / 60;
  qint64 rest = minutes % 60;
  // C++ keeps the sign in a remainder: -5 % 60 is -5, which becomes 55, so the minutes part stays
  // within 0 to 59.
  if (rest < 0) {
    rest += 60;
  }
  // Both parts are padded to two digits and hours have no upper limit: "125" gives "02:05:00" and
  // "1500" gives "25:00:00".
  return QStringLiteral("%1:%2:00").arg(hours, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

std::optional<OrderCreation> DesktopAddOrderScreen::buildOrderInput(const QList<OrderItemModel>& lines,
                                                                    const QString& remindMinutes,
                                                                    const QString& description) const {
  const std::optional<qint64> branchId = m_branches ? m_branches->selectedBranchId() : std::nullopt;
  if (!branchId) {
    return std::nullopt;
  }
  OrderCreation input;
  input.branchId = *branchId;
  const std::optional<OrderTypeModel> type = m_orderType.value();
  // An id of -1 is not passed on; orderTypeId then keeps its default.
  if (type && type->id != -1) {
    input.orderTypeId = type->id;
  }
  input.customerName = m_name.text().trimmed();
  input.description = description;
  input.duration = durationText(remindMinutes).value_or(QString());
  for (const OrderItemModel& line : lines) {
    // The pricing id is what follows the last underscore: "12_345" gives 345, and an id without an
    // underscore is taken whole. Text that is no number becomes 0.
    const qsizetype cut = line.id.lastIndexOf(QLatin1Char('_'));
    const QString pricing = cut >= 0 ? line.id.mid(cut + 1) : line.id;
    input.items.append(OrderCreationLine{pricing.toLongLong(), line.quantity});
  }
  input.address = m_address.text();
  input.phoneNumber = m_phone.text();
  input.userEmail = m_email.text().trimmed();
  for (const PropertyModel& table : m_tables.value()) {
    input.tableIds.append(table.id);
  }
  return input;
}

void DesktopAddOrderScreen::onConfirmOrder(QList<OrderItemModel> lines, QString remindMinutes, QString description) {
  if (m_creating || m_closed) {
    return;  // one creation at a time
  }
  std::optional<OrderCreation> input = buildOrderInput(lines, remindMinutes, description);
  if (!input) {
    CustomSnackbar::show(this, kNoBranch, SnackbarType::error);
    return;
  }
  if (!m_orderDetail) {
    return;
  }
  // One key for one cart until an order exists: a retry of the same cart after a lost answer is the
  // same order to the server (and to the offline queue); a changed cart is a new order.
  input->uuid = m_creationKey.keyFor(*input);
  // Kept after sending because the error branch of onOrderDetailState() compares its uuid with the
  // key that the error reports.
  m_sent = CreateOrder{*input, std::nullopt};
  // Example: cart A fails unsettled under key k1. Sending A again gives k1 once more and no
  // earlier attempt is attached; a changed cart gets k2 and carries A's input along.
  if (m_unsettled && m_unsettled->uuid != input->uuid) {
    // A changed cart after an attempt that may have made the order: that order takes the change.
    m_sent.earlier = m_unsettled;
  }
  // Has to be set before add(), because onOrderDetailState() drops any state that arrives while it
  // is false.
  m_creating = true;
  m_cartPanel->setBusy(true);
  m_orderDetail->add(m_sent);
}

void DesktopAddOrderScreen::onOrderDetailState() {
  if (!m_orderDetail || !m_creating || m_closed) {
    return;  // the shared holder also answers other screens
  }
  const OrderDetailState& state = m_orderDetail->state();
  if (const auto* success = std::get_if<OrderCreateSuccess>(&state)) {
    m_creating = false;
    // The order exists now, so its key and any open attempt are finished; keeping them would tie
    // the next creation to this order.
    m_creationKey.clear();
    m_unsettled.reset();
    CustomSnackbar::show(this, success->joinedEarlier ? kJoinedEarlier.arg(success->orderId) : kCreated,
                         SnackbarType::success);
    // Cleared before finish(), since addOrderExitGuard() reads this snapshot and would otherwise
    // ask about discarding an order that was just made.
    if (m_orderCart) {
      m_orderCart->clearCurrent();
      detach(m_orderCart->clearPending(), QStringLiteral("clear pending cart"));
    }
    const std::optional<qint64> branchId = m_branches ? m_branches->selectedBranchId() : std::nullopt;
    if (branchId && m_context.providers.contains<OrderBloc>()) {
      m_context.providers.read<OrderBloc>().add(FetchOrders{*branchId});
    }
    finish(true);
  } else if (const auto* error = std::get_if<OrderDetailError>(&state)) {
    m_creating = false;
    // The key names the attempt that may have made the order: either the one just sent or the
    // earlier one it carried. An empty key leaves m_unsettled as it was. The creation key is not
    // cleared, so a retry of the same cart reuses it.
    if (!error->unsettledKey.isEmpty()) {
      m_unsettled =
          error->unsettledKey == m_sent.input.uuid ? std::optional<OrderCreation>(m_sent.input) : m_sent.earlier;
    }
    m_cartPanel->setBusy(false);
    CustomSnackbar::show(this, error->message, SnackbarType::error);
  }
}

// Closes the page after a creation or a discard. The opener gets true only for a created order and
// an empty value otherwise; with nothing to pop, the order list is opened.
void DesktopAddOrderScreen::finish(bool created) {
  m_closed = true;
  Navigator& router = m_context.router;
  if (router.canPop()) {
    router.pop(created ? std::any(true) : std::any());
  } else {
    router.go(QStringLiteral("/orders"));
  }
}

QCoro::Task<> DesktopAddOrderScreen::goBack() {
  // Taken before the first co_await and tested after each one, because the screen can be destroyed
  // while the dialog is open or the pending cart is being cleared.
  const AwaitGuard guard = m_awaits.guard();
  if (m_closed) {
    co_return;
  }
  if (isFormDirty()) {
    const std::optional<bool> answer = co_await DiscardOrderDialog::show(this);
    // Only an explicit true discards the order; an answer of false or none keeps the screen open
    // with its input.
    if (!guard || answer != true) {
      co_return;
    }
  }
  OrderCart* cart = m_orderCart;
  if (cart) {
    cart->clearCurrent();
    // It also makes a second click on the arrow return at once while clearPending() is still
    // running.
    m_closed = true;  // the snapshot stays none from here on
    co_await cart->clearPending();
  }
  if (guard) {
    m_closed = false;
    finish(false);
  }
}

QCoro::Task<bool> addOrderExitGuard(AppContext& context) {
  OrderCart* cart = orderCart(context);
  if (!cart) {
    co_return true;
  }
  const std::optional<CartSnapshotModel> snapshot = cart->current();
  // A snapshot alone does not mean unfinished work, since syncCart() writes one even for an
  // untouched form. Lines, tables or visible text are needed; a blank name does not trigger the
  // question.
  const bool unfinished = snapshot && (!snapshot->items.isEmpty() || !snapshot->selectedTables.isEmpty() ||
                                       hasVisibleText(snapshot->customerName) || hasVisibleText(snapshot->phone) ||
                                       hasVisibleText(snapshot->address));
  if (unfinished) {
    QWidget* host = context.router.navigatorWidget();
    const std::optional<bool> answer = co_await DiscardOrderDialog::show(host ? host : &context.snackbarHost);
    if (answer != true) {
      co_return false;
    }
  }
  // Also reached without a question, which removes the snapshot of an untouched form. Unlike
  // goBack(), this leaves the pending cart alone.
  cart->clearCurrent();
  co_return true;
}

}  // namespace velto
