#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include "core/utils/await_guard.h"

#include <chrono>
#include <deque>
#include <memory>

template <typename T>
class QPromise;

class QNetworkAccessManager;

namespace velto {

// The disk cache of catalogue images: downloads a URL into a folder and keeps a JSON index of what
// it holds. Files older than the stale period and files beyond the object limit (oldest first) are
// removed; at most `maxConcurrentDownloads` downloads run at once. The index file is rewritten once
// for a burst of changes (`indexSaveDelay` after the first of them) and on shutdown, never per image.
class PosCacheManager : public QObject {
  Q_OBJECT
 public:
  static constexpr auto stalePeriod = std::chrono::hours(24 * 30);
  static constexpr int maxNrOfCacheObjects = 1000;
  static constexpr int maxConcurrentDownloads = 10;
  // The largest image kept; a download beyond it is aborted.
  static constexpr qint64 maxImageBytes = 10 * 1024 * 1024;
  // Changes to the index reach its file together, this long after the first of them (and on shutdown).
  static constexpr auto indexSaveDelay = std::chrono::milliseconds(1000);
  static QString cacheKey() { return QStringLiteral("pos_image_cache"); }

  // The process's one image cache, in "<Documents>/pos_image_cache", created on first use.
  static PosCacheManager& getInstance();

  explicit PosCacheManager(QString folder, QObject* parent = nullptr);
  ~PosCacheManager() override;

  // Downloads `url` and stores it, replacing an earlier copy. Only http and https addresses are
  // fetched, only answers whose content type is "image/*" are kept, and a download is aborted
  // beyond maxImageBytes. Throws when the download fails or is refused.
  QCoro::Task<> downloadFile(QString url);
  // Removes the file of `url` (nothing when there is none). Throws when the file cannot be removed.
  void removeFile(const QString& url);

  QString folder() const { return m_folder; }
  QString filePathFor(const QString& url) const;  // empty when not cached
  int objectCount() const { return static_cast<int>(m_entries.size()); }
  int activeDownloads() const { return m_active; }
  // How often the index file has been written by this instance.
  int indexWrites() const { return m_indexWrites; }
  // Writes the index file now when it lags behind the cache (the timer and shutdown call it).
  void flushIndex();

 private:
  struct Entry {
    QString file;
    qint64 storedAtMs = 0;
  };
  void loadIndex();
  // Marks the index changed and starts the timer that writes it, unless it already runs.
  void indexChanged();
  void saveIndex();
  void evict();
  // Hands the download slot to the longest-waiting download, or frees it.
  void releaseSlot();

  QString m_folder;
  QNetworkAccessManager* m_network;
  QHash<QString, Entry> m_entries;
  int m_active = 0;  // downloads holding a slot
  int m_indexWrites = 0;
  bool m_indexDirty = false;
  QTimer m_indexTimer;
  std::deque<std::shared_ptr<QPromise<void>>> m_waiting;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
