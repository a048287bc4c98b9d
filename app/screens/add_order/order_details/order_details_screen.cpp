/*
 * Shows one order and lets it be edited, either as a wide editor with a product catalogue beside
 * the order panel or as a narrow single column. The constructor builds the widgets once; rebuild()
 * then draws the changing parts from m_lines, m_status, m_loaded and the other state members.
 * Edits to lines and status go through afterEdit(), which first has checkAllChanges() weigh the
 * screen against the loaded details and then redraws. Loaded details, payments and finished saves
 * arrive as signals of the controller, while the bill comes through a bloc that the narrow layout
 * alone listens to. The member functions build on state set up in the constructor, so the order of
 * calls there matters.
 */
#include "screens/add_order/order_details/order_details_screen.h"

#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "models/order_model/order_mapper.h"
#include "screens/add_order/add_item_parts.h"
#include "screens/add_order/order_details/order_details_controller.h"
#include "screens/add_order/order_details/order_details_footer.h"
#include "screens/add_order/order_details/order_details_shared.h"
#include "screens/add_order/widgets/desktop_category_panel.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/list_page.h"
#include "widgets/ticket_printing.h"
#include "widgets/vertical_scroll_area.h"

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

#include <algorithm>
#include <cmath>
#include <functional>

namespace velto {

namespace {

// Order type names are compared as exact text. This one also stands in for an order without a type
// in the narrow layout, where it decides whether the table row may show.
const QString kDetailsDineIn = QStringLiteral("Dine in");

}  // namespace

namespace orderdetails {
namespace {

// Gives the text to put into the discount field, empty when there is nothing to deduct. The amount
// is rounded before the test, so 0.004 counts as zero and leaves the field empty instead of
// showing a discount of nothing.
QString discountText(std::optional<double> amount) {
  if (!amount || !(money::roundToCents(*amount) > 0)) {
    return QString();
  }
  QString text = money::formatAmount(*amount);
  // Drops needless decimals: "100.00" becomes "100" and "12.50" becomes "12.5", while "12.05"
  // stays. The ".00" case has to come first, as the second branch takes off just one zero. Both
  // rely on formatAmount() writing two decimals.
  if (text.endsWith(QLatin1String(".00"))) {
    text.chop(3);
  } else if (text.endsWith(QLatin1Char('0'))) {
    text.chop(1);
  }
  return text;
}

// Returns a changed copy and leaves the caller's list alone, or nullopt when the index is out of
// range or the quantity would fall below 1. A line with quantity 1 and a delta of -1 therefore
// stays as it is; taking a line out has its own path through the remove callback.
std::optional<QList<OrderItemModel>> withQuantityChanged(const QList<OrderItemModel>& lines, int index, qint64 delta) {
  if (index < 0 || index >= lines.size() || lines[index].quantity + delta < 1) {
    return std::nullopt;
  }
  QList<OrderItemModel> changed = lines;
  changed[index].quantity += delta;
  return changed;
}

// Lines are matched by id, so their order does not matter, and of their contents just the quantity
// is compared. The sizes are compared first because a removed line would otherwise go unnoticed:
// with 5 and 8 in the baseline and 5 alone left, the loop finds a match for 5 and has nothing more
// to look at.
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

bool canPrint(AppContext& context) { return AppConfig::enablePrinting() && hasBillingPermission(context, false); }

// The button is made without a text; showStatus() gives it one. Enter is made to activate it like
// a click, and the caption is tied to it as its label.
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

// The spoken name repeats the word from the caption, since the button's own text is the bare
// status value.
void showStatus(QPushButton* button, OrderStatus status) {
  button->setText(orderStatusLabel(status));
  button->setAccessibleName(QStringLiteral("Status: ") + orderStatusLabel(status));
}

// Adds caption and field to the given layout and returns the field, which the caller keeps. The
// read-only rule in the style gives the grey look when rebuild() locks the fields of a finished
// order.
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

// Draws the lines anew as one card for each product, with a row for each of its variants. The
// callbacks receive the index of a line in `lines`, not its place within the card. Those indexes
// are fixed when the rows are made, so the rows must be drawn again after a change to the list, or
// a button would act on another line.
void fillLineGroups(QVBoxLayout* layout, QWidget* parent, const QList<OrderItemModel>& lines, bool locked,
                    std::function<void(int)> increment, std::function<void(int)> decrement,
                    std::function<void(int)> remove) {
  kit::clearLayout(layout);
  if (lines.isEmpty()) {
    auto* empty = new QLabel(QStringLiteral("No items in order."), parent);
    AppTheme::setTextColor(empty, AppTheme::mutedText);
    layout->addWidget(empty);
    return;
  }
  // Products keep the order in which they first appear. Lines of products 7, 9 and 7 give the
  // groups 7 and 9; the card of 7 then holds the lines with index 0 and 2, and the card of 9 the
  // line with index 1.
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
      // The card's heading is the name from the first line of the product; later lines of the
      // group add just their variant row.
      if (!title) {
        title = new QLabel(line.name, card);
        title->setFont(AppTheme::font(14, QFont::Bold));
        column->addWidget(title);
      }
      auto* row = new QHBoxLayout();
      auto* variant = new QLabel(line.variant, card);
      row->addWidget(variant, 1);
      // The amount is for the whole line: a price of 120 with quantity 3 shows 360.
      row->addWidget(new QLabel(npr(line.price * static_cast<double>(line.quantity)), card));
      if (locked) {
        row->addWidget(new QLabel(QStringLiteral("Qty: ") + QString::number(line.quantity), card));
      } else {
        QPushButton* minus =
            iconButton(AppIcon::Minus, QStringLiteral("Decrease ") + line.name + QLatin1Char(' ') + line.variant, card);
        minus->setFixedSize(26, 26);
        minus->setIconSize(QSize(16, 16));
        // The callback and the index are captured by value, because the function's parameters and
        // the loop variable are gone by the time of a click. With the card as context object the
        // connection ends when the card is destroyed.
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

}  // namespace
}  // namespace orderdetails

// The order of the steps matters. The controller is made first, the form creates the fields, and
// the footer and the discount field must exist before the signals that lead to rebuildBar() are
// connected. From here on m_order is read, as the parameter has been moved from. The first
// rebuild() shows what the passed order tells; lines and further details follow from the fetch at
// the end.
OrderDetailsScreen::OrderDetailsScreen(AppContext& context, std::optional<OrderModel> order, Layout layout,
                                       QWidget* parent)
    : QWidget(parent), m_context(context), m_layout(layout), m_order(std::move(order)) {
  setObjectName(QStringLiteral("OrderDetailsScreen"));
  kit::paintBackground(this, wide() ? QColor(Qt::white) : AppTheme::pageFill);
  std::optional<qint64> id;
  if (m_order) {
    id = m_order->id;
    m_status = m_order->status;
    if (wide()) {
      m_paymentStatus = m_order->paymentStatus;
    }
  }
  m_controller = new OrderDetailsController(context, id, this);
  // In the wide layout, or where no bill bloc is provided, m_billBloc is left unset. fetchBill()
  // then does nothing and onBillState() is not connected.
  if (!wide() && context.providers.contains<OrderBillBloc>()) {
    m_billBloc = &context.providers.read<OrderBillBloc>();
    connect(m_billBloc, &BlocBase::stateChanged, this, &OrderDetailsScreen::onBillState);
  }

  auto* column = kit::flushColumn(this);
  buildTopBar(column);
  if (wide()) {
    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    // The catalogue panels of order taking, while the order is open: pricings chosen there become
    // lines of this order.
    const bool openOrder = !m_order || !locked();
    // No details are loaded yet, so locked() judges by the status of the order passed in. The
    // choice is made once: the catalogue is not added or taken away later in the life of this
    // screen.
    if (openOrder) {
      body->addWidget(buildCatalogue(), 5);
    } else {
      body->addStretch(1);
    }
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("desktop_order_panel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(AppTheme::themed(
        QStringLiteral("#desktop_order_panel { background: white; border-left: 1px solid %divider%; }")));
    panel->setMinimumWidth(460);
    panel->setMaximumWidth(620);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->addWidget(buildForm(), 1);
    buildFooter(panel);
    panelColumn->addWidget(m_bar);
    body->addWidget(panel, 3);
    // Without the catalogue, equal stretches on both sides keep the order panel in the middle.
    if (!m_catalogue) {
      body->addStretch(1);
    }
    column->addLayout(body, 1);
  } else {
    column->addWidget(buildForm(), 1);
    buildFooter(this);
    column->addWidget(m_bar);
  }

