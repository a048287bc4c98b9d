/*
 * Maps branches, branch types, currencies, calling codes and the per-country settings between JSON
 * and structs. Each record has a field table that both its fromJson and toJson use, so the two
 * directions cannot drift apart. The settings record nests lists of the currency and calling code
 * records, whose own tables describe their elements.
 */
#include "models/branch_model/branch_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::defaulted;
using json::optional;
using json::required;

// All thirteen keys, absent values written as null.
const auto kBranchFields = std::make_tuple(
    required("id", &BranchModel::id), optional("name", &BranchModel::name), optional("userId", &BranchModel::userId),
    optional("branchTypeId", &BranchModel::branchTypeId), optional("countryId", &BranchModel::countryId),
    optional("address", &BranchModel::address), optional("description", &BranchModel::description),
    optional("phone", &BranchModel::phone), optional("latitude", &BranchModel::latitude),
    optional("longitude", &BranchModel::longitude), optional("logo", &BranchModel::logo),
    optional("createdAt", &BranchModel::createdAt), optional("updatedAt", &BranchModel::updatedAt));
// A short text form: the id, name and type are enough to tell branches apart, and the address,
// phone and coordinates stay out of it.
const auto kBranchTextFields = std::make_tuple(required("id", &BranchModel::id), optional("name", &BranchModel::name),
                                               optional("branchTypeId", &BranchModel::branchTypeId));

using T = BranchTypeModel;
// As in the tables below, only the id is required, so a branch type that arrives with nothing else
// is still read.
const auto kTypeFields =
    std::make_tuple(required("id", &T::id), optional("shortName", &T::shortName), optional("name", &T::name),
                    optional("shortDescription", &T::shortDescription), optional("description", &T::description),
                    optional("className", &T::className));

using C = CurrencyModel;
// The one-letter aliases here are local to this source file and just keep the member pointers
// short.
const auto kCurrencyFields = std::make_tuple(required("id", &C::id), optional("name", &C::name),
                                             optional("isoCode", &C::isoCode), optional("symbol", &C::symbol));

using K = CountryCodeModel;
// A calling code may be absent, so a reader of this record has to check it before use.
const auto kCountryCodeFields = std::make_tuple(required("id", &K::id), optional("callingCode", &K::callingCode));

// Lists left out or null read as empty.
const auto kSettingsFields = std::make_tuple(
    required("id", &BranchSettingsModel::id), optional("name", &BranchSettingsModel::name),
    optional("isoCode", &BranchSettingsModel::isoCode), defaulted("currencies", &BranchSettingsModel::currencies),
    defaulted("countryCallingCodes", &BranchSettingsModel::countryCallingCodes));

}  // namespace

// Fails when the id is missing; the other keys may be left out and then stay absent in the record.
BranchModel BranchModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BranchModel>("BranchModel", json, kBranchFields);
}
// This output is also what gets cached, so renaming a key in the table affects texts already
// stored: the old key would no longer be found, and its field would read as absent.
QJsonObject BranchModel::toJson() const { return json::writeRecord(*this, kBranchFields); }
// Uses the short table, so the text cannot be read back into a branch.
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

// An entry in either list that lacks its id does not meet that record's own table, although the
// list itself may be left out.
BranchSettingsModel BranchSettingsModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BranchSettingsModel>("BranchSettingsModel", json, kSettingsFields);
}
// Empty lists are written as lists, since these members have no absent state.
QJsonObject BranchSettingsModel::toJson() const { return json::writeRecord(*this, kSettingsFields); }

}  // namespace velto
