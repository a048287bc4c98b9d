#include "models/branch_billing_profile_model/branch_billing_profile_model.h"

#include "core/json/json_fields.h"

#include <cmath>

namespace velto {

namespace {

using json::optional;
using json::required;

using Br = BillingBranchModel;
const auto kBranchFields =
    std::make_tuple(required("id", &Br::id), required("externalBranchId", &Br::externalBranchId),
                    required("businessId", &Br::businessId), required("name", &Br::name),
                    optional("branchCode", &Br::branchCode), optional("irdBranchRegRef", &Br::irdBranchRegRef),
                    optional("attestedVatCopyDisplayed", &Br::attestedVatCopyDisplayed));

using P = BranchBillingProfileModel;
const auto kProfileFields =
    std::make_tuple(required("id", &P::id), required("branchId", &P::branchId), required("branch", &P::branch),
                    required("panNumber", &P::panNumber), optional("vatNumber", &P::vatNumber),
                    required("businessNameEn", &P::businessNameEn), optional("businessNameNp", &P::businessNameNp),
                    required("businessAddress", &P::businessAddress), optional("createdBy", &P::createdBy),
                    required("setupStatus", &P::setupStatus), required("billType", &P::billType),
                    required("isVatInclusive", &P::isVatInclusive), required("cbmsEnabled", &P::cbmsEnabled),
                    required("offlineSyncEnabled", &P::offlineSyncEnabled));

// The billing service may send ids as any number: its integer part is taken (a fraction is
// dropped). Numbers that are not finite or lie outside the 64-bit range stay as they are and are
// refused by the reader.
QJsonObject truncateIntegers(QJsonObject json, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isDouble()) {
      continue;
    }
    const double number = value.toDouble();
    if (std::isfinite(number) && std::trunc(number) != number && std::abs(number) < 9.0e15) {
      json.insert(QLatin1String(key), std::trunc(number));
    }
  }
  return json;
}

}  // namespace

BillingBranchModel BillingBranchModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BillingBranchModel>(
      "BillingBranchModel", truncateIntegers(json, {"id", "externalBranchId", "businessId"}), kBranchFields);
}
QJsonObject BillingBranchModel::toJson() const { return json::writeRecord(*this, kBranchFields); }
QString BillingBranchModel::toString() const { return json::recordText("BillingBranchModel", *this, kBranchFields); }

BranchBillingProfileModel BranchBillingProfileModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BranchBillingProfileModel>(
      "BranchBillingProfileModel", truncateIntegers(json, {"id", "branchId", "createdBy"}), kProfileFields);
}
QJsonObject BranchBillingProfileModel::toJson() const { return json::writeRecord(*this, kProfileFields); }
QString BranchBillingProfileModel::toString() const {
  return json::recordText("BranchBillingProfileModel", *this, kProfileFields);
}

size_t qHash(const BillingBranchModel& value, size_t seed) {
  return json::hashOf("BillingBranchModel", value.toJson(), seed);
}
size_t qHash(const BranchBillingProfileModel& value, size_t seed) {
  return json::hashOf("BranchBillingProfileModel", value.toJson(), seed);
}

}  // namespace velto
