#include "screens/categories/create_category_screen.h"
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
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/text_editing_controller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <deque>

namespace velto {

namespace ui = catalogue_ui;

namespace {

// A tappable box with a coloured border (the icon and image boxes, grid cells, picker rows).
class OutlinedTap : public TapArea {
 public:
  explicit OutlinedTap(QWidget* parent) : TapArea(parent) {}
  void setLook(const QColor& border, qreal width, const QColor& fill = Qt::white, qreal radius = 10) {
    m_border = border;
    m_width = width;
    m_fill = fill;
    m_radius = radius;
    update();
  }

 protected:
  void paintBackground(QPainter& painter) override {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_width > 0 ? QPen(m_border, m_width) : QPen(Qt::NoPen));
    painter.setBrush(m_fill);
    const qreal inset = std::max<qreal>(0.5, m_width / 2);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
  }

 private:
  QColor m_border = AppTheme::inputBorder;
  qreal m_width = 1;
  QColor m_fill = Qt::white;
  qreal m_radius = 10;
};

QLineEdit* makeSearchField(const QString& hint, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setPlaceholderText(hint);
  field->setAccessibleName(hint);
  a11y::hideActionIcon(
      field->addAction(AppIcons::icon(AppIcon::Search, AppTheme::mutedText, 20), QLineEdit::LeadingPosition));
  field->setFixedHeight(44);
  field->setFont(AppTheme::font(14));
  field->setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; "
                     "padding: 0 8px; } QLineEdit:focus { border-color: %3; }")
          .arg(AppTheme::lightGreyFill.name(), AppTheme::inputBorder.name(), AppTheme::primary.name()));
  return field;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (item->widget()) {
      item->widget()->hide();
      item->widget()->deleteLater();
    }
    delete item;
  }
}

int sheetHeight(QWidget* context, double share) {
  QWidget* host = ResponsiveModalUtil::navigatorFor(context);
  const int height = host ? host->height() : 720;
  return std::min(800, std::max(320, static_cast<int>(height * share)));
}

QWidget* sheetPanel(QWidget* sheet, int height) {
  sheet->setMinimumSize(560, height);
  sheet->setMaximumHeight(height);
  sheet->setAttribute(Qt::WA_StyledBackground);
  sheet->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 20px; }").arg(sheet->objectName()));
  return sheet;
}

// Closes the sheet without a value, unless a choice has closed it already.
void closeSheet(QWidget* content) {
  if (ModalSheet* sheet = ModalSheet::of(content); sheet && sheet->isVisible()) {
    sheet->pop();
  }
}

// The body of a picker sheet: a spinner, a message and a scrolling grid, one shown at a time.
void buildPickerBody(QWidget* sheet, const QString& messageName, QStackedWidget*& stack, QWidget*& spinner,
                     QLabel*& message, QWidget*& gridPage, QGridLayout*& grid) {
  stack = new QStackedWidget(sheet);
  spinner = ui::spinner(stack);
  stack->addWidget(spinner);
  message = kit::text(QString(), 14, QFont::Normal, AppTheme::mutedText, stack);
  message->setObjectName(messageName);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  stack->addWidget(message);
  auto* scroll = new QScrollArea(stack);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  gridPage = new QWidget(scroll);
  ui::paintWhite(gridPage);
  auto* gridColumn = new QVBoxLayout(gridPage);
  grid = new QGridLayout();
  grid->setSpacing(16);
  gridColumn->addLayout(grid);
  gridColumn->addStretch(1);
  scroll->setWidget(gridPage);
  stack->addWidget(scroll);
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
  handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(AppTheme::divider.name()));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Select Parent"), 18, QFont::Bold, AppTheme::onSurface, this), 1);
  m_skip = new QPushButton(QStringLiteral("Skip (root)"), this);
  m_skip->setAutoDefault(false);
  a11y::activateOnEnter(m_skip);
  m_skip->setObjectName(QStringLiteral("parent_skip"));
  m_skip->setCursor(Qt::PointingHandCursor);
  m_skip->setStyleSheet(
      QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 14px; "
                     "padding: 4px 14px; background: white; } QPushButton:focus { border-width: 2px; }")
          .arg(AppTheme::primary.name()));
  connect(m_skip, &QPushButton::clicked, this, [this] {
    if (m_onChoice) {
      m_onChoice(std::nullopt);
    }
  });
  header->addWidget(m_skip);
  column->addLayout(header);
  m_search = makeSearchField(QStringLiteral("Search categories..."), this);
  m_search->setObjectName(QStringLiteral("parent_search"));
  m_search->setClearButtonEnabled(true);
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_searchText = text;
    if (text.isEmpty()) {
      m_search->clearFocus();
    }
    render();
  });
  column->addWidget(m_search);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* listPage = new QWidget(scroll);
  ui::paintWhite(listPage);
  auto* listColumn = new QVBoxLayout(listPage);
  listColumn->setContentsMargins(0, 0, 0, 0);
  m_list = new QVBoxLayout();
  m_list->setSpacing(6);
  listColumn->addLayout(m_list);
  m_empty = kit::text(QStringLiteral("No categories available"), 14, QFont::Normal, AppTheme::mutedText, listPage);
  m_empty->setObjectName(QStringLiteral("parent_empty"));
  listColumn->addWidget(m_empty, 0, Qt::AlignHCenter);
  listColumn->addStretch(1);
  scroll->setWidget(listPage);
  column->addWidget(scroll, 1);
  render();
}

