#pragma once

#include "core/services/storage_preferences.h"
#include "core/services/string_preferences.h"
#include "core/utils/await_guard.h"
#include "engine/messenger.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace velto {

// The secure key-value store, reached only through the secure-storage plugin.
//
// Channel "velto/secure_storage":
//   "write"   {"key": text, "value": text}
//   "read"    {"key": text} -> text, or null when absent
//   "readAll" -> map of every entry (text to text)
//   "delete"  {"key": text}
// Failures arrive as engine::ChannelError.
class SecureStore {
 public:
  static inline const QString kChannel = QStringLiteral("velto/secure_storage");

  explicit SecureStore(engine::Messenger* messenger) : m_messenger(messenger) {}

  QCoro::Task<> write(QString key, QString value);
  QCoro::Task<std::optional<QString>> read(QString key);
  QCoro::Task<QMap<QString, QString>> readAll();
  QCoro::Task<> remove(QString key);

 private:
  QCoro::Task<QVariant> call(QString method, QVariant arguments);
  QPointer<engine::Messenger> m_messenger;
};

// The process-wide store of the small values that survive a restart: secure entries (tokens, POS
// flag and owner e-mail, billing devices, pending cart) and plain preferences (launch mark, user,
// current branch, dashboard marks). It caches only the access token (written and removed through
// it alone); every other call goes to the stores. As
// StringPreferences it gives other owners of preference keys (the saved printers) text entries of
// the preferences file.
class StorageService : public StringPreferences {
 public:
  // Secure entries.
  static inline const QString kAccessToken = QStringLiteral("accessToken");
  static inline const QString kRefreshToken = QStringLiteral("refreshToken");
  static inline const QString kIsPosModeActive = QStringLiteral("isPosModeActive");
  static inline const QString kPosAdminEmail = QStringLiteral("posAdminEmail");
  static inline const QString kPendingCartSnapshot = QStringLiteral("pendingCartSnapshot");
  static inline const QString kBillingDevicePrefix = QStringLiteral("billingDevice_");
  static inline const QString kDeviceRegisteredAt = QStringLiteral("deviceRegisteredAt");
  // The password-reset token while it is the stored access token: it is never a session.
  static inline const QString kPasswordResetToken = QStringLiteral("passwordResetToken");
  // Preferences.
  static inline const QString kHasLaunchedBefore = QStringLiteral("hasLaunchedBefore");
  static inline const QString kUserId = QStringLiteral("userId");
  static inline const QString kCachedUserJson = QStringLiteral("cachedUserJson");
  static inline const QString kSelectedBranchId = QStringLiteral("selectedBranchId");
  static inline const QString kCachedBranchJson = QStringLiteral("cachedBranchJson");
  static inline const QString kPromoShownTime = QStringLiteral("promoShownTime");
  static inline const QString kShowPaymentPending = QStringLiteral("showPaymentPending");

  // `preferencesPath` empty: the default preferences file (PreferencesFile::defaultPath()).
  explicit StorageService(engine::Messenger* messenger, const QString& preferencesPath = QString());
  ~StorageService() override = default;

  // The process-wide instance, created on first use over the messenger given to configure().
  static StorageService& instance();
  // Start-up calls this before the first use of instance().
  static void configure(engine::Messenger* messenger, const QString& preferencesPath = QString());
  // Tests put their own instance in place of the process-wide one; nullptr restores it.
  static void setInstance(StorageService* service);

  // The preferences store, shared with other owners of preference keys (saved printers, the
  // per-branch notification switches).
  PreferencesFile& preferences() { return *m_preferences; }
  SecureStore& secureStore() { return m_secure; }

  // StringPreferences: text entries of the preferences file.
  QCoro::Task<std::optional<QString>> getString(QString key) override;
  QCoro::Task<> setString(QString key, QString value) override;

  QCoro::Task<> saveTokens(std::optional<QString> accessToken, std::optional<QString> refreshToken);
  QCoro::Task<std::optional<QString>> getAccessToken();
  QCoro::Task<std::optional<QString>> getRefreshToken();
  QCoro::Task<> clearTokens();

  QCoro::Task<> markResetToken(QString token);
  QCoro::Task<std::optional<QString>> getResetTokenMark();
  QCoro::Task<> clearResetTokenMark();

  QCoro::Task<bool> isPosModeActive();
  QCoro::Task<> setPosModeActive(bool active);
  QCoro::Task<> savePosAdminEmail(QString email);
  QCoro::Task<std::optional<QString>> getPosAdminEmail();
  QCoro::Task<> clearPosAdminEmail();

  QCoro::Task<> saveCartSnapshot(QString json);
  QCoro::Task<std::optional<QString>> getCartSnapshot();
  QCoro::Task<> clearCartSnapshot();

  QCoro::Task<> saveBillingDevice(qint64 branchId, QString json);
  QCoro::Task<std::optional<QString>> getBillingDevice(qint64 branchId);
  // Key (with its "billingDevice_" prefix) to JSON text.
  QCoro::Task<QMap<QString, QString>> getAllBillingDevices();
  QCoro::Task<> clearAllBillingDevices();
  QCoro::Task<> saveDeviceRegisteredAt(QString isoTime);
  QCoro::Task<std::optional<QString>> getDeviceRegisteredAt();

  QCoro::Task<> clearIfFirstLaunch();

  QCoro::Task<> saveUserId(qint64 userId);
  QCoro::Task<std::optional<qint64>> getUserId();
  QCoro::Task<> saveCachedUser(QString json);
  QCoro::Task<std::optional<QString>> getCachedUser();
  QCoro::Task<> saveSelectedBranch(qint64 branchId);
  QCoro::Task<std::optional<qint64>> getSelectedBranch();
  QCoro::Task<> clearSelectedBranch();
  QCoro::Task<> saveCachedBranch(QString json);
  QCoro::Task<std::optional<QString>> getCachedBranch();
  QCoro::Task<> savePromoShownTime(QDateTime time);
  QCoro::Task<std::optional<QDateTime>> getPromoShownTime();
  QCoro::Task<> saveShowPaymentPending(bool show);
  QCoro::Task<std::optional<bool>> getShowPaymentPending();

 private:
  // Writes a secure entry; when the write fails, deletes the key and writes once more.
  QCoro::Task<> writeSecure(QString key, QString value);

  SecureStore m_secure;
  std::unique_ptr<PreferencesFile> m_preferences;
  // The access token as last read or written here. Every request sends it, and each read of the
  // secure store is a round trip to the system keychain, one call at a time (seconds each on a busy
  // machine, and a stalled keychain call held every request behind it). Unknown (empty) until the
  // first read or write, and again after a write or removal of it failed.
  std::optional<std::optional<QString>> m_accessToken;
  // Raised by every write and removal of the access token: a read that started before one of them
  // does not put what it read in place of the newer token.
  quint64 m_accessTokenVersion = 0;
  // A coroutine of the service that resumes after the service is gone (its owner ended while a call
  // was on its way) stops at its guard instead of touching the service.
  AwaitScope m_awaits;
};

}  // namespace velto
