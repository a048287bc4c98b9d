/*
 * Declares a screen widget that borrows the app context by reference, so the context must outlive
 * it, and holds its product bloc in a QPointer, which turns null if the bloc is destroyed first.
 */
#pragma once

#include "models/product_type_model/product_type_model.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace velto {

struct AppContext;
class ProductBloc;

// "/menu-products": the branch's products of one menu, as tiles.
class MenuProductsScreen : public QWidget {
  Q_OBJECT
 public:
  MenuProductsScreen(AppContext& context, ProductTypeModel menu, QWidget* parent = nullptr);
  QWidget* body() const { return m_body; }

 private:
  void onState();
  void rebuild();

  AppContext& m_context;
  ProductTypeModel m_menu;
  QPointer<ProductBloc> m_products;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_body = nullptr;
};

}  // namespace velto