void ParentPickerSheet::addRow(const CategoryModel& category, bool tree) {
  const bool hasChildren =
      tree && std::any_of(m_candidates.cbegin(), m_candidates.cend(),
                          [&category](const CategoryModel& c) { return c.parentId == category.id; });
  const int indent = tree ? static_cast<int>(category.level.value_or(0)) * 20 + 8 : 0;
  const bool chosen = m_chosen && m_chosen->id == category.id;
  auto* row = new OutlinedTap(this);
  row->setObjectName(QStringLiteral("parent_row"));
  row->setProperty("categoryId", category.id);
  row->setLook(chosen ? AppTheme::primary : Qt::transparent, chosen ? 1.5 : 0,
               chosen ? AppTheme::withOpacity(AppTheme::primary, 0.08) : QColor(Qt::white));
  row->setMinimumHeight(44);
  row->setAccessibleName(category.name.value_or(QString()));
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
      QTransform turn;
      turn.rotate(90);
      toggleButton->setIcon(QIcon(pixmap.transformed(turn)));
    }
    const qint64 id = category.id;
    connect(toggleButton, &QToolButton::clicked, this, [this, id] { toggle(id); });
    line->addWidget(toggleButton);
  } else if (tree) {
    line->addSpacing(32);
  }
  line->addWidget(ui::iconLabel(category.icon ? category.icon->name : std::nullopt, 20, AppTheme::mutedText, row));
  line->addWidget(
      kit::text(category.name.value_or(QString()), 14, chosen ? QFont::Bold : QFont::Normal, AppTheme::onSurface, row),
      1);
  connect(row, &QAbstractButton::clicked, this, [this, category] {
    if (m_onChoice) {
      m_onChoice(category);
    }
  });
  m_list->addWidget(row);
  m_rows << qMakePair(category.id, indent);
}

void ParentPickerSheet::render() {
  clearLayout(m_list);
  m_rows.clear();
  if (!m_searchText.isEmpty()) {
    const QString needle = m_searchText.toLower();
    for (const CategoryModel& category : m_candidates) {
      if (category.name.value_or(QString()).toLower().contains(needle)) {
        addRow(category, false);
      }
    }
  } else {
    // Pre-order over the candidate tree, children only under expanded rows.
    QSet<qint64> visited;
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
    walk(std::nullopt);
  }
  m_empty->setVisible(m_rows.isEmpty());
  a11y::orderTabsAsTree(this);
}

void ParentPickerSheet::toggle(qint64 id) {
  if (m_expanded.contains(id)) {
    m_expanded.remove(id);
  } else {
    m_expanded.insert(id);
  }
  render();
}

QList<QAbstractButton*> ParentPickerSheet::rowButtons() const {
  QList<QAbstractButton*> rows;
  for (int i = 0; i < m_list->count(); ++i) {
    if (auto* row = qobject_cast<QAbstractButton*>(m_list->itemAt(i)->widget())) {
      rows << row;
    }
  }
  return rows;
}

