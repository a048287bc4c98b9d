/*
 * Takes a return of billed items from form to submission. Leaving the bill number field starts
 * loadBill, whose result, m_returnable, feeds the row checks, the figures and the rows offered.
 * Edits in a row or the discount run refreshTotals. submit checks the form and takes the gate,
 * confirmAndSend asks for a reason and adds the event to the bloc, and onState shows the outcome.
 * While the screen lives, a path that stops before sending has to release the gate, or the form
 * could not be sent again.
 */
#include "screens/finance_screen/create_sales_return_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/sales_return_create_bloc/returnable_bill_lookup.h"
#include "blocs/sales_return_create_bloc/sales_return_create_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/creation_key.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "core/utils/money.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/reactive_form.h"
#include "widgets/reactive_input_field.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace velto {

namespace {

using sales_return_form::kAmountMessage;
using sales_return_form::kBillIdMessage;
using sales_return_form::kBillRequired;
using sales_return_form::kQuantityMessage;
using sales_return_form::kRequired;

// Turns a yes-or-no test into a form validator that reports `key` on failure. Blank text passes,
// so that emptiness is left to Validators::required and an optional field such as the discount may
// stay empty: blank gives no error, while text that amountOf cannot read gives the key "amount".
FormValidator returnCheck(const char* key, std::function<bool(const QString&)> passes) {
  const QString name = QString::fromLatin1(key);
  return [name, passes = std::move(passes)](const QString& text) -> std::optional<std::pair<QString, QVariant>> {
    if (text.trimmed().isEmpty() || passes(text)) {
      return std::nullopt;
    }
    return std::make_pair(name, QVariant());
  };
}

// Pairs error keys with fixed texts. A key has to be spelled as the control's validator returns
// it, since the key is what links the error to its text.
ValidationMessages returnMessages(std::initializer_list<std::pair<const char*, QString>> texts) {
  ValidationMessages messages;
  for (const auto& [key, text] : texts) {
    // The function stored keeps its own copy of the text, because the list handed in does not
    // outlive the call that builds the messages.
    const QString shown = text;
    messages.insert(QString::fromLatin1(key), [shown](const QVariant&) { return shown; });
  }
  return messages;
}

// Hands two layouts back through the out pointers, which must not be null: `body` for the card's
// content and `titleRow` for something beside the title, as "Add Item" is placed. The title takes
// all the stretch, so what is added after it sits at the right.
QWidget* returnCard(const QString& title, QWidget* parent, QVBoxLayout** body, QHBoxLayout** titleRow) {
  auto* card = new QWidget(parent);
  card->setObjectName(QStringLiteral("return_card"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setProperty("role", QStringLiteral("card"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  auto* row = new QHBoxLayout();
  row->addWidget(kit::text(title, 16, QFont::Bold, AppTheme::onSurface, card), 1);
  column->addLayout(row);
  *body = column;
  *titleRow = row;
  return card;
}

// A muted label of the return's figures.
QLabel* returnFigureLabel(const QString& text, QWidget* parent) {
  return kit::text(text, 14, QFont::Normal, AppTheme::mutedText, parent);
}

// One row of the return's figures under `figures`: `label` on the left, the figure named `name` and
// reading `text` on the right.
QLabel* returnFigureRow(QVBoxLayout* figures, QLabel* label, const QString& text, const QString& name,
                        QWidget* parent) {
  auto* row = new QHBoxLayout();
  row->addWidget(label, 1);
  QLabel* figure = kit::text(text, 14, QFont::DemiBold, AppTheme::onSurface, parent);
  figure->setObjectName(name);
  row->addWidget(figure);
  figures->addLayout(row);
  return figure;
}

}  // namespace

// Builds the page from top to bottom, then connects the signals and adds the first row. m_key is
// made once here and goes with the input of each submission, so sending again after a failure
// carries the same key; a new screen gets a new one.
CreateSalesReturnScreen::CreateSalesReturnScreen(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_bloc(context.providers.read<SalesReturnCreateBloc>()),
      m_gate(new SubmissionGate(this)),
      m_key(CreationKey::make()) {
  setObjectName(QStringLiteral("CreateSalesReturnScreen"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      AppTheme::themed(QStringLiteral("#CreateSalesReturnScreen { background: %1; }")).arg(AppTheme::pageFill.name()));
  auto* layout = kit::flushColumn(this);

  auto* back = new IconButton(AppIcon::ChevronLeft, AppTheme::onSurface, 22);
  back->setObjectName(QStringLiteral("return_back"));
  back->setAccessibleName(QStringLiteral("Back"));
  kit::TitleBarLook look = kit::pageBarLook(QString(), 56, QMargins(12, 0, 16, 0), 20);
  look.fill = QColor(Qt::white);
  layout->addWidget(kit::titleBar(
                        kTitle, look, back, [this] { m_context.router.pop(); }, this)
                        .widget);

  m_form = new FormGroup(this);
  m_form->addControl(
      QStringLiteral("billNo"), QString(),
      {Validators::required(),
       returnCheck("billId", [](const QString& t) { return sales_return_form::billIdOf(t).has_value(); }),
       returnCheck("billMissing", [this](const QString& t) {
         // m_billMissing holds the id the last lookup did not find, with 0 for none. After bill 57
         // was not found the text 57 fails here, while 58 passes until it has been looked up
         // itself.
         return m_billMissing == 0 || sales_return_form::billIdOf(t) != m_billMissing;
       })});
  m_form->addControl(
      QStringLiteral("discountAmount"), QString(),
      {returnCheck("amount", [](const QString& t) { return sales_return_form::amountOf(t).has_value(); })});
  m_form->addControl(QStringLiteral("remarks"));

  auto* scroll = framelessScrollArea(this);
  m_scroll = scroll;
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("return_body"));
  body->setProperty("role", QStringLiteral("clearPage"));
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(20, 16, 20, 16);
  bodyColumn->setSpacing(16);

  QVBoxLayout* general = nullptr;
  QHBoxLayout* generalTitle = nullptr;
  bodyColumn->addWidget(returnCard(QStringLiteral("General Details"), body, &general, &generalTitle));
  m_billNo =
      kit::reactiveField(QStringLiteral("return_bill_no"),
                         {.label = QStringLiteral("Reference To Bill No."),
                          .formControlName = QStringLiteral("billNo"),
                          .form = m_form,
                          .hint = QStringLiteral("Enter Reference To Bill No."),
                          .keyboardType = TextInputType::number,
                          .validationMessages = returnMessages({{"required", kBillRequired},
                                                                {"billId", kBillIdMessage},
                                                                {"billMissing", sales_return_form::kBillNotFound}})},
                         body);
  connect(m_billNo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    // editingFinished comes on Enter and again when the field loses the keyboard, so a bill
    // already held is not read a second time: with bill 57 loaded, leaving the field at 57 does
    // nothing, and 58 starts a new read.
    if (const std::optional<qint64> id = sales_return_form::billIdOf(m_billNo->text());
        id && (!m_returnable || m_returnable->bill.id != *id)) {
      detach(readBill(*id));
    }
  });
  auto* firstRow = new QHBoxLayout();
  firstRow->setSpacing(16);
  firstRow->addWidget(m_billNo, 1, Qt::AlignTop);
  auto* paymentColumn = new QVBoxLayout();
  paymentColumn->setSpacing(8);
  firstRow->addLayout(paymentColumn, 1);
  general->addLayout(firstRow);

  QLabel* paymentLabel = kit::text(QStringLiteral("Payment Method"), 14, QFont::DemiBold, AppTheme::onSurface, body);
  paymentColumn->addWidget(paymentLabel);
  m_payment = new QComboBox(body);
  m_payment->setObjectName(QStringLiteral("return_payment"));
  m_payment->addItems(kPaymentMethods);
  m_payment->setPlaceholderText(QStringLiteral("Select payment method"));
  m_payment->setCurrentIndex(0);
  m_payment->setMinimumHeight(44);
  a11y::labelField(paymentLabel, m_payment);
  paymentColumn->addWidget(m_payment);
  paymentColumn->addStretch(1);

  m_remarks = kit::reactiveField(QStringLiteral("return_remarks"),
                                 {.label = QStringLiteral("Remarks"),
                                  .formControlName = QStringLiteral("remarks"),
                                  .form = m_form,
                                  .hint = QStringLiteral("Any additional notes? (Optional)"),
                                  .maxLines = 2},
                                 body);
  // Lets values() tell remarks that were not touched, which it leaves unset, from remarks typed
  // and then cleared, which it passes on as empty text.
  connect(m_remarks, &TextFieldBase::textEdited, this, [this] { m_remarksTyped = true; });
  general->addWidget(m_remarks);

  QVBoxLayout* itemsColumn = nullptr;
  QHBoxLayout* itemsTitle = nullptr;
  bodyColumn->addWidget(returnCard(QStringLiteral("Return Items"), body, &itemsColumn, &itemsTitle));
  auto* addButton = m_addButton = new QPushButton(QStringLiteral("Add Item"), body);
  addButton->setObjectName(QStringLiteral("return_add_item"));
  addButton->setCursor(Qt::PointingHandCursor);
  addButton->setMinimumHeight(36);
  addButton->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { color: %primary%; border: 1px solid %primary%; border-radius: 8px;"
                                      " padding: 0 14px; background: white; }"
                                      "QPushButton:focus { border: 2px solid %primary%; }")));
  a11y::activateOnEnter(addButton);
  // A row added by hand takes the keyboard; rows offered from a bill leave it where the user is.
  connect(addButton, &QPushButton::clicked, this, [this] {
    // addItem puts the new row at the end, so last() is the row to focus.
    addItem();
    m_items.last().name->lineEdit()->setFocus(Qt::TabFocusReason);
  });
  itemsTitle->addWidget(addButton);

  m_itemHeader = new QWidget(body);
  auto* headerRow = new QHBoxLayout(m_itemHeader);
  headerRow->setContentsMargins(0, 0, 0, 0);
  // The stretches 3, 1, 2, 2 are the same as those of the fields in addItem; change both together,
  // or the headings no longer stand over their columns.
  const std::pair<const char*, int> headings[] = {{"Name", 3}, {"Qty", 1}, {"Rate", 2}, {"Amount", 2}};
  for (const auto& [heading, stretch] : headings) {
    headerRow->addWidget(
        kit::text(QString::fromLatin1(heading), 13, QFont::DemiBold, AppTheme::mutedText, m_itemHeader), stretch);
  }
  // Leaves room for the remove button, which has no heading.
  headerRow->addSpacing(40);
  itemsColumn->addWidget(m_itemHeader);
  m_itemList = new QVBoxLayout();
  m_itemList->setSpacing(8);
  itemsColumn->addLayout(m_itemList);
  m_noItems = new QWidget(body);
  m_noItems->setObjectName(QStringLiteral("return_no_items"));
  m_noItems->setAttribute(Qt::WA_StyledBackground);
  m_noItems->setStyleSheet(
      AppTheme::themed(QStringLiteral("#return_no_items { background: %lightGreyFill%; border-radius: 8px; }")));
  auto* noItemsColumn = new QVBoxLayout(m_noItems);
  noItemsColumn->setContentsMargins(16, 20, 16, 20);
  auto* noItemsIcon =
      AppIcons::label(AppIcons::pixmap(AppIcon::ShoppingBasket, 28, AppTheme::mutedText), 28, m_noItems);
  a11y::setPicture(noItemsIcon);
  noItemsColumn->addWidget(noItemsIcon, 0, Qt::AlignHCenter);
  noItemsColumn->addWidget(
      kit::text(QStringLiteral("No items added to return."), 14, QFont::Normal, AppTheme::mutedText, m_noItems), 0,
      Qt::AlignHCenter);
  itemsColumn->addWidget(m_noItems);
  // Stays hidden until submit finds no rows; refreshItems hides it again once there is one.
  m_itemsMessage = kit::text(QString(), 13, QFont::Normal, AppTheme::error, body);
  m_itemsMessage->setObjectName(QStringLiteral("return_items_message"));
  m_itemsMessage->hide();
  itemsColumn->addWidget(m_itemsMessage);
  bodyColumn->addStretch(1);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("return_bottom"));
  bottom->setAttribute(Qt::WA_StyledBackground);
  bottom->setProperty("role", QStringLiteral("bottomBar"));
  auto* bottomColumn = new QVBoxLayout(bottom);
  bottomColumn->setContentsMargins(20, 12, 20, 16);
  bottomColumn->setSpacing(8);
  m_discount = kit::reactiveField(QStringLiteral("return_discount"),
                                  {.label = QStringLiteral("Discount Amount (Rs.)"),
                                   .formControlName = QStringLiteral("discountAmount"),
                                   .form = m_form,
                                   .hint = QStringLiteral("00"),
                                   .keyboardType = TextInputType::number,
                                   .validationMessages = returnMessages({{"amount", kAmountMessage}})},
                                  bottom);
  m_discount->setFixedWidth(200);
  // The figures on the left, the discount beside them on the right.
  auto* figuresRow = new QHBoxLayout();
  figuresRow->setSpacing(32);
  auto* figures = new QVBoxLayout();
  figures->setSpacing(6);
  figuresRow->addLayout(figures, 1);
  figuresRow->addWidget(m_discount, 0, Qt::AlignTop);
  bottomColumn->addLayout(figuresRow);
  m_count = returnFigureRow(figures, returnFigureLabel(QStringLiteral("Total Returns"), bottom),
                            QStringLiteral("0 Items"), QStringLiteral("return_count"), bottom);
  // What the credit note will hold: the taxable amount, VAT at the bill's rate and the total.
  m_taxable = returnFigureRow(figures, returnFigureLabel(QStringLiteral("Taxable Amount"), bottom),
                              QStringLiteral("Rs. 0.00"), QStringLiteral("return_taxable"), bottom);
  // Kept as a member, unlike the other labels, because its text follows the bill: refreshTotals
  // sets it again when a bill is loaded or dropped.
  m_vatLabel = returnFigureLabel(sales_return_form::vatLabel(nullptr), bottom);
  m_vat = returnFigureRow(figures, m_vatLabel, QStringLiteral("-"), QStringLiteral("return_vat"), bottom);
  auto* totalRow = new QHBoxLayout();
  totalRow->addWidget(kit::text(QStringLiteral("Total Amount"), 16, QFont::Bold, AppTheme::onSurface, bottom), 1);
  m_total = kit::text(QStringLiteral("-"), 18, QFont::Bold, AppTheme::primary, bottom);
  m_total->setObjectName(QStringLiteral("return_total"));
  totalRow->addWidget(m_total);
  bottomColumn->addLayout(totalRow);
  PrimaryButton::Options submitOptions;
  submitOptions.height = 56;
  submitOptions.onPressed = [this] { submit(); };
  m_submit = new PrimaryButton(kSubmitLabel, submitOptions, bottom);
  m_submit->setObjectName(QStringLiteral("return_submit"));
  m_gate->drive(m_submit);
  bottomColumn->addWidget(m_submit);
  layout->addWidget(bottom);

  // The row fields make the same connection in addItem. The bill number has none, since it acts on
  // the figures through loadBill, once its editing has finished.
  connect(m_form->control(QStringLiteral("discountAmount")), &FormControl::valueChanged, this,
          &CreateSalesReturnScreen::refreshTotals);
  connect(&m_bloc, &BlocBase::stateChanged, this, &CreateSalesReturnScreen::onState);
  // Whatever takes the keyboard in the form comes into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // `now` is null when the keyboard leaves the application. The discount field lies in the
    // bottom bar, outside the scrolled widget, so it is passed over here.
    if (now && m_scroll->widget()->isAncestorOf(now)) {
      m_scroll->ensureWidgetVisible(now, 20, 40);
    }
  });
  // The button follows a submission still running from an earlier visit.
  m_submit->setLoading(std::holds_alternative<SalesReturnCreateLoading>(m_bloc.state()));
  // Has to come last, because addItem goes on to refreshItems and refreshTotals, which use the
  // widgets made above. This blank row counts as untouched in loadBill, so a bill's own rows
  // replace it.
  addItem();
}

