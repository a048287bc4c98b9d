/*
 * Shows the settings of the selected branch as sections that depend on the member's role and the
 * feature flags. The constructor builds the frame and a first set of sections behind a loading
 * view, then loadSettings reads the stored notification choice, rebuilds and reveals them.
 * rebuildSections throws all sections away and makes new ones, so lasting values such as
 * m_switchValue live in the screen and not in the widgets. Slow actions run as detached coroutines
 * that take a guard first and test it after waiting, before they touch the screen.
 */
#include "screens/branch_settings/branch_settings_screen.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/notification_bloc/notification_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/branch_settings_service.h"
#include "core/services/url_launcher.h"
#include "core/utils/app_error.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_buttons.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/submission_gate.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString kNotificationsSection = QStringLiteral("NOTIFICATIONS");
const QString kBillingSection = QStringLiteral("TAX & BILLING (v1.0.5)");
const QString kHardwareSection = QStringLiteral("HARDWARE & INTEGRATIONS");

QLabel* settingsHeading(const QString& title, QWidget* parent) {
  QLabel* label = kit::text(title, 12, QFont::Bold, AppTheme::mutedText, parent);
  // All headings share this name; sectionTitles collects them by it.
  label->setObjectName(QStringLiteral("settings_section"));
  label->setContentsMargins(4, 16, 0, 6);
  return label;
}

// A card of tiles with thin dividers between them.
QWidget* settingsCard(const QList<QWidget*>& tiles, QWidget* parent) {
  auto* content = new QWidget();
  auto* column = kit::flushColumn(content);
  for (int i = 0; i < tiles.size(); ++i) {
    // Dividers go between tiles and not around them: three tiles get two lines, a single tile
    // none.
    if (i > 0) {
      auto* line = new QFrame(content);
      line->setFixedHeight(1);
      AppTheme::setRole(line, QStringLiteral("divider"));
      column->addWidget(line);
    }
    // The tiles arrive without a parent; from here they belong to the card and are deleted with
    // it.
    tiles[i]->setParent(content);
    column->addWidget(tiles[i]);
  }
  return kit::card(content, parent);
}

bool ownerInBranch(AppContext& context) {
  if (!context.providers.contains<RbacBloc>()) {
    return false;
  }
  // A role that is not loaded yet counts as not being the owner, so the billing section stays away
  // until a success state triggers a rebuild.
  const auto* success = std::get_if<RbacSuccess>(&context.providers.read<RbacBloc>().state());
  return success && success->role == MemberRole::owner;
}

}  // namespace

// ---- SettingsTile

SettingsTile::SettingsTile(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), m_subtitle(subtitle) {
  setText(title);
  // BranchSettingsScreen::tile finds a tile by this prefix and its exact title.
  setObjectName(QStringLiteral("tile:") + title);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(title);
  setAccessibleDescription(subtitle);
  a11y::describe(this, QAccessible::PushButton);
  a11y::activateOnEnter(this);
}

// The height holds because the vertical policy is Fixed; the width is a mere preference, as the
// tile expands.
QSize SettingsTile::sizeHint() const { return {400, 64}; }

void SettingsTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (underMouse()) {
    painter.fillRect(rect(), AppTheme::lightGreyFill);
  }
  // The 40 at the right keeps the texts off the chevron: in a tile 400 wide they end at 360, and
  // the mark runs from 366 to 386.
  const QRect inner = rect().adjusted(12, 10, -40, -10);
  painter.setFont(AppTheme::font(15, QFont::DemiBold));
  painter.setPen(AppTheme::onSurface);
  painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, text());
  painter.setFont(AppTheme::font(13));
  painter.setPen(AppTheme::mutedText);
  // The metrics are read after the smaller font is set, so the subtitle is cut to fit the font it
  // is drawn in.
  painter.drawText(inner, Qt::AlignLeft | Qt::AlignBottom,
                   painter.fontMetrics().elidedText(m_subtitle, Qt::ElideRight, inner.width()));
  AppIcons::paint(painter, AppIcon::ChevronRight, QRectF(width() - 34, height() / 2.0 - 10, 20, 20),
                  AppTheme::mutedText);
  if (hasFocus()) {
    a11y::paintFocusRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 8);
  }
}

// ---- BranchSettingsScreen

