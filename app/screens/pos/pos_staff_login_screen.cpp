/*
 * Locks a terminal in POS mode behind a staff sign-in and decides where a signed-in staff member
 * lands. Every change of the session bloc passes through onSessionState(), which switches the page
 * between spinner and form and reports refusals; submit() only posts an event and waits for that
 * answer. Once the session is active, the coroutine afterStaffLogin() looks for a stored cart and
 * either goes to the orders route or asks whether to restore it. The two answers end in
 * restoreSnapshot() and discardSnapshot(), which update the cart store before they navigate.
 * Coroutines take a guard from m_awaits before their first wait and test it before touching the
 * screen again.
 */
#include "screens/pos/pos_staff_login_screen.h"
#include "widgets/kit_text.h"

#include "blocs/pos_session_bloc/pos_cart_store.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/storage_service.h"
#include "core/utils/detach.h"
#include "models/order_type_model/order_type_model.h"
#include "screens/pos/admin_exit_pos_dialog.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/pos_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/vertical_scroll_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

// The form is built before the session is observed, because onSessionState() uses the login
// button, password field and cart mark without null checks. That handler is also called once by
// hand: the signal reports only later changes, so the state the bloc already holds would otherwise
// not be shown.
PosStaffLoginScreen::PosStaffLoginScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("PosStaffLoginScreen"));
  pos_ui::paintWhite(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_page = new ListPage(QStringLiteral("pos_login"), this);
  layout->addWidget(m_page);
  m_page->setContent(buildForm());

  m_session = &m_context.providers.read<PosSessionBloc>();
  connect(m_session, &BlocBase::stateChanged, this, &PosStaffLoginScreen::onSessionState);
  onSessionState();
  detach(loadBranchName(), QStringLiteral("PosStaffLoginScreen.loadBranchName"));
}

