/*
 * Stores the application's small persistent values in two places: secure entries through calls on
 * the messenger channel, and plain ones in the preferences file. StorageService maps named values
 * to keys and hands them to SecureStore, whose methods all go through call(), or to
 * PreferencesFile. Only the access token is cached, and a version counter keeps slow reads from
 * overwriting a newer token. Coroutines that use the service after an await take a guard first and
 * check it on resuming. configure() has to run before the first instance() call that creates the
 * shared service.
 */
#include "core/services/storage_service.h"

#include "core/logging/log_categories.h"
#include "core/utils/error_handler.h"

#include <stdexcept>

namespace velto {

namespace {
// Not owned: whoever set it keeps it alive until setInstance() replaces it.
StorageService* g_storageOverride = nullptr;
// Read once, when instance() builds the shared service. As a QPointer it turns null if the
// messenger is destroyed before that.
QPointer<engine::Messenger> g_messenger;
QString g_preferencesPath;

// Method names and arguments are built outside the coroutines.
const QString kWrite = QStringLiteral("write");
const QString kRead = QStringLiteral("read");
const QString kReadAll = QStringLiteral("readAll");
const QString kDelete = QStringLiteral("delete");

QVariantMap keyArgument(const QString& key) { return {{QStringLiteral("key"), key}}; }
QVariantMap writeArguments(const QString& key, const QString& value) {
  return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}
engine::ChannelError unavailable() {
  return engine::ChannelError(QStringLiteral("channel-error"), QStringLiteral("secure storage is not available"));
}
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
}  // namespace

// --- SecureStore -----------------------------------------------------------------------------

QCoro::Task<QVariant> SecureStore::call(QString method, QVariant arguments) {
  // The messenger may have been destroyed since construction, which leaves the pointer null. The
  // error thrown here is kept in the task and reaches the caller at its co_await.
  if (!m_messenger) {
    throw unavailable();
  }
  // The channel is a local of this coroutine, so it lives until the answer has arrived; returning
  // the invoke task directly would destroy it earlier.
  engine::MethodChannel channel(m_messenger, kChannel);
  QCoro::Task<QVariant> invoke = channel.invoke(std::move(method), std::move(arguments));
  co_return co_await std::move(invoke);
}

QCoro::Task<> SecureStore::write(QString key, QString value) {
  QCoro::Task<QVariant> task = call(kWrite, writeArguments(key, value));
  co_await std::move(task);
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key) {
  QCoro::Task<QVariant> task = call(kRead, keyArgument(key));
  const QVariant value = co_await std::move(task);
  // An absent entry becomes none here, so callers can tell it from a stored text.
  if (!value.isValid() || value.isNull()) {
    co_return std::nullopt;
  }
  co_return value.toString();
}

QCoro::Task<QMap<QString, QString>> SecureStore::readAll() {
  QCoro::Task<QVariant> task = call(kReadAll, QVariant());
  const QVariant value = co_await std::move(task);
  QMap<QString, QString> entries;
  // An answer that is not a map converts to an empty one, and the result is then empty as well.
  const QVariantMap map = value.toMap();
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    entries.insert(it.key(), it.value().toString());
  }
  co_return entries;
}

QCoro::Task<> SecureStore::remove(QString key) {
  QCoro::Task<QVariant> task = call(kDelete, keyArgument(key));
  co_await std::move(task);
}

namespace {
// Thrown into a coroutine of a storage service that was destroyed while it waited.
void ensureStorageOpen(const AwaitGuard& guard) {
  // Called after an await and before the next use of a member. The exception ends the coroutine,
  // so nothing after it runs on the destroyed service.
  if (!guard) {
    throw std::runtime_error("the storage service was closed");
  }
}
}  // namespace

// --- StorageService --------------------------------------------------------------------------

StorageService::StorageService(engine::Messenger* messenger, const QString& preferencesPath)
    : m_secure(messenger), m_preferences(std::make_unique<PreferencesFile>(preferencesPath)) {}

