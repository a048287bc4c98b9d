#pragma once

#include "models/product_type_model/product_type_model.h"
#include "widgets/order_ui.h"

namespace velto {

struct AppContext;

// The tile of one menu: its icon, name and diet types; a tap opens the menu's products.
class ProductTypeCard : public OrderTapCard {
  Q_OBJECT
 public:
  ProductTypeCard(AppContext& context, ProductTypeModel type, QWidget* parent = nullptr);
  // The icon name a menu's class name stands for ("cookingPot", "cupSoda", "box").
  static QString iconNameFor(const std::optional<QString>& className);
  static QString dietText(const ProductTypeModel& type);
};

}  // namespace velto