// Creates the widgets that the other methods reach through members and returns the page for the
// ListPage to show. It must run once, before any session state is handled.
QWidget* PosStaffLoginScreen::buildForm() {
  auto* page = new QWidget(m_page);
  pos_ui::paintWhite(page);
  auto* pageColumn = kit::flushColumn(page);

  // 1. The top bar.
  kit::TitleBarLook look;
  look.name = QStringLiteral("pos_top_bar");
  look.titleName = QStringLiteral("pos_title");
  look.height = 56;
  look.margins = QMargins(-1, -1, -1, -1);
  look.spacing = -1;
  look.titleFont = AppTheme::font(18, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.speaksTitle = false;
  look.centredTitle = true;
  look.role = QStringLiteral("topBar");
  pageColumn->addWidget(kit::titleBar(kTitle, look, nullptr, {}, page).widget);

  auto* scroll = framelessScrollArea(page);
  auto* holder = new QWidget(scroll);
  pos_ui::paintWhite(holder);
  auto* holderRow = new QHBoxLayout(holder);
  holderRow->setContentsMargins(24, 24, 24, 24);
  auto* body = new QWidget(holder);
  // The form stays between 320 and 500 pixels wide and centred. On a holder 1200 wide, 1152 remain
  // inside the margins; a 10 of 12 share would be 960, so the maximum caps the body at 500 and the
  // two side stretches take the rest.
  body->setMaximumWidth(500);
  body->setMinimumWidth(320);
  auto* column = kit::flushColumn(body, 12);
  holderRow->addStretch(1);
  holderRow->addWidget(body, 10);
  holderRow->addStretch(1);

  // 2. The lock mark, heading and branch.
  auto* icon = new QLabel(body);
  icon->setPixmap(AppIcons::pixmap(AppIcon::PosMode, 72, AppTheme::primary));
  icon->setAlignment(Qt::AlignCenter);
  icon->setAccessibleName(QStringLiteral("Point of sale"));
  column->addWidget(icon);
  QLabel* heading = kit::text(kHeading, AppTheme::font(24, QFont::Bold), AppTheme::onSurface, body);
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  // At this point m_branchName still holds its initial "Loading..."; loadBranchName() replaces the
  // text when the cached branch has been read.
  m_branchLabel = kit::text(QStringLiteral("Branch: ") + m_branchName, AppTheme::font(15), AppTheme::mutedText, body);
  m_branchLabel->setObjectName(QStringLiteral("pos_branch"));
  m_branchLabel->setAlignment(Qt::AlignCenter);
  column->addWidget(m_branchLabel);

  // 3. The pending-cart mark.
  m_pendingCart = new QFrame(body);
  m_pendingCart->setObjectName(QStringLiteral("pos_pending_cart"));
  // The background colour is written with its alpha (HexArgb) because the plain colour name would
  // drop the 12% opacity and paint a solid block.
  m_pendingCart->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("#pos_pending_cart { background: %1; border: 1px solid %2; border-radius: 12px; }"))
          .arg(AppTheme::withOpacity(AppTheme::warning, 0.12).name(QColor::HexArgb), AppTheme::warning.name()));
  auto* cartRow = new QHBoxLayout(m_pendingCart);
  cartRow->setContentsMargins(14, 10, 14, 10);
  auto* cartIcon = new QLabel(m_pendingCart);
  cartIcon->setPixmap(AppIcons::pixmap(AppIcon::ShoppingBasket, 24, AppTheme::warning));
  cartRow->addWidget(cartIcon);
  QLabel* cartText = kit::text(QStringLiteral("An unfinished order is waiting to be restored."),
                               AppTheme::font(14, QFont::DemiBold), AppTheme::onSurface, m_pendingCart, true);
  cartRow->addWidget(cartText, 1);
  m_pendingCart->setAccessibleName(cartText->text());
  // Hidden from the start; only onSessionState() shows it, when the session asks for a login and
  // reports a pending cart.
  m_pendingCart->hide();
  column->addWidget(m_pendingCart);
  column->addSpacing(8);

  // 4–5. The fields.
  m_staffController = new TextEditingController(QString(), this);
  m_staff = kit::textField(QStringLiteral("pos_staff_id"),
                           {.label = QStringLiteral("Staff ID / Email *"),
                            .hint = QStringLiteral("Enter your staff ID or email"),
                            .controller = m_staffController,
                            .keyboardType = TextInputType::emailAddress,
                            .validator = kit::requiredText(kStaffRequired)},
                           body);
  column->addWidget(m_staff);
  m_passwordController = new TextEditingController(QString(), this);
  m_password = kit::textField(QStringLiteral("pos_password"),
                              {.label = QStringLiteral("Password *"),
                               .hint = QStringLiteral("Enter your password"),
                               .isPassword = true,
                               .controller = m_passwordController,
                               .validator = pos_ui::requirePassword},
                              body);
  column->addWidget(m_password);
  // Return in either field takes the same path as the button, so submit() itself has to refuse a
  // second request while one is running.
  connect(m_staff->lineEdit(), &QLineEdit::returnPressed, this, &PosStaffLoginScreen::submit);
  connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, &PosStaffLoginScreen::submit);

  // 6. The log-in button.
  PrimaryButton::Options loginOptions;
  loginOptions.onPressed = [this] { submit(); };
  m_login = new PrimaryButton(kLogin, loginOptions, body);
  m_login->setObjectName(QStringLiteral("pos_login"));
  column->addSpacing(4);
  column->addWidget(m_login);

  // 7. The owner's way out.
  LinkButton::Style exitStyle;
  exitStyle.color = AppTheme::mutedText;
  exitStyle.pixelSize = 14;
  m_exit = new LinkButton(QStringLiteral("\u2190 ") + kExit, exitStyle, body);
  m_exit->setObjectName(QStringLiteral("pos_exit"));
  // The arrow is decoration for the eye, so the accessible name is set without it.
  m_exit->setAccessibleName(kExit);
  connect(m_exit, &QAbstractButton::clicked, this, &PosStaffLoginScreen::showAdminExitDialog);
  column->addWidget(m_exit, 0, Qt::AlignHCenter);
  column->addStretch(1);

  scroll->setWidget(holder);
  pageColumn->addWidget(scroll, 1);
  return page;
}

// False while the session is initial, being checked or active, since the page then shows its
// loading view.
bool PosStaffLoginScreen::showsForm() const { return m_page->view() == ListPage::View::Content; }

