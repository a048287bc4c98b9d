/*
 * Shows the current branch's dining tables as cards that can be searched, opened, edited and
 * deleted. refreshList() sends a fetch to the PropertyBloc, and the answer comes back as a state
 * of that bloc; render() turns the state into cards and is run again for each change of the search
 * text, which needs no new fetch. Cards are throwaway: each holds its own copy of its table, and a
 * render replaces them, so work that outlasts a card must not lean on its members. Changes leave
 * this code as a route push or as an event added to the bloc.
 */
#include "screens/tables/properties_screen.h"
#include "blocs/catalogue_reads.h"
#include "widgets/kit_text.h"

#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/catalogue_ui.h"
#include "widgets/delete_question.h"
#include "widgets/list_page_rows.h"
#include "widgets/list_state.h"
#include "widgets/open_when_online.h"
#include "widgets/order_ui.h"
#include "widgets/permission_dialog.h"
#include "widgets/permission_gate.h"
#include "widgets/primary_button.h"
#include "widgets/silent_loading_bar.h"
#include "widgets/submission_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace ui = catalogue_ui;

namespace {

// Without an RbacBloc the answer is no: the contains() test comes first, so read() is not reached
// when there is nothing to read.
bool granted(AppContext& context, AppPermission permission) {
  return context.providers.contains<RbacBloc>() &&
         hasPermission(context.providers.read<RbacBloc>().state(), permission);
}

// Returns the widget the caller should lay out: the control itself when there is no RbacBloc, else
// a gate built around it. gateOut is written only in the second case, so the caller's pointer must
// start as null, as m_menuGate does.
QWidget* gated(AppContext& context, AppPermission permission, QWidget* control, QWidget* parent,
               PermissionGate** gateOut) {
  if (!context.providers.contains<RbacBloc>()) {
    return control;
  }
  auto* gate = new PermissionGate(context.providers.read<RbacBloc>(), permission, control, parent);
  if (gateOut) {
    *gateOut = gate;
  }
  return gate;
}

}  // namespace

// ---- PropertySearchBar

