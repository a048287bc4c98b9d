/*
 * Builds the members page and runs the actions of its cards. The page keeps no list of its own:
 * render() rebuilds the rows from the MemberBloc state, the filter, the permissions, the user's
 * profile and POS mode, and runs again when one of them changes. A card only emits the chosen menu
 * value; the screen checks it, asks where needed and adds an event to the bloc, whose next state
 * comes back through onState(). Steps that wait are coroutines, and each must test its guard after
 * a wait before it touches the screen.
 */
#include "screens/members/members_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/notification_bloc/notification_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "screens/members/member_choice_sheet.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/list_page_rows.h"
#include "widgets/permission_dialog.h"
#include "widgets/permission_gate.h"
#include "widgets/primary_button.h"
#include "widgets/silent_loading_bar.h"
#include "widgets/submission_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

const QColor& kMemberRoleGreen = AppTheme::statusGood;
const QColor& kInvitationRoleBlue = AppTheme::action;
const QColor& kMembersDangerRed = AppTheme::error;

// The constructor connects to this service and render() reads it. Both go through here so that
// they watch the same object, whether it comes from the providers or is the shared instance.
PosModeService& membersPosMode(Providers& providers) {
  return providers.contains<PosModeService>() ? providers.read<PosModeService>() : PosModeService::instance();
}

// A pill in `color`: its text and outline in the full colour on the colour at 10 %.
QLabel* memberPill(const QString& text, const QColor& color, QWidget* parent) {
  QLabel* pill = kit::text(text, 11, QFont::Bold, color, parent);
  pill->setObjectName(QStringLiteral("member_pill"));
  // HexArgb keeps the alpha in the background's colour string. Plain name() drops it, which is
  // right for the outline but would fill the pill with the full colour and hide its text.
  pill->setStyleSheet(
      AppTheme::themed(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px;"
                                      " padding: 2px 8px; }"))
          .arg(AppTheme::withOpacity(color, 0.10).name(QColor::HexArgb), color.name()));
  return pill;
}

QToolButton* memberMenuButton(const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("member_menu"));
  button->setText(QStringLiteral("\u22EE"));
  button->setFont(AppTheme::font(20, QFont::Bold));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setCursor(Qt::PointingHandCursor);
  // The button shows only a glyph of three dots, so the caller's text naming the card's person or
  // address is what assistive tools can read out.
  button->setAccessibleName(name);
  button->setFixedSize(36, 36);
  a11y::activateOnEnter(button);
  return button;
}

// Opens the card's menu of `entries` (value, label, red) under `button`; a choice is emitted by
// `choose`.
void openMemberMenu(QToolButton* button, const QList<std::tuple<QString, QString, bool>>& entries,
                    const std::function<void(QString)>& choose) {
  // Each click builds a new menu, and the attribute deletes it once closed. Without that, closed
  // menus would pile up as children of the button until the card itself goes.
  auto* menu = new QMenu(button);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const auto& [value, label, red] : entries) {
    QAction* action = menu->addAction(label);
    // The value travels as the action's data, so a label can be reworded without touching the code
    // that acts on the choice.
    action->setData(value);
    if (red) {
      action->setIcon(AppIcons::icon(AppIcon::Warning, kMembersDangerRed, 18));
    }
  }
  // `choose` is captured by copy because the parameter may refer to a temporary of the caller.
  // With the button as context object, the connection ends when the button is destroyed.
  QObject::connect(menu, &QMenu::triggered, button, [choose](QAction* action) { choose(action->data().toString()); });
  a11y::popUpMenu(menu, button, button->accessibleName());
}

QWidget* memberCardFrame(QWidget* card) {
  // A QWidget subclass does not paint a style sheet background by itself; without this attribute
  // the card's styled background would not be drawn.
  card->setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(card, QStringLiteral("card"));
  // A named group of texts read in passing; the keyboard stops only at its menu button.
  a11y::describe(card, QAccessible::Grouping);
  return card;
}

}  // namespace

