/*
 * Shows a branch's products under a search field and two filter boxes, and starts the flows that
 * add products or open drafts. Fetches go out as events to the blocs; their state changes come
 * back to rebuild(), which refreshes the header and works out what the list area should show. The
 * menu, category and live search text filter locally on redraw, while a debounced copy of the text
 * goes with the product fetch. The last loaded products are remembered so that rows can stay up
 * when a later state carries none. Coroutines take a guard from m_awaits before they suspend.
 */
#include "screens/product_screen/product_screen.h"
#include "blocs/catalogue_reads.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/draft_bloc/draft_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/router/route_state.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "enums/app_permission.h"
#include "screens/product_screen/widgets/product_card.h"
#include "screens/product_screen/widgets/product_type_selection_sheet.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_selection_sheet.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/focus_keys.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/order_ui.h"
#include "widgets/permission_gate.h"
#include "widgets/primary_button.h"
#include "widgets/silent_loading_bar.h"
#include "widgets/tap_card.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

namespace {

// Splits on runs of blanks and lowercases, so "  Iced  Latte " becomes ["iced", "latte"]. Empty or
// blank text gives an empty list, which the callers treat as no restriction. Texts compared with
// these words must be lowercased too.
QStringList wordsOf(const QString& search) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return search.trimmed().toLower().split(blanks, Qt::SkipEmptyParts);
}

// The words may be found in different texts: ["latte", "large"] matches {"latte", "hot", "large"}.
// No words at all gives true, so an empty search keeps every row.
bool containsAll(const QStringList& words, const QStringList& texts) {
  for (const QString& word : words) {
    bool found = false;
    for (const QString& text : texts) {
      if (text.contains(word)) {
        found = true;
        break;
      }
    }
    if (!found) {
      return false;
    }
  }
  return true;
}

// A box of the filter row: its label and a down-arrow; a tap opens the sheet.
OrderTapCard* filterBox(QLabel*& label, const QString& name, QWidget* parent) {
  OrderTapCard* box = kit::tapCard(name, parent);
  box->setLook(Qt::white, AppTheme::inputBorder, 1, 10);
  box->setFixedHeight(44);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 0, 8, 0);
  // The label is handed back through the reference parameter. It has to be an OrderElidedLabel,
  // because rebuild() casts the stored QLabel pointer back to that type.
  label = new OrderElidedLabel(QString(), box);
  row->addWidget(label, 1);
  row->addWidget(AppIcons::label(AppIcon::ChevronDown, 18, AppTheme::mutedText, box));
  return box;
}

QString countText(const QList<qint64>& ids, const QString& unit) {
  return QStringLiteral("%1 %2 selected").arg(ids.size()).arg(unit);
}

}  // namespace