  m_discount = new QLineEdit(this);  // the discount in rupees with paisa; shown by the bar and its sheet
  m_discount->hide();
  // Set before textChanged is connected below, so that the opening discount does not count as an
  // edit.
  m_discount->setText(orderdetails::discountText(m_order ? m_order->discount : std::nullopt));
  QList<QLineEdit*> fields{m_customer, m_address, m_phone, m_discount};
  // The description field is built by the narrow layout alone, so the pointer has to be tested
  // before it joins the list.
  if (m_description) {
    fields << m_description;
  }
  // While m_populating is set, the texts are being written by the code that loads an order.
  // Comparing a half-filled form with its baseline would report changes nobody made, so the check
  // is skipped then. The bar is redrawn in both cases, since it depends on the discount text.
  for (QLineEdit* field : fields) {
    connect(field, &QLineEdit::textChanged, this, [this] {
      if (!m_populating) {
        checkAllChanges();
      }
      rebuildBar();
    });
  }
  connect(m_controller, &OrderDetailsController::detailLoaded, this, &OrderDetailsScreen::onDetailLoaded);
  // Payments waiting to be recorded count as a change in the narrow layout, so the check runs
  // again there. The editor's comparison leaves payments out, and redrawing the bar is enough for
  // it.
  connect(m_controller, &OrderDetailsController::paymentsChanged, this, [this] {
    if (!wide()) {
      checkAllChanges();
    }
    rebuildBar();
  });
  connect(m_controller, &OrderDetailsController::saved, this, &OrderDetailsScreen::onSaved);
  rebuild();
  fetchOrderAndBill();
}

// m_catalogue is null in the narrow layout and for an order that was already finished when opened;
// deleting null does nothing.
OrderDetailsScreen::~OrderDetailsScreen() {
  // The catalogue panels hold references to the notifiers, which go before the child widgets.
  delete m_catalogue;
}

// Lets callers read fields without asking whether an order was passed in: without one they get a
// shared, empty order. The static object keeps the returned reference valid after the call.
const OrderModel& OrderDetailsScreen::opened() const {
  static const OrderModel none;
  return m_order ? *m_order : none;
}

// Builds the bar once. The wide layout gets the order type chip and a dividing line, the narrow
// one a coloured type chip and the bill chip that setBill() writes to.
void OrderDetailsScreen::buildTopBar(QVBoxLayout* column) {
  kit::TitleBarLook look;
  look.margins = QMargins(12, 8, 16, 8);
  look.spacing = -1;
  look.titleFont = AppTheme::font(20, QFont::Bold);
  look.speaksTitle = false;
  look.titleTakesRoom = false;
  look.stretchAfterTitle = true;
  if (!wide()) {
    look.name = QStringLiteral("details_app_bar");
    look.role = QStringLiteral("topBar");
  }
  QPushButton* back = orderdetails::iconButton(AppIcon::ArrowBack, QStringLiteral("Back"), nullptr);
  const kit::TitleBar bar = kit::titleBar(
      wide() ? QStringLiteral("Order Details") : QStringLiteral("Order details"), look, back,
      [this] { detach(this->back(), QStringLiteral("OrderDetails.leave")); }, this);
  QWidget* barWidget = bar.widget;
  // Chips go straight after the title, wherever the title bar has put it. With the title at index
  // 1 the type chip is inserted at 2, and the increment further down sends the bill chip to 3,
  // behind it.
  int chipAt = bar.row->indexOf(bar.title) + 1;
  if (wide()) {
    m_typeChip = orderdetails::chip(m_order && m_order->orderType ? m_order->orderType->name : QString(),
                                    AppTheme::primary, barWidget);
    bar.row->insertWidget(chipAt, m_typeChip);
  } else {
    const QString typeName = opened().orderType ? opened().orderType->name : kDetailsDineIn;
    // A type name other than these three gets the neutral slate colour, so a new type still shows
    // a readable chip.
    const QColor typeColour = typeName == kDetailsDineIn               ? AppTheme::primary
                              : typeName == QStringLiteral("Delivery") ? AppTheme::onActiveContainer
                              : typeName == QStringLiteral("Pickup")   ? AppTheme::pickupAccent
                                                                       : AppTheme::slateText;
    m_typeChip = orderdetails::chip(typeName, typeColour, barWidget);
    bar.row->insertWidget(chipAt++, m_typeChip);
    m_billChip = orderdetails::chip(QString(), AppTheme::success, barWidget);
    bar.row->insertWidget(chipAt, m_billChip);
  }
  if (orderdetails::canPrint(m_context)) {
    QPushButton* print = orderdetails::iconButton(AppIcon::Print, QStringLiteral("Print"), barWidget);
    connect(print, &QPushButton::clicked, this, [this] { showPrintPreview(); });
    bar.trailing->addWidget(print);
  }
  column->addWidget(barWidget);
  if (wide()) {
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setProperty("role", QStringLiteral("divider"));
    column->addWidget(line);
  }
}

// Product panel and order share their lines through m_cart, in both directions: a product chosen
// in the panel changes m_cart and the handler here copies it to m_lines, while rebuild() pushes
// m_lines back after edits made elsewhere.
QWidget* OrderDetailsScreen::buildCatalogue() {
  m_catalogue = new QWidget(this);
  auto* catalogueRow = kit::flushRow(m_catalogue);
  auto* categories = new DesktopCategoryPanel(m_context, m_categoryIds, false, m_catalogue);
  categories->setFixedWidth(240);
  catalogueRow->addWidget(categories);
  catalogueRow->addWidget(new DesktopProductPanel(m_context, m_cart, m_typeIds, m_categoryIds, m_catalogue), 1);
  connect(&m_cart, &ValueNotifierBase::changed, this, [this] {
    // Stops the two directions from chasing each other. The flag marks a change that rebuild()
    // itself is pushing, and equal lists mean there is nothing new. After the copy below both
    // lists are equal, so the rebuild() that follows does not push again.
    if (m_pushingLines || m_cart.value() == m_lines) {
      return;
    }
    m_lines = m_cart.value();
    afterEdit();
  });
  return m_catalogue;
}

QWidget* OrderDetailsScreen::orderIdRow(QWidget* content) {
  auto* row = new QWidget(content);
  auto* idRow = new QHBoxLayout(row);
  idRow->setContentsMargins(0, 0, 0, 0);
  // The narrow layout puts its own caption above this row, so the caption beside the number
  // belongs to the wide one.
  if (wide()) {
    auto* idCaption = new QLabel(QStringLiteral("Order ID"), row);
    AppTheme::setTextColor(idCaption, AppTheme::mutedText);
    idRow->addWidget(idCaption);
  }
  m_orderIdLabel = new QLabel(m_order ? QString::number(m_order->id) : QString(), row);
  m_orderIdLabel->setFont(AppTheme::font(wide() ? 18 : 22, QFont::Bold));
  idRow->addWidget(m_orderIdLabel);
  QPushButton* copy = orderdetails::iconButton(AppIcon::Copy, QStringLiteral("Copy order ID"), row);
  // The id is read from the label at the time of the click, so it is the number on screen even
  // after takeOver() has replaced the one the row was built with.
  connect(copy, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(m_orderIdLabel->text());
    CustomSnackbar::show(this, QStringLiteral("Order ID copied to clipboard"), SnackbarType::success);
  });
  idRow->addWidget(copy);
  idRow->addStretch(1);
  return row;
}

// Builds what both layouts share, and leaves the fields in the middle to buildWideFields() or
// buildNarrowFields(). The lines box starts empty, as fillLineGroups() fills it on each rebuild().
QWidget* OrderDetailsScreen::buildForm() {
  auto* scroll = framelessScrollArea(this);
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("details_content"));
  auto* form = new QVBoxLayout(content);
  form->setContentsMargins(wide() ? 20 : 24, 16, wide() ? 20 : 24, 16);
  form->setSpacing(wide() ? 10 : 8);
  // Made before the layout-specific fields because those functions decide where in the form it
  // goes. It stays hidden until rebuild() finds remarks in the loaded details.
  m_remarks = new QLabel(content);
  m_remarks->setWordWrap(true);
  m_remarks->setStyleSheet(AppTheme::themed(
      QStringLiteral("background: %errorContainer%; color: %error%; border-radius: 8px; padding: %1px;")
          .arg(wide() ? 8 : 10)));
  m_remarks->hide();
  if (wide()) {
    buildWideFields(content, form);
  } else {
    buildNarrowFields(content, form);
  }
  auto* itemsHeader = new QHBoxLayout();
  m_itemsTitle = new QLabel(content);
  m_itemsTitle->setFont(AppTheme::font(wide() ? 15 : 16, QFont::Bold));
  itemsHeader->addWidget(m_itemsTitle);
  if (!wide()) {
    itemsHeader->addStretch(1);
    m_addItems = orderdetails::iconButton(AppIcon::Plus, QStringLiteral("Add items"), content);
    m_addItems->setObjectName(QStringLiteral("add_items"));
    m_addItems->setStyleSheet(AppTheme::themed(
        QStringLiteral("QPushButton { background: %selectedFill%; color: %primary%; border: none; border-radius: 8px; "
                       "font-size: 20px; font-weight: bold; } QPushButton:focus { border: 2px solid %primary%; }")));
    connect(m_addItems, &QPushButton::clicked, this,
            [this] { detach(navigateToAddItem(), QStringLiteral("OrderDetails.addItems")); });
    itemsHeader->addWidget(m_addItems);
  }
  form->addLayout(itemsHeader);
  m_linesBox = new QWidget(content);
  m_linesLayout = new QVBoxLayout(m_linesBox);
  m_linesLayout->setContentsMargins(0, 0, 0, 0);
  form->addWidget(m_linesBox);
  // Takes up the spare height, so that a short order keeps its rows together at the top.
  form->addStretch(1);
  scroll->setWidget(content);
  return scroll;
}

