#include "screens/add_order/order_details/order_details_screen.h"

#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "models/order_model/order_mapper.h"
#include "screens/add_order/order_details/order_details_controller.h"
#include "screens/add_order/order_details/order_details_footer.h"
#include "screens/add_order/order_details/order_details_shared.h"
#include "screens/add_order/order_details/widgets/discount_input.h"
#include "screens/add_order/order_details/widgets/payment_input_section.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/ticket_printing.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

OrderDetailsScreen::OrderDetailsScreen(AppContext& context, OrderModel order, QWidget* parent)
    : QWidget(parent), m_context(context), m_order(std::move(order)) {
  setObjectName(QStringLiteral("OrderDetailsScreen"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppTheme::pageFill);
  setPalette(palette);
  m_status = m_order.status;
  m_controller = new OrderDetailsController(context, m_order.id, this);
  if (context.providers.contains<OrderBillBloc>()) {
    m_billBloc = &context.providers.read<OrderBillBloc>();
    connect(m_billBloc, &BlocBase::stateChanged, this, &OrderDetailsScreen::onBillState);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* barWidget = new QWidget(this);
  barWidget->setObjectName(QStringLiteral("details_app_bar"));
  barWidget->setAttribute(Qt::WA_StyledBackground, true);
  barWidget->setProperty("role", QStringLiteral("topBar"));
  auto* bar = new QHBoxLayout(barWidget);
  bar->setContentsMargins(12, 8, 16, 8);
  QPushButton* back = orderdetails::iconButton(AppIcon::ArrowBack, QStringLiteral("Back"), barWidget);
  connect(back, &QPushButton::clicked, this, [this] { detach(this->back(), QStringLiteral("OrderDetails.leave")); });
  bar->addWidget(back);
  auto* title = new QLabel(QStringLiteral("Order details"), barWidget);
  title->setFont(AppTheme::font(20, QFont::Bold));
  bar->addWidget(title);
  const QString typeName = m_order.orderType ? m_order.orderType->name : QStringLiteral("Dine in");
  const QColor typeColour = typeName == QStringLiteral("Dine in")    ? AppTheme::primary
                            : typeName == QStringLiteral("Delivery") ? AppTheme::onActiveContainer
                            : typeName == QStringLiteral("Pickup")   ? AppTheme::pickupAccent
                                                                     : AppTheme::slateText;
  m_typeChip = orderdetails::chip(typeName, typeColour, barWidget);
  bar->addWidget(m_typeChip);
  m_billChip = orderdetails::chip(QString(), AppTheme::success, barWidget);
  bar->addWidget(m_billChip);
  bar->addStretch(1);
  if (orderdetails::canPrint(context)) {
    QPushButton* print = orderdetails::iconButton(AppIcon::Print, QStringLiteral("Print"), barWidget);
    connect(print, &QPushButton::clicked, this, [this] { showPrintPreview(); });
    bar->addWidget(print);
  }
  column->addWidget(barWidget);

  auto* scroll = new QScrollArea(this);
  scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to the fields inside; the area follows the focus
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("details_content"));
  auto* form = new QVBoxLayout(content);
  form->setContentsMargins(24, 16, 24, 16);
  form->setSpacing(8);
  m_remarks = new QLabel(content);
  m_remarks->setWordWrap(true);
  m_remarks->setStyleSheet(AppTheme::themed(
      QStringLiteral("background: %errorContainer%; color: %error%; border-radius: 8px; padding: 10px;")));
  m_remarks->hide();
  form->addWidget(m_remarks);
  auto* idCaption = new QLabel(QStringLiteral("Order ID"), content);
  AppTheme::setTextColor(idCaption, AppTheme::mutedText);
  form->addWidget(idCaption);
  auto* idRow = new QHBoxLayout();
  m_orderIdLabel = new QLabel(QString::number(m_order.id), content);
  m_orderIdLabel->setFont(AppTheme::font(22, QFont::Bold));
  idRow->addWidget(m_orderIdLabel);
  QPushButton* copy = orderdetails::iconButton(AppIcon::Copy, QStringLiteral("Copy order ID"), content);
  connect(copy, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(m_orderIdLabel->text());
    CustomSnackbar::show(this, QStringLiteral("Order ID copied to clipboard"), SnackbarType::success);
  });
  idRow->addWidget(copy);
  idRow->addStretch(1);
  form->addLayout(idRow);
  m_tables = new QLabel(content);
  m_tables->setStyleSheet(
      AppTheme::themed(QStringLiteral("background: %lightGreyFill%; border-radius: 8px; padding: 8px;")));
  form->addWidget(m_tables);
  m_statusCaption = new QLabel(QStringLiteral("Status"), content);
  form->addWidget(m_statusCaption);
  m_statusButton = orderdetails::statusButton(m_statusCaption, 42, content);
  connect(m_statusButton, &QPushButton::clicked, this,
          [this] { detach(showStatusSheet(), QStringLiteral("OrderDetails.status")); });
  form->addWidget(m_statusButton);
  auto addField = [this, content, form](const QString& label, const QString& hint) {
    auto* holder = new QWidget(content);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    QLineEdit* field = orderdetails::labelledField(label, hint, holder, holderColumn);
    form->addWidget(holder);
    m_optionalFields << holder;
    return field;
  };
  m_address = addField(QStringLiteral("Address"), QStringLiteral("Enter delivery address"));
  m_customer = addField(QStringLiteral("Customer name (Optional)"), QStringLiteral("Customer"));
  m_phone = addField(typeName == QStringLiteral("Delivery") ? QStringLiteral("Phone number")
                                                            : QStringLiteral("Phone number (Optional)"),
                     QStringLiteral("Enter phone number"));
  m_phone->setMaxLength(10);
  m_description = addField(QStringLiteral("Description"), QStringLiteral("Enter order description"));
  m_populating = true;
  m_customer->setText(m_order.customerName.value_or(QStringLiteral("Customer")));
  m_description->setText(m_order.description.value_or(QString()));
  m_address->setText(m_order.address.value_or(QString()));
  m_phone->setText(m_order.phoneNumber.value_or(QString()));
  m_populating = false;
  auto* itemsHeader = new QHBoxLayout();
  m_itemsTitle = new QLabel(content);
  m_itemsTitle->setFont(AppTheme::font(16, QFont::Bold));
  itemsHeader->addWidget(m_itemsTitle);
  itemsHeader->addStretch(1);
  m_addItems = orderdetails::iconButton(AppIcon::Plus, QStringLiteral("Add items"), content);
  m_addItems->setObjectName(QStringLiteral("add_items"));
  m_addItems->setStyleSheet(AppTheme::themed(
      QStringLiteral("QPushButton { background: %selectedFill%; color: %primary%; border: none; border-radius: 8px; "
                     "font-size: 20px; font-weight: bold; } QPushButton:focus { border: 2px solid %primary%; }")));
  connect(m_addItems, &QPushButton::clicked, this,
          [this] { detach(navigateToAddItem(), QStringLiteral("OrderDetails.addItems")); });
  itemsHeader->addWidget(m_addItems);
  form->addLayout(itemsHeader);
  m_linesBox = new QWidget(content);
  m_linesLayout = new QVBoxLayout(m_linesBox);
  m_linesLayout->setContentsMargins(0, 0, 0, 0);
  form->addWidget(m_linesBox);
  form->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);

  m_bar = new OrderDetailsFooter(QStringLiteral("order_bottom_bar"), QStringLiteral("bottomBar"),
                                 QMargins(24, 10, 24, 12), this);
  connect(m_bar, &OrderDetailsFooter::cancelClicked, this,
          [this] { detach(cancelOrder(), QStringLiteral("OrderDetails.cancel")); });
  connect(m_bar, &OrderDetailsFooter::paymentsClicked, this,
          [this] { detach(openPaymentSheet(), QStringLiteral("OrderDetails.payments")); });
  connect(m_bar, &OrderDetailsFooter::editDiscountClicked, this,
          [this] { detach(editDiscount(), QStringLiteral("OrderDetails.discount")); });
  column->addWidget(m_bar);

  m_discount = new QLineEdit(this);  // the discount in rupees with paisa; shown by the bar and the sheet
  m_discount->hide();
  m_discount->setText(orderdetails::discountText(m_order.discount));
  for (QLineEdit* field : {m_customer, m_description, m_address, m_phone, m_discount}) {
    connect(field, &QLineEdit::textChanged, this, [this] {
      if (!m_populating) {
        checkAllChanges();
      }
      rebuildBar();
    });
  }
  connect(m_controller, &OrderDetailsController::detailLoaded, this, &OrderDetailsScreen::takeOver);
  connect(m_controller, &OrderDetailsController::paymentsChanged, this, [this] {
    checkAllChanges();
    rebuildBar();
  });
  connect(m_controller, &OrderDetailsController::saved, this, [this](const QString& message) {
    m_hasChanges = false;
    m_note.reset();
    CustomSnackbar::show(m_context.router.view(), message, SnackbarType::success);
    m_context.router.pop();
  });
  rebuild();
  fetchOrderAndBill();
}

