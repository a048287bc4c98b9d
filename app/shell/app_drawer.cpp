/*
 * Draws the side navigation: title, branch card, destinations and branch selector. Its content
 * hangs under one body widget, which rebuild() throws away and makes anew after a change of POS
 * mode, branch state, roles or route. What has to outlive a rebuild is therefore kept in the
 * drawer itself: the last location, the sections the user opened or folded, and whether the
 * billing button is present. Tiles and cards only run the handlers given to them, which call the
 * router or ShellFlows. Services are looked up in the providers with a test for their presence, so
 * the drawer can be drawn when some are absent.
 */
#include "shell/app_drawer.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/router/app_context.h"
#include "core/services/pos_mode_service.h"
#include "shell/router/app_router.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/network_avatar.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/shell_sources.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

namespace velto {

namespace {

constexpr int kTileHeight = 40;
// Used both by paintEvent() and by the layout of a trailing widget; the text painted beside that
// widget stops short of it only while the two agree on this inset.
constexpr int kSidePadding = 12;

// The color is filled in after themed() has run. QColor::name() gives "#rrggbb", so any
// transparency of the color is dropped.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* widget = new QLabel(text, parent);
  widget->setFont(font);
  widget->setStyleSheet(AppTheme::themed(QStringLiteral("color: %1; background: transparent;")).arg(color.name()));
  return widget;
}

// A label that cuts its text with an ellipsis to the width it is given.
class ElidedLabel : public QLabel {
 public:
  // The Ignored policy makes the label take whatever width is left, so a long branch name cannot
  // widen the drawer. The tooltip keeps the full text within reach.
  ElidedLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text)) {
    setMinimumWidth(10);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(m_full);
  }
  QString fullText() const { return m_full; }

 protected:
  // Cuts from m_full, not from the text on show; otherwise a label that was narrow once could not
  // get its letters back when widened. The label has no text until its first resize event.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
  }
  // Measured on the full text, so the hint stays the same however much is cut and setText() in
  // resizeEvent() does not shift the layout.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_full), QLabel::sizeHint().height()}; }

 private:
  QString m_full;
};

// A card or box that acts as one button when it has a handler (click, Enter or Space), and is a
// plain group of what it shows when it has none.
class ClickableFrame : public TapArea {
 public:
  explicit ClickableFrame(QWidget* parent) : TapArea(parent) {
    setFocusRingRadius(12);
    // Connected once for the frame's lifetime; setOnTap() swaps only the handler, so setting it
    // again does not make a click run twice.
    connect(this, &QAbstractButton::clicked, this, [this] {
      if (m_onTap) {
        m_onTap();
      }
    });
    // Starts the frame as a plain group. The branch card stays that way in POS mode, where no
    // handler is set.
    setOnTap({});
  }
  // Keeps focus, cursor and accessible role in step with the handler: an empty function takes the
  // frame out of the Tab order, so the keyboard does not stop on something that does nothing.
  void setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    const bool active = static_cast<bool>(m_onTap);
    setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    if (active) {
      setCursor(Qt::PointingHandCursor);
    } else {
      unsetCursor();
    }
    a11y::describe(this, active ? QAccessible::PushButton : QAccessible::Grouping);
  }

 private:
  std::function<void()> m_onTap;
};

