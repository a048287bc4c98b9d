/*
 * Reads, writes and describes a billing device through two field tables. Reading and writing share
 * the full table, so what toJson stores, fromJson can take back, secret included. The text goes
 * through a shorter table of its own.
 */
#include "models/billing_device_model/billing_device_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;

// `secret` and `lastSyncAt` may be absent; a record without any of the other keys is refused. A
// key added as required here would also refuse device records stored before it existed.
const auto kBillingDeviceFields = std::make_tuple(
    required("id", &BillingDeviceModel::id), required("deviceId", &BillingDeviceModel::deviceId),
    required("deviceName", &BillingDeviceModel::deviceName), required("deviceType", &BillingDeviceModel::deviceType),
    required("devicePrefix", &BillingDeviceModel::devicePrefix), required("branchId", &BillingDeviceModel::branchId),
    required("isOfflineBillingEnabled", &BillingDeviceModel::isOfflineBillingEnabled),
    required("status", &BillingDeviceModel::status), optional("lastSyncAt", &BillingDeviceModel::lastSyncAt),
    required("lastSerialSynced", &BillingDeviceModel::lastSerialSynced),
    required("createdAt", &BillingDeviceModel::createdAt), optional("secret", &BillingDeviceModel::secret));

// The diagnostics text: never the secret.
const auto kTextFields = std::make_tuple(
    required("id", &BillingDeviceModel::id), required("deviceId", &BillingDeviceModel::deviceId),
    required("deviceName", &BillingDeviceModel::deviceName), required("branchId", &BillingDeviceModel::branchId),
    required("status", &BillingDeviceModel::status));

}  // namespace

BillingDeviceModel BillingDeviceModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BillingDeviceModel>("BillingDeviceModel", json, kBillingDeviceFields);
}

QJsonObject BillingDeviceModel::toJson() const { return json::writeRecord(*this, kBillingDeviceFields); }

// Leaves this record as it is and hands back a full copy in which the secret alone differs;
// std::nullopt gives a copy without one.
BillingDeviceModel BillingDeviceModel::copyWithSecret(std::optional<QString> newSecret) const {
  BillingDeviceModel copy = *this;
  copy.secret = std::move(newSecret);
  return copy;
}

// Keep this on kTextFields: the full table would put the secret into the text.
QString BillingDeviceModel::toString() const { return json::recordText("BillingDeviceModel", *this, kTextFields); }

}  // namespace velto