// Falls back in two ways: nothing cached, or an empty string, gives "Unknown Branch"; a cached
// text that cannot be used, or a failed read, gives "Active Branch". For example {"name":"Main"}
// shows "Main", while {"name":5} shows "Active Branch" because the name is not a string.
QCoro::Task<> PosStaffLoginScreen::loadBranchName() {
  const AwaitGuard guard = m_awaits.guard();
  QString name;
  try {
    const std::optional<QString> cached = co_await m_context.providers.read<StorageService>().getCachedBranch();
    if (!cached || cached->isEmpty()) {
      name = QStringLiteral("Unknown Branch");
    } else {
      QJsonParseError error{};
      const QJsonDocument document = QJsonDocument::fromJson(cached->toUtf8(), &error);
      // For a document that is not an object, object() is empty and the value undefined, so the
      // name can be read before the checks below decide whether to use it.
      const QJsonValue value = document.object().value(QStringLiteral("name"));
      name = (error.error == QJsonParseError::NoError && document.isObject() && value.isString())
                 ? value.toString()
                 : QStringLiteral("Active Branch");
    }
  } catch (const std::exception&) {
    name = QStringLiteral("Active Branch");
  }
  // Tested after the try block so that the normal and the failed read both pass it before a member
  // is written.
  if (!guard) {
    co_return;
  }
  m_branchName = name;
  m_branchLabel->setText(QStringLiteral("Branch: ") + name);
}

// Authenticating keeps the form up with a busy button, whereas an active session returns to the
// spinner, which stays while afterStaffLogin() decides on the next route.
void PosStaffLoginScreen::onSessionState() {
  if (!m_session) {
    return;
  }
  // The state is copied because the get_if pointers below point into it and must stay valid until
  // the handler ends, even if the bloc moves on meanwhile.
  const PosSessionState state = m_session->state();
  const bool spinner = std::holds_alternative<PosSessionInitial>(state) ||
                       std::holds_alternative<PosSessionChecking>(state) ||
                       std::holds_alternative<PosSessionActive>(state);
  if (spinner) {
    m_page->showLoading();
  } else {
    m_page->showContent();
  }
  if (std::holds_alternative<PosSessionAuthenticating>(state) && m_login->hasFocus()) {
    // The busy button cannot keep the focus: the password field holds it while the answer comes.
    m_password->lineEdit()->setFocus(Qt::OtherFocusReason);
  }
  m_login->setLoading(std::holds_alternative<PosSessionAuthenticating>(state));
  const auto* required = std::get_if<StaffLoginRequired>(&state);
  // Any state other than StaffLoginRequired hides the mark, including the authentication that
  // follows it.
  m_pendingCart->setVisible(required && required->hasPendingCart);

  if (std::holds_alternative<PosSessionActive>(state)) {
    detach(afterStaffLogin(), QStringLiteral("PosStaffLoginScreen.afterStaffLogin"));
  } else if (const auto* failed = std::get_if<PosSessionStaffLoginFailed>(&state)) {
    // The keyboard stays in the password field (not on the next control after the busy button),
    // and the field reads the refusal with its name.
    QLineEdit* password = m_password->lineEdit();
    password->setAccessibleDescription(failed->error);
    password->setFocus(Qt::OtherFocusReason);
    password->selectAll();
    CustomSnackbar::show(&m_context.snackbarHost, failed->error, SnackbarType::error);
  } else if (const auto* error = std::get_if<PosSessionError>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  }
}

// The loading test matters for the Return key, which does not go through the button. The staff ID
// is trimmed, but the password is sent exactly as typed, since spaces may belong to it.
void PosStaffLoginScreen::submit() {
  if (!m_session || m_login->isLoading()) {
    return;
  }
  // Both results are stored before they are combined; joining the calls with && would skip the
  // password check, and its error, whenever the staff ID fails.
  const bool staffValid = m_staff->validate();
  const bool passwordValid = m_password->validate();
  if (!staffValid || !passwordValid) {
    kit::focusFirstError(this);
    return;
  }
  m_session->add(LoginStaff{m_staff->text().trimmed(), m_password->text()});
}

void PosStaffLoginScreen::showAdminExitDialog() {
  // The dialog is closed once POS mode has been left.
  auto holder = std::make_shared<QPointer<AdminExitPOSDialog>>();
  *holder = AdminExitPOSDialog::open(m_context, this, [holder] {
    if (*holder) {
      if (ModalSheet* sheet = ModalSheet::of(*holder)) {
        sheet->pop();
      }
    }
  });
}