QString orEmpty(const std::optional<QString>& text) { return text.value_or(QString()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawerTile

DrawerTile::DrawerTile(AppIcon icon, QString text, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_selected(selected) {
  a11y::setLiteralText(this, text);
  // The name is also the tile's identity across rebuilds: "drawer_item:Orders" is how rebuild()
  // finds the tile that had the focus. Two tiles with the same label could not be told apart.
  setObjectName(QStringLiteral("drawer_item:") + this->text());
  setCursor(Qt::PointingHandCursor);
  // Tab reaches every entry; a click gives it the keyboard too (what it opens gives it back).
  setFocusPolicy(Qt::TabFocus);
  a11y::describe(this, QAccessible::ListItem);
  a11y::setSelected(this, selected);
  a11y::activateOnEnter(this);
  a11y::takeKeyboardOnPress(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kTileHeight);
}

// Used for section headers. Bold also darkens the icon and the text, but the selected color wins
// over it in paintEvent().
void DrawerTile::setBold(bool bold) {
  m_bold = bold;
  update();
}

void DrawerTile::setTrailing(Trailing trailing) {
  m_trailing = trailing;
  update();
}

// Moves the icon and the text only; the highlight keeps the full width. An indent of 20 starts the
// icon at 12 + 20 = 32.
void DrawerTile::setIndent(int indent) {
  m_indent = indent;
  update();
}

// Call it at most once per tile: it installs a layout, and a widget can hold just one. The tile
// becomes the widget's parent and so deletes it. The label is still painted by hand, with room
// left for the widget in paintEvent().
void DrawerTile::setTrailingWidget(QWidget* widget) {
  m_trailingWidget = widget;
  widget->setParent(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, kSidePadding, 0);
  row->addStretch(1);
  row->addWidget(widget, 0, Qt::AlignVCenter);
}

QSize DrawerTile::sizeHint() const { return {240, kTileHeight}; }

void DrawerTile::enterEvent(QEnterEvent* event) {
  m_hover = true;
  update();
  QAbstractButton::enterEvent(event);
}

void DrawerTile::leaveEvent(QEvent* event) {
  m_hover = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void DrawerTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Two pixels are left free above and below, so a tile 40 high has a highlight 36 high and
  // neighbouring highlights do not touch.
  const QRectF area = QRectF(rect()).adjusted(0, 2, 0, -2);
  // Selection is tested before hover, so the selected tile looks the same with the pointer over
  // it.
  if (m_selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(AppTheme::primary, 0.10));
    painter.drawRoundedRect(area, 10, 10);
  } else if (m_hover) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::lightGreyFill);
    painter.drawRoundedRect(area, 10, 10);
  }
  const QColor foreground = m_selected ? AppTheme::primary : (m_bold ? AppTheme::onSurface : AppTheme::mutedText);
  const int x = kSidePadding + m_indent;
  const int iconSize = 20;
  AppIcons::paint(painter, m_icon, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), foreground);

  QFont font = AppTheme::font(14, (m_selected || m_bold) ? QFont::Bold : QFont::Normal);
  painter.setFont(font);
  painter.setPen(m_selected ? AppTheme::primary : (m_bold ? AppTheme::onSurface : AppTheme::slateText));
  // Finds where the text must end. In a tile 240 wide without indent the text starts at 12 + 20 +
  // 14 = 46 and ends at 240 - 12 = 228, or at 208 when a chevron takes 20, which leaves 162 for
  // the label. A trailing widget takes its hinted width and 8 more.
  int right = width() - kSidePadding;
  if (m_trailing != Trailing::None) {
    right -= 20;
  }
  if (m_trailingWidget) {
    right -= m_trailingWidget->sizeHint().width() + 8;
  }
  // In a very narrow tile the right edge can fall left of the start; qMax() turns that into an
  // empty rectangle instead of a negative width.
  const QRect textRect(x + iconSize + 14, 0, qMax(0, right - (x + iconSize + 14)), height());
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
  if (m_trailing != Trailing::None) {
    // In the 240 wide tile the chevron covers 210 to 228, two pixels clear of the text that ends
    // at 208.
    const QRectF chevron(width() - kSidePadding - 18, (height() - 18) / 2.0, 18, 18);
    painter.save();
    // The same icon serves both directions. Moving the origin to the chevron's centre before the
    // turn, and back after it, flips it in place; save() and restore() keep the turn away from the
    // focus ring drawn next.
    if (m_trailing == Trailing::Collapse) {
      painter.translate(chevron.center());
      painter.rotate(180);
      painter.translate(-chevron.center());
    }
    AppIcons::paint(painter, AppIcon::ChevronDown, chevron, AppTheme::mutedText);
    painter.restore();
  }
  if (hasFocus()) {
    a11y::paintFocusRing(painter, area, 10);
  }
}

// ---------------------------------------------------------------------------------------------
// ToggleSwitch

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  // A checkable button flips its own state before it emits clicked(bool). buildPosModeSwitchTile()
  // counts on this when it puts the switch back.
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  a11y::describe(this, QAccessible::CheckBox);
  a11y::activateOnEnter(this);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The track is drawn one pixel inside the widget, so that its 1.5 pixel outline is not cut off
  // at the edge.
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setPen(isChecked() ? Qt::NoPen : QPen(AppTheme::mutedText, 1.5));
  painter.setBrush(isChecked() ? AppTheme::primary : AppTheme::disabledFill);
  painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  // The knob grows when the switch is on: in a track 24 high it is 18 across, and 14 when off. Its
  // centre lies half the track's height from either end, which puts it in the middle of the
  // rounded cap.
  const qreal knob = isChecked() ? track.height() - 6 : track.height() - 10;
  const qreal cx = isChecked() ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? Qt::white : AppTheme::mutedText);
  painter.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
  if (hasFocus()) {
    a11y::paintFocusRing(painter, QRectF(rect()), height() / 2.0);
  }
}

// ---------------------------------------------------------------------------------------------
// ApplyBillingButton

