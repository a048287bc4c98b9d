/*
 * Shows the signed-in user's profile and turns what the user does into events for the blocs.
 * render() maps the profile bloc's state onto the page as loading, failure, content or blank, and
 * renderContent() rebuilds the controls when the user or the log-out label has changed. The edit
 * panels and photo actions don't alter the content themselves: they add an event, and the state
 * that follows redraws it. As that can hide or replace the focused control, the focus is carried
 * across by object name. Coroutines check that the screen still exists before they use it again
 * after a wait.
 */
#include "screens/profile/profile_screen.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "core/services/file_selector.h"
#include "core/services/pos_mode_service.h"
#include "core/services/url_launcher.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/brand.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/network_avatar.h"
#include "widgets/pos_ui.h"
#include "widgets/primary_button.h"
#include "widgets/reactive_form.h"
#include "widgets/reactive_input_field.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/silent_loading_bar.h"
#include "widgets/submission_gate.h"
#include "widgets/text_action_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace velto {

namespace {

// A fixed run of bullets, so the tile tells nothing about the length of the real password.
const QString kBullets = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");

// The public website's address (a build setting), as the brand's privacy-policy page names it.
QString websiteBase() {
  QString page = Brand::privacyPolicyUrl();
  // Cuts off the last 15 characters, the length of "/privacy-policy", without comparing them, so
  // the page's address has to end in exactly that path. The rest has no slash at its end, which is
  // why callers append paths that begin with one.
  page.chop(QStringLiteral("/privacy-policy").size());
  return page;
}

// One row of the profile: icon, small grey label over the bold value, an arrow (or a lock).
class ProfileTile : public TapArea {
 public:
  ProfileTile(AppIcon icon, const QString& label, const QString& value, bool locked, QWidget* parent)
      : TapArea(parent) {
    // The name is built from the label. tile() and the code that restores the focus look tiles up
    // by it, so two tiles must not share a label.
    setObjectName(QStringLiteral("profile_tile:") + label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(14);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(AppIcons::pixmap(icon, 22, AppTheme::primary));
    row->addWidget(iconLabel);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(kit::text(label, AppTheme::font(12), AppTheme::mutedText, this));
    QLabel* valueLabel = kit::text(value, AppTheme::font(15, QFont::DemiBold), AppTheme::onSurface, this);
    valueLabel->setObjectName(QStringLiteral("tile_value"));
    texts->addWidget(valueLabel);
    row->addLayout(texts, 1);
    auto* trailing = new QLabel(this);
    trailing->setText(locked ? QStringLiteral("Locked") : QString());
    trailing->setFont(AppTheme::font(11));
    AppTheme::setTextColor(trailing, AppTheme::mutedText);
    // A QLabel holds either text or a pixmap: in an unlocked row the arrow replaces the empty
    // text, and in a locked row the word stays.
    if (!locked) {
      trailing->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 18, AppTheme::mutedText));
    }
    row->addWidget(trailing);
    setAccessibleName(label + QStringLiteral(": ") + value);
    // A locked row is still a button by type. It leaves the tab order, loses the hand cursor and
    // is announced as plain text, so that nobody expects it to react.
    if (locked) {
      setFocusPolicy(Qt::NoFocus);
      setCursor(Qt::ArrowCursor);
      a11y::describe(this, QAccessible::StaticText);
    }
  }
};

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  AppTheme::setRole(line, QStringLiteral("divider"));
  return line;
}

QLabel* section(const QString& title, QWidget* parent) {
  QLabel* label = kit::text(title, AppTheme::font(12, QFont::Bold), AppTheme::mutedText, parent);
  label->setContentsMargins(8, 16, 0, 4);
  return label;
}

QPushButton* redButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(48);
  button->setFont(AppTheme::font(15, QFont::DemiBold));
  AppTheme::setRole(button, QStringLiteral("dangerAction"));
  return button;
}

// A modal panel with a title and a round close button above the given fields and "Save Changes".
QWidget* editPanel(const QString& title, const QList<QWidget*>& fields, std::function<void()> onSave) {
  // Created without a parent; the caller has to put it into a sheet. The fields handed in become
  // its children below and are deleted together with it.
  auto* panel = new QWidget();
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(12);
  auto* head = new QHBoxLayout();
  head->addWidget(kit::text(title, AppTheme::font(18, QFont::Bold), AppTheme::onSurface, panel), 1);
  auto* close = new QToolButton(panel);
  close->setObjectName(QStringLiteral("edit_close"));
  close->setIcon(AppIcons::icon(AppIcon::Close, AppTheme::onSurface));
  close->setAutoRaise(true);
  close->setFocusPolicy(Qt::StrongFocus);
  close->setAccessibleName(QStringLiteral("Close"));
  QObject::connect(close, &QToolButton::clicked, panel, [panel] {
    if (ModalSheet* sheet = ModalSheet::of(panel)) {
      sheet->pop();
    }
  });
  head->addWidget(close);
  column->addLayout(head);
  for (QWidget* field : fields) {
    field->setParent(panel);
    column->addWidget(field);
  }
  PrimaryButton::Options options;
  options.onPressed = std::move(onSave);
  auto* save = new PrimaryButton(QStringLiteral("Save Changes"), options, panel);
  save->setObjectName(QStringLiteral("edit_save"));
  column->addSpacing(8);
  column->addWidget(save);
  return panel;
}

}  // namespace

