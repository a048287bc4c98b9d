#include "models/billing_device_model/billing_device_model.h"

#include "models/user_model/json_read.h"

namespace velto {

BillingDeviceModel BillingDeviceModel::fromJson(const QJsonObject& json) {
  BillingDeviceModel device;
  device.id = json::requireInt(json, QStringLiteral("id"));
  device.deviceId = json::requireString(json, QStringLiteral("deviceId"));
  device.deviceName = json::requireString(json, QStringLiteral("deviceName"));
  device.deviceType = json::requireString(json, QStringLiteral("deviceType"));
  device.devicePrefix = json::requireString(json, QStringLiteral("devicePrefix"));
  device.branchId = json::requireInt(json, QStringLiteral("branchId"));
  device.isOfflineBillingEnabled = json::requireBool(json, QStringLiteral("isOfflineBillingEnabled"));
  device.status = json::requireString(json, QStringLiteral("status"));
  device.lastSyncAt = json::optionalString(json, QStringLiteral("lastSyncAt"));
  device.lastSerialSynced = json::requireInt(json, QStringLiteral("lastSerialSynced"));
  device.createdAt = json::requireString(json, QStringLiteral("createdAt"));
  device.secret = json::optionalString(json, QStringLiteral("secret"));
  return device;
}

QJsonObject BillingDeviceModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), static_cast<double>(id)},
      {QStringLiteral("deviceId"), deviceId},
      {QStringLiteral("deviceName"), deviceName},
      {QStringLiteral("deviceType"), deviceType},
      {QStringLiteral("devicePrefix"), devicePrefix},
      {QStringLiteral("branchId"), static_cast<double>(branchId)},
      {QStringLiteral("isOfflineBillingEnabled"), isOfflineBillingEnabled},
      {QStringLiteral("status"), status},
      {QStringLiteral("lastSyncAt"), json::orNull(lastSyncAt)},
      {QStringLiteral("lastSerialSynced"), static_cast<double>(lastSerialSynced)},
      {QStringLiteral("createdAt"), createdAt},
      {QStringLiteral("secret"), json::orNull(secret)},
  };
}

BillingDeviceModel BillingDeviceModel::copyWithSecret(std::optional<QString> newSecret) const {
  BillingDeviceModel copy = *this;
  copy.secret = std::move(newSecret);
  return copy;
}

QString BillingDeviceModel::toString() const {
  return QStringLiteral("BillingDeviceModel(id: %1, deviceId: %2, deviceName: %3, branchId: %4, status: %5)")
      .arg(QString::number(id), deviceId, deviceName, QString::number(branchId), status);
}

}  // namespace velto
