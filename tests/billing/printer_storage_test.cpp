/*
 * Exercises a service that keeps a printer list as one JSON text under the key saved_printers. The
 * tests of the service give it an in-memory store, call its save, remove and read operations, and
 * then check the list it returns, the raw text left in the store, or both. The store can answer
 * late or refuse writes, which lets the tests overlap changes and follow an error back to the
 * caller. In each of them the store is declared before the service that works on it, so it
 * outlives the service.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "core/services/printer_storage_service.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <qcoro/qcorotimer.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <chrono>
#include <vector>

#include <map>

using namespace velto;

namespace {

// Preferences kept in memory; a write can be made to fail.
class MemoryPreferences final : public StringPreferences {
 public:
  QCoro::Task<std::optional<QString>> getString(QString key) override {
    if (slow) {
      // Like a store behind a channel: the answer comes on a later turn of the event loop.
      co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    // Looked up after the wait, so the answer includes whatever was stored in the meantime.
    const auto found = values.find(key);
    co_return found == values.end() ? std::nullopt : std::optional<QString>(found->second);
  }
  QCoro::Task<> setString(QString key, QString value) override {
    // Counted on entry, so a write that then throws is counted too.
    ++writes;
    if (slow) {
      co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    if (failWrites) {
      throw std::runtime_error("preferences are read-only");
    }
    // Until this line runs a reader still gets the old text. With slow set, that gap is what lets
    // overlapping changes collide.
    values[key] = value;
    co_return;
  }

  std::map<QString, QString> values;
  int writes = 0;
  bool failWrites = false;
  bool slow = false;
};

PrinterModel network(const char* name, const char* address) {
  return PrinterModel{.name = QString::fromLatin1(name),
                      .address = QString::fromLatin1(address),
                      .connectionType = PrinterConnectionType::network};
}

// Printers built here share one address, so the service takes two of them for the same entry
// whatever their names.
PrinterModel usb(const char* name) {
  return PrinterModel{.name = QString::fromLatin1(name),
                      .address = PrinterModel::kWindowsPrinterAddress,
                      .connectionType = PrinterConnectionType::usb};
}

QStringList names(const QList<PrinterModel>& printers) {
  QStringList out;
  for (const auto& printer : printers) {
    out.append(printer.name);
  }
  return out;
}

}  // namespace

// Q_OBJECT in a source file needs the .moc include at the end; without it the class does not link.
class PrinterStorageTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void unreadableStoreReadsEmpty_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << "";
    QTest::newRow("null") << "null";
    QTest::newRow("object") << "{}";
    QTest::newRow("malformed") << "[{\"name\":";
    QTest::newRow("element not an object") << R"([1])";
    // Printer A is complete, yet the expected list is empty: one bad element voids the whole list
    // instead of being skipped.
    QTest::newRow("one unreadable element")
        << R"([{"name":"A","address":"h","connectionType":"network"},{"name":"B","address":"h2","connectionType":"bluetooth"}])";
    QTest::newRow("name not a string") << R"([{"name":5,"address":"h","connectionType":"network"}])";
    QTest::newRow("vendor id as text") << R"([{"name":"A","address":"h","connectionType":"usb","vendorId":"3"}])";
    QTest::newRow("vendor id with a fraction")
        << R"([{"name":"A","address":"h","connectionType":"usb","vendorId":3.7}])";
    // The number is the largest a qint64 can hold, and it is still expected to be refused.
    QTest::newRow("vendor id out of range")
        << R"([{"name":"A","address":"h","connectionType":"usb","vendorId":9223372036854775807}])";
  }
  void unreadableStoreReadsEmpty() {
    QFETCH(QString, stored);
    MemoryPreferences preferences;
    preferences.values[QStringLiteral("saved_printers")] = stored;
    PrinterStorageService service(preferences);
    QVERIFY(test::await(service.getSavedPrinters()).isEmpty());
    QCOMPARE(preferences.values[QStringLiteral("saved_printers")], stored);  // left unchanged
    // Comparing the text would miss a rewrite with identical content; the counter does not.
    QCOMPARE(preferences.writes, 0);
  }

  void readsLooseNumbersAndDefaults() {
    MemoryPreferences preferences;
    preferences.values[QStringLiteral("saved_printers")] =
        R"([{"name":"Front","address":"Windows Printer","connectionType":"usb","vendorId":3.0,"productId":null}])";
    PrinterStorageService service(preferences);
    const auto printers = test::await(service.getSavedPrinters());
    QCOMPARE(printers.size(), 1);
    // 3.0 has no fraction and is read as 3, whereas 3.7 in the rows above voids the list.
    QCOMPARE(printers[0].vendorId, std::optional<qint64>(3));
    QVERIFY(!printers[0].productId);
    QVERIFY(!printers[0].isConnected);
    // The check asks whether the optional holds a value, so a stored false would fail it.
    QVERIFY(!printers[0].answersStatus);  // saved before the connection test asked: not known
    QCOMPARE(printers[0].connectionType, PrinterConnectionType::usb);
  }

  void savesReplacesAndRemovesByAddress() {
    MemoryPreferences preferences;
    PrinterStorageService service(preferences);
    test::await(service.savePrinter(network("Kitchen", "192.168.1.50:9100")));

    const QJsonArray stored =
        QJsonDocument::fromJson(preferences.values[QStringLiteral("saved_printers")].toUtf8()).array();
    QCOMPARE(stored.size(), 1);
    const QJsonObject entry = stored[0].toObject();
    QCOMPARE(entry.keys().size(), 7);
    // An absent key gives an undefined value, for which isNull is false, so this also proves that
    // the nulls are written out.
    QVERIFY(entry.value(QStringLiteral("vendorId")).isNull() && entry.value(QStringLiteral("productId")).isNull());
    QCOMPARE(entry.value(QStringLiteral("connectionType")), QJsonValue(QStringLiteral("network")));
    QCOMPARE(entry.value(QStringLiteral("isConnected")), QJsonValue(false));
    QVERIFY(entry.value(QStringLiteral("answersStatus")).isNull());

    test::await(service.savePrinter(network("Bar", "192.168.1.50")));  // another address, another entry
    test::await(service.savePrinter(usb("Office")));
    PrinterModel tested = network("Kitchen 2", "192.168.1.50:9100").copyWith(std::nullopt, true);
    tested.answersStatus = false;  // what its connection test found is kept with it
    test::await(service.savePrinter(tested));
    test::await(service.savePrinter(usb("Counter")));  // the one USB entry is replaced
    auto printers = test::await(service.getSavedPrinters());
    // A save replaces in place: Kitchen 2 keeps Kitchen's first position, and Counter takes the
    // one Office had.
    QCOMPARE(names(printers), (QStringList{"Kitchen 2", "Bar", "Counter"}));
    QVERIFY(printers[0].isConnected);
    QCOMPARE(printers[0].answersStatus, std::optional<bool>(false));

    test::await(service.removePrinter(network("whatever", "192.168.1.99")));
    QCOMPARE(names(test::await(service.getSavedPrinters())), (QStringList{"Kitchen 2", "Bar", "Counter"}));
    test::await(service.removePrinter(network("Bar", "192.168.1.50")));
    // The name differs from the stored Kitchen 2, because removal matches on the address alone.
    test::await(service.removePrinter(network("x", "192.168.1.50:9100")));
    test::await(service.removePrinter(usb("y")));
    QCOMPARE(preferences.values[QStringLiteral("saved_printers")], QStringLiteral("[]"));
  }

  void unreadableEntryIsOverwrittenOnSave() {
    MemoryPreferences preferences;
    preferences.values[QStringLiteral("saved_printers")] = QStringLiteral("not json");
    PrinterStorageService service(preferences);
    test::await(service.savePrinter(network("Kitchen", "10.0.0.2")));
    QCOMPARE(names(test::await(service.getSavedPrinters())), QStringList{"Kitchen"});
  }

  // Saves and removals that overlap run one after the other: none reads the list before the one
  // started earlier has written it, so no printer is lost.
  void overlappingChangesAllPersist() {
    MemoryPreferences preferences;
    preferences.slow = true;
    PrinterStorageService service(preferences);
    std::vector<QCoro::Task<>> running;
    // A QCoro task starts when it is called, so the five changes are under way before the first is
    // awaited. If they did not queue, Bar's save could read the list before Kitchen was written
    // and then overwrite it.
    running.push_back(service.savePrinter(network("Kitchen", "10.0.0.2")));
    running.push_back(service.savePrinter(network("Bar", "10.0.0.3")));
    running.push_back(service.savePrinter(usb("Office")));
    running.push_back(service.removePrinter(network("Bar", "10.0.0.3")));
    running.push_back(service.savePrinter(network("Terrace", "10.0.0.4")));
    for (auto& task : running) {
      test::await(std::move(task));
    }
    // Bar is added second and removed fourth, which leaves the other three in the order they were
    // saved.
    QCOMPARE(names(test::await(service.getSavedPrinters())), (QStringList{"Kitchen", "Office", "Terrace"}));
    QCOMPARE(preferences.writes, 5);
  }

  void failingWriteReachesTheCaller() {
    MemoryPreferences preferences;
    preferences.failWrites = true;
    PrinterStorageService service(preferences);
    // The exception starts in setString and has to pass through savePrinter and the await to
    // arrive here.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::await(service.savePrinter(network("Kitchen", "h"))));
  }

  void recordText() {
    QCOMPARE(network("K", "h:1").toString(),
             QStringLiteral("PrinterModel(name: K, address: h:1, connectionType: network, vendorId: null, productId: "
                            "null, isConnected: false, answersStatus: null)"));
    QCOMPARE(PrinterModel::fromJson(usb("U").toJson()), usb("U"));
  }
};

VELTO_TEST_CLASS(PrinterStorageTest);
#include "printer_storage_test.moc"