// Adds one blank row at the end: a FormGroup of its own for name, quantity and price, the widgets
// bound to it, and an entry in m_items that ties them together. The checks against the bill are
// part of the group from the start but stay quiet until m_returnable is set.
void CreateSalesReturnScreen::addItem() {
  ItemRowWidgets item;
  auto* group = new FormGroup(this);
  // The validators look at the group they belong to; through the QPointer they see null once it is
  // deleted, which rowBillFault answers with no fault.
  QPointer<FormGroup> groupGuard(group);
  // Against the bill, once it is known: an item it has, and no more pieces than remain.
  const auto billCheck = [this, groupGuard](const char* key, bool itemFault) -> FormValidator {
    const QString name = QString::fromLatin1(key);
    return [this, groupGuard, name, itemFault](const QString&) -> std::optional<std::pair<QString, QVariant>> {
      const std::optional<QString> fault = rowBillFault(groupGuard);
      // One fault is shown under one field. For an item not on the bill the name's check has true
      // != true, which is false, so it reports, while the quantity's has true != false and stays
      // quiet. For another fault, such as too many pieces, it is the other way round.
      if (!fault || (*fault == sales_return_form::kNotOnBill) != itemFault) {
        return std::nullopt;
      }
      return std::make_pair(name, QVariant(*fault));
    };
  };
  group->addControl(QStringLiteral("name"), QString(), {Validators::required(), billCheck("onBill", true)});
  group->addControl(
      QStringLiteral("quantity"), QString(),
      {Validators::required(),
       returnCheck("quantity", [](const QString& t) { return sales_return_form::quantityOf(t).has_value(); }),
       billCheck("left", false)});
  group->addControl(QStringLiteral("price"), QString(),
                    {Validators::required(), returnCheck("amount", [](const QString& t) {
                       return sales_return_form::amountOf(t).has_value();
                     })});
  item.group = group;
  const int number = int(m_items.size()) + 1;
  auto* row = new QWidget(m_itemHeader->parentWidget());
  row->setObjectName(QStringLiteral("return_item_row"));
  auto* line = kit::flushRow(row, 8);
  const auto field = [&](const char* control, const QString& hint, const QString& name, TextInputType type,
                         ValidationMessages messages) {
    ReactiveInputField::Options options;
    options.formControlName = QString::fromLatin1(control);
    options.form = group;
    options.hint = hint;
    options.keyboardType = type;
    options.validationMessages = std::move(messages);
    auto* input = new ReactiveInputField(options, row);
    input->lineEdit()->setAccessibleName(name);
    // A change in one field recounts the whole form, as the totals and the limits of other rows
    // depend on it.
    connect(group->control(QString::fromLatin1(control)), &FormControl::valueChanged, this,
            &CreateSalesReturnScreen::refreshTotals);
    return input;
  };
  const QString which = QStringLiteral(" of item %1").arg(number);
  // The bill faults carry their text as the value of the error, since it is worked out while the
  // user types; the texts from returnMessages are fixed and ignore that value.
  const auto shownFault = [](const QVariant& fault) { return fault.toString(); };
  ValidationMessages nameMessages = returnMessages({{"required", kRequired}});
  nameMessages.insert(QStringLiteral("onBill"), shownFault);
  ValidationMessages quantityMessages = returnMessages({{"required", kRequired}, {"quantity", kQuantityMessage}});
  quantityMessages.insert(QStringLiteral("left"), shownFault);
  item.name = field("name", QStringLiteral("Name"), QStringLiteral("Name") + which, TextInputType::text,
                    std::move(nameMessages));
  item.quantity = field("quantity", QStringLiteral("0"), QStringLiteral("Quantity") + which, TextInputType::number,
                        std::move(quantityMessages));
  item.rate = field("price", QStringLiteral("0.00"), QStringLiteral("Rate") + which, TextInputType::number,
                    returnMessages({{"required", kRequired}, {"amount", kAmountMessage}}));
  line->addWidget(item.name, 3, Qt::AlignTop);
  line->addWidget(item.quantity, 1, Qt::AlignTop);
  line->addWidget(item.rate, 2, Qt::AlignTop);
  item.amount = kit::text(QStringLiteral("0.00"), 14, QFont::DemiBold, AppTheme::onSurface, row);
  item.amount->setObjectName(QStringLiteral("return_item_amount"));
  item.amount->setMinimumHeight(44);
  line->addWidget(item.amount, 2, Qt::AlignTop);
  auto* remove = new IconButton(AppIcon::Delete, AppTheme::error, 18, row);
  remove->setObjectName(QStringLiteral("return_remove_item"));
  remove->setToolTip(QStringLiteral("Remove Item"));
  remove->setAccessibleName(QStringLiteral("Remove Item") + which);
  QPointer<QWidget> rowGuard(row);
  // Finds the row by its widget at the time of the click, because places shift: once the first of
  // three rows is removed, the third is at index 1 and not 2. The loop ends right after
  // removeItem, which has changed the list it walks over.
  connect(remove, &QAbstractButton::clicked, this, [this, rowGuard] {
    for (int i = 0; i < m_items.size(); ++i) {
      if (m_items.at(i).row == rowGuard) {
        removeItem(i);
        return;
      }
    }
  });
  line->addWidget(remove, 0, Qt::AlignTop);
  item.row = row;
  m_itemList->addWidget(row);
  m_items.append(item);
  // Comes after the append, so that the new row is already counted and the empty notice goes away.
  refreshItems();
}