ProductScreen::ProductScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("ProductScreen"));
  kit::paintBackground(this, AppTheme::pageWash);
  Providers& providers = context.providers;
  // The blocs belong to the providers. They are kept in QPointers, so rebuild() can tell when one
  // has been destroyed and stop early.
  m_branches = &providers.read<BranchBloc>();
  m_products = &providers.read<ProductBloc>();
  m_setup = &providers.read<ProductSetupBloc>();
  m_drafts = &providers.read<DraftBloc>();
  m_categories = &providers.read<CategoryBloc>();
  RbacBloc& rbac = providers.read<RbacBloc>();

  auto* column = kit::flushColumn(this);
  column->addWidget(
      catalogue_ui::titleBar(QStringLiteral("Products"), {}, {new AppBarActions(context, true, false)}, this));
  m_loadingBar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_loadingBar);

  auto* body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(16, 12, 16, 0);
  bodyColumn->setSpacing(12);
  m_search = new OrderSearchField(QStringLiteral("Search"), body);
  m_search->setObjectName(QStringLiteral("product_search"));
  m_search->lineEdit()->setAccessibleName(QStringLiteral("Search products"));
  bodyColumn->addWidget(m_search);
  connect(m_search->lineEdit(), &QLineEdit::textEdited, this, &ProductScreen::onSearchEdited);
  // Each change of the text redraws from the products already at hand, without waiting for the
  // debounced fetch.
  connect(m_search, &OrderSearchField::textChanged, this, [this] { rebuild(); });
  // Clearing skips the delay. The timer is stopped first, or a pending edit would fire afterwards
  // and put the old text back as the applied query.
  connect(m_search, &OrderSearchField::cleared, this, [this] {
    m_debounce->stop();
    m_appliedQuery = QString();
    fetchProducts();
    rebuild();
  });

  auto* filters = new QHBoxLayout();
  filters->setSpacing(12);
  m_typeFilter = filterBox(m_typeText, QStringLiteral("type_filter"), body);
  m_categoryFilter = filterBox(m_categoryText, QStringLiteral("category_filter"), body);
  // A click handler cannot await, so the coroutine's task is passed to detach() together with a
  // name for it.
  connect(m_typeFilter, &QAbstractButton::clicked, this,
          [this] { detach(showTypeFilter(), QStringLiteral("ProductScreen.typeFilter")); });
  connect(m_categoryFilter, &QAbstractButton::clicked, this,
          [this] { detach(showCategoryFilter(), QStringLiteral("ProductScreen.categoryFilter")); });
  filters->addWidget(m_typeFilter, 1);
  filters->addWidget(m_categoryFilter, 1);
  bodyColumn->addLayout(filters);

  auto* countRow = new QHBoxLayout();
  m_count = kit::text(QString(), 13, QFont::Normal, AppTheme::mutedText, body);
  m_count->setObjectName(QStringLiteral("product_count"));
  m_count->setMinimumWidth(240);
  countRow->addWidget(m_count);
  countRow->addStretch(1);
  OrderTapCard* chip = kit::tapCard(QStringLiteral("drafts_chip"), body);
  chip->setLook(AppTheme::onSurface, AppTheme::onSurface, 1, 14);
  auto* chipRow = new QHBoxLayout(chip);
  chipRow->setContentsMargins(12, 5, 12, 5);
  m_draftsText = kit::text(QString(), 12, QFont::DemiBold, Qt::white, chip);
  chipRow->addWidget(m_draftsText);
  connect(chip, &QAbstractButton::clicked, this,
          [this] { detach(openDrafts(), QStringLiteral("ProductScreen.openDrafts")); });
  m_draftsGate = new PermissionGate(rbac, AppPermission::viewProduct, chip, body);
  countRow->addWidget(m_draftsGate);
  bodyColumn->addLayout(countRow);

  m_scroll = framelessScrollArea(body);
  m_scroll->setObjectName(QStringLiteral("product_list"));
  m_scroll->viewport()->setAutoFillBackground(false);
  bodyColumn->addWidget(m_scroll, 1);
  column->addWidget(body, 1);

  // The round add button floats over the list's bottom right corner.
  auto* add = new PrimaryButton(QStringLiteral("+"), this);
  add->setObjectName(QStringLiteral("add_product"));
  add->setAccessibleName(QStringLiteral("Add product"));
  add->setFixedSize(56, 56);
  add->setOnPressed([this] { detach(addProduct(), QStringLiteral("ProductScreen.addProduct")); });
  m_addGate = new PermissionGate(rbac, AppPermission::createProduct, add, this);
  m_addGate->setFixedSize(56, 56);
  // The button is a sibling of the body, not part of its layout, so it has to be on top in the
  // stacking order and is positioned by hand in placeAddButton().
  m_addGate->raise();
  // A row's control the keyboard reaches is scrolled up out from under the add button (the list
  // has room under its last row for that).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepClearOfAddButton(now); });

  // A pull to refresh on a touch screen; here F5 reloads the same way.
  auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(reload, &QShortcut::activated, this, &ProductScreen::fetchInitialData);

  // This first connection lasts until the first edit: onSearchEdited() replaces it with one that
  // also applies the typed text.
  m_debounce = Clock::current().createTimer(this);
  connect(m_debounce.get(), &ClockTimer::timeout, this, &ProductScreen::fetchProducts);

  // The remembered products belong to the branch they were loaded for, so they are dropped before
  // the new fetch; otherwise they could be shown as rows of the newly selected branch. Without a
  // selected branch nothing is fetched and the page is only redrawn.
  connect(m_branches, &BlocBase::stateChanged, this, [this] {
    if (m_branches && m_branches->selectedBranchId()) {
      m_remembered.reset();
      fetchInitialData();
    }
    rebuild();
  });
  connect(m_products, &BlocBase::stateChanged, this, &ProductScreen::onProductState);
  for (BlocBase* bloc : std::initializer_list<BlocBase*>{m_setup, m_drafts, m_categories}) {
    connect(bloc, &BlocBase::stateChanged, this, &ProductScreen::rebuild);
  }
  connect(&PosModeService::instance(), &PosModeService::isPosModeChanged, this, &ProductScreen::rebuild);
  // The bloc may have been loaded before this screen existed, and no signal repeats that state.
  // Taking the list here means a failed first refresh still has rows to show.
  if (const auto* loaded = std::get_if<ProductLoaded>(&m_products->state())) {
    m_remembered = loaded->products;
  }
  // All the connections above are in place before the first events are sent, so no answer is
  // missed. The rebuild() after it draws whatever the blocs hold right now.
  fetchInitialData();
  rebuild();
}

