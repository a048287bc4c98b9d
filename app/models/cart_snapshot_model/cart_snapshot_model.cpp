/*
 * Maps the order being taken to and from JSON, and tells whether it holds anything worth keeping.
 */
#include "models/cart_snapshot_model/cart_snapshot_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kCartSnapshotFields = std::make_tuple(
    required("items", &CartSnapshotModel::items), optional("orderType", &CartSnapshotModel::orderType),
    optional("customerName", &CartSnapshotModel::customerName), optional("address", &CartSnapshotModel::address),
    optional("phone", &CartSnapshotModel::phone), required("selectedTables", &CartSnapshotModel::selectedTables));

// Text of spaces alone counts as nothing, the same as an absent one.
bool visible(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }
}  // namespace

VELTO_RECORD_FIELDS(CartSnapshotModel, kCartSnapshotFields)

bool CartSnapshotModel::hasContent() const {
  // The order type is not looked at: a cart with just a type chosen has no content.
  return !items.isEmpty() || !selectedTables.isEmpty() || visible(customerName) || visible(phone) || visible(address);
}

}  // namespace velto
