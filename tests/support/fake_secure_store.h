#pragma once

#include "support/fake_channel.h"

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

  QMap<QString, QString> entries;

 private:
  FakeChannel m_channel;
};

}  // namespace velto::test