QList<QAbstractButton*> ParentPickerSheet::toggles() const {
  QList<QAbstractButton*> list;
  for (QAbstractButton* row : rowButtons()) {
    if (auto* toggleButton = row->findChild<QToolButton*>(QStringLiteral("parent_toggle"))) {
      list << toggleButton;
    }
  }
  return list;
}

QString ParentPickerSheet::emptyText() const { return m_empty->isHidden() ? QString() : m_empty->text(); }

// ---- IconSelectionSheet

bool IconSelectionSheet::passes(const CategoryIconModel& icon, const QString& search, const QString& tab) {
  if (!icon.name.value_or(QString()).toLower().contains(search.toLower())) {
    return false;
  }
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
  connect(close, &QToolButton::clicked, this, [this] { closeSheet(this); });
  header->addWidget(close);
  column->addLayout(header);
  m_search = makeSearchField(QStringLiteral("Search icons"), this);
  m_search->setObjectName(QStringLiteral("icon_search"));
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_searchText = text;
    render();
  });
  column->addWidget(m_search);
  auto* tabs = new QHBoxLayout();
  for (const QString& name : {QStringLiteral("All"), QStringLiteral("Food"), QStringLiteral("Beverage")}) {
    auto* tab = new QPushButton(name, this);
    tab->setAutoDefault(false);
    a11y::activateOnEnter(tab);
    tab->setObjectName(QStringLiteral("icon_tab"));
    tab->setCursor(Qt::PointingHandCursor);
    tab->setCheckable(true);
    connect(tab, &QPushButton::clicked, this, [this, name] {
      m_tab = name;
      render();
    });
    m_tabs << tab;
    tabs->addWidget(tab);
  }
  tabs->addStretch(1);
  column->addLayout(tabs);
  buildPickerBody(this, QStringLiteral("icon_message"), m_stack, m_spinner, m_message, m_gridPage, m_grid);
  column->addWidget(m_stack, 1);
  connect(m_bloc, &BlocBase::stateChanged, this, &IconSelectionSheet::render);
  m_bloc->add(FetchIcons{});
  render();
}

void IconSelectionSheet::render() {
  for (QPushButton* tab : m_tabs) {
    const bool selected = tab->text() == m_tab;
    tab->setChecked(selected);
    tab->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 14px; padding: 5px 14px; "
                                      "background: %1; color: %2; } QPushButton:focus { border: 2px solid %3; }")
                           .arg(selected ? AppTheme::primary.name() : AppTheme::lightGreyFill.name(),
                                selected ? QStringLiteral("white") : AppTheme::onSurface.name(),
                                AppTheme::onSurface.name()));
  }
  clearLayout(m_grid);
  const IconState state = m_bloc ? m_bloc->state() : IconState{IconInitial{}};
  if (std::holds_alternative<IconLoading>(state)) {
    m_stack->setCurrentWidget(m_spinner);
    return;
  }
  if (const auto* error = std::get_if<IconError>(&state)) {
    m_message->setText(error->message);
    m_stack->setCurrentWidget(m_message);
    return;
  }
  const auto* loaded = std::get_if<IconLoaded>(&state);
  if (!loaded) {
    m_message->setText(QString());
    m_stack->setCurrentWidget(m_message);
    return;
  }
  int at = 0;
  for (const CategoryIconModel& icon : loaded->icons) {
    if (!passes(icon, m_searchText, m_tab)) {
      continue;
    }
    const bool chosen = m_chosen && m_chosen->id == icon.id;
    auto* cell = new OutlinedTap(m_gridPage);
    cell->setObjectName(QStringLiteral("icon_cell"));
    cell->setLook(chosen ? AppTheme::primary : AppTheme::divider, chosen ? 2 : 1,
                  chosen ? AppTheme::withOpacity(AppTheme::primary, 0.08) : QColor(Qt::white), 12);
    cell->setFixedSize(96, 96);
    cell->setAccessibleName(icon.name.value_or(QString()));
    cell->setToolTip(icon.name.value_or(QString()));
    auto* inner = new QVBoxLayout(cell);
    inner->addWidget(ui::iconLabel(icon.name, 32, chosen ? AppTheme::primary : AppTheme::onSurface, cell), 0,
                     Qt::AlignCenter);
    QLabel* caption = kit::text(icon.name.value_or(QString()), 11, QFont::Normal, AppTheme::mutedText, cell);
    caption->setAlignment(Qt::AlignCenter);
    inner->addWidget(caption);
    connect(cell, &QAbstractButton::clicked, this, [this, icon] {
      if (m_onChoice) {
        m_onChoice(icon);
      }
      closeSheet(this);
    });
    m_grid->addWidget(cell, at / 4, at % 4);
    ++at;
  }
  if (at == 0) {
    m_message->setText(QStringLiteral("No icons found"));
    m_stack->setCurrentWidget(m_message);
    return;
  }
  m_stack->setCurrentIndex(2);
  a11y::orderTabsAsTree(this);
}

