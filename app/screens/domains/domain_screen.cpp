/*
 * Shows the selected branch's domains as searchable cards and lets the user open, edit, copy or
 * delete them. fetch() sends the request to DomainBloc; each state change runs onState(), which
 * announces new messages and then calls render() to choose between the failure view, the spinner
 * and the cards. Typing in the search field calls render() alone, filtering the domains the bloc
 * already holds without a new request. Cards act by themselves: a click opens the browser, and a
 * confirmed deletion is added to the same bloc, whose next state updates the list.
 */
#include "screens/domains/domain_screen.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/notification_bloc/notification_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/url_launcher.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/delete_question.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"
#include "widgets/list_page_rows.h"
#include "widgets/permission_gate.h"
#include "widgets/primary_button.h"
#include "widgets/submission_gate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// These texts are both the menu labels and the keys that choose() compares, so the entries must be
// created from these constants.
const QString kDomainEdit = QStringLiteral("Edit");
const QString kDomainCopy = QStringLiteral("Copy URL");
const QString kDomainDelete = QStringLiteral("Delete");

// Gives nothing both when there is no BranchBloc and when that bloc has no selection. Callers
// treat the two alike and send no request.
std::optional<qint64> selectedDomainBranch(AppContext& context) {
  if (!context.providers.contains<BranchBloc>()) {
    return std::nullopt;
  }
  return context.providers.read<BranchBloc>().selectedBranchId();
}

// The control itself, or the control inside a permission gate when permissions are known here.
QWidget* domainGated(AppContext& context, QWidget* control, QWidget* parent, PermissionGate** gate) {
  // On this path `*gate` isn't written, so the caller's pointer keeps the value it had. A caller
  // has to work with the returned widget, which may be the control or its gate.
  if (!context.providers.contains<RbacBloc>()) {
    return control;
  }
  *gate = new PermissionGate(context.providers.read<RbacBloc>(), AppPermission::manageOrderTypes, control, parent);
  return *gate;
}

// The empty view: an icon in a grey circle, "No domains found" and the hint.
QWidget* domainEmptyState() {
  auto* empty = new QWidget();
  empty->setObjectName(QStringLiteral("DomainEmptyState"));
  auto* column = new QVBoxLayout(empty);
  column->setSpacing(12);
  column->addStretch(1);
  auto* circle = new QLabel(empty);
  circle->setFixedSize(88, 88);
  circle->setAlignment(Qt::AlignCenter);
  // The radius is half of the 88-pixel side, which makes the square label a circle; the two
  // numbers must change together.
  circle->setStyleSheet(AppTheme::themed(QStringLiteral("background: %lightGreyFill%; border-radius: 44px;")));
  circle->setPixmap(AppIcons::pixmap(AppIcon::Domains, 40, AppTheme::mutedText));
  a11y::setPicture(circle);
  column->addWidget(circle, 0, Qt::AlignHCenter);
  QLabel* title = kit::text(DomainScreen::kEmpty, 18, QFont::Bold, AppTheme::onSurface, empty);
  title->setObjectName(QStringLiteral("domains_empty"));
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(
      kit::text(QStringLiteral("Add a custom domain to your store"), 14, QFont::Normal, AppTheme::mutedText, empty), 0,
      Qt::AlignHCenter);
  column->addStretch(1);
  return empty;
}

}  // namespace

// ---- DomainCard

