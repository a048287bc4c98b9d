/*
 * Shows a list of branches as cards and switches the application to the tapped one. BranchBloc is
 * the source of the data: FetchBranches goes in, its state changes come back to rebuild, which
 * fills the ListPage with a failure, rows or a loading view. A tap runs select, which either opens
 * "/orders" directly or lets switchTo ask the router for consent and send SelectBranch. The chosen
 * id then waits in m_pendingSelection until followSelection sees it in a loaded state and
 * navigates.
 */
#include "screens/branch/branch_selection_screen.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "screens/branch/branch_type_bottom_sheet.h"
#include "themes/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/icon_button.h"
#include "widgets/kit_buttons.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

const QColor& kActiveGreen = AppTheme::success;

void paintWhite(QWidget* widget) { kit::paintBackground(widget, Qt::white); }

// The pill that marks the current branch.
QLabel* activeBadge(QWidget* parent) {
  auto* badge = new QLabel(BranchSelectionScreen::kActive, parent);
  badge->setObjectName(QStringLiteral("branch_active_badge"));
  badge->setFont(AppTheme::font(12, QFont::Bold));
  // themed gets the text with %1 still in it, and arg fills the background in afterwards. HexArgb
  // keeps the alpha in the colour name; the default form of name() would drop it and give a solid
  // fill.
  badge->setStyleSheet(AppTheme::themed(QStringLiteral("QLabel#branch_active_badge { color: %success%; border: 1px "
                                                       "solid %success%; border-radius: 11px; padding: 2px 10px; "
                                                       "background: %1; }"))
                           .arg(AppTheme::withOpacity(kActiveGreen, 0.08).name(QColor::HexArgb)));
  return badge;
}

// The small square with the switch mark on the other branches.
QLabel* switchMark(QWidget* parent) {
  auto* box = new QLabel(parent);
  box->setObjectName(QStringLiteral("branch_switch_mark"));
  // An 18 pixel mark centred in 32 leaves 7 pixels on each side.
  box->setFixedSize(32, 32);
  box->setAlignment(Qt::AlignCenter);
  box->setStyleSheet(
      AppTheme::themed(QStringLiteral("QLabel#branch_switch_mark { background: %primary%; border-radius: 8px; }")));
  box->setPixmap(AppIcons::pixmap(AppIcon::Sync, 18, Qt::white));
  return box;
}

}  // namespace

// The page widget has to exist before the closing rebuild call, since that call shows its result
// through m_page and takes the parent of the cards from it.
BranchSelectionScreen::BranchSelectionScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("BranchSelectionScreen"));
  paintWhite(this);
  auto* column = kit::flushColumn(this);

  // Back, when the page was pushed (from the drawer's branch selector); not on the page the start
  // leads to.
  m_back = new IconButton(AppIcon::ArrowBack, AppTheme::onSurface, 22);
  m_back->setObjectName(QStringLiteral("select_branch_back"));
  m_back->setAccessibleName(QStringLiteral("Back"));
  // Hidden until showEvent asks the router whether there is a page to go back to.
  m_back->setVisible(false);
  kit::TitleBarLook look = kit::pageBarLook(QStringLiteral("select_branch_app_bar"), 64, QMargins(12, 8, 16, 8), 20);
  look.speaksTitle = true;
  const kit::TitleBar bar = kit::titleBar(
      kTitle, look, m_back, [this] { m_context.router.pop(); }, this);
  bar.row->insertSpacing(1, 4);
  bar.title->setContentsMargins(8, 0, 0, 0);
  m_newBranch = new FlatIconButton(AppIcon::Plus, kNewBranch, AppTheme::primary, bar.widget);
  m_newBranch->setObjectName(QStringLiteral("select_branch_new"));
  connect(m_newBranch, &QAbstractButton::clicked, this, [this] { showBranchTypeBottomSheet(m_context, this); });
  bar.trailing->addWidget(m_newBranch);
  column->addWidget(bar.widget);
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  AppTheme::setRole(divider, QStringLiteral("divider"));
  column->addWidget(divider);

  m_page = new ListPage(QStringLiteral("select_branch"), this);
  m_page->setListSpacing(QMargins(24, 20, 24, 20), 12);
  connect(m_page, &ListPage::retryRequested, this, &BranchSelectionScreen::fetch);
  connect(m_page, &ListPage::refreshRequested, this, &BranchSelectionScreen::fetch);
  auto* empty = new QWidget();
  auto* emptyColumn = new QVBoxLayout(empty);
  // The stretches of 1 here and 2 at the end put the content above the middle: of 300 spare
  // pixels, 100 go above it and 200 below.
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(AppIcons::label(AppIcon::Store, 64, AppTheme::hintText, empty), 0, Qt::AlignCenter);
  emptyColumn->addSpacing(8);
  auto* heading = kit::text(kNoBranches, 20, QFont::Bold, AppTheme::onSurface, empty);
  heading->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(heading, 0, Qt::AlignCenter);
  auto* text = kit::text(kNoBranchesText, 14, QFont::Normal, AppTheme::mutedText, empty);
  text->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(text, 0, Qt::AlignCenter);
  emptyColumn->addSpacing(16);
  PrimaryButton::Options options;
  options.width = 280;
  options.onPressed = [this] { showBranchTypeBottomSheet(m_context, this); };
  m_create = new PrimaryButton(kCreateBranch, options, empty);
  m_create->setObjectName(QStringLiteral("select_branch_create"));
  m_create->setAccessibleName(kCreateBranch);
  emptyColumn->addWidget(m_create, 0, Qt::AlignCenter);
  emptyColumn->addStretch(2);
  m_page->setEmptyContent(empty);
  column->addWidget(m_page, 1);

  // Without a BranchBloc among the providers, m_branches stays null and fetch and select do
  // nothing. Both slots are connected before the first fetch so that no state change is missed,
  // and rebuild is connected first so the cards are renewed before followSelection may leave the
  // page.
  if (m_context.providers.contains<BranchBloc>()) {
    m_branches = &m_context.providers.read<BranchBloc>();
    connect(m_branches, &BlocBase::stateChanged, this, &BranchSelectionScreen::rebuild);
    connect(m_branches, &BlocBase::stateChanged, this, &BranchSelectionScreen::followSelection);
    m_branches->add(FetchBranches{});
  }
  // Draws the state the bloc holds now, without waiting for the next change.
  rebuild();
}

