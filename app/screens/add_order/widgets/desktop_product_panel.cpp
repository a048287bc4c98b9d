/*
 * Shows the products to pick from and writes the picks into the shared cart. Product states, setup
 * data, the cart, the chosen types and categories and the search text all ask for a rebuild, which
 * makes the type chips anew and picks one of three pages: a card grid, a flat list of pricings for
 * a search, or a "nothing found" message. Typing works on two tracks: the loaded products are
 * filtered by the live text at once, while the fetch waits for the debounce timer. Handlers on the
 * cards, rows and chips set the notifiers and leave the redraw to their change signals.
 */
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "screens/add_order/add_item_parts.h"
#include "screens/add_order/add_item_to_order_screen.h"
#include "screens/add_order/models/pricing_flattener.h"
#include "screens/add_order/widgets/pricing_list_item.h"
#include "screens/add_order/widgets/product_card_grid.h"
#include "screens/add_order/widgets/variant_selection_sheet.h"
#include "widgets/app_badge.h"
#include "widgets/focus_keys.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// Moves the keyboard focus to the widget under `root` that carries `key` (after a rebuild).
void restoreProductPanelFocus(QWidget* root, const QString& key) {
  // A product's card is made only in view: the one that had the focus is made now.
  static const QString kProductKey = QStringLiteral("product:");
  // For "product:42" the part after the prefix gives id 42. Its card has to exist before
  // restoreFocus() looks for the key; on the list and message pages there is no grid and this step
  // falls away.
  if (key.startsWith(kProductKey)) {
    if (auto* grid = root->findChild<ProductCardGrid*>()) {
      grid->ensureBuilt(grid->indexOf(key.mid(kProductKey.size()).toLongLong()));
    }
  }
  order_ui::restoreFocus(root, key);
}

}  // namespace

// The notifiers are shared with the caller and must outlive the panel. The widgets are made before
// the signals are connected, because the handlers and rebuild() use them.
DesktopProductPanel::DesktopProductPanel(AppContext& context, CartNotifier& cart, IdListNotifier& selectedTypes,
                                         IdListNotifier& selectedCategories, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_cart(cart),
      m_selectedTypes(selectedTypes),
      m_selectedCategories(selectedCategories),
      m_debounce(Clock::current().createTimer()) {
  setObjectName(QStringLiteral("DesktopProductPanel"));
  kit::paintBackground(this, AppTheme::pageFill);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(10);

  m_search = new OrderSearchField(kSearchHint, this);
  m_search->setObjectName(QStringLiteral("product_search"));
  column->addWidget(m_search);

  m_chipScroll = framelessScrollArea(this);
  m_chipScroll->setFixedHeight(40);
  // The chips stay on one line of fixed height and scroll sideways when they do not fit.
  m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* chips = new QWidget(m_chipScroll);
  chips->setObjectName(QStringLiteral("product_type_chips"));
  chips->setProperty("role", QStringLiteral("clearPage"));
  m_chipRow = new QHBoxLayout(chips);
  m_chipRow->setContentsMargins(0, 2, 0, 2);
  m_chipRow->setSpacing(8);
  m_chipScroll->setWidget(chips);
  column->addWidget(m_chipScroll);

  m_scroll = verticalScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("product_area"));
  column->addWidget(m_scroll, 1);

  // m_query is the text the fetch uses and changes here only after a pause in typing; the
  // filtering reads the field itself.
  connect(m_debounce.get(), &ClockTimer::timeout, this, [this] {
    m_query = m_search->text().trimmed();
    fetchProducts();
  });
  connect(m_search, &OrderSearchField::textChanged, this, &DesktopProductPanel::onTextChanged);
  connect(m_search, &OrderSearchField::cleared, this, &DesktopProductPanel::clearSearch);

  Providers& providers = m_context.providers;
  m_branches = readIfProvided<BranchBloc>(providers);
  m_productBloc = followIfProvided<ProductBloc>(providers, this, &DesktopProductPanel::onProductState);
  m_setup = followIfProvided<ProductSetupBloc>(providers, this, &DesktopProductPanel::scheduleRebuild);
  connect(&m_cart, &ValueNotifierBase::changed, this, &DesktopProductPanel::scheduleRebuild);
  connect(&m_selectedTypes, &ValueNotifierBase::changed, this, &DesktopProductPanel::scheduleRebuild);
  connect(&m_selectedCategories, &ValueNotifierBase::changed, this, &DesktopProductPanel::scheduleRebuild);

  // Takes over a list the bloc may already hold before a new fetch is asked for.
  onProductState();
  // The start: products, then the setup data (order types, menus) and the categories of the branch.
  fetchProducts();
  add_item_parts::fetchBranchData(m_branches, m_setup, readIfProvided<CategoryBloc>(providers));
  // Draws the first page directly. It is needed even without a ProductBloc, where onProductState()
  // returns before asking for a rebuild.
  rebuild();
}