double OrderDetailsScreen::itemsTotal() const { return orderdetails::itemsTotal(m_lines); }

bool OrderDetailsScreen::readOnly() const {
  const OrderStatus shown = m_loaded ? m_loaded->status : m_order.status;
  return shown == OrderStatus::completed || shown == OrderStatus::cancelled;
}

bool OrderDetailsScreen::locked() const { return readOnly(); }

OrderStatus OrderDetailsScreen::baselineStatus() const { return m_loaded ? m_loaded->status : m_order.status; }

QString OrderDetailsScreen::billChipText() const {
  return m_billChip->isVisibleTo(this) ? m_billChip->text() : QString();
}

void OrderDetailsScreen::setBill(std::optional<BillModel> bill) {
  m_bill = std::move(bill);
  if (m_bill) {
    const bool cancelled = m_bill->status.toLower().contains(QStringLiteral("cancel"));
    const QColor colour = cancelled ? AppTheme::error : AppTheme::success;
    m_billChip->setText(cancelled ? QStringLiteral("Bill Cancelled") : QStringLiteral("Bill Issued"));
    m_billChip->setStyleSheet(
        AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px; "
                                        "font-weight: bold;"))
            .arg(colour.name(), AppTheme::withOpacity(colour, 0.14).name(QColor::HexArgb)));
  }
  m_billChip->setVisible(m_bill.has_value());
  rebuildBar();
}