// Creates the fields of the narrow layout and fills them from the order passed in. When the loaded
// details arrive, takeOver() writes the same fields again unless there are unsaved changes.
void OrderDetailsScreen::buildNarrowFields(QWidget* content, QVBoxLayout* form) {
  form->addWidget(m_remarks);
  auto* idCaption = new QLabel(QStringLiteral("Order ID"), content);
  AppTheme::setTextColor(idCaption, AppTheme::mutedText);
  form->addWidget(idCaption);
  form->addWidget(orderIdRow(content));
  m_tables = new QLabel(content);
  m_tables->setStyleSheet(
      AppTheme::themed(QStringLiteral("background: %lightGreyFill%; border-radius: 8px; padding: 8px;")));
  form->addWidget(m_tables);
  m_statusCaption = new QLabel(QStringLiteral("Status"), content);
  form->addWidget(m_statusCaption);
  m_statusButton = orderdetails::statusButton(m_statusCaption, 42, content);
  form->addWidget(m_statusButton);
  // Each field sits with its caption in a holder of its own, so that hiding the holder hides both.
  // The holders are collected in the order of the calls below: address, customer, phone,
  // description. rebuild() picks them by that index, so a new or moved field has to be changed in
  // both places.
  auto addField = [this, content, form](const QString& label, const QString& hint) {
    auto* holder = new QWidget(content);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    QLineEdit* field = orderdetails::labelledField(label, hint, holder, holderColumn);
    form->addWidget(holder);
    m_optionalFields << holder;
    return field;
  };
  const bool delivery = opened().orderType && opened().orderType->name == QStringLiteral("Delivery");
  m_address = addField(QStringLiteral("Address"), QStringLiteral("Enter delivery address"));
  m_customer = addField(QStringLiteral("Customer name (Optional)"), QStringLiteral("Customer"));
  m_phone = addField(delivery ? QStringLiteral("Phone number") : QStringLiteral("Phone number (Optional)"),
                     QStringLiteral("Enter phone number"));
  m_description = addField(QStringLiteral("Description"), QStringLiteral("Enter order description"));
  m_populating = true;
  m_customer->setText(opened().customerName.value_or(QStringLiteral("Customer")));
  m_description->setText(opened().description.value_or(QString()));
  m_address->setText(opened().address.value_or(QString()));
  m_phone->setText(opened().phoneNumber.value_or(QString()));
  m_populating = false;
  connect(m_statusButton, &QPushButton::clicked, this,
          [this] { detach(showStatusSheet(), QStringLiteral("OrderDetails.status")); });
  m_phone->setMaxLength(10);
}