// Takes the row out of m_items first, so that the refresh that follows counts without it. An index
// outside the list is ignored.
void CreateSalesReturnScreen::removeItem(int index) {
  if (index < 0 || index >= m_items.size()) {
    return;
  }
  const ItemRowWidgets item = m_items.takeAt(index);
  // A row removed with the keyboard in it (its "Remove Item" pressed) hands it to the row that took
  // its place, else to the row before, else to "Add Item"; never to the next control of the window.
  const bool keyboard = item.row && kit::letGoOfKeyboard(item.row);
  if (item.row) {
    // Hidden at once, while the deletion waits for the event loop: this can run inside the click
    // of the row's own remove button, and deleting the sender there would pull it away from under
    // its signal.
    item.row->hide();
    item.row->deleteLater();
  }
  if (item.group) {
    item.group->deleteLater();
  }
  refreshItems();
  if (keyboard) {
    if (m_items.isEmpty()) {
      m_addButton->setFocus(Qt::TabFocusReason);
    } else {
      // With three rows, removing index 0 focuses the row now at 0, and removing index 2 gives
      // min(2, 1) = 1, the row before it.
      m_items.at(std::min(index, int(m_items.size()) - 1)).name->lineEdit()->setFocus(Qt::TabFocusReason);
    }
  }
}

