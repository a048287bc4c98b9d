/*
 * Builds and runs the editor for one order: a catalogue beside a panel of fields, lines and a
 * footer. The constructor shows what it was opened with, connects the controller and then asks it
 * for the details, which arrive in loadOrderData. m_lines is the list being edited; the catalogue
 * sees it through m_cart, and a line edit from either side passes through rebuildLines,
 * onFieldChanged and rebuildFooter, in that order. Saving, cancelling and paying are coroutines
 * that end in a call on the controller, whose saved signal brings the details in again. Their
 * dialogs can outlast the screen, so they test a guard after waiting.
 */
#include "screens/add_order/order_details/desktop_order_details_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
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
#include "screens/add_order/widgets/desktop_category_panel.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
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
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

// Without an order the controller gets no id, the fields start blank and the status stays unset
// until details arrive. The widgets are built before the controller's signals are connected,
// because loadOrderData and rebuildLines write to them without testing the pointers.
DesktopOrderDetailsScreen::DesktopOrderDetailsScreen(AppContext& context, std::optional<OrderModel> order,
                                                     QWidget* parent)
    : QWidget(parent), m_context(context), m_order(std::move(order)) {
  setObjectName(QStringLiteral("DesktopOrderDetailsScreen"));
  // A plain child widget paints no background of its own, so the Window colour set below shows
  // only with auto fill on.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  std::optional<qint64> id;
  if (m_order) {
    id = m_order->id;
    m_status = m_order->status;
    m_paymentStatus = m_order->paymentStatus;
  }
  m_controller = new OrderDetailsController(context, id, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // App bar.
  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(12, 8, 16, 8);
  QPushButton* back = orderdetails::iconButton(AppIcon::ArrowBack, QStringLiteral("Back"), this);
  connect(back, &QPushButton::clicked, this,
          [this] { detach(this->back(), QStringLiteral("DesktopOrderDetails.leave")); });
  bar->addWidget(back);
  auto* title = new QLabel(QStringLiteral("Order Details"), this);
  title->setFont(AppTheme::font(20, QFont::Bold));
  bar->addWidget(title);
  m_typeChip =
      orderdetails::chip(m_order && m_order->orderType ? m_order->orderType->name : QString(), AppTheme::primary, this);
  bar->addWidget(m_typeChip);
  bar->addStretch(1);
  if (orderdetails::canPrint(context)) {
    QPushButton* print = orderdetails::iconButton(AppIcon::Print, QStringLiteral("Print"), this);
    // The ticket needs the loaded details, so a press before they arrive does nothing. The total
    // passed along is that of the lines on screen, edits included.
    connect(print, &QPushButton::clicked, this, [this] {
      // No bill: the editor's sheet does not offer the customer bill.
      if (m_loaded) {
        detach(m_context.providers.read<TicketPrinting>().showTicketSheet(
                   this, m_context, m_order ? m_order->description : std::nullopt, *m_loaded, itemsTotal(),
                   std::nullopt, m_controller->payments()),
               QStringLiteral("DesktopOrderDetails.print"));
      }
    });
    bar->addWidget(print);
  }
  column->addLayout(bar);
  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  line->setProperty("role", QStringLiteral("divider"));
  column->addWidget(line);

  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  // The catalogue panels of order taking, while the order is open: pricings chosen there become
  // lines of this order.
  const bool openOrder =
      !m_order || (m_order->status != OrderStatus::completed && m_order->status != OrderStatus::cancelled);
  // m_catalogue stays null for an order opened as completed or cancelled. The stretch added in its
  // place and the one after the panel then centre the panel.
  if (openOrder) {
    m_catalogue = new QWidget(this);
    auto* catalogueRow = new QHBoxLayout(m_catalogue);
    catalogueRow->setContentsMargins(0, 0, 0, 0);
    catalogueRow->setSpacing(0);
    auto* categories = new DesktopCategoryPanel(context, m_categoryIds, false, m_catalogue);
    categories->setFixedWidth(240);
    catalogueRow->addWidget(categories);
    catalogueRow->addWidget(new DesktopProductPanel(context, m_cart, m_typeIds, m_categoryIds, m_catalogue), 1);
    connect(&m_cart, &ValueNotifierBase::changed, this, [this] {
      // Either test stops an echo: rebuildLines pushes m_lines into the cart, and that change must
      // not come back as a new edit, which would call rebuildLines again.
      if (m_pushingLines || m_cart.value() == m_lines) {
        return;
      }
      // From here the cart equals m_lines, so rebuildLines does not write it back.
      m_lines = m_cart.value();
      rebuildLines();
      onFieldChanged();
      rebuildFooter();
    });
    body->addWidget(m_catalogue, 5);
  } else {
    body->addStretch(1);
  }

  // The right-hand panel.
  m_panel = new QWidget(this);
  // The style sheet below selects by this name, so the two must stay the same. Selecting by name
  // also keeps the border off the child widgets.
  m_panel->setObjectName(QStringLiteral("desktop_order_panel"));
  m_panel->setAttribute(Qt::WA_StyledBackground, true);
  m_panel->setStyleSheet(AppTheme::themed(
      QStringLiteral("#desktop_order_panel { background: white; border-left: 1px solid %divider%; }")));
  m_panel->setMinimumWidth(460);
  m_panel->setMaximumWidth(620);
  auto* panelColumn = new QVBoxLayout(m_panel);
  panelColumn->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(m_panel);
  scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to the fields inside; the area follows the focus
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget();
  auto* form = new QVBoxLayout(content);
  form->setContentsMargins(20, 16, 20, 16);
  form->setSpacing(10);
  m_lockBanner = new QWidget(content);
  auto* lockRow = new QHBoxLayout(m_lockBanner);
  lockRow->setContentsMargins(0, 0, 0, 0);
  lockRow->setSpacing(6);
  lockRow->addStretch(1);
  m_lockIcon = new QLabel(m_lockBanner);
  m_lockIcon->setFixedSize(18, 18);
  lockRow->addWidget(m_lockIcon);
  m_lockText = new QLabel(m_lockBanner);
  m_lockText->setFont(AppTheme::font(14, QFont::Bold));
  lockRow->addWidget(m_lockText);
  lockRow->addStretch(1);
  m_lockBanner->hide();
  form->addWidget(m_lockBanner);
  auto* idRow = new QHBoxLayout();
  auto* idCaption = new QLabel(QStringLiteral("Order ID"), content);
  AppTheme::setTextColor(idCaption, AppTheme::mutedText);
  idRow->addWidget(idCaption);
  m_orderIdLabel = new QLabel(m_order ? QString::number(m_order->id) : QString(), content);
  m_orderIdLabel->setFont(AppTheme::font(18, QFont::Bold));
  idRow->addWidget(m_orderIdLabel);
  QPushButton* copy = orderdetails::iconButton(AppIcon::Copy, QStringLiteral("Copy order ID"), content);
  connect(copy, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(m_orderIdLabel->text());
    CustomSnackbar::show(this, QStringLiteral("Order ID copied to clipboard"), SnackbarType::success);
  });
  idRow->addWidget(copy);
  idRow->addStretch(1);
  form->addLayout(idRow);
  m_remarks = new QLabel(content);
  m_remarks->setWordWrap(true);
  m_remarks->setStyleSheet(AppTheme::themed(
      QStringLiteral("background: %errorContainer%; color: %error%; border-radius: 8px; padding: 8px;")));
  m_remarks->hide();
  form->addWidget(m_remarks);
  m_customer = orderdetails::labelledField(QStringLiteral("Customer name"), QStringLiteral("Customer"), content, form);
  m_phone =
      orderdetails::labelledField(QStringLiteral("Phone number"), QStringLiteral("Enter phone number"), content, form);
  m_phone->setMaxLength(10);
  m_address =
      orderdetails::labelledField(QStringLiteral("Address"), QStringLiteral("Enter delivery address"), content, form);
  // Filled once from the order as opened. onFieldChanged compares with the same values and
  // likewise reads a missing one as empty text.
  if (m_order) {
    m_customer->setText(m_order->customerName.value_or(QString()));
    m_phone->setText(m_order->phoneNumber.value_or(QString()));
    m_address->setText(m_order->address.value_or(QString()));
  }
  m_tablesLabel = new QLabel(content);
  AppTheme::setTextColor(m_tablesLabel, AppTheme::mutedText);
  form->addWidget(m_tablesLabel);
  m_statusCaption = new QLabel(QStringLiteral("Status"), content);
  form->addWidget(m_statusCaption);
  m_statusButton = orderdetails::statusButton(m_statusCaption, 48, content);
  connect(m_statusButton, &QPushButton::clicked, this,
          [this] { detach(showStatusSheet(), QStringLiteral("DesktopOrderDetails.status")); });
  form->addWidget(m_statusButton);
  m_itemsTitle = new QLabel(content);
  m_itemsTitle->setFont(AppTheme::font(15, QFont::Bold));
  form->addWidget(m_itemsTitle);
  m_linesBox = new QWidget(content);
  m_linesLayout = new QVBoxLayout(m_linesBox);
  m_linesLayout->setContentsMargins(0, 0, 0, 0);
  form->addWidget(m_linesBox);
  form->addStretch(1);
  scroll->setWidget(content);
  panelColumn->addWidget(scroll, 1);
  m_footer = new OrderDetailsFooter(QStringLiteral("order_footer"), QStringLiteral("groupBottomBar"),
                                    QMargins(20, 10, 20, 12), m_panel);
  // The footer only reports clicks. Each flow is a coroutine started through detach, since a
  // signal handler cannot wait for it.
  connect(m_footer, &OrderDetailsFooter::cancelClicked, this,
          [this] { detach(cancelOrder(), QStringLiteral("DesktopOrderDetails.cancel")); });
  connect(m_footer, &OrderDetailsFooter::paymentsClicked, this,
          [this] { detach(openPaymentSheet(), QStringLiteral("DesktopOrderDetails.payments")); });
  connect(m_footer, &OrderDetailsFooter::editDiscountClicked, this,
          [this] { detach(editDiscount(), QStringLiteral("DesktopOrderDetails.discount")); });
  panelColumn->addWidget(m_footer);
  body->addWidget(m_panel, 3);
  if (!m_catalogue) {
    body->addStretch(1);
  }
  column->addLayout(body, 1);

  m_discount = new QLineEdit(this);  // holds the discount in rupees with paisa; shown by the footer and dialog
  m_discount->hide();
  // Set before the loop below connects textChanged, so filling the field runs no handler.
  m_discount->setText(orderdetails::discountText(m_order ? m_order->discount : std::nullopt));
  // The footer is rebuilt even when the change flag stays as it was, because its discount and
  // total must follow the text.
  for (QLineEdit* field : {m_customer, m_phone, m_address, m_discount}) {
    connect(field, &QLineEdit::textChanged, this, [this] {
      onFieldChanged();
      rebuildFooter();
    });
  }
  connect(m_controller, &OrderDetailsController::detailLoaded, this, &DesktopOrderDetailsScreen::loadOrderData);
  connect(m_controller, &OrderDetailsController::paymentsChanged, this, &DesktopOrderDetailsScreen::rebuildFooter);
  connect(m_controller, &OrderDetailsController::saved, this, [this](const QString& message) {
    CustomSnackbar::show(this, message, SnackbarType::success);
    m_hasChanges = false;
    rebuildFooter();
    // The flag means loadOrderData held back a finished order because of a running save or pending
    // payments. The details kept then go through it again, which replaces the screen if nothing is
    // pending any more. Otherwise fresh details are fetched and reset the editor to the stored
    // order.
    if (m_replaceAfterSave && m_loaded) {
      loadOrderData(*m_loaded);
    } else {
      m_controller->fetch();
    }
  });
  // Shows the opening state at once. The fetch comes last so that the handlers above are in place
  // for its answer; the order's own lines appear only then.
  rebuildLines();
  rebuildFooter();
  m_controller->fetch();
}

