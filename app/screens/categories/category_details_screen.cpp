/*
 * Shows one category as a page: the trail of its ancestors, description, sub-categories and
 * products, with edit and delete for a branch's own category. The shared CategoryBloc is the
 * source of data: each state change reaches onState, which reports an error or a finished deletion
 * and otherwise has render rebuild the body from the freshest copy of the category. Moving to an
 * ancestor or a sub-category replaces this page on the navigator instead of changing the category
 * it holds. Edit and delete are coroutines that can outlive a wait, so they test a guard before
 * they touch the screen again.
 */
#include "screens/categories/category_details_screen.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "screens/categories/category_screen.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/catalogue_ui.h"
#include "widgets/delete_question.h"
#include "widgets/kit_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/product_thumbnail.h"
#include "widgets/submission_gate.h"
#include "widgets/text_action_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace ui = catalogue_ui;

namespace {

// A bordered row that acts as one button.
class RowButton : public TapArea {
 public:
  explicit RowButton(QWidget* parent) : TapArea(parent) {}

 protected:
  // The half-pixel inset puts the centre of the 1-pixel outline on pixel centres and keeps all of
  // it inside the widget: a 100 by 48 row draws its border from 0.5 to 99.5 across and 0.5 to 47.5
  // down. Without it, half of the stroke would fall outside and be clipped.
  void paintBackground(QPainter& painter) override {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::divider, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }
};

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  return kit::text(text, 17, QFont::Bold, AppTheme::onSurface, parent);
}

// The parts of the details named `name` that the last render made: the ones it replaced are hidden
// until they are deleted.
template <typename Part>
QList<Part*> shownParts(const QWidget* screen, const QString& name) {
  QList<Part*> parts;
  for (Part* part : screen->findChildren<Part*>(name)) {
    // isHidden reads the part's own hidden flag, so parts still count while the screen itself is
    // not on display. isVisible would leave them out then.
    if (!part->isHidden()) {
      parts << part;
    }
  }
  return parts;
}

// Takes the first pricing that has a price, in list order over the variants, not the lowest one.
// The amount is rounded to whole units and a missing currency falls back to NPR, so 249.6 without
// a currency reads "NPR 250". With no price at all the text is empty.
QString priceText(const ProductModel& product) {
  for (const VariantModel& variant : product.variants.value_or(QList<VariantModel>())) {
    for (const PricingModel& pricing : variant.pricings.value_or(QList<PricingModel>())) {
      if (pricing.price) {
        return pricing.currency.value_or(QStringLiteral("NPR")) + QLatin1Char(' ') +
               QString::number(*pricing.price, 'f', 0);
      }
    }
  }
  return QString();
}

}  // namespace

