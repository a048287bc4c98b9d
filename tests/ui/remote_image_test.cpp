// The kit's one image loader: one fetch per address for the whole application, pictures in a
// raster format or SVG, and nothing read from an address that is not http(s).
#include "widgets/remote_image.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace velto;
using velto::test::waitUntil;

namespace {

// A loopback HTTP server: "/png…" answers a 3×2 PNG, "/svg…" an SVG, "/junk…" bytes that are no
// picture, anything else 404. `requests` lists the paths asked for.
class PictureServer : public QObject {
 public:
  PictureServer() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
      }
    });
  }
  QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
  }
  QStringList requests;

 private:
  void answer(QTcpSocket* socket) {
    const QByteArray head = socket->readAll();
    if (!head.contains("\r\n\r\n")) {
      return;
    }
    const QString path = QString::fromLatin1(head.split(' ').value(1));
    requests << path;
    QByteArray body;
    QByteArray status = "200 OK";
    if (path.startsWith(QLatin1String("/png"))) {
      QImage image(3, 2, QImage::Format_RGB32);
      image.fill(Qt::red);
      QBuffer buffer(&body);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
    } else if (path.startsWith(QLatin1String("/svg"))) {
      body = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20"/></svg>)";
    } else if (path.startsWith(QLatin1String("/junk"))) {
      body = "no picture here";
    } else {
      status = "404 Not Found";
    }
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
  }

  QTcpServer m_server;
};

}  // namespace

class RemoteImageTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The second picture of an address is shown from the cache at once: the server is asked once.
  // A loader dropped while it loads asks nothing more of its reply.
  void fetchesEachAddressOnce() {
    PictureServer server;
    RemoteImage first;
    QSignalSpy changes(&first, &RemoteImage::changed);
    first.setUrl(QStringLiteral(" ") + server.url(QStringLiteral("/png-once")) + QStringLiteral(" "));
    QCOMPARE(first.status(), RemoteImage::Status::Loading);
    QVERIFY(waitUntil([&] { return first.status() != RemoteImage::Status::Loading; }));
    QCOMPARE(first.status(), RemoteImage::Status::Loaded);
    QCOMPARE(first.picture().size(), QSize(3, 2));
    QCOMPARE(changes.size(), 2);  // loading, loaded

    RemoteImage second;
    second.setUrl(server.url(QStringLiteral("/png-once")));
    QCOMPARE(second.status(), RemoteImage::Status::Loaded);
    first.setUrl(server.url(QStringLiteral("/png-once")));  // the same address: nothing happens
    QCOMPARE(changes.size(), 2);
    QCOMPARE(server.requests, QStringList{QStringLiteral("/png-once")});

    {
      RemoteImage dropped;
      dropped.setUrl(server.url(QStringLiteral("/png-dropped")));
    }
    second.setUrl(QString());
    QCOMPARE(second.status(), RemoteImage::Status::Empty);
    QVERIFY(second.picture().isNull());
  }

  void loadsOrFails_data() {
    QTest::addColumn<QString>("address");  // "{server}" stands for the loopback server
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("requests");
    QTest::newRow("svg") << "{server}/svg" << true << 1;
    QTest::newRow("not found") << "{server}/missing" << false << 1;
    QTest::newRow("no picture") << "{server}/junk" << false << 1;
    QTest::newRow("a local file") << "file:///etc/passwd" << false << 0;
    QTest::newRow("a data address") << "data:image/png;base64,AAAA" << false << 0;
    QTest::newRow("no scheme") << "127.0.0.1/png" << false << 0;
  }
  void loadsOrFails() {
    QFETCH(QString, address);
    QFETCH(bool, loaded);
    QFETCH(int, requests);
    PictureServer server;
    RemoteImage image;
    image.setUrl(address.replace(QStringLiteral("{server}"), server.url(QString())));
    QVERIFY(waitUntil([&] { return image.status() != RemoteImage::Status::Loading; }));
    QCOMPARE(image.status(), loaded ? RemoteImage::Status::Loaded : RemoteImage::Status::Failed);
    QCOMPARE(image.picture().isNull(), !loaded);
    QCOMPARE(server.requests.size(), requests);
  }
};

VELTO_TEST_CLASS(RemoteImageTest);
#include "remote_image_test.moc"