// C++ destroys the members first and the QWidget base deletes the remaining children afterwards,
// so leaving this to the parent would be too late. Without a catalogue the pointer is null and the
// delete does nothing.
DesktopOrderDetailsScreen::~DesktopOrderDetailsScreen() {
  // The catalogue panels hold references to the notifiers, which go before the child widgets.
  delete m_catalogue;
}

double DesktopOrderDetailsScreen::itemsTotal() const { return orderdetails::itemsTotal(m_lines); }

// Loaded details win over the order as opened, and with neither the editor is unlocked. m_status
// is left out on purpose of the rule: choosing "completed" on screen does not lock anything until
// loaded details say so.
bool DesktopOrderDetailsScreen::locked() const {
  const std::optional<OrderStatus> status =
      m_loaded ? std::optional<OrderStatus>(m_loaded->status)
               : (m_order ? std::optional<OrderStatus>(m_order->status) : std::nullopt);
  return status == OrderStatus::completed || status == OrderStatus::cancelled;
}

double DesktopOrderDetailsScreen::discountAmount() const { return orderdetails::discountAmount(m_discount->text()); }

// Takes one of three ways: an open order resets the editor, a finished one replaces the screen,
// and a finished one that must wait only sets a flag for the saved handler.
void DesktopOrderDetailsScreen::loadOrderData(const OrderDetailModel& details) {
  // Stored before the status is tested, since locked() and the saved handler read it even when the
  // function returns early.
  m_loaded = details;
  if (details.status == OrderStatus::completed || details.status == OrderStatus::cancelled) {
    // Replaced only once a save has ended with its payments recorded: a save in flight, or one
    // whose payments failed, keeps the editor and what is still pending, to be saved again.
    if (m_controller->isSaving() || !m_controller->pendingPayments().isEmpty()) {
      m_replaceAfterSave = true;
      return;
    }
    // Details can arrive more than once, and a second pop and push would remove the page that has
    // just replaced this one.
    if (!m_replaced) {
      m_replaced = true;
      const OrderModel finished = OrderMapper::mapToOrderModelFromDetail(details);
      // Deferred to the event loop because the pop may destroy this screen while its own slot is
      // still running. The lambda therefore captures the router and a copy of the order, not this;
      // with the router as context object the call is dropped if the router has gone.
      QTimer::singleShot(0, &m_context.router, [router = &m_context.router, finished] {
        router->pop();
        router->push(QStringLiteral("/order-details"), std::any(finished));
      });
    }
    return;
  }
  // While this is set onFieldChanged returns at once: the setText on the discount below fires
  // textChanged, and values being loaded are not edits.
  m_loading = true;
  QList<PropertyModel> tables;
  // Missing booking details or a missing list give no tables, and a table without a capacity gets
  // 0.
  if (details.bookingDetails && details.bookingDetails->bookedProperties) {
    for (const BookedPropertyDetailModel& booked : *details.bookingDetails->bookedProperties) {
      PropertyModel table;
      table.id = booked.id;
      table.name = booked.name;
      table.capacity = booked.capacity.value_or(0);
      tables << table;
    }
  }
  m_tables = tables;
  // Lines, status and discount being edited are overwritten with the stored ones from here on,
  // which is why the change flag is cleared below.
  m_lines = OrderMapper::mapToOrderItemModelsFromDetail(details);
  m_paymentStatus = details.paymentStatus;
  m_status = details.status;
  m_discount->setText(orderdetails::discountText(details.discount));
  m_loading = false;
  rebuildLines();
  // Cleared before the footer is rebuilt, which reads it to enable the save button.
  m_hasChanges = false;
  rebuildFooter();
}

