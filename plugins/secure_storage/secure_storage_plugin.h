#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace velto::plugins {

// Secure key-value storage on the operating system's credential store (Secret Service on Linux,
// Credential Manager on Windows, Keychain on macOS) under the service name "velto". Values never
// leave the store in the clear: there is no plain-file fallback, and no value is ever logged.
//
// The stores cannot list their entries, so the plugin keeps an index of the key NAMES it wrote, as
// a JSON list in the store itself under the reserved key "velto.keyIndex". A key joins the index
// before its value is written and leaves it after its value is deleted, so no value is ever
// written that the index does not name.
//
// Channel "velto/secure_storage" (keys: non-empty texts other than the reserved one):
//   read        {key}          -> text, or null when there is no entry
//   write       {key, value}   -> null
//   delete      {key}          -> null (deleting an absent key is no failure)
//   containsKey {key}          -> bool
//   readAll                    -> map of every indexed key to its text
//   deleteAll                  -> null (every indexed entry and the index)
// Errors: "bad-arguments", "reserved-key", "no-keychain" (no credential store can be reached: the
// value was NOT stored anywhere), "access-denied", "keychain-error".
// Operations run one at a time in the order they arrive.
class SecureStoragePlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "SecureStoragePlugin";
  static constexpr const char* kChannel = "velto/secure_storage";
  static constexpr const char* kServiceName = "velto";
  static constexpr const char* kIndexKey = "velto.keyIndex";

  explicit SecureStoragePlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

 Q_SIGNALS:
  void released();

 private:
  QCoro::Task<QVariant> run(QString method, QVariant arguments);
  QCoro::Task<> acquire();
  void release();

  QCoro::Task<std::optional<QString>> readEntry(QString key);
  QCoro::Task<> writeEntry(QString key, QString value);
  QCoro::Task<> deleteEntry(QString key);
  QCoro::Task<> loadIndex();
  QCoro::Task<> saveIndex(QStringList index);

  engine::PluginRegistrar* m_registrar;
  bool m_busy = false;
  std::optional<QStringList> m_index;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void SecureStoragePluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
