#pragma once

#include "support/fake_channel.h"

#include <QHash>
#include <QMap>
#include <QString>

namespace velto::test {

// The secure-storage plugin as an in-memory map: answers "write", "read", "readAll" and "delete" on
// the secure store's channel of `messenger`. `entries` is what the store holds; `channel()` counts
// calls and makes the next ones fail.
class FakeSecureStore {
 public:
  explicit FakeSecureStore(engine::Messenger* messenger);

  FakeChannel& channel() { return m_channel; }
  // Refuses the next `count` writes of `key` (other keys are written), as a store that cannot take
  // that entry does.
  void refuseWrites(const QString& key, int count) { m_refusedWrites.insert(key, count); }

  QMap<QString, QString> entries;

 private:
  FakeChannel m_channel;
  QHash<QString, int> m_refusedWrites;
};

}  // namespace velto::test