// ---- MemberCard

MemberCard::MemberCard(const MemberModel& member, bool withMenu, QWidget* parent) : QWidget(parent), m_member(member) {
  // The card copies the member, so it stays valid when the bloc replaces its list. Its contents
  // are set once here; a changed member is shown by a new card from render().
  setObjectName(QStringLiteral("MemberCard"));
  memberCardFrame(this);
  const QString name = m_member.nameText();
  // The four texts are filled in by one arg() call, which replaces all places in a single pass.
  // Chained calls would treat a "%2" inside a name as a place to fill.
  setAccessibleName(QStringLiteral("%1, %2, %3, %4")
                        .arg(name.trimmed(), m_member.role, m_member.email, m_member.memberStatus.toUpper()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 8, 12);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* first = new QHBoxLayout();
  first->setSpacing(8);
  QLabel* nameLabel = kit::text(name, 16, QFont::Bold, AppTheme::onSurface, this);
  nameLabel->setObjectName(QStringLiteral("member_name"));
  // A QLabel does not shorten its text, so a long name would widen the row. It is cut to 600
  // pixels in the label's own font, which is why the label is made first; the accessible name
  // keeps the full name.
  nameLabel->setText(nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, 600));
  first->addWidget(nameLabel);
  AppBadge::Options roleOptions;
  roleOptions.backgroundColor = AppTheme::withOpacity(kMemberRoleGreen, 0.15);
  roleOptions.textColor = kMemberRoleGreen;
  roleOptions.fontSize = 11;
  auto* role = new AppBadge(m_member.role, roleOptions, this);
  role->setObjectName(QStringLiteral("member_role"));
  first->addWidget(role);
  first->addStretch(1);
  texts->addLayout(first);
  QLabel* email = kit::text(m_member.email, 13, QFont::Normal, AppTheme::mutedText, this);
  email->setObjectName(QStringLiteral("member_email"));
  texts->addWidget(email);
  // The texts take all spare width, which pushes the status pill and the menu button to the right
  // edge.
  row->addLayout(texts, 1);
  row->addWidget(memberPill(m_member.memberStatus.toUpper(), statusColor(), this), 0, Qt::AlignVCenter);
  // Without a menu m_menu stays null, and menuButton() returns that null to its callers.
  if (withMenu) {
    m_menu = memberMenuButton(a11y::actionsFor(name.trimmed()), this);
    // The words "role" and "archive" are the ones MembersScreen::chooseForMember compares with, so
    // both places must change together.
    connect(m_menu, &QToolButton::clicked, this, [this] {
      openMemberMenu(m_menu,
                     {{QStringLiteral("role"), QStringLiteral("Change Role"), false},
                      {QStringLiteral("archive"), QStringLiteral("Archive Member"), true}},
                     [this](const QString& value) { Q_EMIT chosen(value); });
    });
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
  }
}

// ---- InvitationCard