QList<QAbstractButton*> IconSelectionSheet::cells() const {
  QList<QAbstractButton*> list;
  for (int i = 0; i < m_grid->count(); ++i) {
    if (auto* cell = qobject_cast<QAbstractButton*>(m_grid->itemAt(i)->widget())) {
      list << cell;
    }
  }
  return list;
}

QString IconSelectionSheet::messageText() const {
  return m_stack->currentWidget() == m_message ? m_message->text() : QString();
}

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
  m_clear = new QPushButton(QStringLiteral("Clear"), this);
  m_clear->setAutoDefault(false);
  a11y::activateOnEnter(m_clear);
  m_clear->setObjectName(QStringLiteral("image_clear"));
  m_clear->setFlat(true);
  m_clear->setCursor(Qt::PointingHandCursor);
  m_clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 10px; font-weight: bold; }"
                                        "QPushButton:focus { border: 2px solid %1; border-radius: 6px; }")
                             .arg(AppTheme::error.name()));
  connect(m_clear, &QPushButton::clicked, this, [this] {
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
  buildPickerBody(this, QStringLiteral("image_message"), m_stack, m_spinner, m_message, m_gridPage, m_grid);
  column->addWidget(m_stack, 1);
  connect(m_bloc, &BlocBase::stateChanged, this, &ImageSelectionSheet::render);
  m_bloc->add(FetchImages{});
  render();
}

void ImageSelectionSheet::render() {
  clearLayout(m_grid);
  const CategoryImageState state = m_bloc ? m_bloc->state() : CategoryImageState{CategoryImageInitial{}};
  if (std::holds_alternative<CategoryImageLoading>(state)) {
    m_stack->setCurrentWidget(m_spinner);
    return;
  }
  if (const auto* error = std::get_if<CategoryImageError>(&state)) {
    m_message->setText(error->error);
    m_stack->setCurrentWidget(m_message);
    return;
  }
  const auto* loaded = std::get_if<CategoryImageSuccess>(&state);
  if (!loaded || loaded->images.isEmpty()) {
    m_message->setText(loaded ? QStringLiteral("No images found") : QString());
    m_stack->setCurrentWidget(m_message);
    return;
  }
  int at = 0;
  for (const CategoryImageModel& image : loaded->images) {
    const bool chosen = m_chosen && m_chosen->id == image.id;
    auto* cell = new OutlinedTap(m_gridPage);
    cell->setObjectName(QStringLiteral("image_cell"));
    cell->setLook(chosen ? AppTheme::primary : Qt::transparent, chosen ? 3 : 0, AppTheme::lightGreyFill, 12);
    cell->setFixedSize(150, 150);
    cell->setAccessibleName(QStringLiteral("Image %1").arg(image.id));
    auto* inner = new QVBoxLayout(cell);
    inner->setContentsMargins(4, 4, 4, 4);
    auto* picture = new ui::Picture(AppIcon::Image, cell);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setUrl(image.imageUrl);
    inner->addWidget(picture);
    connect(cell, &QAbstractButton::clicked, this, [this, image] {
      if (m_onChoice) {
        m_onChoice(image);
      }
      closeSheet(this);
    });
    m_grid->addWidget(cell, at / 3, at % 3);
    ++at;
  }
  m_stack->setCurrentIndex(2);
  a11y::orderTabsAsTree(this);
}

QList<QAbstractButton*> ImageSelectionSheet::cells() const {
  QList<QAbstractButton*> list;
  for (int i = 0; i < m_grid->count(); ++i) {
    if (auto* cell = qobject_cast<QAbstractButton*>(m_grid->itemAt(i)->widget())) {
      list << cell;
    }
  }
  return list;
}

QString ImageSelectionSheet::messageText() const {
  return m_stack->currentWidget() == m_message ? m_message->text() : QString();
}

// ---- CreateCategoryScreen

CreateCategoryScreen::CreateCategoryScreen(AppContext& context, std::optional<CategoryModel> category, QWidget* parent)
    : QWidget(parent), m_context(context), m_category(std::move(category)) {
  setObjectName(QStringLiteral("CreateCategoryScreen"));
  ui::paintWhite(this);
  m_bloc = &m_context.providers.read<CategoryBloc>();
  m_lastState = m_bloc->state();
  m_isMart = ui::isMart(m_context);
  m_name = new TextEditingController(m_category ? m_category->name.value_or(QString()) : QString(), this);
  m_description = new TextEditingController(m_category ? m_category->description.value_or(QString()) : QString(), this);
  if (m_category) {
    m_icon = m_category->icon;
    m_image = m_category->image;
    // An edit starts from the category's current parent.
    if (m_category->parentId) {
      std::optional<CategoryModel> parentRecord;
      if (const auto* loaded = std::get_if<CategoryLoaded>(&m_bloc->state())) {
        parentRecord = category_tree::find(loaded->allCategories, *m_category->parentId);
      }
      if (!parentRecord && m_category->parent) {
        parentRecord = **m_category->parent;
      }
      if (!parentRecord) {
        parentRecord = CategoryModel{};
        parentRecord->id = *m_category->parentId;
      }
      m_parent = parentRecord;
    }
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  ui::TitleBar bar =
      ui::titleBar(isEditing() ? QStringLiteral("Edit Category") : QStringLiteral("Create Category"), true, this);
  connect(bar.back, &QToolButton::clicked, this, [this] { m_context.router.pop(); });
  column->addWidget(bar.widget);
  column->addWidget(ui::divider(this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* form = new QWidget(scroll);
  ui::paintWhite(form);
  scroll->setWidget(form);
  column->addWidget(scroll, 1);
  auto* fields = new QVBoxLayout(form);
  fields->setContentsMargins(24, 20, 24, 24);
  fields->setSpacing(16);

  if (m_isMart) {
    fields->addWidget(kit::text(QStringLiteral("Parent category"), 14, QFont::Medium, AppTheme::onSurface, form));
    auto* row = new OutlinedTap(form);
    row->setObjectName(QStringLiteral("parent_row"));
    row->setLook(AppTheme::inputBorder, 1);
    row->setFixedHeight(48);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 0, 10, 0);
    m_parentLabel = kit::text(QString(), 14, QFont::Normal, AppTheme::onSurface, row);
    m_parentLabel->setObjectName(QStringLiteral("parent_text"));
    line->addWidget(m_parentLabel, 1);
    auto* chevron = new QLabel(row);
    QTransform turn;
    turn.rotate(90);
    chevron->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 18, AppTheme::mutedText, 2.0).transformed(turn));
    line->addWidget(chevron);
    connect(row, &QAbstractButton::clicked, this,
            [this] { detach(showParentPicker(), QStringLiteral("CreateCategoryScreen.parent")); });
    m_parentRow = row;
    fields->addWidget(row);
    if (m_category && m_category->parentId) {
      m_removeParent = new QPushButton(QStringLiteral("Remove parent (make root)"), form);
      m_removeParent->setAutoDefault(false);
      a11y::activateOnEnter(m_removeParent);
      m_removeParent->setObjectName(QStringLiteral("remove_parent"));
      m_removeParent->setFlat(true);
      m_removeParent->setCursor(Qt::PointingHandCursor);
      m_removeParent->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 0; }"
                                                   "QPushButton:focus { border: 2px solid %1; border-radius: 6px; }")
                                        .arg(AppTheme::error.name()));
      connect(m_removeParent, &QPushButton::clicked, this, [this] { chooseParent(std::nullopt); });
      fields->addWidget(m_removeParent, 0, Qt::AlignLeft);
    }
  }

  auto* boxes = new QHBoxLayout();
  boxes->setSpacing(16);
  auto* iconColumn = new QVBoxLayout();
  iconColumn->addWidget(kit::text(QStringLiteral("Icon *"), 14, QFont::Medium, AppTheme::onSurface, form));
  auto* iconBox = new OutlinedTap(form);
  iconBox->setObjectName(QStringLiteral("icon_box"));
  iconBox->setAccessibleName(QStringLiteral("Icon, required"));
  iconBox->setFixedSize(56, 56);
  auto* iconInner = new QVBoxLayout(iconBox);
  m_iconContent = new QLabel(iconBox);
  m_iconContent->setAlignment(Qt::AlignCenter);
  iconInner->addWidget(m_iconContent, 0, Qt::AlignCenter);
  connect(iconBox, &QAbstractButton::clicked, this,
          [this] { detach(showIconSheet(), QStringLiteral("CreateCategoryScreen.icon")); });
  m_iconBox = iconBox;
  iconColumn->addWidget(iconBox);
  iconColumn->addStretch(1);
  boxes->addLayout(iconColumn);
  auto* imageColumn = new QVBoxLayout();
  imageColumn->addWidget(kit::text(QStringLiteral("Image"), 14, QFont::Medium, AppTheme::onSurface, form));
  auto* imageBox = new OutlinedTap(form);
  imageBox->setObjectName(QStringLiteral("image_box"));
  imageBox->setAccessibleName(QStringLiteral("Image"));
  imageBox->setFixedSize(56, 56);
  auto* imageInner = new QVBoxLayout(imageBox);
  imageInner->setContentsMargins(3, 3, 3, 3);
  m_imageContent = new QStackedWidget(imageBox);
  m_imageContent->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* placeholder = new QLabel(m_imageContent);
  placeholder->setAlignment(Qt::AlignCenter);
  placeholder->setPixmap(AppIcons::pixmap(AppIcon::Image, 24, AppTheme::mutedText));
  m_imageContent->addWidget(placeholder);
  m_imageContent->addWidget(new ui::Picture(AppIcon::Image, m_imageContent));
  imageInner->addWidget(m_imageContent);
  connect(imageBox, &QAbstractButton::clicked, this,
          [this] { detach(showImageSheet(), QStringLiteral("CreateCategoryScreen.image")); });
  m_imageBox = imageBox;
  imageColumn->addWidget(imageBox);
  imageColumn->addStretch(1);
  boxes->addLayout(imageColumn);
  CustomTextField::Options nameOptions;
  nameOptions.label = QStringLiteral("Category name *");
  nameOptions.hint = QStringLiteral("Enter your category name");
  nameOptions.controller = m_name;
  nameOptions.validator = [](const QString& text) -> std::optional<QString> {
    return text.isEmpty() ? std::optional<QString>(kNameMissing) : std::nullopt;
  };
  m_nameField = new CustomTextField(nameOptions, form);
  m_nameField->setObjectName(QStringLiteral("category_name_field"));
  boxes->addWidget(m_nameField, 1, Qt::AlignTop);
  fields->addLayout(boxes);
  CustomTextField::Options descriptionOptions;
  descriptionOptions.label = QStringLiteral("Category description");
  descriptionOptions.hint = QStringLiteral("Enter your category description");
  descriptionOptions.controller = m_description;
  descriptionOptions.maxLines = 5;
  m_descriptionField = new CustomTextField(descriptionOptions, form);
  m_descriptionField->setObjectName(QStringLiteral("category_description_field"));
  fields->addWidget(m_descriptionField);
  fields->addStretch(1);

  auto* bottom = new QVBoxLayout();
  bottom->setContentsMargins(24, 12, 24, 20);
  PrimaryButton::Options save;
  save.onPressed = [this] { detach(onSave(), QStringLiteral("CreateCategoryScreen.save")); };
  m_save = new PrimaryButton(isEditing() ? QStringLiteral("Update Category") : QStringLiteral("Create Category"), save,
                             this);
  m_save->setObjectName(QStringLiteral("category_save"));
  bottom->addWidget(m_save);
  column->addWidget(ui::divider(this));
  column->addLayout(bottom);

  connect(m_bloc, &BlocBase::stateChanged, this, &CreateCategoryScreen::onState);
  render();
}