// Defined here because the header only forward-declares ClockTimer, and destroying the unique_ptr
// to it needs the complete type.
ProductScreen::~ProductScreen() = default;

// Leaves 24 pixels to the right of and below the 56 pixel button: in a 400 by 800 screen it goes
// to (320, 720). It runs on every resize and again from rebuild(), since no layout keeps it in
// place.
void ProductScreen::placeAddButton() {
  m_addGate->move(width() - 56 - 24, height() - 56 - 24);
  m_addGate->raise();
}

void ProductScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAddButton();  // in the corner of the window as it is now
}

// The signal behind this reports focus changes across the whole application, so anything that is
// not inside the current rows is ignored, and so is a null widget when focus is lost. A hidden add
// button covers nothing and needs no scrolling.
void ProductScreen::keepClearOfAddButton(QWidget* focused) {
  QWidget* rows = m_scroll ? m_scroll->widget() : nullptr;
  if (!focused || !rows || !rows->isAncestorOf(focused) || !m_addGate->isVisible()) {
    return;
  }
  // Turns the button's top edge into viewport coordinates and takes off a gap of 8. With the
  // button at y 720 and the viewport starting at y 180 of this screen, the limit is 720 - 180 - 8
  // = 532.
  scrollAbove(m_scroll, focused, m_addGate->y() - m_scroll->viewport()->mapTo(this, QPoint(0, 0)).y() - 8);
}

// Sends the last applied query, not the live text of the field, so a reload in the middle of
// typing does not get ahead of the debounce. Without a branch it does nothing.
void ProductScreen::fetchProducts() {
  if (const auto branch = catalogue_ui::branchId(m_context)) {
    m_products->add(FetchProducts{*branch, m_appliedQuery});
  }
}

// Safe to repeat: it also runs on F5, on a branch change and after the editor or the drafts page
// closes. fetchProducts() looks up the branch itself, so the check below protects only the other
// three events.
void ProductScreen::fetchInitialData() {
  fetchProducts();
  const auto branch = catalogue_ui::branchId(m_context);
  if (!branch) {
    return;
  }
  m_setup->add(FetchSetupData{*branch, catalogue_ui::branchTypeId(m_context)});
  m_drafts->add(FetchDrafts{*branch});
  m_categories->add(FetchCategories{*branch});
}

// Restarts the delay on each user edit, so "l", "la", "lat" typed within 500 ms of one another
// lead to a single fetch for "lat". Text set by code does not arrive here, because textEdited
// reports only edits by the user.
void ProductScreen::onSearchEdited(const QString& text) {
  m_debounce->stop();
  // Each edit connects a new lambda holding its own text. Without this disconnect they would pile
  // up, and one timeout would run a fetch for every text typed so far.
  disconnect(m_debounce.get(), &ClockTimer::timeout, this, nullptr);
  connect(m_debounce.get(), &ClockTimer::timeout, this, [this, text] {
    m_appliedQuery = text;
    fetchProducts();
  });
  m_debounce->start(std::chrono::milliseconds(kDebounceMs), true);
}

// Handles the one-off effects of a product state before drawing it. Loaded products replace the
// remembered ones, an empty list included, so rows deleted elsewhere do not come back on a later
// failure.
void ProductScreen::onProductState() {
  const ProductState& state = m_products->state();
  if (const auto* loaded = std::get_if<ProductLoaded>(&state)) {
    m_remembered = loaded->products;
  } else if (const auto* failure = std::get_if<ProductFailure>(&state)) {
    // With rows remembered the list stays up, so the error needs a message of its own. With none,
    // the list area can show the failure view instead.
    if (m_remembered && !m_remembered->isEmpty()) {
      catalogue_ui::snack(m_context, failure->message, SnackbarType::error);
    }
  } else if (const auto* success = std::get_if<ProductSuccess>(&state)) {
    catalogue_ui::snack(m_context, success->message, SnackbarType::success);
    // A success state brings a message but no products, so the list is fetched again to pick up
    // the change. Until the answer comes, rebuild() can draw from the remembered rows.
    fetchProducts();
  }
  rebuild();
}

