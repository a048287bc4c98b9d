/*
 * Draws a bill as a paper-like receipt and sends it to a chosen printer. create() turns the
 * route's argument into a bill and a set of callbacks, so the screen itself reaches the router and
 * permissions only through m_deps. rebuild() draws the receipt afresh from m_currentBill and
 * m_branch, and runs again whenever one of them changes. A print starts in handlePrint(), which
 * picks the printer and posts an event, and ends in onBlocState(), which adopts the updated bill
 * and decides again whether printing is offered. m_printing spans that whole path and keeps a
 * second print from starting.
 */
#include "screens/printing/customer_bill_preview_screen.h"

#include "blocs/bill_preview_bloc/bill_preview_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/router/route_state.h"
#include "core/services/bill_print_recorder.h"
#include "core/services/ird_bill_printer_service.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "core/utils/money.h"
#include "core/utils/number_to_words.h"
#include "models/bill_model/bill_dates.h"
#include "models/order_model/order_model.h"
#include "screens/printing/saved_printers.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_parts.h"
#include "widgets/primary_button.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

// An item "Tea" with the variant "Large" reads "Tea - Large"; without a variant the item name
// stands alone.
QString itemText(const BillLinePreviewViewModel& line) {
  return line.variantName ? line.itemName + QStringLiteral(" - ") + *line.variantName : line.itemName;
}

// Whole rates keep one decimal and others show only the digits they need: 13 becomes "13.0" and
// 12.5 stays "12.5". Fifteen significant digits hide the rounding noise of binary fractions.
QString rateText(double rate) {
  return rate == std::floor(rate) ? QString::number(rate, 'f', 1) : QString::number(rate, 'g', 15);
}

// Treats a missing text and an empty one alike, so the receipt leaves out the whole line instead
// of printing a label with nothing after it.
bool present(const std::optional<QString>& text) { return text.has_value() && !text->isEmpty(); }

}  // namespace