// There is no description field here and m_description is not set, so code that serves both
// layouts has to ask wide() before it touches that field. The lock banner starts hidden and is
// shown by rebuild() for a finished order.
void OrderDetailsScreen::buildWideFields(QWidget* content, QVBoxLayout* form) {
  m_lockBanner = new QWidget(content);
  auto* lockRow = kit::flushRow(m_lockBanner, 6);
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
  form->addWidget(orderIdRow(content));
  form->addWidget(m_remarks);
  m_customer = orderdetails::labelledField(QStringLiteral("Customer name"), QStringLiteral("Customer"), content, form);
  m_phone =
      orderdetails::labelledField(QStringLiteral("Phone number"), QStringLiteral("Enter phone number"), content, form);
  m_phone->setMaxLength(10);
  m_address =
      orderdetails::labelledField(QStringLiteral("Address"), QStringLiteral("Enter delivery address"), content, form);
  // These three texts come from the order passed in, and editorChanged() compares them with that
  // same order. loadIntoEditor() does not write them again.
  if (m_order) {
    m_customer->setText(m_order->customerName.value_or(QString()));
    m_phone->setText(m_order->phoneNumber.value_or(QString()));
    m_address->setText(m_order->address.value_or(QString()));
  }
  m_tables = new QLabel(content);
  AppTheme::setTextColor(m_tables, AppTheme::mutedText);
  form->addWidget(m_tables);
  m_statusCaption = new QLabel(QStringLiteral("Status"), content);
  form->addWidget(m_statusCaption);
  m_statusButton = orderdetails::statusButton(m_statusCaption, 48, content);
  connect(m_statusButton, &QPushButton::clicked, this,
          [this] { detach(showStatusSheet(), QStringLiteral("OrderDetails.status")); });
  form->addWidget(m_statusButton);
}