// Works the flag out afresh from all the compared values, so an edit undone by hand clears it
// again, such as a letter typed into the name and deleted. Fields, discount and status are
// compared with the order as opened, tables and lines with the loaded details.
void DesktopOrderDetailsScreen::onFieldChanged() {
  if (m_loading || !m_order || !m_loaded) {
    return;
  }
  // The opened order's discount is rounded to cents for the comparison, and a missing one counts
  // as 0. A status that is not set counts as unchanged.
  bool changes = m_customer->text() != m_order->customerName.value_or(QString()) ||
                 m_address->text() != m_order->address.value_or(QString()) ||
                 m_phone->text() != m_order->phoneNumber.value_or(QString()) ||
                 discountAmount() != money::roundToCents(m_order->discount.value_or(0)) ||
                 (m_status && *m_status != m_order->status);
  // Sets make the comparison blind to order: booked tables 4 and 7 against chosen tables 7 and 4
  // are no change.
  QSet<qint64> booked;
  if (m_loaded->bookingDetails && m_loaded->bookingDetails->bookedProperties) {
    for (const BookedPropertyDetailModel& property : *m_loaded->bookingDetails->bookedProperties) {
      booked.insert(property.id);
    }
  }
  QSet<qint64> chosen;
  for (const PropertyModel& table : m_tables) {
    chosen.insert(table.id);
  }
  changes = changes || chosen != booked;
  changes = changes || orderdetails::linesDiffer(m_lines, OrderMapper::mapToOrderItemModelsFromDetail(*m_loaded));
  // The footer is rebuilt here only when the flag flips. Callers that alter amounts must call
  // rebuildFooter themselves: a second edit in a row keeps the flag true but still moves the
  // total.
  if (changes != m_hasChanges) {
    m_hasChanges = changes;
    rebuildFooter();
  }
}

