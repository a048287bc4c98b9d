/*
 * Stores texts by key in the system's credential store through QtKeychain, and keeps the names of
 * the used keys as a JSON array in an entry of its own, from which readAll and deleteAll work.
 * Calls to known methods run one at a time between acquire and release, so the cached index does
 * not change under a running operation. A write records the name before the value, and a delete
 * removes the value before the name, so a failure half-way leaves at most a name without a value.
 * Coroutines can outlive the plugin, so after a wait its members are used only behind a guarded
 * pointer.
 */
#include "secure_storage/secure_storage_plugin.h"

#include "common/plugin_arguments.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcSecureStorage, "velto.plugin.secure_storage")

namespace velto::plugins {

namespace {
const QString kService = QString::fromLatin1(SecureStoragePlugin::kServiceName);

engine::ChannelError shutDown() {
  return engine::ChannelError(QStringLiteral("shut-down"), QStringLiteral("The engine has shut down."));
}

// The failure of a store operation. Only the store's own error text is passed on: it never holds
// a value.
engine::ChannelError storeError(const QKeychain::Job& job) {
  const QString detail = job.errorString();
  // A missing entry is not meant to arrive here from reading or deleting: readEntry and
  // deleteEntry treat it as a normal outcome first.
  switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      return engine::ChannelError(QStringLiteral("no-keychain"),
                                  QStringLiteral("No secure credential store is available: %1").arg(detail));
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
      return engine::ChannelError(QStringLiteral("access-denied"),
                                  QStringLiteral("The secure credential store refused access: %1").arg(detail));
    default:
      return engine::ChannelError(QStringLiteral("keychain-error"),
                                  QStringLiteral("The secure credential store failed: %1").arg(detail));
  }
}

// A job lives until its answer has been read, also if the plugin goes away meanwhile.
template <typename Job>
std::unique_ptr<Job, void (*)(QObject*)> makeJob(const QString& key) {
  // The coroutine can resume inside the job's finished signal, so the job is deleted on a later
  // turn and not while it is still emitting.
  std::unique_ptr<Job, void (*)(QObject*)> job(new Job(kService), [](QObject* object) { object->deleteLater(); });
  // A job deletes itself after finishing by default; that would clash with the owning pointer
  // here.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);  // never a plain-text copy
  job->setKey(key);
  return job;
}

// Keeps callers away from the index entry, which shares the store with their own entries. Internal
// code reaches that entry by calling readEntry, writeEntry and deleteEntry directly.
QString userKey(const QVariantMap& map) {
  const QString key = args::requireString(map, QStringLiteral("key"));
  if (key.isEmpty()) {
    throw args::badArguments(QStringLiteral("The key must not be empty."));
  }
  if (key == QLatin1String(SecureStoragePlugin::kIndexKey)) {
    throw engine::ChannelError(QStringLiteral("reserved-key"), QStringLiteral("The key %1 is reserved.").arg(key));
  }
  return key;
}
}  // namespace

SecureStoragePlugin::SecureStoragePlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar) {}

