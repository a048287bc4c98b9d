#include "models/my_permissions_model/my_permissions_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::defaulted;
using json::optional;
using json::required;

using M = MyPermissionsModel;
// A list left out or null reads as empty; every element must be text.
const auto kFields =
    std::make_tuple(defaulted("permissions", &M::permissions), defaulted("billingPermissions", &M::billingPermissions),
                    required("role", &M::role), optional("platformMessage", &M::platformMessage));

}  // namespace

MyPermissionsModel MyPermissionsModel::fromJson(const QJsonObject& json) {
  return json::readRecord<MyPermissionsModel>("MyPermissionsModel", json, kFields);
}

QJsonObject MyPermissionsModel::toJson() const { return json::writeRecord(*this, kFields); }

}  // namespace velto
