// The add-order pane's product grid with a big catalogue: memory per product beyond the first
// screenful and the time from the products' arrival to the first painted frame that shows them.
//
// Each run is a process of its own (the program starts itself again), so that one run's freed
// memory does not hide the next one's: it shows a first screenful of products in a 1280×720
// window's product pane and reads its resident set, then shows `products` products (default
// 10,000, 3 variants each and one picture served from loopback) in a fresh grid and reads it again.
// Prints every run and the medians; with "eager" every card is made at once, as before cards were
// made only when they come into view.
// Usage: bench_product_grid [products [runs [eager]]]
#include "models/product_model/product_model.h"
#include "screens/add_order/widgets/product_card_grid.h"
#include "themes/app_theme.h"
#include "widgets/order_ui.h"

#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kFirstScreenful = 24;

// The resident set of this process now, in KiB.
long residentKib() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) {
    return 0;
  }
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// A tiny picture server on loopback: every GET gets the same 96×96 PNG.
class PictureServer : public QTcpServer {
 public:
  PictureServer() {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(QColor(0xE8, 0x7A, 0x3C));
    QBuffer buffer(&m_png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          if (!socket->readAll().contains("\r\n\r\n")) {
            return;
          }
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                        QByteArray::number(m_png.size()) + "\r\nConnection: close\r\n\r\n" + m_png);
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

 private:
  QByteArray m_png;
};

QList<ProductModel> catalogue(int count, quint16 port, int offset) {
  QList<ProductModel> products;
  products.reserve(count);
  for (int i = 0; i < count; ++i) {
    const int n = offset + i;
    ProductModel product;
    product.id = 1000 + n;
    product.branchId = 1;
    product.name = QStringLiteral("Product %1").arg(n);
    product.productTypeId = n % 4 + 1;
    product.categoryId = n % 12 + 1;
    QList<VariantModel> variants;
    for (int v = 0; v < 3; ++v) {
      VariantModel variant;
      variant.id = n * 10 + v;
      variant.name = QStringLiteral("Variant %1").arg(v);
      variants << variant;
    }
    product.variants = variants;
    ProductImageModel image;
    image.id = n;
    image.imageUrl = QStringLiteral("http://127.0.0.1:%1/p/%2.png").arg(port).arg(n);
    product.images = QList<ProductImageModel>{image};
    products << product;
  }
  return products;
}

// Shows `products` in a new grid of the pane and returns the milliseconds to the first painted frame.
double show(QScrollArea& pane, QList<ProductModel> products, bool eager) {
  QElapsedTimer timer;
  timer.start();
  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 4, 6, 16);
  auto* grid = new ProductCardGrid(
      std::move(products),
      [](const ProductModel& product, QWidget* parent) { return ProductCardGrid::makeCard(product, false, parent); },
      page);
  grid->watch(&pane);
  if (eager) {
    for (qsizetype i = 0; i < grid->count(); ++i) {
      grid->ensureBuilt(i);
    }
  }
  column->addWidget(grid);
  column->addStretch(1);
  if (QWidget* old = pane.takeWidget()) {
    delete old;
  }
  pane.setWidget(page);
  QWidget* window = pane.window();
  QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&frame);
  window->render(&painter);
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

int runOnce(QApplication& app, int count, bool eager) {
  PictureServer server;
  if (!server.listen(QHostAddress::LocalHost)) {
    std::fprintf(stderr, "no loopback port for the pictures\n");
    return 1;
  }
  AppTheme::apply(app);
  QWidget window;
  window.resize(1280, 720);
  auto* row = new QHBoxLayout(&window);
  row->setContentsMargins(0, 0, 0, 0);
  row->addSpacing(280);  // the category pane
  auto* pane = new QScrollArea(&window);
  pane->setWidgetResizable(true);
  pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row->addWidget(pane, 1);
  row->addSpacing(400);  // the cart
  window.show();
  QCoreApplication::processEvents();

  show(*pane, catalogue(kFirstScreenful, server.serverPort(), 0), eager);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  const long before = residentKib();
  const double ms = show(*pane, catalogue(count, server.serverPort(), kFirstScreenful), eager);
  settle.restart();
  while (settle.elapsed() < 300) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  const long after = residentKib();
  const auto* grid = pane->widget()->findChild<ProductCardGrid*>();
  const double perProduct = static_cast<double>(after - before) * 1024.0 / (count - kFirstScreenful);
  std::printf("%.1f %.0f %ld %ld\n", ms, perProduct, static_cast<long>(grid ? grid->builtCount() : 0), after);
  return 0;
}

double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1 && args.at(1) == QStringLiteral("--one")) {
    return runOnce(app, args.value(2).toInt(), args.value(3) == QStringLiteral("eager"));
  }
  const int count = std::max(kFirstScreenful + 1, args.value(1, QStringLiteral("10000")).toInt());
  const int runs = std::max(1, args.value(2, QStringLiteral("7")).toInt());
  const bool eager = args.value(3) == QStringLiteral("eager");
  std::printf("%d products, %s, %d runs\n", count,
              eager ? "every card made at once" : "cards made as they come into view", runs);
  std::printf("%-4s %14s %16s %12s %14s\n", "run", "first frame ms", "bytes/product", "cards made", "resident KiB");
  QList<double> times;
  QList<double> perProduct;
  for (int run = 1; run <= runs; ++run) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--one"), QString::number(count), eager ? QStringLiteral("eager") : QString()});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
      std::fprintf(stderr, "run %d failed: %s\n", run, child.readAllStandardError().constData());
      return 1;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 4) {
      std::fprintf(stderr, "run %d printed nothing readable\n", run);
      return 1;
    }
    times << fields.at(0).toDouble();
    perProduct << fields.at(1).toDouble();
    std::printf("%-4d %14.1f %16.0f %12s %14s\n", run, times.last(), perProduct.last(), fields.at(2).constData(),
                fields.at(3).constData());
  }
  std::printf(
      "median: first products shown %.1f ms (target <= 300), %.0f bytes per product beyond the first "
      "screenful (target <= 2048)\n",
      median(times), median(perProduct));
  return 0;
}
