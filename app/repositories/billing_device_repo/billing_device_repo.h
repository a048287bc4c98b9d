#pragma once

#include "core/utils/await_guard.h"
#include "models/billing_device_model/billing_device_model.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velto {

class GraphQLService;
class StorageService;

// This terminal's billing devices on the billing endpoint (registration, activation, refresh,
// suspension) and the per-branch records kept in the secure store ("billingDevice_<branch id>").
// The device secret issued at registration lives only in the stored record.
class BillingDeviceRepo {
 public:
  static inline const QString kRegisterFailed = QStringLiteral("Failed to register device");
  static inline const QString kMarkReadyFailed = QStringLiteral("Failed to mark device ready");
  static inline const QString kSuspendFailed = QStringLiteral("Failed to suspend device");
  static const QString kRegisterDeviceDocument;
  static const QString kDevicesDocument;
  static const QString kMarkDeviceReadyDocument;
  static const QString kGetDeviceDetailDocument;
  static const QString kSuspendDeviceDocument;

  BillingDeviceRepo(GraphQLService& graphql, StorageService& storage) : m_graphql(graphql), m_storage(storage) {}
  virtual ~BillingDeviceRepo() = default;

  // Registers this terminal for the branch and stores the record with the issued secret.
  virtual QCoro::Task<BillingDeviceModel> registerDevice(qint64 branchId, QString deviceName,
                                                         bool isOfflineBillingEnabled);
  // The branch's devices as the server lists them (never with a secret).
  virtual QCoro::Task<QList<BillingDeviceModel>> getDevices(qint64 branchId);
  // Activates the device at the server and stores the returned device. The stored record keeps a
  // secret only when the secret sent is the one it already held or the one that was just accepted
  // for it; the returned value never carries one.
  virtual QCoro::Task<BillingDeviceModel> markDeviceReady(qint64 branchId, QString deviceId, QString secret);
  // The stored record refreshed from the server (keeping its secret); the stored record unchanged
  // when the server cannot tell; none when nothing is stored.
  virtual QCoro::Task<std::optional<BillingDeviceModel>> syncLocalDevice(qint64 branchId);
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
  // Work that resumes after the repository is gone stops there: it throws instead of touching it.
  static void ensureOpen(const AwaitGuard& guard);

  GraphQLService& m_graphql;
  StorageService& m_storage;
  AwaitScope m_awaits;
};

}  // namespace velto
