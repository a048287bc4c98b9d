#include "models/my_permissions_model/my_permissions_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::defaulted;
using json::optional;
using json::required;

// A list left out or null reads as empty; every element must be text.
const auto kMyPermissionsFields = std::make_tuple(
    defaulted("permissions", &MyPermissionsModel::permissions),
    defaulted("billingPermissions", &MyPermissionsModel::billingPermissions),
    required("role", &MyPermissionsModel::role), optional("platformMessage", &MyPermissionsModel::platformMessage));

}  // namespace

MyPermissionsModel MyPermissionsModel::fromJson(const QJsonObject& json) {
  return json::readRecord<MyPermissionsModel>("MyPermissionsModel", json, kMyPermissionsFields);
}

QJsonObject MyPermissionsModel::toJson() const { return json::writeRecord(*this, kMyPermissionsFields); }

}  // namespace velto
