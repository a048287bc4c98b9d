/*
 * Shows the add-item page: a search field, two filters, the product list and the cart bar, drawn
 * from the cart, the sent query, the chosen filters and the states of the shared holders. Input
 * does not touch the list directly: it changes one of those values, a deferred call is scheduled,
 * and rebuild() then refreshes the fixed controls and swaps the list's page for a new one. Typed
 * text first waits out the debounce, becomes m_query and goes into the product fetch. Cart edits
 * run through static functions that return a new list, and storing it in m_cart sets off the
 * redraw. Leaving is decided by goBack() and mayLeave(), and m_leaving, set in leave(), turns away
 * clicks that come later.
 */
#include "screens/add_order/add_item_to_order_screen.h"
#include "screens/add_order/add_item_parts.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "screens/add_order/models/pricing_flattener.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "screens/add_order/widgets/pricing_list_item.h"
#include "screens/add_order/widgets/product_list_item.h"
#include "screens/add_order/widgets/selected_item_card.h"
#include "screens/add_order/widgets/variant_selection_sheet.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/app_selection_sheet.h"
#include "widgets/focus_keys.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/silent_loading_bar.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

using add_item_parts::cartTotal;
using add_item_parts::cartUnits;

namespace {

// A filter button: its label and a down arrow, as one control.
OrderTapCard* addItemFilterButton(const QString& objectName, QLabel** text, QWidget* parent) {
  // The label goes out through `text`, which must not be null, so that refreshChrome() can fill it
  // later. The button stays its owner and the caller must not delete it.
  auto* button = new OrderTapCard(parent);
  button->setObjectName(objectName);
  button->setLook(Qt::white, AppTheme::inputBorder, 1, 10);
  button->setFixedHeight(44);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(14, 0, 10, 0);
  row->setSpacing(8);
  *text = new OrderElidedLabel(QString(), button);
  (*text)->setFont(AppTheme::font(14, QFont::Medium));
  // The stretch gives the label all spare width, which keeps the arrow at the right edge and
  // leaves the label to shorten a long text.
  row->addWidget(*text, 1);
  row->addWidget(AppIcons::label(AppIcon::ChevronDown, 18, AppTheme::mutedText, button));
  return button;
}

// The label of a filter: everything, the one chosen entry's name, or a count.
QString filterSelectionLabel(const QList<qint64>& selected, const QHash<qint64, std::optional<QString>>& names,
                             const QString& all, const QString& plural) {
  // No id gives `all`. One known id gives its name, or "Unknown" when the entry has none. Anything
  // else gives a count: ids 4 and 9 read "2 types selected". A single id missing from `names` is
  // counted too, as happens while the entries are not loaded.
  if (selected.isEmpty()) {
    return all;
  }
  if (selected.size() == 1 && names.contains(selected.first())) {
    return names.value(selected.first()).value_or(QStringLiteral("Unknown"));
  }
  return QString::number(selected.size()) + plural;
}

}  // namespace