DomainCard::DomainCard(AppContext& context, DomainModel domain, QWidget* parent)
    : QAbstractButton(parent), m_context(context), m_domain(std::move(domain)) {
  setObjectName(QStringLiteral("DomainCard"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Read from m_domain, because the `domain` parameter has been moved from and must not be used in
  // this body.
  const QString date = addedDate(m_domain.createdAt);
  // Speaks the whole card at once, for example "myshop, Primary, Added Date: 03/05/2024". It uses
  // the full domain name even where the visible label is shortened.
  setAccessibleName(m_domain.domainName + (m_domain.isPrimary ? QStringLiteral(", Primary") : QString()) +
                    QStringLiteral(", Added Date: ") + date);
  setAccessibleDescription(QStringLiteral("Opens the domain in the browser"));
  a11y::describe(this, QAccessible::Link);
  a11y::activateOnEnter(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 8, 12);
  column->setSpacing(6);
  auto* top = new QHBoxLayout();
  top->setSpacing(8);
  auto* globe = new QLabel(this);
  globe->setPixmap(AppIcons::pixmap(AppIcon::Domains, 18, AppTheme::info));
  a11y::setPicture(globe);
  top->addWidget(globe);
  QLabel* name = kit::text(m_domain.domainName, 16, QFont::Bold, AppTheme::onSurface, this);
  name->setObjectName(QStringLiteral("domain_name"));
  // Without an explicit minimum the label would ask for the width of its whole text, and a long
  // name would keep the card from getting narrower.
  name->setMinimumWidth(40);
  // Only the label is cut, at 800 pixels; m_domain keeps the full name for the browser, the
  // clipboard and the delete question.
  name->setText(name->fontMetrics().elidedText(m_domain.domainName, Qt::ElideRight, 800));
  top->addWidget(name, 1);

  m_menu = new QToolButton(this);
  m_menu->setObjectName(QStringLiteral("domain_menu"));
  m_menu->setAutoRaise(true);
  m_menu->setFocusPolicy(Qt::StrongFocus);
  m_menu->setIcon(AppIcons::icon(AppIcon::More, AppTheme::onSurface, 22));
  m_menu->setIconSize(QSize(22, 22));
  // Each card's menu says whose actions it holds (every card has one).
  m_menu->setAccessibleName(a11y::actionsFor(m_domain.domainName));
  a11y::activateOnEnter(m_menu);
  m_actions = new QMenu(m_menu);
  m_actions->addAction(kDomainEdit);
  m_actions->addAction(kDomainCopy);
  // The primary domain gets no delete entry, so its menu holds two entries and the others hold
  // three. choose() tests the same flag again before it starts a deletion.
  if (!m_domain.isPrimary) {
    QAction* remove = m_actions->addAction(kDomainDelete);
    remove->setIcon(AppIcons::icon(AppIcon::Delete, AppTheme::error, 18));
  }
  connect(m_actions, &QMenu::triggered, this, [this](QAction* action) { choose(action->text()); });
  // The button and the menu are captured directly and the button is the context object, so the
  // handler doesn't depend on the card and is disconnected when the button goes.
  connect(m_menu, &QToolButton::clicked, m_menu,
          [button = m_menu, menu = m_actions] { a11y::popUpMenu(menu, button, button->accessibleName()); });
  // The row receives whichever widget comes back, the bare button or the gate around it.
  // m_menuGate is set only in the second case.
  top->addWidget(domainGated(m_context, m_menu, this, &m_menuGate));
  column->addLayout(top);

  if (m_domain.isPrimary) {
    QLabel* badge = kit::text(QStringLiteral("Primary"), 12, QFont::Medium, AppTheme::info, this);
    badge->setObjectName(QStringLiteral("domain_primary"));
    badge->setStyleSheet(
        AppTheme::themed(QStringLiteral("border: 1px solid %info%; border-radius: 10px; padding: 2px 10px;")));
    column->addWidget(badge, 0, Qt::AlignLeft);
  }
  QLabel* added = kit::text(QStringLiteral("Added Date: ") + date, 13, QFont::Normal, AppTheme::mutedText, this);
  added->setObjectName(QStringLiteral("domain_added"));
  column->addWidget(added);

  // The card itself is a button, so a press outside the menu button lands here. The slot can't
  // await, so the coroutine is detached.
  connect(this, &QAbstractButton::clicked, this,
          [this] { detach(openInBrowser(), QStringLiteral("DomainCard.openInBrowser")); });
}

QStringList DomainCard::menuEntries() const {
  QStringList entries;
  for (QAction* action : m_actions->actions()) {
    entries << action->text();
  }
  return entries;
}

QString DomainCard::addressOf(const QString& domainName) {
  return domainName.startsWith(QLatin1String("http")) ? domainName : QStringLiteral("https://") + domainName;
}

QString DomainCard::addedDate(const QString& createdAt) {
  QDateTime at = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
  if (!at.isValid()) {
    at = QDateTime::fromString(createdAt, Qt::ISODate);
  }
  // The date as written in the timestamp: no conversion to the local zone.
  return at.isValid() ? at.date().toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// Follows the layout, so a card with the "Primary" badge is taller than one without. The fixed
// size applies only while there is no layout.
QSize DomainCard::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(400, 80); }

void DomainCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Moved in by half a pixel on each side so that the one-pixel outline falls on whole pixels and
  // isn't cut off at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(AppTheme::divider, 1));
  painter.setBrush(underMouse() ? AppTheme::lightGreyFill : AppTheme::surface);
  painter.drawRoundedRect(box, 12, 12);
  if (hasFocus()) {
    a11y::paintFocusRing(painter, box, 12);
  }
}

// Qt's default treats a double click as another press, which would make the button click twice and
// open the browser a second time. Accepting the event here leaves only the first click.
void DomainCard::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void DomainCard::choose(const QString& entry) {
  if (entry == kDomainEdit) {
    m_context.router.push(QStringLiteral("/edit-domain"), m_domain);
  } else if (entry == kDomainCopy) {
    QApplication::clipboard()->setText(m_domain.domainName);
    CustomSnackbar::show(&m_context.snackbarHost, QStringLiteral("Domain URL copied to clipboard"),
                         SnackbarType::success);
  } else if (entry == kDomainDelete && !m_domain.isPrimary) {
    // Detached because a menu handler can't wait for the user's answer.
    detach(confirmDelete(), QStringLiteral("DomainCard.delete"));
  }
}

QCoro::Task<> DomainCard::openInBrowser() {
  const AwaitGuard guard = m_awaits.guard();
  const QString address = addressOf(m_domain.domainName);
  // Bound to a local so that the code after the await doesn't go through the card to reach it;
  // render() may have replaced this card by then.
  AppContext& context = m_context;
  try {
    co_await UrlLauncher::launch(context.providers, address);
  } catch (const std::exception&) {
    // The guard comes first because isVisible() needs a living card. A failed launch is reported
    // only if the card is still on show.
    if (guard && isVisible()) {
      CustomSnackbar::show(&context.snackbarHost, QStringLiteral("Could not launch ") + address, SnackbarType::error);
    }
  }
}

QCoro::Task<> DomainCard::confirmDelete() {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  const AppConfirmDialog::Options options =
      kit::deleteQuestion(QStringLiteral("Delete Domain"), kit::deleteNamedMessage(m_domain.domainName));
  // `attempt` is a local of this coroutine and so stays held for the whole wait.
  const std::optional<bool> confirmed = co_await AppConfirmDialog::show(this, options);
  // The answer is optional: a question closed without a choice gives no value, which differs from
  // true just as a refusal does, and both stop here.
  if (!guard || confirmed != true || !isVisible()) {
    co_return;
  }
  // Looked up after the answer, so the request names the branch selected at that moment. Without
  // one nothing is sent.
  const std::optional<qint64> branchId = selectedDomainBranch(m_context);
  if (!branchId || !m_context.providers.contains<DomainBloc>()) {
    co_return;
  }
  // The card doesn't remove itself. It goes when a later state no longer contains the domain and
  // render() builds the rows anew.
  m_context.providers.read<DomainBloc>().add(DeleteDomain{m_domain.id, *branchId});
}

// ---- DomainScreen

DomainScreen::DomainScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("DomainScreen"));
  kit::paintBackground(this, AppTheme::surface);
  m_bloc = &m_context.providers.read<DomainBloc>();
  // Starts the comparison in onState() from the present state, so a message already there when the
  // screen opens isn't announced as new.
  m_lastState = m_bloc->state();

  auto* column = kit::flushColumn(this);
  kit::TitleBarLook look = kit::pageBarLook(QString(), 64, QMargins(24, 0, 16, 0), 22);
  look.speaksTitle = true;
  const kit::TitleBar bar = kit::titleBar(kTitle, look, nullptr, {}, this);
  bar.trailing->addWidget(new AppBarActions(m_context, true, false, bar.widget));
  column->addWidget(bar.widget);

  auto* searchRow = new QHBoxLayout();
  searchRow->setContentsMargins(24, 8, 24, 8);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("domains_search"));
  m_search->setPlaceholderText(QStringLiteral("Search domains..."));
  m_search->setAccessibleName(QStringLiteral("Search domains"));
  m_search->setFont(AppTheme::font(14));
  m_search->setMinimumHeight(44);
  a11y::hideActionIcon(
      m_search->addAction(AppIcons::icon(AppIcon::Search, AppTheme::mutedText, 20), QLineEdit::LeadingPosition));
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Stored as well as rendered, because later renders caused by the bloc must apply the same
    // filter.
    m_searchText = text;
    render();
  });
  searchRow->addWidget(m_search);
  column->addLayout(searchRow);

  m_list = new ListPage(QStringLiteral("domains"), this);
  m_list->setListSpacing(QMargins(24, 8, 24, 96), 12);
  m_list->setEmptyContent(domainEmptyState());
  connect(m_list, &ListPage::refreshRequested, this, &DomainScreen::fetch);
  column->addWidget(m_list, 1);

  // The full-page error of a first load that failed.
  m_failure = new QWidget(this);
  m_failure->setObjectName(QStringLiteral("domains_failure"));
  {
    auto* rows = new QVBoxLayout(m_failure);
    rows->setContentsMargins(40, 16, 40, 16);
    rows->setSpacing(12);
    rows->addStretch(1);
    QLabel* icon =
        AppIcons::label(AppIcons::pixmap(AppIcon::Error, 56, AppTheme::error, devicePixelRatioF()), 56, m_failure);
    a11y::setPicture(icon);
    rows->addWidget(icon, 0, Qt::AlignHCenter);
    rows->addWidget(kit::text(kLoadFailed, 18, QFont::Bold, AppTheme::onSurface, m_failure), 0, Qt::AlignHCenter);
    QLabel* message = kit::text(QString(), AppTheme::font(14), AppTheme::mutedText, m_failure, true);
    message->setObjectName(QStringLiteral("domains_error"));
    message->setAlignment(Qt::AlignCenter);
    m_failureMessage = message;
    rows->addWidget(message);  // the full width, so that a wrapped sentence gets the height it needs
    PrimaryButton::Options again;
    again.width = 200;
    again.onPressed = [this] { fetch(); };
    m_tryAgain = new PrimaryButton(QStringLiteral("Try Again"), again, m_failure);
    m_tryAgain->setObjectName(QStringLiteral("domains_try_again"));
    rows->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    rows->addStretch(1);
  }
  column->addWidget(m_failure, 1);

  PrimaryButton::Options add;
  add.width = 170;
  add.onPressed = [this] { m_context.router.push(QStringLiteral("/edit-domain")); };
  m_add = new PrimaryButton(QStringLiteral("Add Domain"), add);
  m_add->setObjectName(QStringLiteral("domains_add"));
  // This is the button itself or the gate holding it. Both are given the button's preferred size
  // below; with no gate, the second resize simply repeats the first on the same widget.
  QWidget* floating = domainGated(m_context, m_add, m_list, &m_addGate);
  m_add->resize(m_add->sizeHint());
  floating->resize(m_add->sizeHint());
  m_list->setFloatingAction(floating);

  // Connected before fetch() so that the states it leads to are seen. The render() in between
  // draws what the bloc already has, for example domains loaded earlier.
  connect(m_bloc, &BlocBase::stateChanged, this, &DomainScreen::onState);
  render();
  fetch();
}