QString CreateCategoryScreen::parentText() const { return m_parentLabel ? m_parentLabel->text() : QString(); }

void CreateCategoryScreen::render() {
  static_cast<OutlinedTap*>(m_iconBox)->setLook(
      m_iconError ? AppTheme::error : (m_icon ? AppTheme::primary : AppTheme::inputBorder), 1.5);
  if (m_icon) {
    m_iconContent->setPixmap(ui::iconPixmap(m_icon->name, 28, AppTheme::primary));
  } else {
    m_iconContent->setPixmap(AppIcons::pixmap(AppIcon::Plus, 24, m_iconError ? AppTheme::error : AppTheme::mutedText));
  }
  static_cast<OutlinedTap*>(m_imageBox)->setLook(m_image ? AppTheme::primary : AppTheme::inputBorder, 1.5);
  const bool hasPicture = m_image && m_image->imageUrl;
  m_imageContent->setCurrentIndex(hasPicture ? 1 : 0);
  if (hasPicture) {
    static_cast<ui::Picture*>(m_imageContent->widget(1))->setUrl(m_image->imageUrl);
  }
  if (m_parentLabel) {
    if (m_parent) {
      // The name as the loaded list has it (the start value may only know the id).
      std::optional<QString> name = m_parent->name;
      if (const auto* loaded = m_bloc ? std::get_if<CategoryLoaded>(&m_bloc->state()) : nullptr) {
        if (const auto found = category_tree::find(loaded->allCategories, m_parent->id); found && found->name) {
          name = found->name;
        }
      }
      m_parentLabel->setText(name.value_or(QStringLiteral("Unknown")));
      AppTheme::setTextColor(m_parentLabel, AppTheme::onSurface);
    } else {
      m_parentLabel->setText(QStringLiteral("None (root category)"));
      AppTheme::setTextColor(m_parentLabel, AppTheme::hintText);
    }
  }
  m_save->setLoading(m_bloc && std::holds_alternative<CategoryLoading>(m_bloc->state()));
}

