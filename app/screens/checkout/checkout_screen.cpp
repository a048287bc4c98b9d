/*
 * Takes an order from a readiness check to an issued bill. The wrapper shows one page at a time: a
 * spinner while runGate waits for the access state, then either a gate page with one button or the
 * settlement form. The form and the wrapper share one bloc: the widgets send it events, and each
 * state it emits comes back through onState, which redraws the form, shows the spinner, reports an
 * error or opens the bill preview. When the preview closes, the form pops itself with the raw bill
 * as its result. The rest are the form's self-painted pieces, which hold display state and report
 * user input through callbacks.
 */
#include "screens/checkout/checkout_screen.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/order_cart/order_cart.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/services/storage_service.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "core/utils/money.h"
#include "enums/invoice_type.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_buttons.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace velto {

namespace {

const QColor kGreen = AppTheme::success;
const QColor kAmber = AppTheme::partialText;
const QColor kGrey = AppTheme::mutedText;
const QColor kLightGrey = AppTheme::disabledText;

void paintWhite(QWidget* widget) { kit::paintBackground(widget, Qt::white); }

// The app bar: a back button and the centred, bold title.
QWidget* appBar(const QString& title, QWidget* parent, std::function<void()> onBack) {
  // Ownership of the back button passes on with the call: it is built without a parent and handed
  // to the title bar.
  kit::TitleBarLook look;
  look.name = QStringLiteral("checkout_app_bar");
  look.height = 60;
  look.margins = QMargins(12, 8, 12, 8);
  look.spacing = -1;
  look.titleFont = AppTheme::font(18, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.centredTitle = true;
  auto* back = new RoundIconButton(AppIcon::ArrowBack, QStringLiteral("Back"), 40);
  back->setFlat(AppTheme::onSurface, 24);
  back->setObjectName(QStringLiteral("checkout_back"));
  return kit::titleBar(title, look, back, std::move(onBack), parent).widget;
}

// Gives `widget` the keyboard focus once the page is on screen (pages are built before they show).
void focusSoon(QWidget* widget) {
  // The queued call runs on a later pass of the event loop, after the caller has finished placing
  // the page. The page can be replaced before then, so the lambda holds a QPointer and does
  // nothing once the widget is gone.
  QMetaObject::invokeMethod(
      widget,
      [guarded = QPointer<QWidget>(widget)] {
        if (guarded) {
          guarded->setFocus(Qt::OtherFocusReason);
        }
      },
      Qt::QueuedConnection);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The gate

CheckoutGateScaffold::CheckoutGateScaffold(const QString& title, const QString& message, const QString& buttonText,
                                           std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), m_title(title), m_message(message) {
  // The message box sits in the middle through equal stretches above and below it, and the button
  // runs the action it was given. What that action does, leaving or retrying, is up to the caller.
  setObjectName(QStringLiteral("checkout_gate"));
  paintWhite(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addStretch(1);
  auto* box = new QWidget(this);
  // The cap works together with the stretches of 1, 100 and 1 below. In a narrow window the box
  // takes nearly all the width; once it reaches 420 the side stretches share the rest. With 952
  // pixels between the margins, each side gets about 266.
  box->setMaximumWidth(420);
  auto* column = kit::flushColumn(box, 14);
  column->addWidget(AppIcons::label(AppIcon::WarningOutline, 64, AppTheme::warning, box), 0, Qt::AlignHCenter);
  auto* heading = kit::text(title, 22, QFont::Bold, AppTheme::onSurface, box);
  heading->setObjectName(QStringLiteral("checkout_gate_title"));
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  column->addWidget(heading);
  auto* body = kit::text(message, 15, QFont::Normal, AppTheme::mutedText, box);
  body->setObjectName(QStringLiteral("checkout_gate_message"));
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  // Lets the user select the message with the mouse and copy it.
  body->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(body);
  column->addSpacing(10);
  m_button = new PrimaryButton(buttonText, box);
  m_button->setObjectName(QStringLiteral("checkout_gate_button"));
  m_button->setAccessibleName(buttonText);
  m_button->setOnPressed(std::move(onPressed));
  column->addWidget(m_button);
  auto* centre = new QHBoxLayout();
  centre->addStretch(1);
  centre->addWidget(box, 100);
  centre->addStretch(1);
  outer->addLayout(centre);
  outer->addStretch(1);
}

// ---------------------------------------------------------------------------------------------
// The settlement screen

std::optional<CheckoutSettlementScreen::StatusLook> CheckoutSettlementScreen::paymentStatusLook(
    const std::optional<QString>& status) {
  // No status means no badge at all, which differs from an unknown status: that one still gets a
  // badge at the end of this method.
  if (!status || status->isEmpty()) {
    return std::nullopt;
  }
  // Matching ignores case, so "PAID" and "Paid" both give the green "Paid" look.
  const QString key = status->toLower();
  if (key == QLatin1String("paid")) {
    return StatusLook{QStringLiteral("Paid"), kGreen};
  }
  if (key == QLatin1String("unpaid")) {
    return StatusLook{QStringLiteral("Unpaid"), kCheckoutRed};
  }
  if (key == QLatin1String("partially_paid")) {
    return StatusLook{QStringLiteral("Partially Paid"), kAmber};
  }
  if (key == QLatin1String("refunded")) {
    return StatusLook{QStringLiteral("Refunded"), kGrey};
  }
  if (key == QLatin1String("partially_refunded")) {
    return StatusLook{QStringLiteral("Part. Refunded"), kGrey};
  }
  // A status not listed above is shown as it came, in capitals and light grey: "on_hold" reads
  // "ON_HOLD". The last value marks the look as neutral, which makes the constructor pick the info
  // icon instead of the wallet.
  return StatusLook{status->toUpper(), kLightGrey, true};
}

// Builds the whole form once; later states only update it through onState. The bloc is passed by
// reference and stays owned by the caller, so it has to outlive this widget's use of it. Each
// handler tests m_bloc before using it.
CheckoutSettlementScreen::CheckoutSettlementScreen(AppContext& context, CheckoutBloc& bloc, OrderDetailModel order,
                                                   QWidget* parent)
    : QWidget(parent), m_context(context), m_bloc(&bloc), m_order(std::move(order)), m_lastState(bloc.state()) {
  setObjectName(QStringLiteral("CheckoutSettlementScreen"));
  paintWhite(this);
  auto* column = kit::flushColumn(this);
  column->addWidget(appBar(QStringLiteral("Checkout"), this, [this] { m_context.router.pop(); }));
  column->addWidget(kit::divider(this));

  // The body switches between the form, a spinner and a blank view. The form's widgets stay alive
  // while another view shows, so what the buyer section holds is still there when an attempt fails
  // and editing resumes.
  m_body = new ListPage(QStringLiteral("checkout"), this);
  m_body->setLoadingName(QStringLiteral("Issuing the bill"));
  column->addWidget(m_body, 1);

  // The form, centred and at most 600 wide, scrolling.
  auto* scroll = framelessScrollArea();
  // Created without a parent because the scroll area takes ownership in setWidget below.
  auto* page = new QWidget();
  paintWhite(page);
  auto* pageRow = new QHBoxLayout(page);
  pageRow->setContentsMargins(24, 12, 24, 24);
  pageRow->addStretch(1);
  m_form = new QWidget(page);
  // Same centring as on the gate page: the form takes nearly all the width up to 600, and the side
  // stretches absorb anything beyond.
  m_form->setMaximumWidth(600);
  auto* form = kit::flushColumn(m_form, 12);
  pageRow->addWidget(m_form, 100);
  pageRow->addStretch(1);
  scroll->setWidget(page);
  m_body->setContent(scroll);
  m_body->showContent();

  form->addWidget(new CheckoutSectionHeader(AppIcon::Receipt, QStringLiteral("Order Summary"), m_form));
  auto* indicators = new QHBoxLayout();
  indicators->setSpacing(10);
  m_invoiceIndicator = new CheckoutIndicator(m_form);
  m_invoiceIndicator->setObjectName(QStringLiteral("checkout_invoice_type"));
  indicators->addWidget(m_invoiceIndicator);
  // The badge is made only when the order has a payment status. It is set once from the order and
  // is not touched by onState, unlike the invoice badge beside it, whose content follows the
  // bloc's state.
  if (const std::optional<StatusLook> look = paymentStatusLook(m_order.paymentStatus)) {
    m_paymentIndicator = new CheckoutIndicator(m_form);
    m_paymentIndicator->setObjectName(QStringLiteral("checkout_payment_status"));
    m_paymentIndicator->set(look->neutral ? AppIcon::InfoOutline : AppIcon::Wallet, look->label, look->color);
    indicators->addWidget(m_paymentIndicator);
  }
  indicators->addStretch(1);
  form->addLayout(indicators);
  m_summary = new CheckoutSummaryCard(m_form);
  form->addWidget(m_summary);

  m_buyerHeader = new CheckoutSectionHeader(AppIcon::Person, QStringLiteral("Buyer Info (Optional)"), m_form);
  form->addWidget(m_buyerHeader);
  // The callback runs on every change of text, so the bloc holds the current buyer info by the
  // time the finalize button is pressed and no separate save step is needed.
  m_buyer = new CheckoutBuyerInfoSection(m_form, [this] { sendBuyerInfo(); });
  form->addWidget(m_buyer);

  form->addWidget(new CheckoutSectionHeader(AppIcon::Wallet, QStringLiteral("Payment Method"), m_form));
  // The flag sent with the label is false for "Cash" and true for "Card" and "Bank Transfer". The
  // test compares the label's exact text, so renaming the cash tile without changing it here would
  // flip the flag.
  m_payment = new CheckoutPaymentSection(m_form, [this](const QString& label) {
    if (m_bloc) {
      m_bloc->add(CheckoutUpdatePaymentMethod{label, label != QLatin1String("Cash")});
    }
  });
  form->addWidget(m_payment);
  form->addStretch(1);

  // The bottom bar: the grand total and the finalize button, only while editing.
  m_bottomBar = new QWidget(this);
  m_bottomBar->setObjectName(QStringLiteral("checkout_bottom_bar"));
  // A plain QWidget does not paint a style sheet background unless this attribute is set; the
  // "role" property below is there for a style sheet to select on.
  m_bottomBar->setAttribute(Qt::WA_StyledBackground);
  m_bottomBar->setProperty("role", QStringLiteral("bottomBar"));
  auto* barRow = new QHBoxLayout(m_bottomBar);
  barRow->setContentsMargins(24, 12, 24, 16);
  barRow->addStretch(1);
  auto* bar = new QWidget(m_bottomBar);
  bar->setMaximumWidth(600);
  auto* barColumn = kit::flushColumn(bar, 10);
  auto* totalRow = new QHBoxLayout();
  totalRow->addWidget(kit::text(QStringLiteral("Grand Total"), 16, QFont::DemiBold, AppTheme::onSurface, bar));
  totalRow->addStretch(1);
  // Starts empty; onState fills it from the summary of the first editing state.
  m_grandTotal = kit::text(QString(), 20, QFont::Bold, AppTheme::primary, bar);
  m_grandTotal->setObjectName(QStringLiteral("checkout_grand_total"));
  totalRow->addWidget(m_grandTotal);
  barColumn->addLayout(totalRow);
  m_finalize = new PrimaryButton(kFinalize, bar);
  m_finalize->setObjectName(QStringLiteral("checkout_finalize"));
  m_finalize->setAccessibleName(kFinalize);
  m_finalize->setOnPressed([this] { finalize(); });
  barColumn->addWidget(m_finalize);
  barRow->addWidget(bar, 100);
  barRow->addStretch(1);
  column->addWidget(m_bottomBar);

  // Tab order: the buyer's inputs, the payment tiles, then the finalize button.
  QWidget* previous = m_buyer->nameInput()->lineEdit();
  // setTabOrder links two widgets at a time, so the loop chains each one to the one before it. The
  // tile labels must match the payment section's own list, because tile() returns null for a label
  // it does not know.
  for (QWidget* next : std::initializer_list<QWidget*>{
           m_buyer->panInput()->lineEdit(), m_buyer->phoneInput()->lineEdit(), m_buyer->addressInput()->lineEdit(),
           m_payment->tile(QStringLiteral("Cash")), m_payment->tile(QStringLiteral("Card")),
           m_payment->tile(QStringLiteral("Bank Transfer")), m_finalize}) {
    setTabOrder(previous, next);
    previous = next;
  }

  connect(&bloc, &BlocBase::stateChanged, this, &CheckoutSettlementScreen::onState);
  // Only the comparison is affected, not the bloc. If the bloc already holds a success or an error
  // when the screen is built, the first onState still acts on it instead of taking it for a
  // repeat.
  m_lastState = CheckoutProcessing{};  // so that the first render below counts as a change
  onState();
}

// Names the view now showing, read from the body itself, so it cannot drift from what is on
// screen. Any view other than loading or blank counts as the form.
QString CheckoutSettlementScreen::bodyShown() const {
  if (m_body->view() == ListPage::View::Loading) {
    return QStringLiteral("progress");
  }
  if (m_body->view() == ListPage::View::Blank) {
    return QStringLiteral("empty");
  }
  return QStringLiteral("form");
}

// Sends all four fields each time, whichever one changed, so the bloc receives a complete set and
// has nothing to merge.
void CheckoutSettlementScreen::sendBuyerInfo() {
  if (!m_bloc) {
    return;
  }
  // The texts exactly as typed, untrimmed.
  m_bloc->add(CheckoutUpdateBuyerInfo{CheckoutBuyerInfoViewModel{
      .name = m_buyer->nameInput()->text(),
      .phone = m_buyer->phoneInput()->text(),
      .address = m_buyer->addressInput()->text(),
      .pan = m_buyer->panInput()->text(),
  }});
}

// The buyer's name is checked here before the bloc is asked for a bill, and only when the editing
// state forces a standard invoice. A name of spaces counts as missing because it is trimmed for
// this test, although sendBuyerInfo passes the text on untrimmed. A refusal moves the focus to the
// name input and leaves the state as it was.
void CheckoutSettlementScreen::finalize() {
  if (!m_bloc) {
    return;
  }
  const auto* editing = std::get_if<CheckoutEditing>(&m_bloc->state());
  if (editing && editing->forceStandardInvoice && m_buyer->nameInput()->text().trimmed().isEmpty()) {
    CustomSnackbar::show(&m_context.snackbarHost, kBuyerNameRequired, SnackbarType::error);
    m_buyer->nameInput()->lineEdit()->setFocus(Qt::OtherFocusReason);
    return;
  }
  m_bloc->add(CheckoutFinalizeBill{});
}

// Redraws from the bloc's current state. Showing views and texts is harmless to repeat, so that
// happens on every call; one-off effects such as the preview, the error message and the focus move
// happen only when the state differs from the last one seen.
void CheckoutSettlementScreen::onState() {
  if (!m_bloc) {
    return;
  }
  // A copy, so the pointers taken from it below stay valid to the end of the method even if the
  // bloc moves to another state meanwhile.
  const CheckoutState state = m_bloc->state();
  const bool changed = !(state == m_lastState);
  m_lastState = state;
  if (const auto* editing = std::get_if<CheckoutEditing>(&state)) {
    // Must be read before showContent switches the view, or it would always be false. It is false
    // on the first render too, because the constructor has already shown the form, so the focus is
    // not pulled to the button when the page opens.
    const bool returning = m_body->view() != ListPage::View::Content;  // back from an attempt that failed
    m_body->showContent();
    m_bottomBar->show();
    m_invoiceIndicator->set(editing->forceStandardInvoice ? AppIcon::WarningOutline : AppIcon::CheckCircleOutline,
                            invoiceTypeLabel(editing->invoiceType),
                            editing->forceStandardInvoice ? AppTheme::warning : AppTheme::primary);
    m_summary->setSummary(editing->summary);
    // The forced standard invoice drives four things together: the badge's icon and colour, this
    // title, the notice in the buyer section and the name check in finalize. A change to the rule
    // has to reach all of them.
    m_buyerHeader->setTitle(editing->forceStandardInvoice ? QStringLiteral("Buyer Info (Required)")
                                                          : QStringLiteral("Buyer Info (Optional)"));
    m_buyer->setRequired(editing->forceStandardInvoice);
    m_grandTotal->setText(checkout_ui::npr(editing->summary.totalAmountPayable));
    m_grandTotal->setAccessibleName(QStringLiteral("Grand Total ") + m_grandTotal->text());
    // The button lost the focus when the bar was hidden, so it gets it back for another attempt.
    // An editing state that arrives while the form already shows, for example after a keystroke,
    // leaves the focus in the input.
    if (returning && changed) {
      m_finalize->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  // Every state other than editing hides the bar, so the bill cannot be finalized from it a second
  // time while one is being issued.
  m_bottomBar->hide();
  if (std::holds_alternative<CheckoutProcessing>(state)) {
    m_body->showLoading();
    return;
  }
  m_body->showBlank();
  // Without this, the same success emitted twice would open two previews and the same error would
  // be announced twice. If another state comes in between, an equal error is shown again, because
  // m_lastState has changed by then.
  if (!changed) {
    return;
  }
  if (const auto* success = std::get_if<CheckoutSuccess>(&state)) {
    detach(openPreview(success->bill, success->rawBill), QStringLiteral("CheckoutSettlementScreen.openPreview"));
  } else if (const auto* error = std::get_if<CheckoutError>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  }
}

// Both bills are taken by value: the coroutine outlives onState, whose local state they are read
// from, and needs its own copies after the wait. It waits until the preview is closed and then
// closes the checkout too.
QCoro::Task<> CheckoutSettlementScreen::openPreview(BillPreviewViewModel bill, BillModel rawBill) {
  const AwaitGuard guard = m_awaits.guard();
  Navigator* router = &m_context.router;
  // The plain form of the argument: the preview offers no way back to the order's details.
  const QString preview = QStringLiteral("/customer-bill-preview");
  co_await router->pushForResult(preview, bill);
  // If this screen was destroyed during the wait, popping would remove whichever page is on top
  // now, so the coroutine stops here.
  if (!guard) {
    co_return;
  }
  // The raw bill becomes the result for whoever opened the checkout.
  router->pop(rawBill);
}

// ---------------------------------------------------------------------------------------------
// The wrapper

CheckoutScreenWrapper::CheckoutScreenWrapper(AppContext& context, OrderDetailModel order, QWidget* parent)
    : QWidget(parent), m_context(context), m_order(std::move(order)) {
  setObjectName(QStringLiteral("CheckoutScreenWrapper"));
  paintWhite(this);
  m_column = kit::flushColumn(this);
  // The check starts with the screen itself, through the same path as the Retry button.
  retry();
}

// C++ destroys this class's members before the QWidget base deletes its child widgets. Left to
// that order, the settlement page would still exist after the members it works with were gone, so
// it is deleted by hand here.
CheckoutScreenWrapper::~CheckoutScreenWrapper() {
  // The settlement screen reads the state holder: it goes first.
  delete m_page;
  m_page = nullptr;
}

// The spinner must come first. A QCoro task runs at once up to its first real wait, so if the
// check finished without waiting, a later showChecking would cover its outcome with a spinner.
void CheckoutScreenWrapper::retry() {
  showChecking();
  detach(runGate(), QStringLiteral("CheckoutScreenWrapper.runGate"));
}

// Puts a new page in place of the current one. The old page is hidden at once but deleted later,
// because the call can come from a click on its own button, as with Retry, and deleting it there
// would destroy the button while its handler still runs.
void CheckoutScreenWrapper::setPage(QWidget* page) {
  if (m_page) {
    m_page->hide();
    m_page->deleteLater();
  }
  // Both pointers lead into the old page, so they are cleared here. Callers must set them after
  // setPage, not before, or their value is lost.
  m_gate = nullptr;
  m_settlement = nullptr;
  m_page = page;
  m_column->addWidget(page);
  page->show();
}

void CheckoutScreenWrapper::showChecking() {
  // These three fields describe the outcome: checking, failed, or a mode. They are reset together
  // so that a retry does not still report the previous result.
  m_checking = true;
  m_failed = false;
  m_mode.reset();
  kit::SpinnerLook look;
  look.size = 36;
  look.strokeWidth = 3.5;
  QWidget* page = kit::spinnerView(this, QStringLiteral("Checking billing readiness"), look);
  paintWhite(page);
  setPage(page);
}

// Turns the outcome of one readiness check into a page. An exception is logged and leaves the
// access state empty, which leads to the failure page; an answer of any kind goes to showOutcome,
// even when it blocks the checkout.
QCoro::Task<> CheckoutScreenWrapper::runGate() {
  const AwaitGuard guard = m_awaits.newest();  // a Retry replaces this check
  Providers& providers = m_context.providers;
  std::optional<CheckoutAccessState> access;
  try {
    access = co_await providers.read<CheckoutService>().loadAccess(m_order.branchId);
  } catch (const std::exception& error) {
    qCWarning(lcOrders) << "checkout: the billing readiness check failed:" << ErrorHandler::forLog(error);
    access.reset();  // the gate offers Retry
  }
  // Tested before any member is touched, since this object may no longer exist. The catch block
  // above keeps to local values for that reason.
  if (!guard) {
    co_return;  // the screen is gone, or a Retry replaced this check
  }
  m_checking = false;
  if (access) {
    showOutcome(*access);
  } else {
    showFailure();
  }
}

// Builds a full page, app bar included, since the gate replaces everything in the wrapper. The app
// bar's back button always leaves the screen, whatever the main button does.
void CheckoutScreenWrapper::showGate(const QString& title, const QString& message, const QString& button,
                                     std::function<void()> action) {
  auto* page = new QWidget(this);
  paintWhite(page);
  auto* column = kit::flushColumn(page);
  column->addWidget(appBar(kGateTitle, page, [this] { m_context.router.pop(); }));
  column->addWidget(kit::divider(page));
  auto* gate = new CheckoutGateScaffold(title, message, button, std::move(action), page);
  column->addWidget(gate, 1);
  setPage(page);
  m_gate = gate;
  // Lets the user press the button from the keyboard right away. The move is queued, as the page
  // has only just been put in place.
  focusSoon(gate->button());
}

void CheckoutScreenWrapper::showFailure() {
  // The mode stays empty on this path: the check gave no answer, so none of the known modes
  // applies. That is also why the button retries instead of going back.
  m_failed = true;
  showGate(QStringLiteral("Billing Check Failed"),
           QStringLiteral("We could not verify billing profile and POS device readiness for this terminal."),
           QStringLiteral("Retry"), [this] { retry(); });
}

// Gives the name passed to the bloc as the bill's issuer. It falls back to "Cashier" when there is
// no auth bloc, nobody is signed in, the account has no user, or both names are blank. Trimming
// handles a missing half: "Sita" with an empty last name gives "Sita", not "Sita ".
QString CheckoutScreenWrapper::issuerName() const {
  QString name = QStringLiteral("Cashier");
  if (m_context.providers.contains<AuthBloc>()) {
    const AuthState state = m_context.providers.read<AuthBloc>().state();
    if (const auto* signedIn = std::get_if<AuthenticationAuthenticated>(&state); signedIn && signedIn->authData.user) {
      const QString full =
          (signedIn->authData.user->firstName + QLatin1Char(' ') + signedIn->authData.user->lastName).trimmed();
      if (!full.isEmpty()) {
        name = full;
      }
    }
  }
  return name;
}

// Each blocking mode shows its gate and returns; only the ready mode falls out of the switch to
// build the settlement form. A new mode needs its own case that returns, or it would go on to the
// form as well.
void CheckoutScreenWrapper::showOutcome(const CheckoutAccessState& access) {
  m_mode = access.mode;
  const auto goBack = [this] { m_context.router.pop(); };
  const QString back = QStringLiteral("Go Back");
  switch (access.mode) {
    case CheckoutMode::posModeDisabled:
      showGate(QStringLiteral("POS Mode Disabled"),
               QStringLiteral("You must enable POS Mode from the App Drawer before you can issue bills from this "
                              "terminal."),
               back, goBack);
      return;
    case CheckoutMode::missingProfile:
      showGate(QStringLiteral("Billing Profile Required"),
               QStringLiteral("Billing profile is not set up. Notify your owner to exit POS mode and set up the "
                              "billing profile."),
               back, goBack);
      return;
    case CheckoutMode::missingDevice:
      showGate(QStringLiteral("POS Device Setup Required"),
               QStringLiteral("Device is not set up. Notify your owner to exit POS mode and set up the device."), back,
               goBack);
      return;
    case CheckoutMode::deviceNotReady:
      showGate(QStringLiteral("POS Device Not Ready"),
               QStringLiteral("This terminal is registered as \"%1\". Notify your owner to exit POS mode and manage "
                              "devices.")
                   .arg(access.device->status),
               back, goBack);
      return;
    case CheckoutMode::ready:
      break;
  }
  // The bloc is created once and kept, so reaching this point again reuses it along with the state
  // it holds. The ready mode must bring both a profile and a device, as both are dereferenced
  // below.
  if (!m_bloc) {
    CheckoutBloc::CartSnapshotClearer clearCart;
    // Without an order cart among the providers the clearer stays an empty function. With one, it
    // clears the current cart first and then returns the result of clearing the pending one. The
    // lambda keeps a plain pointer, so the cart has to live as long as the bloc can call it.
    if (m_context.providers.contains<OrderCart>()) {
      OrderCart* cart = &m_context.providers.read<OrderCart>();
      clearCart = [cart]() {
        cart->clearCurrent();
        return cart->clearPending();
      };
    }
    m_bloc = m_context.providers.read<CheckoutService>().createBloc(*access.profile, *access.device, m_order,
                                                                    issuerName(), std::move(clearCart));
  }
  auto* settlement = new CheckoutSettlementScreen(m_context, *m_bloc, m_order, this);
  setPage(settlement);
  // Set after setPage, which has just cleared it.
  m_settlement = settlement;
  focusSoon(settlement->buyerSection()->nameInput()->lineEdit());
}

// ---- The checkout's own pieces
namespace {

const QColor kCardBorder = AppTheme::divider;
const QColor kAmberText = AppTheme::onWarningNotice;

}  // namespace

namespace checkout_ui {

// The sign is dropped, so -50 and 50 give the same text. What an amount means has to come from its
// caption or colour, as with the red discount row.
QString npr(double amount) { return QStringLiteral("NPR ") + money::formatAmount(std::abs(amount)); }

}  // namespace checkout_ui

// ---------------------------------------------------------------------------------------------

CheckoutSectionHeader::CheckoutSectionHeader(AppIcon icon, const QString& title, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 8, 0, 4);
  row->setSpacing(8);
  row->addWidget(AppIcons::label(icon, 18, AppTheme::primary, this));
  m_label = kit::text(QString(), 13, QFont::Bold, AppTheme::mutedText, this);
  QFont font = m_label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  m_label->setFont(font);
  row->addWidget(m_label);
  row->addStretch(1);
  // The label is created empty and filled through setTitle, so the first title gets the same
  // treatment as later ones.
  setTitle(title);
}

void CheckoutSectionHeader::setTitle(const QString& title) {
  m_title = title;
  // Capitals are for display only: "Buyer Info (Required)" is drawn as "BUYER INFO (REQUIRED)",
  // while m_title and the accessible name keep the original case.
  m_label->setText(title.toUpper());
  m_label->setAccessibleName(title);
}

// ---------------------------------------------------------------------------------------------

CheckoutIndicator::CheckoutIndicator(QWidget* parent) : QWidget(parent) {
  // The badge paints its text itself and has no child label, so its role and name have to be given
  // to assistive tools by hand.
  a11y::describe(this, QAccessible::StaticText);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CheckoutIndicator::set(AppIcon icon, const QString& label, const QColor& color) {
  m_icon = icon;
  m_label = label;
  m_color = color;
  setAccessibleName(label);
  a11y::nameChanged(this);
  // The width depends on the label and the size policy is fixed, so the layout has to ask for the
  // size again; update() alone would repaint the new text in the old width.
  updateGeometry();
  update();
}

QSize CheckoutIndicator::sizeHint() const {
  const QFontMetrics metrics(AppTheme::font(13, QFont::DemiBold));
  // Left margin 12, icon 18, gap 8, the text, then 14 on the right: a text 60 pixels wide gives
  // 112. paintEvent starts the text at 38, the sum of the first three, and uses the same font, so
  // the two methods must change together.
  return {12 + 18 + 8 + metrics.horizontalAdvance(m_label) + 14, 34};
}

void CheckoutIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(AppTheme::withOpacity(m_color, 0.45), 1));
  p.setBrush(AppTheme::withOpacity(m_color, 0.12));
  // A radius of 17 is half the height of 34, which makes the ends fully round.
  p.drawRoundedRect(box, 17, 17);
  AppIcons::paint(p, m_icon, QRectF(12, (height() - 18) / 2.0, 18, 18), m_color);
  p.setFont(AppTheme::font(13, QFont::DemiBold));
  p.setPen(m_color.darker(125));
  p.drawText(QRectF(38, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

// ---------------------------------------------------------------------------------------------

CheckoutSummaryCard::CheckoutSummaryCard(QWidget* parent) : QWidget(parent) {
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(20, 16, 20, 16);
  m_column->setSpacing(10);
  setAccessibleName(QStringLiteral("Order Summary"));
}

void CheckoutSummaryCard::setSummary(const BillSummaryViewModel& summary) {
  // Editing states arrive on every keystroke in the buyer fields, mostly with the same amounts, so
  // equal summaries skip the rebuild. The test for existing rows makes the first call build them
  // even if the summary equals the initial m_summary.
  if (!m_rows.isEmpty() && summary == m_summary) {
    return;
  }
  m_summary = summary;
  for (const auto& [label, amount] : m_rows) {
    // The label's parent is the row widget, so deleting it takes the caption and the amount along.
    // The list is cleared right after, so rows() does not read labels that are about to go.
    label->parentWidget()->deleteLater();
  }
  m_rows.clear();
  const auto addRow = [this](const QString& caption, double value, bool red) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = kit::text(caption, 14, QFont::Normal, AppTheme::mutedText, row);
    auto* amount = kit::text(checkout_ui::npr(value), 14, red ? QFont::Bold : QFont::DemiBold,
                             red ? kCheckoutRed : AppTheme::onSurface, row);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setAccessibleName(caption + QStringLiteral(": ") + amount->text());
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(amount);
    m_column->addWidget(row);
    m_rows.append(qMakePair(label, amount));
  };
  addRow(QStringLiteral("Subtotal"), summary.subtotal, false);
  // Rows without meaning are left out: no discount row at zero, and no taxable or VAT rows when
  // the rate is zero. The subtotal is always there.
  if (summary.discountAmount > 0) {
    addRow(QStringLiteral("Discount"), summary.discountAmount, true);
  }
  if (summary.taxRate > 0) {
    addRow(QStringLiteral("Taxable Amount"), summary.taxableAmount, false);
    // The rate as a real number with its decimal part: 13 reads "13.0".
    QString rate = QString::number(summary.taxRate, 'g', 15);
    if (!rate.contains(QLatin1Char('.')) && !rate.contains(QLatin1Char('e'))) {
      rate += QStringLiteral(".0");
    }
    addRow(QStringLiteral("VAT (%1%)").arg(rate), summary.taxAmount, false);
  }
}

// Returns the caption and amount texts as displayed, from top to bottom.
QList<QPair<QString, QString>> CheckoutSummaryCard::rows() const {
  QList<QPair<QString, QString>> rows;
  for (const auto& [label, amount] : m_rows) {
    rows.append(qMakePair(label->text(), amount->text()));
  }
  return rows;
}

void CheckoutSummaryCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kCardBorder, 1));
  p.setBrush(AppTheme::groupFill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---------------------------------------------------------------------------------------------

CheckoutInput::CheckoutInput(AppIcon icon, const QString& hint, int maxLength, QWidget* parent) : QWidget(parent) {
  setFixedHeight(48);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 12, 0);
  row->setSpacing(10);
  row->addWidget(AppIcons::label(icon, 20, AppTheme::mutedText, this));
  m_edit = new QLineEdit(this);
  m_edit->setPlaceholderText(hint);
  m_edit->setAccessibleName(hint);
  m_edit->setFrame(false);
  m_edit->setFont(AppTheme::font(14));
  m_edit->setStyleSheet(AppTheme::themed(QStringLiteral("QLineEdit { background: transparent; border: none; }")));
  // Zero means no limit of its own, and the line edit keeps Qt's default maximum.
  if (maxLength > 0) {
    m_edit->setMaxLength(maxLength);
  }
  // The inner line edit takes the focus, but the outline is painted by this widget, so it has to
  // watch the edit's focus events to know when to repaint.
  m_edit->installEventFilter(this);
  row->addWidget(m_edit, 1);
  // Focus given to the whole box, from code for example, lands in the line edit.
  setFocusProxy(m_edit);
}

QString CheckoutInput::text() const { return m_edit->text(); }

bool CheckoutInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    m_focused = event->type() == QEvent::FocusIn;
    update();
  }
  // The event is only observed, then passed on, so the line edit still handles its own focus.
  return QWidget::eventFilter(watched, event);
}

void CheckoutInput::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Focus shows as a 2 px accent outline.
  p.setPen(m_focused ? QPen(AppTheme::primary, 2) : QPen(AppTheme::inputBorder, 1));
  p.setBrush(Qt::white);
  // Half the pen's width, since a line is drawn centred on its path: 1 for the 2 px outline and
  // 0.5 for the 1 px one. The outline then stays inside the widget and is not clipped.
  const qreal inset = m_focused ? 1.0 : 0.5;
  p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), AppTheme::inputRadius,
                    AppTheme::inputRadius);
}