void DomainScreen::fetch() {
  const std::optional<qint64> branchId = selectedDomainBranch(m_context);
  if (!branchId || !m_bloc) {
    return;
  }
  m_bloc->add(FetchDomains{*branchId});
  // The app bar's bell needs the branch's notifications once.
  if (m_context.providers.contains<NotificationBloc>()) {
    NotificationBloc& notifications = m_context.providers.read<NotificationBloc>();
    // Only an untouched notification bloc is asked, so pulling to refresh or trying again doesn't
    // load the notifications each time.
    if (std::holds_alternative<NotificationInitial>(notifications.state())) {
      notifications.add(FetchNotifications{*branchId});
    }
  }
}

// Ignores case on both sides, so "SHOP" finds "myshop". An empty search is contained in every name
// and therefore shows all domains.
bool DomainScreen::matches(const DomainModel& domain, const QString& search) {
  return domain.domainName.toLower().contains(search.toLower());
}

// Asks for the hidden flag that render() sets, not isVisible(), which would also be false while
// the screen itself isn't on show.
bool DomainScreen::showsFailure() const { return !m_failure->isHidden(); }

QList<DomainCard*> DomainScreen::cards() const { return kit::rowsOf<DomainCard>(m_list); }

void DomainScreen::onState() {
  if (!m_bloc) {
    return;
  }
  const DomainState state = m_bloc->state();
  const DomainState last = m_lastState;
  // Replaced before anything is announced, so the next change is compared with this state. If a
  // message is cleared and the same text comes later, it counts as new, because the state in
  // between had none.
  m_lastState = state;
  // Each text is told once, when it appears: a silent refresh that keeps it says nothing again. A
  // change made whose list could not be read is told as made, with the failed refresh beside it.
  const bool newSuccess = state.successMessage && state.successMessage != last.successMessage;
  // An error of the first load is left out here because render() gives it the full page.
  const bool newError = state.error && state.error != last.error && !state.isInitial;
  if (newSuccess && newError) {
    CustomSnackbar::show(&m_context.snackbarHost, *state.successMessage + QStringLiteral(". ") + *state.error,
                         SnackbarType::success);
  } else if (newSuccess) {
    CustomSnackbar::show(&m_context.snackbarHost, *state.successMessage, SnackbarType::success);
  } else if (newError) {
    CustomSnackbar::show(&m_context.snackbarHost, *state.error, SnackbarType::error);
  }
  render();
}