QList<OrderItemModel> OrderDetailsScreen::groupLines(const QList<OrderItemModel>& lines) {
  // Lines with the same id merge into the first of them.
  QList<OrderItemModel> grouped;
  for (const OrderItemModel& line : lines) {
    auto found =
        std::find_if(grouped.begin(), grouped.end(), [&line](const OrderItemModel& g) { return g.id == line.id; });
    if (found != grouped.end()) {
      found->quantity += line.quantity;
    } else {
      grouped << line;
    }
  }
  return grouped;
}

void OrderDetailsScreen::fetchOrderAndBill() {
  m_controller->fetch();
  if (!m_order.uuid.isEmpty()) {
    fetchBill(m_order.uuid, m_order.branchId);
  }
}

void OrderDetailsScreen::fetchBill(const QString& uuid, qint64 branchId) {
  if (m_billBloc) {
    m_billUuid = uuid;
    m_billBloc->add(FetchBillForOrder{uuid, branchId});
  }
}

void OrderDetailsScreen::onBillState() {
  const OrderBillState& state = m_billBloc->state();
  // Only states about this order's bill count.
  if (std::holds_alternative<OrderBillInitial>(state) || orderUuidOf(state) != m_billUuid) {
    return;
  }
  if (std::holds_alternative<OrderBillLoading>(state)) {
    m_fetchingBill = true;
    rebuildBar();
  } else if (const auto* loaded = std::get_if<OrderBillLoaded>(&state)) {
    m_fetchingBill = false;
    m_billLookupError.reset();
    setBill(loaded->bill);
  } else if (const auto* cancelled = std::get_if<OrderBillCancelSuccess>(&state)) {
    m_fetchingBill = false;
    setBill(cancelled->bill);
    // Cancelling both: the order follows its bill, with the reason given for both.
    if (const std::optional<QString> reason = std::exchange(m_pendingCancelReason, std::nullopt); reason) {
      m_controller->cancelOrder(reason->isEmpty() ? std::nullopt : reason);
    }
  } else if (const auto* error = std::get_if<OrderBillError>(&state)) {
    m_fetchingBill = false;
    // A refused bill (one with a credit note, say) keeps the order as it is: it is not cancelled
    // after a later cancellation of the bill either.
    m_pendingCancelReason.reset();
    CustomSnackbar::show(this, error->message, SnackbarType::error);
    rebuildBar();
  } else if (const auto* failed = std::get_if<OrderBillFetchFailed>(&state)) {
    m_fetchingBill = false;
    m_billLookupError = failed->message;
    rebuildBar();
  }
}

