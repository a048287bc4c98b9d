/*
 * Browses a category tree level by level, working from one flat list held by the bloc. The screen
 * keeps only m_parent (the open level, empty at the root) and m_searchText; the categories
 * themselves stay in the bloc's CategoryLoaded state. User input changes one of those two values
 * or adds an event to the bloc, and each path leads to render(), which derives title, trail, cards
 * and empty texts from the current state. The category_tree helpers answer the parent and child
 * questions for it, and a tapped card either opens a deeper level or pushes the details route.
 */
#include "screens/categories/category_screen.h"
#include "blocs/catalogue_reads.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "enums/app_permission.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_icons.h"
#include "widgets/catalogue_ui.h"
#include "widgets/layout_clearing.h"
#include "widgets/list_page_rows.h"
#include "widgets/list_state.h"
#include "widgets/primary_button.h"
#include "widgets/search_line.h"
#include "widgets/silent_loading_bar.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace ui = catalogue_ui;

namespace category_tree {

// An empty parentId selects the root categories, because two empty optionals compare equal. The
// order of the input list is kept. A category whose parent is not in the list is not moved up to
// the root: with only {id 5, parent 9} loaded, the root level is empty.
QList<CategoryModel> childrenOf(const QList<CategoryModel>& all, std::optional<qint64> parentId) {
  QList<CategoryModel> children;
  for (const CategoryModel& category : all) {
    if (category.parentId == parentId) {
      children << category;
    }
  }
  return children;
}

// Counts direct children only, not deeper descendants. A root category never counts, since an
// empty optional is unequal to any id.
int childCount(const QList<CategoryModel>& all, qint64 id) {
  int count = 0;
  for (const CategoryModel& category : all) {
    count += category.parentId == id ? 1 : 0;
  }
  return count;
}

// Returns a copy of the first match, so the result stays valid when the bloc replaces its list. An
// unknown id gives an empty optional, which callers must check.
std::optional<CategoryModel> find(const QList<CategoryModel>& all, qint64 id) {
  for (const CategoryModel& category : all) {
    if (category.id == id) {
      return category;
    }
  }
  return std::nullopt;
}

// Climbs from the start to the root through parentId and prepends each step, so the result reads
// root first. With 1 at the root, 2 under 1 and 3 under 2, starting at 3 gives [1, 2, 3]. An empty
// start, or a start that is not loaded, gives an empty path.
QList<CategoryModel> trail(const QList<CategoryModel>& all, std::optional<qint64> startId) {
  QList<CategoryModel> path;
  QSet<qint64> seen;
  std::optional<qint64> at = startId;
  while (at && !seen.contains(*at)) {
    // Marked before the lookup so that a parent chain leading back here ends the loop; without it,
    // two categories naming each other as parent would hang the screen.
    seen.insert(*at);
    const std::optional<CategoryModel> category = find(all, *at);
    if (!category) {
      break;
    }
    path.prepend(*category);
    at = category->parentId;
  }
  return path;
}

}  // namespace category_tree

namespace {

// A chip of the trail strip.
QPushButton* chip(const QString& text, bool current, QWidget* parent) {
  // Auto-default is off so that a surrounding dialog would not pick the chip as its Enter button;
  // activateOnEnter is set up for the chip itself instead.
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  a11y::activateOnEnter(button);
  button->setObjectName(QStringLiteral("trail_chip"));
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(AppTheme::font(13, QFont::Medium));
  AppTheme::setRole(button, QStringLiteral("trailChip"), current ? QStringLiteral("current") : QString());
  return button;
}

QLabel* chevron(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 16, AppTheme::hintText, 2.0));
  return label;
}

}  // namespace

// ---- CategorySearchBar

CategorySearchBar::CategorySearchBar(std::function<void(QString)> onChanged, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CategorySearchBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  m_field = kit::searchLine(QStringLiteral("Search categories..."), QStringLiteral("Search categories"), this);
  m_field->setObjectName(QStringLiteral("category_search"));
  row->addWidget(m_field);
  // The callback is moved into the connection, so it lives as long as the field. textChanged also
  // fires for changes made in code, such as clear(), so the owner hears about those too.
  connect(m_field, &QLineEdit::textChanged, this, [onChanged = std::move(onChanged)](const QString& text) {
    if (onChanged) {
      onChanged(text);
    }
  });
}

