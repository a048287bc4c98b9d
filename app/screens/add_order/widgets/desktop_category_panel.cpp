/*
 * Draws the category column and turns taps into changes of the shared list of chosen category ids.
 * Product and category states, the selection and the search text each ask for a rebuild, which
 * discards the old content and lays out whatever rows() returns. rows() counts products per
 * category, drops the categories that take no part, then walks the open part of the tree or, with
 * a search text, lists the matches flat. A tap changes either the selection or the set of open
 * parents, and the rows follow at the next rebuild.
 */
#include "screens/add_order/widgets/desktop_category_panel.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/icon_helper.h"
#include "widgets/app_badge.h"
#include "widgets/focus_keys.h"
#include "widgets/kit_layout.h"
#include "widgets/order_ui.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// A category's icon from the bundled drawings, tinted grey.
QLabel* categoryIcon(const std::optional<CategoryIconModel>& icon, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedSize(18, 18);
  const IconGlyph glyph = IconHelper::getIconByName(icon ? icon->name : std::nullopt);
  // A drawing that is not bundled into this binary leaves the place blank.
  QSvgRenderer svg;
  if (QFile::exists(glyph.resourcePath())) {
    svg.load(glyph.resourcePath());
  }
  // Drawn at twice the logical size for sharp edges on dense screens: 36 x 36 pixels, while the
  // painter below still works in 0..18 because the pixmap carries the ratio.
  const qreal ratio = 2.0;
  QPixmap pixmap(QSize(18, 18) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new QPixmap starts with undefined content, and the tint below depends on the alpha being
  // zero wherever nothing is drawn.
  pixmap.fill(Qt::transparent);
  if (svg.isValid()) {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, 18, 18));
    // SourceIn keeps the alpha already in the pixmap and replaces the colour, so the fill reaches
    // the drawn shape and not the square around it. It has to follow the render.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, 18, 18), AppTheme::mutedText);
  }
  label->setPixmap(pixmap);
  return label;
}

}  // namespace

// Both the context and the selection are held by reference and must outlive the panel. The kind of
// branch is read once, here; without a BranchBloc the panel stays in the restaurant layout.
DesktopCategoryPanel::DesktopCategoryPanel(AppContext& context, ValueNotifier<QList<qint64>>& selected, bool showCounts,
                                           QWidget* parent)
    : QWidget(parent), m_context(context), m_selected(selected), m_showCounts(showCounts) {
  setObjectName(QStringLiteral("DesktopCategoryPanel"));
  // A QWidget subclass paints no style sheet background or border without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(AppTheme::themed(
      QStringLiteral("#DesktopCategoryPanel { background: white; border-right: 1px solid %divider%; }")));
  Providers& providers = m_context.providers;
  if (providers.contains<BranchBloc>()) {
    m_isMart = providers.read<BranchBloc>().isMart();
  }
  auto* outer = new QVBoxLayout(this);
  // The one pixel on the right keeps the scroll area from covering the border line.
  outer->setContentsMargins(0, 0, 1, 0);
  auto* scroll = verticalScrollArea(this);
  outer->addWidget(scroll);
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("category_body"));
  body->setProperty("role", QStringLiteral("surfacePanel"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 16, 12, 16);
  column->setSpacing(10);
  m_search = new OrderSearchField(kSearchHint, body);
  m_search->setObjectName(QStringLiteral("category_search"));
  column->addWidget(m_search);
  // This layout stays for the panel's life; rebuild() swaps the single content widget inside it.
  // The stretch after it holds the rows at the top.
  m_section = new QVBoxLayout();
  m_section->setSpacing(2);
  column->addLayout(m_section);
  column->addStretch(1);
  scroll->setWidget(body);

  // The query is kept in lower case because rows() compares it with lower-cased names.
  connect(m_search, &OrderSearchField::textChanged, this, [this](const QString& text) {
    m_query = text.toLower();
    scheduleRebuild();
  });
  connect(m_search, &OrderSearchField::cleared, this, [this] {
    m_query.clear();
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
      focused->clearFocus();
    }
    scheduleRebuild();
  });
  m_products = followIfProvided<ProductBloc>(providers, this, &DesktopCategoryPanel::scheduleRebuild);
  m_categories = followIfProvided<CategoryBloc>(providers, this, &DesktopCategoryPanel::scheduleRebuild);
  // Also the way back for the panel's own changes: tap() and "Clear" only set the value and get
  // their redraw from this signal.
  connect(&m_selected, &ValueNotifierBase::changed, this, &DesktopCategoryPanel::scheduleRebuild);
  // Called directly, so the rows are there when the constructor returns.
  rebuild();
}

// Empty without the bloc and in every state but CategoryLoaded. No earlier list is kept, unlike
// the products, so rebuild() then draws no rows.
QList<CategoryModel> DesktopCategoryPanel::categories() const {
  if (m_categories) {
    if (const auto* loaded = std::get_if<CategoryLoaded>(&m_categories->state())) {
      return loaded->allCategories;
    }
  }
  return {};
}