ApplyBillingButton::ApplyBillingButton(AppContext& context, qint64 branchId, BillingProfileWatch* watch,
                                       QWidget* parent)
    : QWidget(parent), m_context(context), m_branchId(branchId), m_watch(watch) {
  setObjectName(QStringLiteral("ApplyBillingButton"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 4);
  column->setSpacing(12);
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setProperty("role", QStringLiteral("divider"));
  column->addWidget(divider);
  PrimaryButton::Options options;
  options.icon = AppIcon::ArrowForward;
  options.height = 44;
  // The flow is looked up at the press, not when the button is built; without ShellFlows the press
  // does nothing.
  options.onPressed = [this] {
    if (m_context.providers.contains<ShellFlows>()) {
      m_context.providers.read<ShellFlows>().showBillingPromotion(m_context, this);
    }
  };
  m_button = new PrimaryButton(AppDrawer::kApplyBilling, options, this);
  column->addWidget(m_button);

  // The watch may be null. The button is then built all the same, but refresh() keeps it hidden.
  if (m_watch) {
    connect(m_watch, &BillingProfileWatch::statusChanged, this, &ApplyBillingButton::refresh);
  }
  refresh();
}

// The button shows before the profile has been asked for and after a failed request; in any other
// status it hides itself. Hiding does not remove it from the drawer, so rebuild() and
// applyBillingButton() still count it as present.
void ApplyBillingButton::refresh() {
  bool shown = false;
  if (m_watch) {
    const auto status = m_watch->status();
    shown = status == BillingProfileWatch::Status::Initial || status == BillingProfileWatch::Status::Error;
  }
  setVisible(shown);
}

// ---------------------------------------------------------------------------------------------
// AppDrawer

AppDrawer::AppDrawer(AppContext& context, std::function<QString()> matchedLocation, QWidget* parent)
    : QWidget(parent), m_context(context), m_matchedLocation(std::move(matchedLocation)) {
  setObjectName(QStringLiteral("AppDrawer"));
  kit::paintBackground(this, Qt::white);
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);

  // Each source is followed only if it is provided at this point. One that is added to the
  // providers later is still read by rebuild(), but its changes do not start one.
  Providers& providers = m_context.providers;
  if (providers.contains<PosModeService>()) {
    connect(&providers.read<PosModeService>(), &PosModeService::isPosModeChanged, this, &AppDrawer::scheduleRebuild);
  }
  if (providers.contains<BranchBloc>()) {
    connect(&providers.read<BranchBloc>(), &BlocBase::stateChanged, this, &AppDrawer::scheduleRebuild);
  }
  if (providers.contains<RbacBloc>()) {
    connect(&providers.read<RbacBloc>(), &BlocBase::stateChanged, this, &AppDrawer::scheduleRebuild);
  }
  connect(&m_context.router, &AppRouter::locationChanged, this, &AppDrawer::scheduleRebuild);
  // The first build is done directly, so the drawer has its content as soon as it is constructed.
  rebuild();
}

// The pages that open the finance section on arrival. Keep it in step with the paths rebuild()
// gives that section: a page left out here would be shown while its entry stays folded away. A
// path may stand here although its tile is switched off.
const QStringList& AppDrawer::financePaths() {
  static const QStringList paths{"/bill-history", "/reports", "/finance", "/materialized-view", "/activity-log"};
  return paths;
}

// The same for the management section; rebuild() compares the whole location with these strings.
const QStringList& AppDrawer::managementPaths() {
  static const QStringList paths{"/members", "/domains"};
  return paths;
}

// Only whole paths match: "/printers" selects the entry, a path below it would not.
bool AppDrawer::selectsBranchSettings(const QString& location) {
  // Its own page and the pages its tiles lead to (the billing profile and the printers also have
  // entries of their own, which are marked beside it).
  static const QStringList paths{"/branch-settings", "/setup-branch-billing-profile", "/device-gate", "/devices",
                                 "/printers"};
  return paths.contains(location);
}

void AppDrawer::scheduleBillingProfileFetch() {
  // Once per appearance of the button, after its first frame, when it is still part of the drawer;
  // rebuilds while it stays (navigation, branch states, another branch) do not fetch again.
  QTimer::singleShot(0, this, [this] {
    ApplyBillingButton* button = applyBillingButton();
    if (!m_applyBillingPresent || !button || !m_context.providers.contains<BillingProfileWatch>()) {
      return;
    }
    m_context.providers.read<BillingProfileWatch>().fetchProfile(button->branchId());
  });
}