InvitationCard::InvitationCard(const InvitationModel& invitation, QStringList entries, QWidget* parent)
    : QWidget(parent), m_invitation(invitation), m_entries(std::move(entries)) {
  // Built like a member card, but headed by the e-mail address. The badge always reads "Invited",
  // while the pill at the right shows the invitation's own status.
  setObjectName(QStringLiteral("InvitationCard"));
  memberCardFrame(this);
  setAccessibleName(
      QStringLiteral("%1, %2, Invited, %3").arg(m_invitation.email, m_invitation.role, m_invitation.status.toUpper()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 8, 12);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(6);
  QLabel* email = kit::text(m_invitation.email, 16, QFont::Bold, AppTheme::onSurface, this);
  email->setObjectName(QStringLiteral("invitation_email"));
  // The same 600 pixel limit as for a member's name; the accessible name above keeps the whole
  // address.
  email->setText(email->fontMetrics().elidedText(m_invitation.email, Qt::ElideRight, 600));
  texts->addWidget(email);
  auto* badges = new QHBoxLayout();
  badges->setSpacing(8);
  AppBadge::Options roleOptions;
  roleOptions.backgroundColor = AppTheme::withOpacity(kInvitationRoleBlue, 0.15);
  roleOptions.textColor = kInvitationRoleBlue;
  roleOptions.fontSize = 11;
  badges->addWidget(new AppBadge(m_invitation.role, roleOptions, this));
  AppBadge::Options invitedOptions;
  invitedOptions.backgroundColor = AppTheme::lightGreyFill;
  invitedOptions.textColor = AppTheme::mutedText;
  invitedOptions.fontSize = 10;
  badges->addWidget(new AppBadge(QStringLiteral("Invited"), invitedOptions, this));
  badges->addStretch(1);
  texts->addLayout(badges);
  row->addLayout(texts, 1);
  row->addWidget(memberPill(m_invitation.status.toUpper(), memberStatusColor(m_invitation.status), this), 0,
                 Qt::AlignVCenter);
  // The button exists only when there is something to offer: render() passes an empty list in POS
  // mode, for a cancelled invitation or when the user holds none of the needed permissions.
  if (!m_entries.isEmpty()) {
    m_menu = memberMenuButton(a11y::actionsFor(m_invitation.email), this);
    connect(m_menu, &QToolButton::clicked, this, [this] {
      // The items are put together at each click in a fixed order, resend before cancel, whatever
      // the order of m_entries. Only cancel carries the red warning icon.
      QList<std::tuple<QString, QString, bool>> items;
      if (m_entries.contains(QStringLiteral("resend"))) {
        items.append({QStringLiteral("resend"), QStringLiteral("Resend Invitation"), false});
      }
      if (m_entries.contains(QStringLiteral("cancel"))) {
        items.append({QStringLiteral("cancel"), QStringLiteral("Cancel Invitation"), true});
      }
      openMemberMenu(m_menu, items, [this](const QString& value) { Q_EMIT chosen(value); });
    });
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
  }
}

// ---- MembersScreen

MembersScreen::MembersScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("MembersScreen"));
  kit::paintBackground(this, Qt::white);
  // Kept in a QPointer, which turns null if the bloc is destroyed first. That is why the methods
  // below test m_bloc before they use it.
  m_bloc = &m_context.providers.read<MemberBloc>();

  auto* column = kit::flushColumn(this);
  kit::TitleBarLook look = kit::pageBarLook(QStringLiteral("members_bar"), 64, QMargins(24, 0, 16, 0), 22);
  look.speaksTitle = true;
  const kit::TitleBar bar = kit::titleBar(kTitle, look, nullptr, {}, this);
  bar.trailing->addWidget(new AppBarActions(m_context, true, false, bar.widget));
  column->addWidget(bar.widget);
  m_bar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_bar);

  auto* filters = new QWidget(this);
  auto* filterColumn = new QVBoxLayout(filters);
  filterColumn->setContentsMargins(24, 12, 24, 8);
  filterColumn->setSpacing(10);
  m_search = new QLineEdit(filters);
  m_search->setObjectName(QStringLiteral("members_search"));
  m_search->setPlaceholderText(QStringLiteral("Search member by name or email"));
  m_search->setAccessibleName(QStringLiteral("Search member by name or email"));
  m_search->setMinimumHeight(44);
  m_search->setFont(AppTheme::font(14));
  AppTheme::setRole(m_search, QStringLiteral("searchField"));
  // Each edit filters the held list again without asking the server. render() uses m_list, which
  // is created further down, so the field must not be given a text before that.
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_filter.search = text;
    render();
  });
  filterColumn->addWidget(m_search);
  auto* selectors = new QHBoxLayout();
  selectors->setSpacing(12);
  // Makes the two filter buttons alike. Their captions are not set here but by setStatuses() and
  // setRoles() at the end of the constructor.
  const auto selector = [filters](const QString& name) {
    auto* button = new QPushButton(filters);
    button->setObjectName(name);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppTheme::font(14));
    AppTheme::setRole(button, QStringLiteral("pickerField"));
    a11y::activateOnEnter(button);
    return button;
  };
  m_statusButton = selector(QStringLiteral("members_status_filter"));
  m_roleButton = selector(QStringLiteral("members_role_filter"));
  connect(m_statusButton, &QPushButton::clicked, this,
          [this] { detach(openFilter(true), QStringLiteral("MembersScreen.statusFilter")); });
  connect(m_roleButton, &QPushButton::clicked, this,
          [this] { detach(openFilter(false), QStringLiteral("MembersScreen.roleFilter")); });
  selectors->addWidget(m_statusButton, 1);
  selectors->addWidget(m_roleButton, 1);
  filterColumn->addLayout(selectors);
  column->addWidget(filters);

  m_list = new ListPage(QStringLiteral("members"), this);
  m_list->setListSpacing(QMargins(24, 8, 24, 8), 10);
  auto* empty = new QWidget();
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch(1);
  QLabel* emptyTitle = kit::text(QStringLiteral("No members found"), 18, QFont::Bold, AppTheme::onSurface, empty);
  emptyTitle->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyTitle);
  QLabel* emptyHint = kit::text(QStringLiteral("Try adjusting your filters or invite a new member"), 14, QFont::Normal,
                                AppTheme::mutedText, empty);
  emptyHint->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyHint);
  emptyColumn->addStretch(1);
  m_list->setEmptyContent(empty);
  m_list->setRetryText(QStringLiteral("Try Again"));
  // A retry takes the same way as the first load, so it asks for the branch that is current at
  // that moment.
  connect(m_list, &ListPage::retryRequested, this, &MembersScreen::fetchMembers);
  column->addWidget(m_list, 1);

  // Created without a parent, because it is handed either to the permission gate or straight to
  // the list as the floating action.
  m_add = new QToolButton();
  m_add->setObjectName(QStringLiteral("members_add"));
  m_add->setText(QStringLiteral("+"));
  m_add->setAccessibleName(QStringLiteral("Invite Member"));
  m_add->setToolTip(QStringLiteral("Invite Member"));
  m_add->setFocusPolicy(Qt::StrongFocus);
  m_add->setCursor(Qt::PointingHandCursor);
  m_add->setFixedSize(56, 56);
  m_add->setFont(AppTheme::font(28, QFont::Bold));
  AppTheme::setRole(m_add, QStringLiteral("fab"));
  a11y::activateOnEnter(m_add);
  connect(m_add, &QToolButton::clicked, this, [this] { detach(addTapped(), QStringLiteral("MembersScreen.add")); });
  // `floating` is the outermost widget: the gate where there is one, otherwise the button itself.
  // POS mode shows and hides this one, so the button's own visibility is left alone when a gate
  // wraps it.
  QWidget* floating = m_add;
  if (m_context.providers.contains<RbacBloc>()) {
    m_addGate = new PermissionGate(m_context.providers.read<RbacBloc>(), AppPermission::inviteMember, m_add);
    m_addGate->setFixedSize(56, 56);
    floating = m_addGate;
  }
  m_list->setFloatingAction(floating);
  PosModeService& posMode = membersPosMode(m_context.providers);
  floating->setVisible(!posMode.isPosMode());
  // The rows are rendered again as well, because POS mode also takes the menus off the cards.
  connect(&posMode, &PosModeService::isPosModeChanged, this, [this, floating](bool on) {
    floating->setVisible(!on);
    render();
  });

  connect(m_bloc, &BlocBase::stateChanged, this, &MembersScreen::onState);
  // The branch, permission and profile blocs are optional. Each is connected only if it is
  // provided, and the methods that read them repeat the same test.
  if (m_context.providers.contains<BranchBloc>()) {
    connect(&m_context.providers.read<BranchBloc>(), &BlocBase::stateChanged, this, &MembersScreen::onBranch);
  }
  if (m_context.providers.contains<RbacBloc>()) {
    connect(&m_context.providers.read<RbacBloc>(), &BlocBase::stateChanged, this, &MembersScreen::render);
  }
  if (m_context.providers.contains<ProfileBloc>()) {
    connect(&m_context.providers.read<ProfileBloc>(), &BlocBase::stateChanged, this, &MembersScreen::render);
  }
  // Empty choices give the captions "All status" and "All roles". Neither setter renders, so the
  // first render() follows once both are set.
  setStatuses({});
  setRoles({});
  // Rendered before the fetch, so that a list the bloc already holds is on show while the new one
  // is being asked for.
  render();
  fetchMembers();
}