// Applies three independent tests, and an empty id list or a blank search switches its own test
// off. Ids within one list are alternatives, while the tests are combined: types {1, 2} with
// category {5} keeps a product of type 2 in category 5 and drops one of type 3.
QList<ProductModel> ProductScreen::filterProducts(const QList<ProductModel>& products, const QList<qint64>& typeIds,
                                                  const QList<qint64>& categoryIds, const QString& search) {
  const QStringList words = wordsOf(search);
  QList<ProductModel> kept;
  for (const ProductModel& product : products) {
    // A product without a type id cannot match a chosen type, so it is dropped as soon as a type
    // filter is set.
    if (!typeIds.isEmpty() && !(product.productTypeId && typeIds.contains(*product.productTypeId))) {
      continue;
    }
    if (!categoryIds.isEmpty()) {
      // The category can be present as a nested record, as a plain id or as both; a match on
      // either is enough.
      const bool byCategory = product.category && categoryIds.contains(product.category->value().id);
      const bool byId = product.categoryId && categoryIds.contains(*product.categoryId);
      if (!byCategory && !byId) {
        continue;
      }
    }
    if (!words.isEmpty()) {
      // Each word may match the product name or any variant name, and different words may match
      // different variants. For "Latte" with variants "Hot" and "Iced", the search "hot iced"
      // passes here, although flatItems() then finds no single line holding both words.
      bool all = true;
      for (const QString& word : words) {
        bool found = product.name.value_or(QString()).toLower().contains(word);
        for (const VariantModel& variant : product.variants.value_or(QList<VariantModel>())) {
          found = found || variant.name.toLower().contains(word);
        }
        all = all && found;
      }
      if (!all) {
        continue;
      }
    }
    kept.append(product);
  }
  return kept;
}

// Makes one row per pricing, and all words must be found within that row's own product, variant
// and pricing names. "Latte" with variant "Hot" priced as "Small" and "Large" gives two rows for
// "latte hot". A product without variants, or a variant without pricings, gives none; a missing
// price counts as 0.
QList<FlatVariantItem> ProductScreen::flatItems(const QList<ProductModel>& products, const QString& search) {
  const QStringList words = wordsOf(search);
  QList<FlatVariantItem> items;
  for (const ProductModel& product : products) {
    const QString productName = product.name.value_or(QString()).toLower();
    for (const VariantModel& variant : product.variants.value_or(QList<VariantModel>())) {
      for (const PricingModel& pricing : variant.pricings.value_or(QList<PricingModel>())) {
        const QString pricingName = pricing.name.value_or(QString());
        if (containsAll(words, {productName, variant.name.toLower(), pricingName.toLower()})) {
          items.append({product, variant.name, pricingName, pricing.price.value_or(0)});
        }
      }
    }
  }
  return items;
}

// A single chosen id is shown by name if the loaded setup data contains it. If that data is not
// loaded or lacks the id, the code falls through to the count text, as it does for several ids:
// three of them read "3 types selected".
QString ProductScreen::typeLabel() const {
  if (m_typeIds.isEmpty()) {
    return QStringLiteral("All types");
  }
  if (m_typeIds.size() == 1) {
    if (const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state())) {
      for (const ProductTypeModel& type : loaded->productTypes) {
        if (type.id == m_typeIds.first()) {
          return type.name.value_or(QStringLiteral("Unknown"));
        }
      }
    }
  }
  return countText(m_typeIds, QStringLiteral("types"));
}

// Works like typeLabel(), but looks the single id up in the loaded categories. rebuild() is
// connected to the category bloc, so the name appears once they arrive.
QString ProductScreen::categoryLabel() const {
  if (m_categoryIds.isEmpty()) {
    return QStringLiteral("All categories");
  }
  if (m_categoryIds.size() == 1) {
    if (const auto* loaded = std::get_if<CategoryLoaded>(&m_categories->state())) {
      for (const CategoryModel& category : loaded->allCategories) {
        if (category.id == m_categoryIds.first()) {
          return category.name.value_or(QStringLiteral("Unknown"));
        }
      }
    }
  }
  return countText(m_categoryIds, QStringLiteral("categories"));
}

// Only the local filter changes, so no fetch is sent; rebuild() sees different ids in the list's
// shape and draws the rows again.
void ProductScreen::setSelectedTypeIds(QList<qint64> ids) {
  m_typeIds = std::move(ids);
  rebuild();
}

void ProductScreen::setSelectedCategoryIds(QList<qint64> ids) {
  m_categoryIds = std::move(ids);
  rebuild();
}

