#pragma once

#include "models/billing_device_model/billing_device_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

class GraphQLService;
class StorageService;

// This terminal's billing devices: suspension on the billing endpoint and the per-branch records
// kept in the secure store ("billingDevice_<branch id>").
class BillingDeviceRepo {
 public:
  static inline const QString kSuspendFailed = QStringLiteral("Failed to suspend device");
  static const QString kSuspendDeviceDocument;

  BillingDeviceRepo(GraphQLService& graphql, StorageService& storage) : m_graphql(graphql), m_storage(storage) {}
  virtual ~BillingDeviceRepo() = default;

  // The device as the server returns it after the suspension. The stored record is not changed.
  virtual QCoro::Task<BillingDeviceModel> suspendDevice(QString deviceId, qint64 branchId);

  virtual QCoro::Task<> saveLocalDevice(qint64 branchId, BillingDeviceModel device);
  // The stored record of the branch, or none. An unreadable stored record fails.
  virtual QCoro::Task<std::optional<BillingDeviceModel>> getLocalDevice(qint64 branchId);
  // Every stored record in the store's order; unreadable entries are skipped.
  virtual QCoro::Task<QList<BillingDeviceModel>> getAllLocalDevices();
  // Deletes every stored record and the stored registration time.
  virtual QCoro::Task<> clearAllLocalDevices();

 private:
  GraphQLService& m_graphql;
  StorageService& m_storage;
};

}  // namespace velto