QList<MemberCard*> MembersScreen::memberCards() const { return kit::rowsOf<MemberCard>(m_list); }

QList<InvitationCard*> MembersScreen::invitationCards() const { return kit::rowsOf<InvitationCard>(m_list); }

// The cast relies on render() giving the name "members_heading" to labels alone. Another kind of
// row with that name would make it undefined behaviour.
QStringList MembersScreen::headings() const {
  QStringList texts;
  for (QWidget* row : m_list->rows()) {
    if (row->objectName() == QLatin1String("members_heading")) {
      texts << static_cast<QLabel*>(row)->text();
    }
  }
  return texts;
}

// Empty when no BranchBloc is provided. Callers then send nothing, since every event of this page
// carries a branch.
std::optional<qint64> MembersScreen::branchId() const {
  if (!m_context.providers.contains<BranchBloc>()) {
    return std::nullopt;
  }
  return m_context.providers.read<BranchBloc>().selectedBranchId();
}

// Without an RbacBloc the answer is no for every permission: the invitations stay hidden, and the
// members' menu choices end in the permission dialog.
bool MembersScreen::granted(AppPermission permission) const {
  return m_context.providers.contains<RbacBloc>() &&
         hasPermission(m_context.providers.read<RbacBloc>().state(), permission);
}

