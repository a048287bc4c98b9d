#pragma once

#include "core/utils/await_guard.h"
#include "models/product_model/product_model.h"
#include "widgets/order_ui.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

struct AppContext;
class ActionMenuButton;

// The tile of one product or draft in the catalogue's lists: its first picture, its name (or
// "Untitled Draft #id"), its number of variants and a DRAFT mark. A tap opens the editor for a draft
// and the details otherwise; with `showActions` and POS mode off it offers Edit and Delete.
class ProductCard : public OrderTapCard {
  Q_OBJECT
 public:
  static inline const QString kUntitledDraft = QStringLiteral("Untitled Draft #");

  ProductCard(AppContext& context, ProductModel product, bool showActions, QWidget* parent = nullptr);

  const ProductModel& product() const { return m_product; }
  ActionMenuButton* menuButton() const { return m_menu; }
  QString title() const;
  QString subtitle() const;

  static bool isDraft(const ProductModel& product) { return product.isDraft.value_or(false); }
  static QString titleOf(const ProductModel& product);
  // "/edit-product" for a draft, "/product-details" otherwise.
  static void open(AppContext& context, const ProductModel& product);

 private:
  void choose(const QString& value);
  QCoro::Task<> edit();
  QCoro::Task<> confirmDelete();

  AppContext& m_context;
  ProductModel m_product;
  ActionMenuButton* m_menu = nullptr;
  QLabel* m_subtitle = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
