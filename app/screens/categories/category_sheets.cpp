/*
 * Builds the contents of three modal sheets that pick a category's parent, icon or picture. Each
 * sheet is given the current choice and a callback, and its render() throws away the old rows or
 * cells and builds them again from the members. The parent sheet works on a fixed list handed to
 * its constructor, while the icon and picture sheets ask a bloc to fetch and redraw on its state
 * changes. A tap passes the picked record to the callback; the icon and picture sheets then close
 * themselves, whereas the parent sheet leaves closing to the callback.
 */
#include "screens/categories/category_sheets.h"

#include "blocs/catalogue_reads.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "screens/categories/category_screen.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/catalogue_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/layout_clearing.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/search_line.h"
#include "widgets/text_action_button.h"
#include "widgets/text_editing_controller.h"
#include "widgets/vertical_scroll_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <deque>
namespace velto {

namespace ui = catalogue_ui;
using category_ui::OutlinedTap;

namespace {

// Closes the sheet without a value, unless a choice has closed it already.
void closeSheet(QWidget* content) {
  // The tap handlers run their callback before calling this, and that callback may already have
  // popped the sheet with a value. The visibility test keeps a second pop from following the
  // first. Content that sits in no modal sheet is left alone.
  if (ModalSheet* sheet = ModalSheet::of(content); sheet && sheet->isVisible()) {
    sheet->pop();
  }
}

// The body of a picker sheet: the kit's page, waiting with its spinner, showing a failure's message
// or the empty notice `none` (muted and centred, without Retry), or the scrolling grid.
ListPage* buildPickerBody(QWidget* sheet, const QString& name, const QString& none, QWidget*& gridPage,
                          QGridLayout*& grid) {
  auto* body = new ListPage(name, sheet);
  // Captures `name` by reference, which holds because the lambda is used only inside this
  // function.
  auto message = [&name](const QString& text) {
    QLabel* label = kit::text(text, 14, QFont::Normal, AppTheme::mutedText, nullptr);
    label->setObjectName(name + QStringLiteral("_message"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
  };
  // Starts empty because the text is known only once render() calls showFailure().
  QLabel* failed = message(QString());
  body->setFailureContent(failed, failed);
  body->setEmptyContent(message(none));
  auto* scroll = framelessScrollArea();
  // The page and its grid go back through the reference parameters: render() parents its cells to
  // the page and places them in the grid, so both must be set before the first render().
  gridPage = new QWidget(scroll);
  ui::paintWhite(gridPage);
  auto* gridColumn = new QVBoxLayout(gridPage);
  grid = new QGridLayout();
  grid->setSpacing(16);
  gridColumn->addLayout(grid);
  // The stretch takes up spare height, so a few rows of cells stay at the top instead of spreading
  // over the page.
  gridColumn->addStretch(1);
  scroll->setWidget(gridPage);
  body->setContent(scroll);
  return body;
}

// The buttons of a picker's rows or grid cells, in order.
QList<QAbstractButton*> pickerButtons(QLayout* layout) {
  QList<QAbstractButton*> list;
  for (int i = 0; i < layout->count(); ++i) {
    // Layout items without a widget give null here, and the cast keeps null as null, so spacers
    // and widgets that are not buttons are both passed over.
    if (auto* button = qobject_cast<QAbstractButton*>(layout->itemAt(i)->widget())) {
      list << button;
    }
  }
  return list;
}

// The message a picker's body shows (a failure's, or its empty notice), or none while it shows the
// spinner or the grid.
QString pickerMessage(const ListPage* body, const QString& none) {
  switch (body->view()) {
    case ListPage::View::Failure:
      return body->failureText();
    case ListPage::View::Empty:
      return none;
    default:
      return QString();
  }
}

}  // namespace

// ---- ParentPickerSheet

ParentPickerSheet::ParentPickerSheet(QList<CategoryModel> candidates, std::optional<CategoryModel> chosen,
                                     std::function<void(std::optional<CategoryModel>)> onChoice, QWidget* parent)
    : QWidget(parent),
      m_candidates(std::move(candidates)),
      m_chosen(std::move(chosen)),
      m_onChoice(std::move(onChoice)) {
  setObjectName(QStringLiteral("ParentPickerSheet"));
  // Marks each id that some candidate names as its parent, so the tree opens fully unfolded. With
  // category 1 and category 2 under it, the set starts as {1}; category 2 has no children and
  // stays out.
  for (const CategoryModel& candidate : m_candidates) {
    if (candidate.parentId) {
      m_expanded.insert(*candidate.parentId);
    }
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 12, 20, 16);
  column->setSpacing(12);
  auto* handle = new QWidget(this);
  handle->setFixedSize(40, 4);
  handle->setStyleSheet(AppTheme::themed(QStringLiteral("background: %divider%; border-radius: 2px;")));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Select Parent"), 18, QFont::Bold, AppTheme::onSurface, this), 1);
  m_skip = new QPushButton(QStringLiteral("Skip (root)"), this);
  m_skip->setAutoDefault(false);
  a11y::activateOnEnter(m_skip);
  m_skip->setObjectName(QStringLiteral("parent_skip"));
  m_skip->setCursor(Qt::PointingHandCursor);
  m_skip->setStyleSheet(AppTheme::themed(
      QStringLiteral("QPushButton { border: 1px solid %primary%; color: %primary%; border-radius: 14px; "
                     "padding: 4px 14px; background: white; } QPushButton:focus { border-width: 2px; }")));
  // Skipping is a choice in its own right: the callback gets nullopt, meaning the root. Dismissing
  // the sheet instead makes no call at all, so the two can be told apart.
  connect(m_skip, &QPushButton::clicked, this, [this] {
    if (m_onChoice) {
      m_onChoice(std::nullopt);
    }
  });
  header->addWidget(m_skip);
  column->addLayout(header);
  m_search = kit::searchLine(QStringLiteral("Search categories..."), QStringLiteral("Search categories..."), this);
  m_search->setObjectName(QStringLiteral("parent_search"));
  m_search->setClearButtonEnabled(true);
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Stored before render(), which decides between the flat search list and the tree by looking
    // at m_searchText.
    m_searchText = text;
    if (text.isEmpty()) {
      // Emptying the field, by its clear button or by deleting the text, also gives up keyboard
      // focus as the view returns to the tree.
      m_search->clearFocus();
    }
    render();
  });
  column->addWidget(m_search);
  auto* scroll = framelessScrollArea(this);
  auto* listPage = new QWidget(scroll);
  ui::paintWhite(listPage);
  auto* listColumn = new QVBoxLayout(listPage);
  listColumn->setContentsMargins(0, 0, 0, 0);
  // The rows get a layout of their own so that render() can clear it without touching the empty
  // notice and the stretch, which belong to listColumn.
  m_list = new QVBoxLayout();
  m_list->setSpacing(6);
  listColumn->addLayout(m_list);
  m_empty = kit::text(QStringLiteral("No categories available"), 14, QFont::Normal, AppTheme::mutedText, listPage);
  m_empty->setObjectName(QStringLiteral("parent_empty"));
  listColumn->addWidget(m_empty, 0, Qt::AlignHCenter);
  listColumn->addStretch(1);
  scroll->setWidget(listPage);
  column->addWidget(scroll, 1);
  // Must come after the list layout and the empty notice are created, since render() uses both.
  render();
}

// Appends one row to m_list and its (id, indent) pair to m_rows, which keeps the two in step. With
// `tree` false, as in a search, the row gets neither indent nor toggle, because its neighbours are
// not its relatives.
void ParentPickerSheet::addRow(const CategoryModel& category, bool tree) {
  // Looks through all candidates for one that names this category as its parent; a root's empty
  // parentId equals no id. The scan runs for each tree row, so the work grows with the square of
  // the list's length.
  const bool hasChildren =
      tree && std::any_of(m_candidates.cbegin(), m_candidates.cend(),
                          [&category](const CategoryModel& c) { return c.parentId == category.id; });
  // The indent follows the record's own level and not the depth of the walk: level 0 gives 8,
  // level 1 gives 28 and level 2 gives 48 pixels. A missing level counts as 0.
  const int indent = tree ? static_cast<int>(category.level.value_or(0)) * 20 + 8 : 0;
  const bool chosen = m_chosen && m_chosen->id == category.id;
  auto* row = new OutlinedTap(this);
  row->setObjectName(QStringLiteral("parent_row"));
  row->setProperty("categoryId", category.id);
  // Width 0 makes OutlinedTap paint with no pen, so an unchosen row has no border at all.
  row->setLook(chosen ? AppTheme::primary : Qt::transparent, chosen ? 1.5 : 0,
               chosen ? AppTheme::withOpacity(AppTheme::primary, 0.08) : QColor(Qt::white));
  row->setMinimumHeight(44);
  row->setAccessibleName(category.name.value_or(QString()));
  a11y::setSelected(row, chosen);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(indent, 4, 8, 4);
  line->setSpacing(8);
  if (hasChildren) {
    const bool open = m_expanded.contains(category.id);
    QToolButton* toggleButton = ui::glyphButton(open ? AppIcon::ChevronRight : AppIcon::ChevronRight,
                                                open ? QStringLiteral("Collapse ") + category.name.value_or(QString())
                                                     : QStringLiteral("Expand ") + category.name.value_or(QString()),
                                                row, 16);
    toggleButton->setObjectName(QStringLiteral("parent_toggle"));
    if (open) {
      // Pointing down while expanded.
      QPixmap pixmap = AppIcons::pixmap(AppIcon::ChevronRight, 16, AppTheme::onSurface, 2.0);
      // Qt's y axis runs downwards, so a positive angle turns clockwise and 90 degrees takes the
      // arrow from right to down.
      QTransform turn;
      turn.rotate(90);
      toggleButton->setIcon(QIcon(pixmap.transformed(turn)));
    }
    const qint64 id = category.id;
    // toggle() rebuilds the list, so this button's own row is replaced while its click is still
    // being handled. Nothing here may use the row after that call.
    connect(toggleButton, &QToolButton::clicked, this, [this, id] { toggle(id); });
    line->addWidget(toggleButton);
  } else if (tree) {
    // A childless row leaves a gap in place of the toggle, so that its icon does not slide left
    // under those of its siblings.
    line->addSpacing(32);
  }
  line->addWidget(ui::iconLabel(category.icon ? category.icon->name : std::nullopt, 20, AppTheme::mutedText, row));
  line->addWidget(
      kit::text(category.name.value_or(QString()), 14, chosen ? QFont::Bold : QFont::Normal, AppTheme::onSurface, row),
      1);
  // The handler holds its own copy of the record, which is what the callback receives.
  connect(row, &QAbstractButton::clicked, this, [this, category] {
    if (m_onChoice) {
      m_onChoice(category);
    }
  });
  m_list->addWidget(row);
  m_rows << qMakePair(category.id, indent);
}

void ParentPickerSheet::render() {
  // Rows and m_rows are emptied together, since addRow() fills them in parallel and rows() must
  // match what is on screen.
  kit::clearLayout(m_list);
  m_rows.clear();
  if (!m_searchText.isEmpty()) {
    const QString needle = m_searchText.toLower();
    // The search ignores case and the tree: it goes over all candidates in list order, even those
    // under a collapsed parent. Typing "dri" finds "Drinks". A category without a name cannot
    // match, as the needle is not empty here.
    for (const CategoryModel& category : m_candidates) {
      if (category.name.value_or(QString()).toLower().contains(needle)) {
        addRow(category, false);
      }
    }
  } else {
    // Pre-order over the candidate tree, children only under expanded rows.
    QSet<qint64> visited;
    // A std::function is used because the lambda has to call itself by name. Take roots 1 and 4,
    // with 2 under 1 and 3 under 2: with 1 and 2 expanded the rows come out as 1, 2, 3, 4, and
    // with 1 collapsed as 1, 4. The visited set lets each id appear once, even if the list repeats
    // it.
    std::function<void(std::optional<qint64>)> walk = [&](std::optional<qint64> parentId) {
      for (const CategoryModel& category : m_candidates) {
        if (category.parentId != parentId || visited.contains(category.id)) {
          continue;
        }
        visited.insert(category.id);
        addRow(category, true);
        if (m_expanded.contains(category.id)) {
          walk(category.id);
        }
      }
    };
    // Starting from nullopt picks the categories without a parent, so the tree shows only what can
    // be reached from a root through expanded rows.
    walk(std::nullopt);
  }
  // Serves both branches: the same notice appears when there are no candidates and when a search
  // matches none.
  m_empty->setVisible(m_rows.isEmpty());
  // New widgets join the end of Qt's focus chain, so the tab order has to be set again after each
  // rebuild.
  a11y::orderTabsAsTree(this);
}

// Only this id changes. Descendants keep their own expanded state while hidden, so unfolding a
// parent again brings its subtree back as it was.
void ParentPickerSheet::toggle(qint64 id) {
  if (m_expanded.contains(id)) {
    m_expanded.remove(id);
  } else {
    m_expanded.insert(id);
  }
  render();
}

// The button at index i belongs to entry i of rows(), because addRow() appends to both.
QList<QAbstractButton*> ParentPickerSheet::rowButtons() const { return pickerButtons(m_list); }

// Only rows with children own a toggle, so this list can be shorter than rowButtons(), and it is
// empty during a search.
QList<QAbstractButton*> ParentPickerSheet::toggles() const {
  QList<QAbstractButton*> list;
  for (QAbstractButton* row : rowButtons()) {
    if (auto* toggleButton = row->findChild<QToolButton*>(QStringLiteral("parent_toggle"))) {
      list << toggleButton;
    }
  }
  return list;
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false while the
// sheet is not yet on screen, and the notice would then be lost.
QString ParentPickerSheet::emptyText() const { return m_empty->isHidden() ? QString() : m_empty->text(); }

// ---- IconSelectionSheet

bool IconSelectionSheet::passes(const CategoryIconModel& icon, const QString& search, const QString& tab) {
  // An icon without a name is treated as having an empty one, so it passes only while the search
  // field is empty.
  if (!icon.name.value_or(QString()).toLower().contains(search.toLower())) {
    return false;
  }
  // "All" skips the category test altogether. The other tabs compare without regard to case, so
  // "Food" takes an icon whose category is "food", and an icon without a category shows up only
  // under "All".
  return tab == QLatin1String("All") || icon.category.value_or(QString()).toLower() == tab.toLower();
}

IconSelectionSheet::IconSelectionSheet(IconBloc& bloc, std::optional<CategoryIconModel> chosen,
                                       std::function<void(CategoryIconModel)> onChoice, QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_chosen(std::move(chosen)), m_onChoice(std::move(onChoice)) {
  setObjectName(QStringLiteral("IconSelectionSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Select Icon"), 18, QFont::Bold, AppTheme::onSurface, this), 1);
  QToolButton* close = ui::glyphButton(AppIcon::Close, QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("icon_close"));
  // Closing this way never runs the callback, so the caller's choice stays as it was.
  connect(close, &QToolButton::clicked, this, [this] { closeSheet(this); });
  header->addWidget(close);
  column->addLayout(header);
  m_search = kit::searchLine(QStringLiteral("Search icons"), QStringLiteral("Search icons"), this);
  m_search->setObjectName(QStringLiteral("icon_search"));
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_searchText = text;
    render();
  });
  column->addWidget(m_search);
  auto* tabs = new QHBoxLayout();
  // Each label doubles as the filter key: it becomes m_tab, is compared with the button text in
  // render() and with the icon's category in passes(). Changing the wording of a tab therefore
  // changes what it matches.
  for (const QString& name : {QStringLiteral("All"), QStringLiteral("Food"), QStringLiteral("Beverage")}) {
    auto* tab = new QPushButton(name, this);
    tab->setAutoDefault(false);
    a11y::activateOnEnter(tab);
    tab->setObjectName(QStringLiteral("icon_tab"));
    tab->setCursor(Qt::PointingHandCursor);
    tab->setCheckable(true);
    AppTheme::setRole(tab, QStringLiteral("tabChip"));
    connect(tab, &QPushButton::clicked, this, [this, name] {
      m_tab = name;
      render();
    });
    m_tabs << tab;
    tabs->addWidget(tab);
  }
  tabs->addStretch(1);
  column->addLayout(tabs);
  m_body = buildPickerBody(this, QStringLiteral("icon"), kNoIcons, m_gridPage, m_grid);
  column->addWidget(m_body, 1);
  // The connection is made before the fetch is requested, so a state change that follows at once
  // is not missed. The render() at the end draws the state the bloc already holds, which may come
  // from an earlier opening.
  connect(m_bloc, &BlocBase::stateChanged, this, &IconSelectionSheet::render);
  m_bloc->add(FetchIcons{});
  render();
}