// The widgets must all exist before the first rebuild(), and the signals are connected after the
// widgets they use. The starting lines are moved into m_cart before any connection, so they
// announce no change.
AddItemToOrderScreen::AddItemToOrderScreen(AppContext& context, QList<OrderItemModel> startingLines, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_cart(std::move(startingLines)),
      m_debounce(Clock::current().createTimer()) {
  setObjectName(QStringLiteral("AddItemToOrderScreen"));
  kit::paintBackground(this, AppTheme::pageFill);
  Providers& providers = m_context.providers;
  // The branch holder is read but not followed: the selected branch is looked up again at each
  // fetch, and a change of branch sends no fetch from here.
  m_branches = readIfProvided<BranchBloc>(providers);
  m_productBloc = followIfProvided<ProductBloc>(providers, this, &AddItemToOrderScreen::onProductState);
  // Setup data and categories affect only the filter labels and the loading bar, so their changes
  // refresh those and leave the list alone.
  m_setup = followIfProvided<ProductSetupBloc>(providers, this, &AddItemToOrderScreen::refreshChrome);
  m_categories = followIfProvided<CategoryBloc>(providers, this, &AddItemToOrderScreen::refreshChrome);
  if (providers.contains<AddItemLeaveGate>()) {
    const AwaitGuard guard = m_awaits.guard();
    // The exit hook may call this after the page has ended. The guard is tested before `this` is
    // used, and a page that is gone does not hold up the exit.
    providers.read<AddItemLeaveGate>().mayLeave = [this, guard] { return !guard || mayLeave(); };
  }

  auto* column = kit::flushColumn(this);

  // Title bar.
  const OrderTopBar top = orderTopBar(QStringLiteral("add_item"), kTitle, this);
  QWidget* bar = top.bar;
  QHBoxLayout* barRow = top.row;
  m_back = top.back;
  connect(m_back, &QAbstractButton::clicked, this, &AddItemToOrderScreen::goBack);
  barRow->addStretch(1);
  column->addWidget(bar);

  m_loadingBar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_loadingBar);

  // Search and filters.
  auto* controls = new QWidget(this);
  auto* controlColumn = new QVBoxLayout(controls);
  controlColumn->setContentsMargins(20, 14, 20, 6);
  controlColumn->setSpacing(10);
  m_search = new OrderSearchField(kSearchHint, controls);
  m_search->setObjectName(QStringLiteral("add_item_search"));
  controlColumn->addWidget(m_search);
  auto* filters = new QHBoxLayout();
  filters->setSpacing(12);
  m_typesButton = addItemFilterButton(QStringLiteral("add_item_types"), &m_typesText, controls);
  m_categoriesButton = addItemFilterButton(QStringLiteral("add_item_categories"), &m_categoriesText, controls);
  filters->addWidget(m_typesButton, 1);
  filters->addWidget(m_categoriesButton, 1);
  controlColumn->addLayout(filters);
  column->addWidget(controls);
  // A click handler cannot wait for the sheet's coroutine, so the task is handed to detach() with
  // a name.
  connect(m_typesButton, &QAbstractButton::clicked, this,
          [this] { detach(openTypesSheet(), QStringLiteral("add item types sheet")); });
  connect(m_categoriesButton, &QAbstractButton::clicked, this,
          [this] { detach(openCategoriesSheet(), QStringLiteral("add item categories sheet")); });

  // The list.
  m_scroll = framelessScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("add_item_list"));
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list takes all the height left over, which holds the cart bar at the bottom edge.
  column->addWidget(m_scroll, 1);

  // The cart bar.
  m_cartBar = new OrderTapCard(this);
  m_cartBar->setObjectName(QStringLiteral("add_item_cart_bar"));
  m_cartBar->setLook(AppTheme::primary, AppTheme::primary, 0, 0);
  m_cartBar->setFocusRingRadius(0);
  m_cartBar->setFixedHeight(56);
  auto* cartRow = new QHBoxLayout(m_cartBar);
  cartRow->setContentsMargins(24, 0, 24, 0);
  cartRow->setSpacing(10);
  cartRow->addStretch(1);
  cartRow->addWidget(AppIcons::label(AppIcon::ChevronRight, 22, Qt::white, m_cartBar));
  m_cartBarText = kit::text(QString(), 16, QFont::DemiBold, Qt::white, m_cartBar);
  m_cartBarText->setObjectName(QStringLiteral("add_item_cart_text"));
  cartRow->addWidget(m_cartBarText);
  cartRow->addStretch(1);
  connect(m_cartBar, &QAbstractButton::clicked, this, &AddItemToOrderScreen::openReviewSheet);
  column->addWidget(m_cartBar);

  // The query must be set before the fetch, which reads it. The rebuild is needed even before new
  // products arrive, because an empty or non-empty query decides between product cards and flat
  // price rows.
  connect(m_debounce.get(), &ClockTimer::timeout, this, [this] {
    m_query = m_search->text();
    fetchProducts();
    scheduleRebuild();
  });
  connect(m_search, &OrderSearchField::textChanged, this, &AddItemToOrderScreen::onTextChanged);
  connect(m_search, &OrderSearchField::cleared, this, &AddItemToOrderScreen::clearSearch);
  // One cart change concerns two views: the page with its quantities and cart bar, and the review
  // sheet if it is open. Both are redrawn by deferred calls, so the button that changed the cart
  // is not replaced in the middle of its own click.
  connect(&m_cart, &ValueNotifierBase::changed, this, [this] {
    scheduleRebuild();
    scheduleReviewRebuild();
  });
  // Filters work on the products already loaded, so a change needs a redraw and no fetch.
  connect(&m_selectedTypes, &ValueNotifierBase::changed, this, &AddItemToOrderScreen::scheduleRebuild);
  connect(&m_selectedCategories, &ValueNotifierBase::changed, this, &AddItemToOrderScreen::scheduleRebuild);

  // Takes over products the shared holder already has, before the fetch below is sent.
  onProductState();
  // The start: products, then the setup data and the categories of the current branch.
  fetchProducts();
  add_item_parts::fetchBranchData(m_branches, m_setup, m_categories);
  // Built directly and not scheduled, so the page has its labels and its list from the start.
  rebuild();
}

