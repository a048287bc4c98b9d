#pragma once

#include "core/services/storage_service.h"
#include "engine/messenger.h"
#include "support/fake_channel.h"
#include "support/fake_secure_store.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

// The secure-storage plugin as an in-memory map, with a StorageService over it and
// a preferences file in a temporary folder.
class StorageFixture {
  QTemporaryDir m_dir;
  engine::Messenger m_messenger;
  FakeSecureStore m_secure;
  std::unique_ptr<StorageService> m_storage;

 public:
  StorageFixture()
      : m_secure(&m_messenger),
        m_storage(std::make_unique<StorageService>(&m_messenger, m_dir.filePath(QStringLiteral("prefs.ini")))) {}

  StorageService& storage() { return *m_storage; }
  FakeChannel& channel() { return m_secure.channel(); }
  FakeSecureStore& secure() { return m_secure; }
  engine::Messenger* messenger() { return &m_messenger; }
  QString preferencesPath() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }
  // A second service over the same stores, as after a restart.
  std::unique_ptr<StorageService> reopen() { return std::make_unique<StorageService>(&m_messenger, preferencesPath()); }

  QMap<QString, QString>& entries = m_secure.entries;  // what the secure store holds
};

}  // namespace velto::test