// The footer just reports clicks; the work behind each link is started here. It gets the panel as
// parent in the wide layout and the screen itself in the narrow one, and the caller puts it into
// the layout.
void OrderDetailsScreen::buildFooter(QWidget* parent) {
  m_bar = wide() ? new OrderDetailsFooter(QStringLiteral("order_footer"), QStringLiteral("groupBottomBar"),
                                          QMargins(20, 10, 20, 12), parent)
                 : new OrderDetailsFooter(QStringLiteral("order_bottom_bar"), QStringLiteral("bottomBar"),
                                          QMargins(24, 10, 24, 12), parent);
  connect(m_bar, &OrderDetailsFooter::cancelClicked, this,
          [this] { detach(cancelOrder(), QStringLiteral("OrderDetails.cancel")); });
  connect(m_bar, &OrderDetailsFooter::paymentsClicked, this,
          [this] { detach(openPaymentSheet(), QStringLiteral("OrderDetails.payments")); });
  connect(m_bar, &OrderDetailsFooter::editDiscountClicked, this,
          [this] { detach(editDiscount(), QStringLiteral("OrderDetails.discount")); });
}

// Works on the lines as they stand on screen, so the sum follows edits that have not been saved.
double OrderDetailsScreen::itemsTotal() const { return add_item_parts::cartTotal(m_lines); }

// The status the order is known to have, as opposed to m_status, which holds the one chosen on
// screen. Loaded details win over the order passed in; with neither there is no status.
std::optional<OrderStatus> OrderDetailsScreen::baselineStatus() const {
  if (m_loaded) {
    return m_loaded->status;
  }
  return m_order ? std::optional<OrderStatus>(m_order->status) : std::nullopt;
}

// Goes by the baseline, not by the choice on screen: picking "completed" for a pending order
// leaves the form open until loaded details carry that status. With no baseline status both
// comparisons are false and the order counts as open.
bool OrderDetailsScreen::locked() const {
  const std::optional<OrderStatus> status = baselineStatus();
  return status == OrderStatus::completed || status == OrderStatus::cancelled;
}

// isVisibleTo() asks whether the chip would show if the screen did, so the text is right even
// before the screen itself is on display. In the wide layout there is no such chip and the result
// is empty.
QString OrderDetailsScreen::billChipText() const {
  return m_billChip && m_billChip->isVisibleTo(this) ? m_billChip->text() : QString();
}

// Keeps the bill and brings chip and bar in line with it. Passing nullopt clears the bill and
// hides the chip.
void OrderDetailsScreen::setBill(std::optional<BillModel> bill) {
  m_bill = std::move(bill);
  if (m_bill && m_billChip) {
    // Looks for a part of the word in lower case, so "CANCELLED" and "Canceled" both count; other
    // statuses show as issued.
    const bool cancelled = m_bill->status.toLower().contains(QStringLiteral("cancel"));
    const QColor colour = cancelled ? AppTheme::error : AppTheme::success;
    m_billChip->setText(cancelled ? QStringLiteral("Bill Cancelled") : QStringLiteral("Bill Issued"));
    // The background is the text colour at 14 percent opacity. HexArgb is needed to write it out,
    // since the plain colour name would drop the alpha and give a solid fill.
    m_billChip->setStyleSheet(
        AppTheme::themed(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px; "
                                        "font-weight: bold;"))
            .arg(colour.name(), AppTheme::withOpacity(colour, 0.14).name(QColor::HexArgb)));
  }
  if (m_billChip) {
    m_billChip->setVisible(m_bill.has_value());
  }
  rebuildBar();
}

// Merges lines with the same id by adding their quantities. The first one keeps its place and
// supplies the other values: ids 5, 8, 5 with quantities 2, 1, 3 become 5 with quantity 5, then 8
// with quantity 1.
QList<OrderItemModel> OrderDetailsScreen::groupLines(const QList<OrderItemModel>& lines) {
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

// The bill can be asked for at once if the order passed in has a uuid. Otherwise takeOver() does
// it when the details bring one.
void OrderDetailsScreen::fetchOrderAndBill() {
  m_controller->fetch();
  if (m_order && !m_order->uuid.isEmpty()) {
    fetchBill(m_order->uuid, m_order->branchId);
  }
}

// The uuid is noted before the event is added, because onBillState() drops states whose uuid
// differs from it.
void OrderDetailsScreen::fetchBill(const QString& uuid, qint64 branchId) {
  if (m_billBloc) {
    m_billUuid = uuid;
    m_billBloc->add(FetchBillForOrder{uuid, branchId});
  }
}

// Takes in the states of the bill bloc. m_fetchingBill is true from the loading state until a
// result or an error ends it, and takeOver() reads it to avoid asking for the bill a second time.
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
      // Reached just when a reason was pending, so cancelling the bill alone leaves the order as
      // it is. The exchange has emptied the member already, and a further success state does not
      // cancel the order again. An empty reason is handed on as no reason.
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
    // A failed lookup is kept in m_billLookupError and shown without a message popping up, unlike
    // a failed action on the bill above. The next bill that loads clears it.
    m_fetchingBill = false;
    m_billLookupError = failed->message;
    rebuildBar();
  }
}