void OrderDetailsScreen::showPrintPreview() {
  if (!m_loaded) {
    return;
  }
  detach(m_context.providers.read<TicketPrinting>().showTicketSheet(this, m_context, m_description->text(), *m_loaded,
                                                                    itemsTotal(), m_bill, m_controller->payments()),
         QStringLiteral("OrderDetails.print"));
}

void OrderDetailsScreen::takeOver(const OrderDetailModel& detail) {
  m_loaded = detail;
  if (m_hasChanges) {
    checkAllChanges();
    rebuild();
    return;
  }
  m_populating = true;
  m_customer->setText(detail.customerName.value_or(QString()));
  m_description->setText(detail.description.value_or(QString()));
  m_address->setText(detail.address.value_or(QString()));
  m_phone->setText(detail.phoneNumber.value_or(QString()));
  m_discount->setText(orderdetails::discountText(detail.discount));
  m_populating = false;
  m_orderIdLabel->setText(QString::number(detail.id));
  m_lines = groupLines(OrderMapper::mapToOrderItemModelsFromDetail(detail));
  m_status = detail.status;
  m_tableIds.clear();
  if (detail.bookingDetails && detail.bookingDetails->bookedProperties) {
    for (const BookedPropertyDetailModel& booked : *detail.bookingDetails->bookedProperties) {
      m_tableIds << booked.id;
    }
  }
  // Entered payments not yet recorded stay: a later save sends them.
  m_note = detail.settlementNote.value_or(QString());
  rebuild();
  if (!m_bill && !m_fetchingBill && !detail.uuid.isEmpty() && !detail.fromLocalStore) {
    fetchBill(detail.uuid, detail.branchId);
  }
}

bool OrderDetailsScreen::changedFromBaseline(bool withPayments) const {
  const auto baseline = [this](const std::optional<QString>& loaded, const std::optional<QString>& input) {
    return m_loaded && loaded ? *loaded : input.value_or(QString());
  };
  const QString customer = m_loaded && m_loaded->customerName
                               ? *m_loaded->customerName
                               : m_order.customerName.value_or(QStringLiteral("Customer"));
  if (m_customer->text() != customer ||
      m_description->text() != baseline(m_loaded ? m_loaded->description : std::nullopt, m_order.description) ||
      m_address->text() != baseline(m_loaded ? m_loaded->address : std::nullopt, m_order.address) ||
      m_phone->text() != baseline(m_loaded ? m_loaded->phoneNumber : std::nullopt, m_order.phoneNumber)) {
    return true;
  }
  const double baseDiscount =
      money::roundToCents(m_loaded && m_loaded->discount ? *m_loaded->discount : m_order.discount.value_or(0));
  if (orderdetails::discountAmount(m_discount->text()) != baseDiscount) {
    return true;
  }
  if (m_status.value_or(OrderStatus::pending) != baselineStatus()) {
    return true;
  }
  QList<qint64> baseTables;
  const std::optional<BookingDetailsDetailModel>& booking = m_loaded ? m_loaded->bookingDetails : std::nullopt;
  if (booking && booking->bookedProperties) {
    for (const BookedPropertyDetailModel& booked : *booking->bookedProperties) {
      baseTables << booked.id;
    }
  }
  if (baseTables.size() != m_tableIds.size()) {
    return true;
  }
  for (qint64 id : m_tableIds) {
    if (!baseTables.contains(id)) {
      return true;
    }
  }
  QList<OrderItemModel> baseLines;
  if (m_loaded) {
    for (const OrderItemModel& line : OrderMapper::mapToOrderItemModelsFromDetail(*m_loaded)) {
      auto found = std::find_if(baseLines.begin(), baseLines.end(),
                                [&line](const OrderItemModel& g) { return g.id == line.id; });
      if (found != baseLines.end()) {
        found->quantity += line.quantity;
      } else {
        baseLines << line;
      }
    }
  }
  if (orderdetails::linesDiffer(m_lines, baseLines)) {
    return true;
  }
  if (withPayments && !m_controller->pendingPayments().isEmpty()) {
    return true;
  }
  const QString loadedNote = m_loaded ? m_loaded->settlementNote.value_or(QString()) : QString();
  return m_note.value_or(QString()) != loadedNote;
}

