/*
 * Shows one branch as a read-only page with a logo, contact cards and coordinates, and offers
 * editing and deleting through a pop-up menu drawn as an overlay over the whole window. The page
 * takes its data from the branch handed to it by the route until the branch list bloc holds a
 * loaded entry with the same id, and a change in that list rebuilds the whole body. The menu only
 * reports a chosen value; the page turns it into a coroutine that checks permission and
 * connectivity before it acts. Deletion is sent to the detail bloc as an event, and its outcome
 * returns through the state handler, which shows a snackbar and, on success, reloads the list and
 * leaves the page.
 */
#include "screens/branch/branch_details_screen.h"
#include "widgets/app_icons.h"
#include "widgets/kit_parts.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/branch_detail_bloc/branch_detail_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/network_avatar.h"
#include "widgets/permission_dialog.h"
#include "widgets/submission_gate.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// The page's tints: blue for the phone card, red for the address card and for deletion, green for
// the coordinates.
const QColor& kBlue = AppTheme::info;
const QColor& kRed = AppTheme::alert;
const QColor& kGreen = AppTheme::success;

}  // namespace

// ---------------------------------------------------------------------------------------------
// BranchMenuPopup

namespace {

// The menu's panel: white with a thin border and rounded corners, drawn over the window.
class BranchMenuPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::inputBorder, 1));
    p.setBrush(Qt::white);
    // A 1 px pen is centred on its path, so the rectangle is pulled in by half a pixel. On a panel
    // 216 px wide the path runs from 0.5 to 215.5 and the stroke fills whole pixels; without the
    // inset its outer half would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }
};

}  // namespace

// The overlay becomes a child of the given widget's window, not of the widget itself, and takes
// that window's full area. A press outside the panel therefore lands on the overlay, which is how
// the menu notices it and closes. The event filter on the window keeps the two the same size.
BranchMenuPopup::BranchMenuPopup(QWidget* parent) : QWidget(parent ? parent->window() : nullptr) {
  // Closing also deletes the popup, so nobody has to free it, and a pointer to it must not be kept
  // past close().
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("branchMenuOverlay"));
  m_panel = new BranchMenuPanel(this);
  m_panel->setObjectName(QStringLiteral("branchMenu"));
  a11y::describe(m_panel, QAccessible::PopupMenu);
  m_panel->setAccessibleName(QStringLiteral("Branch actions"));
  m_column = new QVBoxLayout(m_panel);
  m_column->setContentsMargins(8, 8, 8, 8);
  m_column->setSpacing(2);
  if (parentWidget()) {
    setGeometry(parentWidget()->rect());
    parentWidget()->installEventFilter(this);
  }
}

// The value serves twice: it is what chosen() reports and, prefixed with "menu:", the entry's
// object name. The order of calls is the order on screen and also the order of keyboard movement,
// since both follow from appending here.
FlatIconButton* BranchMenuPopup::addEntry(const QString& value, AppIcon icon, const QString& text,
                                          const QColor& color) {
  auto* entry = new FlatIconButton(icon, text, color, m_panel);
  entry->setObjectName(QStringLiteral("menu:") + value);
  entry->setMinimumWidth(200);
  a11y::describe(entry, QAccessible::MenuItem);
  connect(entry, &QAbstractButton::clicked, this, [this, value] {
    // Closing first hides the overlay and hands focus back before the chosen action can open a
    // dialog of its own. Emitting afterwards still works because delete-on-close is deferred to
    // the event loop, so the popup is alive for this call.
    close();
    Q_EMIT chosen(value);
  });
  m_column->addWidget(entry);
  m_entries << entry;
  return entry;
}

// Places the panel below the anchor with their right edges in line. Add the entries before calling
// this: the panel is measured here and the first entry receives the focus.
void BranchMenuPopup::popUnder(QWidget* anchor) {
  QWidget* focused = QApplication::focusWidget();
  // Remembers who gets the focus back in hideEvent(): the widget that has it now, or the anchor if
  // nothing has it or it already lies inside the menu.
  m_opener = focused && !isAncestorOf(focused) ? focused : anchor;
  m_panel->adjustSize();
  const QPoint corner = anchor->mapTo(window(), QPoint(anchor->width(), anchor->height()));
  const QPoint inHere = parentWidget() ? parentWidget()->mapFrom(window(), corner) : corner;
  // With a window 800 px wide, a panel of 216 and an anchor ending at 784, x is 784 - 216 = 568,
  // within the limit of 584. The inner max() keeps the upper bound from going below 0 in a window
  // narrower than the panel, since std::clamp requires ordered bounds; x is then 0.
  const int x = std::clamp(inHere.x() - m_panel->width(), 0, std::max(0, width() - m_panel->width()));
  m_panel->move(x, inHere.y() + 4);
  show();
  raise();
  if (!m_entries.isEmpty()) {
    m_entries.first()->setFocus(Qt::PopupFocusReason);
  }
}

void BranchMenuPopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // Arrow keys that arrive here take the same wrapping step as Tab and Shift+Tab.
  if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
    focusNextPrevChild(event->key() == Qt::Key_Down);
    return;
  }
  QWidget::keyPressEvent(event);
}

void BranchMenuPopup::mousePressEvent(QMouseEvent* event) {
  // A press beside the panel only dismisses the menu; it ends at the overlay and does not activate
  // what lies under it.
  if (!m_panel->geometry().contains(event->position().toPoint())) {
    close();
    return;
  }
  QWidget::mousePressEvent(event);
}

bool BranchMenuPopup::eventFilter(QObject* watched, QEvent* event) {
  // The resize is only observed: the base class's result is returned, so the window still handles
  // the event itself.
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

// Runs on every way of closing, so Escape, an outside press and a chosen entry all restore focus
// here. If the focus has already moved to a widget outside the menu, it is left there.
void BranchMenuPopup::hideEvent(QHideEvent* event) {
  QWidget* focused = QApplication::focusWidget();
  if (m_opener && m_opener->isVisible() && (!focused || isAncestorOf(focused))) {
    m_opener->setFocus(Qt::PopupFocusReason);
  }
  QWidget::hideEvent(event);
}

// The keyboard stays on the entries while the menu shows.
bool BranchMenuPopup::focusNextPrevChild(bool next) {
  // Once the overlay is hidden, or if it has no entries, the ordinary focus chain applies; without
  // this test focus could be sent to a hidden entry.
  if (!isVisible() || m_entries.isEmpty()) {
    return QWidget::focusNextPrevChild(next);
  }
  const qsizetype count = m_entries.size();
  const qsizetype at = m_entries.indexOf(qobject_cast<FlatIconButton*>(QApplication::focusWidget()));
  // Stepping back adds count - 1 instead of subtracting 1, so the left side of the modulo never
  // goes negative. With two entries, next from index 1 gives (1 + 1) % 2 = 0 and previous from
  // index 0 gives (0 + 1) % 2 = 1. If no entry has the focus, next starts at the first and
  // previous at the last.
  const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
  m_entries.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  // True tells Qt that the focus has been placed, so Tab does not carry it out of the menu.
  return true;
}

// ---------------------------------------------------------------------------------------------
// BranchDetailsScreen

BranchDetailsScreen::BranchDetailsScreen(AppContext& context, BranchModel branch, QWidget* parent)
    : QWidget(parent), m_context(context), m_routeBranch(std::move(branch)) {
  setObjectName(QStringLiteral("BranchDetailsScreen"));
  kit::paintBackground(this, Qt::white);

  auto* column = kit::flushColumn(this);
  // The bar has no title: the branch's name heads the page below it.
  auto* back = new FlatIconButton(AppIcon::ArrowBack, QString(), AppTheme::onSurface);
  back->setObjectName(QStringLiteral("branch_details_back"));
  back->setAccessibleName(QStringLiteral("Back"));
  kit::TitleBarLook look = kit::pageBarLook(QString(), 64, QMargins(12, 8, 16, 8), 20);
  look.titleTakesRoom = false;
  look.stretchAfterTitle = true;
  const kit::TitleBar bar = kit::titleBar(
      QString(), look, back, [this] { m_context.router.pop(); }, this);
  bar.title->hide();
  m_menuButton = new FlatIconButton(AppIcon::More, QString(), AppTheme::onSurface, bar.widget);
  m_menuButton->setObjectName(QStringLiteral("branch_details_menu"));
  m_menuButton->setAccessibleName(QStringLiteral("More actions"));
  connect(m_menuButton, &QAbstractButton::clicked, this, [this] { openMenu(); });
  bar.trailing->addWidget(m_menuButton);
  column->addWidget(bar.widget);

  auto* scroll = framelessScrollArea(this);
  auto* page = new QWidget();
  kit::paintBackground(page, Qt::white);
  m_bodyHost = new QVBoxLayout(page);
  m_bodyHost->setContentsMargins(32, 8, 32, 32);
  scroll->setWidget(page);
  column->addWidget(scroll, 1);

  m_branches = followIfProvided<BranchBloc>(m_context.providers, this, &BranchDetailsScreen::rebuild);
  // No handler is attached for permissions: canManage() reads the current state whenever an action
  // starts, and nothing drawn on the page depends on it.
  m_rbac = readIfProvided<RbacBloc>(m_context.providers);
  // The detail bloc is optional. Without it the page still shows the branch, the badge keeps its
  // fallback text and a confirmed deletion stops before its event.
  if (m_context.providers.contains<BranchDetailBloc>()) {
    m_detail = &m_context.providers.read<BranchDetailBloc>();
    // Connected before the event is added, so no state that follows from the fetch can be missed.
    connect(m_detail, &BlocBase::stateChanged, this, &BranchDetailsScreen::onDetailState);
    m_detail->add(FetchMetadata{});
  }
  // The first build comes last because it needs m_bodyHost and reads both blocs.
  rebuild();
}

// Looks the branch up by id in the loaded list, so a reload after an edit shows the new values; in
// other list states, or if the id is absent, the route's branch is used. It returns a copy, which
// a caller can hold across a suspension while the list changes.
BranchModel BranchDetailsScreen::shownBranch() const {
  if (m_branches) {
    if (const auto* loaded = std::get_if<BranchLoaded>(&m_branches->state())) {
      for (const BranchModel& branch : loaded->branches) {
        if (branch.id == m_routeBranch.id) {
          return branch;
        }
      }
    }
  }
  return m_routeBranch;
}

// Without a permission bloc the answer is no. Editing and deleting both depend on this one check.
bool BranchDetailsScreen::canManage() const {
  return m_rbac && hasPermission(m_rbac->state(), AppPermission::manageOrderTypes);
}

// Falls back to "Branch" when there is no detail bloc, the branch has no type id, the id is not
// among the held types, or the matching type has no name. The types may arrive after the first
// build, which is why refreshBadge() asks again.
QString BranchDetailsScreen::typeName() const {
  const BranchModel branch = shownBranch();
  if (m_detail && branch.branchTypeId) {
    for (const BranchTypeModel& type : heldBranchTypes(m_detail->state())) {
      if (type.id == *branch.branchTypeId) {
        return type.name.value_or(QStringLiteral("Branch"));
      }
    }
  }
  return QStringLiteral("Branch");
}

// Uses the fewest digits that still read back as the same double, then makes whole numbers look
// like decimals: 12 becomes "12.0", 12.5 stays as it is, and 1e-05 is left alone because ".0"
// after an exponent would not be a number.
QString BranchDetailsScreen::formatCoordinate(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
    text += QStringLiteral(".0");
  }
  return text;
}

