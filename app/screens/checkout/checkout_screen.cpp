#include "screens/checkout/checkout_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/order_cart/order_cart.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/services/storage_service.h"
#include "core/utils/detach.h"
#include "enums/invoice_type.h"
#include "screens/checkout/checkout_widgets.h"
#include "themes/app_theme.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/custom_snackbar.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

const QColor kGreen = AppTheme::success;
const QColor kAmber = AppTheme::partialText;
const QColor kGrey = AppTheme::mutedText;
const QColor kLightGrey = AppTheme::disabledText;

void paintWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette white = widget->palette();
  white.setColor(QPalette::Window, Qt::white);
  widget->setPalette(white);
}

// The app bar: a back button and the centred, bold title.
QWidget* appBar(const QString& title, QWidget* parent, std::function<void()> onBack) {
  kit::TitleBarLook look;
  look.name = QStringLiteral("checkout_app_bar");
  look.height = 60;
  look.margins = QMargins(12, 8, 12, 8);
  look.spacing = -1;
  look.titleFont = AppTheme::font(18, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.centredTitle = true;
  auto* back = new CheckoutIconButton(AppIcon::ArrowBack, QStringLiteral("Back"));
  back->setObjectName(QStringLiteral("checkout_back"));
  return kit::titleBar(title, look, back, std::move(onBack), parent).widget;
}

// Gives `widget` the keyboard focus once the page is on screen (pages are built before they show).
void focusSoon(QWidget* widget) {
  QMetaObject::invokeMethod(
      widget,
      [guarded = QPointer<QWidget>(widget)] {
        if (guarded) {
          guarded->setFocus(Qt::OtherFocusReason);
        }
      },
      Qt::QueuedConnection);
}

QWidget* rule(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setProperty("role", QStringLiteral("divider"));
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The gate

CheckoutGateScaffold::CheckoutGateScaffold(const QString& title, const QString& message, const QString& buttonText,
                                           std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), m_title(title), m_message(message) {
  setObjectName(QStringLiteral("checkout_gate"));
  paintWhite(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addStretch(1);
  auto* box = new QWidget(this);
  box->setMaximumWidth(420);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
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
  if (!status || status->isEmpty()) {
    return std::nullopt;
  }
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
  return StatusLook{status->toUpper(), kLightGrey, true};
}

CheckoutSettlementScreen::CheckoutSettlementScreen(AppContext& context, CheckoutBloc& bloc, OrderDetailModel order,
                                                   QWidget* parent)
    : QWidget(parent), m_context(context), m_bloc(&bloc), m_order(std::move(order)), m_lastState(bloc.state()) {
  setObjectName(QStringLiteral("CheckoutSettlementScreen"));
  paintWhite(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(appBar(QStringLiteral("Checkout"), this, [this] { m_context.router.pop(); }));
  column->addWidget(rule(this));

  m_body = new ListPage(QStringLiteral("checkout"), this);
  m_body->setLoadingName(QStringLiteral("Issuing the bill"));
  column->addWidget(m_body, 1);

  // The form, centred and at most 600 wide, scrolling.
  auto* scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* page = new QWidget();
  paintWhite(page);
  auto* pageRow = new QHBoxLayout(page);
  pageRow->setContentsMargins(24, 12, 24, 24);
  pageRow->addStretch(1);
  m_form = new QWidget(page);
  m_form->setMaximumWidth(600);
  auto* form = new QVBoxLayout(m_form);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(12);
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
  m_buyer = new CheckoutBuyerInfoSection(m_form, [this] { sendBuyerInfo(); });
  form->addWidget(m_buyer);

  form->addWidget(new CheckoutSectionHeader(AppIcon::Wallet, QStringLiteral("Payment Method"), m_form));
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
  m_bottomBar->setAttribute(Qt::WA_StyledBackground);
  m_bottomBar->setProperty("role", QStringLiteral("bottomBar"));
  auto* barRow = new QHBoxLayout(m_bottomBar);
  barRow->setContentsMargins(24, 12, 24, 16);
  barRow->addStretch(1);
  auto* bar = new QWidget(m_bottomBar);
  bar->setMaximumWidth(600);
  auto* barColumn = new QVBoxLayout(bar);
  barColumn->setContentsMargins(0, 0, 0, 0);
  barColumn->setSpacing(10);
  auto* totalRow = new QHBoxLayout();
  totalRow->addWidget(kit::text(QStringLiteral("Grand Total"), 16, QFont::DemiBold, AppTheme::onSurface, bar));
  totalRow->addStretch(1);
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
  for (QWidget* next : std::initializer_list<QWidget*>{
           m_buyer->panInput()->lineEdit(), m_buyer->phoneInput()->lineEdit(), m_buyer->addressInput()->lineEdit(),
           m_payment->tile(QStringLiteral("Cash")), m_payment->tile(QStringLiteral("Card")),
           m_payment->tile(QStringLiteral("Bank Transfer")), m_finalize}) {
    setTabOrder(previous, next);
    previous = next;
  }

  connect(&bloc, &BlocBase::stateChanged, this, &CheckoutSettlementScreen::onState);
  m_lastState = CheckoutProcessing{};  // so that the first render below counts as a change
  onState();
}

QString CheckoutSettlementScreen::bodyShown() const {
  if (m_body->view() == ListPage::View::Loading) {
    return QStringLiteral("progress");
  }
  if (m_body->view() == ListPage::View::Blank) {
    return QStringLiteral("empty");
  }
  return QStringLiteral("form");
}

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

void CheckoutSettlementScreen::onState() {
  if (!m_bloc) {
    return;
  }
  const CheckoutState state = m_bloc->state();
  const bool changed = !(state == m_lastState);
  m_lastState = state;
  if (const auto* editing = std::get_if<CheckoutEditing>(&state)) {
    const bool returning = m_body->view() != ListPage::View::Content;  // back from an attempt that failed
    m_body->showContent();
    m_bottomBar->show();
    m_invoiceIndicator->set(editing->forceStandardInvoice ? AppIcon::WarningOutline : AppIcon::CheckCircleOutline,
                            invoiceTypeLabel(editing->invoiceType),
                            editing->forceStandardInvoice ? AppTheme::warning : AppTheme::primary);
    m_summary->setSummary(editing->summary);
    m_buyerHeader->setTitle(editing->forceStandardInvoice ? QStringLiteral("Buyer Info (Required)")
                                                          : QStringLiteral("Buyer Info (Optional)"));
    m_buyer->setRequired(editing->forceStandardInvoice);
    m_grandTotal->setText(checkout_ui::npr(editing->summary.totalAmountPayable));
    m_grandTotal->setAccessibleName(QStringLiteral("Grand Total ") + m_grandTotal->text());
    if (returning && changed) {
      m_finalize->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  m_bottomBar->hide();
  if (std::holds_alternative<CheckoutProcessing>(state)) {
    m_body->showLoading();
    return;
  }
  m_body->showBlank();
  if (!changed) {
    return;
  }
  if (const auto* success = std::get_if<CheckoutSuccess>(&state)) {
    detach(openPreview(success->bill, success->rawBill), QStringLiteral("CheckoutSettlementScreen.openPreview"));
  } else if (const auto* error = std::get_if<CheckoutError>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  }
}

QCoro::Task<> CheckoutSettlementScreen::openPreview(BillPreviewViewModel bill, BillModel rawBill) {
  const AwaitGuard guard = m_awaits.guard();
  Navigator* router = &m_context.router;
  // The plain form of the argument: the preview offers no way back to the order's details.
  const QString preview = QStringLiteral("/customer-bill-preview");
  co_await router->pushForResult(preview, bill);
  if (!guard) {
    co_return;
  }
  router->pop(rawBill);
}

// ---------------------------------------------------------------------------------------------
// The wrapper

CheckoutScreenWrapper::CheckoutScreenWrapper(AppContext& context, OrderDetailModel order, QWidget* parent)
    : QWidget(parent), m_context(context), m_order(std::move(order)) {
  setObjectName(QStringLiteral("CheckoutScreenWrapper"));
  paintWhite(this);
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
  retry();
}

CheckoutScreenWrapper::~CheckoutScreenWrapper() {
  // The settlement screen reads the state holder: it goes first.
  delete m_page;
  m_page = nullptr;
}

void CheckoutScreenWrapper::retry() {
  showChecking();
  detach(runGate(), QStringLiteral("CheckoutScreenWrapper.runGate"));
}

void CheckoutScreenWrapper::setPage(QWidget* page) {
  if (m_page) {
    m_page->hide();
    m_page->deleteLater();
  }
  m_gate = nullptr;
  m_settlement = nullptr;
  m_page = page;
  m_column->addWidget(page);
  page->show();
}

void CheckoutScreenWrapper::showChecking() {
  m_checking = true;
  m_failed = false;
  m_mode.reset();
  auto* page = new QWidget(this);
  paintWhite(page);
  auto* column = new QVBoxLayout(page);
  auto* spinner = new AppLoadingIndicator(AppTheme::primary, 36, 3.5, page);
  spinner->setAccessibleName(QStringLiteral("Checking billing readiness"));
  column->addWidget(spinner, 0, Qt::AlignCenter);
  setPage(page);
}

QCoro::Task<> CheckoutScreenWrapper::runGate() {
  const AwaitGuard guard = m_awaits.newest();  // a Retry replaces this check
  Providers& providers = m_context.providers;
  std::optional<CheckoutAccessState> access;
  try {
    access = co_await providers.read<CheckoutService>().loadAccess(m_order.branchId);
  } catch (...) {
    access.reset();
  }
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

void CheckoutScreenWrapper::showGate(const QString& title, const QString& message, const QString& button,
                                     std::function<void()> action) {
  auto* page = new QWidget(this);
  paintWhite(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(appBar(kGateTitle, page, [this] { m_context.router.pop(); }));
  column->addWidget(rule(page));
  auto* gate = new CheckoutGateScaffold(title, message, button, std::move(action), page);
  column->addWidget(gate, 1);
  setPage(page);
  m_gate = gate;
  focusSoon(gate->button());
}

void CheckoutScreenWrapper::showFailure() {
  m_failed = true;
  showGate(QStringLiteral("Billing Check Failed"),
           QStringLiteral("We could not verify billing profile and POS device readiness for this terminal."),
           QStringLiteral("Retry"), [this] { retry(); });
}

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
  if (!m_bloc) {
    CheckoutBloc::CartSnapshotClearer clearCart;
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
  m_settlement = settlement;
  focusSoon(settlement->buyerSection()->nameInput()->lineEdit());
}

}  // namespace velto