// Reads all sources into locals first, then replaces the body, then restores the focus and the
// scroll position. Nothing may keep a pointer to a widget of the drawer across this call.
void AppDrawer::rebuild() {
  Providers& providers = m_context.providers;
  const bool isPosMode = providers.contains<PosModeService>() && providers.read<PosModeService>().isPosMode();
  std::optional<BranchModel> branch;
  bool branchesLoaded = false;
  bool isMart = false;
  if (providers.contains<BranchBloc>()) {
    BranchBloc& branchBloc = providers.read<BranchBloc>();
    if (const auto* loaded = std::get_if<BranchLoaded>(&branchBloc.state())) {
      // Kept apart from the branch itself: when the list is loaded but no branch is chosen, the
      // selector at the bottom must still appear.
      branchesLoaded = true;
      branch = loaded->selectedBranch;
    }
    isMart = branchBloc.isMart();
  }
  // Without a location function, or before a page is in place, this is empty, and no destination
  // is highlighted.
  const QString location = m_matchedLocation ? m_matchedLocation() : QString();
  m_locationKnown = !location.isEmpty();
  // Arriving at a page (from another page) opens the section that leads there, so that its entry
  // is on show; rebuilds on the same page keep what the user chose.
  m_arrived = m_locationKnown && location != m_lastLocation;
  // An unknown location does not overwrite the last one. After "/reports", then nothing, then
  // "/reports" again, the third rebuild does not count as an arrival and leaves a section the user
  // folded as it is.
  if (m_locationKnown) {
    m_lastLocation = location;
  }
  const bool billing = AppConfig::enableBillingFeature();

  // A keyboard user keeps the focus on the same control across the rebuild (an entry just pressed
  // with Enter, a section just opened).
  QString focusedName;
  // Must come before the old body is hidden, since hiding it takes the focus away. Focus outside
  // the drawer is left alone, and so is a control without an object name, which could not be found
  // again.
  if (QWidget* focused = QApplication::focusWidget(); focused && m_body && m_body->isAncestorOf(focused)) {
    focusedName = focused->objectName();
  }
  // Deletion is left to the event loop, so a handler still running in one of the old widgets ends
  // on a live object. Old and new body exist side by side until then, which is why lookups start
  // from m_body and not from the drawer.
  if (m_body) {
    m_body->hide();
    m_body->deleteLater();
  }
  auto* body = new QWidget(this);
  m_body = body;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 20, 16, 16);
  column->setSpacing(0);

  // 1. The product's name.
  QLabel* title = label(kTitle, AppTheme::font(24, QFont::Bold), AppTheme::primary, body);
  title->setObjectName(QStringLiteral("drawer_title"));
  title->setContentsMargins(4, 0, 0, 0);
  column->addWidget(title);
  column->addSpacing(16);

  // 2. The branch card.
  if (branch) {
    column->addWidget(buildRestaurantCard(*branch, isPosMode));
  } else {
    QLabel* none = label(kNoBranch, AppTheme::font(14), AppTheme::mutedText, body);
    none->setObjectName(QStringLiteral("drawer_no_branch"));
    none->setContentsMargins(4, 8, 0, 8);
    column->addWidget(none);
  }
  column->addSpacing(12);

  // 3. The destinations.
  auto* scroll = framelessScrollArea(body);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  list->setObjectName(QStringLiteral("drawer_destinations"));
  list->setAccessibleName(QStringLiteral("Navigation"));
  a11y::describe(list, QAccessible::List);
  list->setAutoFillBackground(true);
  list->setPalette(palette());
  auto* entries = kit::flushColumn(list, 2);
  // Returns a handler that carries its own copy of the path. The helpers below capture by
  // reference and are used only during this call; the handler outlives it.
  const auto go = [this](const QString& path) { return [this, path] { m_context.router.go(path); }; };
  // A destination whose screen is not built yet is not offered: it would only lead to "Page Not Found".
  const auto offered = [this](const QString& path) { return m_context.router.hasScreen(path); };
  const auto item = [&](AppIcon icon, const QString& text, const QString& path) {
    return buildDrawerItem(icon, location == path, text, go(path));
  };
  const auto addItem = [&](AppIcon icon, const QString& text, const QString& path) {
    if (offered(path)) {
      entries->addWidget(item(icon, text, path));
    }
  };
  // Gathers tiles for a section instead of placing them. They belong to the drawer until
  // buildDrawerSection() moves them, so a list that was filled must be handed on.
  const auto addTo = [&](QList<DrawerTile*>& section, AppIcon icon, const QString& text, const QString& path) {
    if (offered(path)) {
      section << item(icon, text, path);
    }
  };

  addItem(AppIcon::Orders, QStringLiteral("Orders"), QStringLiteral("/orders"));
  addItem(AppIcon::Categories, QStringLiteral("Categories"), QStringLiteral("/categories"));
  addItem(AppIcon::Products, QStringLiteral("Products"), QStringLiteral("/products"));
  addItem(AppIcon::Collections, QStringLiteral("Collections"), QStringLiteral("/collections"));
  addItem(AppIcon::Menu, QStringLiteral("Menu"), QStringLiteral("/menus"));
  // Tables are left out for a mart; as the state is read anew on each branch change, the entry
  // comes and goes with the chosen branch.
  if (!isMart) {
    addItem(AppIcon::Properties, QStringLiteral("Properties"), QStringLiteral("/properties"));
  }
  if (AppConfig::inventory().isEnabled) {
    addItem(AppIcon::Stock, QStringLiteral("Stock"), QStringLiteral("/inventory/dashboard"));
  }

  QList<DrawerTile*> finance;
  if (billing) {
    addTo(finance, AppIcon::BillHistory, QStringLiteral("Bill History"), QStringLiteral("/bill-history"));
  }
  addTo(finance, AppIcon::Reports, QStringLiteral("Reports"), QStringLiteral("/reports"));
  addTo(finance, AppIcon::Finance, QStringLiteral("Finance"), QStringLiteral("/finance"));
  addTo(finance, AppIcon::MaterializedView, QStringLiteral("Materialized View"), QStringLiteral("/materialized-view"));
  addTo(finance, AppIcon::ActivityLog, QStringLiteral("Activity Log"), QStringLiteral("/activity-log"));
  // When no page of the section is offered, its header is left out too; it would open onto
  // nothing.
  if (!finance.isEmpty()) {
    entries->addWidget(
        buildDrawerSection(finance, AppIcon::FinanceReports, financePaths().contains(location), kFinanceSection));
  }

  QList<DrawerTile*> management;
  addTo(management, AppIcon::Members, QStringLiteral("Members"), QStringLiteral("/members"));
  if (AppConfig::enableProductsFeature()) {
    addTo(management, AppIcon::Domains, QStringLiteral("Domains"), QStringLiteral("/domains"));
  }
  if (!management.isEmpty()) {
    entries->addWidget(
        buildDrawerSection(management, AppIcon::Management, managementPaths().contains(location), kManagementSection));
  }

  // One entry is highlighted at a time: on the pages "Branch Settings" leads to it is that one, also
  // where the page has an entry of its own ("Manage Printers", "Billing Profile").
  const bool branchSettingsShown = !isPosMode && offered(QStringLiteral("/branch-settings"));
  // On "/printers" outside POS mode this is true and "Manage Printers" stays plain. In POS mode
  // "Branch Settings" is not shown, so this is false and "Manage Printers" takes the highlight.
  const bool branchSettingsSelected = branchSettingsShown && selectsBranchSettings(location);
  if (branchSettingsShown) {
    entries->addWidget(buildDrawerItem(AppIcon::BranchSettings, branchSettingsSelected,
                                       QStringLiteral("Branch Settings"), go(QStringLiteral("/branch-settings"))));
  }
  if (AppConfig::enablePrinting() && offered(QStringLiteral("/printers"))) {
    // Reachable in POS mode too: printers are set up on the terminal itself.
    entries->addWidget(buildDrawerItem(AppIcon::BranchSettings,
                                       !branchSettingsSelected && location == QLatin1String("/printers"),
                                       QStringLiteral("Manage Printers"), go(QStringLiteral("/printers"))));
  }
  if (!isPosMode && billing && branch) {
    // Tax and billing: the branch's billing profile (set-up, details and edit).
    const qint64 profileBranch = branch->id;
    entries->addWidget(buildDrawerItem(
        AppIcon::Finance, !branchSettingsSelected && location == QLatin1String("/setup-branch-billing-profile"),
        QStringLiteral("Billing Profile"), [this, profileBranch] {
          m_context.router.go(QStringLiteral("/setup-branch-billing-profile"), static_cast<int>(profileBranch));
        }));
  }
  // The tile is absent in POS mode, so the switch here serves to turn the mode on; its handler has
  // no branch for turning it off.
  if (!isPosMode && billing) {
    entries->addWidget(buildPosModeSwitchTile());
  }
  if (!isPosMode && billing && AppConfig::showApplyBilling() && branch) {
    // Null when no watch is provided, which the button accepts.
    BillingProfileWatch* watch = readIfProvided<BillingProfileWatch>(providers);
    entries->addWidget(new ApplyBillingButton(m_context, branch->id, watch, list));
    // Only the step from absent to present starts a fetch. The flag is cleared when a rebuild
    // leaves the button out, for instance in POS mode, so its next appearance fetches again.
    if (!m_applyBillingPresent) {
      m_applyBillingPresent = true;
      scheduleBillingProfileFetch();
    }
  } else {
    m_applyBillingPresent = false;
  }
  entries->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  // 4. The branch selector.
  if (branchesLoaded && !isPosMode) {
    // Loaded branches are enough for the selector; the chosen one may still be missing, and
    // buildBottomSelector() then shows its prompt.
    column->addSpacing(8);
    column->addWidget(buildBottomSelector(branch));
  }
  m_layout->addWidget(body);
  a11y::orderTabsAsTree(body);  // the entries of a section were made before their header
  // Shown at once rather than later by the layout, so that the focus set below goes to a control
  // already on show.
  body->show();
  QWidget* onShow = nullptr;  // the entry kept in view: the keyboard's, else the highlighted one
  if (!focusedName.isEmpty()) {
    // An entry that now sits in a folded section is found but not visible to the body, and does
    // not get the focus.
    if (auto* again = body->findChild<QWidget*>(focusedName); again && again->isVisibleTo(body)) {
      again->setFocus(Qt::TabFocusReason);
      // The branch card and the selector lie outside the scrolled list: they get the focus back,
      // but there is nothing to scroll to, so the highlighted entry is brought into view instead.
      onShow = list->isAncestorOf(again) ? again : nullptr;
    }
  }
  if (!onShow) {
    // Picks the first highlighted tile that can be seen. If its section is folded there is none,
    // and the new list stays at its top.
    for (DrawerTile* tile : list->findChildren<DrawerTile*>()) {
      if (!onShow && tile->isSelected() && tile->isVisibleTo(list)) {
        onShow = tile;
      }
    }
  }
  if (onShow) {
    // Once the list has its size (the next turn of the event loop).
    QPointer<QScrollArea> area(scroll);
    // Another rebuild may delete both widgets before the timer fires; the QPointers then read as
    // null and the callback ends.
    QPointer<QWidget> entry(onShow);
    QTimer::singleShot(0, scroll, [area, entry] {
      if (!area || !entry) {
        return;
      }
      if (QLayout* around = area->parentWidget()->layout()) {
        around->activate();  // sizes the list before its entry is measured
      }
      // No margin sideways, 8 pixels above and below, so the entry does not stick to the edge of
      // the view.
      area->ensureWidgetVisible(entry, 0, 8);
    });
  }
}

