/*
 * Shows categories as tappable rows and reports the chosen id through a callback when Next is
 * pressed. The category list comes from the product setup bloc and is replaced whenever that bloc
 * reports a loaded state. Query, opened branches and selection are plain state; setQuery, tap and
 * the bloc handler change it, then rebuild makes the rows anew from visibleCategories. Next is
 * rebound in the same pass, so a change of selection takes effect only after a rebuild.
 */
#include "screens/edit_product/widgets/category_selection_sheet.h"
#include "blocs/catalogue_reads.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/kit_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/sheet_buttons.h"
#include "widgets/tap_card.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

CategorySelectionSheet::CategorySelectionSheet(AppContext& context, std::optional<qint64> selectedId,
                                               std::function<void(qint64)> onSelected, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_setup(&context.providers.read<ProductSetupBloc>()),
      m_onSelected(std::move(onSelected)),
      m_selected(selectedId) {
  setObjectName(QStringLiteral("CategorySelectionSheet"));
  m_isMart = catalogue_ui::isMart(context);
  // If setup is not loaded yet, the list starts empty and "No categories found" stands until the
  // handler below receives a loaded state.
  if (const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state())) {
    m_categories = loaded->categories;
  }
  // A height of 720 stands in when the host has no window. The fixed size also sets minimumSize,
  // which sizeHint returns.
  const int windowHeight = context.snackbarHost.window() ? context.snackbarHost.window()->height() : 720;
  setFixedSize(560, int(windowHeight * 0.7));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 12, 20, 16);
  column->setSpacing(12);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Select Category"), 18, QFont::DemiBold, AppTheme::onSurface, this));
  header->addStretch(1);
  PrimaryButton::Options createLook;
  createLook.backgroundColor = AppTheme::withOpacity(AppTheme::primary, 0.12);
  createLook.textColor = AppTheme::primary;
  createLook.height = 36;
  createLook.width = 110;
  auto* create = new PrimaryButton(QStringLiteral("+ Create"), createLook, this);
  create->setObjectName(QStringLiteral("create_category"));
  create->setOnPressed([this] { m_context.router.push(QStringLiteral("/create-category")); });
  header->addWidget(create);
  column->addLayout(header);
  auto* searchBox = new OrderSearchField(QStringLiteral("Search categories..."), this);
  m_search = searchBox->lineEdit();
  m_search->setAccessibleName(QStringLiteral("Search categories"));
  connect(searchBox, &OrderSearchField::textChanged, this, [this](const QString& text) { setQuery(text); });
  connect(searchBox, &OrderSearchField::cleared, this, [this] { m_search->clearFocus(); });
  column->addWidget(searchBox);
  auto* scroll = framelessScrollArea(this);
  m_list = new QWidget(scroll);
  m_listLayout = kit::flushColumn(m_list, 6);
  scroll->setWidget(m_list);
  column->addWidget(scroll, 1);
  const kit::SheetButtons buttons = kit::sheetButtons(QStringLiteral("Next"), QStringLiteral("next"), this);
  m_next = buttons.confirm;
  column->addLayout(buttons.row);
  // States other than loaded leave the last categories on show. Selection and opened branches are
  // kept when the list is replaced.
  connect(m_setup, &BlocBase::stateChanged, this, [this] {
    if (const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state())) {
      m_categories = loaded->categories;
      rebuild();
    }
  });
  rebuild();
}

void CategorySelectionSheet::setQuery(const QString& text) {
  m_query = text.toLower();
  // Typing arrives with the field already holding this text; a call from code does not, so the
  // field is brought into line. Comparing first keeps setText from being repeated by the change
  // signal it causes.
  if (m_search->text() != text) {
    m_search->setText(text);
  }
  rebuild();
}

// Scans the whole flat list; a category without a parent never counts as a child.
bool CategorySelectionSheet::hasChildren(qint64 id) const {
  for (const CategoryModel& category : m_categories) {
    if (category.parentId == id) {
      return true;
    }
  }
  return false;
}

// Walks depth first, so a parent stands directly before its opened branch. With roots A and B, A
// opened and holding A1, the result is A, A1, B. An opened id below a closed parent is not
// reached, but stays in m_expanded and shows open again once the parent is reopened.
void CategorySelectionSheet::appendVisible(QList<CategoryModel>& out, std::optional<qint64> parent) const {
  for (const CategoryModel& category : m_categories) {
    if (category.parentId != parent) {
      continue;
    }
    out.append(category);
    if (m_isMart && m_expanded.contains(category.id)) {
      appendVisible(out, category.id);
    }
  }
}

QList<CategoryModel> CategorySelectionSheet::visibleCategories() const {
  QList<CategoryModel> out;
  // A search ignores depth and opened branches, so a nested category is found even under a closed
  // parent. A missing name reads as empty and cannot match.
  if (!m_query.isEmpty()) {
    for (const CategoryModel& category : m_categories) {
      if (category.name.value_or(QString()).toLower().contains(m_query)) {
        out.append(category);
      }
    }
    return out;
  }
  appendVisible(out, std::nullopt);
  return out;
}

