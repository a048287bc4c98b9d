/*
 * Fetches images by URL into one folder and maps each URL to its file name and storing time in
 * m_entries. A download takes a slot or queues for one, checks the answer while it arrives and
 * again when complete, writes the file, then records it, evicts old entries and marks the index
 * dirty. Removals mark it dirty as well, and one timer turns a burst of marks into a single write.
 * After each wait a download asks its guard whether the cache still exists before it touches a
 * member.
 */
#include "core/services/pos_cache_manager.h"

#include "core/network/reply_wait.h"
#include "core/utils/clock.h"
#include "core/utils/private_file.h"

#include <qcoro/qcorofuture.h>
#include <QCoreApplication>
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
#include <utility>
#include <vector>

namespace velto {

PosCacheManager& PosCacheManager::getInstance() {
  static PosCacheManager* instance = [] {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return new PosCacheManager(QDir(documents).filePath(cacheKey()));
  }();
  return *instance;
}

PosCacheManager::PosCacheManager(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_network(new QNetworkAccessManager(this)) {
  // Ends a request that moves no bytes for 30 s, so a silent server cannot hold a download slot
  // for good. A slow transfer that keeps moving is not cut.
  m_network->setTransferTimeout(30000);
  ensurePrivateFolder(m_folder);
  loadIndex();
  m_indexTimer.setSingleShot(true);
  m_indexTimer.setInterval(indexSaveDelay);
  connect(&m_indexTimer, &QTimer::timeout, this, &PosCacheManager::flushIndex);
  // The process's own cache lives until exit without being destroyed: it writes on the way out.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, &PosCacheManager::flushIndex);
  }
}

PosCacheManager::~PosCacheManager() { flushIndex(); }

// A running timer is left alone rather than restarted, so steady changes cannot keep pushing the
// write back: changes at 0 ms and 900 ms both reach the file at about 1000 ms.
void PosCacheManager::indexChanged() {
  m_indexDirty = true;
  if (!m_indexTimer.isActive()) {
    m_indexTimer.start();
  }
}

void PosCacheManager::flushIndex() {
  m_indexTimer.stop();
  if (!m_indexDirty) {
    return;
  }
  m_indexDirty = false;
  saveIndex();
}

// Answers from the index alone and does not look at the disk.
QString PosCacheManager::filePathFor(const QString& url) const {
  const auto it = m_entries.constFind(url);
  return it == m_entries.constEnd() ? QString() : QDir(m_folder).filePath(it->file);
}

QCoro::Task<> PosCacheManager::downloadFile(QString url) {
  const AwaitGuard guard = m_awaits.guard();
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
    // m_active is not raised on this path: releaseSlot() passes the finished download's slot on
    // without lowering the count.
    co_await granted;
    if (!guard) {
      co_return;
    }
  } else {
    ++m_active;
  }
  QNetworkRequest request(address);
  // Redirects stay on http/https and never go from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = m_network->get(request);
  // Refused as soon as the headers or the bytes show it: not an image, or more than the limit.
  auto refusal = std::make_shared<QString>();
  // Keeps the first reason only, and stores it before abort(), because aborting finishes the reply
  // and the code after the wait looks for the reason.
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
    // An answer without a Content-Length passes here; the running byte count below catches it if
    // it grows too large.
    if (length.isValid() && length.toLongLong() > maxImageBytes) {
      refuse("Image download refused: the image is larger than 10 MB");
    }
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [refuse](qint64 received, qint64) {
    if (received > maxImageBytes) {
      refuse("Image download refused: the image is larger than 10 MB");
    }
  });
  // The reply dies with this cache's network manager: the wait ends then too, and nothing here is
  // touched any more.
  co_await waitForReplyFinished(reply);
  // With the cache gone there is no slot to give back, and the reply is gone too.
  if (!guard) {
    co_return;
  }
  // Given back before the checks below, which may throw, so that a failed download frees its slot
  // too.
  releaseSlot();
  reply->deleteLater();
  // Asked before the reply's error, since an abort shows up there as a cancelled operation and
  // would hide the real reason.
  if (!refusal->isEmpty()) {
    throw std::runtime_error(refusal->toStdString());
  }
  if (reply->error() != QNetworkReply::NoError) {
    throw std::runtime_error(("Image download failed: " + reply->errorString()).toStdString());
  }
  const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
  const QByteArray body = reply->readAll();
  if (!type.startsWith(QLatin1String("image/"))) {
    throw std::runtime_error("Image download refused: the answer is not an image");
  }
  if (body.size() > maxImageBytes) {
    throw std::runtime_error("Image download refused: the image is larger than 10 MB");
  }
  // The hash gives a fixed name of 40 hex digits, so a repeated download of a URL overwrites its
  // own file.
  const QString name = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
  QSaveFile file(QDir(m_folder).filePath(name));
  // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier copy and
  // its entry as they were.
  if (!file.open(QIODevice::WriteOnly) || file.write(body) < 0 || !file.commit()) {
    throw std::runtime_error("Image could not be stored in the cache");
  }
  m_entries.insert(url, Entry{name, Clock::current().nowMs()});
  evict();
  indexChanged();
}

