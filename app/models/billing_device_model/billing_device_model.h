#pragma once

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

  bool operator==(const BillingDeviceModel&) const = default;

  // Fails with json::JsonTypeError when a required field is missing, null or of another kind.
  static BillingDeviceModel fromJson(const QJsonObject& json);
  // All twelve keys, absent values as null (the secret included: this is the stored form).
  QJsonObject toJson() const;
  BillingDeviceModel copyWithSecret(std::optional<QString> newSecret) const;
  // Diagnostics text; the secret is never part of it.
  QString toString() const;
};

}  // namespace velto