// The override is looked up on every call, so it can be set or lifted at any time. The shared
// service is built on the first call without an override, and the globals are read only then: a
// later configure() does not change it.
StorageService& StorageService::instance() {
  if (g_storageOverride) {
    return *g_storageOverride;
  }
  static StorageService service(g_messenger, g_preferencesPath);
  return service;
}

void StorageService::configure(engine::Messenger* messenger, const QString& preferencesPath) {
  g_messenger = messenger;
  g_preferencesPath = preferencesPath;
}

void StorageService::setInstance(StorageService* service) { g_storageOverride = service; }

// The first failure is only logged, with the key and never the value. A failure of the removal or
// of the second write goes to the caller, and if the removal fails there is no second write.
QCoro::Task<> StorageService::writeSecure(QString key, QString value) {
  const AwaitGuard guard = m_awaits.guard();
  // C++ does not allow co_await inside a catch handler, so the handler only notes the failure and
  // the retry runs after it.
  bool retry = false;
  try {
    co_await m_secure.write(key, value);
  } catch (const std::exception& error) {
    qCDebug(lcStorage).noquote() << "secure write failed, retrying once:" << key << ErrorHandler::forLog(error);
    retry = true;
  }
  if (retry) {
    ensureStorageOpen(guard);
    co_await m_secure.remove(key);
    ensureStorageOpen(guard);
    co_await m_secure.write(key, value);
  }
}

// An argument that is none leaves the stored token as it is. The access token goes first; if its
// write fails, the refresh token is not written, and if the refresh write fails, the new access
// token stays.
QCoro::Task<> StorageService::saveTokens(std::optional<QString> accessToken, std::optional<QString> refreshToken) {
  const AwaitGuard guard = m_awaits.guard();
  if (accessToken) {
    // Version and cache change before the write is awaited, so a getAccessToken() call made
    // meanwhile already gets the new token and an older read cannot replace it.
    ++m_accessTokenVersion;
    m_accessToken.emplace(*accessToken);
    try {
      co_await writeSecure(kAccessToken, *accessToken);
    } catch (...) {
      ensureStorageOpen(guard);
      // What the store holds now is not known: the next read asks it.
      ++m_accessTokenVersion;
      // Only the outer optional is emptied, which means "unknown". The second raise of the version
      // also shuts out reads that began while the failed write was running.
      m_accessToken.reset();
      throw;
    }
    ensureStorageOpen(guard);
  }
  if (refreshToken) {
    co_await writeSecure(kRefreshToken, *refreshToken);
  }
}

QCoro::Task<std::optional<QString>> StorageService::getAccessToken() {
  // The outer optional says whether the token is known, the inner one whether there is a token.
  // After clearTokens() the cache holds a known none, so none is returned without asking the
  // secure store.
  if (m_accessToken) {
    // A copy: the value a coroutine returns may be moved from.
    const std::optional<QString> known = *m_accessToken;
    co_return known;
  }
  const AwaitGuard guard = m_awaits.guard();
  const quint64 version = m_accessTokenVersion;
  std::optional<QString> token = co_await m_secure.read(kAccessToken);
  // The guard is tested first because the version is a member. For example, a read starts at
  // version 4 and saveTokens() raises it to 5: 4 is not 5, so the cache keeps the saved token,
  // while this caller still gets what its own read returned.
  if (guard && version == m_accessTokenVersion) {
    m_accessToken.emplace(token);
  }
  co_return token;
}

// Not a coroutine: it passes on the secure store's task. No code here resumes after an await, so
// no guard is taken.
QCoro::Task<std::optional<QString>> StorageService::getRefreshToken() { return m_secure.read(kRefreshToken); }