void OrderDetailsScreen::showPrintPreview() {
  // The sheet is built on the loaded details, so a click before they arrive does nothing. The item
  // total is that of the lines on screen, and in the narrow layout the description is the text in
  // the field, unsaved edits included.
  if (!m_loaded) {
    return;
  }
  // The editor's sheet does not offer the customer bill.
  detach(m_context.providers.read<TicketPrinting>().showTicketSheet(
             this, m_context, wide() ? opened().description : std::optional<QString>(m_description->text()), *m_loaded,
             itemsTotal(), wide() ? std::nullopt : m_bill, m_controller->payments()),
         QStringLiteral("OrderDetails.print"));
}

void OrderDetailsScreen::onDetailLoaded(const OrderDetailModel& detail) {
  if (wide()) {
    loadIntoEditor(detail);
  } else {
    takeOver(detail);
  }
}

// Brings loaded details into the narrow layout. The new baseline is stored first in either case,
// since the change check, the lock and the table names read it.
void OrderDetailsScreen::takeOver(const OrderDetailModel& detail) {
  m_loaded = detail;
  // With unsaved changes the fields, lines and status on screen are kept, and are merely weighed
  // against the new baseline. If that now matches what was entered, the change flag goes out by
  // itself.
  if (m_hasChanges) {
    checkAllChanges();
    rebuild();
    return;
  }
  // Fields are written one after another, and each write emits textChanged. The flag holds back
  // the change check until the form is complete; the final rebuild() then draws the rest.
  m_populating = true;
  m_customer->setText(detail.customerName.value_or(QString()));
  m_description->setText(detail.description.value_or(QString()));
  m_address->setText(detail.address.value_or(QString()));
  m_phone->setText(detail.phoneNumber.value_or(QString()));
  m_discount->setText(orderdetails::discountText(detail.discount));
  m_populating = false;
  m_orderIdLabel->setText(QString::number(detail.id));
  // Grouped in the same way as the baseline in changedFromBaseline(), so that the two lists can be
  // compared line by line.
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
  // Asks for the bill when none is known and no lookup is running. The details need a uuid for it,
  // and those read from the local store are left out.
  if (!m_bill && !m_fetchingBill && !detail.uuid.isEmpty() && !detail.fromLocalStore) {
    fetchBill(detail.uuid, detail.branchId);
  }
}

// Brings loaded details into the wide editor. Details of an open order refill it; those of a
// completed or cancelled one lead to a fresh details screen in its place.
void OrderDetailsScreen::loadIntoEditor(const OrderDetailModel& detail) {
  m_loaded = detail;
  if (detail.status == OrderStatus::completed || detail.status == OrderStatus::cancelled) {
    // Replaced only once a save has ended with its payments recorded: a save in flight, or one
    // whose payments failed, keeps the editor and what is still pending, to be saved again.
    if (m_controller->isSaving() || !m_controller->pendingPayments().isEmpty()) {
      // onSaved() sees this flag and calls the function again with the details stored in m_loaded,
      // by which time the replacement can go ahead.
      m_replaceAfterSave = true;
      return;
    }
    // Finished details can arrive more than once, for instance from two fetches. A second
    // replacement would pop the screen that has just been pushed, so it is scheduled once.
    if (!m_replaced) {
      m_replaced = true;
      const OrderModel finished = OrderMapper::mapToOrderModelFromDetail(detail);
      // Runs in a later turn of the event loop, after this handler has returned, since the pop
      // removes the screen whose code is running now. For the same reason the lambda holds the
      // router and a copy of the order and not `this`.
      QTimer::singleShot(0, &m_context.router, [router = &m_context.router, finished] {
        router->pop();
        router->push(QStringLiteral("/order-details"), std::any(finished));
      });
    }
    return;
  }
  // Tables, lines, payment status, status and discount are taken from the details without asking
  // for unsaved changes, unlike in takeOver(). The flag keeps the discount text from starting a
  // change check halfway through.
  m_populating = true;
  m_tableIds.clear();
  if (detail.bookingDetails && detail.bookingDetails->bookedProperties) {
    for (const BookedPropertyDetailModel& booked : *detail.bookingDetails->bookedProperties) {
      m_tableIds << booked.id;
    }
  }
  m_lines = OrderMapper::mapToOrderItemModelsFromDetail(detail);
  m_paymentStatus = detail.paymentStatus;
  m_status = detail.status;
  m_discount->setText(orderdetails::discountText(detail.discount));
  m_populating = false;
  m_hasChanges = false;
  rebuild();
}

// After a save the narrow screen closes, while the editor stays open and refreshes itself.
void OrderDetailsScreen::onSaved(const QString& message) {
  m_hasChanges = false;
  if (!wide()) {
    m_note.reset();
    // Shown on the router's view because this screen is popped in the next step, and a message
    // placed on it would go with it.
    CustomSnackbar::show(m_context.router.view(), message, SnackbarType::success);
    m_context.router.pop();
    return;
  }
  CustomSnackbar::show(this, message, SnackbarType::success);
  rebuildBar();
  // The finished details were held back during the save and are already in m_loaded, so they are
  // used directly. In other cases a new fetch brings the saved state, which becomes the next
  // baseline.
  if (m_replaceAfterSave && m_loaded) {
    loadIntoEditor(*m_loaded);
  } else {
    m_controller->fetch();
  }
}