ProfileScreen::ProfileScreen(AppContext& context, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_context(context), m_close(std::move(close)) {
  setObjectName(QStringLiteral("ProfileScreen"));
  pos_ui::paintWhite(this);
  Providers& providers = m_context.providers;
  m_profile = &providers.read<ProfileBloc>();
  m_auth = &providers.read<AuthBloc>();
  m_session = &providers.read<PosSessionBloc>();
  m_posMode = &providers.read<PosModeService>();

  auto* layout = kit::flushColumn(this);
  QToolButton* back = kit::chevronBack(QStringLiteral("profile_close"));
  back->setAccessibleName(QStringLiteral("Close"));
  kit::TitleBarLook look = kit::pageBarLook(QString(), 56, QMargins(12, 0, 12, 0), 18);
  look.centredTitle = true;
  layout->addWidget(kit::titleBar(
                        kTitle, look, back,
                        [this] {
                          if (m_close) {
                            m_close();
                          }
                        },
                        this)
                        .widget);
  m_loadingBar = new SilentLoadingBar(false, AppTheme::primary, this);
  layout->addWidget(m_loadingBar);

  m_page = new ListPage(QStringLiteral("profile"), this);
  // A retry sends the same event as the first showing does, so the answer takes the usual way
  // through onProfileState().
  connect(m_page, &ListPage::retryRequested, this, [this] {
    if (m_profile) {
      m_profile->add(FetchProfile{});
    }
  });
  layout->addWidget(m_page, 1);
  auto* scroll = framelessScrollArea();
  m_content = new QWidget(scroll);
  m_content->setObjectName(QStringLiteral("profile_content"));
  pos_ui::paintWhite(m_content);
  m_contentColumn = new QVBoxLayout(m_content);
  m_contentColumn->setContentsMargins(24, 16, 24, 24);
  m_contentColumn->setSpacing(4);
  scroll->setWidget(m_content);
  m_page->setContent(scroll);

  connect(m_profile, &BlocBase::stateChanged, this, &ProfileScreen::onProfileState);
  // The mode decides the wording of the log-out button, so a switch has to go through render() as
  // well.
  connect(m_posMode, &PosModeService::isPosModeChanged, this, &ProfileScreen::render);
  connect(m_auth, &BlocBase::stateChanged, this, &ProfileScreen::refreshLogOutDialog);
  connect(m_session, &BlocBase::stateChanged, this, &ProfileScreen::refreshLogOutDialog);
  // The bloc may already hold a profile that no signal will announce, so the first drawing is
  // started by hand. The loading bar, the page and the content column must exist by now.
  render();
}

void ProfileScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing fetches; hiding the screen and showing it again keeps what it has.
  if (m_fetched) {
    return;
  }
  m_fetched = true;
  const AwaitGuard guard = m_awaits.guard();
  // Put off until control returns to the event loop. The screen may have been hidden or destroyed
  // by then, so everything is checked again inside.
  QTimer::singleShot(0, this, [this, guard] {
    if (guard && isVisible() && m_profile) {
      m_profile->add(FetchProfile{});
    }
  });
}

// Without a mode service the ordinary wording is used. renderContent() compares this text too, so
// a change of mode rebuilds the content even when the user is the same.
QString ProfileScreen::logOutText() const { return m_posMode && m_posMode->isPosMode() ? kPosLogOut : kLogOut; }

QWidget* ProfileScreen::tile(const QString& label) const {
  return shownControl(QStringLiteral("profile_tile:") + label);
}

QWidget* ProfileScreen::shownControl(const QString& name) const {
  // The content built before is hidden and deleted only later: the control of that name under no
  // hidden part is the current one (one just built may not be shown yet).
  const auto takenAway = [this](const QWidget* control) {
    // Climbs from the control up to the content, which is not tested itself. isHidden() alone
    // would not do, as it is also true for a widget that was just built and not shown yet; the
    // attribute is set only once show or hide was called on it explicitly, as the clearing loop in
    // renderContent() does.
    for (const QWidget* at = control; at && at != m_content; at = at->parentWidget()) {
      if (at->isHidden() && at->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        return true;
      }
    }
    return false;
  };
  for (QWidget* control : m_content->findChildren<QWidget*>(name)) {
    if (!takenAway(control)) {
      return control;
    }
  }
  return nullptr;
}