QWidget* BranchDetailsScreen::sectionHeading(const QString& text) {
  auto* label = kit::text(text, 16, QFont::Bold, AppTheme::onSurface, nullptr);
  label->setContentsMargins(0, 12, 0, 0);
  return label;
}

// The card is created without a parent; it gets one when the layout it is added to belongs to a
// widget, so the caller must place it in such a layout.
QWidget* BranchDetailsScreen::infoCard(const QString& caption, const QString& value, AppIcon icon, const QColor& tint) {
  auto* card = new QFrame();
  card->setObjectName(QStringLiteral("info_card"));
  // The card, its outline and its icon square are washes of the tint the caller names.
  card->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("QFrame#info_card { background: %1; border: 1px solid %2; border-radius: 12px; }"))
          .arg(AppTheme::withOpacity(tint, 0.05).name(QColor::HexArgb),
               AppTheme::withOpacity(tint, 0.2).name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(14);
  auto* iconBox = new QLabel(card);
  iconBox->setFixedSize(40, 40);
  iconBox->setAlignment(Qt::AlignCenter);
  iconBox->setStyleSheet(AppTheme::themed(QStringLiteral("background: %1; border-radius: 10px; border: none;"))
                             .arg(AppTheme::withOpacity(tint, 0.12).name(QColor::HexArgb)));
  iconBox->setPixmap(AppIcons::pixmap(icon, 20, tint));
  row->addWidget(iconBox);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* captionLabel = kit::text(caption, 12, QFont::Normal, AppTheme::mutedText, card);
  texts->addWidget(captionLabel);
  auto* valueLabel = kit::text(value, 15, QFont::Bold, AppTheme::onSurface, card);
  valueLabel->setObjectName(QStringLiteral("info_value"));
  valueLabel->setWordWrap(true);
  valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The value carries its caption as accessible name, so a screen reader can tell which detail the
  // text belongs to.
  valueLabel->setAccessibleName(caption);
  a11y::readOnlyText(valueLabel);
  texts->addWidget(valueLabel);
  row->addLayout(texts, 1);
  card->setAccessibleName(caption);
  return card;
}