// Changes only the choice on screen; saveChanges sends it. The assignment comes first because both
// rebuildLines and onFieldChanged read m_status.
void DesktopOrderDetailsScreen::setStatus(OrderStatus status) {
  m_status = status;
  rebuildLines();
  onFieldChanged();
  rebuildFooter();
}

// Refreshes what depends on the lines, tables, status and lock, and brings the cart level with
// m_lines. It leaves the change flag and the footer alone, so callers see to those next.
void DesktopOrderDetailsScreen::rebuildLines() {
  if (m_cart.value() != m_lines) {
    // The product panel shows the quantities of the lines it added.
    m_pushingLines = true;
    m_cart.setValue(m_lines);
    m_pushingLines = false;
  }
  const bool isLocked = locked();
  m_lockBanner->setVisible(isLocked && m_status.has_value());
  if (isLocked && m_status) {
    const QColor colour = *m_status == OrderStatus::cancelled   ? AppTheme::error
                          : *m_status == OrderStatus::completed ? AppTheme::statusGood
                                                                : AppTheme::action;
    const AppIcon mark = *m_status == OrderStatus::completed ? AppIcon::Check : AppIcon::Close;
    m_lockIcon->setPixmap(AppIcons::pixmap(mark, 18, colour));
    m_lockText->setText(QStringLiteral("Order ") + orderStatusLabel(*m_status));
    AppTheme::setTextColor(m_lockText, colour);
  }
  const std::optional<QString> remarks = m_loaded ? m_loaded->remarks : std::nullopt;
  m_remarks->setVisible(remarks && !remarks->isEmpty());
  // The heading needs markup, so the reason is escaped: a remark such as "a<b" has to show as
  // typed and not be read as a tag.
  m_remarks->setText(QStringLiteral("<b>Cancellation Reason</b><br>") + remarks.value_or(QString()).toHtmlEscaped());
  // Read-only rather than disabled, so the text of a finished order can still be selected and
  // copied.
  for (QLineEdit* field : {m_customer, m_phone, m_address}) {
    field->setReadOnly(isLocked);
  }
  QStringList tableNames;
  for (const PropertyModel& table : m_tables) {
    tableNames << table.name;
  }
  m_tablesLabel->setText(tableNames.isEmpty() ? QString() : QStringLiteral("Tables: ") + tableNames.join(", "));
  m_tablesLabel->setVisible(!tableNames.isEmpty());
  const bool statusShown = !isLocked && m_status && *m_status != OrderStatus::cancelled;
  m_statusCaption->setVisible(statusShown);
  m_statusButton->setVisible(statusShown);
  if (m_status) {
    orderdetails::showStatus(m_statusButton, *m_status);
  }
  m_itemsTitle->setText(QStringLiteral("Items (") + QString::number(orderdetails::itemCount(m_lines)) +
                        QStringLiteral(")"));
  // The callbacks hand back an index into m_lines. It holds only until the list changes, so every
  // change of m_lines has to be followed by a rebuild that makes new callbacks.
  orderdetails::fillLineGroups(
      m_linesLayout, m_linesBox, m_lines, isLocked, [this](int index) { updateQuantity(index, 1); },
      [this](int index) { updateQuantity(index, -1); },
      [this](int index) { detach(removeLine(index), QStringLiteral("DesktopOrderDetails.remove")); });
}