// Ends what could still call into the page: the debounce, the review sheet, whose buttons act on
// this page, and the gate's callback.
AddItemToOrderScreen::~AddItemToOrderScreen() {
  m_debounce->stop();
  if (m_reviewSheet) {
    m_reviewSheet->pop();
  }
  if (m_context.providers.contains<AddItemLeaveGate>()) {
    // The gate belongs to the route's scope and its callback holds `this`. An empty callback
    // counts as leave to go in addItemToOrderExitGuard().
    m_context.providers.read<AddItemLeaveGate>().mayLeave = {};
  }
}

bool AddItemToOrderScreen::debouncePending() const { return m_debounce->isActive(); }

void AddItemToOrderScreen::fetchProducts() { add_item_parts::fetchProducts(m_branches, m_productBloc, m_query); }

// A loaded result is remembered, even an empty one. Other states leave m_lastLoaded as it is, so a
// failed refetch can still show the earlier products.
void AddItemToOrderScreen::onProductState() {
  if (m_productBloc) {
    if (const auto* loaded = std::get_if<ProductLoaded>(&m_productBloc->state())) {
      m_lastLoaded = loaded->products;
    }
  }
  scheduleRebuild();
}

void AddItemToOrderScreen::onTextChanged() {
  // The list follows the query only once it is sent; until then it keeps the last result.
  m_debounce->stop();
  // Every change of the text starts the wait again. With 500 ms and changes at 0, 200 and 400 ms,
  // one fetch goes out at 900 ms, with the text as it stands then.
  m_debounce->start(std::chrono::milliseconds(kDebounceMs), true);
}

// Clearing does not wait for the debounce: the unfiltered products are asked for at once. The
// helper empties the field with its signals blocked, so onTextChanged() does not start the timer
// again.
void AddItemToOrderScreen::clearSearch() {
  add_item_parts::clearSearch(*m_debounce, *m_search, m_query);
  fetchProducts();
  scheduleRebuild();
}

// Names come from the setup data's current state. Until that is loaded the map is empty, and a
// single chosen type shows as a count.
QString AddItemToOrderScreen::typesLabel() const {
  QHash<qint64, std::optional<QString>> names;
  if (m_setup) {
    if (const auto* setup = std::get_if<ProductSetupLoaded>(&m_setup->state())) {
      for (const ProductTypeModel& type : setup->productTypes) {
        names.insert(type.id, type.name);
      }
    }
  }
  return filterSelectionLabel(m_selectedTypes.value(), names, QStringLiteral("All types"),
                              QStringLiteral(" types selected"));
}

// Looks names up among all categories and not just those the sheet offers, so a chosen one is
// found whether or not the branch is a mart.
QString AddItemToOrderScreen::categoriesLabel() const {
  QHash<qint64, std::optional<QString>> names;
  if (m_categories) {
    if (const auto* loaded = std::get_if<CategoryLoaded>(&m_categories->state())) {
      for (const CategoryModel& category : loaded->allCategories) {
        names.insert(category.id, category.name);
      }
    }
  }
  return filterSelectionLabel(m_selectedCategories.value(), names, QStringLiteral("All categories"),
                              QStringLiteral(" categories selected"));
}

