/*
 * Registers handlers that work directly on the entries map, so a test can fill or inspect it
 * without going through the channel.
 */
#include "support/fake_secure_store.h"

#include "core/services/storage_service.h"

namespace velto::test {

FakeSecureStore::FakeSecureStore(engine::Messenger* messenger) : m_channel(messenger, SecureStore::kChannel) {
  m_channel.on(QStringLiteral("write"), [this](const QVariant& arguments) {
    const QVariantMap map = arguments.toMap();
    const QString key = map.value(QStringLiteral("key")).toString();
    // A refused write throws before the insert, so the key keeps its old value. The channel has
    // already recorded the call, and keys without a planned refusal read as 0.
    if (m_refusedWrites.value(key) > 0) {
      --m_refusedWrites[key];
      throw engine::ChannelError(QStringLiteral("error"), QStringLiteral("write failed"));
    }
    entries.insert(key, map.value(QStringLiteral("value")).toString());
    return QVariant();
  });
  m_channel.on(QStringLiteral("read"), [this](const QVariant& arguments) {
    const QString key = arguments.toMap().value(QStringLiteral("key")).toString();
    // A missing key gives an invalid QVariant, which differs from a key stored with an empty
    // string.
    return entries.contains(key) ? QVariant(entries.value(key)) : QVariant();
  });
  m_channel.on(QStringLiteral("readAll"), [this](const QVariant&) {
    QVariantMap all;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
      all.insert(it.key(), it.value());
    }
    return QVariant(all);
  });
  m_channel.on(QStringLiteral("delete"), [this](const QVariant& arguments) {
    entries.remove(arguments.toMap().value(QStringLiteral("key")).toString());
    return QVariant();
  });
}

}  // namespace velto::test