// The steps run in order and the first failure skips the rest. Like saveTokens(), it updates the
// cache before the first await.
QCoro::Task<> StorageService::clearTokens() {
  const AwaitGuard guard = m_awaits.guard();
  ++m_accessTokenVersion;
  // Stores a known "no token", unlike reset(), which would send the next read to the secure store.
  m_accessToken.emplace(std::nullopt);
  try {
    co_await m_secure.remove(kAccessToken);
  } catch (...) {
    ensureStorageOpen(guard);
    ++m_accessTokenVersion;
    m_accessToken.reset();
    throw;
  }
  ensureStorageOpen(guard);
  co_await m_secure.remove(kRefreshToken);
  ensureStorageOpen(guard);
  m_preferences->remove(kUserId);
  m_preferences->remove(kCachedUserJson);
  // In POS mode the selected and cached branch outlive the sign-out data. The flag itself is not
  // removed here.
  const bool posMode = co_await isPosModeActive();
  ensureStorageOpen(guard);
  if (!posMode) {
    m_preferences->remove(kSelectedBranchId);
    m_preferences->remove(kCachedBranchJson);
  }
}

QCoro::Task<bool> StorageService::isPosModeActive() {
  // An absent entry compares unequal to the text, so POS mode is off until it has been stored as
  // on.
  const auto value = co_await m_secure.read(kIsPosModeActive);
  co_return value == kTrue;
}

QCoro::Task<> StorageService::setPosModeActive(bool active) {
  return writeSecure(kIsPosModeActive, active ? kTrue : kFalse);
}

QCoro::Task<> StorageService::markResetToken(QString token) {
  return writeSecure(kPasswordResetToken, std::move(token));
}

QCoro::Task<std::optional<QString>> StorageService::getResetTokenMark() { return m_secure.read(kPasswordResetToken); }

QCoro::Task<> StorageService::clearResetTokenMark() { return m_secure.remove(kPasswordResetToken); }

QCoro::Task<> StorageService::savePosAdminEmail(QString email) { return writeSecure(kPosAdminEmail, std::move(email)); }

QCoro::Task<std::optional<QString>> StorageService::getPosAdminEmail() { return m_secure.read(kPosAdminEmail); }

QCoro::Task<> StorageService::clearPosAdminEmail() { return m_secure.remove(kPosAdminEmail); }

QCoro::Task<> StorageService::saveCartSnapshot(QString json) {
  return writeSecure(kPendingCartSnapshot, std::move(json));
}

QCoro::Task<std::optional<QString>> StorageService::getCartSnapshot() { return m_secure.read(kPendingCartSnapshot); }

QCoro::Task<> StorageService::clearCartSnapshot() { return m_secure.remove(kPendingCartSnapshot); }

QCoro::Task<> StorageService::saveBillingDevice(qint64 branchId, QString json) {
  // Branch 12 is kept under "billingDevice_12", which is how getAllBillingDevices() finds it by
  // prefix.
  return writeSecure(kBillingDevicePrefix + QString::number(branchId), std::move(json));
}

QCoro::Task<std::optional<QString>> StorageService::getBillingDevice(qint64 branchId) {
  return m_secure.read(kBillingDevicePrefix + QString::number(branchId));
}

QCoro::Task<QMap<QString, QString>> StorageService::getAllBillingDevices() {
  // The store offers no search by prefix, so every secure entry is read and the others are dropped
  // here.
  const QMap<QString, QString> all = co_await m_secure.readAll();
  QMap<QString, QString> devices;
  for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
    if (it.key().startsWith(kBillingDevicePrefix, Qt::CaseSensitive)) {
      devices.insert(it.key(), it.value());
    }
  }
  co_return devices;
}

// The keys are collected first and then removed one by one, with the guard checked before each
// call. A failure part way leaves the remaining devices and the registration time in place.
QCoro::Task<> StorageService::clearAllBillingDevices() {
  const AwaitGuard guard = m_awaits.guard();
  const QMap<QString, QString> devices = co_await getAllBillingDevices();
  for (auto it = devices.constBegin(); it != devices.constEnd(); ++it) {
    ensureStorageOpen(guard);
    co_await m_secure.remove(it.key());
  }
  ensureStorageOpen(guard);
  co_await m_secure.remove(kDeviceRegisteredAt);
}

