/*
 * Checks how CartRepository keeps a cart snapshot in two places: the currentSnapshot member and a
 * JSON text in the secure store. Each test builds its own StorageFixture, so stored entries do not
 * carry over, and reads or seeds f.entries directly to see the store apart from the repository.
 * Calls that reach the store go through await, while currentSnapshot is read and cleared directly.
 * The data-driven tests cover stored texts that must read as no snapshot, and which carts count as
 * having content.
 */
#include "repositories/cart_repo/cart_repo.h"
#include "support/await.h"
#include "support/core_fixtures.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest>

using namespace velto;
using velto::test::await;
using velto::test::StorageFixture;

namespace {

// Builds an equal cart on each call, so a test can compare against a second call. Lines (9101,
// 9100) and tables (7, 5) run in descending id order, so a round trip that sorted them would not
// compare equal.
CartSnapshotModel fullCart() {
  CartSnapshotModel cart;
  cart.items = {
      OrderItemModel{QStringLiteral("9101"), 9001, QStringLiteral("Momo"), QStringLiteral("Chicken - Half"), 79.49, 2},
      OrderItemModel{QStringLiteral("9100"), 9001, QStringLiteral("Momo"), QStringLiteral("Chicken - Full"), 120.5, 1}};
  cart.orderType = OrderTypeModel{1, QStringLiteral("Dine In"), 1, std::nullopt, std::nullopt};
  cart.customerName = QStringLiteral("Sita");
  cart.address = QStringLiteral("Thamel");
  cart.phone = QStringLiteral("9800000000");
  cart.selectedTables = {PropertyModel{7, QStringLiteral("T7"), 1, 4, std::nullopt, std::nullopt, std::nullopt},
                         PropertyModel{5, QStringLiteral("T5"), 1, 2, std::nullopt, std::nullopt, std::nullopt}};
  return cart;
}

}  // namespace

// The cart store's two copies: in memory and under "pendingCartSnapshot" in the secure store.
class CartRepositoryTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void savedSnapshotReadsBackEqual() {
    StorageFixture f;
    CartRepository cart(f.storage());
    // A store without the entry gives an empty optional, not an error.
    QCOMPARE(await(cart.getPendingCartSnapshot()), std::nullopt);

    const CartSnapshotModel saved = fullCart();
    await(cart.savePendingCartSnapshot(saved));
    QVERIFY(f.entries.contains(QStringLiteral("pendingCartSnapshot")));
    // Saving also makes it the in-memory snapshot.
    QCOMPARE(cart.currentSnapshot, std::optional<CartSnapshotModel>(saved));

    // Another instance over the same store (as after a restart) reads the same lines, type, texts and
    // tables, in the same order.
    CartRepository restarted(f.storage());
    const std::optional<CartSnapshotModel> read = await(restarted.getPendingCartSnapshot());
    QVERIFY(read.has_value());
    QCOMPARE(*read, saved);
    // Sorting by id would put 5 first here and 9100 on the next line.
    QCOMPARE(read->selectedTables.first().id, qint64(7));
    QCOMPARE(read->items.first().id, QStringLiteral("9101"));
    // Reading does not touch the in-memory snapshot.
    QCOMPARE(restarted.currentSnapshot, std::nullopt);