// Two lines with quantities 2 and 3 read "5 Items added". An empty cart gives "0 Items added",
// which stays unseen because the bar is hidden then.
QString AddItemToOrderScreen::addedText(const QList<OrderItemModel>& cart) {
  const qint64 units = cartUnits(cart);
  return QString::number(units) + (units == 1 ? QStringLiteral(" Item") : QStringLiteral(" Items")) +
         QStringLiteral(" added");
}

// isHidden() tells whether the bar itself was hidden, so the answer is right even while the page
// is not on screen; isVisible() would be false then.
QString AddItemToOrderScreen::cartBarText() const { return m_cartBar->isHidden() ? QString() : m_cartBarText->text(); }

// The holder's current products come first. The remembered ones stand in while it is loading or
// has failed, and the result is empty when nothing was loaded yet.
QList<ProductModel> AddItemToOrderScreen::listedProducts() const {
  if (m_productBloc) {
    if (const auto* loaded = std::get_if<ProductLoaded>(&m_productBloc->state())) {
      return loaded->products;
    }
  }
  return m_lastLoaded.value_or(QList<ProductModel>());
}

// Keeps the order of listedProducts(). The type and category filters are applied here, on the
// page's side.
QList<ProductModel> AddItemToOrderScreen::passingProducts() const {
  QList<ProductModel> passing;
  for (const ProductModel& product : listedProducts()) {
    if (DesktopProductPanel::passes(product, m_selectedTypes.value(), m_selectedCategories.value(), {})) {
      passing.append(product);
    }
  }
  return passing;
}

// Works on its own copy of the cart, so nothing changes for the page until the result is stored in
// m_cart. Lines are matched by the pricing id written as text: adding pricing 7 to a line "7" with
// quantity 2 gives 3, while a pricing not yet in the cart becomes a new last line with quantity 1.
QList<OrderItemModel> AddItemToOrderScreen::withPricingAdded(QList<OrderItemModel> cart,
                                                             const SearchablePricingItem& row) {
  const QString id = QString::number(row.pricingId);
  for (OrderItemModel& line : cart) {
    if (line.id == id) {
      // Only the quantity grows; the line keeps the price it was added with, even when the row now
      // carries another.
      line.quantity += 1;
      return cart;
    }
  }
  OrderItemModel line;
  line.id = id;
  line.productId = row.productId;
  line.name = row.productName;
  // Variant "Large" with pricing "Retail" is stored as "Large - Retail".
  line.variant = row.variantName + QStringLiteral(" - ") + row.pricingName;
  line.price = row.price;
  line.quantity = 1;
  cart.append(line);
  return cart;
}

// Takes one unit off the matching line: 3 becomes 2, and a line at 1 is removed, so no line is
// left at 0. A pricing that is not in the cart leaves it unchanged.
QList<OrderItemModel> AddItemToOrderScreen::withPricingRemoved(QList<OrderItemModel> cart,
                                                               const SearchablePricingItem& row) {
  const QString id = QString::number(row.pricingId);
  for (qsizetype i = 0; i < cart.size(); ++i) {
    if (cart[i].id != id) {
      continue;
    }
    if (cart[i].quantity < 2) {
      cart.removeAt(i);
    } else {
      cart[i].quantity -= 1;
    }
    // Stops at the first match. This also keeps the loop from going on with an index that
    // removeAt() has shifted.
    break;
  }
  return cart;
}