BranchSettingsScreen::BranchSettingsScreen(AppContext& context, ProfileLookup profileLookup, QWidget* parent)
    : QWidget(parent), m_context(context), m_profileLookup(std::move(profileLookup)) {
  setObjectName(QStringLiteral("BranchSettingsScreen"));
  kit::paintBackground(this, AppTheme::pageFill);
  m_devicesGate = new SubmissionGate(this);
  auto* column = kit::flushColumn(this);
  const kit::TitleBar bar =
      kit::titleBar(kTitle, kit::pageBarLook(QString(), 64, QMargins(24, 0, 16, 0), 22), nullptr, {}, this);
  // The flags turn the notification bell on and leave it in its non-white form.
  bar.trailing->addWidget(new AppBarActions(m_context, true, false, bar.widget));
  column->addWidget(bar.widget);

  m_page = new ListPage(QStringLiteral("branch_settings"), this);
  // Stays until loadSettings calls showContent, so the switch is not seen in a position that may
  // not be the stored one.
  m_page->showLoading();
  auto* scroll = framelessScrollArea(m_page);
  m_sections = new QWidget(scroll);
  m_sections->setObjectName(QStringLiteral("branch_settings_sections"));
  m_sectionColumn = new QVBoxLayout(m_sections);
  m_sectionColumn->setContentsMargins(24, 8, 24, 24);
  m_sectionColumn->setSpacing(4);
  scroll->setWidget(m_sections);
  m_page->setContent(scroll);
  column->addWidget(m_page, 1);

  if (m_context.providers.contains<RbacBloc>()) {
    // The role can arrive or change after the screen is built, and the billing section depends on
    // it.
    connect(&m_context.providers.read<RbacBloc>(), &BlocBase::stateChanged, this,
            &BranchSettingsScreen::rebuildSections);
  }
  // Needs m_sections and its column, and so comes after them. loadSettings comes last because it
  // runs at once up to its first wait, and with no branch or user it has nothing to wait for and
  // uses the page straight away.
  rebuildSections();
  detach(loadSettings(), QStringLiteral("BranchSettingsScreen.load"));
}

std::optional<qint64> BranchSettingsScreen::selectedBranchId() const {
  // A missing provider is treated like a missing selection, so callers have one empty case to
  // handle.
  if (!m_context.providers.contains<BranchBloc>()) {
    return std::nullopt;
  }
  return m_context.providers.read<BranchBloc>().selectedBranchId();
}

std::optional<qint64> BranchSettingsScreen::signedInUserId() const {
  if (!m_context.providers.contains<AuthBloc>()) {
    return std::nullopt;
  }
  // Points into the state held by the bloc, so it is used within this call and just the id is
  // handed out.
  const auto* signedIn = std::get_if<AuthenticationAuthenticated>(&m_context.providers.read<AuthBloc>().state());
  if (!signedIn || !signedIn->authData.user) {
    return std::nullopt;
  }
  return signedIn->authData.user->id;
}

QCoro::Task<> BranchSettingsScreen::loadSettings() {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> branchId = selectedBranchId();
  const std::optional<qint64> userId = signedInUserId();
  // The choice is stored per user and branch. If either is missing, the page is still shown, with
  // the switch at the value it already had.
  if (branchId && userId) {
    const bool enabled = co_await BranchSettingsService::instance().getNotificationsEnabled(*userId, *branchId);
    // The screen may have been closed during the wait; no member may be touched before this test.
    if (!guard) {
      co_return;
    }
    m_switchValue = enabled;
    // The app bar's bell needs the branch's notifications once.
    if (m_context.providers.contains<NotificationBloc>()) {
      NotificationBloc& notifications = m_context.providers.read<NotificationBloc>();
      // Fetches just from the initial state, so notifications that are loading or loaded are not
      // asked for again.
      if (std::holds_alternative<NotificationInitial>(notifications.state())) {
        notifications.add(FetchNotifications{*branchId});
      }
    }
  }
  m_loading = false;
  // Follows the new m_switchValue, because the switch takes its position when it is made; the
  // content is revealed after that.
  rebuildSections();
  m_page->showContent();
}