void MembersScreen::fetchMembers() {
  const std::optional<qint64> branch = branchId();
  // With no branch yet, m_askedBranch stays empty, so onBranch() starts the fetch as soon as a
  // branch becomes known.
  if (!branch || !m_bloc) {
    return;
  }
  m_askedBranch = branch;
  m_bloc->add(FetchMembers{*branch});
  // The bell of the app bar has its count even when the list was never opened.
  if (m_context.providers.contains<NotificationBloc>()) {
    NotificationBloc& notifications = m_context.providers.read<NotificationBloc>();
    // Only an untouched notification bloc is asked. In any other state it has been used already,
    // and coming to this page does not fetch again.
    if (std::holds_alternative<NotificationInitial>(notifications.state())) {
      notifications.add(FetchNotifications{*branch});
    }
  }
}

void MembersScreen::onBranch() {
  // Another current branch while the page is open: its own list is fetched (the held one is gone).
  const std::optional<qint64> branch = branchId();
  // The branch bloc may change state without changing the branch. If 7 was asked for last, a state
  // with 7 does nothing and one with 9 fetches; a state with no branch is passed over and leaves
  // the rows as they are.
  if (branch && branch != m_askedBranch) {
    fetchMembers();
  }
}

void MembersScreen::onState() {
  if (!m_bloc) {
    return;
  }
  const MemberState& state = m_bloc->state();
  if (state.successMessage) {
    CustomSnackbar::show(&m_context.snackbarHost, *state.successMessage, SnackbarType::success);
  }
  // An error of the very first load is left to render(), which shows it in place of the list with
  // the retry text. Later errors come up as a snackbar, and the rows stay.
  if (state.error && !state.isInitial) {
    CustomSnackbar::show(&m_context.snackbarHost, *state.error, SnackbarType::error);
  }
  render();
}

