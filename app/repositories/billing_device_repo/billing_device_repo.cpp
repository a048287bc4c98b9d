/*
 * Registers, lists, activates, refreshes and suspends billing devices on the billing endpoint, and
 * keeps device records as JSON text in storage by branch. The device secret is requested only in
 * the registration answer, so the later calls that save a record put the secret back from their
 * argument or from the stored record. Registration, activation and refresh still use the
 * repository after a request, so they take a guard beforehand and test it once the await returns.
 */
#include "repositories/billing_device_repo/billing_device_repo.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "repositories/graphql_answer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

namespace {

// Selection shared by four documents. It has no braces, so each document opens and closes its own,
// and it must be defined above them because they append it during initialisation. The secret is
// not among the fields: a record decoded from these answers has none until copyWithSecret() adds
// it.
const QString kDeviceFields = QStringLiteral(R"(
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
    createdAt)");

// Throws on text that cannot be decoded. getLocalDevice() lets that through, while
// getAllLocalDevices() catches it for each record.
BillingDeviceModel decodeDevice(const QString& text) {
  return BillingDeviceModel::fromJson(json::parseObject(text.toUtf8(), QStringLiteral("A stored billing device")));
}

// The pattern has no zone part, so the text is local wall time alone: half past two in the
// afternoon ends in 14:30:00.000.
QString localIsoNow() {
  return Clock::current().now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace

const QString BillingDeviceRepo::kRegisterDeviceDocument =
    QStringLiteral(R"(mutation RegisterDevice($input: RegisterDeviceInput!) {
  registerDevice(input: $input) {
    id
    deviceId
    secret
    name
    branchId
    isOfflineBillingEnabled
  }
})");

const QString BillingDeviceRepo::kDevicesDocument = QStringLiteral(R"(query Devices($branchId: Int!) {
  devices(branchId: $branchId) {)") + kDeviceFields +
                                                    QStringLiteral(R"(
  }
})");

const QString BillingDeviceRepo::kMarkDeviceReadyDocument =
    QStringLiteral(R"(mutation MarkDeviceReady($input: MarkDeviceReadyInput!) {
  markDeviceReady(input: $input) {)") +
    kDeviceFields + QStringLiteral(R"(
  }
})");

const QString BillingDeviceRepo::kGetDeviceDetailDocument =
    QStringLiteral(R"(query GetDeviceDetail($deviceId: String!, $branchId: Int!) {
  device(deviceId: $deviceId, branchId: $branchId) {)") +
    kDeviceFields + QStringLiteral(R"(
  }
})");

const QString BillingDeviceRepo::kSuspendDeviceDocument =
    QStringLiteral(R"(mutation SuspendDevice($deviceId: String!, $branchId: Int!) {
  suspendDevice(deviceId: $deviceId, branchId: $branchId) {)") +
    kDeviceFields + QStringLiteral(R"(
  }
})");

// Ends the calling coroutine with an exception before it can use a member of a closed repository.
// syncLocalDevice() tests its guard itself, because it returns a value instead of throwing.
void BillingDeviceRepo::ensureOpen(const AwaitGuard& guard) {
  if (!guard) {
    throw AppException(QStringLiteral("The device repository was closed"));
  }
}