QList<OrderItemModel> AddItemToOrderScreen::withProductLines(const QList<OrderItemModel>& cart,
                                                             const ProductModel& product,
                                                             const QList<OrderItemModel>& lines) {
  // Missing variants or pricings count as empty lists. A product with no price lines therefore
  // removes nothing.
  QSet<qint64> pricingIds;
  for (const VariantModel& variant : product.variants.value_or(QList<VariantModel>())) {
    for (const PricingModel& pricing : variant.pricings.value_or(QList<PricingModel>())) {
      pricingIds.insert(pricing.id);
    }
  }
  QList<OrderItemModel> next;
  for (const OrderItemModel& line : cart) {
    const std::optional<qint64> pricingId = VariantSelectionSheet::pricingIdOf(line.id);
    // A line whose id gives no pricing id cannot belong to this product and is kept.
    if (!pricingId || !pricingIds.contains(*pricingId)) {
      next.append(line);
    }
  }
  next.append(lines);
  return next;
}

qint64 AddItemToOrderScreen::quantityInCart(qint64 pricingId) const {
  return add_item_parts::cartQuantity(m_cart.value(), pricingId);
}

// Brings the controls around the list up to date without rebuilding any of them, so it can run
// alone on a setup or category change. It needs all the widgets to exist.
void AddItemToOrderScreen::refreshChrome() {
  m_typesText->setText(typesLabel());
  m_typesButton->setAccessibleName(QStringLiteral("Product types: ") + m_typesText->text());
  m_categoriesText->setText(categoriesLabel());
  m_categoriesButton->setAccessibleName(QStringLiteral("Categories: ") + m_categoriesText->text());
  // The thin bar stands for a refresh behind data that is already shown: loaded products or loaded
  // categories that are refreshing. A first load of products shows as the spinner in the list
  // instead.
  bool refreshing = false;
  if (m_productBloc) {
    if (const auto* loaded = std::get_if<ProductLoaded>(&m_productBloc->state())) {
      refreshing = loaded->isRefreshing;
    }
  }
  if (!refreshing && m_categories) {
    if (const auto* loaded = std::get_if<CategoryLoaded>(&m_categories->state())) {
      refreshing = loaded->isRefreshing;
    }
  }
  m_loadingBar->setLoading(refreshing);
  const QList<OrderItemModel>& cart = m_cart.value();
  // An empty cart hides the bar, and cartBarText() relies on this to return no text.
  m_cartBar->setVisible(!cart.isEmpty());
  m_cartBarText->setText(addedText(cart));
  m_cartBar->setAccessibleName(addedText(cart) + QStringLiteral(", review cart"));
}

// Focus and scroll position belong to the old page, so both are read before it is taken out and
// put back once the new one is in place.
void AddItemToOrderScreen::rebuild() {
  refreshChrome();
  const QString focus = order_ui::focusedKey(m_scroll);
  const int scrolled = m_scroll->verticalScrollBar()->value();
  QWidget* view = buildList();
  // takeWidget() passes ownership here. Without it setWidget() would delete the old page at once,
  // possibly while one of its buttons is still handling a click; deleteLater() waits for the event
  // loop.
  if (QWidget* old = m_scroll->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  m_scroll->setWidget(view);
  // The scroll bar limits the value to its range, so a list that became shorter ends up at its
  // bottom.
  m_scroll->verticalScrollBar()->setValue(scrolled);
  // The rows are new: Tab goes through the page top to bottom, the cart bar last.
  a11y::orderTabsAsTree(this);
  order_ui::restoreFocus(m_scroll, focus);
}

// The page is made without a parent, as are the other list pages; the scroll area owns it once
// rebuild() sets it. The equal stretches above and below centre the text.
QWidget* AddItemToOrderScreen::buildMessage(const QString& text) {
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("add_item_message_page"));
  page->setProperty("role", QStringLiteral("clearPage"));
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  auto* message = kit::text(text, 15, QFont::Medium, AppTheme::mutedText, page);
  message->setObjectName(QStringLiteral("add_item_message"));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  column->addWidget(message);
  column->addStretch(1);
  return page;
}