void IconSelectionSheet::render() {
  for (QPushButton* tab : m_tabs) {
    const bool selected = tab->text() == m_tab;
    // A checkable button flips itself on each click, so pressing the current tab again would
    // uncheck it. Setting all tabs from m_tab keeps exactly the selected one checked.
    tab->setChecked(selected);
  }
  // Cleared before the state is examined, so none of the early returns below leaves old cells in
  // the grid.
  kit::clearLayout(m_grid);
  // m_bloc is a QPointer and turns null if the bloc is destroyed; the sheet then acts as if
  // nothing had been requested and shows a blank body.
  const IconState state = m_bloc ? m_bloc->state() : IconState{IconInitial{}};
  if (std::holds_alternative<IconLoading>(state)) {
    m_body->showLoading();
    return;
  }
  if (const auto* error = std::get_if<IconError>(&state)) {
    m_body->showFailure(error->message);
    return;
  }
  const auto* loaded = std::get_if<IconLoaded>(&state);
  if (!loaded) {
    m_body->showBlank();
    return;
  }
  int at = 0;
  for (const CategoryIconModel& icon : loaded->icons) {
    if (!passes(icon, m_searchText, m_tab)) {
      continue;
    }
    // The choice is recognised by id alone, so it stays marked when a new fetch brings a changed
    // record with the same id.
    const bool chosen = m_chosen && m_chosen->id == icon.id;
    auto* cell = new OutlinedTap(m_gridPage);
    cell->setObjectName(QStringLiteral("icon_cell"));
    cell->setLook(chosen ? AppTheme::primary : AppTheme::divider, chosen ? 2 : 1,
                  chosen ? AppTheme::withOpacity(AppTheme::primary, 0.08) : QColor(Qt::white), 12);
    cell->setFixedSize(96, 96);
    cell->setAccessibleName(icon.name.value_or(QString()));
    a11y::setSelected(cell, chosen);
    cell->setToolTip(icon.name.value_or(QString()));
    auto* inner = new QVBoxLayout(cell);
    inner->addWidget(ui::iconLabel(icon.name, 32, chosen ? AppTheme::primary : AppTheme::onSurface, cell), 0,
                     Qt::AlignCenter);
    QLabel* caption = kit::text(icon.name.value_or(QString()), 11, QFont::Normal, AppTheme::mutedText, cell);
    caption->setAlignment(Qt::AlignCenter);
    inner->addWidget(caption);
    // `icon` refers into the local `state`, which is gone by the time of a tap, so the handler
    // captures a copy.
    connect(cell, &QAbstractButton::clicked, this, [this, icon] {
      if (m_onChoice) {
        m_onChoice(icon);
      }
      closeSheet(this);
    });
    // Four cells to a row. The counter moves only for icons that pass the filter, so no gaps
    // appear: the sixth one shown has at = 5 and lands in row 1, column 1.
    m_grid->addWidget(cell, at / 4, at % 4);
    ++at;
  }
  // Covers a server list without icons as well as a search or tab that lets none through.
  if (at == 0) {
    m_body->showEmpty();
    return;
  }
  m_body->showContent();
  a11y::orderTabsAsTree(this);
}