// Can be called at any time and as often as needed. The header is refreshed on each call, but the
// list area is replaced only when its computed shape differs from the one on show. New input that
// affects the rows therefore has to become part of ListShape, or a change in it will leave old
// rows standing.
void ProductScreen::rebuild() {
  if (!m_products || !m_categories || !m_drafts || !m_setup) {
    return;
  }
  static_cast<OrderElidedLabel*>(m_typeText)->setFullText(typeLabel());
  static_cast<OrderElidedLabel*>(m_categoryText)->setFullText(categoryLabel());
  m_typeFilter->setAccessibleName(QStringLiteral("Product type filter: ") + typeLabel());
  m_categoryFilter->setAccessibleName(QStringLiteral("Category filter: ") + categoryLabel());

  const ProductState& productState = m_products->state();
  const auto* loaded = std::get_if<ProductLoaded>(&productState);
  const auto* categories = std::get_if<CategoryLoaded>(&m_categories->state());
  const auto* drafts = std::get_if<DraftLoaded>(&m_drafts->state());
  m_loadingBar->setLoading((loaded && loaded->isRefreshing) || (categories && categories->isRefreshing) ||
                           (drafts && drafts->isRefreshing));
  // Without a loaded state the count falls back to the remembered products, and to 0 when there
  // are none, in the same order of preference as the rows.
  const qsizetype count = loaded ? loaded->products.size() : m_remembered ? m_remembered->size() : 0;
  m_count->setText(QStringLiteral("Showing %1 products").arg(count));
  m_draftsText->setText(QStringLiteral("Drafts (%1)").arg(drafts ? drafts->drafts.size() : 0));
  // The chip is looked up through its gate, as no member keeps it, so the gate must go on holding
  // the chip as a descendant.
  m_draftsGate->findChild<OrderTapCard*>()->setAccessibleName(m_draftsText->text());
  m_addGate->setVisible(!catalogue_ui::isPosMode());
  placeAddButton();

  // The list area: decided by the categories first, then by the products.
  ListShape shape;
  // The order of these tests matters. Categories that are loading, empty or unanswered win over
  // any product state, and a loading product state wins over remembered rows. If no test matches,
  // for instance when the loaded product list is empty, the kind stays ListKind::empty.
  if (std::holds_alternative<CategoryLoading>(m_categories->state())) {
    shape.kind = ListKind::categoriesLoading;
  } else if (categories && categories->allCategories.isEmpty()) {
    shape.kind = ListKind::noCategories;
  } else if (!categories) {
    shape.kind = ListKind::noCategoryAnswer;
  } else if (std::holds_alternative<ProductLoading>(productState)) {
    shape.kind = ListKind::productsLoading;
  } else if (loaded && !loaded->products.isEmpty()) {
    shape.kind = ListKind::products;
    shape.products = loaded->products;
  } else if (!loaded && m_remembered && !m_remembered->isEmpty()) {
    // Reached when the current product state has no list of its own, such as a failure or a
    // success message. It must come before the failure test, or a failed refresh would replace
    // usable rows with the error view.
    shape.kind = ListKind::products;
    shape.products = *m_remembered;
  } else if (std::holds_alternative<ProductFailure>(productState)) {
    shape.kind = ListKind::failure;
  }
  // Filters, search and mode are recorded only when rows are shown. Typing while a spinner or an
  // error view is up leaves the shape equal and does not recreate that view.
  if (shape.kind == ListKind::products) {
    shape.typeIds = m_typeIds;
    shape.categoryIds = m_categoryIds;
    shape.search = m_search->text();
    shape.posMode = catalogue_ui::isPosMode();
  }
  // On the first call m_shownList is empty and so equals no shape, which means the list area is
  // always filled once.
  if (m_shownList == shape) {
    return;
  }
  m_shownList = shape;

  QWidget* content = nullptr;
  switch (shape.kind) {
    case ListKind::categoriesLoading:
    case ListKind::productsLoading:
      content = kit::spinnerView(m_scroll);
      break;
    case ListKind::noCategories: {
      content = new QWidget(m_scroll);
      content->setObjectName(QStringLiteral("empty_categories"));
      auto* column = new QVBoxLayout(content);
      column->addStretch(1);
      column->addWidget(AppIcons::label(AppIcon::Box, 48, AppTheme::mutedText, content), 0, Qt::AlignHCenter);
      auto* title = kit::text(QStringLiteral("No categories yet"), 17, QFont::DemiBold, AppTheme::onSurface, content);
      column->addWidget(title, 0, Qt::AlignHCenter);
      column->addWidget(kit::text(QStringLiteral("Start by creating categories to organize your products."), 14,
                                  QFont::Normal, AppTheme::mutedText, content),
                        0, Qt::AlignHCenter);
      auto* create = new PrimaryButton(QStringLiteral("Create Category"), content);
      create->setObjectName(QStringLiteral("create_category"));
      create->setOnPressed([this] { m_context.router.push(QStringLiteral("/create-category")); });
      create->setFixedWidth(220);
      column->addWidget(
          new PermissionGate(m_context.providers.read<RbacBloc>(), AppPermission::createProduct, create, content), 0,
          Qt::AlignHCenter);
      column->addStretch(1);
      break;
    }
    case ListKind::noCategoryAnswer:
      content = new QWidget(m_scroll);
      break;
    case ListKind::products:
      content = buildList(shape.products);
      break;
    case ListKind::failure: {
      content = new QWidget(m_scroll);
      content->setObjectName(QStringLiteral("product_error"));
      auto* column = new QVBoxLayout(content);
      column->addStretch(1);
      column->addWidget(AppIcons::label(AppIcon::ImageOff, 48, AppTheme::error, content), 0, Qt::AlignHCenter);
      column->addWidget(
          kit::text(QStringLiteral("Unable to load products"), 17, QFont::DemiBold, AppTheme::onSurface, content), 0,
          Qt::AlignHCenter);
      auto* detail = kit::text(QStringLiteral("Something went wrong while fetching the products. Please check "
                                              "your connection and try again."),
                               14, QFont::Normal, AppTheme::mutedText, content);
      detail->setWordWrap(true);
      detail->setAlignment(Qt::AlignCenter);
      column->addWidget(detail);
      auto* retry = new PrimaryButton(QStringLiteral("Retry Now"), content);
      retry->setObjectName(QStringLiteral("retry"));
      retry->setFixedWidth(200);
      retry->setOnPressed([this] { fetchProducts(); });
      column->addWidget(retry, 0, Qt::AlignHCenter);
      column->addStretch(1);
      break;
    }
    case ListKind::empty:
      content = catalogue_ui::centredMessage(QStringLiteral("No products found"), AppTheme::mutedText, m_scroll);
      break;
  }
  // Keep the keyboard focus on the search field while the list below it changes. One on a row (the
  // menu of a product just edited gets it back when the editor closes) goes to the same control of
  // that product's new row, else to the page's first control: never to wherever Qt moves it when the
  // old rows go.
  // The window's focus is asked, not the application's: the window may not be the active one.
  QWidget* focused = window()->focusWidget();
  // Focus and its key are read before the old content is taken out, because removing it moves the
  // focus and the row could no longer be identified.
  const bool focusInList = m_listContent && focused && m_listContent->isAncestorOf(focused);
  const QString focusKey = focusInList ? focused->property(order_ui::kFocusKey).toString() : QString();
  // takeWidget() gives up ownership, so setWidget() does not delete the old content at once. This
  // call may come from a control inside that content, such as its retry button, so it is deleted
  // later from the event loop.
  QWidget* old = m_scroll->takeWidget();
  m_scroll->setWidget(content);
  m_listContent = content;
  if (focusInList) {
    order_ui::restoreFocus(content, focusKey);
    QWidget* now = window()->focusWidget();
    if (!now || !isAncestorOf(now)) {
      if (QWidget* first = kit::firstTabStop(this, this)) {
        first->setFocus(Qt::OtherFocusReason);
      }
    }
  }
  if (old) {
    old->deleteLater();
  }
}

