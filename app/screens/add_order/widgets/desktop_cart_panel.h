#pragma once

#include "models/order_item_model/order_item_model.h"
#include "screens/add_order/widgets/add_order_form.h"
#include "widgets/deferred_call.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace velto {

class PrimaryButton;

// The right-hand column of the add-order screen: the order form, the cart grouped by product with
// quantity buttons, and a footer with the total and "Create Order" (inert with an empty cart and
// while an order is being created).
class DesktopCartPanel : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kCreateOrder = QStringLiteral("Create Order");

  DesktopCartPanel(AppContext& context, AddOrderInputs inputs, ValueNotifier<QList<OrderItemModel>>& cart,
                   std::function<void()> onCreateOrder, AddOrderForm::Options formOptions, QWidget* parent = nullptr);

  AddOrderForm* form() const { return m_form; }
  PrimaryButton* createButton() const { return m_create; }
  QString heading() const;
  QString totalText() const;
  // While busy, "Create Order" shows a spinner and takes no taps.
  void setBusy(bool busy);

  // Line operations by position in the cart.
  void updateQuantity(qsizetype index, int delta);
  void removeItem(qsizetype index);

 private:
  void scheduleRebuild() { m_rebuildCall.schedule(); }
  void rebuildCart();

  ValueNotifier<QList<OrderItemModel>>& m_cart;
  std::function<void()> m_onCreateOrder;
  AddOrderForm* m_form = nullptr;
  QLabel* m_heading = nullptr;
  QVBoxLayout* m_list = nullptr;
  QWidget* m_listContent = nullptr;
  QLabel* m_total = nullptr;
  PrimaryButton* m_create = nullptr;
  bool m_busy = false;
  DeferredCall m_rebuildCall{this, [this] { rebuildCart(); }};
};

}  // namespace velto