void DomainScreen::render() {
  const DomainState state = m_bloc ? m_bloc->state() : DomainState{};
  // Only a first load that has ended with an error counts. After a successful load an error leaves
  // the cards in place and appears as a snackbar.
  const bool failed = state.isInitial && !state.isLoading && state.error;
  // "Try Again" pressed: the keyboard goes to the list shown in the failure's place, and back to
  // "Try Again" when the load fails again; never to the next control of the window.
  const bool keyboardOnFailure = !failed && kit::letGoOfKeyboard(m_failure);
  const bool keyboardOnList = failed && kit::letGoOfKeyboard(m_list);
  // Both focus checks have to come before this, since hiding a focused widget makes Qt pass the
  // focus on. The new focus is set afterwards, when its target is visible.
  m_failure->setVisible(failed);
  m_list->setVisible(!failed);
  if (keyboardOnFailure) {
    m_list->takeKeyboard();
  }
  if (keyboardOnList) {
    m_tryAgain->setFocus(Qt::OtherFocusReason);
  }
  if (failed) {
    m_failureMessage->setText(*state.error);
    return;
  }
  if (state.isInitial && state.isLoading) {
    m_list->showLoading();
    return;
  }
  // Keeps the cards, and so their open menus and questions, from being rebuilt during a change.
  // Text typed in the search meanwhile stays in m_searchText for the next render that gets past
  // this point.
  if (!state.isInitial && state.isLoading && m_list->view() == ListPage::View::List) {
    return;  // a change is under way: the list stays as it is
  }
  // Cards are made anew on each pass, so no pointer from cards() should be kept across a state
  // change or a keystroke. The list may end up empty because there are no domains or because none
  // matches the search.
  QList<QWidget*> rows;
  for (const DomainModel& domain : state.domains) {
    if (matches(domain, m_searchText)) {
      rows << new DomainCard(m_context, domain, m_list->rowParent());
    }
  }
  m_list->showRows(rows);
}

}  // namespace velto