// Builds a fresh widget for the scroll area in one of four forms: no product left by the filters,
// no price line matching the search, price-line rows, or product tiles. The source is unfiltered,
// and the filters are read from the same members and field that rebuild() put into the shape.
QWidget* ProductScreen::buildList(const QList<ProductModel>& source) {
  const QString search = m_search->text();
  const QList<ProductModel> filtered = filterProducts(source, m_typeIds, m_categoryIds, search);
  auto* content = new QWidget(m_scroll);
  content->setObjectName(QStringLiteral("product_rows"));
  auto* column = new QVBoxLayout(content);
  // The add button takes 56 + 24 = 80 pixels at the bottom of the screen, so 96 lets the last row
  // scroll clear of it with 16 to spare.
  column->setContentsMargins(0, 0, 0, 96);
  if (filtered.isEmpty()) {
    content->setObjectName(QStringLiteral("no_match"));
    column->addStretch(1);
    column->addWidget(AppIcons::label(AppIcon::Box, 48, AppTheme::mutedText, content), 0, Qt::AlignHCenter);
    column->addWidget(
        kit::text(QStringLiteral("No products match your filters"), 15, QFont::Normal, AppTheme::mutedText, content), 0,
        Qt::AlignHCenter);
    auto* clear = new LinkButton(QStringLiteral("Clear all filters"), {AppTheme::primary, 14, true, false}, content);
    clear->setObjectName(QStringLiteral("clear_filters"));
    connect(clear, &QAbstractButton::clicked, this, [this] {
      m_typeIds.clear();
      m_categoryIds.clear();
      // Queued so that the redraw, which removes this very button, starts only after its click has
      // been fully handled.
      QMetaObject::invokeMethod(this, &ProductScreen::rebuild, Qt::QueuedConnection);
    });
    column->addWidget(clear, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return content;
  }
  // Text made only of blanks counts as no search: it yields no words, filters nothing out and
  // leaves the tiles in place.
  if (!search.trimmed().isEmpty()) {
    const QList<FlatVariantItem> items = flatItems(filtered, search);
    column->setSpacing(8);
    if (items.isEmpty()) {
      column->addStretch(1);
      column->addWidget(AppIcons::label(AppIcon::Box, 48, AppTheme::mutedText, content), 0, Qt::AlignHCenter);
      column->addWidget(
          kit::text(QStringLiteral("No variants match your search"), 15, QFont::Normal, AppTheme::mutedText, content),
          0, Qt::AlignHCenter);
      column->addStretch(1);
      return content;
    }
    for (const FlatVariantItem& item : items) {
      column->addWidget(buildFlatRow(item));
    }
  } else {
    column->setSpacing(12);
    for (const ProductModel& product : filtered) {
      column->addWidget(new ProductCard(m_context, product, true, content));
    }
  }
  // Takes up the spare height, so a few rows stay together at the top instead of spreading over
  // the viewport.
  column->addStretch(1);
  return content;
}

// The row is created without a parent; the layout in buildList() adopts it when it is added. Its
// focus key for product 12, variant "Hot" and pricing "Large" is "price_line:12:Hot:Large". The
// three values go in with one arg() call, so a percent sign followed by a digit in a name is not
// taken for a placeholder.
QWidget* ProductScreen::buildFlatRow(const FlatVariantItem& item) {
  OrderTapCard* row = kit::tapCard(QStringLiteral("flat_variant_row"), nullptr);
  row->setLook(Qt::white, AppTheme::divider, 1, 12);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(10, 8, 12, 8);
  layout->setSpacing(12);
  auto* thumbnail = new OrderProductImage(AppIcon::ImageOff, AppIcon::Image, row);
  thumbnail->setFixedBox(48, 48);
  const QList<ProductImageModel> images = item.product.images.value_or(QList<ProductImageModel>());
  if (!images.isEmpty()) {
    thumbnail->setUrl(images.first().imageUrl.value_or(QString()));
  }
  layout->addWidget(thumbnail);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* productName = new OrderElidedLabel(item.product.name.value_or(QString()), row);
  QFont small = productName->font();
  small.setPixelSize(12);
  productName->setFont(small);
  AppTheme::setTextColor(productName, AppTheme::mutedText);
  texts->addWidget(productName);
  const QString line = item.variantName + QStringLiteral(" - ") + item.pricingName;
  auto* variantLine = new OrderElidedLabel(line, row);
  variantLine->setObjectName(QStringLiteral("variant_line"));
  QFont bold = variantLine->font();
  bold.setPixelSize(14);
  bold.setWeight(QFont::DemiBold);
  variantLine->setFont(bold);
  texts->addWidget(variantLine);
  layout->addLayout(texts, 1);
  const QString price = QStringLiteral("NPR ") + catalogue_ui::wholePrice(item.price);
  auto* priceLabel = kit::text(price, 14, QFont::DemiBold, AppTheme::primary, row);
  priceLabel->setObjectName(QStringLiteral("price"));
  layout->addWidget(priceLabel);
  auto* chevron = AppIcons::label(AppIcon::ChevronRight, 20, AppTheme::mutedText, row);
  layout->addWidget(chevron);
  row->setAccessibleName(item.product.name.value_or(QString()) + QStringLiteral(", ") + line + QStringLiteral(", ") +
                         price);
  // The price line's row is found again when the list is drawn anew (its product, variant and line
  // by name: a save gives the lines new ids).
  row->setProperty(
      order_ui::kFocusKey,
      QStringLiteral("price_line:%1:%2:%3").arg(QString::number(item.product.id), item.variantName, item.pricingName));
  // The item is a reference into a list that is gone once buildList() returns, so the click
  // handler needs a copy of the product.
  const ProductModel product = item.product;
  connect(row, &QAbstractButton::clicked, this, [this, product] { ProductCard::open(m_context, product); });
  return row;
}

// Does nothing until the setup data is loaded, as there would be no choices to offer. The items
// are copied into the options, so the state pointer is not used once the sheet is open.
QCoro::Task<> ProductScreen::showTypeFilter() {
  const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state());
  if (!loaded) {
    co_return;
  }
  AppSelectionSheet<ProductTypeModel>::Options options;
  options.title = QStringLiteral("Product Types");
  options.items = loaded->productTypes;
  options.labelBuilder = [](const ProductTypeModel& type) { return type.name.value_or(QStringLiteral("Unknown")); };
  // The callback holds its own copy of the guard and checks it before touching the screen, since a
  // choice may be delivered after the screen has gone.
  const AwaitGuard guard = m_awaits.guard();
  AppSelectionSheet<ProductTypeModel>::filterByIds(options, m_typeIds, [this, guard](QList<qint64> ids) {
    if (guard) {
      setSelectedTypeIds(ids);
    }
  });
  co_await AppSelectionSheet<ProductTypeModel>::show(this, std::move(options));
}