// A missing cart store, or one that fails to read, counts as no cart: the failure is logged and
// the staff member still reaches the orders.
QCoro::Task<> PosStaffLoginScreen::afterStaffLogin() {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QJsonObject> snapshot;
  if (m_context.providers.contains<PosCartStore>()) {
    try {
      snapshot = co_await m_context.providers.read<PosCartStore>().pendingSnapshot();
    } catch (const std::exception& error) {
      qCInfo(lcPosSession) << "the stored cart could not be read:" << error.what();
    }
  }
  // A screen that is gone or no longer visible must not navigate, or it would pull the user away
  // from the route now showing.
  if (!guard || !isVisible()) {
    co_return;
  }
  // The dereference below relies on hasItems() answering false for an empty optional.
  if (PosCartStore::hasItems(snapshot)) {
    showRestoreCartDialog(*snapshot);
    co_return;
  }
  m_context.router.go(QStringLiteral("/orders"));
}

// m_restoreDialog is a QPointer, so it blocks a second question while the dialog exists and clears
// itself once the dialog is destroyed.
void PosStaffLoginScreen::showRestoreCartDialog(QJsonObject snapshot) {
  if (m_restoreDialog) {
    return;
  }
  AppConfirmDialog::Options options;
  options.title = kRestoreTitle;
  options.message = kRestoreMessage;
  options.icon = AppIcon::ShoppingBasket;
  options.confirmText = QStringLiteral("Restore");
  options.cancelText = QStringLiteral("Discard");
  options.onConfirm = [this, snapshot] { restoreSnapshot(snapshot); };
  options.onCancel = [this] { detach(discardSnapshot(), QStringLiteral("PosStaffLoginScreen.discardSnapshot")); };
  auto* dialog = new AppConfirmDialog(options);
  dialog->setObjectName(QStringLiteral("RestoreCartDialog"));
  if (QPushButton* discard = dialog->cancelButton()) {
    // The colour rule is appended to the button's own style sheet, so the existing look stays and
    // the later rule decides the text colour.
    discard->setStyleSheet(AppTheme::themed(discard->styleSheet() + QStringLiteral("QPushButton { color: %error%; }")));
  }
  ModalSheet::Options sheetOptions;
  sheetOptions.maxWidth = AppConfirmDialog::kMaxWidth;
  sheetOptions.shape = ModalShape::rounded(AppTheme::dialogRadius);
  // A click outside must not close the question: the page behind it shows only the spinner, and
  // just the two answers lead on from there.
  sheetOptions.barrierDismissible = false;
  ResponsiveModalUtil::open(this, dialog, sheetOptions, /*useRootNavigator=*/true);
  m_restoreDialog = dialog;
}

// The snapshot is taken by value because closing the dialog can destroy the callback that holds
// the captured copy. The cart becomes current before any navigation, so the routes opened below
// find it in place.
void PosStaffLoginScreen::restoreSnapshot(QJsonObject snapshot) {
  if (m_context.providers.contains<PosCartStore>()) {
    m_context.providers.read<PosCartStore>().setCurrent(snapshot);
  }
  if (m_restoreDialog) {
    if (ModalSheet* sheet = ModalSheet::of(m_restoreDialog)) {
      sheet->pop(true);
    }
  }
  // Held locally because go() may take this screen down, after which m_context could no longer be
  // read through it.
  Navigator& router = m_context.router;
  router.go(QStringLiteral("/orders"));
  const QJsonValue orderType = snapshot.value(QStringLiteral("orderType"));
  if (orderType.isObject()) {
    try {
      // Pushed on top of the orders, so going back leads there. A missing order type, or one that
      // cannot be read, leaves the user on the orders with the cart already set.
      router.push(QStringLiteral("/add-order"), OrderTypeModel::fromJson(orderType.toObject()));
    } catch (const std::exception& error) {
      qCInfo(lcPosSession) << "the restored cart's order type is not readable:" << error.what();
    }
  }
}

// The store is cleared before the guard is tested, so a discard that has begun also resets the
// current cart when the screen disappears during the wait; only the dialog and the navigation are
// skipped.
QCoro::Task<> PosStaffLoginScreen::discardSnapshot() {
  const AwaitGuard guard = m_awaits.guard();
  PosCartStore* cart = readIfProvided<PosCartStore>(m_context.providers);
  if (cart) {
    co_await cart->clearPending();
    cart->setCurrent(std::nullopt);
  }
  if (!guard) {
    co_return;
  }
  if (m_restoreDialog) {
    if (ModalSheet* sheet = ModalSheet::of(m_restoreDialog)) {
      sheet->pop(false);
    }
  }
  if (isVisible()) {
    m_context.router.go(QStringLiteral("/orders"));
  }
}

}  // namespace velto