QWidget* AppDrawer::buildRestaurantCard(const BranchModel& branch, bool isPosMode) {
  auto* card = new ClickableFrame(this);
  card->setObjectName(QStringLiteral("drawer_branch_card"));
  // The drawer is drawn anew on every branch, role and mode change, also while the branch details
  // it opened cover it: the key lets the keyboard come back to the card built in its place.
  card->setProperty(order_ui::kFocusKey, QStringLiteral("drawer_branch_card"));
  card->setProperty("role", QStringLiteral("card"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(6);

  auto* first = new QHBoxLayout();
  first->setSpacing(10);
  // A logo made only of spaces counts as none. Passing this test also means the optional holds a
  // value, which setUrl() below relies on.
  if (!orEmpty(branch.logo).trimmed().isEmpty()) {
    auto* logo = new NetworkAvatar(36, AppIcon::Store, card);
    logo->setObjectName(QStringLiteral("drawer_branch_logo"));
    logo->setUrl(*branch.logo);
    first->addWidget(logo, 0, Qt::AlignTop);
  }

  auto* nameColumn = new QVBoxLayout();
  nameColumn->setSpacing(4);
  const QString name = branch.name && !branch.name->isEmpty() ? *branch.name : QStringLiteral("Branch");
  auto* nameLabel = new ElidedLabel(name, card);
  nameLabel->setObjectName(QStringLiteral("drawer_branch_name"));
  nameLabel->setFont(AppTheme::font(15, QFont::Bold));
  nameColumn->addWidget(nameLabel);

  // The branch-type badge: the name of the loaded type whose id is the branch's type id.
  QString typeName;
  // The type name needs a loaded branch state and a type with the same id and a name that is not
  // empty. If any of these is missing typeName stays empty, and both the badge and the accessible
  // name fall back to "Branch".
  if (m_context.providers.contains<BranchBloc>()) {
    if (const auto* loaded = std::get_if<BranchLoaded>(&m_context.providers.read<BranchBloc>().state())) {
      for (const BranchTypeModel& type : loaded->branchTypes) {
        if (branch.branchTypeId && type.id == *branch.branchTypeId && type.name && !type.name->isEmpty()) {
          typeName = *type.name;
          break;
        }
      }
    }
  }
  AppBadge::Options badgeOptions;
  badgeOptions.upperCase = true;
  badgeOptions.backgroundColor = AppTheme::withOpacity(AppTheme::primary, 0.12);
  badgeOptions.textColor = AppTheme::primary;
  badgeOptions.fontSize = 9;
  auto* badge = new AppBadge(typeName.isEmpty() ? QStringLiteral("Branch") : typeName, badgeOptions, card);
  badge->setObjectName(QStringLiteral("drawer_branch_type"));
  nameColumn->addWidget(badge, 0, Qt::AlignLeft);
  first->addLayout(nameColumn, 1);

  auto* chevron = new QLabel(card);
  chevron->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 16, AppTheme::mutedText));
  first->addWidget(chevron, 0, Qt::AlignTop);
  column->addLayout(first);

  const QString description = branch.description && !branch.description->isEmpty()
                                  ? *branch.description
                                  : QStringLiteral("A cozy and inviting restaurant...");
  auto* descriptionLabel = new ElidedLabel(description, card);
  descriptionLabel->setObjectName(QStringLiteral("drawer_branch_description"));
  descriptionLabel->setFont(AppTheme::font(12));
  descriptionLabel->setProperty("role", QStringLiteral("captionMuted"));
  column->addWidget(descriptionLabel);

  const QString typeText = typeName.isEmpty() ? QStringLiteral("Branch") : typeName;
  // Avoids saying one word twice. A branch "Harbour" of type "Cafe" is read as "Harbour, Cafe";
  // one with neither name nor type is read as "Branch", not "Branch, Branch".
  card->setAccessibleName(name == typeText ? name : name + QStringLiteral(", ") + typeText);
  card->setAccessibleDescription(description);
  if (!isPosMode) {
    // The branch is captured by value: the details page gets the one this card shows, even if the
    // bloc's state has moved on.
    card->setOnTap([this, branch] { m_context.router.push(QStringLiteral("/branch-details"), branch); });
  }
  return card;
}