// ---- CategoryCard

QString CategoryCard::subtitleFor(const CategoryModel& category, bool hasChildren, int childCount) {
  // childCount is read only when hasChildren is true: 1 gives "1 sub-category" and 3 gives "3
  // sub-categories". A leaf shows its product count instead, and a missing product list counts as
  // 0.
  if (hasChildren) {
    return QString::number(childCount) + QStringLiteral(" sub-categor") +
           (childCount == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
  }
  return QString::number(category.products ? category.products->size() : 0) + QStringLiteral(" items");
}

// The card keeps its own copy of the category, so it does not depend on the list it was built
// from. The subtitle is computed once here; a changed count needs a new card, which render()
// makes.
CategoryCard::CategoryCard(const CategoryModel& category, bool hasChildren, int childCount, std::function<void()> onTap,
                           QWidget* parent)
    : CatalogueCard(parent), m_category(category), m_subtitle(subtitleFor(category, hasChildren, childCount)) {
  setObjectName(QStringLiteral("CategoryCard"));
  setMinimumHeight(68);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  // The first matching case supplies the leading tile: a folder for a category with children, even
  // if it has an image, then the image when its URL is not empty, then the category's icon.
  QWidget* leading = nullptr;
  if (hasChildren) {
    auto* box = new QLabel(this);
    box->setFixedSize(40, 40);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(AppIcons::pixmap(AppIcon::Folder, 22, AppTheme::primary));
    AppTheme::setRole(box, QStringLiteral("iconTile"));
    leading = box;
  } else if (category.image && category.image->imageUrl && !category.image->imageUrl->isEmpty()) {
    // The picture; when it cannot be loaded the icon takes its place.
    auto* picture = new ui::Picture(AppIcon::Image, this);
    picture->setFixedSize(40, 40);
    picture->setUrl(category.image->imageUrl);
    leading = picture;
  }
  if (!leading) {
    auto* box = new QLabel(this);
    box->setFixedSize(40, 40);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(ui::iconPixmap(category.icon ? category.icon->name : std::nullopt, 22, AppTheme::mutedText));
    box->setStyleSheet(AppTheme::themed(QStringLiteral("background: %lightGreyFill%; border-radius: 10px;")));
    leading = box;
  }
  row->addWidget(leading);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(3);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(8);
  const QString name = category.name.value_or(QString());
  QLabel* title = kit::text(name, 15, QFont::DemiBold, AppTheme::onSurface, this);
  title->setObjectName(QStringLiteral("category_name"));
  // An explicit minimum replaces the label's own size hint as the lower bound, so a long name can
  // be squeezed instead of forcing the whole card wider.
  title->setMinimumWidth(20);
  titleRow->addWidget(title);
  // A category without a branch is shared rather than owned by one branch, the same test
  // isGlobal() uses.
  if (!category.branchId) {
    AppBadge::Options badge;
    badge.fontSize = 10;
    titleRow->addWidget(new AppBadge(QStringLiteral("GLOBAL"), badge, this));
  }
  titleRow->addStretch(1);
  texts->addLayout(titleRow);
  QLabel* subtitle = kit::text(m_subtitle, 13, QFont::Normal, AppTheme::mutedText, this);
  subtitle->setObjectName(QStringLiteral("category_subtitle"));
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  auto* arrow = new QLabel(this);
  arrow->setPixmap(
      AppIcons::pixmap(AppIcon::ChevronRight, 20, hasChildren ? AppTheme::primary : AppTheme::disabledText, 2.0));
  row->addWidget(arrow);
  // Joins what the card shows into one spoken name, for example "Drinks, GLOBAL, 3
  // sub-categories", because the badge and subtitle are separate child widgets.
  setAccessibleName(name + (category.branchId ? QString() : QStringLiteral(", GLOBAL")) + QStringLiteral(", ") +
                    m_subtitle);
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) {
      onTap();
    }
  });
}