// Has to run after each change to the length of m_items; it swaps the column headings and the
// empty notice and then recounts.
void CreateSalesReturnScreen::refreshItems() {
  const bool any = !m_items.isEmpty();
  m_itemHeader->setVisible(any);
  m_noItems->setVisible(!any);
  if (any) {
    m_itemsMessage->hide();
  }
  // Qt puts new widgets at the end of the tab order, so without this a row added later would come
  // after the bottom bar.
  a11y::orderTabsAsTree(this);
  refreshTotals();
}

// Takes a snapshot of the form as raw text. Reading numbers out of it is left to the functions of
// sales_return_form, so the figures, the checks and the final input start from the same strings.
sales_return_form::Values CreateSalesReturnScreen::values() const {
  sales_return_form::Values values;
  values.billNo = m_form->control(QStringLiteral("billNo"))->value();
  values.discount = m_form->control(QStringLiteral("discountAmount"))->value();
  if (m_remarksTyped) {
    values.remarks = m_form->control(QStringLiteral("remarks"))->value();
  }
  for (const ItemRowWidgets& item : m_items) {
    // A row without its group is left out, so the result can be shorter than m_items;
    // refreshTotals limits its loop by both lengths.
    if (!item.group) {
      continue;
    }
    values.rows.append(sales_return_form::ItemRow{item.group->control(QStringLiteral("name"))->value(),
                                                  item.group->control(QStringLiteral("quantity"))->value(),
                                                  item.group->control(QStringLiteral("price"))->value()});
  }
  return values;
}