CategoryDetailsScreen::CategoryDetailsScreen(AppContext& context, CategoryModel category, QWidget* parent)
    : QWidget(parent), m_context(context), m_category(std::move(category)) {
  setObjectName(QStringLiteral("CategoryDetailsScreen"));
  ui::paintWhite(this);
  m_bloc = &m_context.providers.read<CategoryBloc>();
  // Remembering the state already held keeps onState from announcing it as news: an error left in
  // the shared bloc from before this screen opened raises no message here.
  m_lastState = m_bloc->state();
  auto* column = kit::flushColumn(this);
  ui::TitleBar bar = ui::titleBar(QString(), true, this);
  connect(bar.back, &QToolButton::clicked, this, [this] { m_context.router.pop(); });
  m_title = bar.title;
  m_icon = new QLabel(bar.widget);
  m_icon->setFixedSize(24, 24);
  bar.trailing->addWidget(m_icon);
  AppBadge::Options badge;
  badge.fontSize = 10;
  m_badge = new AppBadge(QStringLiteral("GLOBAL"), badge, bar.widget);
  bar.trailing->addWidget(m_badge);
  // Decided once, from the category passed in: one without a branch id, or any category in POS
  // mode, gets no menu. Later renders do not revisit this choice.
  if (m_category.branchId && !PosModeService::instance().isPosMode()) {
    m_menu = ui::glyphButton(AppIcon::More, QStringLiteral("Category actions"), bar.widget);
    m_menu->setObjectName(QStringLiteral("category_menu"));
    auto* menu = new QMenu(m_menu);
    m_edit = menu->addAction(QIcon(AppIcons::pixmap(AppIcon::Edit, 18, AppTheme::onSurface)), QStringLiteral("Edit"));
    m_delete = menu->addAction(AppIcons::icon(AppIcon::Delete, AppTheme::error, 18), QStringLiteral("Delete"));
    // A slot cannot await, so the coroutine is handed to detach under a name of its own.
    connect(m_edit, &QAction::triggered, this,
            [this] { detach(editCategory(), QStringLiteral("CategoryDetailsScreen.edit")); });
    connect(m_delete, &QAction::triggered, this,
            [this] { detach(confirmDelete(), QStringLiteral("CategoryDetailsScreen.delete")); });
    connect(m_menu, &QToolButton::clicked, m_menu,
            [button = m_menu, menu] { a11y::popUpMenu(menu, button, button->accessibleName()); });
    bar.trailing->addWidget(m_menu);
  }
  column->addWidget(bar.widget);
  column->addWidget(ui::divider(this));
  auto* scroll = framelessScrollArea(this);
  auto* page = new QWidget(scroll);
  ui::paintWhite(page);
  scroll->setWidget(page);
  column->addWidget(scroll, 1);
  m_body = new QVBoxLayout(page);
  m_body->setContentsMargins(24, 16, 24, 24);
  m_body->setSpacing(12);

  // Connected only once the title, icon, badge and body exist, because onState leads to render,
  // which writes to all of them. The first render is called directly, as no state change may be
  // coming.
  connect(m_bloc, &BlocBase::stateChanged, this, &CategoryDetailsScreen::onState);
  render();
}

// Prefers the copy in the bloc's loaded tree, looked up by id, so that an edit shows up here.
// While the bloc is in another state, or when the id is no longer in the tree, the category given
// at construction stands in and the page keeps its content.
CategoryModel CategoryDetailsScreen::shown() const {
  if (const auto* loaded = m_bloc ? std::get_if<CategoryLoaded>(&m_bloc->state()) : nullptr) {
    if (const std::optional<CategoryModel> found = category_tree::find(loaded->allCategories, m_category.id)) {
      return *found;
    }
  }
  return m_category;
}

void CategoryDetailsScreen::onState() {
  if (!m_bloc) {
    return;
  }
  // A local copy, since the error and success pointers below point into it while the snackbar and
  // the navigator run.
  const CategoryState state = m_bloc->state();
  // A repeated signal with an equal state still redraws the page but does not show its message a
  // second time.
  const bool changed = state != m_lastState;
  m_lastState = state;
  if (changed) {
    if (const auto* error = std::get_if<CategoryError>(&state)) {
      ui::snackbar(m_context, error->message, SnackbarType::error);
    } else if (const auto* success = std::get_if<CategorySuccess>(&state);
               success && success->message.contains(QLatin1String("deleted"))) {
      ui::snackbar(m_context, success->message, SnackbarType::success);
      m_context.router.pop();
      // Leaves without rendering, because the page has just been popped.
      return;
    }
  }
  render();
}

// Runs from the click of a button inside this page, and the pop may take the page away, so the
// swap waits for the next turn of the event loop. The lambda holds the router and a copy of the
// category, never this screen. Popping before pushing keeps the stack at the same depth, so
// walking through several categories does not pile up pages.
void CategoryDetailsScreen::replaceWith(const CategoryModel& category) {
  QPointer<Navigator> router(&m_context.router);
  QTimer::singleShot(0, router, [router, category] {
    if (router) {
      router->pop();
      router->push(QStringLiteral("/category-details"), category);
    }
  });
}