// Picks one of four views in order: loading, failure, empty or rows. The order matters, because an
// initial state normally has empty lists too and would otherwise show "No members found" during
// the first load.
void MembersScreen::render() {
  if (!m_bloc) {
    return;
  }
  const MemberState& state = m_bloc->state();
  // Set ahead of the early returns, so the thin bar follows the state in every view. A refresh
  // shows only this bar, not the loading view.
  m_bar->setLoading(state.isRefreshing);
  if (state.isInitial && state.isLoading) {
    m_list->showLoading();
    return;
  }
  if (state.isInitial && state.error) {
    m_list->showFailure(QStringLiteral("Failed to load members\n") + *state.error);
    return;
  }
  if (state.members.isEmpty() && state.invitations.isEmpty()) {
    m_list->showRows({});
    return;
  }
  const bool posMode = membersPosMode(m_context.providers).isPosMode();
  // Stays empty until the profile is loaded, and until then no card counts as the user's own. The
  // constructor therefore also renders on each change of the profile bloc.
  std::optional<QString> ownEmail;
  if (m_context.providers.contains<ProfileBloc>()) {
    if (const auto* profile = std::get_if<ProfileLoaded>(&m_context.providers.read<ProfileBloc>().state())) {
      ownEmail = profile->user.email;
    }
  }
  QList<MemberModel> members;
  for (const MemberModel& member : state.members) {
    if (m_filter.passes(member)) {
      members << member;
    }
  }
  QList<InvitationModel> invitations;
  for (const InvitationModel& invitation : state.invitations) {
    if (m_filter.passes(invitation)) {
      invitations << invitation;
    }
  }
  // The lists held something, but the filter let nothing through. The page looks the same as for
  // an empty branch, and its hint about adjusting the filters fits this case.
  if (members.isEmpty() && invitations.isEmpty()) {
    m_list->showRows({});
    return;
  }
  QWidget* parent = m_list->rowParent();
  QList<QWidget*> rows;
  const auto heading = [parent](const QString& text) {
    QLabel* label = kit::text(text, 16, QFont::Bold, AppTheme::onSurface, parent);
    label->setObjectName(QStringLiteral("members_heading"));
    return label;
  };
  if (!members.isEmpty()) {
    rows << heading(QStringLiteral("Active Members"));
    for (const MemberModel& member : members) {
      const QString status = member.memberStatus.toLower();
      // No menu in POS mode, on the user's own card, or for a member already deleted or archived.
      // The e-mails are compared exactly, letter case included.
      const bool withMenu = !posMode && !(ownEmail && *ownEmail == member.email) &&
                            status != QLatin1String("deleted") && status != QLatin1String("archived");
      auto* card = new MemberCard(member, withMenu, parent);
      // The member is captured by copy. The loop variable refers into a local list that is gone
      // when render() returns, long before a menu choice arrives.
      connect(card, &MemberCard::chosen, this,
              [this, member](const QString& value) { chooseForMember(member, value); });
      rows << card;
    }
  }
  if (granted(AppPermission::viewInvitations) && !invitations.isEmpty()) {
    rows << heading(QStringLiteral("Pending Invitations"));
    const bool mayCancel = granted(AppPermission::cancelInvitation);
    // Either permission is enough for resending, because a resend goes out as a new InviteMember
    // event for the same address and role.
    const bool mayResend = granted(AppPermission::inviteMember) || granted(AppPermission::updateInvitation);
    for (const InvitationModel& invitation : invitations) {
      QStringList entries;
      // Entries the user may not use are left out here, so an invitation's menu offers only
      // permitted actions. A member's menu works the other way: it shows both entries and checks
      // on choosing.
      if (!posMode && invitation.status.toLower() != QLatin1String("cancelled")) {
        if (mayResend) {
          entries << QStringLiteral("resend");
        }
        if (mayCancel) {
          entries << QStringLiteral("cancel");
        }
      }
      auto* card = new InvitationCard(invitation, entries, parent);
      connect(card, &InvitationCard::chosen, this,
              [this, invitation](const QString& value) { chooseForInvitation(invitation, value); });
      rows << card;
    }
  }
  auto* room = new QWidget(parent);
  room->setFixedHeight(80);  // the floating button never covers the last card
  rows << room;
  m_list->showRows(rows);
}