QCoro::Task<> StorageService::saveDeviceRegisteredAt(QString isoTime) {
  return writeSecure(kDeviceRegisteredAt, std::move(isoTime));
}

QCoro::Task<std::optional<QString>> StorageService::getDeviceRegisteredAt() {
  return m_secure.read(kDeviceRegisteredAt);
}

QCoro::Task<> StorageService::clearIfFirstLaunch() {
  const std::optional<bool> launched = m_preferences->getBool(kHasLaunchedBefore);
  // Both an absent mark and a stored false count as a first launch.
  if (launched != true) {
    const AwaitGuard guard = m_awaits.guard();
    co_await clearTokens();
    ensureStorageOpen(guard);
    // Set last: if clearTokens() throws, the mark stays unset and the next call clears again.
    m_preferences->setBool(kHasLaunchedBefore, true);
  }
}

// The write itself does not wait. co_return makes this a coroutine, so a failed flush is raised
// where the task is awaited, as with the secure entries.
QCoro::Task<> StorageService::saveUserId(qint64 userId) {
  m_preferences->setInt(kUserId, userId);
  co_return;
}

QCoro::Task<std::optional<qint64>> StorageService::getUserId() { co_return m_preferences->getInt(kUserId); }

QCoro::Task<std::optional<QString>> StorageService::getString(QString key) { co_return m_preferences->getString(key); }

QCoro::Task<> StorageService::setString(QString key, QString value) {
  m_preferences->setString(key, value);
  co_return;
}

QCoro::Task<> StorageService::saveCachedUser(QString json) {
  m_preferences->setString(kCachedUserJson, json);
  co_return;
}

QCoro::Task<std::optional<QString>> StorageService::getCachedUser() {
  co_return m_preferences->getString(kCachedUserJson);
}

QCoro::Task<> StorageService::saveSelectedBranch(qint64 branchId) {
  m_preferences->setInt(kSelectedBranchId, branchId);
  co_return;
}

QCoro::Task<std::optional<qint64>> StorageService::getSelectedBranch() {
  co_return m_preferences->getInt(kSelectedBranchId);
}

QCoro::Task<> StorageService::clearSelectedBranch() {
  m_preferences->remove(kSelectedBranchId);
  co_return;
}

QCoro::Task<> StorageService::saveCachedBranch(QString json) {
  m_preferences->setString(kCachedBranchJson, json);
  co_return;
}

QCoro::Task<std::optional<QString>> StorageService::getCachedBranch() {
  co_return m_preferences->getString(kCachedBranchJson);
}

QCoro::Task<> StorageService::savePromoShownTime(QDateTime time) {
  // getPromoShownTime() parses with this same format; change both together, or stored times no
  // longer read back.
  m_preferences->setString(kPromoShownTime, time.toString(Qt::ISODateWithMs));
  co_return;
}

QCoro::Task<std::optional<QDateTime>> StorageService::getPromoShownTime() {
  const auto text = m_preferences->getString(kPromoShownTime);
  if (!text) {
    co_return std::nullopt;
  }
  const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
  // Text that does not parse as a time is treated like an absent entry.
  if (!time.isValid()) {
    co_return std::nullopt;
  }
  co_return time;
}

QCoro::Task<> StorageService::saveShowPaymentPending(bool show) {
  m_preferences->setBool(kShowPaymentPending, show);
  co_return;
}

QCoro::Task<std::optional<bool>> StorageService::getShowPaymentPending() {
  // None means never stored or not a boolean, so the caller can choose its own default.
  co_return m_preferences->getBool(kShowPaymentPending);
}

}  // namespace velto