QCoro::Task<QVariant> SecureStoragePlugin::handle(QString method, QVariant arguments) {
  static const QStringList kMethods{QStringLiteral("read"),    QStringLiteral("write"),
                                    QStringLiteral("delete"),  QStringLiteral("containsKey"),
                                    QStringLiteral("readAll"), QStringLiteral("deleteAll")};
  // Unknown methods are refused before acquire, so they neither wait for a running operation nor
  // hold up others.
  if (!kMethods.contains(method)) {
    throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
  }
  QPointer<SecureStoragePlugin> self(this);
  co_await acquire();
  if (!self) {
    throw shutDown();
  }
  // The exception is held back so that release runs for success and failure alike; without it
  // every later call would wait forever. If the plugin is gone there is nothing left to release.
  std::exception_ptr failure;
  QVariant answer;
  try {
    answer = co_await run(std::move(method), std::move(arguments));
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) {
    release();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  co_return answer;
}

QCoro::Task<> SecureStoragePlugin::acquire() {
  QPointer<SecureStoragePlugin> self(this);
  // One signal wakes all waiters, and the first to resume takes the flag, so the others must test
  // it again and go on waiting. Each successful acquire needs one release.
  while (m_busy) {
    co_await qCoro(this, &SecureStoragePlugin::released);
    if (!self) {
      throw shutDown();
    }
  }
  m_busy = true;
}

void SecureStoragePlugin::release() {
  m_busy = false;
  // Wake the waiters on a later turn, not inside the finishing operation.
  QTimer::singleShot(0, this, [this] { Q_EMIT released(); });
}

// Expects the caller to hold the busy flag, because the index is read, changed and saved across
// several waits.
QCoro::Task<QVariant> SecureStoragePlugin::run(QString method, QVariant arguments) {
  QPointer<SecureStoragePlugin> self(this);
  const QVariantMap map = args::map(arguments);
  if (method == QLatin1String("read")) {
    const std::optional<QString> value = co_await readEntry(userKey(map));
    co_return value ? QVariant(*value) : QVariant();
  }
  if (method == QLatin1String("containsKey")) {
    // The entry is read in full and its value dropped, so a store that refuses access makes this
    // throw instead of answering false.
    const std::optional<QString> value = co_await readEntry(userKey(map));
    co_return value.has_value();
  }
  if (method == QLatin1String("write")) {
    const QString key = userKey(map);
    const QVariant value = map.value(QStringLiteral("value"));
    // Other types and a missing value are refused, not converted, and before the index is touched,
    // so a bad call leaves no name behind.
    if (value.typeId() != QMetaType::QString) {
      throw args::badArguments(QStringLiteral("The argument \"value\" must be a text."));
    }
    co_await loadIndex();
    if (!self) {
      throw shutDown();
    }
    // The name goes in first. If writing the value then fails, readAll later drops the spare name;
    // the other order could leave a stored value that readAll and deleteAll do not find.
    if (!m_index->contains(key)) {
      QStringList next = *m_index;
      next.append(key);
      co_await saveIndex(next);
      if (!self) {
        throw shutDown();
      }
    }
    co_await writeEntry(key, value.toString());
    co_return QVariant();
  }
  if (method == QLatin1String("delete")) {
    const QString key = userKey(map);
    // The value goes first, so a failure afterwards leaves only a spare name. A repeated delete
    // gets past this step, since a missing entry is accepted.
    co_await deleteEntry(key);
    if (!self) {
      throw shutDown();
    }
    co_await loadIndex();
    if (!self) {
      throw shutDown();
    }
    if (m_index->contains(key)) {
      QStringList index = *m_index;
      index.removeAll(key);
      co_await saveIndex(index);
    }
    co_return QVariant();
  }
  if (method == QLatin1String("readAll")) {
    co_await loadIndex();
    if (!self) {
      throw shutDown();
    }
    QVariantMap all;
    QStringList present;
    // The loop runs over a copy, because the plugin and its index may be gone after a wait.
    const QStringList index = *m_index;
    for (const QString& key : index) {
      const std::optional<QString> value = co_await readEntry(key);
      if (!self) {
        throw shutDown();
      }
      if (value) {
        all.insert(key, *value);
        present.append(key);
      }
    }
    // Names whose entry is gone (removed outside the application) leave the index.
    if (present != index) {
      co_await saveIndex(present);
    }
    co_return all;
  }
  if (method == QLatin1String("deleteAll")) {
    co_await loadIndex();
    if (!self) {
      throw shutDown();
    }
    // The stored index is deleted last. If an entry cannot be deleted, the index still names it,
    // and another deleteAll can go over the whole list again.
    QStringList remaining = *m_index;
    while (!remaining.isEmpty()) {
      co_await deleteEntry(remaining.constFirst());
      if (!self) {
        throw shutDown();
      }
      remaining.removeFirst();
    }
    co_await deleteEntry(QString::fromLatin1(kIndexKey));
    if (self) {
      // An empty list, not an unset one: the index is known to be empty and the next loadIndex
      // need not ask the store.
      m_index = QStringList();
    }
    co_return QVariant();
  }
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
}

QCoro::Task<std::optional<QString>> SecureStoragePlugin::readEntry(QString key) {
  auto job = makeJob<QKeychain::ReadPasswordJob>(key);
  auto finished = qCoro(job.get(), &QKeychain::Job::finished);
  job->start();
  co_await std::move(finished);
  // No entry gives no value, which stays distinct from a stored empty text.
  if (job->error() == QKeychain::EntryNotFound) {
    co_return std::nullopt;
  }
  if (job->error() != QKeychain::NoError) {
    qCWarning(lcSecureStorage).noquote() << "reading a secure entry failed:" << job->errorString();
    throw storeError(*job);
  }
  co_return job->textData();
}

QCoro::Task<> SecureStoragePlugin::writeEntry(QString key, QString value) {
  auto job = makeJob<QKeychain::WritePasswordJob>(key);
  job->setTextData(value);
  auto finished = qCoro(job.get(), &QKeychain::Job::finished);
  job->start();
  co_await std::move(finished);
  if (job->error() != QKeychain::NoError) {
    qCWarning(lcSecureStorage).noquote() << "writing a secure entry failed:" << job->errorString();
    throw storeError(*job);
  }
}

QCoro::Task<> SecureStoragePlugin::deleteEntry(QString key) {
  auto job = makeJob<QKeychain::DeletePasswordJob>(key);
  auto finished = qCoro(job.get(), &QKeychain::Job::finished);
  job->start();
  co_await std::move(finished);
  // A missing entry counts as deleted, so deleting can be repeated after a partial failure.
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    qCWarning(lcSecureStorage).noquote() << "deleting a secure entry failed:" << job->errorString();
    throw storeError(*job);
  }
}

// Reads the store once and then answers from the cached list. If the read throws, the list stays
// unset and the next call tries again.
QCoro::Task<> SecureStoragePlugin::loadIndex() {
  if (m_index) {
    co_return;
  }
  QPointer<SecureStoragePlugin> self(this);
  const std::optional<QString> stored = co_await readEntry(QString::fromLatin1(kIndexKey));
  if (!self) {
    throw shutDown();
  }
  QStringList index;
  if (stored) {
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isArray()) {
      qCWarning(lcSecureStorage) << "the secure key index is unreadable; starting a new one";
    }
    for (const QJsonValue& name : document.array()) {
      // Keeps the names usable and unique: a stored ["a", "", 5, "a"] becomes just a. For text
      // that is not an array the loop has nothing to visit and the index starts empty.
      if (name.isString() && !name.toString().isEmpty() && !index.contains(name.toString())) {
        index.append(name.toString());
      }
    }
  }
  m_index = index;
}

QCoro::Task<> SecureStoragePlugin::saveIndex(QStringList index) {
  QPointer<SecureStoragePlugin> self(this);
  const QByteArray text = QJsonDocument(QJsonArray::fromStringList(index)).toJson(QJsonDocument::Compact);
  // The cached list is replaced only after the store has accepted the text; if this throws, the
  // cache keeps the old list.
  co_await writeEntry(QString::fromLatin1(kIndexKey), QString::fromUtf8(text));
  if (self) {
    m_index = index;
  }
}

}  // namespace velto::plugins

// The arguments are passed on by value because handle is a coroutine that may still need them
// after the handler has returned.
void SecureStoragePluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::SecureStoragePlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::SecureStoragePlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