// The timeout handler reads the search field and starts a fetch, so the timer is stopped before
// the members go.
DesktopProductPanel::~DesktopProductPanel() {
  if (m_debounce) {
    m_debounce->stop();
  }
}

bool DesktopProductPanel::debouncePending() const { return m_debounce && m_debounce->isActive(); }

void DesktopProductPanel::fetchProducts() { add_item_parts::fetchProducts(m_branches, m_productBloc, m_query); }

// m_products is replaced only by a loaded state, so the previous products stay on screen while a
// fetch runs or after it ends in some other state. m_loading is true in ProductLoading alone.
void DesktopProductPanel::onProductState() {
  if (!m_productBloc) {
    return;
  }
  const ProductState& state = m_productBloc->state();
  if (const auto* loaded = std::get_if<ProductLoaded>(&state)) {
    m_products = loaded->products;
  }
  m_loading = std::holds_alternative<ProductLoading>(state);
  scheduleRebuild();
}

void DesktopProductPanel::onTextChanged(const QString&) {
  // Each change drops the pending wait and begins a new one, so a burst of typing ends in one
  // fetch with its last text. The rebuild is asked for at once and filters what is already loaded.
  m_debounce->stop();
  m_debounce->start(std::chrono::milliseconds(kDebounceMs), true);
  scheduleRebuild();
}

// Serves both the field's cleared signal and the button on the empty page. The query is handed
// over for clearing first, then the fetch runs without waiting for the debounce.
void DesktopProductPanel::clearSearch() {
  add_item_parts::clearSearch(*m_debounce, *m_search, m_query);
  fetchProducts();
  scheduleRebuild();
}

// A product must pass all three tests: type, category and words. An empty list switches its test
// off. The words must already be in lower case, since they are compared with lower-cased names.
bool DesktopProductPanel::passes(const ProductModel& product, const QList<qint64>& types,
                                 const QList<qint64>& categories, const QStringList& words) {
  // With types chosen, a product that has no type is left out.
  if (!types.isEmpty() && !(product.productTypeId && types.contains(*product.productTypeId))) {
    return false;
  }
  // The category can come embedded in the product or as a bare id; a match on either is enough.
  if (!categories.isEmpty()) {
    const bool byEmbedded = product.category && categories.contains((*product.category)->id);
    const bool byField = product.categoryId && categories.contains(*product.categoryId);
    if (!byEmbedded && !byField) {
      return false;
    }
  }
  if (words.isEmpty()) {
    return true;
  }
  const QString productKey = product.name.value_or(QString()).toLower();
  const QList<VariantModel> variants = product.variants.value_or(QList<VariantModel>());
  // Every word must be found, but each may be found in a different place. "large tea" fits the
  // product "Green Tea" with a variant "Large": "tea" is in the product's name and "large" in the
  // variant's. If its only variant were "Small", "large" would fail and the product with it.
  for (const QString& word : words) {
    bool found = productKey.contains(word);
    for (qsizetype i = 0; !found && i < variants.size(); ++i) {
      found = variants[i].name.toLower().contains(word);
    }
    if (!found) {
      return false;
    }
  }
  return true;
}