// Stores the choice and writes it on the button: "active" and "invited" read "active, invited". It
// does not filter the rows; the caller has to call render().
void MembersScreen::setStatuses(QStringList statuses) {
  m_filter.statuses = std::move(statuses);
  const QString text =
      m_filter.statuses.isEmpty() ? QStringLiteral("All status") : m_filter.statuses.join(QStringLiteral(", "));
  a11y::setLiteralText(m_statusButton, text);
  m_statusButton->setAccessibleName(QStringLiteral("Status filter: ") + text);
}

// The same for roles, in the order they were chosen.
void MembersScreen::setRoles(QStringList roles) {
  m_filter.roles = std::move(roles);
  const QString text =
      m_filter.roles.isEmpty() ? QStringLiteral("All roles") : m_filter.roles.join(QStringLiteral(", "));
  a11y::setLiteralText(m_roleButton, text);
  m_roleButton->setAccessibleName(QStringLiteral("Role filter: ") + text);
}

// One coroutine serves both sheets, and `statuses` picks title, options and current choice. The
// flag is a value in the coroutine's frame, so it still holds after the wait.
QCoro::Task<> MembersScreen::openFilter(bool statuses) {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<QStringList> chosen = co_await MemberChoiceSheet::show(
      this, statuses ? kStatusSheetTitle : kRoleSheetTitle, statuses ? kStatusOptions : kRoleOptions,
      statuses ? m_filter.statuses : m_filter.roles, true, QStringLiteral("Apply"));
  // No value means the sheet gave no choice, and the old filter stays. An empty list is different:
  // it is applied and lifts the restriction.
  if (!guard || !chosen) {
    co_return;
  }
  if (statuses) {
    setStatuses(*chosen);
  } else {
    setRoles(*chosen);
  }
  render();
}

QCoro::Task<bool> MembersScreen::online() { co_return co_await kit::connected(m_context, this); }

// Shared by archive() and cancelInvitation(). The connection is checked only after a yes, so a
// declined question costs no check.
QCoro::Task<bool> MembersScreen::confirmedOnline(AppConfirmDialog::Options question) {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<bool> confirmed = co_await AppConfirmDialog::show(this, question);
  // No answer and a no both differ from true and end here. The guard comes first, since online()
  // below uses the screen.
  if (!guard || confirmed != true) {
    co_return false;
  }
  const bool isOnline = co_await online();
  // The guard is read again because the screen can go away during the check. This covers only this
  // coroutine, so the callers test their own guard too.
  co_return guard&& isOnline;
}

QCoro::Task<> MembersScreen::addTapped() {
  const AwaitGuard guard = m_awaits.guard();
  // The attempt is a local of the coroutine and lasts until it ends. A second press during the
  // connection check gets an empty one and stops.
  const SubmissionGate::Attempt attempt = m_inviteGate->attempt();
  if (!attempt) {
    co_return;
  }
  const bool isOnline = co_await online();
  if (!guard || !isOnline) {
    co_return;
  }
  m_context.router.push(QStringLiteral("/invite-member"));
}

// Permissions are checked when an entry is chosen, not when the card is built, so a right
// withdrawn meanwhile counts. An unknown value does nothing.
void MembersScreen::chooseForMember(const MemberModel& member, const QString& value) {
  if (value == QLatin1String("role")) {
    if (!granted(AppPermission::updateMember)) {
      PermissionDialog::show(this);
      return;
    }
    detach(changeRole(member), QStringLiteral("MembersScreen.changeRole"));
  } else if (value == QLatin1String("archive")) {
    if (!granted(AppPermission::removeMember)) {
      PermissionDialog::show(this);
      return;
    }
    // The branch is fixed before the question opens. If the user switches branch meanwhile, the
    // event still names the one the member was listed under.
    if (const std::optional<qint64> branch = branchId()) {
      detach(archive(member, *branch), QStringLiteral("MembersScreen.archive"));
    }
  }
}