// The helper gives a new list or nothing. With nothing, the lines stay as they are and no rebuild
// is done.
void DesktopOrderDetailsScreen::updateQuantity(int index, qint64 delta) {
  if (std::optional<QList<OrderItemModel>> lines = orderdetails::withQuantityChanged(m_lines, index, delta)) {
    m_lines = std::move(*lines);
    rebuildLines();
    onFieldChanged();
    rebuildFooter();
  }
}

QCoro::Task<> DesktopOrderDetailsScreen::removeLine(int index) {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QList<OrderItemModel>> lines =
      co_await orderdetails::removeLine(this, guard, m_controller, m_lines, index);
  // The guard is tested first, because the screen and m_lines with it may be gone after the wait.
  // Without a returned list the line stays.
  if (guard && lines) {
    m_lines = std::move(*lines);
    rebuildLines();
    onFieldChanged();
    rebuildFooter();
  }
}

// Fills the footer from the current lines, discount, payments and lock. The save button is made
// anew each time, so a pointer from saveButton() must not be kept across a call.
void DesktopOrderDetailsScreen::rebuildFooter() {
  if (!m_footer) {
    return;
  }
  const bool isLocked = locked();
  OrderDetailsFooter::Content content;
  content.subtotal = itemsTotal();
  content.discount = orderdetails::decimal(m_discount->text());
  // True only between choosing "completed" here and loading details that confirm it, since the
  // order counts as locked afterwards.
  if (!isLocked && m_status == OrderStatus::completed) {
    content.cancelLink = QStringLiteral("Cancel Order");
  }
  if (m_paymentStatus) {
    QString text;
    orderdetails::paymentChip(*m_paymentStatus, content.subtotal - content.discount,
                              orderdetails::paidTotal(m_controller->payments()), text, content.chipColour);
    content.chipText = text;
  }
  // The chip's wording decides the link, so the word tested here must match what paymentChip
  // writes. Without a payment status there is no chip and the link offers to add a payment.
  const bool unpaid = !m_paymentStatus || content.chipText == QStringLiteral("Unpaid");
  content.paymentsLink = unpaid ? QStringLiteral("Add Payment") : QStringLiteral("View Payments");
  content.discountEditable = !isLocked;
  m_save = nullptr;
  // The builder captures locals by reference, so it may only run before this function returns. For
  // a locked order it adds nothing and m_save stays null.
  m_footer->setContent(content, [&](QHBoxLayout* row, QWidget* footer) {
    if (!isLocked) {
      m_save = orderdetails::primaryButton(QStringLiteral("Save Changes"), footer);
      m_save->setEnabled(m_hasChanges);
      connect(m_save, &QPushButton::clicked, this,
              [this] { detach(saveChanges(), QStringLiteral("DesktopOrderDetails.save")); });
      row->addWidget(m_save);
    }
  });
}