void CreateCategoryScreen::onState() {
  if (!m_bloc) {
    return;
  }
  const CategoryState state = m_bloc->state();
  const bool changed = state != m_lastState;
  m_lastState = state;
  render();
  if (!changed) {
    return;
  }
  if (const auto* success = std::get_if<CategorySuccess>(&state)) {
    ui::snackbar(m_context, success->message, SnackbarType::success);
    m_context.router.pop();
  } else if (const auto* error = std::get_if<CategoryError>(&state)) {
    ui::snackbar(m_context, error->message, SnackbarType::error);
  }
}

void CreateCategoryScreen::chooseIcon(CategoryIconModel icon) {
  m_icon = std::move(icon);
  m_iconError = false;
  render();
}

void CreateCategoryScreen::chooseImage(std::optional<CategoryImageModel> image) {
  m_image = std::move(image);
  render();
}

void CreateCategoryScreen::chooseParent(std::optional<CategoryModel> parent) {
  m_parent = std::move(parent);
  render();
}

std::optional<QList<CategoryModel>> CreateCategoryScreen::parentCandidates() const {
  const auto* loaded = m_bloc ? std::get_if<CategoryLoaded>(&m_bloc->state()) : nullptr;
  if (!loaded) {
    return std::nullopt;
  }
  QSet<qint64> excluded;
  if (m_category) {
    // The edited category and all its descendants, breadth first.
    std::deque<qint64> queue{m_category->id};
    excluded.insert(m_category->id);
    while (!queue.empty()) {
      const qint64 id = queue.front();
      queue.pop_front();
      for (const CategoryModel& category : loaded->allCategories) {
        if (category.parentId == id && !excluded.contains(category.id)) {
          excluded.insert(category.id);
          queue.push_back(category.id);
        }
      }
    }
  }
  QList<CategoryModel> candidates;
  for (const CategoryModel& category : loaded->allCategories) {
    if (!excluded.contains(category.id) && category.level.value_or(0) < 2) {
      candidates << category;
    }
  }
  return candidates;
}