    // Without an order type or texts, they read back absent.
    CartSnapshotModel bare;
    bare.items = saved.items;
    await(cart.savePendingCartSnapshot(bare));
    const QJsonObject stored = QJsonDocument::fromJson(f.entries.value("pendingCartSnapshot").toUtf8()).object();
    // QJsonObject::value gives Undefined for a missing key, and isNull() is false for that, so the
    // key must be written with an explicit null.
    QVERIFY(stored.value(QStringLiteral("orderType")).isNull());
    // The same instance returned the full cart earlier, so this passes only if each call reads the
    // store again.
    QCOMPARE(*await(restarted.getPendingCartSnapshot()), bare);
  }

  void clearingOneCopyKeepsTheOther() {
    StorageFixture f;
    CartRepository cart(f.storage());
    await(cart.savePendingCartSnapshot(fullCart()));

    await(cart.clearPendingCartSnapshot());
    QVERIFY(!f.entries.contains(QStringLiteral("pendingCartSnapshot")));
    QCOMPARE(cart.currentSnapshot, std::optional<CartSnapshotModel>(fullCart()));

    // The first half removed the stored entry, so it has to be saved again before the opposite
    // case can be checked.
    await(cart.savePendingCartSnapshot(fullCart()));
    cart.clearCurrentSnapshot();
    QCOMPARE(cart.currentSnapshot, std::nullopt);
    QCOMPARE(await(cart.getPendingCartSnapshot()), std::optional<CartSnapshotModel>(fullCart()));
  }

  // Apart from the first two rows, each text is a valid object with one defect, so a single check
  // in the reader has to reject it.
  void unreadableTextCountsAsNone_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << QStringLiteral("{items:");
    QTest::newRow("a JSON array") << QStringLiteral("[]");
    QTest::newRow("no items") << QStringLiteral("{\"selectedTables\":[]}");
    QTest::newRow("no tables") << QStringLiteral("{\"items\":[]}");
    QTest::newRow("items not an array") << QStringLiteral("{\"items\":{},\"selectedTables\":[]}");
    QTest::newRow("a line that is not an object") << QStringLiteral("{\"items\":[3],\"selectedTables\":[]}");
    QTest::newRow("a line without its price") << QStringLiteral(
        "{\"items\":[{\"id\":\"1\",\"productId\":1,\"name\":\"a\",\"variant\":\"b\",\"quantity\":1}],"
        "\"selectedTables\":[]}");
    // Both lists are valid here; the number 98 under phone alone makes the whole snapshot
    // unreadable.
    QTest::newRow("a name that is not text") << QStringLiteral("{\"items\":[],\"selectedTables\":[],\"phone\":98}");
  }
  void unreadableTextCountsAsNone() {
    QFETCH(QString, text);
    StorageFixture f;
    // Written straight into the store, because saving through the repository would produce
    // well-formed text.
    f.entries.insert(QStringLiteral("pendingCartSnapshot"), text);
    CartRepository cart(f.storage());
    QCOMPARE(await(cart.getPendingCartSnapshot()), std::nullopt);
    // It stays stored until it is deleted.
    QCOMPARE(f.entries.value(QStringLiteral("pendingCartSnapshot")), text);
  }

  void contentDecidesWhetherLeavingAsks_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("tables");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("content");
    QTest::newRow("empty") << 0 << 0 << QString() << false;
    // Two spaces are not an empty string, so hasContent() has to disregard whitespace.
    QTest::newRow("blank name") << 0 << 0 << QStringLiteral("  ") << false;
    QTest::newRow("a name") << 0 << 0 << QStringLiteral("Sita") << true;
    QTest::newRow("a line") << 1 << 0 << QString() << true;
    QTest::newRow("a table") << 0 << 1 << QString() << true;
  }
  void contentDecidesWhetherLeavingAsks() {
    QFETCH(int, lines);
    QFETCH(int, tables);
    QFETCH(QString, name);
    QFETCH(bool, content);
    CartSnapshotModel cart;
    const CartSnapshotModel full = fullCart();
    // mid(0, 0) gives an empty list and mid(0, 1) just the first element, so the counts in the
    // rows switch lines and tables on separately.
    cart.items = full.items.mid(0, lines);
    cart.selectedTables = full.selectedTables.mid(0, tables);
    // A null QString leaves customerName unset, whereas the blank name is not null and does get
    // assigned.
    if (!name.isNull()) {
      cart.customerName = name;
    }
    QCOMPARE(cart.hasContent(), content);
  }
};

VELTO_TEST_CLASS(CartRepositoryTest);

#include "cart_repo_test.moc"