QCoro::Task<> ProductScreen::showCategoryFilter() {
  const auto* loaded = std::get_if<CategoryLoaded>(&m_categories->state());
  if (!loaded) {
    co_return;
  }
  AppSelectionSheet<CategoryModel>::Options options;
  options.title = QStringLiteral("Categories");
  // A mart is offered the result of leafCategories() rather than the full list.
  options.items = catalogue_ui::isMart(m_context) ? leafCategories(loaded->allCategories) : loaded->allCategories;
  options.showSearch = true;
  options.labelBuilder = [](const CategoryModel& category) {
    return category.name.value_or(QStringLiteral("Unknown"));
  };
  // The return type is spelled out because the two returns, nullptr and a label pointer, would
  // otherwise deduce different types and not compile. A category without an icon gets no leading
  // widget.
  options.leadingBuilder = [](const CategoryModel& category) -> QWidget* {
    if (!category.icon) {
      return nullptr;
    }
    return catalogue_ui::iconLabel(category.icon->name, 20, AppTheme::mutedText, nullptr);
  };
  const AwaitGuard guard = m_awaits.guard();
  AppSelectionSheet<CategoryModel>::filterByIds(options, m_categoryIds, [this, guard](QList<qint64> ids) {
    if (guard) {
      setSelectedCategoryIds(ids);
    }
  });
  co_await AppSelectionSheet<CategoryModel>::show(this, std::move(options));
}

