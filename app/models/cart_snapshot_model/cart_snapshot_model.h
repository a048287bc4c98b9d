#pragma once

#include "core/json/record.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_type_model/order_type_model.h"
#include "models/property_model/property_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// The order being taken on the add-order screen: its lines, order type, customer texts (as typed)
// and chosen tables. Kept in memory by CartRepository and, for a POS staff change, stored as JSON
// text in the secure store.
struct CartSnapshotModel {
  QList<OrderItemModel> items;
  std::optional<OrderTypeModel> orderType;
  std::optional<QString> customerName;
  std::optional<QString> address;
  std::optional<QString> phone;
  QList<PropertyModel> selectedTables;

  // `items` and `selectedTables` must be arrays of objects; fails with json::JsonTypeError otherwise.
  VELTO_RECORD(CartSnapshotModel);

  // Whether the cart holds anything the user would lose: a line, a table, or a customer name,
  // phone or address with a visible character.
  bool hasContent() const;
};

}  // namespace velto
