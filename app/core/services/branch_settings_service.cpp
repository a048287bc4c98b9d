/*
 * Keeps a notification switch for each pair of user and branch, in a preferences file with a
 * memory cache in front. Both the getter and the setter first call store(), which picks the file
 * and empties the cache when that file has changed; only then may m_known be consulted.
 */
#include "core/services/branch_settings_service.h"

#include "core/services/storage_preferences.h"
#include "core/services/storage_service.h"

namespace velto {

namespace {
BranchSettingsService* g_branchSettingsOverride = nullptr;
}  // namespace

// m_followsStorage stays false here, so store() returns this file every time and the file must
// outlive the service.
BranchSettingsService::BranchSettingsService(PreferencesFile& preferences) : m_preferences(&preferences) {}

BranchSettingsService& BranchSettingsService::instance() {
  if (g_branchSettingsOverride) {
    return *g_branchSettingsOverride;
  }
  static BranchSettingsService* service = [] {
    auto* created = new BranchSettingsService();
    created->m_followsStorage = true;
    return created;
  }();
  return *service;
}

void BranchSettingsService::setInstance(BranchSettingsService* service) { g_branchSettingsOverride = service; }

// User 7 and branch 12 give "notifications_enabled_7_12". Changing the form would orphan the
// values already stored.
QString BranchSettingsService::notificationsKey(qint64 userId, qint64 branchId) {
  return QStringLiteral("notifications_enabled_%1_%2").arg(userId).arg(branchId);
}

PreferencesFile& BranchSettingsService::store() {
  if (m_followsStorage) {
    PreferencesFile* current = &StorageService::instance().preferences();
    // The path is compared too, since a new file object may sit at the address of the former one.
    if (current != m_preferences || current->path() != m_storePath) {
      // Another store (a test's): what was read from the former one does not hold for it.
      m_preferences = current;
      m_storePath = current->path();
      m_known.clear();
    }
  }
  return *m_preferences;
}

QCoro::Task<bool> BranchSettingsService::getNotificationsEnabled(qint64 userId, qint64 branchId) {
  PreferencesFile& preferences = store();
  const QString key = notificationsKey(userId, branchId);
  if (const auto known = m_known.constFind(key); known != m_known.constEnd()) {
    co_return *known;
  }
  // Absent, empty or not a boolean: on.
  const bool enabled = preferences.getBool(key).value_or(true);
  // The default is remembered as well, so an absent key is looked up in the file only once.
  m_known.insert(key, enabled);
  co_return enabled;
}

QCoro::Task<> BranchSettingsService::setNotificationsEnabled(qint64 userId, qint64 branchId, bool enabled) {
  PreferencesFile& preferences = store();
  const QString key = notificationsKey(userId, branchId);
  // Read before the write, because after a failed write the file can no longer be asked for the
  // former value.
  const bool former = m_known.contains(key) ? m_known.value(key) : preferences.getBool(key).value_or(true);
  try {
    preferences.setBool(key, enabled);
  } catch (...) {
    // The store may keep the unwritten value in memory: the former one stays in force.
    m_known.insert(key, former);
    throw;
  }
  m_known.insert(key, enabled);
  co_return;
}

}  // namespace velto