QWidget* AppDrawer::buildBottomSelector(const std::optional<BranchModel>& branch) {
  auto* box = new ClickableFrame(this);
  box->setObjectName(QStringLiteral("drawer_branch_selector"));
  box->setStyleSheet(AppTheme::themed(QStringLiteral(
      "#drawer_branch_selector { background: white; border: 1px solid %inputBorder%; border-radius: 10px; }")));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 10, 10);
  auto* icon = new QLabel(box);
  icon->setPixmap(AppIcons::pixmap(AppIcon::Store, 18, AppTheme::mutedText));
  row->addWidget(icon);
  // A missing branch, a missing name and an empty name all lead to the prompt, so a chosen branch
  // without a name looks here as if none were chosen.
  const QString name = branch && branch->name && !branch->name->isEmpty() ? *branch->name : kSelectBranch;
  auto* text = new ElidedLabel(name, box);
  text->setObjectName(QStringLiteral("drawer_branch_selector_text"));
  text->setFont(AppTheme::font(14, QFont::Medium));
  row->addWidget(text, 1);
  auto* arrow = new QLabel(box);
  arrow->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 18, AppTheme::mutedText));
  row->addWidget(arrow);
  box->setAccessibleName(name);
  box->setAccessibleDescription(QStringLiteral("Choose the branch to work in"));
  box->setOnTap([this] { m_context.router.push(QStringLiteral("/select-branch")); });
  return box;
}