QCoro::Task<BillingDeviceModel> BillingDeviceRepo::registerDevice(qint64 branchId, QString deviceName,
                                                                  bool isOfflineBillingEnabled) {
  QJsonObject input;
  input.insert(QStringLiteral("branchId"), static_cast<double>(branchId));
  input.insert(QStringLiteral("deviceName"), deviceName);
  input.insert(QStringLiteral("isOfflineBillingEnabled"), isOfflineBillingEnabled);
  QJsonObject variables;
  variables.insert(QStringLiteral("input"), input);
  // Taken before the first await and tested after each one that is followed by more use of the
  // repository, here the request and the device list.
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kRegisterDeviceDocument, variables, true);
  ensureOpen(guard);
  const QJsonObject response = answerObject(data, QStringLiteral("registerDevice"), kRegisterFailed);
  const QJsonValue deviceIdValue = response.value(QStringLiteral("deviceId"));
  const QJsonValue secretValue = response.value(QStringLiteral("secret"));
  const std::optional<QString> secret =
      secretValue.isString() ? std::optional<QString>(secretValue.toString()) : std::nullopt;

  // The registration answer has no type, prefix, status or sync fields, so the full record is
  // looked up in the branch's device list by its device id.
  if (deviceIdValue.isString()) {
    const QString deviceId = deviceIdValue.toString();
    const QList<BillingDeviceModel> listed = co_await getDevices(branchId);
    ensureOpen(guard);
    for (const BillingDeviceModel& device : listed) {
      if (device.deviceId == deviceId) {
        // The list does not carry the secret, so it is joined in from the registration answer
        // before the record is saved.
        BillingDeviceModel stored = device.copyWithSecret(secret);
        co_await saveLocalDevice(branchId, stored);
        co_return stored;
      }
    }
  }

  // Not listed (or no id returned): the record is built from the answer alone.
  QJsonObject fallback;
  // A field missing from the answer is an undefined value, and inserting one into a QJsonObject
  // leaves the key out, so fromJson() sees it as missing too.
  fallback.insert(QStringLiteral("id"), response.value(QStringLiteral("id")));
  fallback.insert(QStringLiteral("deviceId"), deviceIdValue);
  // The answer calls this field name, the record deviceName. A missing or null name becomes an
  // empty string, so the decoder always gets text here.
  fallback.insert(QStringLiteral("deviceName"), response.value(QStringLiteral("name")).isString()
                                                    ? response.value(QStringLiteral("name"))
                                                    : QJsonValue(QString()));
  // The answer says nothing about type, prefix, status or sync state, so fixed values fill them
  // until a later refresh brings the server's own.
  fallback.insert(QStringLiteral("deviceType"), QStringLiteral("UNKNOWN"));
  fallback.insert(QStringLiteral("devicePrefix"), QString());
  fallback.insert(QStringLiteral("branchId"), response.value(QStringLiteral("branchId")));
  fallback.insert(QStringLiteral("isOfflineBillingEnabled"),
                  response.value(QStringLiteral("isOfflineBillingEnabled")).toBool(false));
  fallback.insert(QStringLiteral("status"), QStringLiteral("PENDINGACK"));
  fallback.insert(QStringLiteral("lastSyncAt"), QJsonValue::Null);
  fallback.insert(QStringLiteral("lastSerialSynced"), 0);
  // Time of this terminal's clock, not the server's creation time.
  fallback.insert(QStringLiteral("createdAt"), localIsoNow());
  fallback.insert(QStringLiteral("secret"), secret ? QJsonValue(*secret) : QJsonValue::Null);
  BillingDeviceModel device = BillingDeviceModel::fromJson(fallback);
  co_await saveLocalDevice(branchId, device);
  co_return device;
}

QCoro::Task<QList<BillingDeviceModel>> BillingDeviceRepo::getDevices(qint64 branchId) {
  QJsonObject variables;
  variables.insert(QStringLiteral("branchId"), static_cast<double>(branchId));
  const std::optional<QJsonObject> data = co_await m_graphql.query(kDevicesDocument, variables, true);
  QList<BillingDeviceModel> devices;
  const QJsonValue list = answerField(data, QStringLiteral("devices"));
  // A missing or null list counts as no devices; registerDevice() then builds its record from the
  // answer alone.
  if (!list.isArray()) {
    co_return devices;
  }
  for (const QJsonValue& element : list.toArray()) {
    // One element that is not an object fails the whole list, unlike the stored records, where a
    // bad one is skipped.
    if (!element.isObject()) {
      throw json::JsonTypeError(QStringLiteral("type error at devices: not an object"));
    }
    devices.append(BillingDeviceModel::fromJson(element.toObject()));
  }
  co_return devices;
}

