/*
 * Keeps downloaded images as files in one folder, with an in-memory index from URL to file name
 * and storing time that is mirrored to a JSON file. A download takes one of a limited number of
 * slots, fetches and checks the image, writes the file, and only then enters it in the index,
 * evicts old entries and saves. Downloads are coroutines that may outlive the manager, so members
 * may be touched after a wait only once the manager is known to exist.
 */
#include "core/utils/pos_cache_manager.h"

#include "core/utils/clock.h"
#include "core/utils/private_file.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

namespace velto {

PosCacheManager& PosCacheManager::getInstance() {
  // Allocated once and never deleted, so no destructor runs for it at program exit.
  static PosCacheManager* instance = [] {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return new PosCacheManager(QDir(documents).filePath(cacheKey()));
  }();
  return *instance;
}

PosCacheManager::PosCacheManager(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_network(new QNetworkAccessManager(this)) {
  // Aborts a transfer that receives nothing for 30 seconds; otherwise a stalled server would hold
  // its download slot indefinitely.
  m_network->setTransferTimeout(30000);
  ensurePrivateFolder(m_folder);
  loadIndex();
}

PosCacheManager::~PosCacheManager() = default;

// Answers from the index alone, without looking at the disk; an unknown URL gives a null string.
QString PosCacheManager::filePathFor(const QString& url) const {
  const auto it = m_entries.constFind(url);
  return it == m_entries.constEnd() ? QString() : QDir(m_folder).filePath(it->file);
}

QCoro::Task<> PosCacheManager::downloadFile(QString url) {
  // Becomes null when the manager is destroyed. It must be checked after every co_await, before
  // any member is used.
  QPointer<PosCacheManager> self(this);
  const QUrl address(url);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || address.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    throw std::runtime_error("Image download refused: only http and https addresses are fetched");
  }
  if (m_active >= maxConcurrentDownloads) {
    // Wait in line: a finishing download hands its slot to the first waiter, which resumes from the
    // event loop (never inside the finishing download's own code).
    auto slot = std::make_shared<QPromise<void>>();
    slot->start();
    QFuture<void> granted = slot->future();
    m_waiting.push_back(std::move(slot));
    co_await granted;
    if (!self) {
      co_return;
    }
  } else {
    // Only this branch counts up. A resumed waiter takes over a slot that releaseSlot left
    // counted, so counting it again would shrink the limit for good.
    ++m_active;
  }
  QNetworkRequest request(address);
  // Redirects stay on http/https and never go from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = m_network->get(request);
  // Refused as soon as the headers or the bytes show it: not an image, or more than the limit.
  auto refusal = std::make_shared<QString>();
  // The first reason wins. It is stored before abort(), because aborting finishes the reply and
  // the code after the wait reads the reason.
  const auto refuse = [reply, refusal](const char* why) {
    if (refusal->isEmpty()) {
      *refusal = QString::fromLatin1(why);
      reply->abort();
    }
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse] {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() >= 300 && status.toInt() < 400)) {
      return;  // a redirect: the target's headers decide
    }
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
    if (reply->error() == QNetworkReply::NoError && !type.startsWith(QLatin1String("image/"))) {
      refuse("Image download refused: the answer is not an image");
      return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // The length header is optional, so this only catches a declared size; the progress handler
    // below counts the bytes received.
    if (length.isValid() && length.toLongLong() > maxImageBytes) {
      refuse("Image download refused: the image is larger than 10 MB");
    }
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [refuse](qint64 received, qint64) {
    if (received > maxImageBytes) {
      refuse("Image download refused: the image is larger than 10 MB");
    }
  });
  co_await qCoro(reply).waitForFinished();
  if (!self) {
    co_return;
  }
  // Comes before the throws below, so that a failed download also gives its slot back, exactly
  // once.
  releaseSlot();
  // Deletion waits for the event loop, so the reply can still be read below as long as no co_await
  // is added in between.
  reply->deleteLater();
  // Checked before the network error: an aborted reply also reports an error, which would hide the
  // real reason.
  if (!refusal->isEmpty()) {
    throw std::runtime_error(refusal->toStdString());
  }
  if (reply->error() != QNetworkReply::NoError) {
    throw std::runtime_error(("Image download failed: " + reply->errorString()).toStdString());
  }
  const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
  const QByteArray body = reply->readAll();
  // Type and size are checked again on the finished reply, before anything reaches the disk.
  if (!type.startsWith(QLatin1String("image/"))) {
    throw std::runtime_error("Image download refused: the answer is not an image");
  }
  if (body.size() > maxImageBytes) {
    throw std::runtime_error("Image download refused: the image is larger than 10 MB");
  }
  // The hash turns any URL into 40 hexadecimal digits, a valid file name that loadIndex accepts.
  // The same URL gives the same name, so a new download replaces the old file.
  const QString name = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
  // QSaveFile replaces the target only on commit, so a failed write leaves an earlier image
  // intact.
  QSaveFile file(QDir(m_folder).filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(body) < 0 || !file.commit()) {
    throw std::runtime_error("Image could not be stored in the cache");
  }
  m_entries.insert(url, Entry{name, Clock::current().nowMs()});
  // Evicting before saving keeps dropped entries out of the written index.
  evict();
  saveIndex();
}

