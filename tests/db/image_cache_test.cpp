#include "core/services/pos_cache_manager.h"
#include "core/services/sync_service.h"
#include "core/utils/detach.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>
#include <vector>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;

namespace {

// A tiny HTTP server on loopback that answers every GET with the path as body. While `hold` is set,
// requests are kept open until release() answers them.
class ImageServer : public QObject {
 public:
  ImageServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
      }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
  }

  QString url(const QString& name) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
  }

  bool hold = false;
  int requests = 0;
  QHash<QString, QByteArray> contentTypes;  // by path: the Content-Type sent instead of image/png
  QHash<QString, qint64> bodySizes;         // by path: a body of this many bytes
  bool announceLength = true;               // false: no Content-Length, the body ends with the connection
  int maxOpen = 0;
  QStringList missing;  // paths answered with 404

  int open() const { return static_cast<int>(m_held.size()); }

  void release() {
    hold = false;
    for (const QPointer<QTcpSocket>& socket : m_held) {
      if (socket) {
        answer(socket, m_heldPaths.value(socket.data()));
      }
    }
    m_held.clear();
  }

 private:
  void onRequest(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n")) {
      return;
    }
    const QByteArray path = buffer.split(' ').value(1);
    m_buffers.remove(socket);
    ++requests;
    if (hold) {
      m_held.push_back(socket);
      m_heldPaths.insert(socket, path);
      maxOpen = std::max(maxOpen, open());
      return;
    }
    answer(socket, path);
  }

  void answer(QTcpSocket* socket, const QByteArray& path) {
    const QString name = QString::fromLatin1(path.mid(1));
    const bool notFound = missing.contains(name);
    QByteArray body = notFound ? QByteArray("missing") : QByteArray("image of ") + path;
    if (bodySizes.contains(name)) {
      body = QByteArray(bodySizes.value(name), 'x');
    }
    const QByteArray type = contentTypes.value(name, QByteArrayLiteral("image/png"));
    QByteArray head = (notFound ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") + QByteArray("Content-Type: ") +
                      type + "\r\n";
    if (announceLength) {
      head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    socket->write(head + "Connection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
  }

  QTcpServer m_server;
  QHash<QTcpSocket*, QByteArray> m_buffers;
  std::vector<QPointer<QTcpSocket>> m_held;
  QHash<QTcpSocket*, QByteArray> m_heldPaths;
};

// Runs one download to its end and notes that it ended (with or without an error).
QCoro::Task<> downloadNoting(PosCacheManager* cache, QString url, std::shared_ptr<bool> ended) {
  try {
    co_await cache->downloadFile(std::move(url));
  } catch (const std::exception&) {
  }
  *ended = true;
}

QByteArray fileContent(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An index as a previous run left it: `count` cached files stored one minute apart, oldest first.
void seedCache(const QString& folder, int count, qint64 newestMs) {
  QDir().mkpath(folder);
  QJsonObject index;
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("seed%1").arg(i);
    QFile file(QDir(folder).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    index.insert(QStringLiteral("http://127.0.0.1:1/seed/%1").arg(i),
                 QJsonObject{{"file", name}, {"storedAt", newestMs - (count - 1 - i) * 60000}});
  }
  QFile indexFile(QDir(folder).filePath(PosCacheManager::cacheKey() + QStringLiteral(".json")));
  QVERIFY(indexFile.open(QIODevice::WriteOnly));
  indexFile.write(QJsonDocument(index).toJson());
}

}  // namespace

class ImageCacheTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Downloads go through at most ten at a time, however many are asked for; a URL already in flight
  // is not fetched a second time, and a failed download leaves nothing behind.
  void downloadsAreBoundedAndDeduplicated() {
    // Three servers: the network layer keeps at most six connections per host, so one host alone
    // could not show whether the cache's own bound holds.
    std::vector<std::unique_ptr<ImageServer>> servers;
    for (int i = 0; i < 3; ++i) {
      servers.push_back(std::make_unique<ImageServer>());
      servers.back()->hold = true;
    }
    auto totalOpen = [&] {
      int open = 0;
      for (const auto& server : servers) {
        open += server->open();
      }
      return open;
    };
    QTemporaryDir dir;
    PosCacheManager cache(dir.filePath(QStringLiteral("pos_image_cache")));
    SyncService service;
    service.setImageCache(&cache);

    std::vector<QCoro::Task<>> downloads;
    QStringList urls;
    for (int i = 0; i < 15; ++i) {
      urls << servers[i % 3]->url(QStringLiteral("img%1.png").arg(i));
      downloads.push_back(service.preCacheImage(urls.last()));
    }
    downloads.push_back(service.preCacheImage(urls.first()));  // already in flight
    QVERIFY(test::waitUntil([&] { return totalOpen() == PosCacheManager::maxConcurrentDownloads; }));
    QCOMPARE(cache.activeDownloads(), PosCacheManager::maxConcurrentDownloads);

    for (const auto& server : servers) {
      server->missing << QStringLiteral("img14.png");
    }
    for (const auto& server : servers) {
      server->release();
    }
    for (QCoro::Task<>& download : downloads) {
      await(std::move(download));
    }
    int requests = 0;
    int maxOpen = 0;
    for (const auto& server : servers) {
      requests += server->requests;
      maxOpen += server->maxOpen;
    }
    QCOMPARE(requests, 15);
    QVERIFY(maxOpen <= PosCacheManager::maxConcurrentDownloads);
    QCOMPARE(cache.activeDownloads(), 0);
    QCOMPARE(cache.objectCount(), 14);
    QVERIFY(cache.filePathFor(urls[14]).isEmpty());
    QCOMPARE(fileContent(cache.filePathFor(urls[3])), QByteArray("image of /img3.png"));
  }

  // Files older than thirty days and files beyond the thousandth (oldest first) leave the cache, and
  // the index survives a restart.
  // Only http and https addresses are fetched, only image answers are kept, and nothing larger
  // than 10 MB is stored (with or without a Content-Length announcing it).
  void downloadsAreLimitedToImages_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announceLength");
    QTest::addColumn<bool>("kept");
    const qint64 limit = PosCacheManager::maxImageBytes;
    QTest::newRow("image") << "a.png" << QByteArray("image/png") << qint64(100) << true << true;
    QTest::newRow("image type with parameters")
        << "b.jpg" << QByteArray("Image/JPEG; q=1") << qint64(100) << true << true;
    QTest::newRow("html") << "c.png" << QByteArray("text/html") << qint64(100) << true << false;
    QTest::newRow("no type") << "d.png" << QByteArray("") << qint64(100) << true << false;
    QTest::newRow("exactly 10 MB") << "e.png" << QByteArray("image/png") << limit << true << true;
    QTest::newRow("announced beyond 10 MB") << "f.png" << QByteArray("image/png") << limit + 1 << true << false;
    QTest::newRow("streamed beyond 10 MB") << "g.png" << QByteArray("image/png") << limit + 4096 << false << false;
  }
  void downloadsAreLimitedToImages() {
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(qint64, size);
    QFETCH(bool, announceLength);
    QFETCH(bool, kept);
    ImageServer server;
    server.contentTypes.insert(path, contentType);
    server.bodySizes.insert(path, size);
    server.announceLength = announceLength;
    QTemporaryDir dir;
    PosCacheManager cache(dir.filePath(QStringLiteral("pos_image_cache")));
    const QString url = server.url(path);
    bool failed = false;
    try {
      await(cache.downloadFile(url));
    } catch (const std::runtime_error&) {
      failed = true;
    }
    QCOMPARE(failed, !kept);
    QCOMPARE(!cache.filePathFor(url).isEmpty(), kept);
    if (kept) {
      QCOMPARE(QFileInfo(cache.filePathFor(url)).size(), size);
    }
    QCOMPARE(cache.objectCount(), kept ? 1 : 0);
    QCOMPARE(cache.activeDownloads(), 0);
  }

  void onlyWebAddressesAreFetched_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/a.png");
    QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA");
    QTest::newRow("no scheme") << QStringLiteral("/etc/passwd");
    QTest::newRow("empty") << QString();
  }
  void onlyWebAddressesAreFetched() {
    QFETCH(QString, url);
    QTemporaryDir dir;
    PosCacheManager cache(dir.filePath(QStringLiteral("pos_image_cache")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(cache.downloadFile(url)));
    QCOMPARE(cache.objectCount(), 0);
    QCOMPARE(cache.activeDownloads(), 0);
  }

  void staleAndSurplusFilesAreRemoved() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    ImageServer server;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pos_image_cache"));
    seedCache(folder, PosCacheManager::maxNrOfCacheObjects, clock.nowMs());
    {
      PosCacheManager cache(folder);
      QCOMPARE(cache.objectCount(), 1000);
      await(cache.downloadFile(server.url(QStringLiteral("new.png"))));
      QCOMPARE(cache.objectCount(), 1000);
      QVERIFY(cache.filePathFor(QStringLiteral("http://127.0.0.1:1/seed/0")).isEmpty());
      QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("seed0"))));
      QVERIFY(!cache.filePathFor(QStringLiteral("http://127.0.0.1:1/seed/1")).isEmpty());
    }
    PosCacheManager reopened(folder);
    QCOMPARE(reopened.objectCount(), 1000);
    QVERIFY(!reopened.filePathFor(server.url(QStringLiteral("new.png"))).isEmpty());

    // Thirty days and a minute later everything but the newest download is stale.
    clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(PosCacheManager::stalePeriod) + 1min);
    await(reopened.downloadFile(server.url(QStringLiteral("later.png"))));
    QCOMPARE(reopened.objectCount(), 1);
    QVERIFY(!reopened.filePathFor(server.url(QStringLiteral("later.png"))).isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);  // the file and the index
  }

  // With a full cache, storing images neither rewrites the index as each one arrives nor once per
  // image: the changes go out together after a short pause and on shutdown. The limit still holds,
  // the oldest go first, and what the index on disk lists is what a restart finds.
  void indexWritesAreGathered() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    ImageServer server;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pos_image_cache"));
    const QString indexPath = QDir(folder).filePath(PosCacheManager::cacheKey() + QStringLiteral(".json"));
    seedCache(folder, PosCacheManager::maxNrOfCacheObjects, clock.nowMs());
    const QByteArray seeded = fileContent(indexPath);
    const auto seed = [](int i) { return QStringLiteral("http://127.0.0.1:1/seed/%1").arg(i); };
    const auto fresh = [&](int i) { return server.url(QStringLiteral("new%1.png").arg(i)); };
    const int stored = 50;
    {
      PosCacheManager cache(folder);
      QElapsedTimer elapsed;
      elapsed.start();
      for (int i = 0; i < stored; ++i) {
        clock.advance(1s);
        await(cache.downloadFile(fresh(i)));
        if (i == 0) {
          QCOMPARE(cache.indexWrites(), 0);  // not written while the image is stored
          QCOMPARE(fileContent(indexPath), seeded);
        }
      }
      // Writes are at least the pause apart, however many images arrived meanwhile.
      const qint64 pauses = elapsed.elapsed() / PosCacheManager::indexSaveDelay.count();
      QVERIFY2(cache.indexWrites() <= pauses + 1, qPrintable(QStringLiteral("%1 index writes for %2 images in %3 ms")
                                                                 .arg(cache.indexWrites())
                                                                 .arg(stored)
                                                                 .arg(elapsed.elapsed())));
      QCOMPARE(cache.objectCount(), PosCacheManager::maxNrOfCacheObjects);
      for (int i = 0; i < stored; ++i) {
        QVERIFY(cache.filePathFor(seed(i)).isEmpty());
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("seed%1").arg(i))));
        QVERIFY(QFile::exists(cache.filePathFor(fresh(i))));
      }
      QVERIFY(QFile::exists(cache.filePathFor(seed(stored))));

      // The pause passes: the index on disk catches up without anything else happening.
      QVERIFY(QTest::qWaitFor(
          [&] {
            const QJsonObject index = QJsonDocument::fromJson(fileContent(indexPath)).object();
            return index.contains(fresh(stored - 1)) && !index.contains(seed(stored - 1));
          },
          PosCacheManager::indexSaveDelay.count() * 10));
      const QJsonObject index = QJsonDocument::fromJson(fileContent(indexPath)).object();
      QCOMPARE(index.size(), PosCacheManager::maxNrOfCacheObjects);
      QCOMPARE(index.value(seed(stored)).toObject().value(QStringLiteral("file")).toString(),
               QStringLiteral("seed%1").arg(stored));

      cache.removeFile(fresh(0));  // left unsaved until shutdown
    }
    PosCacheManager reopened(folder);
    QCOMPARE(reopened.objectCount(), PosCacheManager::maxNrOfCacheObjects - 1);
    QVERIFY(reopened.filePathFor(fresh(0)).isEmpty());
    QVERIFY(QFile::exists(reopened.filePathFor(fresh(1))));
    QVERIFY(QFile::exists(reopened.filePathFor(seed(stored))));
  }

  // A cache deleted under its downloads — those on the wire, whose replies its network manager
  // deletes with it, and those waiting for a slot — ends every one of them: none stays suspended.
  void teardownEndsEveryDownload() {
    ImageServer server;
    server.hold = true;
    QTemporaryDir dir;
    auto cache = std::make_unique<PosCacheManager>(dir.filePath(QStringLiteral("pos_image_cache")));
    std::vector<std::shared_ptr<bool>> ended;
    for (int i = 0; i < PosCacheManager::maxConcurrentDownloads + 2; ++i) {
      ended.push_back(std::make_shared<bool>(false));
      detach(downloadNoting(cache.get(), server.url(QStringLiteral("%1.png").arg(i)), ended.back()),
             QStringLiteral("test download"));
    }
    // The network layer opens at most six connections per host; the rest are queued inside it.
    QVERIFY(QTest::qWaitFor([&] { return server.open() >= 1; }, 10000));
    QCOMPARE(cache->activeDownloads(), PosCacheManager::maxConcurrentDownloads);
    cache.reset();
    QTest::qWait(50);
    for (size_t i = 0; i < ended.size(); ++i) {
      QVERIFY2(*ended[i], qPrintable(QStringLiteral("download %1 still suspended").arg(i)));
    }
  }

  void preCacheReplacesTheOldUrl() {
    ImageServer server;
    QTemporaryDir dir;
    PosCacheManager cache(dir.filePath(QStringLiteral("pos_image_cache")));
    SyncService service;
    service.setImageCache(&cache);
    const QString first = server.url(QStringLiteral("a.png"));
    const QString second = server.url(QStringLiteral("b.png"));

    await(service.preCacheImage(QString(), first));  // an empty URL does nothing, not even the removal
    QCOMPARE(server.requests, 0);
    await(service.preCacheImage(first));
    const QString firstFile = cache.filePathFor(first);
    QVERIFY(QFile::exists(firstFile));
    await(service.preCacheImage(first, first));  // same URL: kept and fetched again
    QCOMPARE(server.requests, 2);
    QVERIFY(QFile::exists(firstFile));
    await(service.preCacheImage(second, first));
    QVERIFY(!QFile::exists(firstFile));
    QVERIFY(cache.filePathFor(first).isEmpty());
    QVERIFY(!cache.filePathFor(second).isEmpty());
  }
};

VELTO_TEST_CLASS(ImageCacheTest);
#include "image_cache_test.moc"