// Tells whether the narrow layout differs from what is known of the order. It reads m_description,
// which the editor does not have, so it must not be called in the wide layout. Pending payments
// count if the caller asks for them.
bool OrderDetailsScreen::changedFromBaseline(bool withPayments) const {
  // A value in the loaded details wins; if it is absent there, the one from the order passed in is
  // used, and failing that an empty text, which is what an empty field gives.
  const auto baseline = [this](const std::optional<QString>& loaded, const std::optional<QString>& input) {
    return m_loaded && loaded ? *loaded : input.value_or(QString());
  };
  const OrderModel& order = opened();
  const QString customer = m_loaded && m_loaded->customerName ? *m_loaded->customerName
                                                              : order.customerName.value_or(QStringLiteral("Customer"));
  if (m_customer->text() != customer ||
      m_description->text() != baseline(m_loaded ? m_loaded->description : std::nullopt, order.description) ||
      m_address->text() != baseline(m_loaded ? m_loaded->address : std::nullopt, order.address) ||
      m_phone->text() != baseline(m_loaded ? m_loaded->phoneNumber : std::nullopt, order.phoneNumber)) {
    return true;
  }
  // The field shows the discount to the cent, so the base is rounded as well. A stored 10.004
  // would otherwise differ from the 10 in the field and mark an untouched order as changed.
  const double baseDiscount =
      money::roundToCents(m_loaded && m_loaded->discount ? *m_loaded->discount : order.discount.value_or(0));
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
  // Tables are compared without regard to order: 3, 5 against 5, 3 is no change. The size test
  // catches a table that was taken away, which the loop over the remaining ids would miss.
  if (baseTables.size() != m_tableIds.size()) {
    return true;
  }
  for (qint64 id : m_tableIds) {
    if (!baseTables.contains(id)) {
      return true;
    }
  }
  // Until details are loaded the baseline has no lines, so a line added before then counts as a
  // change.
  const QList<OrderItemModel> baseLines =
      m_loaded ? groupLines(OrderMapper::mapToOrderItemModelsFromDetail(*m_loaded)) : QList<OrderItemModel>();
  if (orderdetails::linesDiffer(m_lines, baseLines)) {
    return true;
  }
  if (withPayments && !m_controller->pendingPayments().isEmpty()) {
    return true;
  }
  const QString loadedNote = m_loaded ? m_loaded->settlementNote.value_or(QString()) : QString();
  // A missing note and an empty one count as the same.
  return m_note.value_or(QString()) != loadedNote;
}

// The editor weighs its fields against the order it was opened with, its tables and lines against
// the loaded details.
bool OrderDetailsScreen::editorChanged() const {
  // Both m_order and m_loaded are dereferenced without a test here; checkAllChanges() calls this
  // function just when both are set.
  const OrderModel& order = *m_order;
  if (m_customer->text() != order.customerName.value_or(QString()) ||
      m_address->text() != order.address.value_or(QString()) ||
      m_phone->text() != order.phoneNumber.value_or(QString()) ||
      orderdetails::discountAmount(m_discount->text()) != money::roundToCents(order.discount.value_or(0)) ||
      (m_status && *m_status != order.status)) {
    return true;
  }
  // As sets, the table ids compare equal whatever their order, and a repeated id makes no
  // difference.
  QSet<qint64> booked;
  if (m_loaded->bookingDetails && m_loaded->bookingDetails->bookedProperties) {
    for (const BookedPropertyDetailModel& property : *m_loaded->bookingDetails->bookedProperties) {
      booked.insert(property.id);
    }
  }
  if (QSet<qint64>(m_tableIds.cbegin(), m_tableIds.cend()) != booked) {
    return true;
  }
  // The loaded lines are compared as they come, without grouping, because loadIntoEditor() puts
  // them into m_lines that way too.
  return orderdetails::linesDiffer(m_lines, OrderMapper::mapToOrderItemModelsFromDetail(*m_loaded));
}

// Keeps m_hasChanges up to date. The editor has nothing to compare with until its details are
// loaded, so the flag stays as it was. The bar is redrawn here when the flag flips: the first
// letter typed does that, the second does not. Callers that need the bar drawn in any case do it
// themselves.
void OrderDetailsScreen::checkAllChanges() {
  if (wide() && (!m_order || !m_loaded)) {
    return;
  }
  const bool changes = wide() ? editorChanged() : changedFromBaseline(true);
  if (changes != m_hasChanges) {
    m_hasChanges = changes;
    rebuildBar();
  }
}

// For edits to lines and status made in code. The flag is settled first, so that the bar drawn at
// the end of rebuild() already reflects it. Text fields take the shorter way through their
// textChanged handler and do not redraw the lines.
void OrderDetailsScreen::afterEdit() {
  checkAllChanges();
  rebuild();
}

void OrderDetailsScreen::setStatus(OrderStatus status) {
  m_status = status;
  afterEdit();
}

