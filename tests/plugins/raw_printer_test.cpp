/*
 * Checks how the raw printing plugin behaves when it cannot reach a print service. The environment
 * is changed once for the whole class, before init() builds the first host, and put back after the
 * last test. Two kinds of failure are kept apart: a well-formed job that cannot be delivered gives
 * a normal answer with printed set to false, while malformed arguments make the call itself fail
 * with an error code.
 */
#include "plugin_host.h"
#include "raw_printer/raw_printer_plugin.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;
using plugins::RawPrinterPlugin;

namespace {
// The length is given because the data ends in a zero byte, which a plain C string conversion
// would drop: 23 bytes instead of 24.
const QByteArray kReceipt = QByteArray("\x1b@Velto test receipt\n\x1dV\x00", 24);
}

// The print service is pointed at a loopback port where nothing listens, so these tests see a
// machine without a running CUPS whatever the machine has.
class RawPrinterTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    // The variable belongs to the whole process, so the old value is kept for test classes that
    // run later.
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", "127.0.0.1:1");
  }
  void cleanupTestCase() {
    // qgetenv gives an empty array for a variable that is not set, so empty means the variable is
    // removed again.
    if (m_previousServer.isEmpty()) {
      qunsetenv("CUPS_SERVER");
    } else {
      qputenv("CUPS_SERVER", m_previousServer);
    }
  }
  void init() {
    m_host =
        std::make_unique<test::PluginHost>(RawPrinterPlugin::kRegistrationName, &RawPrinterPluginRegisterWithRegistrar,
                                           QString::fromLatin1(RawPrinterPlugin::kChannel));
  }
  void cleanup() { m_host.reset(); }

  void noPrintService() {
    const QVariant printers = m_host->call(QStringLiteral("listPrinters"));
    // The type is checked first because toList() also turns a null answer into an empty list.
    QCOMPARE(printers.typeId(), QMetaType::QVariantList);
    QVERIFY(printers.toList().isEmpty());
    QVERIFY(m_host->call(QStringLiteral("printerNames")).toStringList().isEmpty());
    QVERIFY(m_host->call(QStringLiteral("defaultPrinter")).isNull());
  }

  // A job that did not reach a printer is never reported as printed.
  void printRawNotPrinted_data() {
    QTest::addColumn<QString>("printerName");
    // An empty name stands for the default printer.
    QTest::newRow("default printer") << "";
    QTest::newRow("named printer") << "EPSON_TM_T82";
  }

  void printRawNotPrinted() {
    QFETCH(QString, printerName);
    const QVariantMap answer =
        m_host
            ->call(QStringLiteral("printRaw"), QVariantMap{{QStringLiteral("printerName"), printerName},
                                                           {QStringLiteral("jobName"), QStringLiteral("Invoice 12")},
                                                           {QStringLiteral("bytes"), kReceipt}})
            .toMap();
    // A missing key would also read as false here and as 0 for jobId, so the error text is the
    // check that an empty answer cannot pass.
    QCOMPARE(answer.value(QStringLiteral("printed")).toBool(), false);
    QVERIFY(!answer.value(QStringLiteral("error")).toString().trimmed().isEmpty());
    QCOMPARE(answer.value(QStringLiteral("jobId")).toInt(), 0);
  }

  void badArguments_data() {
    QTest::addColumn<QVariantMap>("arguments");
    QTest::newRow("no bytes") << QVariantMap{};
    QTest::newRow("bytes as text") << QVariantMap{{"bytes", QStringLiteral("text")}};
    QTest::newRow("empty bytes") << QVariantMap{{"bytes", QByteArray()}};
    // This row and the next carry valid bytes, so only the printer name can be the reason for the
    // refusal.
    QTest::newRow("name with a slash") << QVariantMap{{"printerName", "../admin"}, {"bytes", kReceipt}};
    QTest::newRow("name with a line break") << QVariantMap{{"printerName", "a\nb"}, {"bytes", kReceipt}};
  }

  void badArguments() {
    QFETCH(QVariantMap, arguments);
    VELTO_EXPECT_ERROR(m_host->error(QStringLiteral("printRaw"), arguments), "bad-arguments");
  }

 private:
  QByteArray m_previousServer;
  std::unique_ptr<test::PluginHost> m_host;
};

VELTO_TEST_CLASS(RawPrinterTest);
#include "raw_printer_test.moc"