PropertySearchBar::PropertySearchBar(std::function<void(QString)> onChanged, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("PropertySearchBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("search_box"));
  // Lets a bare QWidget paint the background and border its style sheet gives it. The sheet
  // selects by object name, so the border does not spread to the widgets inside the box.
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(AppTheme::themed(QStringLiteral(
      "#search_box { background: %lightGreyFill%; border: 1px solid %inputBorder%; border-radius: 10px; }")));
  box->setFixedHeight(44);
  auto* inner = new QHBoxLayout(box);
  inner->setContentsMargins(12, 0, 4, 0);
  auto* glyph = new QLabel(box);
  glyph->setPixmap(AppIcons::pixmap(AppIcon::Search, 20, AppTheme::mutedText, 2.0));
  inner->addWidget(glyph);
  m_field = new QLineEdit(box);
  m_field->setObjectName(QStringLiteral("search_field"));
  m_field->setPlaceholderText(QStringLiteral("Search"));
  m_field->setAccessibleName(QStringLiteral("Search"));
  m_field->setFrame(false);
  AppTheme::setRole(m_field, QStringLiteral("bareField"));
  m_field->setFont(AppTheme::font(14));
  inner->addWidget(m_field, 1);
  m_clear = ui::glyphButton(AppIcon::Close, QStringLiteral("Clear search"), box, 16);
  m_clear->setObjectName(QStringLiteral("search_clear"));
  // The field starts empty and has sent no signal yet, so the cross is hidden by hand here; from
  // then on the handler below decides.
  m_clear->setVisible(false);
  inner->addWidget(m_clear);
  row->addWidget(box);
  // textChanged also fires for changes made by code, so a press on the cross takes this same path:
  // clear() hides the cross and reports the empty text, and the cross needs no report of its own.
  connect(m_field, &QLineEdit::textChanged, this, [this](const QString& value) {
    m_clear->setVisible(!value.isEmpty());
    if (m_onChanged) {
      m_onChanged(value);
    }
  });
  connect(m_clear, &QToolButton::clicked, this, [this] {
    m_field->clear();
    // clear() has just hidden the button that was pressed, so the keyboard is placed in the field
    // explicitly.
    m_field->setFocus();
  });
}

// ---- PropertyCard

PropertyCard::PropertyCard(AppContext& context, PropertyModel table, std::function<void()> onTap, QWidget* parent)
    : CatalogueCard(parent), m_context(context), m_table(std::move(table)), m_onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("PropertyCard"));
  setAccessibleName(m_table.name + QStringLiteral(", Capacity: ") + QString::number(m_table.capacity));
  // The keyboard finds the row drawn anew after a change made from it (see the router).
  setProperty(order_ui::kFocusKey, QStringLiteral("table:%1").arg(m_table.id));
  setMinimumHeight(72);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 8, 10);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  QLabel* name = kit::text(m_table.name, 16, QFont::Bold, AppTheme::onSurface, this);
  name->setObjectName(QStringLiteral("table_name"));
  // An explicit minimum replaces the label's own lower bound, its text width, so a long name
  // cannot force the card wide.
  name->setMinimumWidth(40);
  // The cut is at a fixed 900 pixels, whatever width the card has; a name shorter than that passes
  // unchanged.
  name->setText(name->fontMetrics().elidedText(m_table.name, Qt::ElideRight, 900));
  texts->addWidget(name);
  QLabel* capacity = kit::text(QStringLiteral("Capacity: ") + QString::number(m_table.capacity), 13, QFont::Normal,
                               AppTheme::mutedText, this);
  capacity->setObjectName(QStringLiteral("table_capacity"));
  texts->addWidget(capacity);
  row->addLayout(texts, 1);
  // The mode is read once, while the card is built. In POS mode m_menu and m_menuGate stay null,
  // so users of menuButton() and menuGate() must expect that.
  if (!PosModeService::instance().isPosMode()) {
    m_menu = ui::glyphButton(AppIcon::More, QStringLiteral("Table actions"), this);
    m_menu->setObjectName(QStringLiteral("table_menu"));
    // Each row's menu says whose actions it holds (every row has one).
    m_menu->setAccessibleName(a11y::actionsFor(m_table.name));
    // The button's key differs from the card's, so the focus returns to the right one of the two:
    // table 7 has "table:7" for the row and "table_menu:7" for its menu.
    m_menu->setProperty(order_ui::kFocusKey, QStringLiteral("table_menu:%1").arg(m_table.id));
    auto* menu = new QMenu(m_menu);
    // The data string, not the visible label, is what choose() compares; a label can change
    // freely, the data cannot.
    menu->addAction(QStringLiteral("Edit"))->setData(QStringLiteral("edit"));
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    remove->setData(QStringLiteral("delete"));
    remove->setIcon(AppIcons::icon(AppIcon::Delete, AppTheme::error, 18));
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { choose(action->data().toString()); });
    // The lambda holds plain pointers. That works because the button is the connection's context
    // and the parent of the menu, so the connection ends when they do.
    connect(m_menu, &QToolButton::clicked, m_menu,
            [button = m_menu, menu] { a11y::popUpMenu(menu, button, button->accessibleName()); });
    row->addWidget(gated(m_context, AppPermission::manageOrderTypes, m_menu, this, &m_menuGate));
  }
  connect(this, &QAbstractButton::clicked, this, &PropertyCard::tapped);
}

// The permission is asked at the moment of the tap, so a role that changed since the card was
// drawn counts.
void PropertyCard::tapped() {
  if (!granted(m_context, AppPermission::manageOrderTypes)) {
    PermissionDialog::show(this);
    return;
  }
  if (m_onTap) {
    m_onTap();
  }
}

// Any value other than the two known ones is ignored. Deletion is a coroutine that waits for the
// user, so it is started here and not waited for.
void PropertyCard::choose(const QString& value) {
  if (value == QLatin1String("edit")) {
    m_context.router.push(QStringLiteral("/edit-property"), m_table);
  } else if (value == QLatin1String("delete")) {
    detach(showDeleteConfirmation(), QStringLiteral("PropertyCard.delete"));
  }
}

QCoro::Task<> PropertyCard::showDeleteConfirmation() {
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  // The attempt is a local of the coroutine and so lives across the wait below, until the
  // coroutine ends.
  if (!attempt) {
    co_return;
  }
  const AppConfirmDialog::Options options =
      kit::deleteQuestion(QStringLiteral("Delete Table"), kit::deleteNamedMessage(m_table.name));
  // The list draws its cards anew whenever the tables change (a refresh answering while the
  // question is open), this one with it; the answer still counts, through the app's context and
  // the table's id, which outlive the card.
  AppContext& context = m_context;
  const qint64 id = m_table.id;
  const std::optional<bool> confirmed = co_await AppConfirmDialog::show(this, options);
  // Comparing the optional with true sends both "no" and a question that closed without an answer
  // down the same way out. The provider is looked up only after the wait, since it may have
  // changed meanwhile.
  if (confirmed != true || !context.providers.contains<PropertyBloc>()) {
    co_return;
  }
  context.providers.read<PropertyBloc>().add(DeleteProperty{id});
}

// ---- PropertiesScreen

