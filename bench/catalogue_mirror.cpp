// Mirrors a catalogue of N products (3 variants × 2 price lines and one picture each) through the
// product repository's refresh path (the transaction on the store's thread, then the picture
// pre-caching it starts), and in the same run inserts the same rows with plain prepared SQLite
// statements in one transaction on a second file of the same schema. Prints both times, their
// ratio and the peak memory of the process. Then reads the branch back offline through the same
// repository (what the add-order screen asks for without a connection), several times, and prints
// the median and the range.
// Usage: bench_catalogue_mirror [products [folder [reads]]]   (default 10000 products and 9 reads;
// with a folder the store files are kept there for inspection with sqlite3)
#include "core/database/app_database.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_cache_manager.h"
#include "core/services/storage_service.h"
#include "core/services/sync_service.h"
#include "engine/messenger.h"
#include "repositories/product_repo/product_repo.h"

#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
#include "support/await.h"
#include "support/fake_channel.h"
#endif

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/resource.h>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {

QList<ProductModel> catalogue(int count) {
  QList<ProductModel> products;
  products.reserve(count);
  qint64 variantId = 1;
  qint64 pricingId = 1;
  for (int i = 1; i <= count; ++i) {
    ProductModel product;
    product.id = i;
    product.name = QStringLiteral("Product %1").arg(i);
    product.description = QStringLiteral("Generated product number %1").arg(i);
    product.productTypeId = 1 + i % 3;
    product.categoryId = 1 + i % 8;
    product.isDraft = false;
    product.createdAt = QStringLiteral("2026-01-01T08:%1:00.000Z").arg(i % 60, 2, 10, QLatin1Char('0'));
    product.updatedAt = product.createdAt;
    QList<VariantModel> variants;
    for (int v = 0; v < 3; ++v) {
      VariantModel variant;
      variant.id = variantId++;
      variant.name = QStringLiteral("Size %1").arg(v + 1);
      variant.productId = i;
      variant.version = 1;
      QList<PricingModel> pricings;
      for (int p = 0; p < 2; ++p) {
        PricingModel pricing;
        pricing.id = pricingId++;
        pricing.name = p == 0 ? QStringLiteral("Dine in") : QStringLiteral("Takeaway");
        pricing.currency = QStringLiteral("NPR");
        pricing.price = 100.25 + v * 25 + p * 10;
        pricing.variantId = variant.id;
        pricing.version = 1;
        pricings.append(pricing);
      }
      variant.pricings = pricings;
      variants.append(variant);
    }
    product.variants = variants;
    // Pictures point at a closed loopback port: their downloads fail at once and change nothing.
    product.images =
        QList<ProductImageModel>{ProductImageModel{i, QStringLiteral("http://127.0.0.1:9/images/%1.png").arg(i), true}};
    products.append(product);
  }
  return products;
}

void plainInsert(const QString& path, const QList<ProductModel>& products, qint64 user) {
  std::unique_ptr<SQLite::Database> db = db::openDatabase(path);
  SQLite::Transaction transaction(*db);
  SQLite::Statement product(*db,
                            "INSERT INTO products (id, base_product_id, branch_id, name, description, product_type_id, "
                            "category_id, department_type_id, is_draft, created_at, updated_at, user_id) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  SQLite::Statement variant(
      *db,
      "INSERT INTO product_variants (id, product_id, base_variant_id, name, product_diet_type_id, "
      "version, user_id) VALUES (?, ?, ?, ?, ?, ?, ?)");
  SQLite::Statement pricing(*db,
                            "INSERT INTO variant_pricings (id, variant_id, name, currency, price, base_pricing_id, "
                            "version, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  SQLite::Statement image(
      *db, "INSERT INTO product_images (id, product_id, image_url, is_primary, user_id) VALUES (?, ?, ?, ?, ?)");
  for (const ProductModel& p : products) {
    product.reset();
    product.bind(1, static_cast<int64_t>(p.id));
    product.bind(2);
    product.bind(3, static_cast<int64_t>(1));
    product.bind(4, p.name->toStdString());
    product.bind(5, p.description->toStdString());
    product.bind(6, static_cast<int64_t>(*p.productTypeId));
    product.bind(7, static_cast<int64_t>(*p.categoryId));
    product.bind(8);
    product.bind(9, 0);
    product.bind(10, p.createdAt->toStdString());
    product.bind(11, p.updatedAt->toStdString());
    product.bind(12, static_cast<int64_t>(user));
    product.exec();
    for (const ProductImageModel& i : *p.images) {
      image.reset();
      image.bind(1, static_cast<int64_t>(i.id));
      image.bind(2, static_cast<int64_t>(p.id));
      image.bind(3, i.imageUrl->toStdString());
      image.bind(4, 1);
      image.bind(5, static_cast<int64_t>(user));
      image.exec();
    }
    for (const VariantModel& v : *p.variants) {
      variant.reset();
      variant.bind(1, static_cast<int64_t>(v.id));
      variant.bind(2, static_cast<int64_t>(p.id));
      variant.bind(3);
      variant.bind(4, v.name.toStdString());
      variant.bind(5);
      variant.bind(6, static_cast<int64_t>(*v.version));
      variant.bind(7, static_cast<int64_t>(user));
      variant.exec();
      for (const PricingModel& pr : *v.pricings) {
        pricing.reset();
        pricing.bind(1, static_cast<int64_t>(pr.id));
        pricing.bind(2, static_cast<int64_t>(v.id));
        pricing.bind(3, pr.name->toStdString());
        pricing.bind(4, pr.currency->toStdString());
        pricing.bind(5, *pr.price);
        pricing.bind(6);
        pricing.bind(7, static_cast<int64_t>(*pr.version));
        pricing.bind(8, static_cast<int64_t>(user));
        pricing.exec();
      }
    }
  }
  transaction.commit();
}

// CPU time of the whole process (every thread) so far, in milliseconds: on a shared machine the
// wall time of a read swings with the load, its CPU time much less.
double processCpuMs() {
  timespec spent{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
  return static_cast<double>(spent.tv_sec) * 1e3 + static_cast<double>(spent.tv_nsec) / 1e6;
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
#ifndef VELTO_BENCH_HAS_TEST_SUPPORT
  std::fprintf(stderr, "built without the test helpers\n");
  return 1;
#else
  QTemporaryDir temporary;
  QDir folder(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
  if (argc > 2) {
    // Kept for inspection (sqlite3 <folder>/mirror.sqlite); earlier files are replaced.
    folder.mkpath(QStringLiteral("."));
    for (const QString& name : folder.entryList(
             {QStringLiteral("mirror.sqlite*"), QStringLiteral("plain.sqlite*"), QStringLiteral("preferences.ini")})) {
      folder.remove(name);
    }
  }
  engine::Messenger messenger;
  test::FakeChannel connectivityChannel(&messenger, QString::fromLatin1(ConnectivityService::kChannel));
  connectivityChannel.on(QStringLiteral("check"),
                         [](const QVariant&) { return QVariant(QStringList{QStringLiteral("none")}); });
  connectivityChannel.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
  StorageService storage(&messenger, folder.filePath(QStringLiteral("preferences.ini")));
  test::await(storage.saveUserId(1));
  GraphQLService graphql(storage);
  AppDatabase database(folder.filePath(QStringLiteral("mirror.sqlite")));
  test::await(database.run([](SQLite::Database&) {}));  // open and create the schema outside the timing
  PosCacheManager images(folder.filePath(QStringLiteral("images")));
  SyncService sync;
  sync.initialize(&database, nullptr, nullptr);
  sync.setImageCache(&images);
  ConnectivityService connectivity(&messenger, QUrl(QStringLiteral("http://127.0.0.1:9/")));
  ProductRepo repo(CatalogueServices{graphql, database, sync, storage, connectivity});

  const QList<ProductModel> products = catalogue(count);
  QElapsedTimer timer;
  timer.start();
  test::await(repo.syncProducts(1, products), std::chrono::minutes(10));
  const double refreshMs = timer.nsecsElapsed() / 1e6;
  if (sync.state(ProductRepo::productsKey(1)) != SyncState::completed) {
    std::fprintf(stderr, "refresh failed: %s\n",
                 qPrintable(sync.lastError(ProductRepo::productsKey(1)).value_or(QString())));
    return 1;
  }
  // The same list again: nothing changed, nothing is written.
  timer.restart();
  test::await(repo.syncProducts(1, products), std::chrono::minutes(10));
  const double unchangedMs = timer.nsecsElapsed() / 1e6;

  const QString plainPath = folder.filePath(QStringLiteral("plain.sqlite"));
  db::openDatabase(plainPath);  // schema outside the timing
  timer.restart();
  plainInsert(plainPath, products, 1);
  const double plainMs = timer.nsecsElapsed() / 1e6;

  const auto rows = test::await(database.run([](SQLite::Database& db) {
    return QStringLiteral("%1 products, %2 variants, %3 price lines, %4 pictures")
        .arg(db.execAndGet("SELECT count(*) FROM products").getInt())
        .arg(db.execAndGet("SELECT count(*) FROM product_variants").getInt())
        .arg(db.execAndGet("SELECT count(*) FROM variant_pricings").getInt())
        .arg(db.execAndGet("SELECT count(*) FROM product_images").getInt());
  }));
  std::printf("mirrored: %s\n", qPrintable(rows));
  std::printf("refresh path:        %9.1f ms\n", refreshMs);
  std::printf("plain insert:        %9.1f ms\n", plainMs);
  std::printf("ratio:               %9.2f (target <= 2)\n", refreshMs / plainMs);
  std::printf("unchanged refresh:   %9.1f ms\n", unchangedMs);

  // Offline reads of the whole branch with every variant, price line and picture.
  const int reads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  std::vector<double> readMs;
  qsizetype readProducts = 0;
  std::vector<double> readCpuMs;
  for (int i = 0; i < reads; ++i) {
    timer.restart();
    const double cpuBefore = processCpuMs();
    const QList<ProductModel> offline = test::await(repo.searchProducts(1), std::chrono::minutes(10));
    readMs.push_back(timer.nsecsElapsed() / 1e6);
    readCpuMs.push_back(processCpuMs() - cpuBefore);
    readProducts = offline.size();
    if (readProducts != count || offline.first().variants.value_or(QList<VariantModel>()).size() != 3) {
      std::fprintf(stderr, "offline read answered %lld products\n", static_cast<long long>(readProducts));
      return 1;
    }
  }
  std::sort(readMs.begin(), readMs.end());
  std::printf("offline read:        %9.1f ms median of %d (%.1f to %.1f), %lld products (target <= 150)\n",
              readMs[readMs.size() / 2], reads, readMs.front(), readMs.back(), static_cast<long long>(readProducts));
  std::sort(readCpuMs.begin(), readCpuMs.end());
  std::printf("offline read (CPU): %9.1f ms median of %d (%.1f to %.1f), all threads of the process\n",
              readCpuMs[readCpuMs.size() / 2], reads, readCpuMs.front(), readCpuMs.back());
  std::printf("peak memory:         %9.1f MiB\n", peakKilobytes() / 1024.0);
  // Let the failing picture downloads end before the cache goes.
  test::waitUntil([&] { return images.activeDownloads() == 0; }, std::chrono::seconds(60));
  return 0;
#endif
}