// Stands in when products are there but the type and category filters let none through. It offers
// the way out, which a plain message would not.
QWidget* AddItemToOrderScreen::buildNoMatch() {
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("add_item_message_page"));
  page->setProperty("role", QStringLiteral("clearPage"));
  auto* column = new QVBoxLayout(page);
  column->setSpacing(12);
  column->addStretch(1);
  auto* icon = new QLabel(page);
  icon->setPixmap(AppIcons::pixmap(AppIcon::SearchOff, 56, AppTheme::hintText, 2.0));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* message =
      kit::text(QStringLiteral("No products match your filters"), 15, QFont::Medium, AppTheme::mutedText, page);
  message->setObjectName(QStringLiteral("add_item_message"));
  message->setAlignment(Qt::AlignCenter);
  column->addWidget(message);
  PrimaryButton::Options options;
  options.width = 180;
  options.height = 40;
  // Empties both filters and leaves the search text alone. The change schedules a rebuild, which
  // replaces this page and its button after the click.
  options.onPressed = [this] {
    m_selectedTypes.setValue({});
    m_selectedCategories.setValue({});
  };
  auto* clear = new PrimaryButton(QStringLiteral("Clear all filters"), options, page);
  clear->setObjectName(QStringLiteral("add_item_clear_filters"));
  column->addWidget(clear, 0, Qt::AlignHCenter);
  // Twice the stretch below as above sets the content higher than the middle: of 300 spare pixels,
  // 100 go above and 200 below.
  column->addStretch(2);
  return page;
}

// The order of the checks decides what shows. Loading wins even over remembered products, then a
// failure with nothing to fall back on, then an empty result, then filters that match nothing.
// What remains is drawn as flat price rows or as product cards.
QWidget* AddItemToOrderScreen::buildList() {
  if (m_productBloc && std::holds_alternative<ProductLoading>(m_productBloc->state())) {
    QWidget* page = kit::spinnerView(nullptr, QStringLiteral("Loading products"));
    page->setObjectName(QStringLiteral("add_item_loading"));
    page->setProperty("role", QStringLiteral("clearPage"));
    return page;
  }
  const bool loadedNow = m_productBloc && std::holds_alternative<ProductLoaded>(m_productBloc->state());
  // The failure's message shows only if no products were ever loaded. After an earlier load the
  // remembered list stays on screen instead.
  if (!loadedNow && !m_lastLoaded && m_productBloc) {
    if (const auto* failure = std::get_if<ProductFailure>(&m_productBloc->state())) {
      return buildMessage(failure->message);
    }
  }
  const QList<ProductModel> products = listedProducts();
  if (products.isEmpty()) {
    return buildMessage(QStringLiteral("No products found"));
  }
  const QList<ProductModel> passing = passingProducts();
  if (passing.isEmpty()) {
    return buildNoMatch();
  }
  // Tests the query last sent and not the text in the field, so the view does not switch while the
  // user is still typing.
  if (!m_query.isEmpty()) {
    return buildFlatList(passing);
  }
  return buildProductList(passing);
}

// Products that pass the filters can still yield no price row for the query, so this view has an
// empty message of its own.
QWidget* AddItemToOrderScreen::buildFlatList(const QList<ProductModel>& products) {
  const QList<SearchablePricingItem> rows = PricingFlattener::flatten(products, m_query);
  if (rows.isEmpty()) {
    return buildMessage(QStringLiteral("No products match your search"));
  }
  // The callbacks read m_cart when clicked, not when the page is built. Two quick clicks before
  // the deferred rebuild therefore both count: 1 becomes 2, then 3.
  return PricingListItem::groupedPage(
      rows, QStringLiteral("add_item_pricing_page"), QMargins(20, 8, 20, 20),
      [this](qint64 pricingId) { return quantityInCart(pricingId); },
      [this](const SearchablePricingItem& row) { m_cart.setValue(withPricingAdded(m_cart.value(), row)); },
      [this](const SearchablePricingItem& row) { m_cart.setValue(withPricingRemoved(m_cart.value(), row)); });
}