// ---------------------------------------------------------------------------------------------

CheckoutBuyerInfoSection::CheckoutBuyerInfoSection(QWidget* parent, std::function<void()> onChanged) : QWidget(parent) {
  auto* column = kit::flushColumn(this, 10);

  m_notice = new QWidget(this);
  m_notice->setObjectName(QStringLiteral("checkout_buyer_notice"));
  m_notice->setAttribute(Qt::WA_StyledBackground);
  // The selector names this one object, so the border and background do not spread to the icon and
  // text inside it.
  m_notice->setStyleSheet(
      AppTheme::themed(QStringLiteral("#checkout_buyer_notice { background: %pendingContainer%; border: 1px solid "
                                      "%warningBorder%; border-radius: 10px; }")));
  auto* noticeRow = new QHBoxLayout(m_notice);
  noticeRow->setContentsMargins(12, 10, 12, 10);
  noticeRow->setSpacing(10);
  noticeRow->addWidget(AppIcons::label(AppIcon::WarningOutline, 20, AppTheme::warning, m_notice), 0, Qt::AlignTop);
  auto* noticeText = kit::text(kRequiredNotice, 13, QFont::Medium, kAmberText, m_notice);
  noticeText->setWordWrap(true);
  noticeText->setAccessibleName(kRequiredNotice);
  noticeRow->addWidget(noticeText, 1);
  // Hidden until setRequired turns it on.
  m_notice->hide();
  column->addWidget(m_notice);

  m_name = new CheckoutInput(AppIcon::Person, QStringLiteral("Buyer Name"), 0, this);
  m_pan = new CheckoutInput(AppIcon::Pan, QStringLiteral("Buyer PAN"), 9, this);
  m_phone = new CheckoutInput(AppIcon::Phone, QStringLiteral("Phone"), 10, this);
  m_address = new CheckoutInput(AppIcon::Location, QStringLiteral("Address"), 0, this);
  m_pan->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  // A PAN is digits only: nothing else can be typed or pasted.
  m_pan->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_pan->lineEdit()));
  // The hint concerns on-screen keyboards and does not restrict what is typed; the limit on this
  // field is its ten characters.
  m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // Two inputs a row keep the payment methods and the total in view at 1280 × 720.
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  grid->addWidget(m_name, 0, 0);
  grid->addWidget(m_pan, 0, 1);
  grid->addWidget(m_phone, 1, 0);
  grid->addWidget(m_address, 1, 1);
  column->addLayout(grid);
  for (CheckoutInput* input : {m_name, m_pan, m_phone, m_address}) {
    // textChanged also fires when code sets the text, not just on typing, so filling a field from
    // code reaches the callback too.
    connect(input->lineEdit(), &QLineEdit::textChanged, this, [onChanged] {
      if (onChanged) {
        onChanged();
      }
    });
  }
}

