/*
 * Converts a branch's billing profile, and the branch nested in it, between JSON and structs.
 * Reading takes one step more than writing: truncateIntegers first cuts fractions off the listed
 * id keys, then the reader checks the object against the field table. Writing and the text use the
 * same tables directly.
 */
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"

#include "core/json/json_fields.h"

#include <cmath>

namespace velto {

namespace {

using json::optional;
using json::required;

// The three ids here are also listed by name in fromJson; another integer field would need adding
// in both places to accept fractions.
const auto kBillingBranchFields = std::make_tuple(
    required("id", &BillingBranchModel::id), required("externalBranchId", &BillingBranchModel::externalBranchId),
    required("businessId", &BillingBranchModel::businessId), required("name", &BillingBranchModel::name),
    optional("branchCode", &BillingBranchModel::branchCode),
    optional("irdBranchRegRef", &BillingBranchModel::irdBranchRegRef),
    optional("attestedVatCopyDisplayed", &BillingBranchModel::attestedVatCopyDisplayed));

const auto kBillingProfileFields = std::make_tuple(
    required("id", &BranchBillingProfileModel::id), required("branchId", &BranchBillingProfileModel::branchId),
    required("branch", &BranchBillingProfileModel::branch),
    required("panNumber", &BranchBillingProfileModel::panNumber),
    optional("vatNumber", &BranchBillingProfileModel::vatNumber),
    required("businessNameEn", &BranchBillingProfileModel::businessNameEn),
    optional("businessNameNp", &BranchBillingProfileModel::businessNameNp),
    required("businessAddress", &BranchBillingProfileModel::businessAddress),
    optional("createdBy", &BranchBillingProfileModel::createdBy),
    required("setupStatus", &BranchBillingProfileModel::setupStatus),
    required("billType", &BranchBillingProfileModel::billType),
    required("isVatInclusive", &BranchBillingProfileModel::isVatInclusive),
    required("cbmsEnabled", &BranchBillingProfileModel::cbmsEnabled),
    required("offlineSyncEnabled", &BranchBillingProfileModel::offlineSyncEnabled));

// The billing service may send ids as any number: its integer part is taken (a fraction is
// dropped). Numbers that are not finite or lie outside the 64-bit range stay as they are and are
// refused by the reader.
QJsonObject truncateIntegers(QJsonObject json, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QJsonValue value = json.value(QLatin1String(key));
    // Skips a key that is missing, null or text. Leaving it untouched lets the reader judge it as
    // it came, and no key is created here.
    if (!value.isDouble()) {
      continue;
    }
    const double number = value.toDouble();
    // Only a number with a fraction is replaced: 12.7 becomes 12 and -3.7 becomes -3, as trunc
    // cuts toward zero. A double of 2^52 (about 4.5e15) or more has no fraction left, so the bound
    // holds back no value that would need cutting.
    if (std::isfinite(number) && std::trunc(number) != number && std::abs(number) < 9.0e15) {
      json.insert(QLatin1String(key), std::trunc(number));
    }
  }
  // The object was taken by value, so the caller's JSON keeps its original numbers.
  return json;
}

}  // namespace

// The cut has to come before readRecord, which refuses a number with a fraction for an integer
// field.
BillingBranchModel BillingBranchModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BillingBranchModel>(
      "BillingBranchModel", truncateIntegers(json, {"id", "externalBranchId", "businessId"}), kBillingBranchFields);
}
QJsonObject BillingBranchModel::toJson() const { return json::writeRecord(*this, kBillingBranchFields); }
QString BillingBranchModel::toString() const {
  return json::recordText("BillingBranchModel", *this, kBillingBranchFields);
}

// Only the profile's own level is cut here; the ids inside `branch` are handled by
// BillingBranchModel::fromJson.
BranchBillingProfileModel BranchBillingProfileModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BranchBillingProfileModel>(
      "BranchBillingProfileModel", truncateIntegers(json, {"id", "branchId", "createdBy"}), kBillingProfileFields);
}
QJsonObject BranchBillingProfileModel::toJson() const { return json::writeRecord(*this, kBillingProfileFields); }
QString BranchBillingProfileModel::toString() const {
  return json::recordText("BranchBillingProfileModel", *this, kBillingProfileFields);
}

}  // namespace velto
