/*
 * Binds a user's JSON keys to the UserModel members. The id, both names and the email are
 * required, while the phone number and image URL may be missing.
 */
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

VELTO_RECORD_FIELDS(UserModel, kUserFields)

}  // namespace velto
