#include "models/branch_model/branch_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::defaulted;
using json::optional;
using json::required;

using B = BranchModel;
// All thirteen keys, absent values written as null.
const auto kBranchFields = std::make_tuple(
    required("id", &B::id), optional("name", &B::name), optional("userId", &B::userId),
    optional("branchTypeId", &B::branchTypeId), optional("countryId", &B::countryId), optional("address", &B::address),
    optional("description", &B::description), optional("phone", &B::phone), optional("latitude", &B::latitude),
    optional("longitude", &B::longitude), optional("logo", &B::logo), optional("createdAt", &B::createdAt),
    optional("updatedAt", &B::updatedAt));
const auto kBranchTextFields =
    std::make_tuple(required("id", &B::id), optional("name", &B::name), optional("branchTypeId", &B::branchTypeId));

using T = BranchTypeModel;
const auto kTypeFields =
    std::make_tuple(required("id", &T::id), optional("shortName", &T::shortName), optional("name", &T::name),
                    optional("shortDescription", &T::shortDescription), optional("description", &T::description),
                    optional("className", &T::className));

using C = CurrencyModel;
const auto kCurrencyFields = std::make_tuple(required("id", &C::id), optional("name", &C::name),
                                             optional("isoCode", &C::isoCode), optional("symbol", &C::symbol));

using K = CountryCodeModel;
const auto kCountryCodeFields = std::make_tuple(required("id", &K::id), optional("callingCode", &K::callingCode));

using S = BranchSettingsModel;
// Lists left out or null read as empty.
const auto kSettingsFields =
    std::make_tuple(required("id", &S::id), optional("name", &S::name), optional("isoCode", &S::isoCode),
                    defaulted("currencies", &S::currencies), defaulted("countryCallingCodes", &S::countryCallingCodes));

}  // namespace

BranchModel BranchModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BranchModel>("BranchModel", json, kBranchFields);
}
QJsonObject BranchModel::toJson() const { return json::writeRecord(*this, kBranchFields); }
QString BranchModel::toString() const { return json::recordText("BranchModel", *this, kBranchTextFields); }

BranchTypeModel BranchTypeModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BranchTypeModel>("BranchTypeModel", json, kTypeFields);
}
QJsonObject BranchTypeModel::toJson() const { return json::writeRecord(*this, kTypeFields); }

CurrencyModel CurrencyModel::fromJson(const QJsonObject& json) {
  return json::readRecord<CurrencyModel>("CurrencyModel", json, kCurrencyFields);
}
QJsonObject CurrencyModel::toJson() const { return json::writeRecord(*this, kCurrencyFields); }

CountryCodeModel CountryCodeModel::fromJson(const QJsonObject& json) {
  return json::readRecord<CountryCodeModel>("CountryCodeModel", json, kCountryCodeFields);
}
QJsonObject CountryCodeModel::toJson() const { return json::writeRecord(*this, kCountryCodeFields); }

BranchSettingsModel BranchSettingsModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BranchSettingsModel>("BranchSettingsModel", json, kSettingsFields);
}
QJsonObject BranchSettingsModel::toJson() const { return json::writeRecord(*this, kSettingsFields); }

}  // namespace velto