// Works all figures out anew from the current text instead of adjusting the old ones, so it may be
// called at any time and as often as needed.
void CreateSalesReturnScreen::refreshTotals() {
  const sales_return_form::Values now = values();
  for (int i = 0; i < m_items.size() && i < now.rows.size(); ++i) {
    if (m_items.at(i).amount) {
      m_items.at(i).amount->setText(sales_return_form::rowAmountText(now.rows.at(i)));
    }
  }
  m_count->setText(sales_return_form::itemCountText(now.rows));
  // Null while no bill is loaded; the amounts and the VAT label are then asked for without one.
  const ReturnableBill* bill = m_returnable ? &*m_returnable : nullptr;
  const sales_return_form::ReturnAmounts amounts = sales_return_form::amountsOf(now, bill);
  m_taxable->setText(money::formatRupees(amounts.taxable));
  m_vatLabel->setText(sales_return_form::vatLabel(bill));
  m_vat->setText(sales_return_form::shownRupees(amounts.vat));
  m_total->setText(sales_return_form::shownRupees(amounts.total));
  // A change of one row can change what the others may still take of the same item.
  for (const ItemRowWidgets& item : m_items) {
    if (item.group) {
      // Emitted by hand, as a control has no way to know that another row changed. It must be
      // statusChanged: valueChanged is connected to this very method and would call it again
      // without end.
      Q_EMIT item.group->control(QStringLiteral("name"))->statusChanged();
      Q_EMIT item.group->control(QStringLiteral("quantity"))->statusChanged();
    }
  }
}