// Checks the connection, then the setup data, then settles the menu. A mart skips the selection
// sheet and passes on an empty record, for which openEditor() takes the first menu; elsewhere the
// user chooses one.
QCoro::Task<> ProductScreen::addProduct() {
  const AwaitGuard guard = m_awaits.guard();
  if (!co_await catalogue_ui::online(m_context, this)) {
    co_return;
  }
  const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state());
  if (!loaded) {
    catalogue_ui::snack(m_context, QStringLiteral("Product types not loaded yet"));
    co_return;
  }
  // Copied out of the state, because the bloc may move to another state while the sheet below is
  // open and leave the pointer dangling.
  const QList<ProductTypeModel> types = loaded->productTypes;
  if (catalogue_ui::isMart(m_context)) {
    if (types.isEmpty()) {
      catalogue_ui::snack(m_context, QStringLiteral("No product types available for this branch."),
                          SnackbarType::error);
      co_return;
    }
    co_await openEditor(ProductModel{});
    co_return;
  }
  const std::optional<ProductTypeModel> chosen = co_await ProductTypeSelectionSheet::choose(this, types);
  // The guard is tested first, so nothing of the screen is touched if it has gone. An empty choice
  // means no menu was picked, and the branch is checked again because it may have changed during
  // the wait.
  if (!guard || !chosen || !catalogue_ui::branchId(m_context)) {
    co_return;
  }
  ProductModel record;
  record.productTypeId = chosen->id;
  co_await openEditor(record);
}

// Opens the editor on a new product of the menu `typed` names (a mart: the branch's first menu).
QCoro::Task<> ProductScreen::openEditor(ProductModel typed) {
  const AwaitGuard guard = m_awaits.guard();
  const auto branch = catalogue_ui::branchId(m_context);
  if (!branch) {
    co_return;
  }
  if (!typed.productTypeId) {
    const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state());
    if (!loaded || loaded->productTypes.isEmpty()) {
      co_return;
    }
    typed.productTypeId = loaded->productTypes.first().id;
  }
  // Starts from a blank record with id 0 and copies only the menu from the argument, so any other
  // field set by a caller does not reach the editor. Name and description are set to empty strings
  // rather than left absent.
  ProductModel record;
  record.id = 0;
  record.baseProductId = 0;
  record.branchId = *branch;
  record.name = QString();
  record.description = QString();
  record.productTypeId = typed.productTypeId;
  record.isDraft = true;
  ArgumentMap extra;
  extra.emplace(QStringLiteral("product"), record);
  extra.emplace(QStringLiteral("deleteOnDiscard"), true);
  co_await m_context.router.pushForResult(QStringLiteral("/edit-product"), extra);
  // The editor's result is not looked at: products, drafts and categories are fetched again
  // however it was closed, provided the screen still exists.
  if (guard) {
    fetchInitialData();
  }
}

// Drafts may have been changed on that page, so everything is reloaded on return, which also
// brings the chip's count up to date.
QCoro::Task<> ProductScreen::openDrafts() {
  const AwaitGuard guard = m_awaits.guard();
  co_await m_context.router.pushForResult(QStringLiteral("/drafts"));
  if (guard) {
    fetchInitialData();
  }
}

}  // namespace velto