// ---- CategoryScreen

CategoryScreen::CategoryScreen(AppContext& context, QWidget* parent) : ListScreen(parent), m_context(context) {
  setObjectName(QStringLiteral("CategoryScreen"));
  ui::paintWhite(this);
  // The bloc belongs to the providers, not to this screen. m_bloc is a QPointer that turns null if
  // the bloc is destroyed, which is why later uses test it first.
  m_bloc = &m_context.providers.read<CategoryBloc>();
  const ui::ListColumn top = ui::listColumn(this, m_context, QStringLiteral("Categories"), true);
  QVBoxLayout* column = top.column;
  m_back = top.bar.back;
  m_title = top.bar.title;
  connect(m_back, &QToolButton::clicked, this, &CategoryScreen::goUp);
  m_bar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_bar);
  m_search = new CategorySearchBar(
      [this](const QString& text) {
        // Stored before the event is added, so that a render caused by the bloc's answer already
        // sees the new text and picks the matching list.
        m_searchText = text;
        if (m_bloc) {
          m_bloc->add(SearchCategories{text});
        }
        render();
      },
      this);
  column->addWidget(m_search);

  m_trail = new QWidget(this);
  m_trail->setObjectName(QStringLiteral("category_trail"));
  m_trailRow = new QHBoxLayout(m_trail);
  m_trailRow->setContentsMargins(16, 4, 16, 8);
  m_trailRow->setSpacing(6);
  auto* trailScroll = framelessScrollArea(this);
  // setWidget() moves m_trail under the scroll area's viewport, which makes the scroll area its
  // grandparent; renderTrail() relies on that nesting to find the strip.
  trailScroll->setWidget(m_trail);
  trailScroll->setFixedHeight(48);
  trailScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  trailScroll->setObjectName(QStringLiteral("category_trail_strip"));
  column->addWidget(trailScroll);
  m_trailStrip = trailScroll;
  m_trailStrip->hide();  // shown over a loaded list
  m_list = new ListPage(QStringLiteral("category"), this);
  m_list->setListSpacing(QMargins(16, 4, 16, 80), 10);
  column->addWidget(m_list, 1);
  auto* emptyPage = new QWidget();
  {
    auto* empty = new QVBoxLayout(emptyPage);
    empty->addStretch(1);
    auto* glyph = new QLabel(emptyPage);
    glyph->setPixmap(AppIcons::pixmap(AppIcon::Categories, 56, AppTheme::hintText));
    empty->addWidget(glyph, 0, Qt::AlignHCenter);
    m_emptyTitle = kit::text(QString(), 17, QFont::Bold, AppTheme::onSurface, emptyPage);
    m_emptyTitle->setObjectName(QStringLiteral("category_empty_title"));
    empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyText = kit::text(QString(), 14, QFont::Normal, AppTheme::mutedText, emptyPage);
    empty->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    auto* goUp = new QPushButton(QStringLiteral("Go up"), emptyPage);
    goUp->setAutoDefault(false);
    a11y::activateOnEnter(goUp);
    goUp->setObjectName(QStringLiteral("category_go_up"));
    goUp->setCursor(Qt::PointingHandCursor);
    goUp->setStyleSheet(AppTheme::themed(
        QStringLiteral("QPushButton { border: 1px solid %primary%; color: %primary%; border-radius: 10px; "
                       "padding: 8px 20px; background: white; } QPushButton:focus { border-width: 2px; }")));
    connect(goUp, &QPushButton::clicked, this, [this] { showLevel(std::nullopt); });
    m_goUp = goUp;
    empty->addWidget(goUp, 0, Qt::AlignHCenter);
    empty->addStretch(1);
  }
  m_list->setEmptyContent(emptyPage);
  connect(m_list, &ListPage::retryRequested, this, &CategoryScreen::refreshList);

  // Pulling the list down (F5 on the desktop) goes back to the root, clears the search and fetches.
  connect(m_list, &ListPage::refreshRequested, this, [this] {
    // Reset first, because clearing a non-empty field calls the search callback at once, and that
    // renders with the current m_parent. A field that is already empty emits nothing, so the
    // explicit render() below is what shows the root in that case.
    m_parent.reset();
    m_search->field()->clear();
    refreshList();
    render();
  });

  m_add = ui::floatingAddButton(QStringLiteral("Create category"), AppPermission::createProduct,
                                m_context.providers.read<RbacBloc>(), m_list, m_context, this,
                                QStringLiteral("/create-category"));

  // Connected before the first fetch so that no state change it causes is missed. The render()
  // after it draws the state the bloc already has, which also covers the case where no fetch is
  // sent.
  connect(m_bloc, &BlocBase::stateChanged, this, &CategoryScreen::render);
  refreshList();
  render();
}

