#include "models/user_model/user_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;

const auto kUserFields =
    std::make_tuple(required("id", &UserModel::id), required("firstName", &UserModel::firstName),
                    required("lastName", &UserModel::lastName), required("email", &UserModel::email),
                    optional("phoneNumber", &UserModel::phoneNumber), optional("imageUrl", &UserModel::imageUrl));

}  // namespace

UserModel UserModel::fromJson(const QJsonObject& json) {
  return json::readRecord<UserModel>("UserModel", json, kUserFields);
}
QJsonObject UserModel::toJson() const { return json::writeRecord(*this, kUserFields); }
QString UserModel::toString() const { return json::recordText("UserModel", *this, kUserFields); }

}  // namespace velto