// Serves both retry and refresh. It returns no result: the answer arrives as a state change that
// runs rebuild.
void BranchSelectionScreen::fetch() {
  if (m_branches) {
    m_branches->add(FetchBranches{});
  }
}

// Derived from the list page rather than stored, so the two cannot disagree. A page view not named
// here counts as the spinner.
BranchSelectionScreen::View BranchSelectionScreen::view() const {
  switch (m_page->view()) {
    case ListPage::View::Failure:
      return View::Error;
    case ListPage::View::Empty:
      return View::Empty;
    case ListPage::View::List:
      return View::List;
    default:
      return View::Spinner;
  }
}

QString BranchSelectionScreen::errorText() const { return m_page->failureText(); }

// Asked again at each show, because the answer depends on the router's stack at that moment.
void BranchSelectionScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_back->setVisible(m_context.router.canPop());
}

void BranchSelectionScreen::rebuild() {
  // This is a copy, so the pointers taken from it below stay valid for the whole rebuild even if
  // the bloc moves on.
  const BranchState state = m_branches ? m_branches->state() : BranchState{};
  if (const auto* error = std::get_if<BranchError>(&state)) {
    m_cards.clear();
    m_page->showFailure(error->error);
  } else if (const auto* loaded = std::get_if<BranchLoaded>(&state)) {
    // m_cards holds plain pointers to the cards of the last build, so it is emptied before the
    // page changes its content.
    m_cards.clear();
    // With no selected branch this stays empty and no card is marked. With 7 selected among 3, 7
    // and 9, the second card is the current one.
    const std::optional<qint64> currentId =
        loaded->selectedBranch ? std::optional<qint64>(loaded->selectedBranch->id) : std::nullopt;
    QList<QWidget*> rows;
    for (const BranchModel& branch : loaded->branches) {
      rows << buildCard(branch, currentId && *currentId == branch.id);
    }
    m_page->showRows(rows);  // the keyboard stays on the same card across rebuilds
  } else {
    m_cards.clear();
    m_page->showLoading();
  }
}