void OrderDetailsScreen::checkAllChanges() {
  const bool changes = changedFromBaseline(true);
  if (changes != m_hasChanges) {
    m_hasChanges = changes;
    rebuildBar();
  }
}

void OrderDetailsScreen::setStatus(OrderStatus status) {
  m_status = status;
  checkAllChanges();
  rebuild();
}

void OrderDetailsScreen::rebuild() {
  const bool ro = readOnly();
  m_addItems->setVisible(!ro);
  const std::optional<QString> remarks = m_loaded ? m_loaded->remarks : std::nullopt;
  m_remarks->setVisible(remarks && !remarks->isEmpty());
  m_remarks->setText(QStringLiteral("ⓘ <b>Cancellation Reason</b><br>") + remarks.value_or(QString()).toHtmlEscaped());
  QStringList names;
  if (m_loaded && m_loaded->bookingDetails && m_loaded->bookingDetails->bookedProperties) {
    for (const BookedPropertyDetailModel& booked : *m_loaded->bookingDetails->bookedProperties) {
      names << booked.name;
    }
  } else if (m_order.bookingDetails && m_order.bookingDetails->bookedProperties) {
    for (const OrderBookedProperty& booked : *m_order.bookingDetails->bookedProperties) {
      names << booked.name;
    }
  }
  const QString typeName = m_order.orderType ? m_order.orderType->name : QStringLiteral("Dine in");
  const bool dineIn = typeName == QStringLiteral("Dine in");
  m_tables->setText(QStringLiteral("Table: ") + (names.isEmpty() ? QStringLiteral("Select Table") : names.join(", ")));
  m_tables->setVisible(dineIn && (!ro || !names.isEmpty()));
  const bool statusShown = !ro && m_status && *m_status != OrderStatus::cancelled;
  m_statusCaption->setVisible(statusShown);
  m_statusButton->setVisible(statusShown);
  if (m_status) {
    orderdetails::showStatus(m_statusButton, *m_status);
  }
  const bool delivery = typeName == QStringLiteral("Delivery");
  const bool pickup = typeName == QStringLiteral("Pickup");
  // Address (delivery), customer, phone (delivery and pickup), description.
  const QList<QPair<QLineEdit*, bool>> fields{
      {m_address, delivery}, {m_customer, true}, {m_phone, delivery || pickup}, {m_description, true}};
  for (int i = 0; i < fields.size(); ++i) {
    QLineEdit* field = fields[i].first;
    field->setReadOnly(ro);
    m_optionalFields[i]->setVisible(fields[i].second && (!ro || !field->text().isEmpty()));
  }
  m_itemsTitle->setText(QStringLiteral("Items (") + QString::number(orderdetails::itemCount(m_lines)) +
                        QStringLiteral(")"));
  orderdetails::fillLineGroups(
      m_linesLayout, m_linesBox, m_lines, ro, [this](int index) { updateQuantity(index, 1); },
      [this](int index) { updateQuantity(index, -1); },
      [this](int index) { detach(removeLine(index), QStringLiteral("OrderDetails.remove")); });
  rebuildBar();
}

void OrderDetailsScreen::updateQuantity(int index, qint64 delta) {
  if (std::optional<QList<OrderItemModel>> lines = orderdetails::withQuantityChanged(m_lines, index, delta)) {
    m_lines = std::move(*lines);
    checkAllChanges();
    rebuild();
  }
}