// Loaded details come first. The narrow layout falls back on the booking of the order passed in,
// while the editor has no names to show until the details are there.
QStringList OrderDetailsScreen::tableNames() const {
  QStringList names;
  if (m_loaded && m_loaded->bookingDetails && m_loaded->bookingDetails->bookedProperties) {
    for (const BookedPropertyDetailModel& booked : *m_loaded->bookingDetails->bookedProperties) {
      names << booked.name;
    }
  } else if (!wide() && opened().bookingDetails && opened().bookingDetails->bookedProperties) {
    for (const OrderBookedProperty& booked : *opened().bookingDetails->bookedProperties) {
      names << booked.name;
    }
  }
  return names;
}

// Draws the changing parts from the current state and may be called as often as needed. It leaves
// the texts of the input fields alone, so what is being typed survives and no textChanged signal
// comes back from here.
void OrderDetailsScreen::rebuild() {
  const bool isLocked = locked();
  const QStringList names = tableNames();
  if (wide()) {
    if (m_cart.value() != m_lines) {
      // The product panel shows the quantities of the lines it added.
      m_pushingLines = true;
      // The assignment makes the notifier report a change; the flag around it tells the handler in
      // buildCatalogue() that this is no edit by the user.
      m_cart.setValue(m_lines);
      m_pushingLines = false;
    }
    // The lock follows the baseline status, while the wording and colour below come from m_status,
    // so both are needed.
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
    for (QLineEdit* field : {m_customer, m_phone, m_address}) {
      field->setReadOnly(isLocked);
    }
    m_tables->setText(names.isEmpty() ? QString() : QStringLiteral("Tables: ") + names.join(", "));
    m_tables->setVisible(!names.isEmpty());
  } else {
    m_addItems->setVisible(!isLocked);
    const QString typeName = opened().orderType ? opened().orderType->name : kDetailsDineIn;
    m_tables->setText(QStringLiteral("Table: ") +
                      (names.isEmpty() ? QStringLiteral("Select Table") : names.join(", ")));
    // Tables belong to dine-in orders. An open one shows the row even without a table, with the
    // "Select Table" text; a finished one without tables hides it, as nothing can be selected
    // there.
    m_tables->setVisible(typeName == kDetailsDineIn && (!isLocked || !names.isEmpty()));
    const bool delivery = typeName == QStringLiteral("Delivery");
    const bool pickup = typeName == QStringLiteral("Pickup");
    // Address (delivery), customer, phone (delivery and pickup), description.
    const QList<QPair<QLineEdit*, bool>> fields{
        {m_address, delivery}, {m_customer, true}, {m_phone, delivery || pickup}, {m_description, true}};
    for (int i = 0; i < fields.size(); ++i) {
      QLineEdit* field = fields[i].first;
      field->setReadOnly(isLocked);
      // The index ties this list to the holders collected in buildNarrowFields(), so both must
      // keep the same order. On a finished order an empty field is hidden, because it can no
      // longer be filled in; on an open one the order type alone decides.
      m_optionalFields[i]->setVisible(fields[i].second && (!isLocked || !field->text().isEmpty()));
    }
  }
  const std::optional<QString> remarks = m_loaded ? m_loaded->remarks : std::nullopt;
  m_remarks->setVisible(remarks && !remarks->isEmpty());
  // The label shows rich text because of the bold heading. The reason is plain text and is
  // escaped, so that a "<" in it appears as typed and is not read as markup.
  m_remarks->setText((wide() ? QString() : QStringLiteral("ⓘ ")) + QStringLiteral("<b>Cancellation Reason</b><br>") +
                     remarks.value_or(QString()).toHtmlEscaped());
  // The status can be picked while the order is open. If the status on screen is cancelled, the
  // button is hidden too.
  const bool statusShown = !isLocked && m_status && *m_status != OrderStatus::cancelled;
  m_statusCaption->setVisible(statusShown);
  m_statusButton->setVisible(statusShown);
  if (m_status) {
    orderdetails::showStatus(m_statusButton, *m_status);
  }
  m_itemsTitle->setText(QStringLiteral("Items (") + QString::number(add_item_parts::cartUnits(m_lines)) +
                        QStringLiteral(")"));
  // The rows are made anew with the current list, which keeps the line indexes held by their
  // buttons correct. Plus and minus share updateQuantity(), while removal runs as a task of its
  // own.
  orderdetails::fillLineGroups(
      m_linesLayout, m_linesBox, m_lines, isLocked, [this](int index) { updateQuantity(index, 1); },
      [this](int index) { updateQuantity(index, -1); },
      [this](int index) { detach(removeLine(index), QStringLiteral("OrderDetails.remove")); });
  rebuildBar();
}

// A refused change, such as minus on a quantity of 1 or an index no longer in the list, leaves
// lines and change flag alone and redraws nothing.
void OrderDetailsScreen::updateQuantity(int index, qint64 delta) {
  if (std::optional<QList<OrderItemModel>> lines = orderdetails::withQuantityChanged(m_lines, index, delta)) {
    m_lines = std::move(*lines);
    afterEdit();
  }
}

// Collects the screen's current values into an update for the order. The status is given by the
// caller and need not be m_status, and the branch comes from the order passed in. The discount is
// not among the values set here.
UpdateOrder OrderDetailsScreen::orderUpdate(qint64 orderId, OrderStatus status) const {
  UpdateOrder update;
  update.orderId = orderId;
  update.branchId = opened().branchId;
  update.customerName = m_customer->text();
  // The editor has no description field, so it sends back the description the order was opened
  // with instead of leaving it out.
  update.description = wide() ? opened().description : std::optional<QString>(m_description->text());
  update.address = m_address->text();
  update.phoneNumber = m_phone->text();
  update.status = status;
  update.tableIds = m_tableIds;
  update.items = m_lines;
  return update;
}

}  // namespace velto