QJsonObject CreateCategoryScreen::input(std::optional<qint64> branchId) const {
  QJsonObject input{{QStringLiteral("name"), m_name->text()},
                    {QStringLiteral("description"), m_description->text()},
                    {QStringLiteral("iconId"), m_icon ? m_icon->id : 0}};
  if (m_image) {
    input.insert(QStringLiteral("imageId"), m_image->id);
  }
  if (m_isMart) {
    if (m_parent) {
      input.insert(QStringLiteral("parentId"), m_parent->id);
    } else if (isEditing()) {
      // An edit always says where the category sits: null makes it a root.
      input.insert(QStringLiteral("parentId"), QJsonValue::Null);
    }
  }
  if (!isEditing() && branchId) {
    input.insert(QStringLiteral("branchId"), *branchId);
  }
  return input;
}

QCoro::Task<> CreateCategoryScreen::showParentPicker() {
  const std::optional<QList<CategoryModel>> candidates = parentCandidates();
  if (!candidates) {
    co_return;
  }
  QPointer self(this);
  const int height = sheetHeight(this, 0.65);
  QPointer<ModalSheet> sheet;
  auto* content = new ParentPickerSheet(*candidates, m_parent, [&sheet](std::optional<CategoryModel> choice) {
    if (sheet) {
      sheet->pop(std::move(choice));
    }
  });
  sheetPanel(content, height);
  ResponsiveModalUtil::Options options;
  options.backgroundColor = Qt::transparent;
  sheet = ResponsiveModalUtil::open(this, content, options);
  const std::optional<std::optional<CategoryModel>> result =
      co_await ResponsiveModalUtil::awaitResult<std::optional<CategoryModel>>(sheet);
  if (!self || !result) {
    co_return;
  }
  chooseParent(*result);
}