// Counts each product at its own category; products without one are left out. At a mart the counts
// are then added up the tree, deepest level first, so a category is complete before it is passed
// on. With 3 products in C (level 2), 2 in its parent B (level 1) and none in B's parent A (level
// 0), C brings B to 5 and B brings A to 5. This relies on a child's level being greater than its
// parent's; a missing level counts as 0.
QHash<qint64, int> DesktopCategoryPanel::productCounts(const QList<ProductModel>& products,
                                                       const QList<CategoryModel>& categories, bool mart) {
  QHash<qint64, int> counts;
  for (const ProductModel& product : products) {
    const std::optional<qint64> id = product.effectiveCategoryId();
    if (id) {
      counts[*id] += 1;
    }
  }
  if (mart) {
    QList<CategoryModel> deepestFirst = categories;
    std::stable_sort(deepestFirst.begin(), deepestFirst.end(), [](const CategoryModel& a, const CategoryModel& b) {
      return a.level.value_or(0) > b.level.value_or(0);
    });
    for (const CategoryModel& category : deepestFirst) {
      const int count = counts.value(category.id);
      // Zero counts are not passed on, so a category has an entry in the hash only if it holds at
      // least one product.
      if (category.parentId && count > 0) {
        counts[*category.parentId] += count;
      }
    }
  }
  return counts;
}

// A mart keeps empty categories too. Otherwise the presence of a key is enough, since
// productCounts() never stores a zero.
QList<CategoryModel> DesktopCategoryPanel::takingPart(const QHash<qint64, int>& counts) const {
  const QList<CategoryModel> all = categories();
  if (m_isMart) {
    return all;
  }
  QList<CategoryModel> part;
  for (const CategoryModel& category : all) {
    if (counts.contains(category.id)) {
      part.append(category);
    }
  }
  return part;
}

// Children are looked for among the categories taking part, so a parent whose children all dropped
// out is treated as a leaf. The scan runs over the whole list for each row.
DesktopCategoryPanel::Row DesktopCategoryPanel::rowOf(const CategoryModel& category, const QList<CategoryModel>& part,
                                                      const QHash<qint64, int>& counts) const {
  Row row;
  row.category = category;
  row.depth = m_isMart ? static_cast<int>(category.level.value_or(0)) : 0;
  row.count = counts.value(category.id);
  row.hasChildren = std::any_of(part.cbegin(), part.cend(),
                                [&](const CategoryModel& other) { return other.parentId == category.id; });
  return row;
}

// Appends each match and then, if it is open, its children, which gives the rows in display order.
// An empty `parent` matches the categories that have no parent, the starting point of the walk.
// Outside a mart the walk stops at that top level.
void DesktopCategoryPanel::visibleChildren(const QList<CategoryModel>& part, std::optional<qint64> parent, int depth,
                                           const QHash<qint64, int>& counts, QList<Row>& rows) const {
  for (const CategoryModel& category : part) {
    if (category.parentId != parent) {
      continue;
    }
    Row row = rowOf(category, part, counts);
    row.expanded = m_expanded.contains(category.id);
    rows.append(row);
    if (m_isMart && row.hasChildren && row.expanded) {
      visibleChildren(part, category.id, depth + 1, counts, rows);
    }
  }
}

QList<DesktopCategoryPanel::Row> DesktopCategoryPanel::rows() const {
  // The last loaded list stays while a refetch runs (as in the product panel).
  if (m_products) {
    if (const auto* loaded = std::get_if<ProductLoaded>(&m_products->state())) {
      m_lastProducts = loaded->products;
    }
  }
  const QList<ProductModel>& products = m_lastProducts;
  const QHash<qint64, int> counts = productCounts(products, categories(), m_isMart);
  const QList<CategoryModel> part = takingPart(counts);
  QList<Row> rows;
  // Without a query the tree is walked; with one, matches from any level are listed without regard
  // to open or closed parents.
  if (m_query.isEmpty()) {
    visibleChildren(part, std::nullopt, 0, counts, rows);
    return rows;
  }
  // The query may sit anywhere in the name: "tea" finds "Green Tea". A category without a name
  // cannot match.
  for (const CategoryModel& category : part) {
    if (!category.name.value_or(QString()).toLower().contains(m_query)) {
      continue;
    }
    rows.append(rowOf(category, part, counts));
  }
  return rows;
}

// Outside a mart, and for a mart's leaves, a tap toggles the id in the selection, so several
// categories can be chosen. A mart's parent opens or closes instead. An id that is not among the
// rows shown counts as a leaf.
void DesktopCategoryPanel::tap(qint64 categoryId) {
  bool hasChildren = false;
  for (const Row& row : rows()) {
    if (row.category.id == categoryId) {
      hasChildren = row.hasChildren;
    }
  }
  if (!m_isMart || !hasChildren) {
    QList<qint64> next = m_selected.value();
    if (next.contains(categoryId)) {
      next.removeAll(categoryId);
    } else {
      next.append(categoryId);
    }
    m_selected.setValue(next);
    return;
  }
  if (!m_query.isEmpty()) {
    return;  // a parent found by the search is neither chosen nor opened
  }
  if (m_expanded.contains(categoryId)) {
    m_expanded.remove(categoryId);
  } else {
    m_expanded.insert(categoryId);
  }
  // The open set is a plain member with no change signal, so the redraw has to be requested here.
  scheduleRebuild();
}