// Replaces the whole body instead of updating single labels, so optional sections appear and
// vanish with the data. Every pointer into the body has to be set again on the way, as happens
// with m_badge, since the previous widgets go away with the old body.
void BranchDetailsScreen::rebuild() {
  const BranchModel branch = shownBranch();
  if (m_body) {
    // Deletion waits for the event loop, so the old body is hidden at once; otherwise both bodies
    // would take up room in the layout until then.
    m_body->hide();
    m_body->deleteLater();
  }
  m_body = new QWidget();
  auto* column = kit::flushColumn(m_body, 12);

  auto* header = new QHBoxLayout();
  header->setSpacing(16);
  auto* ring = new QFrame(m_body);
  ring->setObjectName(QStringLiteral("branch_logo_ring"));
  // The side of 62 px and the radius of 31 in the style below belong together: half the side turns
  // the square into a circle.
  ring->setFixedSize(62, 62);
  ring->setStyleSheet(
      AppTheme::themed(QStringLiteral("QFrame#branch_logo_ring { border: 1px solid %inputBorder%; border-radius: 31px; "
                                      "background: %lightGreyFill%; }")));
  // The avatar keeps a clear margin of its own around its circle: it fills the ring inside the outline.
  auto* ringLayout = new QVBoxLayout(ring);
  ringLayout->setContentsMargins(0, 0, 0, 0);
  auto* logo = new NetworkAvatar(54, AppIcon::Store, ring);
  logo->setObjectName(QStringLiteral("branch_details_logo"));
  // A missing and an empty logo are treated alike: the avatar is given no URL and no logo name.
  if (branch.logo && !branch.logo->isEmpty()) {
    logo->setAccessibleName(QStringLiteral("Logo of ") + branch.name.value_or(QStringLiteral("the branch")));
    logo->setUrl(*branch.logo);
  }
  ringLayout->addWidget(logo);
  header->addWidget(ring, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  names->setSpacing(4);
  auto* name =
      kit::text(branch.name.value_or(QStringLiteral("Unknown Branch")), 24, QFont::Bold, AppTheme::onSurface, m_body);
  name->setObjectName(QStringLiteral("branch_details_name"));
  name->setWordWrap(true);
  names->addWidget(name);
  auto* idRow = new QHBoxLayout();
  idRow->setSpacing(10);
  auto* idLabel =
      kit::text(QStringLiteral("Branch ID: %1").arg(branch.id), 13, QFont::Normal, AppTheme::mutedText, m_body);
  idLabel->setObjectName(QStringLiteral("branch_details_id"));
  idRow->addWidget(idLabel);
  AppBadge::Options badgeOptions;
  badgeOptions.upperCase = true;
  badgeOptions.fontSize = 9;
  badgeOptions.shadow = false;
  badgeOptions.backgroundColor = AppTheme::withOpacity(AppTheme::primary, 0.12);
  badgeOptions.textColor = AppTheme::primary;
  m_badge = new AppBadge(typeName(), badgeOptions, m_body);
  m_badge->setObjectName(QStringLiteral("branch_details_type"));
  idRow->addWidget(m_badge);
  idRow->addStretch(1);
  names->addLayout(idRow);
  header->addLayout(names, 1);
  column->addLayout(header);

  if (branch.description && !branch.description->isEmpty()) {
    column->addWidget(sectionHeading(QStringLiteral("Description")));
    auto* description = kit::text(*branch.description, 14, QFont::Normal, AppTheme::strongText, m_body);
    description->setObjectName(QStringLiteral("branch_details_description"));
    description->setWordWrap(true);
    column->addWidget(description);
  }

  column->addWidget(sectionHeading(QStringLiteral("Contact Information")));
  auto* contact = new QHBoxLayout();
  contact->setSpacing(16);
  // Both cards have stretch 1, so they share the row's spare width evenly.
  contact->addWidget(
      infoCard(QStringLiteral("Phone number"), branch.phone.value_or(QStringLiteral("N/A")), AppIcon::Phone, kBlue), 1);
  contact->addWidget(
      infoCard(QStringLiteral("Address"), branch.address.value_or(QStringLiteral("N/A")), AppIcon::Location, kRed), 1);
  column->addLayout(contact);

  // Tests whether the values are present, not whether they are non-zero, so a latitude of 0 still
  // gets its card. One coordinate without the other shows nothing.
  if (branch.latitude && branch.longitude) {
    column->addWidget(sectionHeading(QStringLiteral("Location")));
    auto* coordinates =
        infoCard(QStringLiteral("Coordinates"),
                 formatCoordinate(*branch.latitude) + QStringLiteral(", ") + formatCoordinate(*branch.longitude),
                 AppIcon::Pin, kGreen);
    coordinates->setObjectName(QStringLiteral("branch_details_location"));
    column->addWidget(coordinates);
  }
  column->addStretch(1);
  m_bodyHost->addWidget(m_body);
}

// Updates the type name in place, so a state change in the detail bloc does not rebuild the body.
void BranchDetailsScreen::refreshBadge() {
  if (m_badge) {
    m_badge->setText(typeName());
  }
}

// Both entries are offered whatever the user's permissions are; the check comes when one is
// chosen. The returned popup deletes itself on closing, so the pointer is good only while the menu
// is open.
BranchMenuPopup* BranchDetailsScreen::openMenu() {
  auto* popup = new BranchMenuPopup(this);
  popup->addEntry(QStringLiteral("edit"), AppIcon::Edit, kEdit, AppTheme::onSurface);
  popup->addEntry(QStringLiteral("delete"), AppIcon::Delete, kDelete, kRed);
  connect(popup, &BranchMenuPopup::chosen, this, [this](const QString& value) {
    // Every value other than "edit" leads to deletion, so a further menu entry needs its own
    // branch here first.
    if (value == QLatin1String("edit")) {
      detach(editBranch(), QStringLiteral("branch.edit"));
    } else {
      detach(deleteBranch(), QStringLiteral("branch.delete"));
    }
  });
  popup->popUnder(m_menuButton);
  return popup;
}

QCoro::Task<> BranchDetailsScreen::editBranch() {
  // Taken before the first suspension, so that the code after it can tell whether the page still
  // exists.
  const AwaitGuard guard = m_awaits.guard();
  if (!canManage()) {
    PermissionDialog::show(this);
    co_return;
  }
  const bool isOnline = co_await kit::connected(m_context, this);
  // The guard must stay first in the condition: if the page is gone, evaluation stops there and
  // nothing that uses this object is reached.
  if (!guard || !isOnline || !ConnectivityGuard::isShown(this)) {
    co_return;
  }
  // The branch is read after the wait, so the form opens with the newest loaded values.
  m_context.router.push(QStringLiteral("/create-branch"), ArgumentMap{{QStringLiteral("branch"), shownBranch()}});
}

// Passes through the gate, the permission check, the question and the connection check in that
// order, and each can end it quietly or with its own dialog. The coroutine finishes once the event
// is sent; success or failure is reported in onDetailState().
QCoro::Task<> BranchDetailsScreen::deleteBranch() {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  if (!canManage()) {
    PermissionDialog::show(this);
    co_return;
  }
  // One copy serves both the question and the event, so the branch named to the user is the one
  // deleted even if the list reloads while the dialog is open.
  const BranchModel branch = shownBranch();
  AppConfirmDialog::Options options;
  options.icon = AppIcon::Delete;
  options.title = kDelete;
  options.message =
      QStringLiteral("Are you sure you want to delete ") + branch.name.value_or(QString()) + QStringLiteral("?");
  options.confirmText = QStringLiteral("Delete");
  options.confirmColor = kRed;
  const std::optional<bool> confirmed = co_await AppConfirmDialog::show(this, options);
  // Only an explicit yes goes on: an empty optional and false both compare unequal to true.
  if (!guard || confirmed != true || !ConnectivityGuard::isShown(this)) {
    co_return;
  }
  const bool isOnline = co_await kit::connected(m_context, this);
  // The page may have gone during this second wait too, so the checks are repeated, and m_detail
  // is tested just before its use.
  if (!guard || !isOnline || !ConnectivityGuard::isShown(this) || !m_detail) {
    co_return;
  }
  m_detail->add(DeleteBranch{branch.id});
}

void BranchDetailsScreen::onDetailState() {
  if (!m_detail) {
    return;
  }
  // Works on a copy, so the message pointers below stay valid even if a call made here moves the
  // bloc on to another state.
  const BranchDetailState state = m_detail->state();
  if (const auto* success = std::get_if<BranchDetailSuccess>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, success->message, SnackbarType::success);
    if (m_branches) {
      // The reloaded list comes back through m_branches, whose changes run rebuild().
      m_branches->add(FetchBranches{});
    }
    // A page above this one (the edit form) closes itself on the same success first; this page
    // leaves once it is on top again.
    QTimer::singleShot(0, this, [this] { m_context.router.pop(); });
    return;
  }
  if (const auto* error = std::get_if<BranchDetailError>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, error->error, SnackbarType::error);
    return;
  }
  // Any state other than success or error may have brought the branch types, so the badge looks
  // its name up again.
  refreshBadge();
}

}  // namespace velto