QCoro::Task<> CreateCategoryScreen::showIconSheet() {
  QPointer self(this);
  const int height = sheetHeight(this, 0.7);
  QPointer<ModalSheet> sheet;
  auto* content =
      new IconSelectionSheet(m_context.providers.read<IconBloc>(), m_icon, [&sheet](const CategoryIconModel& icon) {
        if (sheet) {
          sheet->pop(icon);
        }
      });
  sheetPanel(content, height);
  ResponsiveModalUtil::Options options;
  options.backgroundColor = Qt::transparent;
  sheet = ResponsiveModalUtil::open(this, content, options);
  const std::optional<CategoryIconModel> result = co_await ResponsiveModalUtil::awaitResult<CategoryIconModel>(sheet);
  if (!self || !result) {
    co_return;
  }
  chooseIcon(*result);
}

QCoro::Task<> CreateCategoryScreen::showImageSheet() {
  QPointer self(this);
  const int height = sheetHeight(this, 0.7);
  QPointer<ModalSheet> sheet;
  auto* content = new ImageSelectionSheet(m_context.providers.read<CategoryImageBloc>(), m_image,
                                          [&sheet](std::optional<CategoryImageModel> image) {
                                            if (sheet) {
                                              sheet->pop(std::move(image));
                                            }
                                          });
  sheetPanel(content, height);
  ResponsiveModalUtil::Options options;
  options.backgroundColor = Qt::transparent;
  sheet = ResponsiveModalUtil::open(this, content, options);
  const std::optional<std::optional<CategoryImageModel>> result =
      co_await ResponsiveModalUtil::awaitResult<std::optional<CategoryImageModel>>(sheet);
  if (!self || !result) {
    co_return;
  }
  chooseImage(*result);
}

QCoro::Task<> CreateCategoryScreen::onSave() {
  QPointer self(this);
  const bool isOnline = co_await ui::online(m_context, this);
  if (!self || !isOnline || !isVisible() || !m_bloc) {
    co_return;
  }
  const bool valid = m_nameField->validate();
  if (!m_icon) {
    m_iconError = true;
    render();
    ui::snackbar(m_context, kIconMissing, SnackbarType::error);
    co_return;
  }
  m_iconError = false;
  render();
  if (!valid) {
    co_return;
  }
  const std::optional<qint64> branchId = ui::currentBranchId(m_context);
  if (!branchId) {
    co_return;
  }
  if (m_category) {
    m_bloc->add(UpdateCategory{m_category->id, input(std::nullopt)});
  } else {
    m_bloc->add(AddCategory{input(branchId)});
  }
}

}  // namespace velto
