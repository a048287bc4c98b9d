#pragma once

#include "models/product_model/product_model.h"
#include "widgets/order_ui.h"

#include <functional>

namespace velto {

// One product row of the add-items page: a 56-point picture, the name on one line, "N Variants"
// and a plus mark. The whole row is one button.
class ProductListItem : public OrderTapCard {
  Q_OBJECT
 public:
  ProductListItem(ProductModel product, std::function<void()> onTap, QWidget* parent = nullptr);

  const ProductModel& product() const { return m_product; }
  static QString variantsText(const ProductModel& product);

 private:
  ProductModel m_product;
};

}  // namespace velto
