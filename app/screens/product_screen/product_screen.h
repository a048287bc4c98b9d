#pragma once

#include "core/utils/await_guard.h"
#include "models/product_model/product_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QResizeEvent;
class QScrollArea;
class QVBoxLayout;

namespace velto {

struct AppContext;
class BranchBloc;
class CategoryBloc;
class ClockTimer;
class DraftBloc;
class OrderSearchField;
class OrderTapCard;
class ProductBloc;
class ProductSetupBloc;
class SilentLoadingBar;

// One row of the flat list shown while searching: a price line of a variant of a product.
struct FlatVariantItem {
  ProductModel product;
  QString variantName;
  QString pricingName;
  double price = 0;
};

// The catalogue's main screen ("/products"): the branch's products as tiles, narrowed by menu,
// category and search words; while a search text is present, one row per price line instead.
class ProductScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 500;

  explicit ProductScreen(AppContext& context, QWidget* parent = nullptr);
  ~ProductScreen() override;

  // The local filter over a product list (menu, category, words of `search`), in list order.
  static QList<ProductModel> filterProducts(const QList<ProductModel>& products, const QList<qint64>& typeIds,
                                            const QList<qint64>& categoryIds, const QString& search);
  // The price-line rows of the filtered products that match every word of `search`.
  static QList<FlatVariantItem> flatItems(const QList<ProductModel>& products, const QString& search);

  OrderSearchField* searchField() const { return m_search; }
  QString appliedQuery() const { return m_appliedQuery; }
  OrderTapCard* typeFilter() const { return m_typeFilter; }
  OrderTapCard* categoryFilter() const { return m_categoryFilter; }
  QString typeLabel() const;
  QString categoryLabel() const;
  void setSelectedTypeIds(QList<qint64> ids);
  void setSelectedCategoryIds(QList<qint64> ids);
  QWidget* addButton() const { return m_addGate; }
  QWidget* draftsChip() const { return m_draftsGate; }
  QLabel* countLabel() const { return m_count; }
  QWidget* listArea() const { return m_listContent; }

  // Runs the initial load: products, then the setup data, drafts and categories of the branch.
  void fetchInitialData();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void placeAddButton();
  void fetchProducts();
  void keepClearOfAddButton(QWidget* focused);
  void onSearchEdited(const QString& text);
  void onProductState();
  QCoro::Task<> showTypeFilter();
  QCoro::Task<> showCategoryFilter();
  QCoro::Task<> addProduct();
  QCoro::Task<> openEditor(ProductModel product);
  QCoro::Task<> openDrafts();
  QWidget* buildList(const QList<ProductModel>& source);
  QWidget* buildFlatRow(const FlatVariantItem& item);

  // What the list area shows. A state change that leaves it as it was (a refresh answered with the
  // same products, a drafts or menus answer) keeps the rows, and with them the keyboard and any
  // menu a row has open.
  enum class ListKind { categoriesLoading, noCategories, noCategoryAnswer, productsLoading, products, failure, empty };
  struct ListShape {
    ListKind kind = ListKind::empty;
    QList<ProductModel> products;
    QList<qint64> typeIds;
    QList<qint64> categoryIds;
    QString search;
    bool posMode = false;
    bool operator==(const ListShape&) const = default;
  };

  AppContext& m_context;
  QPointer<BranchBloc> m_branches;
  QPointer<ProductBloc> m_products;
  QPointer<ProductSetupBloc> m_setup;
  QPointer<DraftBloc> m_drafts;
  QPointer<CategoryBloc> m_categories;
  OrderSearchField* m_search = nullptr;
  OrderTapCard* m_typeFilter = nullptr;
  OrderTapCard* m_categoryFilter = nullptr;
  QLabel* m_typeText = nullptr;
  QLabel* m_categoryText = nullptr;
  SilentLoadingBar* m_loadingBar = nullptr;
  QLabel* m_count = nullptr;
  QLabel* m_draftsText = nullptr;
  QWidget* m_draftsGate = nullptr;
  QWidget* m_addGate = nullptr;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_listContent = nullptr;
  std::unique_ptr<ClockTimer> m_debounce;
  QString m_appliedQuery;
  QList<qint64> m_typeIds;
  QList<qint64> m_categoryIds;
  std::optional<QList<ProductModel>> m_remembered;
  std::optional<ListShape> m_shownList;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