// Compares one row with the loaded bill, taking all rows into account, and returns the text of the
// fault or nothing. The validators made in addItem call it, so it must not change the form.
std::optional<QString> CreateSalesReturnScreen::rowBillFault(const FormGroup* group) const {
  if (!m_returnable || !group) {
    return std::nullopt;
  }
  const sales_return_form::Values now = values();
  const sales_return_form::ItemRow row{group->control(QStringLiteral("name"))->value(),
                                       group->control(QStringLiteral("quantity"))->value(),
                                       group->control(QStringLiteral("price"))->value()};
  // A half-filled row is not judged against the bill; the required and quantity checks already
  // speak for it.
  if (row.name.trimmed().isEmpty() || !sales_return_form::quantityOf(row.quantity)) {
    return std::nullopt;
  }
  return sales_return_form::billFault(row, now.rows, *m_returnable);
}

// Serves the bill number field, which has no use for the answer: loadBill itself stores the bill
// or shows what went wrong.
QCoro::Task<> CreateSalesReturnScreen::readBill(qint64 billId) {
  const AwaitGuard guard = m_awaits.guard();
  co_await loadBill(billId);
  if (!guard) {
    co_return;
  }
}

// Reads a bill into m_returnable and returns true if it was stored. False covers no selected
// branch, a failed read, a bill not found, and an answer that came too late. The caller must test
// its own guard afterwards, as the screen can close during the wait.
QCoro::Task<bool> CreateSalesReturnScreen::loadBill(qint64 billId) {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> branchId = m_context.providers.read<BranchBloc>().selectedBranchId();
  if (!branchId) {
    co_return false;
  }
  // Marks the latest read, so that of two overlapping ones the older is dropped: if 57 is asked
  // for and then 58, the answer for 57 finds 58 here and is ignored, and a failure of 57 shows no
  // message.
  m_loadingBill = billId;
  std::optional<ReturnableBill> loaded;
  try {
    loaded = co_await m_context.providers.read<ReturnableBillLookup>().load(*branchId, billId);
  } catch (const std::exception& error) {
    if (guard && m_loadingBill == billId) {
      m_loadingBill = 0;
      CustomSnackbar::show(&m_context.snackbarHost, ErrorHandler::formatError(error, kBillLoadFailed),
                           SnackbarType::error);
    }
    co_return false;
  }
  if (!guard || m_loadingBill != billId) {
    co_return false;
  }
  m_loadingBill = 0;
  // The number may have been retyped without the field being left, which starts no new read; a
  // bill that no longer matches the text is not taken over.
  if (sales_return_form::billIdOf(m_billNo->text()) != billId) {
    co_return false;
  }
  // An empty result means the bill was not found, unlike an exception, which means the read
  // failed. The bill held before is dropped as well, so its limits and VAT no longer apply to the
  // rows.
  if (!loaded) {
    m_returnable.reset();
    m_billMissing = billId;
    m_form->control(QStringLiteral("billNo"))->markAsTouched();
    // Comes after m_billMissing is set, because the validator reads that field when the status is
    // looked at again.
    Q_EMIT m_form->control(QStringLiteral("billNo"))->statusChanged();
    refreshTotals();
    co_return false;
  }
  m_billMissing = 0;
  Q_EMIT m_form->control(QStringLiteral("billNo"))->statusChanged();
  // Stored before rows are added below, so that their checks and the figures already use this
  // bill.
  m_returnable = std::move(loaded);
  // A form with no item typed yet is offered what the bill has left to return.
  const sales_return_form::Values typed = values();
  // Rows that are all blank count as untouched, and so does an empty list, for which all_of is
  // true. One typed character in one row is enough to keep the user's rows.
  const bool untouched = std::all_of(typed.rows.begin(), typed.rows.end(), [](const sales_return_form::ItemRow& row) {
    return row.name.trimmed().isEmpty() && row.quantity.trimmed().isEmpty() && row.rate.trimmed().isEmpty();
  });
  if (untouched) {
    while (!m_items.isEmpty()) {
      removeItem(int(m_items.size()) - 1);
    }
    for (const sales_return_form::ItemRow& offered : sales_return_form::rowsOf(*m_returnable)) {
      addItem();
      // This reference is good until the next addItem, since appending can move the elements of
      // the list. Each setValue may recount the totals but adds no row.
      const ItemRowWidgets& item = m_items.last();
      item.group->control(QStringLiteral("name"))->setValue(offered.name);
      item.group->control(QStringLiteral("quantity"))->setValue(offered.quantity);
      item.group->control(QStringLiteral("price"))->setValue(offered.rate);
    }
  }
  refreshTotals();
  co_return true;
}