// Makes a tile that belongs to the drawer until a layout or a section takes it over. onTap is
// called without a test for emptiness, so callers must pass a real function. The tile is also the
// connection's context, so the handler goes when the tile does.
DrawerTile* AppDrawer::buildDrawerItem(AppIcon icon, bool selected, const QString& text, std::function<void()> onTap) {
  auto* tile = new DrawerTile(icon, text, selected, this);
  tile->setProperty("selected", selected);
  connect(tile, &QAbstractButton::clicked, tile, [onTap = std::move(onTap)] { onTap(); });
  return tile;
}

// Puts a header above a foldable box of entries. The header is itself a tile, but it is not marked
// as selected and opens no page; a click folds or unfolds the box.
QWidget* AppDrawer::buildDrawerSection(const QList<DrawerTile*>& entries, AppIcon icon, bool initiallyExpanded,
                                       const QString& title) {
  auto* section = new QWidget(this);
  section->setObjectName(QStringLiteral("drawer_section:") + title);
  auto* column = kit::flushColumn(section, 2);
  auto* header = new DrawerTile(icon, title, false, section);
  header->setBold(true);
  a11y::describe(header, QAccessible::PushButton);
  column->addWidget(header);
  auto* children = new QWidget(section);
  children->setObjectName(QStringLiteral("drawer_section_entries:") + title);
  auto* childColumn = kit::flushColumn(children, 2);
  for (DrawerTile* entry : entries) {
    // Moving the entries under the box lets them fold with it, and puts them below m_body, where
    // the queries look and from where they are deleted.
    entry->setParent(children);
    entry->setIndent(20);
    childColumn->addWidget(entry);
  }
  column->addWidget(children);

  // The location decides when the section first appears and when a page of the section is arrived
  // at; in between only the user's toggles. (A drawer built before its page is in place has no
  // location yet: nothing is decided then.)
  if (m_locationKnown && (!m_sectionChoice.contains(title) || (m_arrived && initiallyExpanded))) {
    // An example: the first build on "/orders" stores "folded" for the finance section. Going to
    // "/reports" stores "open". Going back to "/orders" stores nothing, so the section stays open
    // until the user folds it.
    m_sectionChoice.insert(title, initiallyExpanded);
  }
  // While nothing is stored the start value is used but not kept, so the first build with a known
  // location can still decide.
  const bool expanded = m_sectionChoice.value(title, initiallyExpanded);
  children->setVisible(expanded);
  header->setTrailing(expanded ? DrawerTile::Trailing::Collapse : DrawerTile::Trailing::Expand);
  a11y::setExpanded(header, expanded);
  // A click changes this section in place, with no rebuild, and stores the choice for the next
  // one. The captured header and box are parts of the same section, so they last as long as the
  // header can be clicked.
  connect(header, &QAbstractButton::clicked, this, [this, title, header, children] {
    const bool open = !children->isVisible();
    m_sectionChoice.insert(title, open);
    children->setVisible(open);
    header->setTrailing(open ? DrawerTile::Trailing::Collapse : DrawerTile::Trailing::Expand);
    a11y::setExpanded(header, open);
  });
  return section;
}