// Uses the text now in the field, not m_query, and keeps the order in which the products were
// loaded.
QList<ProductModel> DesktopProductPanel::filteredProducts() const {
  const QStringList words = PricingFlattener::searchWords(m_search->text());
  QList<ProductModel> shown;
  for (const ProductModel& product : m_products) {
    if (passes(product, m_selectedTypes.value(), m_selectedCategories.value(), words)) {
      shown.append(product);
    }
  }
  return shown;
}

qint64 DesktopProductPanel::quantityInCart(qint64 pricingId) const {
  return add_item_parts::cartQuantity(m_cart.value(), pricingId);
}

void DesktopProductPanel::addPricingToCart(const SearchablePricingItem& row) {
  m_cart.setValue(AddItemToOrderScreen::withPricingAdded(m_cart.value(), row));
}

void DesktopProductPanel::removePricingFromCart(const SearchablePricingItem& row) {
  const QList<OrderItemModel> next = AddItemToOrderScreen::withPricingRemoved(m_cart.value(), row);
  if (next != m_cart.value()) {  // the cart stays as it is when the pricing is not in it
    m_cart.setValue(next);
  }
}

// Opens the sheet with the product's present cart lines. The lines it hands back replace all of
// them, so an empty list takes the product out of the cart.
void DesktopProductPanel::openVariantSheet(const ProductModel& product) {
  QList<OrderItemModel> existing;
  for (const OrderItemModel& line : m_cart.value()) {
    if (line.productId == product.id) {
      existing.append(line);
    }
  }
  // The callback must close a sheet that is known only after open() returns, later than the
  // callback is made. The shared holder is filled at the end, and its QPointer turns null if the
  // sheet is destroyed first.
  auto holder = std::make_shared<QPointer<ModalSheet>>();
  const AwaitGuard guard = m_awaits.guard();
  const qint64 productId = product.id;
  auto* sheet =
      new VariantSelectionSheet(product, existing, [this, guard, holder, productId](QList<OrderItemModel> lines) {
        // Tested before any use of `this`, because the callback may come long after this method
        // has returned.
        if (!guard) {
          return;
        }
        // The cart is read again here, so changes made to other products while the sheet was open
        // are kept. Their lines keep their order and the new ones go last: from A1, B1, A2 with A3
        // handed back for product A, the cart becomes B1, A3.
        QList<OrderItemModel> next;
        for (const OrderItemModel& line : m_cart.value()) {
          if (line.productId != productId) {
            next.append(line);
          }
        }
        next.append(lines);
        m_cart.setValue(next);
        if (*holder) {
          (*holder)->pop();
        }
      });
  QWidget* window = this->window();
  // Three quarters of the window: 600 for a window 800 high.
  const int height = qRound((window ? window->height() : 720) * 0.75);
  sheet->setFixedHeight(height);
  ResponsiveModalUtil::Options options;
  options.backgroundColor = Qt::white;
  options.shape = ModalShape::topRounded(AppTheme::sheetRadius);
  *holder = ResponsiveModalUtil::open(this, sheet, options);
}