QWidget* AddItemToOrderScreen::buildProductList(const QList<ProductModel>& products) {
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("add_item_product_page"));
  page->setProperty("role", QStringLiteral("clearPage"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(20, 8, 20, 20);
  column->setSpacing(12);
  for (const ProductModel& product : products) {
    // The product is captured by value, because the row is clicked long after the list it came
    // from is gone.
    auto* row = new ProductListItem(
        product, [this, product] { openVariantSheet(product); }, page);
    // The key is made from the product's id, for example "product:12", so that after a rebuild the
    // focus returns to the same product even if its position changed.
    row->setProperty(order_ui::kFocusKey, QStringLiteral("product:%1").arg(product.id));
    column->addWidget(row);
  }
  // Takes up the spare height, so that a few rows stay at the top and do not spread over the page.
  column->addStretch(1);
  return page;
}

// Opens the variant picker with the product's present lines. Its confirmation replaces the
// product's lines in the cart and closes the sheet.
void AddItemToOrderScreen::openVariantSheet(const ProductModel& product) {
  if (m_leaving) {
    return;
  }
  // Every cart line that carries the product's name starts the sheet.
  QList<OrderItemModel> existing;
  for (const OrderItemModel& line : m_cart.value()) {
    if (line.name == product.name.value_or(QString())) {
      existing.append(line);
    }
  }
  // The callback has to close a sheet that open() returns only after the callback is made. Both
  // share this slot, which is filled below, and the QPointer in it turns null if the sheet goes
  // first.
  auto holder = std::make_shared<QPointer<ModalSheet>>();
  const AwaitGuard guard = m_awaits.guard();
  auto* sheet =
      new VariantSelectionSheet(product, existing, [this, guard, holder, product](QList<OrderItemModel> lines) {
        if (!guard) {
          return;
        }
        // The cart is read at confirmation and not at opening, so lines of other products changed
        // in between are kept.
        m_cart.setValue(withProductLines(m_cart.value(), product, lines));
        if (*holder) {
          (*holder)->pop();
        }
      });
  AppBottomSheet::Options options;
  QWidget* window = this->window();
  // The sheet may take 85 percent of the window's height: 680 pixels in a window 800 high, 612
  // with the fallback of 720.
  options.maxHeight = qRound((window ? window->height() : 720) * 0.85);
  *holder = AppBottomSheet::open(sheet, this, QStringLiteral("Select variants"), options);
}

// ---- leaving

void AddItemToOrderScreen::goBack() {
  // With lines in the cart the arrow leads to the review sheet, where they are confirmed or
  // cleared. An empty cart leaves with an empty list, which the page below can tell from no
  // result.
  if (m_leaving) {
    return;
  }
  if (!m_cart.value().isEmpty()) {
    openReviewSheet();
    return;
  }
  leave(QList<OrderItemModel>());
}

bool AddItemToOrderScreen::mayLeave() {
  // m_leaving must be asked about first: confirming leaves with the cart still full, and without
  // this test the page would refuse its own exit if the hook asks during it.
  if (m_leaving || m_cart.value().isEmpty()) {
    return true;
  }
  openReviewSheet();
  return false;
}

void AddItemToOrderScreen::leave(std::optional<QList<OrderItemModel>> result) {
  // Set before navigating and not reset, so that from here on the sheets stay shut and a second
  // confirm does nothing. The debounce is stopped so that no fetch goes out for a page on its way
  // off.
  m_leaving = true;
  m_debounce->stop();
  Navigator& router = m_context.router;
  // With no page below there is nobody to take the result, so it is dropped and the orders page
  // opens.
  if (!router.canPop()) {
    router.go(QStringLiteral("/orders"));
    return;
  }
  // The receiver has to cast the std::any to exactly QList<OrderItemModel>. Without a result the
  // std::any is empty.
  router.pop(result ? std::any(*result) : std::any());
}

QCoro::Task<bool> addItemToOrderExitGuard(AppContext& context) {
  // No gate, or a gate whose callback is empty, means that no page objects and the exit goes
  // ahead. Asking is not free of effects: a page with lines in its cart opens its review sheet and
  // answers false.
  if (!context.providers.contains<AddItemLeaveGate>()) {
    co_return true;
  }
  const AddItemLeaveGate& gate = context.providers.read<AddItemLeaveGate>();
  co_return !gate.mayLeave || gate.mayLeave();
}

}  // namespace velto
