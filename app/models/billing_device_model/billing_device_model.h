#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velto {

// One billing device: this terminal as a registered tax-billing device of a branch. The secret is
// issued once at registration and kept only in the secure store.
struct BillingDeviceModel {
  qint64 id = 0;
  QString deviceId;
  QString deviceName;
  QString deviceType;
  QString devicePrefix;
  qint64 branchId = 0;
  bool isOfflineBillingEnabled = false;
  QString status;
  std::optional<QString> lastSyncAt;
  qint64 lastSerialSynced = 0;
  QString createdAt;
  std::optional<QString> secret;

  // All twelve keys are written, the secret included (this is the stored form); the text never
  // holds the secret.
  VELTO_RECORD(BillingDeviceModel);

  BillingDeviceModel copyWithSecret(std::optional<QString> newSecret) const;
};

}  // namespace velto