QCoro::Task<> OrderDetailsScreen::removeLine(int index) {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QList<OrderItemModel>> lines =
      co_await orderdetails::removeLine(this, guard, m_controller, m_lines, index);
  if (guard && lines) {
    m_lines = std::move(*lines);
    checkAllChanges();
    rebuild();
  }
}

void OrderDetailsScreen::rebuildBar() {
  m_action = nullptr;
  if (!m_status) {
    m_bar->hide();
    return;
  }
  m_bar->show();
  const double subtotal = itemsTotal();
  const double discount = orderdetails::decimal(m_discount->text());
  const double net = subtotal - discount;
  const double remaining = net - orderdetails::paidTotal(m_controller->payments());
  const bool hasBill = m_bill.has_value();
  const bool billCancelled = hasBill && m_bill->status.toLower().contains(QStringLiteral("cancel"));
  const OrderStatus status = *m_status;
  OrderDetailsFooter::Content content;
  content.subtotal = subtotal;
  content.discount = discount;
  if (status == OrderStatus::completed) {
    content.cancelLink = hasBill && !billCancelled ? QStringLiteral("Cancel") : QStringLiteral("Cancel Order");
  }
  if (remaining <= 0) {
    content.chipText = QStringLiteral("100% Paid");
    content.chipColour = AppTheme::statusGood;
  } else if (remaining < net) {
    content.chipText = QString::number(std::llround((net - remaining) / net * 100)) + QStringLiteral("% Paid");
    content.chipColour = AppTheme::statusPartial;
  } else {
    content.chipText = QStringLiteral("Unpaid");
    content.chipColour = AppTheme::error;
  }
  if (!(locked() && remaining <= 0)) {
    content.paymentsLink =
        content.chipText == QStringLiteral("Unpaid") ? QStringLiteral("Add Payments") : QStringLiteral("View Payments");
  }
  content.discountEditable = !locked();
  m_bar->setContent(content, [&](QHBoxLayout* row, QWidget* bar) {
    if (status != OrderStatus::cancelled && (status != OrderStatus::completed || m_hasChanges)) {
      m_action = orderdetails::primaryButton(QStringLiteral("Save"), bar);
      m_action->setEnabled(m_hasChanges && remaining >= 0);
      connect(m_action, &QPushButton::clicked, this,
              [this] { detach(saveChanges(), QStringLiteral("OrderDetails.save")); });
      row->addWidget(m_action);
    } else if (status == OrderStatus::completed && !m_hasChanges && !m_fetchingBill && m_billLookupError) {
      // The lookup failed: neither checkout nor the bill's actions until it answers.
      auto* failed = new QLabel(*m_billLookupError, bar);
      failed->setWordWrap(true);
      AppTheme::setTextColor(failed, AppTheme::error);
      row->addWidget(failed, 1);
      QPushButton* retry = orderdetails::link(QStringLiteral("Retry"), AppTheme::primary, bar);
      retry->setAccessibleName(QStringLiteral("Check the bill again"));
      connect(retry, &QPushButton::clicked, this, [this] {
        const QString uuid = m_loaded ? m_loaded->uuid : m_order.uuid;
        if (!uuid.isEmpty()) {
          fetchBill(uuid, m_loaded ? m_loaded->branchId : m_order.branchId);
        }
      });
      row->addWidget(retry);
    } else if (status == OrderStatus::completed && !m_hasChanges && !m_fetchingBill) {
      const bool checkoutOffered = !hasBill && AppConfig::enableBillingFeature() && m_loaded &&
                                   !m_loaded->fromLocalStore && m_billBloc && orderHasNoBill(m_billBloc->state()) &&
                                   orderUuidOf(m_billBloc->state()) == m_billUuid &&
                                   orderdetails::hasBillingPermission(m_context, true);
      if (checkoutOffered) {
        m_action = orderdetails::primaryButton(QStringLiteral("Checkout"), bar);
        connect(m_action, &QPushButton::clicked, this,
                [this] { detach(checkout(), QStringLiteral("OrderDetails.checkout")); });
        row->addWidget(m_action);
      } else if (hasBill && !billCancelled && orderdetails::hasBillingPermission(m_context, false)) {
        m_action = orderdetails::primaryButton(QStringLiteral("Print Bill"), bar);
        connect(m_action, &QPushButton::clicked, this, [this] { showPrintPreview(); });
        row->addWidget(m_action);
      }
    }
  });
}

