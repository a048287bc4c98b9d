#pragma once

#include "core/services/storage_service.h"
#include "engine/messenger.h"
#include "support/fake_channel.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

// The secure-storage plugin as an in-memory map on a FakeChannel, with a StorageService over it and
// a preferences file in a temporary folder.
class StorageFixture {
 public:
  StorageFixture()
      : m_channel(&m_messenger, SecureStore::kChannel),
        m_storage(std::make_unique<StorageService>(&m_messenger, m_dir.filePath(QStringLiteral("prefs.ini")))) {
    m_channel.on(QStringLiteral("write"), [this](const QVariant& args) {
      const QVariantMap map = args.toMap();
      entries.insert(map.value(QStringLiteral("key")).toString(), map.value(QStringLiteral("value")).toString());
      return QVariant();
    });
    m_channel.on(QStringLiteral("read"), [this](const QVariant& args) {
      const QString key = args.toMap().value(QStringLiteral("key")).toString();
      return entries.contains(key) ? QVariant(entries.value(key)) : QVariant();
    });
    m_channel.on(QStringLiteral("readAll"), [this](const QVariant&) {
      QVariantMap all;
      for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        all.insert(it.key(), it.value());
      }
      return QVariant(all);
    });
    m_channel.on(QStringLiteral("delete"), [this](const QVariant& args) {
      entries.remove(args.toMap().value(QStringLiteral("key")).toString());
      return QVariant();
    });
  }

  StorageService& storage() { return *m_storage; }
  FakeChannel& channel() { return m_channel; }
  engine::Messenger* messenger() { return &m_messenger; }
  QString preferencesPath() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }
  // A second service over the same stores, as after a restart.
  std::unique_ptr<StorageService> reopen() {
    return std::make_unique<StorageService>(&m_messenger, preferencesPath());
  }

  QMap<QString, QString> entries;

 private:
  QTemporaryDir m_dir;
  engine::Messenger m_messenger;
  FakeChannel m_channel;
  std::unique_ptr<StorageService> m_storage;
};

}  // namespace velto::test
