/*
 * Lets staff pick what to print for an order, then previews the slip or ticket and sends it to a
 * printer. PrintTicketSheets::showTicketSheet() forwards to PrintTicketSelectionSheet::show(),
 * which opens the selection sheet and waits for the tapped card to close it with a
 * PrintTicketChoice. A customer bill choice goes on to CustomerBillPreviewScreen; the other kinds
 * are gathered into an OrderSlipDocument that a PrintPreviewSheet draws and prints. The preview
 * shows a spinner until its branch is read, then draws the receipt once from the document. Work
 * that waits is done in coroutines, so widgets are checked through a QPointer or an AwaitGuard
 * after a wait before they are used again.
 */
#include "screens/printing/print_ticket_sheets.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "core/utils/number_to_words.h"
#include "models/bill_model/checkout_models.h"
#include "screens/printing/customer_bill_preview_screen.h"
#include "screens/printing/saved_printers.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_parts.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velto {

namespace {

QLabel* heading(const QString& text, QWidget* parent, double scale = 1.25) {
  auto* label = new QLabel(text, parent);
  QFont font = AppTheme::scaled(label->font(), scale);
  font.setBold(true);
  label->setFont(font);
  return label;
}

void closeSheetOf(QWidget* widget) {
  // A widget outside a modal sheet is left alone. The sheet is popped without a value, so show()
  // gets no choice from its await and stops there.
  if (ModalSheet* sheet = ModalSheet::of(widget)) {
    sheet->pop();
  }
}

// The column of a print sheet named `name`, at least `minimumWidth` wide, under its drag handle.
QVBoxLayout* printSheetColumn(QWidget* sheet, const QString& name, int minimumWidth, int bottomMargin) {
  // The name doubles as the sheet's object name, by which it can be found in the widget tree. Both
  // sheets share this frame and differ only in name, minimum width and bottom margin: 480 and 20
  // for the selection, 520 and 16 for the preview.
  sheet->setObjectName(name);
  sheet->setMinimumWidth(minimumWidth);
  sheet->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(20, 12, 20, bottomMargin);
  column->setSpacing(10);
  auto* handle = new QFrame(sheet);
  handle->setFixedSize(40, 4);
  handle->setStyleSheet(AppTheme::themed(QStringLiteral("background: %inputBorder%; border-radius: 2px;")));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  return column;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PrintTicketCard

PrintTicketCard::PrintTicketCard(const QString& glyph, const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent), m_title(title) {
  // The style sheet below selects on this object name, so the two must change together or the card
  // loses its border, background and focus ring.
  setObjectName(QStringLiteral("print_ticket_card"));
  // Strong focus lets the card be reached by Tab as well as by click, which keyPressEvent() needs
  // in order to receive keys.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // A style sheet set here also reaches the child labels, and QLabel is itself a QFrame. Selecting
  // by object name keeps the card's border off them, and the last rule removes any border of their
  // own.
  setStyleSheet(AppTheme::themed(
      QStringLiteral("QFrame#print_ticket_card { background: white; border: 1px solid %divider%; border-radius: 12px; }"
                     "QFrame#print_ticket_card:focus { border: 2px solid %primary%; }"
                     "QFrame#print_ticket_card QLabel { border: none; }")));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  row->addWidget(kit::iconTile(glyph, AppTheme::primary, 40, this));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleLabel = new QLabel(title, this);
  QFont font = titleLabel->font();
  font.setWeight(QFont::DemiBold);
  titleLabel->setFont(font);
  texts->addWidget(titleLabel);
  auto* subtitleLabel = new QLabel(subtitle, this);
  subtitleLabel->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%; font-size: 12px;")));
  texts->addWidget(subtitleLabel);
  row->addLayout(texts, 1);
  auto* chevron = new QLabel(QStringLiteral("\u203a"), this);
  chevron->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%; font-size: 22px;")));
  row->addWidget(chevron);
  // The card is a plain frame, so assistive technology would not take it for a button. The name,
  // description and role are given here by hand.
  setAccessibleName(title);
  setAccessibleDescription(subtitle);
  a11y::describe(this, QAccessible::Button);
}

// The card fires on release, not on press, and only while the pointer is still inside it. Pressing
// and then dragging off before letting go therefore cancels the choice. Other buttons, and
// releases outside, go to the base class.
void PrintTicketCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT activated();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

// Key_Return is the main key and Key_Enter the one on the keypad, so both are tested. Other keys
// go to the base class, which leaves Tab and Escape handling as it is.
void PrintTicketCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    Q_EMIT activated();
    return;
  }
  QFrame::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// PrintTicketSelectionSheet

QList<DepartmentTypeModel> PrintTicketSelectionSheet::applicableDepartments(
    const QList<DepartmentTypeModel>& departments, const OrderDetailModel& order) {
  // The ids are collected first, then the branch's list is filtered by them. That keeps the
  // branch's order and gives one entry per listed department however many products share it: with
  // departments 3, 1, 2 and products of 2, 3, 3 the result is 3, 2. Products without a department
  // add nothing.
  QSet<qint64> ids;
  for (const OrderedProductDetailModel& product : order.orderedProducts) {
    if (product.departmentType) {
      ids.insert(product.departmentType->id);
    }
  }
  QList<DepartmentTypeModel> applicable;
  for (const DepartmentTypeModel& department : departments) {
    if (ids.contains(department.id)) {
      applicable.append(department);
    }
  }
  return applicable;
}

std::optional<QString> PrintTicketSelectionSheet::tableNames(const OrderDetailModel& order) {
  // No value and an empty text are different results. Without a booking or property list the
  // preview prints "Table: N/A"; a list that is present but empty joins to an empty text and
  // prints "Table: " with nothing after it.
  if (!order.bookingDetails || !order.bookingDetails->bookedProperties) {
    return std::nullopt;
  }
  QStringList names;
  for (const BookedPropertyDetailModel& property : *order.bookingDetails->bookedProperties) {
    names.append(property.name);
  }
  return names.join(QStringLiteral(", "));
}

PrintTicketSelectionSheet::PrintTicketSelectionSheet(const OrderDetailModel& order,
                                                     const QList<DepartmentTypeModel>& departments,
                                                     bool offerCustomerBill, QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* column = printSheetColumn(this, QStringLiteral("PrintTicketSelectionSheet"), 480, 20);
  auto* header = new QHBoxLayout;
  header->addWidget(kit::iconTile(QStringLiteral("\u2399"), AppTheme::primary, 36, this));
  header->addWidget(heading(kTitle, this), 1);
  auto* close = kit::textButton(QStringLiteral("\u2715"), AppTheme::mutedText, this);
  close->setAccessibleName(QStringLiteral("Close"));
  connect(close, &QPushButton::clicked, this, [this] { closeSheetOf(this); });
  header->addWidget(close);
  column->addLayout(header);

  // Each card carries its complete choice, so show() needs no lookup from title back to kind or
  // department.
  const auto addCard = [this, column](const QString& glyph, const QString& title, const QString& subtitle,
                                      PrintTicketChoice choice) {
    auto* card = new PrintTicketCard(glyph, title, subtitle, this);
    // The choice is captured by value because the connection outlives this constructor and its
    // local variables. Popping the sheet with it both closes the sheet and hands the value to the
    // await in show().
    connect(card, &PrintTicketCard::activated, this, [this, choice] {
      if (ModalSheet* sheet = ModalSheet::of(this)) {
        sheet->pop(choice);
      }
    });
    column->addWidget(card);
  };
  addCard(QStringLiteral("\u2261"), QStringLiteral("Order Slip"), QStringLiteral("Draft receipt with pricing & total"),
          PrintTicketChoice{PrintTicketChoice::Kind::orderSlip, std::nullopt});
  // The caller decides the offer: show() passes true only when there is a bill and POS mode is on.
  if (offerCustomerBill) {
    addCard(QStringLiteral("Rs"), QStringLiteral("Customer Bill"), QStringLiteral("Full receipt with pricing & total"),
            PrintTicketChoice{PrintTicketChoice::Kind::customerBill, std::nullopt});
  }
  // The caption is added only together with at least one ticket card, so an order without a
  // matching department shows no empty section.
  const QList<DepartmentTypeModel> applicable = applicableDepartments(departments, order);
  if (!applicable.isEmpty()) {
    auto* caption = new QLabel(QStringLiteral("KITCHEN / BAR TICKETS"), this);
    caption->setStyleSheet(AppTheme::themed(
        QStringLiteral("color: %mutedText%; font-size: 12px; font-weight: 600; letter-spacing: 1px;")));
    column->addSpacing(6);
    column->addWidget(caption);
    for (const DepartmentTypeModel& department : applicable) {
      addCard(QStringLiteral("\u2668"), department.name + QStringLiteral(" Ticket"),
              QStringLiteral("Items & quantities only"),
              PrintTicketChoice{PrintTicketChoice::Kind::department, department});
    }
  }
}

// The cards are looked up among the child widgets, so there is no separate list to keep in step
// when a card is added.
QList<PrintTicketCard*> PrintTicketSelectionSheet::cards() const { return findChildren<PrintTicketCard*>(); }

QCoro::Task<> PrintTicketSelectionSheet::show(QWidget* context, AppContext& app, std::optional<QString> description,
                                              OrderDetailModel order, double totalAmount, std::optional<BillModel> bill,
                                              QList<OrderPaymentRecordModel> payments) {
  // The sheet can stay open for any length of time, and the widget it was opened from may be
  // destroyed meanwhile. The QPointer then turns null, which is checked before the preview is
  // opened on it.
  QPointer<QWidget> guard(context);
  Providers& providers = app.providers;
  QList<DepartmentTypeModel> departments;
  // Each provider is tested with contains() before it is read, so the sheet also opens where one
  // is not registered. Without loaded product setup the department list stays empty and no kitchen
  // or bar tickets are offered.
  if (providers.contains<ProductSetupBloc>()) {
    if (const auto* loaded = std::get_if<ProductSetupLoaded>(&providers.read<ProductSetupBloc>().state())) {
      departments = loaded->departmentTypes;
    }
  }
  const bool posMode = providers.contains<PosModeService>() && providers.read<PosModeService>().isPosMode();
  QString signedInName;
  if (providers.contains<AuthBloc>()) {
    if (const auto* auth = std::get_if<AuthenticationAuthenticated>(&providers.read<AuthBloc>().state())) {
      if (auth->authData.user) {
        // Trimming removes the joining space when a part is blank: "Asha" with an empty last name
        // gives "Asha", and two empty parts give an empty text, which later becomes "Cashier".
        signedInName = (auth->authData.user->firstName + QLatin1Char(' ') + auth->authData.user->lastName).trimmed();
      }
    }
  }
  // What is needed from `app` is taken before the first co_await. The code after it works on these
  // locals alone and does not touch the reference again, which may matter if the caller has moved
  // on by then.
  PrintingContext printing = PrintingContext::from(app);
  QWidget* snackbarHost = &app.snackbarHost;
  QPointer<Navigator> router(&app.router);

  ModalSheet::Options options;
  options.maxWidth = 600;
  options.shape = ModalShape::rounded(16);
  auto* sheetContent = new PrintTicketSelectionSheet(order, departments, bill.has_value() && posMode);
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(context, sheetContent, options);
  const std::optional<PrintTicketChoice> choice = co_await ResponsiveModalUtil::awaitResult<PrintTicketChoice>(sheet);
  // Closing the sheet without tapping a card gives no choice. A lost context ends the flow too,
  // for the customer bill as well as for the previews.
  if (!choice || !guard) {
    co_return;
  }
  if (choice->kind == PrintTicketChoice::Kind::customerBill) {
    // The card is offered only with a bill, but the optional is tested again before it is
    // dereferenced. The router is tested because it may have gone during the wait.
    if (!bill || !router) {
      co_return;
    }
    StoredBillContext storedContext;
    storedContext.issuedByFallback = signedInName.isEmpty() ? QStringLiteral("Cashier") : signedInName;
    storedContext.withOrderId = false;
    // The table names are passed as separate entries here, unlike tableNames(), which joins them
    // into the single text used on the slip.
    if (order.bookingDetails && order.bookingDetails->bookedProperties) {
      for (const BookedPropertyDetailModel& property : *order.bookingDetails->bookedProperties) {
        storedContext.bookedTableNames.append(property.name);
      }
    }
    CustomerBillPreviewScreen::open(*router, BillPreviewViewModel::fromStoredBill(*bill, storedContext));
    co_return;
  }
  OrderSlipDocument document;
  // The department decides what the document is: it is empty for the order slip and set for a
  // ticket. The preview reads departmentType->name whenever isSlip() is false, so a ticket choice
  // must carry its department.
  document.departmentType = choice->department;
  document.tableName = tableNames(order);
  // A description given by the caller wins even when it is an empty text, in which case the
  // preview prints no note. The order's own description is used only when none was given.
  document.description = description ? description : order.description;
  document.settlementNote = order.settlementNote;
  document.totalAmount = totalAmount;
  document.payments = std::move(payments);
  // The order must be moved last, since the lines above still read its tables, description and
  // settlement note. Moved earlier, those fields could come out empty.
  document.order = std::move(order);
  auto* preview = new PrintPreviewSheet(std::move(document), std::move(printing), snackbarHost);
  ModalSheet::Options previewOptions;
  previewOptions.maxWidth = 640;
  previewOptions.shape = ModalShape::rounded(16);
  QPointer<ModalSheet> previewSheet = ResponsiveModalUtil::open(guard, preview, previewOptions);
  // The result is not used. Waiting keeps this task running until the preview is closed, so a
  // caller awaiting show() resumes only after the whole flow has ended.
  co_await ResponsiveModalUtil::awaitResult<bool>(previewSheet);
}

// ---------------------------------------------------------------------------------------------
// PrintPreviewSheet

PrintPreviewSheet::PrintPreviewSheet(OrderSlipDocument document, PrintingContext printing, QWidget* snackbarHost,
                                     QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_printing(std::move(printing)), m_snackbarHost(snackbarHost) {
  QVBoxLayout* column = printSheetColumn(this, QStringLiteral("PrintPreviewSheet"), 520, 16);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(kit::iconTile(m_document.isSlip() ? QStringLiteral("\u2261") : QStringLiteral("\u2668"),
                                  AppTheme::primary, 40, this));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(heading(
      m_document.isSlip() ? QStringLiteral("Print Receipt")
                          : QStringLiteral("Print ") + m_document.departmentType->name + QStringLiteral(" Ticket"),
      this, 1.2));
  auto* subtitle = new QLabel(
      QStringLiteral("Order-%1  \u00b7  %2").arg(m_document.order.id).arg(m_document.order.orderType.name), this);
  subtitle->setStyleSheet(AppTheme::themed(QStringLiteral("color: %mutedText%;")));
  titles->addWidget(subtitle);
  header->addLayout(titles, 1);
  auto* close = kit::textButton(QStringLiteral("\u2715"), AppTheme::mutedText, this);
  close->setAccessibleName(QStringLiteral("Close"));
  connect(close, &QPushButton::clicked, this, [this] { closeSheetOf(this); });
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* scroll = new QScrollArea(this);
  // The receipt follows the width of the scroll area, so its long texts wrap and only the height
  // scrolls.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The keyboard scrolls a long slip: the area takes the focus, read as the slip's document.
  scroll->setAccessibleName(m_document.isSlip() ? QStringLiteral("Receipt")
                                                : m_document.departmentType->name + QStringLiteral(" Ticket"));
  a11y::describe(scroll, QAccessible::Document);
  m_receipt = new QFrame(scroll);
  m_receipt->setObjectName(QStringLiteral("slip_receipt"));
  // As on the cards, the border is tied to the object name so that it surrounds the receipt and
  // not each label in it.
  m_receipt->setStyleSheet(AppTheme::themed(
      QStringLiteral("QFrame#slip_receipt { background: white; border: 1px solid %divider%; border-radius: 6px; }"
                     "QFrame#slip_receipt QLabel { border: none; background: transparent; }")));
  m_receiptLayout = new QVBoxLayout(m_receipt);
  m_receiptLayout->setContentsMargins(16, 14, 16, 14);
  m_receiptLayout->setSpacing(2);
  scroll->setWidget(m_receipt);
  // The receipt shows once the branch's name and address are read; a spinner until then.
  m_receiptPage = new ListPage(QStringLiteral("slip"), this);
  m_receiptPage->setContent(scroll);
  column->addWidget(m_receiptPage, 1);

  PrimaryButton::Options options;
  // The button's handler cannot await, so the coroutine is detached. Repeated presses are stopped
  // inside printDocument().
  options.onPressed = [this] { detach(printDocument(), QStringLiteral("print ticket")); };
  m_print = new PrimaryButton(QStringLiteral("Print"), options, this);
  column->addWidget(m_print);
  auto* buttons = new QHBoxLayout;
  m_cancel = kit::textButton(QStringLiteral("Cancel"), AppTheme::mutedText, this, true);
  m_manage = kit::textButton(QStringLiteral("\u2699 Manage Printers"), AppTheme::primary, this, true);
  m_manage->setAccessibleName(QStringLiteral("Manage Printers"));
  buttons->addWidget(m_cancel, 1);
  buttons->addWidget(m_manage, 1);
  column->addLayout(buttons);
  connect(m_cancel, &QPushButton::clicked, this, [this] { closeSheetOf(this); });
  connect(m_manage, &QPushButton::clicked, this,
          [this] { detach(PrintersScreen::openAsPage(this, m_printing), QStringLiteral("manage printers")); });

  // m_isLoading starts as true, so this call shows only the spinner. The receipt's lines are drawn
  // by the second call, made by loadBranch().
  rebuild();
  detach(loadBranch(), QStringLiteral("ticket branch"));
}

QCoro::Task<> PrintPreviewSheet::loadBranch() {
  // The guard is taken before waiting. If the sheet is gone when the branch arrives, the coroutine
  // returns without touching any member.
  const AwaitGuard guard = m_awaits.guard();
  std::optional<BranchModel> branch = co_await PrintingContext::loadBranch(m_printing.readCachedBranch);
  if (!guard) {
    co_return;
  }
  m_branch = std::move(branch);
  // The flag must be cleared before rebuild(), which otherwise shows the spinner again and
  // returns. A missing branch also gets this far: the receipt is then drawn without the branch
  // heading.
  m_isLoading = false;
  rebuild();
}

QStringList PrintPreviewSheet::shownLines() const {
  QStringList lines;
  // Only direct children count as lines; a recursive search would also list each table cell as a
  // line of its own. The cells of a row are joined with a bar, as in "ITEM|QTY|RATE|AMOUNT". While
  // the branch is loading there are no lines yet and the list is empty.
  for (QWidget* child : m_receipt->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto* label = qobject_cast<QLabel*>(child)) {
      lines.append(label->text());
    } else if (child->objectName() == QLatin1String("receipt_row")) {
      QStringList cells;
      for (QLabel* cell : child->findChildren<QLabel*>()) {
        cells.append(cell->text());
      }
      lines.append(cells.join(QLatin1Char('|')));
    }
  }
  return lines;
}

void PrintPreviewSheet::rebuild() {
  // Taking an item out of the layout does not remove its widget. The widget is hidden at once
  // because deleteLater() takes effect only back in the event loop, and until then it would remain
  // visible over the new lines. The layout item belongs to the caller after takeAt() and is
  // deleted here.
  while (QLayoutItem* item = m_receiptLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  if (m_isLoading) {
    m_receiptPage->showLoading();
    return;
  }
  m_receiptPage->showContent();
  const OrderDetailModel& order = m_document.order;
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The helpers capture by reference, which holds because they are called only within this method.
  // An invalid colour, the default, leaves the label with its inherited colour.
  const auto text = [&](const QString& content, Qt::Alignment align, bool bold = false, double scale = 1.0,
                        const QColor& colour = QColor()) {
    auto* label = new QLabel(content, m_receipt);
    QFont font = AppTheme::scaled(mono, scale);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(align);
    label->setWordWrap(true);
    if (colour.isValid()) {
      label->setStyleSheet(AppTheme::themed(QStringLiteral("color: %1;")).arg(colour.name()));
    }
    m_receiptLayout->addWidget(label);
  };
  const auto dashed = [&] { m_receiptLayout->addWidget(new kit::DashedLine(m_receipt)); };
  const auto row = [&](const QStringList& cells, const QList<int>& stretches, const QList<Qt::Alignment>& aligns,
                       bool bold) {
    kit::addReceiptRow(m_receiptLayout, m_receipt, mono, cells, stretches, aligns, bold);
  };

  // The fallback name stands in for a branch whose name is missing or empty. With no branch at all
  // the whole heading is left out, fallback included. Address and phone appear only when they have
  // text.
  if (m_branch) {
    text(m_branch->name && !m_branch->name->isEmpty() ? *m_branch->name : OrderSlipPrinterService::kBranchFallbackName,
         Qt::AlignHCenter, true, 1.3);
    if (m_branch->address && !m_branch->address->isEmpty()) {
      text(*m_branch->address, Qt::AlignHCenter);
    }
    if (m_branch->phone && !m_branch->phone->isEmpty()) {
      text(QStringLiteral("Ph: ") + *m_branch->phone, Qt::AlignHCenter);
    }
  }
  text(OrderSlipPrinterService::title(m_document), Qt::AlignHCenter, true, 1.3);
  if (order.status == OrderStatus::cancelled) {
    text(QStringLiteral("*** CANCELLED ***"), Qt::AlignHCenter, true, 1.3, AppTheme::alert);
  }
  text(QStringLiteral("Order-%1").arg(order.id), Qt::AlignHCenter, true);
  text(order.orderType.name, Qt::AlignHCenter);
  dashed();
  text(QStringLiteral("Table: ") + m_document.tableName.value_or(QStringLiteral("N/A")), Qt::AlignLeft);
  text(QStringLiteral("Customer Name: ") + order.customerName.value_or(QString()), Qt::AlignLeft);
  // The C locale keeps digits and AM/PM the same whatever the system language. With AP in the
  // format, hh counts to 12, so a local time of 15:05 is shown as "03:05 PM".
  text(QStringLiteral("Order Date: ") +
           QLocale::c().toString(order.createdAt.toLocalTime(), QStringLiteral("yyyy-MM-dd hh:mm AP")),
       Qt::AlignLeft);
  // This time is read from Clock when the receipt is drawn, and the label keeps it while the sheet
  // stays open.
  text(QStringLiteral("Printed At: ") +
           QLocale::c().toString(Clock::current().now().toLocalTime(), QStringLiteral("hh:mm:ss AP")),
       Qt::AlignLeft);
  dashed();
  // A ticket passes its department's id to narrow the items to that department; a slip passes no
  // id.
  const QList<OrderSlipLine> lines = OrderSlipPrinterService::filteredItems(
      order, m_document.departmentType ? std::optional(m_document.departmentType->id) : std::nullopt, QString());
  if (m_document.isSlip()) {
    // Cells, widths and alignments are matched by position, so a new column needs an entry in all
    // three lists. The widths are shares of 12 here: the item gets 4, the quantity 2, the rate and
    // the amount 3 each.
    const QList<int> widths{4, 2, 3, 3};
    const QList<Qt::Alignment> aligns{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
    row({QStringLiteral("ITEM"), QStringLiteral("QTY"), QStringLiteral("RATE"), QStringLiteral("AMOUNT")}, widths,
        aligns, true);
    dashed();
    for (const OrderSlipLine& line : lines) {
      // The amount is worked out from the stored price and formatted afterwards, not from the
      // formatted rate: 99.5 times 2 is 199 before wholeRupees() sees it.
      row({line.productName + QStringLiteral(" (") + line.variantName + QLatin1Char(')'),
           QString::number(line.quantity), OrderSlipPrinterService::wholeRupees(line.price),
           OrderSlipPrinterService::wholeRupees(line.price * static_cast<double>(line.quantity))},
          widths, aligns, false);
    }
  } else {
    // A ticket has no price columns, so the 12 shares go to item, size and quantity as 6, 4 and 2,
    // and the variant has its own column instead of standing in brackets after the name.
    const QList<int> widths{6, 4, 2};
    const QList<Qt::Alignment> aligns{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter};
    row({QStringLiteral("ITEM"), QStringLiteral("SIZE"), QStringLiteral("QTY")}, widths, aligns, true);
    dashed();
    for (const OrderSlipLine& line : lines) {
      row({line.productName, line.variantName, QString::number(line.quantity)}, widths, aligns, false);
    }
  }
  dashed();
  if (m_document.isSlip()) {
    // The total is the amount handed to show(), not a sum of the lines above, and the words below
    // are made from the same value.
    row({QStringLiteral("TOTAL:"),
         QStringLiteral("NPR ") + OrderSlipPrinterService::wholeRupees(m_document.totalAmount)},
        {1, 1}, {Qt::AlignLeft, Qt::AlignRight}, true);
    text(QStringLiteral("In Words: ") + NumberToWords::convert(m_document.totalAmount), Qt::AlignLeft);
    const QString payments = OrderSlipPrinterService::paymentText(m_document.payments);
    if (!payments.isEmpty()) {
      text(payments, Qt::AlignLeft);
    }
    dashed();
  }
  // The notes stand outside the slip-only parts, so department tickets carry them too.
  if (m_document.description && !m_document.description->isEmpty()) {
    text(QStringLiteral("NOTE: ") + *m_document.description, Qt::AlignLeft);
  }
  if (m_document.settlementNote && !m_document.settlementNote->isEmpty()) {
    text(QStringLiteral("Settlement Note: ") + *m_document.settlementNote, Qt::AlignLeft);
  }
  if (m_document.isSlip()) {
    text(QStringLiteral("This is not a Tax Invoice!\nKindly accept the original bill from the counter.\n\nThank you!"),
         Qt::AlignHCenter);
  }
}

QCoro::Task<> PrintPreviewSheet::printDocument() {
  // There is no wait between this test and setting the flag, so a second press while a print is
  // under way returns at once and cannot start another job.
  if (m_isPrinting) {
    co_return;
  }
  const AwaitGuard guard = m_awaits.guard();
  // The host is copied into the coroutine, so it can be tested after a wait without reading a
  // member of a sheet that may be gone. It turns null by itself if the host is destroyed.
  QPointer<QWidget> host = m_snackbarHost;
  m_isPrinting = true;
  m_print->setText(QStringLiteral("Sending to Printer..."));
  m_print->setLoading(true);
  try {
    std::optional<PrinterModel> printer;
    // A chooser set through setPrinterChooser() replaces the saved printers dialog, for instance
    // to print without showing it.
    if (m_choosePrinter) {
      printer = co_await m_choosePrinter(this);
    } else {
      printer = co_await SavedPrintersDialog::show(this, m_printing);
    }
    // Dismissing the choice gives no printer. Nothing is sent, the sheet stays open and the button
    // is restored at the end.
    if (guard && printer) {
      OrderSlipPrinterService service(m_printing.messenger);
      const PrintDelivery delivery = co_await service.print(*printer, m_document, m_branch);
      // The sheet may have been closed while the job was being sent. No message is shown in that
      // case.
      if (guard) {
        if (host) {
          // Only a confirmed delivery is reported as success. Otherwise the job was sent but the
          // printer gave no answer about it, and the message says so in the neutral style.
          const bool confirmed = delivery == PrintDelivery::confirmed;
          CustomSnackbar::show(host, confirmed ? kSent : kSentNotConfirmed,
                               confirmed ? SnackbarType::success : SnackbarType::info);
        }
        closeSheetOf(this);
      }
    }
  } catch (const std::exception& error) {
    // A failure leaves the sheet open, so once the button is restored the same document can be
    // printed again.
    if (guard && host) {
      CustomSnackbar::show(host, ErrorHandler::formatPrinterError(error), SnackbarType::error);
    }
  }
  // The guard is tested again because closing the sheet above, or any of the waits, may have ended
  // this widget. Each path that leaves the sheet alive passes here, so the button does not stay in
  // its loading state after a dismissed choice or an error.
  if (guard) {
    m_isPrinting = false;
    m_print->setText(QStringLiteral("Print"));
    m_print->setLoading(false);
  }
}

QCoro::Task<> PrintTicketSheets::showTicketSheet(QWidget* from, AppContext& app, std::optional<QString> description,
                                                 OrderDetailModel order, double totalAmount,
                                                 std::optional<BillModel> bill,
                                                 QList<OrderPaymentRecordModel> payments) {
  // The arguments were received by value and belong to this coroutine, so they can be moved on.
  // Awaiting the sheet makes this task last as long as the flow it opens.
  co_await PrintTicketSelectionSheet::show(from, app, std::move(description), std::move(order), totalAmount,
                                           std::move(bill), std::move(payments));
}

}  // namespace velto
