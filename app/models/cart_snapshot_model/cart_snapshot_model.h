#pragma once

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

  bool operator==(const CartSnapshotModel&) const = default;
  // `items` and `selectedTables` must be arrays of objects; fails with json::JsonTypeError otherwise.
  static CartSnapshotModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;

  // Whether the cart holds anything the user would lose: a line, a table, or a customer name,
  // phone or address with a visible character.
  bool hasContent() const;
};

size_t qHash(const CartSnapshotModel& value, size_t seed = 0);

}  // namespace velto