void DesktopProductPanel::rebuildChips() {
  // takeAt() gives up the layout item but not the widget in it, so both are disposed of. The
  // closing stretch is an item without a widget.
  while (QLayoutItem* item = m_chipRow->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // Counted over all loaded products, before any filter, so choosing a type or category does not
  // change the numbers on the chips.
  QHash<qint64, int> counts;
  for (const ProductModel& product : m_products) {
    if (product.productTypeId) {
      counts[*product.productTypeId] += 1;
    }
  }
  QList<ProductTypeModel> types;
  if (m_setup) {
    if (const auto* setup = std::get_if<ProductSetupLoaded>(&m_setup->state())) {
      for (const ProductTypeModel& type : setup->productTypes) {
        // A type with no loaded products gets no chip. If no type is left, or the setup data is
        // not loaded, the whole strip is hidden.
        if (counts.contains(type.id)) {
          types.append(type);
        }
      }
    }
  }
  m_chipScroll->setVisible(!types.isEmpty());
  if (types.isEmpty()) {
    return;
  }
  QWidget* holder = m_chipScroll->widget();
  const QList<qint64> selected = m_selectedTypes.value();
  // A chip without a count has no badge and the same padding of 14 on both sides; with a badge the
  // right side shrinks to 8.
  auto makeChip = [holder](const QString& label, std::optional<int> count, bool isSelected) {
    auto* chip = new OrderTapCard(holder);
    chip->setObjectName(QStringLiteral("product_type_chip"));
    chip->setCheckable(true);
    chip->setChecked(isSelected);
    chip->setAccessibleName(count ? QStringLiteral("%1, %2 products").arg(label).arg(*count) : label);
    chip->setLook(isSelected ? AppTheme::primary : QColor(Qt::white),
                  isSelected ? AppTheme::primary : AppTheme::divider, 1, 16);
    chip->setFixedHeight(32);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(14, 0, count ? 8 : 14, 0);
    row->setSpacing(6);
    row->addWidget(kit::text(label, 13, QFont::Medium, isSelected ? QColor(Qt::white) : AppTheme::onSurface, chip));
    if (count) {
      AppBadge::Options badge;
      badge.backgroundColor = isSelected ? QColor(Qt::white) : AppTheme::lightGreyFill;
      badge.textColor = isSelected ? AppTheme::primary : AppTheme::mutedText;
      badge.fontSize = 10;
      row->addWidget(new AppBadge(QString::number(*count), badge, chip));
    }
    return chip;
  };
  // Stands for an empty selection: lit when no type is chosen, and a click empties the list.
  OrderTapCard* any = makeChip(QStringLiteral("Any"), std::nullopt, selected.isEmpty());
  any->setProperty(order_ui::kFocusKey, QStringLiteral("chip:any"));
  connect(any, &QAbstractButton::clicked, this, [this] { m_selectedTypes.setValue({}); });
  m_chipRow->addWidget(any);
  for (const ProductTypeModel& type : types) {
    const bool isSelected = selected.contains(type.id);
    OrderTapCard* chip = makeChip(type.name.value_or(QString()), counts.value(type.id), isSelected);
    chip->setProperty(order_ui::kFocusKey, QStringLiteral("chip:%1").arg(type.id));
    const qint64 id = type.id;
    // Adds or removes this one type, so several can be on together; passes() then accepts a
    // product of any of them.
    connect(chip, &QAbstractButton::clicked, this, [this, id] {
      QList<qint64> next = m_selectedTypes.value();
      if (next.contains(id)) {
        next.removeAll(id);
      } else {
        next.append(id);
      }
      m_selectedTypes.setValue(next);
    });
    m_chipRow->addWidget(chip);
  }
  m_chipRow->addStretch(1);
}

void DesktopProductPanel::rebuild() {
  // Focus and scroll position are read before the chips and the page that hold them are replaced.
  const QString focus = order_ui::focusedKey(this);
  const int scrolled = m_scroll->verticalScrollBar()->value();
  rebuildChips();
  const QList<ProductModel> shown = filteredProducts();
  const QString text = m_search->text();
  QWidget* view = nullptr;
  // With no search text, an empty result during loading gives a blank grid instead of the "No
  // products found" message.
  if (shown.isEmpty() && !m_loading) {
    view = buildEmpty(text);
  } else if (!text.trimmed().isEmpty()) {
    view = buildFlatList(shown, text);
  } else {
    view = buildGrid(shown);
  }
  // setWidget() would delete the old page on the spot. Taking it out first allows deleteLater(),
  // which waits until control is back in the event loop.
  if (QWidget* old = m_scroll->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  m_scroll->setWidget(view);
  // Set only now that the new page is in place; the scroll bar limits the value to its range, so a
  // shorter page does not scroll past its end.
  m_scroll->verticalScrollBar()->setValue(scrolled);
  // Searches the whole panel, since the chips and the page both carry focus keys.
  restoreProductPanelFocus(this, focus);
}

// The card is marked as added if any cart line belongs to the product, whichever variant it is.
QWidget* DesktopProductPanel::buildProductCard(const ProductModel& product, QWidget* parent) {
  bool added = false;
  for (const OrderItemModel& line : m_cart.value()) {
    if (line.productId == product.id) {
      added = true;
      break;
    }
  }
  OrderTapCard* card = ProductCardGrid::makeCard(product, added, parent);
  // The handler needs its own copy, as the click comes after the reference passed in here may have
  // ended.
  const ProductModel copy = product;
  connect(card, &QAbstractButton::clicked, this, [this, copy] { openVariantSheet(copy); });
  return card;
}

QWidget* DesktopProductPanel::buildGrid(const QList<ProductModel>& products) {
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("product_grid_page"));
  page->setProperty("role", QStringLiteral("clearPage"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 4, 6, 16);
  // Cards are made as they come into view: a catalogue of thousands stays small.
  auto* grid = new ProductCardGrid(
      products, [this](const ProductModel& product, QWidget* parent) { return buildProductCard(product, parent); },
      page);
  grid->setObjectName(QStringLiteral("product_grid"));
  // The page has no parent yet at this point; rebuild() puts it into m_scroll, which then owns it.
  grid->watch(m_scroll);
  column->addWidget(grid);
  column->addStretch(1);
  return page;
}

QWidget* DesktopProductPanel::buildFlatList(const QList<ProductModel>& products, const QString& text) {
  const QList<SearchablePricingItem> rows = PricingFlattener::flatten(products, text);
  // The flattened rows decide here, not the products: if none come out, the message page is shown
  // instead.
  if (rows.isEmpty()) {
    return buildEmpty(text);
  }
  return PricingListItem::groupedPage(
      rows, QStringLiteral("pricing_list_page"), QMargins(0, 4, 6, 16),
      [this](qint64 pricingId) { return quantityInCart(pricingId); },
      [this](const SearchablePricingItem& row) { addPricingToCart(row); },
      [this](const SearchablePricingItem& row) { removePricingFromCart(row); });
}

// With a search text the page quotes it and offers a button to clear it; otherwise it shows a
// plain message.
QWidget* DesktopProductPanel::buildEmpty(const QString& text) {
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("product_empty"));
  page->setProperty("role", QStringLiteral("clearPage"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 60, 0, 0);
  column->setSpacing(12);
  auto* icon = new QLabel(page);
  icon->setPixmap(AppIcons::pixmap(AppIcon::SearchOff, 64, AppTheme::hintText, 2.0));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  if (!text.isEmpty()) {
    auto* message = kit::text(QStringLiteral("No results for \"") + text + QLatin1Char('"'), 15, QFont::Medium,
                              AppTheme::mutedText, page);
    message->setObjectName(QStringLiteral("product_empty_message"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    PrimaryButton::Options options;
    options.width = 160;
    options.height = 40;
    // The click leads to a rebuild that replaces the page this button sits on.
    options.onPressed = [this] { clearSearch(); };
    auto* clear = new PrimaryButton(QStringLiteral("Clear search"), options, page);
    clear->setProperty(order_ui::kFocusKey, QStringLiteral("clear-search"));
    column->addWidget(clear, 0, Qt::AlignHCenter);
  } else {
    auto* message = kit::text(QStringLiteral("No products found"), 15, QFont::Medium, AppTheme::mutedText, page);
    message->setObjectName(QStringLiteral("product_empty_message"));
    column->addWidget(message, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return page;
}

}  // namespace velto
