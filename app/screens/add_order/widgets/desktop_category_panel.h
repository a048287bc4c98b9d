#pragma once

#include "core/utils/value_notifier.h"
#include "models/category_model/category_model.h"
#include "models/product_model/product_model.h"
#include "widgets/deferred_call.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QVBoxLayout;

namespace velto {

struct AppContext;
class CategoryBloc;
class OrderSearchField;
class ProductBloc;

// The left-hand column of the order editors: the branch's categories with their product counts, a
// search box, and the selection the product panel filters by. A restaurant sees the top-level
// categories that hold products; a mart sees the whole tree (counts include everything below a
// category; parents expand and collapse, only leaves are chosen).
class DesktopCategoryPanel : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kSearchHint = QStringLiteral("Search categories...");

  DesktopCategoryPanel(AppContext& context, ValueNotifier<QList<qint64>>& selected, bool showCounts,
                       QWidget* parent = nullptr);

  struct Row {
    CategoryModel category;
    int depth = 0;  // the indent level (the category's level at a mart)
    bool hasChildren = false;
    bool expanded = false;
    int count = 0;
  };
  // The rows shown now, top to bottom.
  QList<Row> rows() const;
  OrderSearchField* searchField() const { return m_search; }
  bool isMart() const { return m_isMart; }
  // What a tap on a category's row does.
  void tap(qint64 categoryId);

  // Product counts by category (a mart's include everything below).
  static QHash<qint64, int> productCounts(const QList<ProductModel>& products, const QList<CategoryModel>& categories,
                                          bool mart);

 private:
  void scheduleRebuild() { m_rebuildCall.schedule(); }
  void rebuild();
  QList<CategoryModel> categories() const;
  QList<CategoryModel> takingPart(const QHash<qint64, int>& counts) const;
  // The row of `category` among the taking part, not yet expanded.
  Row rowOf(const CategoryModel& category, const QList<CategoryModel>& part, const QHash<qint64, int>& counts) const;
  void visibleChildren(const QList<CategoryModel>& part, std::optional<qint64> parent, int depth,
                       const QHash<qint64, int>& counts, QList<Row>& rows) const;

  AppContext& m_context;
  ValueNotifier<QList<qint64>>& m_selected;
  bool m_showCounts;
  bool m_isMart = false;
  QString m_query;
  QSet<qint64> m_expanded;
  mutable QList<ProductModel> m_lastProducts;
  QPointer<ProductBloc> m_products;
  QPointer<CategoryBloc> m_categories;
  OrderSearchField* m_search = nullptr;
  QVBoxLayout* m_section = nullptr;
  QWidget* m_content = nullptr;
  DeferredCall m_rebuildCall{this, [this] { rebuild(); }};
};

}  // namespace velto