void BranchSettingsScreen::rebuildSections() {
  // The sections follow the role and the flags; the focus stays on the switch when it had it.
  const bool switchHadFocus = m_switch && m_switch->hasFocus();
  // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
  // The stretch at the end has no widget, hence the test.
  while (QLayoutItem* item = m_sectionColumn->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->deleteLater();
      // Deletion happens later, in the event loop. Until then the old widgets are still children
      // of m_sections, and being hidden is how sectionTitles and tile tell them from the new ones.
      widget->hide();
    }
    delete item;
  }
  m_sectionColumn->addWidget(settingsHeading(kNotificationsSection, m_sections));
  auto* toggle =
      new SwitchRow(QStringLiteral("Push Notifications"),
                    QStringLiteral("Receive alerts for new orders and updates on this branch."), m_switchValue);
  toggle->setObjectName(QStringLiteral("notifications_switch"));
  // Connected after the switch has its value, so building it does not store anything.
  connect(toggle, &QAbstractButton::toggled, this,
          [this](bool value) { detach(toggleNotifications(value), QStringLiteral("BranchSettingsScreen.toggle")); });
  m_switch = toggle;
  m_sectionColumn->addWidget(settingsCard({toggle}, m_sections));

  // Both are needed: an owner with the feature off sees no billing section, nor does another role
  // with it on.
  if (ownerInBranch(m_context) && AppConfig::enableBillingFeature()) {
    QList<QWidget*> tiles;
    auto* profile =
        new SettingsTile(QStringLiteral("Billing Profile"),
                         QStringLiteral("Set up branch PAN/VAT details, bill type, and billing contact information."));
    connect(profile, &QAbstractButton::clicked, this, &BranchSettingsScreen::openBillingProfileSetup);
    tiles << profile;
    auto* devices =
        new SettingsTile(QStringLiteral("POS Devices"),
                         QStringLiteral("Register, activate, and review branch billing devices before issuing bills."));
    connect(devices, &QAbstractButton::clicked, this,
            [this] { detach(openDevicesScreen(), QStringLiteral("BranchSettingsScreen.devices")); });
    tiles << devices;
    // The tile is offered only when there is an address to open.
    if (!AppConfig::billingManualUrl().isEmpty()) {
      auto* manual = new SettingsTile(QStringLiteral("Billing Manual"),
                                      QStringLiteral("View the billing setup guide and documentation."));
      connect(manual, &QAbstractButton::clicked, this, &BranchSettingsScreen::openBillingManual);
      tiles << manual;
    }
    m_sectionColumn->addWidget(settingsHeading(kBillingSection, m_sections));
    m_sectionColumn->addWidget(settingsCard(tiles, m_sections));
  }
  // Depends on the flag alone; the role plays no part here.
  if (AppConfig::enablePrinting()) {
    auto* printers = new SettingsTile(QStringLiteral("Manage Printers"),
                                      QStringLiteral("Add, rename, or delete connected thermal printers."));
    connect(printers, &QAbstractButton::clicked, this, [this] { m_context.router.push(QStringLiteral("/printers")); });
    m_sectionColumn->addWidget(settingsHeading(kHardwareSection, m_sections));
    m_sectionColumn->addWidget(settingsCard({printers}, m_sections));
  }
  m_sectionColumn->addStretch(1);
  if (switchHadFocus) {
    // m_switch is the new switch by now; the one that held the focus is hidden and awaiting
    // deletion, and without this keyboard users would lose their place.
    m_switch->setFocus(Qt::OtherFocusReason);
  }
}

QStringList BranchSettingsScreen::sectionTitles() const {
  QStringList titles;
  for (QLabel* label : m_sections->findChildren<QLabel*>(QStringLiteral("settings_section"))) {
    if (!label->isHidden()) {
      titles << label->text();
    }
  }
  return titles;
}

SettingsTile* BranchSettingsScreen::tile(const QString& title) const {
  // Can return null even for a valid title, when the role or a flag keeps its section away.
  for (SettingsTile* found : m_sections->findChildren<SettingsTile*>(QStringLiteral("tile:") + title)) {
    if (!found->isHidden()) {
      return found;
    }
  }
  return nullptr;
}