QList<QAbstractButton*> IconSelectionSheet::cells() const { return pickerButtons(m_grid); }

// kNoIcons is also the text given to buildPickerBody(), and pickerMessage() returns it without
// reading the label, so both places must use the same constant.
QString IconSelectionSheet::messageText() const { return pickerMessage(m_body, kNoIcons); }

// ---- ImageSelectionSheet

ImageSelectionSheet::ImageSelectionSheet(CategoryImageBloc& bloc, std::optional<CategoryImageModel> chosen,
                                         std::function<void(std::optional<CategoryImageModel>)> onChoice,
                                         QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_chosen(std::move(chosen)), m_onChoice(std::move(onChoice)) {
  setObjectName(QStringLiteral("ImageSelectionSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Select Image"), 18, QFont::Bold, AppTheme::onSurface, this), 1);
  m_clear = kit::textActionButton(QStringLiteral("Clear"), QStringLiteral("image_clear"), true, this);
  QFont clearFont = m_clear->font();
  clearFont.setBold(true);
  m_clear->setFont(clearFont);
  connect(m_clear, &QPushButton::clicked, this, [this] {
    // The callback has to run before closeSheet(), which would otherwise close the sheet without a
    // value. Here nullopt means "no picture", unlike the Close button, which reports nothing.
    if (m_onChoice) {
      m_onChoice(std::nullopt);
    }
    closeSheet(this);
  });
  header->addWidget(m_clear);
  QToolButton* close = ui::glyphButton(AppIcon::Close, QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("image_close"));
  connect(close, &QToolButton::clicked, this, [this] { closeSheet(this); });
  header->addWidget(close);
  column->addLayout(header);
  m_body = buildPickerBody(this, QStringLiteral("image"), kNoImages, m_gridPage, m_grid);
  column->addWidget(m_body, 1);
  // As in the icon sheet, listening starts before the fetch, and the closing render() shows
  // whatever state is already there.
  connect(m_bloc, &BlocBase::stateChanged, this, &ImageSelectionSheet::render);
  m_bloc->add(FetchImages{});
  render();
}

