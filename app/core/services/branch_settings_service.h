#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QString>

namespace velto {

class PreferencesFile;

// The per-user, per-branch notification switch, kept in the plain preferences store under
// "notifications_enabled_<userId>_<branchId>". An absent key means on. Values read once are kept in
// memory for the life of the process; a write goes to the store first and is remembered only once
// it was stored, so a failed write leaves the old value in force and reaches the caller.
class BranchSettingsService {
 public:
  // Over the given store (tests); the process-wide instance follows StorageService's store.
  explicit BranchSettingsService(PreferencesFile& preferences);
  virtual ~BranchSettingsService() = default;
  BranchSettingsService(const BranchSettingsService&) = delete;
  BranchSettingsService& operator=(const BranchSettingsService&) = delete;

  // The process-wide instance, created on first use over StorageService::instance()'s preferences.
  static BranchSettingsService& instance();
  // Tests put their own instance in place of the process-wide one; nullptr restores it.
  static void setInstance(BranchSettingsService* service);

  static QString notificationsKey(qint64 userId, qint64 branchId);

  virtual QCoro::Task<bool> getNotificationsEnabled(qint64 userId, qint64 branchId);
  // Throws when the store cannot be written.
  virtual QCoro::Task<> setNotificationsEnabled(qint64 userId, qint64 branchId, bool enabled);

 private:
  BranchSettingsService() = default;
  PreferencesFile& store();

  PreferencesFile* m_preferences = nullptr;
  // Follows StorageService::instance(): the store changes when tests replace the storage service.
  bool m_followsStorage = false;
  QString m_storePath;
  QHash<QString, bool> m_known;
};

}  // namespace velto