// Controls the notice alone. The section does not check its fields; the settlement screen's
// finalize does that.
void CheckoutBuyerInfoSection::setRequired(bool required) {
  m_required = required;
  m_notice->setVisible(required);
}

// ---------------------------------------------------------------------------------------------

CheckoutPaymentTile::CheckoutPaymentTile(const QString& label, AppIcon icon, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_animation(new QVariantAnimation(this)) {
  // The button's text is both the caption drawn in paintEvent and the key by which the payment
  // section finds the tile.
  setText(label);
  setAccessibleName(label);
  setFocusPolicy(Qt::StrongFocus);
  a11y::describe(this, QAccessible::RadioButton);
  a11y::activateOnEnter(this);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(72);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_animation->setDuration(200);
  // m_fill runs from 0 for unselected to 1 for selected, and paintEvent derives the shadow,
  // background and border from it.
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_fill = value.toReal();
    update();
  });
}

void CheckoutPaymentTile::setSelected(bool selected) {
  // Clicking the tile that is already chosen does not restart the animation.
  if (selected == m_selected) {
    return;
  }
  m_selected = selected;
  a11y::setSelected(this, selected);
  m_animation->stop();
  // Starts from the fill reached so far, so a quick change of mind does not jump: a tile
  // deselected at 0.4 fades from 0.4 to 0.
  m_animation->setStartValue(m_fill);
  m_animation->setEndValue(selected ? 1.0 : 0.0);
  m_animation->start();
}

void CheckoutPaymentTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The margins leave room for what is drawn outside the box: the focus ring reaches 3 px beyond
  // each side, and the shadow lies 3 px lower. A smaller margin would clip them.
  const QRectF box = QRectF(rect()).adjusted(4, 3, -4, -7);
  if (m_fill > 0) {
    // The selected tile's shadow.
    QColor shadow = AppTheme::primary;
    shadow.setAlphaF(0.22 * m_fill);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(box.translated(0, 3), 12, 12);
  }
  // Blends each channel from white to the primary colour. With a primary channel of 0.2 and a fill
  // of 0.5, it gives 1 - 0.8 * 0.5 = 0.6.
  const QColor fill =
      QColor::fromRgbF(1 - (1 - AppTheme::primary.redF()) * m_fill, 1 - (1 - AppTheme::primary.greenF()) * m_fill,
                       1 - (1 - AppTheme::primary.blueF()) * m_fill);
  p.setPen(QPen(m_fill > 0.5 ? AppTheme::primary : AppTheme::inputBorder, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, 12, 12);
  // Text and icon turn white once the background is more than halfway to the primary colour, at
  // the same point as the border, so they stay readable during the fade.
  const QColor ink = m_fill > 0.5 ? Qt::white : AppTheme::onSurface;
  AppIcons::paint(p, m_icon, QRectF(box.center().x() - 11, box.top() + 9, 22, 22), ink);
  p.setPen(ink);
  p.setFont(AppTheme::font(13, QFont::DemiBold));
  p.drawText(QRectF(box.left(), box.top() + 34, box.width(), 22), Qt::AlignCenter, text());
  if (hasFocus()) {
    a11y::paintFocusRing(p, box.adjusted(-3, -3, 3, 3), 14);
  }
}