// Title, icon and badge are updated in place; everything below them is cleared and built again, so
// no pointer to a body widget may be kept across a render.
void CategoryDetailsScreen::render() {
  const CategoryModel category = shown();
  m_title->setText(category.name.value_or(QString()));
  m_icon->setPixmap(ui::iconPixmap(category.icon ? category.icon->name : std::nullopt, 22, AppTheme::mutedText));
  m_badge->setVisible(!category.branchId);
  kit::clearLayout(m_body);
  QWidget* page = m_body->parentWidget();
  // Trail and sub-categories need the whole tree and are left out in any state but CategoryLoaded.
  // Description and items come from the category itself and remain.
  const auto* loaded = m_bloc ? std::get_if<CategoryLoaded>(&m_bloc->state()) : nullptr;
  const QList<CategoryModel> all = loaded ? loaded->allCategories : QList<CategoryModel>();
  // The search starts at the parent, so the category itself is not in the trail; it is added after
  // the links as plain text.
  const QList<CategoryModel> trail = loaded ? category_tree::trail(all, category.parentId) : QList<CategoryModel>();
  if (!trail.isEmpty()) {
    auto* row = new QWidget(page);
    row->setObjectName(QStringLiteral("details_trail"));
    auto* line = kit::flushRow(row, 4);
    for (const CategoryModel& ancestor : trail) {
      QPushButton* link =
          kit::textActionButton(ancestor.name.value_or(QString()), QStringLiteral("trail_link"), false, row);
      // The ancestor is captured by value, as the list it comes from ends with this render.
      connect(link, &QPushButton::clicked, this, [this, ancestor] { replaceWith(ancestor); });
      line->addWidget(link);
      auto* arrow = new QLabel(row);
      arrow->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 14, AppTheme::hintText, 2.0));
      line->addWidget(arrow);
    }
    line->addWidget(kit::text(category.name.value_or(QString()), 14, QFont::DemiBold, AppTheme::onSurface, row));
    line->addStretch(1);
    m_body->addWidget(row);
  }
  if (category.description && !category.description->isEmpty()) {
    m_body->addWidget(sectionTitle(QStringLiteral("Description"), page));
    QLabel* description = kit::text(*category.description, 14, QFont::Normal, AppTheme::mutedText, page);
    description->setObjectName(QStringLiteral("details_description"));
    description->setWordWrap(true);
    m_body->addWidget(description);
  }
  const QList<CategoryModel> children = loaded ? category_tree::childrenOf(all, category.id) : QList<CategoryModel>();
  if (!children.isEmpty()) {
    m_body->addWidget(sectionTitle(QStringLiteral("Sub-categories"), page));
    for (const CategoryModel& child : children) {
      auto* row = new RowButton(page);
      row->setObjectName(QStringLiteral("sub_category_row"));
      row->setMinimumHeight(48);
      // The row's text sits in child labels, so the button needs a name of its own for assistive
      // technology.
      row->setAccessibleName(child.name.value_or(QString()));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(12, 8, 12, 8);
      line->addWidget(ui::iconLabel(child.icon ? child.icon->name : std::nullopt, 20, AppTheme::mutedText, row));
      line->addWidget(kit::text(child.name.value_or(QString()), 14, QFont::Medium, AppTheme::onSurface, row), 1);
      auto* arrow = new QLabel(row);
      arrow->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 18, AppTheme::hintText, 2.0));
      line->addWidget(arrow);
      connect(row, &QAbstractButton::clicked, this, [this, child] { replaceWith(child); });
      m_body->addWidget(row);
    }
  }
  const QList<ProductModel> products = category.products.value_or(QList<ProductModel>());
  auto* header = new QHBoxLayout();
  header->addWidget(sectionTitle(QStringLiteral("Items"), page));
  header->addStretch(1);
  QLabel* total = kit::text(QString::number(products.size()) + QStringLiteral(" total"), 13, QFont::Medium,
                            AppTheme::mutedText, page);
  total->setObjectName(QStringLiteral("items_total"));
  header->addWidget(total);
  m_body->addLayout(header);
  if (products.isEmpty()) {
    auto* frame = new QWidget(page);
    frame->setObjectName(QStringLiteral("items_empty"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The selector must match the object name set above; it keeps the border and fill off the
    // labels inside the frame.
    frame->setStyleSheet(AppTheme::themed(QStringLiteral(
        "#items_empty { border: 1px solid %divider%; border-radius: 12px; background: %lightGreyFill%; }")));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(16, 28, 16, 28);
    auto* glyph = new QLabel(frame);
    glyph->setPixmap(AppIcons::pixmap(AppIcon::Box, 40, AppTheme::hintText));
    inner->addWidget(glyph, 0, Qt::AlignHCenter);
    inner->addWidget(kit::text(QStringLiteral("No products found"), 15, QFont::Bold, AppTheme::onSurface, frame), 0,
                     Qt::AlignHCenter);
    inner->addWidget(kit::text(QStringLiteral("Items added to this category will appear here."), 13, QFont::Normal,
                               AppTheme::mutedText, frame),
                     0, Qt::AlignHCenter);
    m_body->addWidget(frame);
  }
  for (const ProductModel& product : products) {
    auto* tile = new RowButton(page);
    tile->setObjectName(QStringLiteral("product_tile"));
    tile->setMinimumHeight(72);
    const QString name = product.name.value_or(QString());
    tile->setAccessibleName(name);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(10, 10, 12, 10);
    line->setSpacing(12);
    line->addWidget(kit::productThumbnail(product, 52, tile));
    line->addWidget(kit::text(name, 15, QFont::DemiBold, AppTheme::onSurface, tile), 1);
    // A product without a price gets an empty label here, and the tile stays usable.
    line->addWidget(kit::text(priceText(product), 14, QFont::Medium, AppTheme::primary, tile));
    connect(tile, &QAbstractButton::clicked, this,
            [this, product] { m_context.router.push(QStringLiteral("/product-details"), product); });
    m_body->addWidget(tile);
  }
  m_body->addStretch(1);
}

// Holds the ancestors only: the current category is a label, not a "trail_link" button.
QStringList CategoryDetailsScreen::trailNames() const {
  QStringList names;
  for (QPushButton* link : shownParts<QPushButton>(this, QStringLiteral("trail_link"))) {
    names << link->text();
  }
  return names;
}

QList<QWidget*> CategoryDetailsScreen::subCategoryRows() const {
  return shownParts<QWidget>(this, QStringLiteral("sub_category_row"));
}

QList<QWidget*> CategoryDetailsScreen::productTiles() const {
  return shownParts<QWidget>(this, QStringLiteral("product_tile"));
}

QString CategoryDetailsScreen::itemsHeader() const {
  const QList<QLabel*> totals = shownParts<QLabel>(this, QStringLiteral("items_total"));
  return totals.isEmpty() ? QString() : totals.first()->text();
}

QCoro::Task<> CategoryDetailsScreen::editCategory() {
  // Taken before the first wait. Afterwards the guard is tested first, so that the condition stops
  // before isVisible is called on a screen that may be gone.
  const AwaitGuard guard = m_awaits.guard();
  const bool isOnline = co_await ui::online(m_context, this);
  if (!guard || !isOnline || !isVisible()) {
    co_return;
  }
  // Read after the wait, so the edit page starts from the category as it is now, not as it was at
  // the click.
  m_context.router.push(QStringLiteral("/edit-category"), shown());
}

QCoro::Task<> CategoryDetailsScreen::confirmDelete() {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  const AppConfirmDialog::Options options = kit::deleteQuestion(
      QStringLiteral("Delete Category"), kit::deleteNamedMessage(m_category.name.value_or(QString())));
  const std::optional<bool> confirmed = co_await AppConfirmDialog::show(this, options);
  // Both a dismissed question, which gives no value, and an explicit refusal stop here.
  if (!guard || confirmed != true || !isVisible()) {
    co_return;
  }
  const bool isOnline = co_await ui::online(m_context, this);
  // Everything is tested again because the second wait gave the screen and the bloc another chance
  // to go away.
  if (!guard || !isOnline || !isVisible() || !m_bloc) {
    co_return;
  }
  // Only the request is sent here. The result arrives as a state change, and onState then closes
  // the page or shows the error.
  m_bloc->add(DeleteCategory{m_category.id});
}

}  // namespace velto
