#pragma once

#include "models/bill_model/bill_model.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_item_model/order_item_model.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velto {

struct AppContext;

// Where the order-details screens hand over to features that live elsewhere; the shell sets them.
struct OrderDetailsHooks {
  // Opens the ticket selection sheet (order slip, customer bill, department tickets) for an order.
  using PrintSheet = std::function<void(QWidget* context, AppContext& app, std::optional<QString> note,
                                        const OrderDetailModel& order, double total, std::optional<BillModel> bill)>;
  // Builds the catalogue panels of the desktop editor; chosen pricings come back through `addLine`.
  using CataloguePanel =
      std::function<QWidget*(AppContext& context, std::function<void(const OrderItemModel&)> addLine, QWidget* parent)>;

  static PrintSheet& printSheet();
  static CataloguePanel& cataloguePanel();
};

}  // namespace velto
