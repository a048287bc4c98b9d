#pragma once

#include "core/utils/await_guard.h"
#include "core/utils/value_notifier.h"
#include "models/order_item_model/order_item_model.h"
#include "models/product_model/product_model.h"
#include "screens/add_order/models/searchable_pricing_item.h"
#include "widgets/deferred_call.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace velto {

struct AppContext;
class BranchBloc;
class CategoryBloc;
class ClockTimer;
class ModalSheet;
class RoundIconButton;
class OrderSearchField;
class OrderTapCard;
class PrimaryButton;
class ProductBloc;
class ProductSetupBloc;
class SilentLoadingBar;

// What the exit hook of "/add-item-to-order" asks the page on it (one per page, in the route's own
// scope): whether it may leave now.
struct AddItemLeaveGate {
  std::function<bool()> mayLeave;
};

// "/add-item-to-order": the user picks catalogue price lines into a small cart of the page's own and
// hands them back to the page that pushed it. The route's optional argument, a list of order lines,
// is the starting cart. "Confirm Items" in the review sheet closes the page with the whole cart; the
// back arrow with an empty cart closes it with an empty list; leaving in any other way is refused
// while the cart holds lines (the review sheet opens instead) and gives no result otherwise.
class AddItemToOrderScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 500;
  static inline const QString kTitle = QStringLiteral("Add Item");
  static inline const QString kSearchHint = QStringLiteral("Search products");
  static inline const QString kConfirmItems = QStringLiteral("Confirm Items");

  AddItemToOrderScreen(AppContext& context, QList<OrderItemModel> startingLines, QWidget* parent = nullptr);
  ~AddItemToOrderScreen() override;

  ValueNotifier<QList<OrderItemModel>>& cart() { return m_cart; }
  ValueNotifier<QList<qint64>>& selectedTypes() { return m_selectedTypes; }
  ValueNotifier<QList<qint64>>& selectedCategories() { return m_selectedCategories; }
  OrderSearchField* searchField() const { return m_search; }
  RoundIconButton* backButton() const { return m_back; }
  OrderTapCard* typesButton() const { return m_typesButton; }
  OrderTapCard* categoriesButton() const { return m_categoriesButton; }
  OrderTapCard* cartBar() const { return m_cartBar; }
  SilentLoadingBar* loadingBar() const { return m_loadingBar; }
  // The review sheet while it is open.
  ModalSheet* reviewSheet() const { return m_reviewSheet; }
  // The query last sent (untrimmed text at the last debounce, empty after a clear).
  QString searchQuery() const { return m_query; }
  bool debouncePending() const;
  // The visible texts of the filter buttons and of the cart bar.
  QString typesLabel() const;
  QString categoriesLabel() const;
  QString cartBarText() const;
  // The products the list works from (the last loaded ones), and those passing the filters.
  QList<ProductModel> listedProducts() const;
  QList<ProductModel> passingProducts() const;

  // The flat rows' cart operations: one more of the price line, one less (the line goes at 0).
  static QList<OrderItemModel> withPricingAdded(QList<OrderItemModel> cart, const SearchablePricingItem& row);
  static QList<OrderItemModel> withPricingRemoved(QList<OrderItemModel> cart, const SearchablePricingItem& row);
  // The cart after the variant sheet of `product` confirmed `lines`: every line of one of the
  // product's price lines goes, the sheet's lines are appended.
  static QList<OrderItemModel> withProductLines(const QList<OrderItemModel>& cart, const ProductModel& product,
                                                const QList<OrderItemModel>& lines);
  // "1 Item added", "3 Items added": units, not lines.
  static QString addedText(const QList<OrderItemModel>& cart);

  void openVariantSheet(const ProductModel& product);
  void openReviewSheet();
  QCoro::Task<> openTypesSheet();
  QCoro::Task<> openCategoriesSheet();
  // The back arrow.
  void goBack();
  // Asked by the exit hook: true when the page may go; with lines in the cart it opens the review
  // sheet instead.
  bool mayLeave();

 private:
  void fetchProducts();
  void onProductState();
  void onTextChanged();
  void clearSearch();
  void scheduleRebuild() { m_rebuildCall.schedule(); }
  void rebuild();
  void refreshChrome();
  QWidget* buildList();
  QWidget* buildMessage(const QString& text);
  QWidget* buildNoMatch();
  QWidget* buildFlatList(const QList<ProductModel>& products);
  QWidget* buildProductList(const QList<ProductModel>& products);
  QWidget* buildReviewBody();
  QWidget* buildReviewFooter();
  void scheduleReviewRebuild();
  void rebuildReview();
  QCoro::Task<> confirmClearAll();
  void confirmItems();
  void closeReviewSheet();
  void leave(std::optional<QList<OrderItemModel>> result);
  qint64 quantityInCart(qint64 pricingId) const;

  AppContext& m_context;
  QPointer<BranchBloc> m_branches;
  QPointer<ProductBloc> m_productBloc;
  QPointer<ProductSetupBloc> m_setup;
  QPointer<CategoryBloc> m_categories;
  ValueNotifier<QList<OrderItemModel>> m_cart;
  ValueNotifier<QList<qint64>> m_selectedTypes;
  ValueNotifier<QList<qint64>> m_selectedCategories;
  std::optional<QList<ProductModel>> m_lastLoaded;
  QString m_query;
  std::unique_ptr<ClockTimer> m_debounce;
  bool m_leaving = false;
  DeferredCall m_rebuildCall{this, [this] { rebuild(); }};
  DeferredCall m_reviewCall{this, [this] { rebuildReview(); }};

  RoundIconButton* m_back = nullptr;
  SilentLoadingBar* m_loadingBar = nullptr;
  OrderSearchField* m_search = nullptr;
  OrderTapCard* m_typesButton = nullptr;
  OrderTapCard* m_categoriesButton = nullptr;
  QLabel* m_typesText = nullptr;
  QLabel* m_categoriesText = nullptr;
  QScrollArea* m_scroll = nullptr;
  OrderTapCard* m_cartBar = nullptr;
  QLabel* m_cartBarText = nullptr;
  QPointer<ModalSheet> m_reviewSheet;
  QPointer<QWidget> m_reviewContent;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// The exit hook of "/add-item-to-order".
QCoro::Task<bool> addItemToOrderExitGuard(AppContext& context);

}  // namespace velto