QCoro::Task<> DesktopOrderDetailsScreen::showStatusSheet() {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<OrderStatus> chosen =
      co_await orderdetails::pickStatus(this, QStringLiteral("Update Order Status"), m_status);
  // A sheet closed without a choice leaves the status alone. A choice goes through setStatus and
  // so remains an unsaved edit.
  if (guard && chosen) {
    setStatus(*chosen);
  }
}

QCoro::Task<> DesktopOrderDetailsScreen::editDiscount() {
  const AwaitGuard guard = m_awaits.guard();
  // The callback sets the flag directly, without the comparison in onFieldChanged.
  auto* input = new DiscountInput(m_discount, itemsTotal(), [this] {
    m_hasChanges = true;
    rebuildFooter();
  });
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Edit Discount");
  options.content = input;
  options.confirmText = QStringLiteral("Done");
  options.showCancel = false;
  // The answer is ignored: the input was handed m_discount itself, so there is no copy to confirm,
  // and the footer is rebuilt however the dialog closes.
  co_await AppConfirmDialog::show(this, options);
  if (guard) {
    rebuildFooter();
  }
}

// Settles what the chosen status demands, then hands the controller the whole order rather than
// only the changed fields. The early returns send no update.
QCoro::Task<> DesktopOrderDetailsScreen::saveChanges() {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> id = m_controller->orderId();
  if (!id || m_controller->isSaving()) {
    co_return;
  }
  // One save at a time: a second press while the completion's dialog is open is dropped.
  const SubmissionGate::Attempt attempt = m_saveGate->attempt();
  // The attempt is a local of the coroutine and so lives across all the waits below, until the
  // coroutine ends.
  if (!attempt) {
    co_return;
  }
  const OrderStatus target = m_status.value_or(OrderStatus::confirmed);
  const OrderStatus previous = m_loaded ? m_loaded->status : m_order->status;
  // Cancelling takes its own path, with a permission check and a reason, and the other edits are
  // not sent with it.
  if (target == OrderStatus::cancelled && previous != OrderStatus::cancelled) {
    co_await cancelOrder();
    co_return;
  }
  const double total = itemsTotal();
  const double discount = discountAmount();
  // Equal amounts pass: with items of 300, a discount of 300 goes on and one of 301 stops here.
  // The test comes before the completion dialog, so nobody is asked for payments on a total below
  // zero.
  if (total < discount) {
    CustomSnackbar::show(this, QStringLiteral("Discount cannot exceed total amount"), SnackbarType::error);
    co_return;
  }
  std::optional<QString> note;
  // Only the step into "completed" opens the dialog. Closing it without a result drops the save,
  // while a result without payments goes on and empties the pending list.
  if (target == OrderStatus::completed && previous != OrderStatus::completed) {
    const std::optional<ConfirmOrderDialogResult> result =
        co_await orderdetails::confirmCompletion(this, m_controller, m_lines, discount, std::nullopt);
    if (!guard || !result) {
      co_return;
    }
    if (!result->payments.isEmpty()) {
      double sum = 0;
      for (const OrderPaymentModel& payment : result->payments) {
        sum += payment.amount;
      }
      const double left = total - discount - sum;
      m_paymentStatus = left <= 0 ? QStringLiteral("paid") : QStringLiteral("partially_paid");
    }
    // The dialog showed what was still pending: what it gives back replaces it.
    m_controller->setPendingPayments(result->payments);
    note = result->settlementNote;
  }
  UpdateOrder update;
  update.orderId = *id;
  // Branch and description have no field in this editor and are sent back as opened.
  update.branchId = m_order->branchId;
  update.customerName = m_customer->text();
  update.description = m_order->description;
  update.address = m_address->text();
  update.phoneNumber = m_phone->text();
  update.status = target;
  QList<qint64> tableIds;
  for (const PropertyModel& table : m_tables) {
    tableIds << table.id;
  }
  update.tableIds = tableIds;
  update.items = m_lines;
  update.overallNote = note;
  update.discount = discount;
  // The change flag is left set here. The saved handler clears it, so edits stay marked as unsaved
  // until the controller reports success.
  m_controller->save(update);
}