void ProfileScreen::onProfileState() {
  if (!m_profile) {
    return;
  }
  // Copied, so that the pointers taken into it below stay valid even if the bloc moves on while a
  // message is being shown.
  const ProfileState state = m_profile->state();
  if (const auto* success = std::get_if<ProfileUpdateSuccess>(&state); success && isVisible()) {
    CustomSnackbar::show(&m_context.snackbarHost, success->message, SnackbarType::success);
  } else if (const auto* error = std::get_if<ProfileError>(&state); error && isVisible()) {
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  }
  // Runs for a hidden screen too, so that it is up to date when it appears again; only the
  // messages above depend on its being visible.
  render();
}

void ProfileScreen::render() {
  // A missing bloc is drawn like the initial state, which ends in the blank page.
  const ProfileState state = m_profile ? m_profile->state() : ProfileState{ProfileInitial{}};
  const auto* loaded = std::get_if<ProfileLoaded>(&state);
  // The thin bar stands for a refresh behind content that is already there; a first load has the
  // page's own loading view instead.
  m_loadingBar->setLoading(loaded && loaded->isRefreshing);
  // Has to come before the page switches away from the content, because hiding the focused control
  // makes Qt move the focus on.
  if (!loaded) {
    keepKeyboardPlace();
  }
  if (std::holds_alternative<ProfileLoading>(state)) {
    m_page->showLoading();
  } else if (const auto* error = std::get_if<ProfileError>(&state)) {
    m_page->showFailure(error->message);
  } else if (loaded) {
    // The order counts: the controls are built, then shown, and only then is the keyboard given to
    // one of them, which is looked up among the new ones.
    renderContent();
    m_page->showContent();
    giveKeyboardBack();
  } else if (std::holds_alternative<ProfileUpdateSuccess>(state)) {
    // followed at once by the loaded profile
  } else {
    m_page->showBlank();
  }
}

void ProfileScreen::keepKeyboardPlace() {
  // The content hides while a change is saved or its failure shows, and Qt moves the keyboard on to
  // the header's Close. The control that had it, or that opened the sheet that has it, is noted: the
  // sheet closes while the content is hidden and finds no opener to give it back to. A question asked
  // over the sheet was opened from the sheet; an opener built again meanwhile is known by its name.
  // The walk ends at the content: the profile is itself a sheet, opened from the app bar.
  QWidget* focus = QApplication::focusWidget();
  // The parent and the name are kept beside the control itself, since a sheet can still report
  // both when its opener no longer exists.
  QWidget* place = focus ? focus->parentWidget() : nullptr;
  QString name = focus ? focus->objectName() : QString();
  // Each turn goes from a sheet to whatever opened it, so a question asked over an edit sheet
  // takes two. A null opener also ends the walk, with its parent and name already taken over, and
  // the limit of 8 keeps a long chain from running on.
  for (int depth = 0; focus && !m_content->isAncestorOf(focus) && depth < 8; ++depth) {
    const ModalSheet* sheet = ModalSheet::of(focus);
    if (!sheet) {
      break;
    }
    focus = sheet->opener();
    place = sheet->openerParent();
    name = sheet->openerName();
  }
  // A control without a name could not be found again, and one outside the content is not this
  // screen's to restore. In both cases an earlier note stays as it was, so several states in a row
  // without content do not lose it.
  if (place && (place == m_content || m_content->isAncestorOf(place)) && !name.isEmpty()) {
    m_keyboardPlace = name;
  }
}

void ProfileScreen::giveKeyboardBack() {
  // Reads the note and clears it in one step. It is spent even if the focus is then left alone, so
  // an old place cannot pull the keyboard back at some later redraw.
  const QString place = std::exchange(m_keyboardPlace, QString());
  QWidget* focus = QApplication::focusWidget();
  // A control of the content, or a sheet opened over the profile and still open (it gives the
  // keyboard back itself), keeps it; the profile's own sheet (its Close) and a sheet already closed do
  // not.
  const ModalSheet* over = focus ? ModalSheet::of(focus) : nullptr;
  const bool overOpen = over && over != ModalSheet::of(this) && over->isVisible();
  if (place.isEmpty() || (focus && (m_content->isAncestorOf(focus) || overOpen))) {
    return;
  }
  // If the control was not built again, or is disabled, the focus stays where Qt has put it.
  if (QWidget* control = shownControl(place); control && control->isEnabled()) {
    control->setFocus(Qt::OtherFocusReason);
  }
}