QCoro::Task<BillingDeviceModel> BillingDeviceRepo::markDeviceReady(qint64 branchId, QString deviceId, QString secret) {
  QJsonObject input;
  input.insert(QStringLiteral("deviceId"), deviceId);
  input.insert(QStringLiteral("secret"), secret);
  input.insert(QStringLiteral("branchId"), static_cast<double>(branchId));
  QJsonObject variables;
  variables.insert(QStringLiteral("input"), input);
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kMarkDeviceReadyDocument, variables, true);
  ensureOpen(guard);
  // The secret is taken off the record that goes back to the caller; only the stored copy below
  // may hold it.
  BillingDeviceModel returned =
      BillingDeviceModel::fromJson(answerObject(data, QStringLiteral("markDeviceReady"), kMarkReadyFailed))
          .copyWithSecret(std::nullopt);
  // The server accepted the secret for this device: it is the device's secret, and the terminal
  // needs it for every bill it issues, so the stored record keeps it (whether it was held already
  // or typed in by the user).
  const bool accepted = returned.deviceId == deviceId && !secret.isEmpty();
  // For device "D1" with secret "s", an answer naming "D1" stores "s". An answer naming "D2", or
  // an empty secret, stores the record without one.
  BillingDeviceModel stored = returned.copyWithSecret(accepted ? std::optional<QString>(secret) : std::nullopt);
  co_await saveLocalDevice(branchId, stored);
  co_return returned;
}

QCoro::Task<std::optional<BillingDeviceModel>> BillingDeviceRepo::syncLocalDevice(qint64 branchId) {
  const AwaitGuard guard = m_awaits.guard();
  // Read outside the try, so a stored record that cannot be decoded fails the call instead of
  // counting as a failed refresh.
  const std::optional<BillingDeviceModel> stored = co_await getLocalDevice(branchId);
  // The guard is tested here because m_graphql is used next, and the repository may have been
  // closed during the storage read.
  if (!stored || !guard) {
    co_return std::nullopt;
  }
  try {
    QJsonObject variables;
    variables.insert(QStringLiteral("deviceId"), stored->deviceId);
    variables.insert(QStringLiteral("branchId"), static_cast<double>(branchId));
    const std::optional<QJsonObject> data = co_await m_graphql.query(kGetDeviceDetailDocument, variables, true);
    // Closed while the request was pending: the record read earlier is a local copy, so it can be
    // returned without touching a member, and nothing is saved.
    if (!guard) {
      co_return stored;
    }
    const QJsonValue device = answerField(data, QStringLiteral("device"));
    // A server that does not return the device leaves the stored record in place; it is not
    // deleted.
    if (!device.isObject()) {
      co_return stored;
    }
    // The answer has no secret, so saving it without this copy would lose the one the terminal
    // holds.
    BillingDeviceModel refreshed = BillingDeviceModel::fromJson(device.toObject()).copyWithSecret(stored->secret);
    co_await saveLocalDevice(branchId, refreshed);
    co_return refreshed;
  } catch (const std::exception& error) {
    // Reached when the request, the decoding or the save throws; the caller then gets the record
    // as it was read at the start.
    qCInfo(lcAuth) << "Refreshing the billing device of branch" << branchId
                   << "failed; keeping the stored record:" << error.what();
  }
  co_return stored;
}

// Changes nothing in local storage: a stored record of this device keeps its old status until
// syncLocalDevice() runs for the branch. No guard is needed, as no member is used after the await.
QCoro::Task<BillingDeviceModel> BillingDeviceRepo::suspendDevice(QString deviceId, qint64 branchId) {
  const QJsonObject variables{
      {QStringLiteral("deviceId"), deviceId},
      {QStringLiteral("branchId"), static_cast<double>(branchId)},
  };
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kSuspendDeviceDocument, variables, true);
  co_return BillingDeviceModel::fromJson(answerObject(data, QStringLiteral("suspendDevice"), kSuspendFailed));
}

// Writes the whole record as compact JSON, the form decodeDevice() reads back. The device is
// passed by value so that it outlives the caller's copy while the save is pending.
QCoro::Task<> BillingDeviceRepo::saveLocalDevice(qint64 branchId, BillingDeviceModel device) {
  co_await m_storage.saveBillingDevice(
      branchId, QString::fromUtf8(QJsonDocument(device.toJson()).toJson(QJsonDocument::Compact)));
}

// No stored record gives none.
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
  // QMap iterates in key order, and the keys are text, so "10" comes before "2".
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    // The try sits inside the loop so that one unreadable record costs only itself; the others are
    // still returned.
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