// Reached from the footer's link and from saveChanges. The latter already holds an attempt on
// m_saveGate, which is why this flow has a gate of its own.
QCoro::Task<> DesktopOrderDetailsScreen::cancelOrder() {
  const AwaitGuard guard = m_awaits.guard();
  // One cancellation at a time: a second press while its dialogs are open is dropped.
  const SubmissionGate::Attempt attempt = m_cancelGate->attempt();
  if (!attempt) {
    co_return;
  }
  // Tested before anything is asked, so a user without the permission is not made to type a reason
  // first.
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
  const std::optional<QString> reason = co_await OrderDetailsController::askReason(
      this, QStringLiteral("Cancel Order"), QStringLiteral("Please provide a reason for cancelling the order."),
      QStringLiteral("Required to cancel order"), QStringLiteral("Confirm Cancellation"));
  // No reason means the dialog was left without an answer, and the order stays as it is.
  if (guard && reason) {
    m_controller->cancelOrder(*reason);
  }
}

QCoro::Task<> DesktopOrderDetailsScreen::openPaymentSheet() {
  const AwaitGuard guard = m_awaits.guard();
  const QString note0 = m_loaded ? m_loaded->settlementNote.value_or(QString()) : QString();
  struct SheetState {
    QList<OrderPaymentModel> payments;
    QString note;
    double remaining = 0;
  };
  // Shared by this coroutine and the callback given to the sheet, so it stays valid for whichever
  // lives longer.
  auto state = std::make_shared<SheetState>();
  state->note = note0;
  state->payments = m_controller->pendingPayments();
  PaymentInputSection::Inputs inputs =
      orderdetails::paymentInputs(m_lines, orderdetails::decimal(m_discount->text()), *m_controller);
  inputs.isReadOnly = m_order && m_order->status == OrderStatus::cancelled;
  inputs.paymentStatus = m_paymentStatus;
  inputs.settlementNote = note0;
  // Keeps the sheet's latest values and answers whether there is anything to save: at least one
  // payment, or a note that differs from the one it opened with.
  const orderdetails::PaymentSheetChange changed = [state, note0](const QList<OrderPaymentModel>& payments,
                                                                  const std::optional<QString>& note, double left) {
    state->payments = payments;
    state->note = note.value_or(QString());
    state->remaining = left;
    return !state->payments.isEmpty() || state->note != note0;
  };
  const bool saved =
      co_await orderdetails::paymentSheet(this, m_controller, inputs, true, !state->payments.isEmpty(), changed);
  if (!guard || !saved || !m_controller->orderId()) {
    co_return;
  }
  std::optional<UpdateOrder> update;
  // A changed note travels in a full update, so unsaved edits of customer, tables, lines and
  // status go with it. With the note unchanged the update stays empty and the save is about the
  // pending payments alone.
  if (state->note != note0) {
    UpdateOrder edit;
    edit.orderId = *m_controller->orderId();
    edit.branchId = m_order->branchId;
    edit.customerName = m_customer->text();
    edit.description = m_order->description;
    edit.address = m_address->text();
    edit.phoneNumber = m_phone->text();
    edit.status = m_status.value_or(OrderStatus::pending);
    QList<qint64> tableIds;
    for (const PropertyModel& table : m_tables) {
      tableIds << table.id;
    }
    edit.tableIds = tableIds;
    edit.items = m_lines;
    // A cleared note is passed as no value, not as empty text.
    edit.overallNote = state->note.isEmpty() ? std::nullopt : std::optional<QString>(state->note);
    bool typed = false;
    // Only a finite number may become the discount: "12.5x" does not parse and "nan" parses but is
    // not finite, and both keep the opened order's discount.
    const double amount = m_discount->text().trimmed().toDouble(&typed);
    edit.discount =
        typed && std::isfinite(amount) ? std::optional<double>(money::roundToCents(amount)) : m_order->discount;
    update = edit;
  }
  if (!state->payments.isEmpty()) {
    m_paymentStatus = state->remaining <= 0 ? QStringLiteral("paid") : QStringLiteral("partially_paid");
  }
  // What the panel reports replaces what was pending: recorded rows are never in it.
  m_controller->setPendingPayments(state->payments);
  // Called after the pending rows are set, since the save receives only the order update and finds
  // the payments in the controller.
  m_controller->save(update);
  rebuildFooter();
}

// Asks only when there are unsaved changes. Closing the dialog without an answer counts as
// staying, just like "Keep Editing".
QCoro::Task<bool> DesktopOrderDetailsScreen::leave() {
  const AwaitGuard guard = m_awaits.guard();
  if (m_hasChanges) {
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Save Changes");
    options.message = QStringLiteral("You have unsaved changes. Do you want to discard them?");
    options.confirmText = QStringLiteral("Discard");
    options.cancelText = QStringLiteral("Keep Editing");
    const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
    if (!guard || !answer.value_or(false)) {
      co_return false;
    }
  }
  // Cleared before the pop, so that hasChanges() reports nothing unsaved while the screen is being
  // left.
  m_hasChanges = false;
  m_context.router.pop();
  co_return true;
}

// Drops the answer of leave() so that the flow can be detached like the others.
QCoro::Task<> DesktopOrderDetailsScreen::back() { co_await leave(); }

}  // namespace velto