// First half of sending, run without a wait: it shows the errors, stops at the first problem and
// takes the gate. The bill may still be unread here, so confirmAndSend checks once more with it.
void CreateSalesReturnScreen::submit() {
  // The gate covers a submission begun on this screen, the bloc's state one still running from an
  // earlier visit.
  if (m_gate->busy() || std::holds_alternative<SalesReturnCreateLoading>(m_bloc.state())) {
    return;
  }
  m_form->markAllAsTouched();
  bool valid = m_form->valid();
  for (const ItemRowWidgets& item : m_items) {
    if (item.group) {
      // Done for each row before its result is joined in, so that all rows show their errors and
      // not just the first faulty one.
      item.group->markAllAsTouched();
      valid = valid && item.group->valid();
    }
  }
  if (m_items.isEmpty()) {
    m_itemsMessage->setText(sales_return_form::kNoItemsMessage);
    m_itemsMessage->show();
    valid = false;
  }
  const sales_return_form::Values typed = values();
  if (!valid || sales_return_form::firstFault(typed, m_returnable ? &*m_returnable : nullptr)) {
    focusFirstFault();
    return;
  }
  // From here to the outcome this is the one submission of the form.
  if (!m_gate->begin()) {
    return;
  }
  // The gate is taken before the coroutine starts, so a second press during the bill read or the
  // dialog ends at the check above.
  detach(confirmAndSend());
}

// Second half of sending, entered with the gate held. It makes sure the right bill is loaded,
// checks the rows against it, asks for a reason and hands the input to the bloc. An early end
// releases the gate, except when the screen is gone; after sending, onState releases it on
// failure, and success closes the screen.
QCoro::Task<> CreateSalesReturnScreen::confirmAndSend() {
  const AwaitGuard guard = m_awaits.guard();
  const qint64 billId = sales_return_form::billIdOf(m_billNo->text()).value_or(0);
  // Happens when the button is pressed before the bill was read, or when the number was changed
  // after another bill was loaded.
  if (!m_returnable || m_returnable->bill.id != billId) {
    const bool loaded = co_await loadBill(billId);
    if (!guard) {
      co_return;
    }
    if (!loaded) {
      m_gate->end();
      focusFirstFault();
      co_return;
    }
  }
  // The bill may have changed what the rows can take (the rows offered were typed over meanwhile).
  sales_return_form::Values typed = values();
  if (sales_return_form::firstFault(typed, &*m_returnable)) {
    // loadBill may have put in new rows since submit marked the old ones; focusFirstFault looks
    // for errors that are shown, so the marking is repeated first.
    m_form->markAllAsTouched();
    for (const ItemRowWidgets& item : m_items) {
      if (item.group) {
        item.group->markAllAsTouched();
      }
    }
    m_gate->end();
    focusFirstFault();
    co_return;
  }
  // Worked out from `typed`, the same snapshot that goes into the input after the dialog, so later
  // changes to the fields do not get between what was shown and what is sent.
  const sales_return_form::ReturnAmounts amounts = sales_return_form::amountsOf(typed, &*m_returnable);
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  // What the credit note will hold, before it is confirmed.
  QLabel* summary =
      kit::text(QStringLiteral("Taxable Amount %1, %2 %3, Total Amount %4")
                    .arg(money::formatRupees(amounts.taxable), sales_return_form::vatLabel(&*m_returnable),
                         sales_return_form::shownRupees(amounts.vat), sales_return_form::shownRupees(amounts.total)),
                13, QFont::DemiBold, AppTheme::onSurface, content);
  summary->setObjectName(QStringLiteral("return_summary"));
  summary->setWordWrap(true);
  column->addWidget(summary);
  QLabel* label = kit::text(QStringLiteral("Reason"), 13, QFont::DemiBold, AppTheme::onSurface, content);
  column->addWidget(label);
  auto* field = new QPlainTextEdit(content);
  field->setObjectName(QStringLiteral("return_reason"));
  field->setPlaceholderText(QStringLiteral("Why is this being returned?"));
  // Tab moves on to the next control instead of typing a tab into the reason.
  field->setTabChangesFocus(true);
  const int line = field->fontMetrics().lineSpacing();
  // Between three and five lines of text plus 16 px: at a line spacing of 17 that is 67 to 101 px.
  field->setMinimumHeight(line * 3 + 16);
  field->setMaximumHeight(line * 5 + 16);
  a11y::labelField(label, field);
  column->addWidget(field);
  QLabel* error = kit::text(QString(), 13, QFont::Normal, AppTheme::error, content);
  error->setObjectName(QStringLiteral("return_reason_error"));
  error->hide();
  column->addWidget(error);
  // Shared between the dialog's callback, which writes the reason, and this coroutine, which reads
  // it after the wait; it lives as long as one of them holds it.
  auto reason = std::make_shared<QString>();
  QPointer<QWidget> holder(content);
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Confirm Return");
  options.message = QStringLiteral("Are you sure you want to process this return?");
  options.content = content;
  options.onConfirm = [holder, field, error, reason] {
    // A blank reason keeps the dialog open with a message, since nothing is popped on that path. "
    // torn  " is kept as "torn", while three spaces count as blank.
    const QString entered = field->toPlainText().trimmed();
    if (entered.isEmpty()) {
      error->setText(kReasonMissing);
      error->show();
      return;
    }
    *reason = entered;
    if (ModalSheet* sheet = holder ? ModalSheet::of(holder) : nullptr) {
      sheet->pop(true);
    }
  };
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // The screen can be gone by the time the dialog is answered; m_gate and m_bloc must not be
  // touched then.
  if (!guard) {
    co_return;
  }
  // Needs a yes and a bill: m_returnable is tested again because a bill read that ended while the
  // dialog was open can have reset it. Without either, or if inputOf gives nothing, the gate is
  // released and the form stays as it was.
  const std::optional<CreateSalesReturnInput> input =
      answer.value_or(false) && m_returnable
          ? sales_return_form::inputOf(typed, *reason, m_key, &*m_returnable,
                                       m_context.providers.read<BranchBloc>().selectedBranchId())
          : std::nullopt;
  if (!input) {
    m_gate->end();
    co_return;
  }
  // Set before the event is added, since onState ignores outcomes while it is false and the state
  // could change right away.
  m_submitted = true;
  m_bloc.add(SubmitSalesReturn{*input});
}