QWidget* AppDrawer::buildPosModeSwitchTile() {
  auto* tile = new DrawerTile(AppIcon::PosMode, QStringLiteral("POS Mode"), false, this);
  tile->setObjectName(QStringLiteral("PosModeSwitchTile"));
  // The switch is the control (focus, name, checked state); the row around it only widens the
  // area a click reaches.
  tile->setFocusPolicy(Qt::NoFocus);
  a11y::describe(tile, QAccessible::Grouping);
  // Made without a parent; setTrailingWidget() below gives it to the tile.
  auto* toggle = new ToggleSwitch();
  toggle->setObjectName(QStringLiteral("pos_mode_switch"));
  toggle->setAccessibleName(QStringLiteral("POS Mode"));
  const bool isPosMode =
      m_context.providers.contains<PosModeService>() && m_context.providers.read<PosModeService>().isPosMode();
  toggle->setChecked(isPosMode);
  tile->setTrailingWidget(toggle);
  const auto changed = [this, toggle](bool on) {
    // Traced from off: a click on the switch has already turned it on, so on is true and this sets
    // it back to off. A click on the row has not touched it, and this changes nothing.
    // setChecked() does not emit clicked, so the handler does not call itself. The switch follows
    // the real mode through a rebuild.
    toggle->setChecked(!on);  // the switch shows the flag, never the tap
    const bool owner =
        m_context.providers.contains<RbacBloc>() && isOwner(m_context.providers.read<RbacBloc>().state());
    // Without an RbacBloc nobody counts as the owner, and the press ends in this notice.
    if (!owner) {
      AppConfirmDialog::Options options;
      options.title = QStringLiteral("Access Restricted");
      options.message = QStringLiteral("Only the organization owner can manage POS mode.");
      options.confirmText = QStringLiteral("OK");
      options.showCancel = false;
      AppConfirmDialog::open(this, options);
      return;
    }
    if (on && m_context.providers.contains<ShellFlows>()) {
      m_context.providers.read<ShellFlows>().enablePosMode(m_context, this);
    }
  };
  connect(toggle, &QAbstractButton::clicked, this, changed);
  // The row asks for the opposite of what the switch shows, which is the value a click on the
  // switch itself would deliver; both ways then share one handler.
  connect(tile, &QAbstractButton::clicked, this, [toggle, changed] { changed(!toggle->isChecked()); });
  return tile;
}

// ---------------------------------------------------------------------------------------------
// Queries for tests and diagnostics

QStringList AppDrawer::destinationLabels() const {
  QStringList labels;
  if (!m_body) {
    return labels;
  }
  for (const DrawerTile* tile : m_body->findChildren<DrawerTile*>()) {
    labels << tile->text();
  }
  return labels;
}

// Gives the first highlighted tile only. selectedLabels() returns them all, and so can show
// whether more than one is highlighted.
QString AppDrawer::selectedLabel() const {
  if (!m_body) {
    return {};
  }
  for (const DrawerTile* tile : m_body->findChildren<DrawerTile*>()) {
    if (tile->isSelected()) {
      return tile->text();
    }
  }
  return {};
}

QStringList AppDrawer::selectedLabels() const {
  QStringList labels;
  if (!m_body) {
    return labels;
  }
  for (const DrawerTile* tile : m_body->findChildren<DrawerTile*>()) {
    if (tile->isSelected()) {
      labels << tile->text();
    }
  }
  return labels;
}

// Compares the whole label, case included, and also finds entries in folded sections. The pointer
// is good only until the next rebuild.
DrawerTile* AppDrawer::tile(const QString& text) const {
  if (!m_body) {
    return nullptr;
  }
  for (DrawerTile* tile : m_body->findChildren<DrawerTile*>()) {
    if (tile->text() == text) {
      return tile;
    }
  }
  return nullptr;
}

bool AppDrawer::isSectionExpanded(const QString& title) const {
  const QWidget* children =
      m_body ? m_body->findChild<QWidget*>(QStringLiteral("drawer_section_entries:") + title) : nullptr;
  // isHidden() tells whether the box itself was folded. isVisible() would also be false while the
  // drawer is off the screen. An unknown title gives false.
  return children && !children->isHidden();
}

bool AppDrawer::hasBranchSelector() const {
  return m_body && m_body->findChild<QWidget*>(QStringLiteral("drawer_branch_selector"));
}

bool AppDrawer::hasPosModeSwitch() const {
  return m_body && m_body->findChild<QWidget*>(QStringLiteral("PosModeSwitchTile"));
}

// Finds the button also while it is hidden by its status. Searching m_body leaves out a button of
// the previous body that still waits for deletion.
ApplyBillingButton* AppDrawer::applyBillingButton() const {
  return m_body ? m_body->findChild<ApplyBillingButton*>() : nullptr;
}

QWidget* AppDrawer::branchCard() const {
  return m_body ? m_body->findChild<QWidget*>(QStringLiteral("drawer_branch_card")) : nullptr;
}

}  // namespace velto
