#include "repositories/billing_device_repo/billing_device_repo.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "core/utils/app_exception.h"

#include <QJsonDocument>

namespace velto {

const QString BillingDeviceRepo::kSuspendDeviceDocument =
    QStringLiteral(R"(mutation SuspendDevice($deviceId: String!, $branchId: Int!) {
  suspendDevice(deviceId: $deviceId, branchId: $branchId) {
    id
    deviceId
    deviceName
    deviceType
    devicePrefix
    branchId
    isOfflineBillingEnabled
    status
    lastSyncAt
    lastSerialSynced
    createdAt
  }
})");

namespace {
BillingDeviceModel decodeDevice(const QString& text) {
  return BillingDeviceModel::fromJson(json::parseObject(text.toUtf8(), QStringLiteral("A stored billing device")));
}
}  // namespace

QCoro::Task<BillingDeviceModel> BillingDeviceRepo::suspendDevice(QString deviceId, qint64 branchId) {
  const QJsonObject variables{
      {QStringLiteral("deviceId"), deviceId},
      {QStringLiteral("branchId"), static_cast<double>(branchId)},
  };
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kSuspendDeviceDocument, variables, true);
  const QJsonValue device = data ? data->value(QStringLiteral("suspendDevice")) : QJsonValue();
  if (!device.isObject()) {
    throw AppException(kSuspendFailed);
  }
  co_return BillingDeviceModel::fromJson(device.toObject());
}

QCoro::Task<> BillingDeviceRepo::saveLocalDevice(qint64 branchId, BillingDeviceModel device) {
  co_await m_storage.saveBillingDevice(
      branchId, QString::fromUtf8(QJsonDocument(device.toJson()).toJson(QJsonDocument::Compact)));
}

QCoro::Task<std::optional<BillingDeviceModel>> BillingDeviceRepo::getLocalDevice(qint64 branchId) {
  const std::optional<QString> stored = co_await m_storage.getBillingDevice(branchId);
  if (!stored) {
    co_return std::nullopt;
  }
  co_return decodeDevice(*stored);
}

QCoro::Task<QList<BillingDeviceModel>> BillingDeviceRepo::getAllLocalDevices() {
  const QMap<QString, QString> stored = co_await m_storage.getAllBillingDevices();
  QList<BillingDeviceModel> devices;
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    try {
      devices.append(decodeDevice(it.value()));
    } catch (const std::exception&) {
      qCWarning(lcAuth) << "Skipping an unreadable stored billing device under" << it.key();
    }
  }
  co_return devices;
}

QCoro::Task<> BillingDeviceRepo::clearAllLocalDevices() { co_await m_storage.clearAllBillingDevices(); }

}  // namespace velto