void ProfileScreen::renderContent() {
  const auto* loaded = std::get_if<ProfileLoaded>(&m_profile->state());
  if (!loaded) {
    return;
  }
  // A copy, so that building the controls does not depend on the bloc's state staying as it is.
  const UserModel user = loaded->user;
  // Every answer to the profile's read lands here; one that changes nothing keeps the controls, so
  // that the keyboard, and a sheet opened from one of them, keep their place.
  std::pair<UserModel, QString> from{user, logOutText()};
  // The pair covers everything the controls below are built from. Whatever is drawn here from
  // another source in future has to join it, or a change in that source would not show.
  if (m_renderedFrom == from) {
    return;
  }
  m_renderedFrom = std::move(from);
  // This covers a rebuild while the content stays on show, for example after a refresh brings a
  // new name; m_keyboardPlace serves the case where the content was hidden in between. The name is
  // noted because the control itself is about to be replaced.
  QString focused;
  if (QWidget* focus = QApplication::focusWidget(); focus && m_content->isAncestorOf(focus)) {
    focused = focus->objectName();
  }
  // takeAt() hands over the layout item, which must be deleted here, but leaves its widget alive.
  // The widget is hidden at once, which also marks it as old for shownControl(), and deleted only
  // later, because this may run inside a signal handler of that very widget.
  while (QLayoutItem* item = m_contentColumn->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  QWidget* body = m_content;

  // 1. Photo and its actions.
  auto* photo = new NetworkAvatar(112, AppIcon::Person, body);
  photo->setObjectName(QStringLiteral("profile_photo"));
  if (user.imageUrl && !user.imageUrl->isEmpty()) {
    photo->setUrl(*user.imageUrl);
    photo->setAccessibleName(QStringLiteral("Profile photo"));
  }
  m_contentColumn->addWidget(photo, 0, Qt::AlignHCenter);
  // The buttons sit in a widget of their own because the loop above clears only widgets placed
  // directly in the column. Buttons in a nested layout would lose their layout and stay behind on
  // the content.
  auto* actions = new QWidget(body);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->addStretch(1);
  // An unset address and an empty one both mean that there is no photo; the avatar above and the
  // wording of the upload button below follow the same test.
  if (user.imageUrl && !user.imageUrl->isEmpty()) {
    QPushButton* remove = kit::textActionButton(QStringLiteral("Remove"), QStringLiteral("profile_remove_photo"), true,
                                                actions, AppTheme::font(14, QFont::DemiBold));
    connect(remove, &QPushButton::clicked, this,
            [this] { detach(confirmRemovePhoto(), QStringLiteral("ProfileScreen.removePhoto")); });
    actionRow->addWidget(remove);
    auto* separator = new QFrame(actions);
    separator->setFixedSize(1, 16);
    AppTheme::setRole(separator, QStringLiteral("divider"));
    actionRow->addWidget(separator);
  }
  QPushButton* upload = kit::textActionButton(
      user.imageUrl && !user.imageUrl->isEmpty() ? QStringLiteral("Update Photo") : QStringLiteral("Upload Photo"),
      QStringLiteral("profile_upload_photo"), false, actions, AppTheme::font(14, QFont::DemiBold));
  connect(upload, &QPushButton::clicked, this,
          [this] { detach(pickPhoto(), QStringLiteral("ProfileScreen.pickPhoto")); });
  actionRow->addWidget(upload);
  actionRow->addStretch(1);
  m_contentColumn->addWidget(actions);

  // 2–4. The sections.
  m_contentColumn->addWidget(section(QStringLiteral("PERSONAL INFORMATION"), body));
  auto* name = new ProfileTile(AppIcon::Person, QStringLiteral("Full Name"),
                               user.firstName + QStringLiteral(" ") + user.lastName, false, body);
  connect(name, &QAbstractButton::clicked, this, &ProfileScreen::openEditName);
  m_contentColumn->addWidget(name);
  m_contentColumn->addWidget(divider(body));
  m_contentColumn->addWidget(
      new ProfileTile(AppIcon::Members, QStringLiteral("Email Address"), user.email, true, body));
  m_contentColumn->addWidget(section(QStringLiteral("SECURITY"), body));
  auto* password = new ProfileTile(AppIcon::BranchSettings, QStringLiteral("Password"), kBullets, false, body);
  connect(password, &QAbstractButton::clicked, this, &ProfileScreen::openChangePassword);
  m_contentColumn->addWidget(password);
  m_contentColumn->addWidget(divider(body));
  m_contentColumn->addWidget(section(QStringLiteral("LEGAL"), body));
  auto* privacy = new ProfileTile(AppIcon::ActivityLog, QStringLiteral("Privacy Policy"),
                                  QStringLiteral("View our privacy policy"), false, body);
  connect(privacy, &QAbstractButton::clicked, this, [this] {
    detach(openLink(websiteBase() + QStringLiteral("/privacy-policy")), QStringLiteral("ProfileScreen.openLink"));
  });
  m_contentColumn->addWidget(privacy);
  m_contentColumn->addWidget(divider(body));
  m_contentColumn->addSpacing(20);

  // 5. Log-out; 6. account deletion.
  QPushButton* logOut = redButton(logOutText(), body);
  logOut->setObjectName(QStringLiteral("profile_log_out"));
  connect(logOut, &QPushButton::clicked, this, &ProfileScreen::openLogOutDialog);
  m_logOut = logOut;
  m_contentColumn->addWidget(logOut);
  m_contentColumn->addSpacing(8);
  QPushButton* deletion = redButton(QStringLiteral("Delete my account"), body);
  deletion->setObjectName(QStringLiteral("profile_delete_account"));
  // No event is sent from here: the button opens the website's page on the subject.
  connect(deletion, &QPushButton::clicked, this, [this] {
    detach(openLink(websiteBase() + QStringLiteral("/faq#delete-account")), QStringLiteral("ProfileScreen.openLink"));
  });
  m_contentColumn->addWidget(deletion);
  m_contentColumn->addStretch(1);
  // Needs the whole tree in place, so it follows the last control that is added.
  a11y::orderTabsAsTree(m_content);
  if (!focused.isEmpty()) {
    // The old control of the same name may still exist at this point; shownControl() passes it
    // over because it was hidden above.
    QWidget* again = shownControl(focused);
    // Remove goes with the photo it removed: the photo's other action takes its place.
    if (!again && focused == QLatin1String("profile_remove_photo")) {
      again = upload;
    }
    if (again) {
      again->setFocus(Qt::TabFocusReason);
    }
  }
}

void ProfileScreen::openLogOutDialog() {
  // A dialog closed a moment ago is deleted only later: it no longer keeps a new one from opening.
  if (m_logOutDialog && m_logOutDialog->isVisible()) {
    return;
  }
  // Fixed when the dialog opens. The mode could change while the question stands, and both the
  // confirmation and refreshLogOutDialog() have to keep to the kind of log-out that was asked
  // about.
  m_logOutIsPos = m_posMode && m_posMode->isPosMode();
  AppConfirmDialog::Options options;
  options.title = m_logOutIsPos ? kPosLogOut : kLogOut;
  options.message = m_logOutIsPos ? QStringLiteral("Are you sure you want to log out of your POS session?")
                                  : QStringLiteral("Are you sure you want to log out of your account?");
  options.confirmText = kLogOut;
  options.confirmColor = AppTheme::error;
  const AwaitGuard guard = m_awaits.guard();
  // Confirming sends the event and no more. Closing the sheet is left to refreshLogOutDialog(),
  // which waits for the bloc to report that the user is signed out.
  options.onConfirm = [this, guard] {
    if (!guard) {
      return;
    }
    if (m_logOutIsPos) {
      if (m_session) {
        m_session->add(LogoutStaff{});
      }
    } else if (m_auth) {
      m_auth->add(UserLoggedOut{});
    }
  };
  auto* dialog = new AppConfirmDialog(options);
  dialog->setObjectName(QStringLiteral("LogOutDialog"));
  ModalSheet::Options sheetOptions;
  sheetOptions.maxWidth = AppConfirmDialog::kMaxWidth;
  sheetOptions.shape = ModalShape::rounded(AppTheme::dialogRadius);
  sheetOptions.barrierDismissible = false;
  ResponsiveModalUtil::open(this, dialog, sheetOptions, /*useRootNavigator=*/true);
  m_logOutDialog = dialog;
  // Brings the dialog in line with the state the bloc already has. It must follow open(), because
  // the sheet that gets the key filter is looked up from the dialog.
  refreshLogOutDialog();
}

void ProfileScreen::refreshLogOutDialog() {
  // Both blocs call this at each change of state, mostly with no log-out in progress; without a
  // dialog there is nothing to update.
  if (!m_logOutDialog) {
    return;
  }
  // Once signed out, the dialog closes and so does the screen: it showed the person who left.
  const auto closeDialog = [this] {
    if (ModalSheet* sheet = ModalSheet::of(m_logOutDialog)) {
      sheet->pop(true);
    }
    // Cleared before the screen is asked to close, so that a further change of state arriving
    // meanwhile finds no dialog and does not close things twice.
    m_logOutDialog = nullptr;
    if (m_close && isVisible()) {
      m_close();
    }
  };
  // A POS log-out follows the session bloc alone: it is loading while the session is exiting and
  // done once a staff login is required. The return keeps the auth bloc's state out of it.
  if (m_logOutIsPos) {
    const PosSessionState state = m_session ? m_session->state() : PosSessionState{};
    m_logOutDialog->setLoading(std::holds_alternative<PosSessionExiting>(state));
    if (std::holds_alternative<StaffLoginRequired>(state)) {
      closeDialog();
    }
    return;
  }
  const AuthState state = m_auth ? m_auth->state() : AuthState{};
  m_logOutDialog->setLoading(std::holds_alternative<AuthenticationLoading>(state));
  if (ModalSheet* sheet = ModalSheet::of(m_logOutDialog)) {
    // While the sign-out runs the dialog cannot be dismissed by the back action either.
    sheet->setProperty("veltoNoEscape", std::holds_alternative<AuthenticationLoading>(state));
    // This runs again at each change while the dialog is open. Taking the filter off first leaves
    // the sheet with a single registration, and the one installed last is the first to see a key.
    sheet->removeEventFilter(this);
    sheet->installEventFilter(this);
  }
  if (std::holds_alternative<AuthenticationUnauthenticated>(state)) {
    closeDialog();
  } else if (const auto* error = std::get_if<AuthenticationError>(&state)) {
    // The dialog stays open after a failure, no longer loading, so the user can try again or leave
    // it.
    CustomSnackbar::show(&m_context.snackbarHost, error->message, SnackbarType::error);
  }
}

bool ProfileScreen::eventFilter(QObject* watched, QEvent* event) {
  // The filter stays installed and asks the property at each key press, so Escape is blocked only
  // while the sign-out runs. Returning true stops the key from reaching the sheet; an object
  // without the property reads as false.
  if (event->type() == QEvent::KeyPress && watched->property("veltoNoEscape").toBool() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void ProfileScreen::openEditName() {
  // The fields start with the names of the loaded profile, so without one there is nothing to edit
  // and no panel opens.
  const auto* loaded = m_profile ? std::get_if<ProfileLoaded>(&m_profile->state()) : nullptr;
  if (!loaded) {
    return;
  }
  auto* form = new FormGroup();
  form->addControl(QStringLiteral("firstName"), loaded->user.firstName, {Validators::required()});
  form->addControl(QStringLiteral("lastName"), loaded->user.lastName, {Validators::required()});
  ReactiveInputField::Options first;
  first.label = QStringLiteral("First Name");
  first.hint = QStringLiteral("Enter your first name");
  first.formControlName = QStringLiteral("firstName");
  first.form = form;
  // Starts as a copy, so the form is carried over; the label, the hint and the control name have
  // to be replaced, or both fields would edit the first name.
  ReactiveInputField::Options last = first;
  last.label = QStringLiteral("Last Name");
  last.hint = QStringLiteral("Enter your last name");
  last.formControlName = QStringLiteral("lastName");
  auto* firstField = new ReactiveInputField(first);
  auto* lastField = new ReactiveInputField(last);
  const AwaitGuard guard = m_awaits.guard();
  QWidget* panel = nullptr;
  panel = editPanel(QStringLiteral("Edit Name"), {firstField, lastField}, [this, guard, form, firstField] {
    if (!guard) {
      return;
    }
    if (!form->valid()) {
      form->markAllAsTouched();
      // The field's parent is the panel by now, since editPanel() has taken the fields over; the
      // search therefore covers both of them.
      kit::focusFirstError(firstField->parentWidget());
      return;
    }
    // One change at a time: a second press while one is on its way is dropped.
    SubmissionGate::Attempt attempt = m_editGate->attempt();
    if (!attempt) {
      return;
    }
    // Read before the wait below, so that what is typed during the connectivity check does not
    // change what gets sent.
    const QString firstName = form->control(QStringLiteral("firstName"))->value();
    const QString lastName = form->control(QStringLiteral("lastName"))->value();
    QPointer<QWidget> field(firstField);
    ConnectivityService* connectivity = readIfProvided<ConnectivityService>(m_context.providers);
    QPointer<QWidget> host(&m_context.snackbarHost);
    // The lambda captures nothing on purpose. It is a temporary, and its captures would be gone
    // when the coroutine resumes, whereas parameters are kept in the coroutine's own frame. The
    // attempt moves in as well and is held until the coroutine ends, so the gate also covers the
    // connectivity check.
    detach(
        [](QPointer<ProfileScreen> screen, QPointer<QWidget> panelField, ConnectivityService* service,
           QPointer<QWidget> snackbarHost, QString firstValue, QString lastValue,
           [[maybe_unused]] SubmissionGate::Attempt sending) -> QCoro::Task<> {
          const ConnectivityGuard::ShowError showError = [snackbarHost](const QString& message) {
            if (snackbarHost) {
              CustomSnackbar::show(snackbarHost, message, SnackbarType::error);
            }
          };
          const bool online =
              co_await ConnectivityGuard::check(service, QPointer<QObject>(panelField.data()), showError);
          // Screen and panel can each disappear during the check. If the user has closed the panel
          // meanwhile, the change is dropped.
          if (!online || !screen || !panelField) {
            co_return;
          }
          if (screen->m_profile) {
            screen->m_profile->add(UpdateProfile{firstValue, lastValue, std::nullopt, std::nullopt});
          }
          // Closes as soon as the event is handed over, without waiting for the outcome;
          // onProfileState() shows the message for success or failure.
          if (ModalSheet* sheet = ModalSheet::of(panelField)) {
            sheet->pop(true);
          }
        }(QPointer<ProfileScreen>(this), field, connectivity, host, firstName, lastName, std::move(attempt)),
        QStringLiteral("ProfileScreen.editName"));
  });
  panel->setObjectName(QStringLiteral("EditNamePanel"));
  // The panel owns the form from here on. The fields and the save handler hold it by plain
  // pointer, so it must live as long as they do.
  form->setParent(panel);
  ModalSheet::Options options;
  options.maxWidth = 480;
  ResponsiveModalUtil::open(this, panel, options);
  firstField->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void ProfileScreen::openChangePassword() {
  auto* form = new FormGroup();
  form->addControl(QStringLiteral("oldPassword"), QString(), {Validators::required()});
  FormControl* newPassword =
      form->addControl(QStringLiteral("newPassword"), QString(), {Validators::required(), Validators::minLength(8)});
  QPointer<FormControl> newGuard(newPassword);
  // Compares with the new password as it is at the moment of the check, so that control has to be
  // added first. With "abcd1234" as the new password, "abcd123" gives the mustMatch error and
  // "abcd1234" gives none. If the other control is gone, the check passes.
  FormValidator mustMatch = [newGuard](const QString& value) -> std::optional<std::pair<QString, QVariant>> {
    if (newGuard && value != newGuard->value()) {
      return std::make_pair(QStringLiteral("mustMatch"), QVariant(true));
    }
    return std::nullopt;
  };
  FormControl* confirm =
      form->addControl(QStringLiteral("confirmPassword"), QString(), {Validators::required(), mustMatch});
  // Runs when either field changes. Editing the new password leaves the confirmation's own value
  // as it was, so its statusChanged is emitted by hand to have the mismatch looked at again.
  // Marking it as touched happens only while the two differ.
  const auto recheck = [newPassword, confirm] {
    if (newPassword->value() != confirm->value()) {
      confirm->markAsTouched();
    }
    Q_EMIT confirm->statusChanged();
  };
  // Each connection has the other control as its context and so ends with whichever goes first,
  // which keeps the plain pointers in recheck valid.
  connect(newPassword, &FormControl::valueChanged, confirm, recheck);
  connect(confirm, &FormControl::valueChanged, newPassword, recheck);
  const auto field = [form](const QString& name, const QString& label, const QString& hint) {
    ReactiveInputField::Options options;
    options.label = label;
    options.hint = hint;
    options.formControlName = name;
    options.form = form;
    options.isPassword = true;
    return new ReactiveInputField(options);
  };
  auto* current = field(QStringLiteral("oldPassword"), QStringLiteral("Current Password"),
                        QStringLiteral("Enter your current password"));
  auto* fresh =
      field(QStringLiteral("newPassword"), QStringLiteral("New Password"), QStringLiteral("Min. 8 characters"));
  auto* again = field(QStringLiteral("confirmPassword"), QStringLiteral("Confirm New Password"),
                      QStringLiteral("Re-enter new password"));
  const AwaitGuard guard = m_awaits.guard();
  QWidget* panel = editPanel(QStringLiteral("Security"), {current, fresh, again}, [this, guard, form, current] {
    if (!guard) {
      return;
    }
    if (!form->valid()) {
      form->markAllAsTouched();
      kit::focusFirstError(current->parentWidget());
      return;
    }
    // One change at a time, from its question to the request: a second press is dropped.
    auto attempt = std::make_shared<SubmissionGate::Attempt>(m_editGate->attempt());
    if (!*attempt) {
      return;
    }
    // Taken before the question is asked, so the request carries the texts that were in the fields
    // when Save Changes was pressed.
    const QMap<QString, QString> values = form->value();
    QPointer<QWidget> panelField(current);
    AppConfirmDialog::Options options;
    options.title = QStringLiteral("Change Password");
    options.message = QStringLiteral(
        "Are you sure you want to change your password? You will need to use your new "
        "password next time you log in.");
    options.onConfirm = [this, guard, panelField, values, attempt] {
      if (!guard || !*attempt) {
        return;
      }
      // Only the question closes here. The password panel beneath stays until the connection is
      // known to be there, so that a user who is offline keeps what was typed.
      if (auto* dialog = window()->findChild<AppConfirmDialog*>(QStringLiteral("ChangePasswordDialog"))) {
        if (ModalSheet* sheet = ModalSheet::of(dialog)) {
          sheet->pop(true);
        }
      }
      ConnectivityService* connectivity = readIfProvided<ConnectivityService>(m_context.providers);
      QPointer<QWidget> host(&m_context.snackbarHost);
      // The attempt leaves the shared pointer here and goes on in the coroutine's frame, so the
      // gate stays taken from the question through the check to the request.
      detach(
          [](QPointer<ProfileScreen> screen, QPointer<QWidget> field, ConnectivityService* service,
             QPointer<QWidget> snackbarHost, QMap<QString, QString> texts,
             [[maybe_unused]] SubmissionGate::Attempt sending) -> QCoro::Task<> {
            const ConnectivityGuard::ShowError showError = [snackbarHost](const QString& message) {
              if (snackbarHost) {
                CustomSnackbar::show(snackbarHost, message, SnackbarType::error);
              }
            };
            const bool online = co_await ConnectivityGuard::check(service, QPointer<QObject>(field.data()), showError);
            if (!online || !screen || !field) {
              co_return;
            }
            if (screen->m_profile) {
              screen->m_profile->add(UpdatePassword{texts.value(QStringLiteral("oldPassword")),
                                                    texts.value(QStringLiteral("newPassword")),
                                                    texts.value(QStringLiteral("confirmPassword"))});
            }
            if (ModalSheet* sheet = ModalSheet::of(field)) {
              sheet->pop(true);
            }
          }(QPointer<ProfileScreen>(this), panelField, connectivity, host, values, std::move(*attempt)),
          QStringLiteral("ProfileScreen.changePassword"));
    };
    AppConfirmDialog* dialog = AppConfirmDialog::open(this, options);
    // The confirm handler finds the dialog by this name, so the two texts must match.
    dialog->setObjectName(QStringLiteral("ChangePasswordDialog"));
  });
  panel->setObjectName(QStringLiteral("ChangePasswordPanel"));
  form->setParent(panel);
  ModalSheet::Options options;
  options.maxWidth = 480;
  ResponsiveModalUtil::open(this, panel, options);
  current->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> ProfileScreen::pickPhoto() {
  const AwaitGuard guard = m_awaits.guard();
  // Checked before the file chooser opens, so that nobody picks a photo that could not be sent
  // anyway.
  const bool online = co_await kit::connected(m_context, this);
  if (!guard || !online) {
    co_return;
  }
  const QString path = co_await FileSelector::chooseImage(m_context.providers, QStringLiteral("Choose a photo"),
                                                          QStringList{"png", "jpg", "jpeg", "webp"}, lcAuth,
                                                          QStringLiteral("photo"), 85);
  // An empty path means that no file was chosen. A choice made after the screen was hidden is
  // dropped too.
  if (!guard || path.isEmpty() || !isVisible()) {
    co_return;
  }
  if (m_profile) {
    m_profile->add(UploadProfileImage{path, QStringLiteral("image/jpeg")});
  }
}

QCoro::Task<> ProfileScreen::confirmRemovePhoto() {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Remove Photo");
  options.message = QStringLiteral("Are you sure you want to remove your profile photo?");
  options.confirmText = QStringLiteral("Remove");
  options.confirmColor = AppTheme::error;
  const std::optional<bool> confirmed = co_await AppConfirmDialog::show(this, options);
  // The guard comes first because the tests after it read the screen. A question closed without an
  // answer gives an unset value, which is not equal to true, so only a clear yes removes the
  // photo.
  if (guard && confirmed == true && isVisible() && m_profile) {
    m_profile->add(RemoveProfileImage{});
  }
}

// Takes the address by value: a reference to the caller's temporary text would dangle once the
// coroutine has been suspended.
QCoro::Task<> ProfileScreen::openLink(QString url) {
  const AwaitGuard guard = m_awaits.guard();
  QPointer<QWidget> host(&m_context.snackbarHost);
  // Nothing has been awaited yet, so the message can be shown without asking the guard.
  if (!UrlLauncher::available(m_context.providers)) {
    CustomSnackbar::show(host, QStringLiteral("Could not open the link"), SnackbarType::error);
    co_return;
  }
  bool opened = false;
  bool threw = false;
  // The block only notes what happened, whether the call itself or the wait throws. The report
  // follows afterwards, where one check of guard, visibility and host serves both kinds of
  // failure.
  try {
    QCoro::Task<bool> launch = UrlLauncher::launch(m_context.providers, std::move(url));
    opened = co_await std::move(launch);
  } catch (const std::exception&) {
    threw = true;
  }
  if (!guard || !isVisible() || !host) {
    co_return;
  }
  // An exception and a plain refusal get different messages; a link that opened gets none.
  if (threw) {
    CustomSnackbar::show(host, QStringLiteral("Error opening browser"), SnackbarType::error);
  } else if (!opened) {
    CustomSnackbar::show(host, QStringLiteral("Could not open the link"), SnackbarType::error);
  }
}

}  // namespace velto