// The order of the steps matters: the receipt layout must exist before rebuild() fills it, and the
// print button and its note before updatePrintOffer() chooses between them. The recorder in the
// dependencies is dereferenced here and must therefore be set.
CustomerBillPreviewScreen::CustomerBillPreviewScreen(AppContext& context, BillPreviewViewModel bill,
                                                     bool showViewOrderDetails, Dependencies dependencies,
                                                     QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_deps(std::move(dependencies)),
      m_currentBill(std::move(bill)),
      m_showViewOrderDetails(showViewOrderDetails) {
  setObjectName(QStringLiteral("CustomerBillPreviewScreen"));
  setAutoFillBackground(true);
  m_bloc = new BillPreviewBloc(*m_deps.recorder, m_deps.printing.readCachedBranch, m_deps.printing.messenger, this);
  connect(m_bloc, &BlocBase::stateChanged, this, &CustomerBillPreviewScreen::onBlocState);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(8);
  QPushButton* back = nullptr;
  column->addWidget(printing::pageTitleBar(kTitle, &back, this));
  connect(back, &QPushButton::clicked, this, [this] {
    if (m_deps.close) {
      m_deps.close();
    }
  });

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The keyboard scrolls a long bill: the area takes the focus, read as the bill's document.
  scroll->setAccessibleName(QStringLiteral("Bill"));
  a11y::describe(scroll, QAccessible::Document);
  scroll->setStyleSheet(AppTheme::themed(QStringLiteral("QScrollArea { background: %lightGreyFill%; }")));
  auto* canvas = new QWidget(scroll);
  canvas->setObjectName(QStringLiteral("receipt_canvas"));
  canvas->setStyleSheet(AppTheme::themed(QStringLiteral("QWidget#receipt_canvas { background: %lightGreyFill%; }")));
  auto* canvasLayout = new QHBoxLayout(canvas);
  canvasLayout->setContentsMargins(16, 16, 16, 16);
  m_receipt = new QFrame(canvas);
  m_receipt->setObjectName(QStringLiteral("receipt_card"));
  m_receipt->setMaximumWidth(500);
  m_receipt->setMinimumWidth(360);
  m_receipt->setStyleSheet(AppTheme::themed(
      QStringLiteral("QFrame#receipt_card { background: white; border: 1px solid %divider%; border-radius: 8px; }"
                     "QFrame#receipt_card QLabel { border: none; background: transparent; }")));
  m_receipt->setAccessibleName(QStringLiteral("Bill"));
  m_receiptLayout = new QVBoxLayout(m_receipt);
  m_receiptLayout->setContentsMargins(20, 18, 20, 18);
  m_receiptLayout->setSpacing(2);
  canvasLayout->addStretch(1);
  // Aligned to the top so that a short bill keeps its natural height instead of stretching down
  // the scroll area.
  canvasLayout->addWidget(m_receipt, 4, Qt::AlignTop);
  canvasLayout->addStretch(1);
  scroll->setWidget(canvas);
  column->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(16, 0, 16, 0);
  actions->setSpacing(12);
  actions->addStretch(1);
  // The link needs the caller's wish, an order id and a handler; if one is missing the button is
  // not created at all.
  if (m_showViewOrderDetails && m_currentBill.orderId && m_deps.openOrderDetails) {
    m_viewOrder = kit::textButton(QStringLiteral("View Order Detail"), AppTheme::primary, this, true);
    connect(m_viewOrder, &QPushButton::clicked, this, [this] {
      // Checked again on each click, because a successful print replaces m_currentBill and the new
      // bill may carry no order id.
      if (m_currentBill.orderId) {
        m_deps.openOrderDetails(*m_currentBill.orderId, m_currentBill);
      }
    });
    actions->addWidget(m_viewOrder);
  }
  // Without permission to print, neither the button nor its note exists and m_print stays null,
  // which updatePrintOffer() and setPrinting() test for.
  if (m_deps.printAllowed) {
    PrimaryButton::Options options;
    options.width = 220;
    options.onPressed = [this] { detach(handlePrint(), QStringLiteral("print bill")); };
    m_print = new PrimaryButton(QStringLiteral("Print Bill"), options, this);
    actions->addWidget(m_print);
    m_reprintNote = new QLabel(kReprintNotAllowed, this);
    m_reprintNote->setObjectName(QStringLiteral("bill_reprint_note"));
    m_reprintNote->setWordWrap(true);
    m_reprintNote->setFont(AppTheme::font(14));
    m_reprintNote->setAccessibleName(kReprintNotAllowed);
    m_reprintNote->hide();
    actions->addWidget(m_reprintNote);
  }
  actions->addStretch(1);
  column->addLayout(actions);
  updatePrintOffer();

  // The first drawing does not wait for the branch: it shows the seller's name from the bill, and
  // loadBranch() draws again if a cached branch turns up.
  rebuild();
  detach(loadBranch(), QStringLiteral("bill preview branch"));
}

CustomerBillPreviewScreen::~CustomerBillPreviewScreen() = default;

// Accepts two kinds of route argument: a bare bill, or a map with a required "bill" and an
// optional "showViewOrderDetails" flag. With a bare bill, or a map without the flag, the order
// link stays off.
std::unique_ptr<QWidget> CustomerBillPreviewScreen::create(AppContext& context, const RouteState& state) {
  BillPreviewViewModel bill;
  bool showViewOrderDetails = false;
  if (state.hasArgument<BillPreviewViewModel>()) {
    bill = state.argument<BillPreviewViewModel>();
  } else {
    const ArgumentMap& map = state.argument<ArgumentMap>();
    bill = requiredEntry<BillPreviewViewModel>(map, QStringLiteral("bill"));
    showViewOrderDetails = optionalEntry<bool>(map, QStringLiteral("showViewOrderDetails")).value_or(false);
  }
  Providers& providers = context.providers;
  Dependencies deps{&providers.read<BillPrintRecorder>(), PrintingContext::from(context), false, {}, {}, {}, {}};
  // Decided once, when the screen is created: printing needs a POS session that is active at that
  // moment. Without a session bloc it stays off.
  if (providers.contains<PosSessionBloc>()) {
    deps.printAllowed = std::holds_alternative<PosSessionActive>(providers.read<PosSessionBloc>().state());
  }
  if (providers.contains<RbacBloc>()) {
    // Unlike the print permission, this one is asked each time the offer is decided, so it follows
    // the current role state. The QPointer makes the answer false once the bloc is gone.
    QPointer<RbacBloc> rbac(&providers.read<RbacBloc>());
    deps.reprintAllowed = [rbac] {
      return rbac && hasBillingPermission(rbac->state(), AppBillingPermission::reprintBill);
    };
  }
  // The callbacks hold the router weakly, so one that runs after the navigator has been destroyed
  // does nothing.
  QPointer<Navigator> router(&context.router);
  deps.openOrderDetails = [router](qint64 orderId, const BillPreviewViewModel& shown) {
    if (!router) {
      return;
    }
    // The details route receives an order pieced together from the bill, not a loaded one: the
    // status is fixed as completed, the branch and order type ids are 0, and a missing buyer name
    // becomes "Customer".
    OrderModel order;
    order.id = orderId;
    order.status = OrderStatus::completed;
    order.totalPrice = shown.summary.totalAmountPayable;
    order.customerName = shown.buyerName.value_or(QStringLiteral("Customer"));
    order.createdAt = shown.invoiceDateAd;
    order.branchId = 0;
    order.orderTypeId = 0;
    router->push(QStringLiteral("/preview-order-details"), order);
  };
  deps.close = [router] {
    if (router) {
      router->pop();
    }
  };
  return std::make_unique<CustomerBillPreviewScreen>(context, std::move(bill), showViewOrderDetails, std::move(deps));
}

// Pushes the bare bill, so create() takes its first branch and the screen opens without the order
// link.
void CustomerBillPreviewScreen::open(Navigator& router, const BillPreviewViewModel& bill) {
  router.push(QStringLiteral("/customer-bill-preview"), bill);
}

// The branch affects only the receipt's heading. When none is cached, the drawing made by the
// constructor stays as it is.
QCoro::Task<> CustomerBillPreviewScreen::loadBranch() {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<BranchModel> branch = co_await PrintingContext::loadBranch(m_deps.printing.readCachedBranch);
  if (guard && branch) {
    m_branch = std::move(branch);
    rebuild();
  }
}

// Lists the single labels first and the table rows after them, so the result does not follow the
// order on screen. The cells of a row are joined with a bar, as in "S.N.|Item|Qty|Rate|Total".
QStringList CustomerBillPreviewScreen::shownLines() const {
  QStringList lines;
  for (QLabel* label : m_receipt->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    lines.append(label->text());
  }
  for (QWidget* row : m_receipt->findChildren<QWidget*>(QStringLiteral("receipt_row"), Qt::FindDirectChildrenOnly)) {
    QStringList cells;
    for (QLabel* cell : row->findChildren<QLabel*>()) {
      cells.append(cell->text());
    }
    lines.append(cells.join(QLatin1Char('|')));
  }
  return lines;
}

// Keeps nothing from the previous drawing, so a caller only has to change m_currentBill or
// m_branch and call it again.
void CustomerBillPreviewScreen::rebuild() {
  // takeAt() hands over the layout item, which is deleted here, but the widget belongs to the
  // receipt card. It is hidden at once because deleteLater() acts only when control returns to the
  // event loop, and until then the old line would show among the new ones.
  while (QLayoutItem* item = m_receiptLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  const BillPreviewViewModel& bill = m_currentBill;
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Sets a floor of 9 points: 8 becomes 9 and 11 stays. It also covers a font sized in pixels, for
  // which Qt reports a point size of -1.
  mono.setPointSizeF(std::max(9.0, mono.pointSizeF()));

  const auto text = [&](const QString& content, Qt::Alignment align, bool bold = false, bool underline = false) {
    auto* label = new QLabel(content, m_receipt);
    QFont font = mono;
    font.setBold(bold);
    font.setUnderline(underline);
    label->setFont(font);
    label->setAlignment(align);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_receiptLayout->addWidget(label);
    return label;
  };
  const auto dotted = [&] { m_receiptLayout->addWidget(new kit::DashedLine(m_receipt)); };
  const auto row = [&](const QStringList& cells, const QList<int>& stretches, const QList<Qt::Alignment>& aligns,
                       bool bold) {
    kit::addReceiptRow(m_receiptLayout, m_receipt, mono, cells, stretches, aligns, bold);
  };

  // A cached branch with a name takes precedence over the seller name stored in the bill.
  const QString header = m_branch && present(m_branch->name) ? *m_branch->name : bill.sellerName;
  text(header, Qt::AlignHCenter, true);
  if (!bill.sellerAddress.isEmpty()) {
    text(bill.sellerAddress, Qt::AlignHCenter);
  }
  if (!bill.sellerPhone.isEmpty()) {
    text(QStringLiteral("Ph: ") + bill.sellerPhone, Qt::AlignHCenter);
  }
  text(QStringLiteral("PAN: ") + bill.sellerPan, Qt::AlignHCenter, true);
  m_receiptLayout->addSpacing(6);
  // Cancellation overrides the invoice type, so a cancelled bill does not carry its ordinary
  // title.
  text(bill.isCancelled ? QStringLiteral("CANCELLED INVOICE") : invoiceTypeTitle(bill.invoiceType), Qt::AlignHCenter,
       true, true);
  // A count of 0 prints no copy line; a count of 2 prints "COPY OF ORIGINAL (2)".
  if (bill.reprintCount > 0) {
    text(QStringLiteral("COPY OF ORIGINAL (%1)").arg(bill.reprintCount), Qt::AlignHCenter, true);
  }
  if (bill.isCancelled && bill.cancellationReason) {
    text(QStringLiteral("Reason: ") + *bill.cancellationReason, Qt::AlignHCenter, true);
  }
  dotted();
  text(QStringLiteral("Invoice No: ") + bill.invoiceNumber, Qt::AlignLeft);
  if (present(bill.tableName)) {
    text(QStringLiteral("Table: ") + *bill.tableName, Qt::AlignLeft);
  }
  text(QStringLiteral("Date (BS): ") + bill.invoiceDateBs, Qt::AlignLeft);
  // Keeps only the date part: YYYY-MM-DDT10:15 is cut to YYYY-MM-DD, and a text without a T is
  // shown whole.
  const qsizetype timeMark = bill.transactionDate.indexOf(QLatin1Char('T'));
  text(QStringLiteral("Transaction Date: ") +
           (timeMark < 0 ? bill.transactionDate : bill.transactionDate.left(timeMark)),
       Qt::AlignLeft);
  if (present(bill.buyerName)) {
    text(QStringLiteral("Buyer Name: ") + *bill.buyerName, Qt::AlignLeft);
  }
  if (present(bill.buyerPan)) {
    text(QStringLiteral("Buyer PAN: ") + *bill.buyerPan, Qt::AlignLeft);
  }
  if (present(bill.buyerAddress)) {
    text(QStringLiteral("Buyer Address: ") + *bill.buyerAddress, Qt::AlignLeft);
  }
  dotted();
  // The heading and the bill lines share these lists, which keeps their columns aligned. The
  // shares add up to 15, so the item column gets 5 of 15, a third of the width. A new column needs
  // an entry in both lists and a cell in both row calls.
  const QList<int> widths{2, 5, 2, 3, 3};
  const QList<Qt::Alignment> aligns{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
  row({QStringLiteral("S.N."), QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Rate"),
       QStringLiteral("Total")},
      widths, aligns, true);
  dotted();
  int number = 1;
  // A line's total is worked out here as rate times quantity, so 3 at 120 gives 360. The summary
  // below is taken from the bill as it stands and is not added up from these lines.
  for (const BillLinePreviewViewModel& line : bill.lines) {
    row({QString::number(number++), itemText(line), QString::number(std::llround(line.quantity)),
         money::formatAmount(line.unitRate), money::formatAmount(line.unitRate * line.quantity)},
        widths, aligns, false);
  }
  dotted();
  const auto summary = [&](const QString& label, double amount, bool bold = false) {
    row({label, money::formatRupees(amount)}, {1, 1}, {Qt::AlignLeft, Qt::AlignRight}, bold);
  };
  summary(QStringLiteral("Subtotal"), bill.summary.subtotal);
  if (bill.summary.discountAmount > 0) {
    summary(QStringLiteral("Discount"), bill.summary.discountAmount);
  }
  // A tax rate of 0 leaves out both the taxable amount and the VAT row; a rate of 13 labels the
  // latter "VAT (13.0%)".
  if (bill.summary.taxRate > 0) {
    summary(QStringLiteral("Taxable Amount"), bill.summary.taxableAmount);
    summary(QStringLiteral("VAT (") + rateText(bill.summary.taxRate) + QStringLiteral("%)"), bill.summary.taxAmount);
  }
  dotted();
  summary(QStringLiteral("Grand Total"), bill.summary.totalAmountPayable, true);
  m_receiptLayout->addSpacing(6);
  // Uses the same amount as the Grand Total row, so figures and words describe one value.
  text(QStringLiteral("In Words: ") + NumberToWords::convert(bill.summary.totalAmountPayable), Qt::AlignLeft, true);
  text(QStringLiteral("Payment Method: ") + bill.paymentMethod, Qt::AlignLeft);
  m_receiptLayout->addSpacing(10);
  text(QStringLiteral("THANK YOU"), Qt::AlignHCenter, true);
  text(QStringLiteral("Issued By: ") + bill.issuedBy, Qt::AlignHCenter);
  // This is the time of drawing, not of the invoice, and it moves on with each rebuild. The C
  // locale keeps the AM/PM mark and digits the same whatever the system language.
  text(QLocale::c().toString(toBillLocalTime(Clock::current().now()), QStringLiteral("yyyy-MM-dd hh:mm AP")),
       Qt::AlignHCenter);
  if (present(bill.qrImageBase64)) {
    QString base64 = *bill.qrImageBase64;
    // Line breaks have to go first, because the strict decoding below rejects any character
    // outside the Base64 alphabet and would return nothing.
    base64.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    QPixmap image;
    const QByteArray data = QByteArray::fromBase64(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Data that does not decode, or is not an image Qt can load, only leaves out the QR code; the
    // rest of the receipt is still drawn.
    if (!data.isEmpty() && image.loadFromData(data)) {
      auto* qr = new QLabel(m_receipt);
      qr->setObjectName(QStringLiteral("bill_qr"));
      // Fits the image into 140 by 140 without distorting it: 300 by 150 becomes 140 by 70.
      qr->setPixmap(image.scaled(140, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      qr->setAlignment(Qt::AlignHCenter);
      qr->setAccessibleName(QStringLiteral("Bill QR code"));
      m_receiptLayout->addWidget(qr);
    }
  }
  if (bill.cbmsSyncState) {
    text(QStringLiteral("CBMS: ") + *bill.cbmsSyncState + QLatin1Char(' ') +
             (bill.isRealtime ? QStringLiteral("(Realtime)") : QStringLiteral("(Offline)")),
         Qt::AlignHCenter, true);
  }
  text(QStringLiteral("Powered by Velto"), Qt::AlignHCenter);
}

// An original not yet printed is offered to whoever has the button. Once it has been printed, the
// reprint callback decides if one is set. Must be called again after m_currentBill changes, since
// the answer depends on it.
void CustomerBillPreviewScreen::updatePrintOffer() {
  if (!m_print) {
    return;
  }
  // A copy is offered only to those allowed to reprint; the server would refuse it anyway.
  const bool offered = !m_currentBill.isOriginalPrinted || !m_deps.reprintAllowed || m_deps.reprintAllowed();
  // The line that takes the button's place is a Tab stop while it shows, and takes the keyboard
  // when the button had it (hidden, the button would throw it back to the top of the page).
  const bool hadKeyboard = m_print->hasFocus();
  m_reprintNote->setFocusPolicy(offered ? Qt::NoFocus : Qt::TabFocus);
  m_reprintNote->setVisible(!offered);
  if (hadKeyboard && !offered) {
    m_reprintNote->setFocus(Qt::OtherFocusReason);
  }
  // The button is hidden last, after the note is visible and has taken over the keyboard.
  m_print->setVisible(offered);
}

// m_printing is the flag that handlePrint() tests; the button's loading look only mirrors it and
// is skipped where there is no button.
void CustomerBillPreviewScreen::setPrinting(bool printing) {
  m_printing = printing;
  if (m_print) {
    m_print->setLoading(printing);
  }
}

// The flag is set before the first wait, so a second press is refused while the printer is still
// being chosen. Every way out that posts no event clears it again if the screen still exists;
// after the event has been posted, onBlocState() has to do so.
QCoro::Task<> CustomerBillPreviewScreen::handlePrint() {
  if (m_printing) {
    co_return;  // one print at a time: the button stays inert until the print it started has finished
  }
  const AwaitGuard guard = m_awaits.guard();
  setPrinting(true);
  std::optional<PrinterModel> printer;
  try {
    // create() leaves this callback empty, so screens opened through the router ask with the saved
    // printers dialog.
    if (m_deps.choosePrinter) {
      printer = co_await m_deps.choosePrinter(this);
    } else {
      printer = co_await SavedPrintersDialog::show(this, m_deps.printing);
    }
  } catch (const std::exception& error) {
    // The failure can arrive after the screen has gone, so the guard is needed here as well as on
    // the normal path.
    if (guard) {
      CustomSnackbar::show(&m_context.snackbarHost, ErrorHandler::formatPrinterError(error), SnackbarType::error);
      setPrinting(false);
    }
    co_return;
  }
  if (!guard) {
    co_return;
  }
  // No printer means the choice was left without a result: nothing is sent and the button becomes
  // usable again.
  if (!printer) {
    setPrinting(false);
    co_return;
  }
  // Sends the bill as it stands now, so a print after an earlier success carries the updated bill
  // from that success.
  m_bloc->add(PrintBillRequested{m_currentBill, *printer});
}

// Only success and error end a print; any other state passes without effect and leaves the button
// busy.
void CustomerBillPreviewScreen::onBlocState() {
  const BillPreviewState& state = m_bloc->state();
  if (const auto* success = std::get_if<BillPreviewSuccess>(&state)) {
    // Printed and recorded: the preview shows the bill as the server now holds it.
    m_currentBill = success->updatedBill;
    rebuild();
    updatePrintOffer();
    CustomSnackbar::show(&m_context.snackbarHost, success->confirmed ? kPrinted : kSentNotConfirmed,
                         success->confirmed ? SnackbarType::success : SnackbarType::info);
    setPrinting(false);
  } else if (const auto* error = std::get_if<BillPreviewError>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, error->error, SnackbarType::error);
    setPrinting(false);
  }
}

}  // namespace velto