QCoro::Task<> OrderDetailsScreen::showStatusSheet() {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<OrderStatus> chosen = co_await orderdetails::pickStatus(this, QStringLiteral("Status"), m_status);
  if (guard && chosen) {
    setStatus(*chosen);
  }
}

QCoro::Task<> OrderDetailsScreen::editDiscount() {
  const AwaitGuard guard = m_awaits.guard();
  auto* input = new DiscountInput(m_discount, itemsTotal(), [this] {
    m_hasChanges = true;
    rebuildBar();
  });
  auto* done = orderdetails::primaryButton(QStringLiteral("Done"), nullptr);
  done->setFixedWidth(120);
  QObject::connect(done, &QPushButton::clicked, input, [input] { ModalSheet::of(input)->pop(); });
  AppBottomSheetOptions options;
  options.actions = {done};
  co_await AppBottomSheet::show<bool>(input, this, QStringLiteral("Edit Discount"), options);
  if (guard) {
    rebuildBar();
  }
}

void OrderDetailsScreen::sendUpdate(qint64 orderId, std::optional<double> discount) {
  UpdateOrder update;
  update.orderId = orderId;
  update.branchId = m_order.branchId;
  update.customerName = m_customer->text();
  update.description = m_description->text();
  update.address = m_address->text();
  update.phoneNumber = m_phone->text();
  update.status = m_status.value_or(OrderStatus::pending);
  update.tableIds = m_tableIds;
  update.items = m_lines;
  update.overallNote = m_note && !m_note->isEmpty() ? m_note : std::nullopt;
  update.discount = discount;
  m_controller->save(update);
}

QCoro::Task<> OrderDetailsScreen::saveChanges() {
  const AwaitGuard guard = m_awaits.guard();
  if (m_controller->isSaving()) {
    co_return;
  }
  // One save at a time: a second press while the completion's dialog is open is dropped.
  const SubmissionGate::Attempt attempt = m_saveGate->attempt();
  if (!attempt) {
    co_return;
  }
  bool whole = false;
  const qint64 orderId = m_orderIdLabel->text().toLongLong(&whole);
  if (!whole) {
    co_return;
  }
  const OrderStatus chosen = m_status.value_or(OrderStatus::pending);
  if (chosen == OrderStatus::cancelled && baselineStatus() != OrderStatus::cancelled) {
    co_await cancelOrder();
    co_return;
  }
  const bool completes = chosen == OrderStatus::completed && baselineStatus() != OrderStatus::completed;
  const double total = itemsTotal();
  const double discount = orderdetails::discountAmount(m_discount->text());
  if (total < discount) {
    CustomSnackbar::show(this, QStringLiteral("Discount cannot exceed total amount"), SnackbarType::error);
    co_return;
  }
  const std::optional<double> toSend = discount == 0 ? std::nullopt : std::optional<double>(discount);
  if (completes) {
    const std::optional<ConfirmOrderDialogResult> result =
        co_await orderdetails::confirmCompletion(this, m_controller, m_lines, discount, m_note);
    if (!guard || !result) {
      co_return;
    }
    // The dialog showed what was still pending: what it gives back replaces it.
    m_controller->setPendingPayments(result->payments);
    // The settlement note typed in the dialog goes with the completion.
    if (result->settlementNote) {
      m_note = result->settlementNote;
    }
  }
  if (changedFromBaseline(false)) {
    sendUpdate(orderId, toSend);
  } else if (!m_controller->pendingPayments().isEmpty()) {
    m_controller->save(std::nullopt);
  }
}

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
  const bool activeBill = m_bill && !m_bill->status.toLower().contains(QStringLiteral("cancel"));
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
    if (guard && reason && m_bill) {
      m_pendingCancelReason = choice == 3 ? reason : std::nullopt;
      m_billBloc->add(CancelBill{m_bill->id, *reason, m_billUuid});
    }
    co_return;
  }
  const std::optional<QString> reason = co_await OrderDetailsController::askReason(
      this, QStringLiteral("Cancel Order"), QStringLiteral("Please provide a reason for cancelling this order."),
      QStringLiteral("Required to cancel order"), QStringLiteral("Yes, Cancel Order"));
  if (guard && reason) {
    m_controller->cancelOrder(reason->isEmpty() ? std::nullopt : reason);
  }
}