PropertiesScreen::PropertiesScreen(AppContext& context, QWidget* parent) : ListScreen(parent), m_context(context) {
  setObjectName(QStringLiteral("PropertiesScreen"));
  ui::paintWhite(this);
  // Read without a contains() test: PropertyBloc must be provided before this screen is built, and
  // so must RbacBloc, which the add button reads below.
  m_bloc = &m_context.providers.read<PropertyBloc>();
  QVBoxLayout* column = ui::listColumn(this, m_context, kTitle, false).column;
  column->addWidget(ui::divider(this));
  m_bar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_bar);
  // The callback reaches m_list through render() although the list is created further down; it
  // runs only once the text changes, by which time the constructor is done.
  m_search = new PropertySearchBar(
      [this](const QString& value) {
        m_searchText = value;
        render();
      },
      this);
  column->addWidget(m_search);

  m_list = new ListPage(QStringLiteral("tables"), this);
  // The margins run left, top, right, bottom: 96 pixels stay free under the last card, against 4
  // above the first.
  m_list->setListSpacing(QMargins(16, 4, 16, 96), 10);
  column->addWidget(m_list, 1);
  auto* empty = new QWidget();
  {
    auto* rows = new QVBoxLayout(empty);
    rows->addStretch(1);
    auto* glyph = new QLabel(empty);
    glyph->setPixmap(AppIcons::pixmap(AppIcon::Table, 56, AppTheme::hintText));
    rows->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* none = kit::text(QStringLiteral("No tables found"), 16, QFont::Medium, AppTheme::mutedText, empty);
    none->setObjectName(QStringLiteral("tables_empty"));
    rows->addWidget(none, 0, Qt::AlignHCenter);
    rows->addStretch(1);
  }
  m_list->setEmptyContent(empty);
  // Pulling the list down refreshes it; on the desktop F5 does.
  connect(m_list, &ListPage::refreshRequested, this, &PropertiesScreen::refreshList);
  connect(m_list, &ListPage::retryRequested, this, &PropertiesScreen::refreshList);

  m_add = ui::floatingAddButton(QStringLiteral("Add table"), AppPermission::manageOrderTypes,
                                m_context.providers.read<RbacBloc>(), m_list, m_context, this,
                                QStringLiteral("/create-property"));

  // The order matters: the screen listens first, then draws the state the bloc already holds, then
  // fetches, so the answer to the fetch finds its listener in place.
  ui::followOutcome<PropertySuccess, PropertyError>(m_bloc.data(), this, m_context, nullptr, [this] { render(); });
  render();
  refreshList();
}

// Does nothing while no branch is chosen or once the bloc is gone, which the QPointer shows as
// null.
void PropertiesScreen::refreshList() {
  const std::optional<qint64> branchId = ui::currentBranchId(m_context);
  if (!branchId || !m_bloc) {
    return;
  }
  m_bloc->add(FetchProperties{*branchId});
}

// A table "Window" for 14 is found by "WIN" (lower-cased, in the name) and by "4" (in "14"), but
// not by "window 14", as the two fields are searched apart. Spaces count: "win " finds nothing
// there.
bool PropertiesScreen::matches(const PropertyModel& table, const QString& search) {
  if (search.isEmpty()) {
    return true;
  }
  const QString needle = search.toLower();
  return table.name.toLower().contains(needle) || QString::number(table.capacity).contains(needle);
}

void PropertiesScreen::render() {
  // With the bloc gone the screen falls back to the initial state instead of reading through a
  // null pointer.
  const PropertyState state = m_bloc ? m_bloc->state() : PropertyState{PropertyInitial{}};
  const auto makeCards = [this](const PropertyLoaded& loaded) {
    QList<QWidget*> cards;
    for (const PropertyModel& table : loaded.properties) {
      if (matches(table, m_searchText)) {
        // The table is captured by value, because the card's handler can run long after the state
        // it was read from has been replaced.
        cards << new PropertyCard(
            m_context, table,
            [this, table] {
              detach(kit::openWhenOnline(m_context, this, QStringLiteral("/edit-property"), table),
                     QStringLiteral("PropertiesScreen.edit"));
            },
            m_list->rowParent());
      }
    }
    return cards;
  };
  kit::showListState<PropertyLoading, PropertyLoaded, PropertyError>(m_list, m_bar, state, makeCards,
                                                                     QStringLiteral("Error: "));
}

QWidget* PropertiesScreen::retryButton() const { return m_list->retryButton(); }

// Tables the search filters out get no card, so this can be shorter than the bloc's list.
QList<PropertyCard*> PropertiesScreen::cards() const { return kit::rowsOf<PropertyCard>(m_list); }

}  // namespace velto