void ImageSelectionSheet::render() {
  kit::clearLayout(m_grid);
  const CategoryImageState state = m_bloc ? m_bloc->state() : CategoryImageState{CategoryImageInitial{}};
  if (std::holds_alternative<CategoryImageLoading>(state)) {
    m_body->showLoading();
    return;
  }
  if (const auto* error = std::get_if<CategoryImageError>(&state)) {
    m_body->showFailure(error->error);
    return;
  }
  const auto* loaded = std::get_if<CategoryImageSuccess>(&state);
  if (!loaded) {
    m_body->showBlank();
    return;
  }
  // There is no filter here, so an empty list can be settled before the loop, and the grid below
  // always gets at least one cell.
  if (loaded->images.isEmpty()) {
    m_body->showEmpty();
    return;
  }
  int at = 0;
  for (const CategoryImageModel& image : loaded->images) {
    const bool chosen = m_chosen && m_chosen->id == image.id;
    auto* cell = new OutlinedTap(m_gridPage);
    cell->setObjectName(QStringLiteral("image_cell"));
    cell->setLook(chosen ? AppTheme::primary : Qt::transparent, chosen ? 3 : 0, AppTheme::lightGreyFill, 12);
    cell->setFixedSize(150, 150);
    // The cell shows a picture without a caption, so the id is what tells cells apart for a screen
    // reader.
    cell->setAccessibleName(QStringLiteral("Image %1").arg(image.id));
    a11y::setSelected(cell, chosen);
    auto* inner = new QVBoxLayout(cell);
    inner->setContentsMargins(4, 4, 4, 4);
    auto* picture = new ui::Picture(AppIcon::Image, cell);
    // The picture covers most of the cell. Letting mouse events through means a tap on it reaches
    // the cell, whose clicked signal makes the choice.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setUrl(image.imageUrl);
    inner->addWidget(picture);
    connect(cell, &QAbstractButton::clicked, this, [this, image] {
      if (m_onChoice) {
        m_onChoice(image);
      }
      closeSheet(this);
    });
    // Three cells to a row: the fifth picture has at = 4 and lands in row 1, column 1.
    m_grid->addWidget(cell, at / 3, at % 3);
    ++at;
  }
  m_body->showContent();
  a11y::orderTabsAsTree(this);
}

QList<QAbstractButton*> ImageSelectionSheet::cells() const { return pickerButtons(m_grid); }

QString ImageSelectionSheet::messageText() const { return pickerMessage(m_body, kNoImages); }

}  // namespace velto