QCoro::Task<std::optional<int>> OrderDetailsScreen::askCancelChoice() {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto choice = std::make_shared<std::optional<int>>();
  QPointer<QWidget> holder(content);
  struct Entry {
    QString text;
    QString style;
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
    const std::optional<int> answer = entry.answer;
    connect(button, &QPushButton::clicked, content, [holder, choice, answer] {
      *choice = answer;
      if (ModalSheet* sheet = holder ? ModalSheet::of(holder) : nullptr) {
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
  options.showConfirm = false;
  options.showCancel = false;
  const std::optional<bool> answered = co_await AppConfirmDialog::show(this, options);
  if (!answered.value_or(false)) {
    co_return std::nullopt;
  }
  co_return *choice;
}

QCoro::Task<> OrderDetailsScreen::openPaymentSheet() {
  const AwaitGuard guard = m_awaits.guard();
  PaymentInputSection::Inputs inputs =
      orderdetails::paymentInputs(m_lines, orderdetails::decimal(m_discount->text()), *m_controller);
  const OrderStatus shown = m_loaded ? m_loaded->status : m_order.status;
  inputs.isReadOnly = shown == OrderStatus::cancelled;
  inputs.paymentStatus = m_loaded ? m_loaded->paymentStatus : m_order.paymentStatus;
  inputs.settlementNote = m_loaded ? m_loaded->settlementNote : std::nullopt;
  QPointer<OrderDetailsScreen> screen(this);
  const bool ro = inputs.isReadOnly;
  const orderdetails::PaymentSheetChange changed = [screen, ro](const QList<OrderPaymentModel>& payments,
                                                                const std::optional<QString>& note, double left) {
    if (!screen || ro) {
      return true;
    }
    screen->m_controller->setPendingPayments(payments);
    screen->m_note = note;
    screen->m_remaining = left;
    screen->checkAllChanges();
    return screen->m_hasChanges && left >= 0;
  };
  const bool saved = co_await orderdetails::paymentSheet(this, m_controller, inputs, !readOnly(), true, changed);
  if (guard && saved) {
    co_await saveChanges();
  }
}

QCoro::Task<> OrderDetailsScreen::navigateToAddItem() {
  const AwaitGuard guard = m_awaits.guard();
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/add-item-to-order"));
  const auto* added = std::any_cast<QList<OrderItemModel>>(&result);
  if (!guard || !added || added->isEmpty()) {
    co_return;
  }
  // A returned pricing already added here joins its line; a server line never merges with a new one.
  m_lines = groupLines(m_lines + *added);
  checkAllChanges();
  rebuild();
}

QCoro::Task<> OrderDetailsScreen::checkout() {
  const AwaitGuard guard = m_awaits.guard();
  if (!m_loaded) {
    co_return;
  }
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/checkout"), std::any(*m_loaded));
  if (!guard) {
    co_return;
  }
  if (const BillModel* bill = std::any_cast<BillModel>(&result)) {
    setBill(*bill);
  }
  fetchOrderAndBill();
}

QCoro::Task<bool> OrderDetailsScreen::leave() {
  const AwaitGuard guard = m_awaits.guard();
  if (m_hasChanges) {
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Save Changes");
    options.message = QStringLiteral("You have unsaved changes. Do you want to save them before leaving?");
    options.confirmText = QStringLiteral("Save");
    options.cancelText = QStringLiteral("Discard");
    const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
    if (!guard || !answer) {
      co_return false;
    }
    if (*answer) {
      co_await saveChanges();
      co_return false;
    }
  }
  m_controller->refreshDashboard();
  m_hasChanges = false;
  m_context.router.pop();
  co_return true;
}

QCoro::Task<> OrderDetailsScreen::back() { co_await leave(); }

}  // namespace velto
