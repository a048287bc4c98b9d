#pragma once

#include "core/utils/await_guard.h"
#include "core/utils/value_notifier.h"
#include "models/order_item_model/order_item_model.h"
#include "models/product_model/product_model.h"
#include "screens/add_order/models/searchable_pricing_item.h"
#include "widgets/deferred_call.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace velto {

struct AppContext;
class BranchBloc;
class CategoryBloc;
class ClockTimer;
class OrderSearchField;
class ProductBloc;
class ProductSetupBloc;

using CartNotifier = ValueNotifier<QList<OrderItemModel>>;
using IdListNotifier = ValueNotifier<QList<qint64>>;

// The middle pane of the order editors: the branch's catalogue as a grid of product cards, made as
// they come into view (a card opens the variant sheet), narrowed by product type (chips), category
// (the category panel's selection) and free text; with text in the search box, a flat list of the
// matching price lines with their own minus and plus. Every cart change replaces the whole list in
// `cart`.
class DesktopProductPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 400;
  static inline const QString kSearchHint = QStringLiteral("Search products, variants, sizes...");

  DesktopProductPanel(AppContext& context, CartNotifier& cart, IdListNotifier& selectedTypes,
                      IdListNotifier& selectedCategories, QWidget* parent = nullptr);
  ~DesktopProductPanel() override;

  OrderSearchField* searchField() const { return m_search; }
  // The query last sent to the server (trimmed text at the last debounce or clear).
  QString searchQuery() const { return m_query; }
  bool debouncePending() const;
  // The products that pass the type, category and word filters, in catalogue order.
  QList<ProductModel> filteredProducts() const;
  const QList<ProductModel>& loadedProducts() const { return m_products; }

  // Cart operations of the flat rows.
  qint64 quantityInCart(qint64 pricingId) const;
  void addPricingToCart(const SearchablePricingItem& row);
  void removePricingFromCart(const SearchablePricingItem& row);
  // Shows the variant sheet of `product` and applies what it confirms.
  void openVariantSheet(const ProductModel& product);
  // Empties the search box and sends the empty query at once.
  void clearSearch();

  // Matches the panel's product filter: types, categories and the words of a search text.
  static bool passes(const ProductModel& product, const QList<qint64>& types, const QList<qint64>& categories,
                     const QStringList& words);

 private:
  void fetchProducts();
  void onProductState();
  void onTextChanged(const QString& text);
  void scheduleRebuild() { m_rebuildCall.schedule(); }
  void rebuild();
  void rebuildChips();
  QWidget* buildGrid(const QList<ProductModel>& products);
  QWidget* buildFlatList(const QList<ProductModel>& products, const QString& text);
  QWidget* buildEmpty(const QString& text);
  QWidget* buildProductCard(const ProductModel& product, QWidget* parent);

  AppContext& m_context;
  CartNotifier& m_cart;
  IdListNotifier& m_selectedTypes;
  IdListNotifier& m_selectedCategories;
  QPointer<BranchBloc> m_branches;
  QPointer<ProductBloc> m_productBloc;
  QPointer<ProductSetupBloc> m_setup;
  QList<ProductModel> m_products;
  bool m_loading = false;
  QString m_query;
  std::unique_ptr<ClockTimer> m_debounce;
  OrderSearchField* m_search = nullptr;
  QScrollArea* m_chipScroll = nullptr;
  QHBoxLayout* m_chipRow = nullptr;
  QScrollArea* m_scroll = nullptr;
  DeferredCall m_rebuildCall{this, [this] { rebuild(); }};
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