void DesktopCategoryPanel::rebuild() {
  // The key is read while the old rows still exist; the new row with the same key gets the focus
  // at the end.
  const QString focus = order_ui::focusedKey(m_content);
  if (m_content) {
    // deleteLater() acts only once control is back in the event loop, so the old rows are hidden
    // to keep them from showing beside the new ones.
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = new QWidget(this);
  auto* column = kit::flushColumn(m_content, 2);
  m_section->addWidget(m_content);
  m_content->show();

  const QList<Row> shown = rows();
  // The last loaded list stays while a refetch runs (as in the product panel).
  if (m_products) {
    if (const auto* loaded = std::get_if<ProductLoaded>(&m_products->state())) {
      m_lastProducts = loaded->products;
    }
  }
  const QList<ProductModel>& products = m_lastProducts;
  const QHash<qint64, int> counts = productCounts(products, categories(), m_isMart);
  const bool anyTakingPart = !takingPart(counts).isEmpty();
  const bool noMatch = !m_query.isEmpty() && shown.isEmpty();
  // Leaves the new content empty, without even the heading, both when no category takes part and
  // when the search finds nothing.
  if (!anyTakingPart || noMatch) {
    return;
  }
  const QList<qint64> selected = m_selected.value();
  auto* heading = new QHBoxLayout();
  heading->setContentsMargins(4, 6, 4, 6);
  auto* title = kit::text(QStringLiteral("Categories"), 14, QFont::Bold, AppTheme::onSurface, m_content);
  title->setObjectName(QStringLiteral("categories_heading"));
  heading->addWidget(title, 1);
  if (!selected.isEmpty()) {
    LinkButton::Style style;
    style.color = AppTheme::primary;
    style.pixelSize = 13;
    auto* clear = new LinkButton(QStringLiteral("Clear"), style, m_content);
    clear->setObjectName(QStringLiteral("categories_clear"));
    clear->setProperty(order_ui::kFocusKey, QStringLiteral("clear"));
    connect(clear, &QAbstractButton::clicked, this, [this] { m_selected.setValue({}); });
    heading->addWidget(clear);
  }
  column->addLayout(heading);

  const bool chevrons = m_isMart && m_query.isEmpty();
  for (const Row& row : shown) {
    const bool isSelected = selected.contains(row.category.id);
    auto* card = new OrderTapCard(m_content);
    card->setObjectName(QStringLiteral("category_row"));
    card->setProperty("categoryId", row.category.id);
    card->setProperty(order_ui::kFocusKey, QStringLiteral("category:%1").arg(row.category.id));
    const QString name = row.category.name.value_or(QString());
    card->setAccessibleName(m_showCounts ? QStringLiteral("%1, %2 products").arg(name).arg(row.count) : name);
    // In the tree a parent reports open or closed; the other rows report checked or not.
    if (chevrons && row.hasChildren) {
      a11y::setExpanded(card, row.expanded);
    } else {
      card->setCheckable(true);
      card->setChecked(isSelected);
    }
    a11y::setSelected(card, isSelected);
    card->setLook(isSelected ? AppTheme::withOpacity(AppTheme::primary, 0.1) : QColor(Qt::white), Qt::transparent, 0,
                  8);
    card->setFixedHeight(40);
    auto* line = new QHBoxLayout(card);
    // A mart row at depth 2 gets 16 + 32 = 48, less 8, so a left margin of 40; a restaurant row
    // gets 8.
    const int indent = m_isMart ? 16 + 16 * row.depth : 16;
    line->setContentsMargins(indent - 8, 0, 8, 0);
    line->setSpacing(8);
    if (chevrons) {
      if (row.hasChildren) {
        line->addWidget(AppIcons::label(row.expanded ? AppIcon::ChevronDown : AppIcon::ChevronRight, 16,
                                        AppTheme::mutedText, card));
      } else {
        // As wide as the chevron, so that the icons of leaves and parents at one depth line up.
        line->addSpacing(16);
      }
    }
    line->addWidget(categoryIcon(row.category.icon, card));
    auto* label = new OrderElidedLabel(name, card);
    label->setFont(AppTheme::font(14, isSelected ? QFont::DemiBold : QFont::Normal));
    AppTheme::setTextColor(label, isSelected ? AppTheme::primary : AppTheme::onSurface);
    line->addWidget(label, 1);
    if (m_showCounts) {
      AppBadge::Options badge;
      badge.backgroundColor = isSelected ? AppTheme::primary : AppTheme::lightGreyFill;
      badge.textColor = isSelected ? QColor(Qt::white) : AppTheme::mutedText;
      badge.fontSize = 10;
      line->addWidget(new AppBadge(QString::number(row.count), badge, card));
    }
    // Copied for the handler, as `row` refers to a local list that is gone by the time of the
    // click.
    const qint64 id = row.category.id;
    connect(card, &QAbstractButton::clicked, this, [this, id] { tap(id); });
    column->addWidget(card);
  }
  order_ui::restoreFocus(m_content, focus);
}

}  // namespace velto
