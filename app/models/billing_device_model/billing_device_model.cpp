#include "models/billing_device_model/billing_device_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;

using D = BillingDeviceModel;
const auto kFields =
    std::make_tuple(required("id", &D::id), required("deviceId", &D::deviceId), required("deviceName", &D::deviceName),
                    required("deviceType", &D::deviceType), required("devicePrefix", &D::devicePrefix),
                    required("branchId", &D::branchId),
                    required("isOfflineBillingEnabled", &D::isOfflineBillingEnabled), required("status", &D::status),
                    optional("lastSyncAt", &D::lastSyncAt), required("lastSerialSynced", &D::lastSerialSynced),
                    required("createdAt", &D::createdAt), optional("secret", &D::secret));

// The diagnostics text: never the secret.
const auto kTextFields =
    std::make_tuple(required("id", &D::id), required("deviceId", &D::deviceId), required("deviceName", &D::deviceName),
                    required("branchId", &D::branchId), required("status", &D::status));

}  // namespace

BillingDeviceModel BillingDeviceModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BillingDeviceModel>("BillingDeviceModel", json, kFields);
}

QJsonObject BillingDeviceModel::toJson() const { return json::writeRecord(*this, kFields); }

BillingDeviceModel BillingDeviceModel::copyWithSecret(std::optional<QString> newSecret) const {
  BillingDeviceModel copy = *this;
  copy.secret = std::move(newSecret);
  return copy;
}

QString BillingDeviceModel::toString() const { return json::recordText("BillingDeviceModel", *this, kTextFields); }

}  // namespace velto