QCoro::Task<> BranchSettingsScreen::toggleNotifications(bool value) {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> branchId = selectedBranchId();
  const std::optional<qint64> userId = signedInUserId();
  if (!branchId || !userId) {
    // Nothing to store it for: the switch keeps its position.
    if (m_switch) {
      // With signals on, setChecked would emit `toggled` and start this method again for a change
      // the user did not make.
      const QSignalBlocker quiet(m_switch.data());
      m_switch->setChecked(m_switchValue);
    }
    co_return;
  }
  const bool former = m_switchValue;
  // Set before the save ends, so a rebuild in the meantime draws the position the user chose. If
  // turning it from on to off fails, `former` is true and the switch goes back to on.
  m_switchValue = value;
  bool failed = false;
  try {
    co_await BranchSettingsService::instance().setNotificationsEnabled(*userId, *branchId, value);
  } catch (const std::exception&) {
    failed = true;
  }
  // After a success there is nothing left to do; after a failure the guard has to hold before the
  // members below are used.
  if (!failed || !guard) {
    co_return;
  }
  m_switchValue = former;
  if (m_switch) {
    // Unblocked, putting the switch back would trigger a second save, of the old value.
    const QSignalBlocker quiet(m_switch.data());
    m_switch->setChecked(former);
  }
  CustomSnackbar::show(&m_context.snackbarHost, kSaveFailed, SnackbarType::error);
}

void BranchSettingsScreen::openBillingProfileSetup() {
  const std::optional<qint64> branchId = selectedBranchId();
  // Tested at the time of use, since the tile is shown whether or not a branch is selected.
  if (!branchId) {
    CustomSnackbar::show(&m_context.snackbarHost, kBranchRequired, SnackbarType::error);
    return;
  }
  m_context.router.push(QStringLiteral("/setup-branch-billing-profile"), static_cast<int>(*branchId));
}

QCoro::Task<> BranchSettingsScreen::openDevicesScreen() {
  const AwaitGuard guard = m_awaits.guard();
  // A local of the coroutine, so it lasts through the lookup and any dialog awaited below. A click
  // that is refused an attempt ends here.
  const SubmissionGate::Attempt attempt = m_devicesGate->attempt();
  if (!attempt) {
    co_return;
  }
  const std::optional<qint64> branchId = selectedBranchId();
  if (!branchId) {
    CustomSnackbar::show(&m_context.snackbarHost, kBranchRequired, SnackbarType::error);
    co_return;
  }
  // Copied into the coroutine, so that the callable outlives the screen if that closes during the
  // wait.
  const ProfileLookup lookup = m_profileLookup;
  // Kept for later because C++ does not allow co_await inside a catch block, and the dialog below
  // is awaited.
  std::exception_ptr failure;
  bool hasProfile = false;
  try {
    if (!lookup) {
      // Sends a missing lookup down the same path as one that failed.
      throw std::runtime_error("no billing profile lookup");
    }
    const std::optional<BranchBillingProfileModel> profile = co_await lookup(*branchId);
    hasProfile = profile.has_value();
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // Visibility matters as well: a user who has moved on to another page should not get a dialog or
  // a new page from this one.
  if (!guard || !isVisible()) {
    co_return;
  }
  if (failure) {
    // A network failure says nothing about the profile, so the user is not told to set one up.
    // Other failures are handled like a missing profile, with firmer words.
    if (classifyError(failure).kind == ErrorKind::Network) {
      CustomSnackbar::show(&m_context.snackbarHost, QStringLiteral("Network error. Please check your connection."),
                           SnackbarType::error);
      co_return;
    }
    co_await showBillingProfileDialog(
        QStringLiteral("You must set up your branch billing profile before adding or managing POS devices."));
    co_return;
  }
  if (!hasProfile) {
    co_await showBillingProfileDialog(
        QStringLiteral("Please set up the branch billing profile first before managing POS devices."));
    co_return;
  }
  m_context.router.push(QStringLiteral("/devices"), static_cast<int>(*branchId));
}

QCoro::Task<> BranchSettingsScreen::showBillingProfileDialog(QString message) {
  const AwaitGuard guard = m_awaits.guard();
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Billing Profile Required");
  options.message = message;
  options.icon = AppIcon::Info;
  options.confirmText = QStringLiteral("Set Up Now");
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // The answer can be empty as well as false; comparing with true lets just the confirm button
  // through. The setup then reads the selected branch afresh, not the one from before the dialog.
  if (guard && answer == true) {
    openBillingProfileSetup();
  }
}

void BranchSettingsScreen::openBillingManual() {
  detach(UrlLauncher::open(m_context.providers, AppConfig::billingManualUrl(), UrlLauncher::Check::CanLaunch,
                           QStringLiteral("the billing manual")),
         QStringLiteral("BranchSettingsScreen.manual"));
}

}  // namespace velto