// Also appends the card to m_cards, so it must be called once per branch and in list order.
QWidget* BranchSelectionScreen::buildCard(const BranchModel& branch, bool current) {
  auto* card = new CardButton(m_page->rowParent());
  card->setObjectName(QStringLiteral("branch_card"));
  card->setCheckable(false);
  if (current) {
    card->setBorderColor(AppTheme::withOpacity(kActiveGreen, 0.6));
  }
  // The fallback covers a missing name only; an empty one is kept. Address and phone below treat
  // empty like missing.
  const QString name = branch.name.value_or(QStringLiteral("Branch"));
  const QString address = branch.address && !branch.address->isEmpty() ? *branch.address : kNoAddress;
  card->setAccessibleName(name);
  // Joins the details into one spoken line: a current branch with neither address nor phone reads
  // "No address provided, Active".
  QString description = address;
  if (branch.phone && !branch.phone->isEmpty()) {
    description += QStringLiteral(", ") + *branch.phone;
  }
  if (current) {
    description += QStringLiteral(", ") + kActive;
  }
  card->setAccessibleDescription(description);

  auto* storeBox = new QLabel(card);
  storeBox->setFixedSize(44, 44);
  storeBox->setAlignment(Qt::AlignCenter);
  AppTheme::setRole(storeBox, QStringLiteral("iconTile"));
  storeBox->setPixmap(AppIcons::pixmap(AppIcon::Store, 24, AppTheme::primary));
  card->row()->addWidget(storeBox, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* nameLabel = kit::text(name, 16, QFont::Bold, AppTheme::onSurface, card);
  nameLabel->setObjectName(QStringLiteral("branch_card_name"));
  // An explicit minimum replaces the label's own size hint, so a long name cannot force the card
  // wider. Zero would count as unset.
  nameLabel->setMinimumWidth(1);
  texts->addWidget(nameLabel);
  auto* addressRow = new QHBoxLayout();
  addressRow->setSpacing(6);
  addressRow->addWidget(AppIcons::label(AppIcon::Location, 14, AppTheme::mutedText, card));
  auto* addressLabel = kit::text(address, 13, QFont::Normal, AppTheme::mutedText, card);
  addressLabel->setObjectName(QStringLiteral("branch_card_address"));
  addressLabel->setMinimumWidth(1);
  addressRow->addWidget(addressLabel, 1);
  texts->addLayout(addressRow);
  if (branch.phone && !branch.phone->isEmpty()) {
    auto* phoneRow = new QHBoxLayout();
    phoneRow->setSpacing(6);
    phoneRow->addWidget(AppIcons::label(AppIcon::Phone, 14, AppTheme::mutedText, card));
    auto* phoneLabel = kit::text(*branch.phone, 13, QFont::Normal, AppTheme::mutedText, card);
    phoneLabel->setObjectName(QStringLiteral("branch_card_phone"));
    phoneRow->addWidget(phoneLabel, 1);
    texts->addLayout(phoneRow);
  }
  card->row()->addLayout(texts, 1);
  card->row()->addWidget(current ? static_cast<QWidget*>(activeBadge(card)) : switchMark(card), 0, Qt::AlignVCenter);

  // The id is copied because branch refers into the state local to rebuild, which is gone by the
  // time of a click.
  const qint64 id = branch.id;
  connect(card, &QAbstractButton::clicked, this, [this, id] { select(id); });
  m_cards << card;
  return card;
}

void BranchSelectionScreen::select(qint64 branchId) {
  if (!m_branches) {
    return;
  }
  // The branch that is already current produces no new state: open the dashboard at once.
  if (m_branches->selectedBranchId() == branchId) {
    m_context.router.go(QStringLiteral("/orders"));
    return;
  }
  // The click handler cannot wait, so the coroutine runs on by itself.
  detach(switchTo(branchId), QStringLiteral("branch.select"));
}

QCoro::Task<> BranchSelectionScreen::switchTo(qint64 branchId) {
  // The pages the dashboard replaces are asked first (an order being taken asks about its cart):
  // the branch changes only once they let go, and stays as it was when one of them stays.
  const AwaitGuard guard = m_awaits.guard();
  const bool leave = co_await m_context.router.confirmGo(QStringLiteral("/orders"));
  // The page may have been destroyed during the wait. The guard is tested first so that m_branches
  // is not touched in that case.
  if (!guard || !leave || !m_branches) {
    co_return;
  }
  // Set before the event is added, so that followSelection finds the request even if the new state
  // is published at once.
  m_pendingSelection = branchId;
  m_branches->add(SelectBranch{branchId});
}

// Runs on each state change but acts only on the awaited one: with 7 pending, a loaded state that
// still has 3 selected is passed over, and one with 7 opens the dashboard.
void BranchSelectionScreen::followSelection() {
  if (!m_pendingSelection || !m_branches) {
    return;
  }
  const auto* loaded = std::get_if<BranchLoaded>(&m_branches->state());
  if (!loaded || !loaded->selectedBranch || loaded->selectedBranch->id != *m_pendingSelection) {
    return;
  }
  // Cleared before navigating, so a later refresh with the same branch selected does not navigate
  // again. A page that is hidden by now uses up the request without moving the user.
  m_pendingSelection.reset();
  if (isVisible()) {
    m_context.router.go(QStringLiteral("/orders"));
  }
}

}  // namespace velto