// Only sends the request; the result arrives later through stateChanged. Without a current branch
// nothing is fetched and the shown state stays as it is.
void CategoryScreen::refreshList() {
  const std::optional<qint64> branchId = ui::currentBranchId(m_context);
  if (!branchId || !m_bloc) {
    return;
  }
  m_bloc->add(FetchCategories{*branchId});
}

// The level is plain view state: changing it fetches nothing and only redraws from the list
// already loaded.
void CategoryScreen::showLevel(std::optional<qint64> parent) {
  m_parent = parent;
  render();
}

// The parent of the open level has to be looked up in the loaded list, so nothing happens before
// it is loaded or at the root. If the open category has vanished from the list, for instance after
// a reload, the root is shown.
void CategoryScreen::goUp() {
  const auto* loaded = m_bloc ? std::get_if<CategoryLoaded>(&m_bloc->state()) : nullptr;
  if (!loaded || !m_parent) {
    return;
  }
  const std::optional<CategoryModel> current = category_tree::find(loaded->allCategories, *m_parent);
  showLevel(current ? current->parentId : std::nullopt);
}

void CategoryScreen::keyPressEvent(QKeyEvent* event) {
  // A request to go back while a sub-level is shown goes up one level.
  const bool back = event->key() == Qt::Key_Back || event->matches(QKeySequence::Back) ||
                    (event->key() == Qt::Key_Escape && m_parent);
  // At the root the key is passed on unhandled, so a parent widget can act on it. Below the root
  // it is consumed here, even when goUp() finds no loaded list.
  if (back && m_parent) {
    goUp();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Falls back to "Categories" at the root, before the list is loaded, and when the open category is
// missing or has no name.
QString CategoryScreen::title() const {
  const auto* loaded = m_bloc ? std::get_if<CategoryLoaded>(&m_bloc->state()) : nullptr;
  if (!loaded || !m_parent) {
    return QStringLiteral("Categories");
  }
  const std::optional<CategoryModel> current = category_tree::find(loaded->allCategories, *m_parent);
  return current && current->name ? *current->name : QStringLiteral("Categories");
}

void CategoryScreen::render() {
  // Works on a copy of the state, with CategoryInitial standing in when the bloc is gone, so the
  // rest needs no null checks.
  const CategoryState state = m_bloc ? m_bloc->state() : CategoryState{CategoryInitial{}};
  m_title->setText(title());
  m_back->setVisible(m_parent.has_value());
  // A first decision by state alone: the strip is hidden unless a list is loaded. For a loaded
  // list, renderTrail() then hides it again if the path is empty, as at the root.
  m_trailStrip->setVisible(std::holds_alternative<CategoryLoaded>(state));
  const auto makeCards = [this](const CategoryLoaded& loaded) {
    const QList<CategoryModel>& all = loaded.allCategories;
    renderTrail(all);
    // Without a search the level is cut from the full list by m_parent; with one, the bloc's
    // filtered list is used as it stands and m_parent does not narrow it.
    const QList<CategoryModel> visible =
        m_searchText.isEmpty() ? category_tree::childrenOf(all, m_parent) : loaded.categories;
    QList<QWidget*> cards;
    for (const CategoryModel& category : visible) {
      // Counted over the full list, not the visible one, so a search hit whose children do not
      // match the text is still treated as a folder. The count decides both the look of the card
      // and what a tap does.
      const int count = category_tree::childCount(all, category.id);
      auto* card = new CategoryCard(
          category, count > 0, count,
          [this, category, count] {
            if (count > 0) {
              showLevel(category.id);
            } else {
              m_context.router.push(QStringLiteral("/category-details"), category);
            }
          },
          m_list->rowParent());
      cards << card;
    }
    if (m_parent) {
      m_emptyTitle->setText(QStringLiteral("No sub-categories"));
      m_emptyText->setText(QStringLiteral("This category has no sub-categories yet"));
    } else {
      m_emptyTitle->setText(QStringLiteral("No categories found"));
      m_emptyText->setText(QStringLiteral("Create a category to get started"));
    }
    m_goUp->setVisible(m_parent.has_value());
    return cards;
  };
  kit::showListState<CategoryLoading, CategoryLoaded, CategoryError>(m_list, m_bar, state, makeCards,
                                                                     QStringLiteral("Error: "));
}

void CategoryScreen::renderTrail(const QList<CategoryModel>& all) {
  kit::clearLayout(m_trailRow);
  // The old home button was in the layout just cleared, so the pointer is dropped before the early
  // return below; homeButton() therefore gives null while there is no trail.
  m_home = nullptr;
  const QList<CategoryModel> path = category_tree::trail(all, m_parent);
  auto* strip = m_trail->parentWidget() ? m_trail->parentWidget()->parentWidget() : nullptr;
  if (strip) {
    strip->setVisible(!path.isEmpty());
  }
  if (path.isEmpty()) {
    return;
  }
  QToolButton* home = ui::glyphButton(AppIcon::Folder, QStringLiteral("All categories"), m_trail, 18);
  home->setObjectName(QStringLiteral("trail_home"));
  connect(home, &QToolButton::clicked, this, [this] { showLevel(std::nullopt); });
  m_home = home;
  m_trailRow->addWidget(home);
  for (const CategoryModel& category : path) {
    m_trailRow->addWidget(chevron(m_trail));
    QPushButton* button = chip(category.name.value_or(QString()), false, m_trail);
    // Copied out because the click comes long after the loop variable is gone. A chip opens the
    // level that lists its category, not the one beneath it: in the path Food > Fruit, the Fruit
    // chip shows the children of Food and the Food chip shows the root.
    const std::optional<qint64> parentLevel = category.parentId;
    connect(button, &QPushButton::clicked, this, [this, parentLevel] { showLevel(parentLevel); });
    m_trailRow->addWidget(button);
  }
  m_trailRow->addWidget(chevron(m_trail));
  // The root counts as level 1, so a path of two categories gives "Level 3".
  QPushButton* level = chip(QStringLiteral("Level ") + QString::number(path.size() + 1), true, m_trail);
  level->setObjectName(QStringLiteral("trail_level"));
  // This chip only marks the position and has no click handler, so it is kept out of the Tab
  // order.
  level->setFocusPolicy(Qt::NoFocus);
  m_trailRow->addWidget(level);
  m_trailRow->addStretch(1);
}

QList<CategoryCard*> CategoryScreen::cards() const { return kit::rowsOf<CategoryCard>(m_list); }

QList<QAbstractButton*> CategoryScreen::trailChips() const {
  QList<QAbstractButton*> chips;
  for (int i = 0; i < m_trailRow->count(); ++i) {
    // The cast keeps only push buttons: chevrons are labels, home is a tool button, and the
    // trailing stretch has no widget, for which the cast yields null.
    auto* button = qobject_cast<QPushButton*>(m_trailRow->itemAt(i)->widget());
    if (button) {
      chips << button;
    }
  }
  return chips;
}

QStringList CategoryScreen::trailTexts() const {
  QStringList texts;
  for (QAbstractButton* button : trailChips()) {
    texts << button->text();
  }
  return texts;
}

// The label keeps its text even while cards are shown, since render() sets it for any loaded list,
// so the view is checked before the text is reported.
QString CategoryScreen::emptyTitle() const { return view() == View::Empty ? m_emptyTitle->text() : QString(); }

}  // namespace velto
