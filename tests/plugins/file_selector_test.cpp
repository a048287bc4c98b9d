/*
 * Opens the file selector plugin's dialogs through its channel and operates them as a user would.
 * A call is started without blocking, the test waits for the dialog to show, types a name or
 * rejects it, then waits for the call to finish and checks the answer. Filter conversion is also
 * tested directly, without a dialog. Each test gets a fresh temporary directory with two files and
 * a folder, and a fresh plugin host. Both are shared through members, so a dialog left open cannot
 * reach the next test.
 */
#include "file_selector/file_selector_plugin.h"
#include "plugin_host.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using plugins::FileSelectorPlugin;

namespace {
// The content does not matter, only that the file exists, since an open dialog accepts existing
// files alone.
void touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("x");
}
}  // namespace

class FileSelectorTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Runs before each test function and each data row, so tests may open dialogs and pick files
  // without affecting one another.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    touch(m_dir->filePath(QStringLiteral("notes.txt")));
    touch(m_dir->filePath(QStringLiteral("logo.png")));
    QDir(m_dir->path()).mkdir(QStringLiteral("exports"));
    m_host = std::make_unique<test::PluginHost>(FileSelectorPlugin::kRegistrationName,
                                                &FileSelectorPluginRegisterWithRegistrar,
                                                QString::fromLatin1(FileSelectorPlugin::kChannel));
  }
  void cleanup() {
    // The host goes first, so the plugin and its view are gone before the directory they may still
    // be showing is deleted.
    m_host.reset();
    m_dir.reset();
  }

  void filters_data() {
    QTest::addColumn<QVariant>("filters");
    QTest::addColumn<QStringList>("expected");  // empty with an error expected
    QTest::newRow("none") << QVariant() << QStringList{};
    // "png", ".jpg" and "*.gif" are three ways to write an extension; each ends up as a "*."
    // pattern.
    QTest::newRow("spellings of an extension")
        << QVariant(QVariantList{QVariantMap{{"label", "Images"}, {"extensions", QStringList{"png", ".jpg", "*.gif"}}}})
        << QStringList{"Images (*.png *.jpg *.gif)"};
    // A missing label is replaced by the pattern itself, and missing extensions mean every file,
    // "*".
    QTest::newRow("no label, no extension")
        << QVariant(QVariantList{QVariantMap{{"extensions", QStringList{"xlsx"}}}, QVariantMap{{"label", "All"}}})
        << QStringList{"*.xlsx (*.xlsx)", "All (*)"};
    // Qt reads the patterns of a name filter from its brackets, so brackets in a label would be
    // taken for patterns. They are dropped and the words kept.
    QTest::newRow("brackets in the label")
        << QVariant(QVariantList{QVariantMap{{"label", "Sheets (Excel)"}, {"extensions", QStringList{"xlsx"}}}})
        << QStringList{"Sheets Excel (*.xlsx)"};
  }

  void filters() {
    QFETCH(QVariant, filters);
    QFETCH(QStringList, expected);
    QCOMPARE(FileSelectorPlugin::nameFilters(filters), expected);
  }

  void badFilters_data() {
    QTest::addColumn<QString>("extension");
    QTest::newRow("wildcard") << "*";
    QTest::newRow("space") << "p g";
    // A separator inside one extension would slip a second pattern into the filter, so it is
    // refused like a wildcard or a space.
    QTest::newRow("two patterns") << "png;*.exe";
    QTest::newRow("empty") << "";
  }

  void badFilters() {
    QFETCH(QString, extension);
    const QVariantMap arguments{
        {QStringLiteral("filters"), QVariantList{QVariantMap{{"label", "X"}, {"extensions", QStringList{extension}}}}}};
    VELTO_EXPECT_ERROR(m_host->error(QStringLiteral("openFile"), arguments), "bad-arguments");
    // The arguments are checked before a dialog is made, so a refused call leaves none open.
    QVERIFY(!m_host->plugin<FileSelectorPlugin>()->activeDialog());
  }

  void openFileAccepted() {
    // Returns while the dialog is still open; the call object reports through done and answer
    // later.
    auto call = test::startCall(
        m_host->channel(), QStringLiteral("openFile"),
        QVariantMap{{QStringLiteral("title"), QStringLiteral("Choose a logo")},
                    {QStringLiteral("initialDirectory"), m_dir->path()},
                    {QStringLiteral("filters"),
                     QVariantList{QVariantMap{{"label", "Images"}, {"extensions", QStringList{"png"}}}}}});
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), m_host->view());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose a logo"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->nameFilters(), QStringList{"Images (*.png)"});
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_dir->path()).canonicalPath());

    // A second dialog is refused while this one is open.
    VELTO_EXPECT_ERROR(m_host->error(QStringLiteral("openFile")), "already-active");

    QVERIFY(type(dialog, QStringLiteral("logo.png")));
    // QFileDialog makes accept() protected, while QDialog has it public. The cast gets past that,
    // and virtual dispatch still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the choice like the button does
    QVERIFY(test::waitUntil([&] { return call->done; }));
    QCOMPARE(QFileInfo(call->answer.toString()).canonicalFilePath(),
             QFileInfo(m_dir->filePath(QStringLiteral("logo.png"))).canonicalFilePath());
    // Once the call is answered the plugin has let go of the dialog, so another can be opened.
    QVERIFY(!m_host->plugin<FileSelectorPlugin>()->activeDialog());
  }

  void cancelAnswersNull_data() {
    QTest::addColumn<QString>("method");
    QTest::newRow("openFile") << "openFile";
    QTest::newRow("openFiles") << "openFiles";
    QTest::newRow("saveFile") << "saveFile";
    QTest::newRow("getDirectory") << "getDirectory";
  }

  void cancelAnswersNull() {
    QFETCH(QString, method);
    // One set of arguments serves all four methods, as none of them needs more than a starting
    // directory.
    auto call =
        test::startCall(m_host->channel(), method, QVariantMap{{QStringLiteral("initialDirectory"), m_dir->path()}});
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    dialog->reject();
    QVERIFY(test::waitUntil([&] { return call->done; }));
    // Cancelling is an ordinary outcome: the answer is null, with no error and no empty list, even
    // for openFiles.
    QVERIFY(call->answer.isNull());
  }

  void saveFileSuggestsName() {
    auto call = test::startCall(m_host->channel(), QStringLiteral("saveFile"),
                                QVariantMap{{QStringLiteral("initialDirectory"), m_dir->path()},
                                            {QStringLiteral("suggestedName"), QStringLiteral("sales_invoice.xlsx")}});
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Nothing is typed here, so the accepted name can only come from suggestedName.
    static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the choice like the button does
    QVERIFY(test::waitUntil([&] { return call->done; }));
    QCOMPARE(QFileInfo(call->answer.toString()).fileName(), QStringLiteral("sales_invoice.xlsx"));
    QCOMPARE(QFileInfo(call->answer.toString()).dir().canonicalPath(), QDir(m_dir->path()).canonicalPath());

    // A suggested name has to be a bare file name; "../" would lead out of the starting directory.
    VELTO_EXPECT_ERROR(m_host->error(QStringLiteral("saveFile"),
                                     QVariantMap{{QStringLiteral("suggestedName"), QStringLiteral("../outside.xlsx")}}),
                       "bad-arguments");
  }

  void getDirectory() {
    auto call = test::startCall(m_host->channel(), QStringLiteral("getDirectory"),
                                QVariantMap{{QStringLiteral("initialDirectory"), m_dir->path()}});
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QVERIFY(type(dialog, QStringLiteral("exports")));
    static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the choice like the button does
    QVERIFY(test::waitUntil([&] { return call->done; }));
    QCOMPARE(QDir(call->answer.toString()).canonicalPath(),
             QDir(m_dir->filePath(QStringLiteral("exports"))).canonicalPath());
  }

  void openFilesAnswersAList() {
    auto call = test::startCall(m_host->channel(), QStringLiteral("openFiles"),
                                QVariantMap{{QStringLiteral("initialDirectory"), m_dir->path()}});
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    // Several names are entered in quotes with a space between them, the form Qt's dialog splits
    // into separate files.
    QVERIFY(type(dialog, QStringLiteral("\"notes.txt\" \"logo.png\"")));
    static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the choice like the button does
    QVERIFY(test::waitUntil([&] { return call->done; }));
    // Checks the type as well, since toStringList() would also turn a single string into a list.
    QCOMPARE(call->answer.typeId(), QMetaType::QStringList);
    QCOMPARE(call->answer.toStringList().size(), 2);
    QCOMPARE(QFileInfo(call->answer.toStringList().at(0)).fileName(), QStringLiteral("notes.txt"));
    QCOMPARE(QFileInfo(call->answer.toStringList().at(1)).fileName(), QStringLiteral("logo.png"));
  }

  // The view going away while the dialog is open ends the call instead of leaving it hanging.
  void viewDestroyedWhileOpen() {
    auto call = test::startCall(m_host->channel(), QStringLiteral("openFile"), QVariantMap{});
    QFileDialog* dialog = openDialog();
    QVERIFY(dialog);
    // Qt deletes child widgets along with their parent, so this is what the dialog goes through
    // when the view is destroyed. Deleting it directly keeps the host alive to deliver the answer.
    delete dialog;
    QVERIFY(test::waitUntil([&] { return call->done; }));
    QVERIFY(call->answer.isNull());
  }

 private:
  // Types into the dialog's file name field, as the user would.
  static bool type(QFileDialog* dialog, const QString& text) {
    // This is the object name of the field in Qt's own widget dialog. A native dialog has no such
    // child, so the result is false and the caller's QVERIFY fails.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) {
      return false;
    }
    field->setText(text);
    return true;
  }

  QFileDialog* openDialog() {
    FileSelectorPlugin* plugin = m_host->plugin<FileSelectorPlugin>();
    // The result of the wait is not checked here: after a timeout the pointer may be null, which
    // is why callers verify it before use.
    test::waitUntil([plugin] { return plugin->activeDialog() && plugin->activeDialog()->isVisible(); });
    return plugin->activeDialog();
  }

  // Declared before the host, so that even without cleanup() the directory would outlive it:
  // members are destroyed in reverse order.
  std::unique_ptr<QTemporaryDir> m_dir;
  std::unique_ptr<test::PluginHost> m_host;
};

VELTO_TEST_CLASS(FileSelectorTest);
#include "file_selector_test.moc"
