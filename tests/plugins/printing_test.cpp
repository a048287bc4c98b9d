/*
 * Drives the printing plugin through its method channel and judges it by its answers, its error
 * codes and the files it leaves on disk. Every test gets a new host and an empty temporary folder
 * from init(), so no document carries over from one test to the next. Jobs that should succeed
 * pass an outputPath, which turns the result into a PDF file; the tests compare the first bytes of
 * that file, not the printed content. Refusals go through VELTO_EXPECT_ERROR, which leaves the
 * test function at the first mismatch.
 */
#include "plugin_host.h"
#include "printing/printing_plugin.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using plugins::PrintingPlugin;

namespace {
// Encodes a plain red picture in memory, so no image file has to ship with the tests. QBuffer
// writes straight into bytes, which holds the whole PNG once save() returns.
QByteArray pngBytes() {
  QImage image(240, 120, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Reads at most five bytes, the length of the "%PDF-" mark the tests look for. A file that is
// missing or cannot be opened gives an empty array, so the caller's comparison fails without a
// separate existence check.
QByteArray fileHead(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
}
}  // namespace

class PrintingTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_host = std::make_unique<test::PluginHost>(PrintingPlugin::kRegistrationName, &PrintingPluginRegisterWithRegistrar,
                                                QString::fromLatin1(PrintingPlugin::kChannel));
  }
  void cleanup() {
    // The host goes before the folder, so the plugin is gone by the time its output files are
    // deleted.
    m_host.reset();
    m_dir.reset();
  }

  // The list mirrors the print service's printers, whatever this machine has.
  void listPrinters() {
    const QVariantList printers = m_host->call(QStringLiteral("listPrinters")).toList();
    // Both sides are read at run time, so the test also holds on a machine without printers: 0
    // equals 0 and the loop body is skipped.
    QCOMPARE(printers.size(), QPrinterInfo::availablePrinters().size());
    for (const QVariant& printer : printers) {
      const QVariantMap record = printer.toMap();
      QVERIFY(!record.value(QStringLiteral("name")).toString().isEmpty());
      QVERIFY(record.contains(QStringLiteral("isDefault")));
    }
    const QVariant fallback = m_host->call(QStringLiteral("defaultPrinter"));
    // Having no default printer is a valid state: the plugin must then answer null rather than an
    // error or an empty record.
    QCOMPARE(fallback.isNull(), QPrinterInfo::defaultPrinter().isNull());
  }

  // Pictures from bytes or from a file become a PDF document when an output path is given.
  void printImageToFile() {
    const QString fromBytes = m_dir->filePath(QStringLiteral("bytes.pdf"));
    const QVariantMap answer =
        m_host
            ->call(QStringLiteral("printImage"), QVariantMap{{QStringLiteral("bytes"), pngBytes()},
                                                             {QStringLiteral("outputPath"), fromBytes},
                                                             {QStringLiteral("jobName"), QStringLiteral("logo")}})
            .toMap();
    QCOMPARE(answer.value(QStringLiteral("printed")).toBool(), true);
    QCOMPARE(fileHead(fromBytes), QByteArray("%PDF-"));

    const QString picture = m_dir->filePath(QStringLiteral("logo.png"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngBytes());
    // Closing flushes what QFile still buffers; without it the plugin could read a cut-off PNG.
    file.close();
    const QString fromPath = m_dir->filePath(QStringLiteral("path.pdf"));
    m_host->call(QStringLiteral("printImage"),
                 QVariantMap{{QStringLiteral("path"), picture}, {QStringLiteral("outputPath"), fromPath}});
    QCOMPARE(fileHead(fromPath), QByteArray("%PDF-"));
  }

  void printTextToFile() {
    const QString output = m_dir->filePath(QStringLiteral("text.pdf"));
    QString longText;
    // Builds 200 numbered lines, 0 to 199, so the job is much longer than a single short string.
    for (int i = 0; i < 200; ++i) {
      longText += QStringLiteral("Line %1 of the day's closing report\n").arg(i);
    }
    const QVariantMap answer =
        m_host
            ->call(QStringLiteral("printText"),
                   QVariantMap{{QStringLiteral("text"), longText}, {QStringLiteral("outputPath"), output}})
            .toMap();
    QCOMPARE(answer.value(QStringLiteral("printed")).toBool(), true);
    QCOMPARE(fileHead(output), QByteArray("%PDF-"));
  }

  void refusedDocuments() {
    // All refusals below that name an output use this one path, so a single check at the end
    // covers them together.
    const QString output = m_dir->filePath(QStringLiteral("never.pdf"));
    VELTO_EXPECT_ERROR(
        m_host->error(QStringLiteral("printImage"), QVariantMap{{QStringLiteral("bytes"), QByteArray("not a picture")},
                                                                {QStringLiteral("outputPath"), output}}),
        "bad-document");
    VELTO_EXPECT_ERROR(
        m_host->error(QStringLiteral("printImage"),
                      QVariantMap{{QStringLiteral("path"), m_dir->filePath(QStringLiteral("absent.png"))},
                                  {QStringLiteral("outputPath"), output}}),
        "bad-document");
    // With neither bytes nor path there is no document to judge, so the code is bad-arguments and
    // not bad-document.
    VELTO_EXPECT_ERROR(m_host->error(QStringLiteral("printImage"), QVariantMap{{QStringLiteral("outputPath"), output}}),
                       "bad-arguments");

    const QString binary = m_dir->filePath(QStringLiteral("binary.txt"));
    QFile file(binary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The explicit length of 7 keeps the zero byte and the "def" after it; without a length the
    // array would end at "abc". That zero byte is what makes the .txt file unfit as text.
    file.write(QByteArray("abc\0def", 7));
    file.close();
    VELTO_EXPECT_ERROR(m_host->error(QStringLiteral("printText"), QVariantMap{{QStringLiteral("path"), binary},
                                                                              {QStringLiteral("outputPath"), output}}),
                       "unsupported-format");
    // Nothing exists at this path, yet the expected code is unsupported-format and not
    // bad-document: PDF input is turned down whether or not the file is there.
    VELTO_EXPECT_ERROR(m_host->error(QStringLiteral("printPdf"), QVariantMap{{QStringLiteral("path"), output}}),
                       "unsupported-format");
    QVERIFY(!QFile::exists(output));
  }

  void printerChoice() {
    // No outputPath is given here, so the printer name matters. This check comes before the
    // possible skip and therefore runs on every machine.
    VELTO_EXPECT_ERROR(m_host->error(QStringLiteral("printImage"), QVariantMap{{QStringLiteral("bytes"), pngBytes()},
                                                                               {QStringLiteral("printerName"),
                                                                                QStringLiteral("No Such Printer 42")}}),
                       "unknown-printer");
    // QSKIP returns from the function. It has to stand before the next call, which names neither a
    // printer nor an output file and could put a real page on the default printer.
    if (!QPrinterInfo::defaultPrinter().isNull()) {
      QSKIP("this machine has a default printer; the no-printer answer is not reachable");
    }
    VELTO_EXPECT_ERROR(
        m_host->error(QStringLiteral("printText"), QVariantMap{{QStringLiteral("text"), QStringLiteral("x")}}),
        "no-printer");
  }

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
  std::unique_ptr<test::PluginHost> m_host;
};

VELTO_TEST_CLASS(PrintingTest);
#include "printing_test.moc"