// With waiters in line the slot passes straight to the first one and m_active stays as it is; it
// falls only when nobody waits.
void PosCacheManager::releaseSlot() {
  if (m_waiting.empty()) {
    --m_active;
    return;
  }
  // This copy keeps the promise alive after pop_front has dropped the queue's own pointer.
  const std::shared_ptr<QPromise<void>> next = m_waiting.front();
  m_waiting.pop_front();
  next->finish();
}

void PosCacheManager::removeFile(const QString& url) {
  const auto it = m_entries.find(url);
  if (it == m_entries.end()) {
    return;
  }
  const QString path = QDir(m_folder).filePath(it->file);
  // A file that is already gone counts as removed. If removal fails, the entry stays, so the call
  // can be repeated.
  if (QFile::exists(path) && !QFile::remove(path)) {
    throw std::runtime_error("Cached image could not be removed");
  }
  m_entries.erase(it);
  saveIndex();
}

// Drops entries past the stale period first, then the oldest ones above the size limit. Age counts
// from storing, not from last use, since reading a path does not renew it.
void PosCacheManager::evict() {
  const qint64 now = Clock::current().nowMs();
  const qint64 staleMs = std::chrono::duration_cast<std::chrono::milliseconds>(stalePeriod).count();
  // A separate list of keys, so entries can be removed from m_entries while looping.
  QList<QString> urls = m_entries.keys();
  for (const QString& url : urls) {
    if (now - m_entries.value(url).storedAtMs > staleMs) {
      QFile::remove(QDir(m_folder).filePath(m_entries.value(url).file));
      m_entries.remove(url);
    }
  }
  if (m_entries.size() <= maxNrOfCacheObjects) {
    return;
  }
  urls = m_entries.keys();
  std::sort(urls.begin(), urls.end(), [this](const QString& a, const QString& b) {
    return m_entries.value(a).storedAtMs < m_entries.value(b).storedAtMs;
  });
  const qsizetype excess = m_entries.size() - maxNrOfCacheObjects;
  for (qsizetype i = 0; i < excess; ++i) {
    QFile::remove(QDir(m_folder).filePath(m_entries.value(urls[i]).file));
    m_entries.remove(urls[i]);
  }
}

void PosCacheManager::loadIndex() {
  QFile file(QDir(m_folder).filePath(cacheKey() + QStringLiteral(".json")));
  if (!file.open(QIODevice::ReadOnly)) {
    return;
  }
  // Unparsable content yields an empty object, so the cache then simply starts empty.
  const QJsonObject index = QJsonDocument::fromJson(file.readAll()).object();
  for (auto it = index.begin(); it != index.end(); ++it) {
    const QJsonObject entry = it.value().toObject();
    const QString name = entry.value(QStringLiteral("file")).toString();
    // Only plain file names inside the folder are trusted from the index.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.'))) {
      continue;
    }
    // A missing time becomes 0, which makes the entry the oldest for evict.
    m_entries.insert(it.key(), Entry{name, entry.value(QStringLiteral("storedAt")).toInteger(0)});
  }
}

void PosCacheManager::saveIndex() const {
  QJsonObject index;
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    // The keys "file" and "storedAt" must match those loadIndex reads.
    index.insert(it.key(), QJsonObject{{"file", it->file}, {"storedAt", it->storedAtMs}});
  }
  QSaveFile file(QDir(m_folder).filePath(cacheKey() + QStringLiteral(".json")));
  if (file.open(QIODevice::WriteOnly)) {
    file.write(QJsonDocument(index).toJson(QJsonDocument::Compact));
    file.commit();
  }
}

}  // namespace velto