CheckoutPaymentSection::CheckoutPaymentSection(QWidget* parent, std::function<void(const QString&)> onChosen)
    : QWidget(parent), m_selected(kMethods.first()) {
  auto* row = kit::flushRow(this, 8);
  // Matched to kMethods by position, so both lists need the same order, and a method added there
  // needs an icon here, or the loop would read past the end of the array.
  const AppIcon icons[] = {AppIcon::Cash, AppIcon::Card, AppIcon::Bank};
  for (int i = 0; i < kMethods.size(); ++i) {
    auto* tile = new CheckoutPaymentTile(kMethods[i], icons[i], this);
    tile->setObjectName(QStringLiteral("checkout_payment_") + kMethods[i]);
    row->addWidget(tile, 1);
    m_tiles.append(tile);
    const QString label = kMethods[i];
    connect(tile, &QAbstractButton::clicked, this, [this, label, onChosen] {
      // The tiles are updated before the callback runs, so it already sees the new selection.
      setSelected(label);
      if (onChosen) {
        onChosen(label);
      }
    });
  }
  // The first method is chosen from the start. This marks the tile without calling onChosen, which
  // runs on clicks alone.
  setSelected(m_selected);
  m_tiles.first()->setSelected(true);
}

// Keeps the choice exclusive, since the tiles do not know about each other: the one with this text
// is selected and the others are released. A label that matches no tile leaves none selected.
void CheckoutPaymentSection::setSelected(const QString& label) {
  m_selected = label;
  for (CheckoutPaymentTile* tile : m_tiles) {
    tile->setSelected(tile->text() == label);
  }
}

CheckoutPaymentTile* CheckoutPaymentSection::tile(const QString& label) const {
  for (CheckoutPaymentTile* tile : m_tiles) {
    if (tile->text() == label) {
      return tile;
    }
  }
  // Reached when no tile has this exact text; the comparison is case-sensitive.
  return nullptr;
}

}  // namespace velto