void MembersScreen::chooseForInvitation(const InvitationModel& invitation, const QString& value) {
  const std::optional<qint64> branch = branchId();
  if (!branch || !m_bloc) {
    return;
  }
  if (value == QLatin1String("resend")) {
    // Resending asks no question and goes to the bloc at once; only cancelling passes through the
    // confirmation.
    m_bloc->add(InviteMember{*branch, invitation.email, invitation.role});
  } else if (value == QLatin1String("cancel")) {
    detach(cancelInvitation(invitation, *branch), QStringLiteral("MembersScreen.cancelInvitation"));
  }
}

// Takes the member by value: the coroutine outlives the call that started it, and a reference
// could point to a card that a new render has replaced.
QCoro::Task<> MembersScreen::changeRole(MemberModel member) {
  const AwaitGuard guard = m_awaits.guard();
  // Read before the first wait, so the change applies to the branch in which the sheet was opened.
  const std::optional<qint64> branch = branchId();
  QStringList current;
  current << member.role;
  const std::optional<QStringList> chosen =
      co_await MemberChoiceSheet::show(this, kMemberRoleTitle, kRoleOptions, current, false, QStringLiteral("Confirm"));
  if (!guard || !chosen) {
    co_return;
  }
  const bool isOnline = co_await online();
  // Everything that may have changed or be missing after the two waits is tested at once, guard
  // first. An empty choice must stop here, because first() below needs at least one entry.
  if (!guard || !isOnline || !branch || chosen->isEmpty() || !m_bloc) {
    co_return;
  }
  const QString role = chosen->first();
  // Picking the role the member already has sends nothing. Letter case is ignored, so a stored
  // "staff" equals the option "Staff".
  if (role.compare(member.role, Qt::CaseInsensitive) == 0) {
    co_return;
  }
  UpdateRole event;
  event.branchId = *branch;
  event.memberId = member.id;
  event.role = role;
  m_bloc->add(event);
}

QCoro::Task<> MembersScreen::archive(MemberModel member, qint64 branchId) {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Archive Member");
  options.message = QStringLiteral("Are you sure you want to archive ") + member.nameText() +
                    QStringLiteral("? This action cannot be undone.");
  options.icon = AppIcon::Warning;
  options.confirmText = QStringLiteral("Archive");
  options.confirmColor = kMembersDangerRed;
  const bool go = co_await confirmedOnline(options);
  // A false `go` covers a no, a dismissed question and a missing connection alike; none of them
  // sends anything.
  if (!guard || !go || !m_bloc) {
    co_return;
  }
  ArchiveMember event;
  event.branchId = branchId;
  event.memberId = member.id;
  m_bloc->add(event);
}

// Runs the same steps as archive(), with the invitation and branch held by value across the waits.
QCoro::Task<> MembersScreen::cancelInvitation(InvitationModel invitation, qint64 branchId) {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Cancel Invitation");
  options.message = QStringLiteral("Are you sure you want to cancel this invitation?");
  options.confirmText = QStringLiteral("Yes, Cancel");
  options.confirmColor = kMembersDangerRed;
  // The refusing button is worded "No", since a button reading "Cancel" would be ambiguous in a
  // question about cancelling.
  options.cancelText = QStringLiteral("No");
  const bool go = co_await confirmedOnline(options);
  if (!guard || !go || !m_bloc) {
    co_return;
  }
  CancelInvitation event;
  event.branchId = branchId;
  event.invitationId = invitation.id;
  // The card is not removed here; the list changes only when the bloc reports a new state and
  // render() runs.
  m_bloc->add(event);
}

}  // namespace velto