// With a download waiting, the slot changes hands and m_active stays put. With 10 active and 2
// waiting, three releases leave 10, 10 and then 9.
void PosCacheManager::releaseSlot() {
  if (m_waiting.empty()) {
    --m_active;
    return;
  }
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
  // A file already missing counts as removed. If the removal fails, the entry stays, so the call
  // can be made again.
  if (QFile::exists(path) && !QFile::remove(path)) {
    throw std::runtime_error("Cached image could not be removed");
  }
  m_entries.erase(it);
  indexChanged();
}

// Works in two passes: entries past the stale period go first, then the oldest of those left if
// there are still too many.
void PosCacheManager::evict() {
  const qint64 now = Clock::current().nowMs();
  const qint64 staleMs = std::chrono::duration_cast<std::chrono::milliseconds>(stalePeriod).count();
  const QDir folder(m_folder);
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (now - it->storedAtMs > staleMs) {
      QFile::remove(folder.filePath(it->file));
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
  const qsizetype excess = m_entries.size() - maxNrOfCacheObjects;
  if (excess <= 0) {
    return;
  }
  // Only the `excess` oldest are needed, not a full ordering.
  std::vector<std::pair<qint64, QString>> byAge;
  byAge.reserve(static_cast<std::size_t>(m_entries.size()));
  for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
    byAge.emplace_back(it->storedAtMs, it.key());
  }
  const auto cut = byAge.begin() + excess;
  // Puts the `excess` smallest pairs in front, in no particular order. With 1003 entries, excess
  // is 3 and positions 0 to 2 end up holding the three oldest; equal times are ordered by URL.
  std::nth_element(byAge.begin(), cut - 1, byAge.end());
  for (auto it = byAge.begin(); it != cut; ++it) {
    const auto entry = m_entries.constFind(it->second);
    QFile::remove(folder.filePath(entry->file));
    m_entries.erase(entry);
  }
}

// A missing or unreadable index gives an empty cache without an error, and an entry without a time
// gets 0, which makes it the first to be evicted.
void PosCacheManager::loadIndex() {
  QFile file(QDir(m_folder).filePath(cacheKey() + QStringLiteral(".json")));
  if (!file.open(QIODevice::ReadOnly)) {
    return;
  }
  const QJsonObject index = QJsonDocument::fromJson(file.readAll()).object();
  for (auto it = index.begin(); it != index.end(); ++it) {
    const QJsonObject entry = it.value().toObject();
    const QString name = entry.value(QStringLiteral("file")).toString();
    // Only plain file names inside the folder are trusted from the index.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.'))) {
      continue;
    }
    m_entries.insert(it.key(), Entry{name, entry.value(QStringLiteral("storedAt")).toInteger(0)});
  }
}

void PosCacheManager::saveIndex() {
  ++m_indexWrites;
  QJsonObject index;
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    index.insert(it.key(), QJsonObject{{"file", it->file}, {"storedAt", it->storedAtMs}});
  }
  // The new text is swapped in on commit(), so a write that breaks off keeps the previous index.
  QSaveFile file(QDir(m_folder).filePath(cacheKey() + QStringLiteral(".json")));
  if (file.open(QIODevice::WriteOnly)) {
    file.write(QJsonDocument(index).toJson(QJsonDocument::Compact));
    file.commit();
  }
}

}  // namespace velto