void CategorySelectionSheet::tap(const CategoryModel& category) {
  // On a mart a category with children only opens or closes. During a search there is no tree to
  // open, so tapping such a match changes neither selection nor branches.
  if (m_isMart && hasChildren(category.id)) {
    if (m_query.isEmpty()) {
      if (m_expanded.contains(category.id)) {
        m_expanded.remove(category.id);
      } else {
        m_expanded.insert(category.id);
      }
    }
  } else {
    m_selected = category.id;
  }
  // Queued because tap runs inside the clicked signal of a row that rebuild is about to discard;
  // the signal finishes first.
  QMetaObject::invokeMethod(this, &CategorySelectionSheet::rebuild, Qt::QueuedConnection);
}

void CategorySelectionSheet::rebuild() {
  // Old rows go through deleteLater rather than delete, and m_rows is emptied at once so that
  // rows() never lists them.
  for (QWidget* row : m_rows) {
    row->deleteLater();
  }
  m_rows.clear();
  kit::clearLayout(m_listLayout, /*hideWidgets=*/false);
  const QList<CategoryModel> visible = visibleCategories();
  if (visible.isEmpty()) {
    m_listLayout->addWidget(catalogue_ui::centredMessage(QStringLiteral("No categories found"), Qt::gray, m_list));
  }
  const bool tree = m_isMart && m_query.isEmpty();
  for (const CategoryModel& category : visible) {
    const bool selected = m_selected == category.id;
    OrderTapCard* row = kit::tapCard(QStringLiteral("category_row"), m_list);
    row->setProperty("categoryId", category.id);
    kit::markChoice(row, selected, 1, 10);
    row->setFixedHeight(48);
    auto* layout = new QHBoxLayout(row);
    // In the tree each level moves the row 24 pixels right: level 2 gives 8 + 24 * 2 = 56. A
    // missing level counts as 0, and search results all use 8.
    const int indent = tree ? 8 + 24 * int(category.level.value_or(0)) : 8;
    layout->setContentsMargins(indent, 0, 12, 0);
    layout->setSpacing(8);
    const bool children = hasChildren(category.id);
    if (tree) {
      if (children) {
        const bool open = m_expanded.contains(category.id);
        layout->addWidget(
            AppIcons::label(open ? AppIcon::ChevronDown : AppIcon::ChevronRight, 20, AppTheme::mutedText, row));
        a11y::setExpanded(row, open);
      } else {
        // A leaf leaves room for the 20-pixel arrow and the 8-pixel gap after it, so its icon
        // lines up with those of its siblings.
        layout->addSpacing(28);
      }
    }
    layout->addWidget(
        catalogue_ui::iconLabel(category.icon ? category.icon->name : std::nullopt, 20, AppTheme::mutedText, row));
    auto* name = new OrderElidedLabel(category.name.value_or(QString()), row);
    QFont font = name->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    name->setFont(font);
    AppTheme::setTextColor(name, selected ? AppTheme::primary : AppTheme::onSurface);
    layout->addWidget(name, 1);
    // A category without a branch id is marked as global.
    if (!category.branchId) {
      auto* global = kit::text(QStringLiteral("Global"), 11, QFont::DemiBold, AppTheme::warningText, row);
      global->setStyleSheet(
          AppTheme::themed(QStringLiteral("background: %pendingContainer%; border-radius: 8px; padding: 2px 8px;")));
      layout->addWidget(global);
    }
    if (selected) {
      layout->addWidget(AppIcons::label(AppIcon::Check, 18, AppTheme::primary, row));
    }
    row->setAccessibleName(category.name.value_or(QString()));
    // The row holds its own copy of the category, since m_categories can be replaced while the row
    // still exists.
    connect(row, &QAbstractButton::clicked, this, [this, category] { tap(category); });
    m_rows.append(row);
    m_listLayout->addWidget(row);
    // Rows made while the sheet is open are shown at once, not on a later turn of the event loop.
    row->show();
  }
  // Takes up the spare height so that a few rows stay at the top.
  m_listLayout->addStretch(1);
  // The id is fixed into the handler here. It stays chosen even when a search hides its row; with
  // nothing chosen, Next gets an empty handler.
  if (m_selected) {
    const qint64 id = *m_selected;
    m_next->setOnPressed([this, id] {
      auto onSelected = m_onSelected;
      if (onSelected) {
        // The callback hears the id while the sheet is still open; the pop follows, if a
        // ModalSheet holds this widget.
        onSelected(id);
      }
      if (ModalSheet* sheet = ModalSheet::of(this)) {
        sheet->pop(true);
      }
    });
  } else {
    m_next->setOnPressed({});
  }
}

}  // namespace velto
