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

bool visible(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }
}  // namespace

CartSnapshotModel CartSnapshotModel::fromJson(const QJsonObject& json) {
  return json::readRecord<CartSnapshotModel>("CartSnapshotModel", json, kCartSnapshotFields);
}
QJsonObject CartSnapshotModel::toJson() const { return json::writeRecord(*this, kCartSnapshotFields); }
QString CartSnapshotModel::toString() const {
  return json::recordText("CartSnapshotModel", *this, kCartSnapshotFields);
}
size_t qHash(const CartSnapshotModel& value, size_t seed) {
  return json::hashOf("CartSnapshotModel", value.toJson(), seed);
}

bool CartSnapshotModel::hasContent() const {
  return !items.isEmpty() || !selectedTables.isEmpty() || visible(customerName) || visible(phone) || visible(address);
}

}  // namespace velto