// Goes through the fields in the order they stand on the page and stops at the first with a shown
// error, so callers mark the controls as touched beforehand. The remarks are left out because they
// have no validator.
void CreateSalesReturnScreen::focusFirstFault() {
  QList<ReactiveInputField*> fields{m_billNo};
  for (const ItemRowWidgets& item : m_items) {
    fields << item.name << item.quantity << item.rate;
  }
  fields << m_discount;
  for (ReactiveInputField* field : fields) {
    if (field && field->shownError()) {
      // The discount stands in the bottom bar, which does not scroll, so it just gets the
      // keyboard.
      if (m_scroll->widget()->isAncestorOf(field)) {
        m_scroll->ensureWidgetVisible(field, 20, 40);
      }
      if (field->lineEdit()) {
        field->lineEdit()->setFocus(Qt::OtherFocusReason);
      }
      return;
    }
  }
  // Reached when no field shows an error, as with a form that has no rows; the message is then
  // what the user needs to see.
  if (m_itemsMessage->isVisible()) {
    m_scroll->ensureWidgetVisible(m_itemsMessage, 20, 40);
  }
}

// Runs on each state change of the bloc, also for a submission this screen did not start. Such a
// state moves the button's loading look and nothing else, as m_submitted is false.
void CreateSalesReturnScreen::onState() {
  const SalesReturnCreateState& state = m_bloc.state();
  if (m_submitted && std::holds_alternative<SalesReturnCreateFailure>(state)) {
    // The outcome is known: the form can be sent again.
    m_gate->end();
  }
  // Comes after the gate is released, so that a failure gives the button back at once; before
  // that, busy() would still hold it in its loading look.
  m_submit->setLoading(m_gate->busy() || std::holds_alternative<SalesReturnCreateLoading>(state));
  if (!m_submitted) {
    return;
  }
  if (std::holds_alternative<SalesReturnCreateSuccess>(state)) {
    // Cleared before the screen closes, so one submission reports one outcome. The gate is left
    // held on success, since this form is not to be sent again, and the true passed to pop goes
    // back as the result.
    m_submitted = false;
    CustomSnackbar::show(&m_context.snackbarHost, kSucceeded, SnackbarType::success);
    m_context.router.pop(true);
  } else if (const auto* failure = std::get_if<SalesReturnCreateFailure>(&state)) {
    m_submitted = false;
    CustomSnackbar::show(&m_context.snackbarHost, failure->error, SnackbarType::error);
  }
}

}  // namespace velto
