/*
 * Exercises the runner from its pure helpers up to the finished program. The first tests call
 * helper functions directly with fixed inputs. The plugin tests run registration against a
 * recording registry and then call channels through its messenger, which shows when a shared
 * library is really mapped into the process. The window tests open a host window inside the test
 * process, while the last one starts a copy of the program as a child process and reads its exit
 * code and error output. The window and program tests take their input from the folder named by
 * VELTO_BUILD_DIR, so that variable has to be set.
 */
#include "common/plugin_order.h"
#include "common/project_paths_builder.h"
#include "common/window_geometry.h"
#include "deferred_plugin.h"
#include "support/await.h"
#include "support/test_registry.h"
#include "view_host_window.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using runner::WindowRect;
// Lets a WindowRect travel through QVariant, which the QTest columns and QFETCH below need. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(WindowRect)

namespace {
// An unset variable gives an empty string, so the paths built from it would start at the file
// system root and the tests using them would fail.
QString buildDir() { return qEnvironmentVariable("VELTO_BUILD_DIR"); }

// Whether the process has mapped the shared library (without loading it).
bool libraryLoaded(const QString& path) {
  // RTLD_NOLOAD makes dlopen return a handle only when the library is already resident and null
  // otherwise. RTLD_LAZY is there because dlopen requires one of the binding modes.
  void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) {
    // A successful dlopen raises the library's reference count even with RTLD_NOLOAD. Without this
    // release the probe itself would keep the library mapped.
    dlclose(handle);
  }
  return handle != nullptr;
}

// The error code a call fails with, or "" when it succeeds.
QString callError(engine::Messenger& messenger, const QString& channel, const QString& method) {
  try {
    // The reply is dropped because only the failure matters. An exception of another type is not
    // caught here and fails the calling test.
    test::await(messenger.invoke(channel, method, {}));
  } catch (const engine::ChannelError& error) {
    return error.code();
  }
  return QString();
}

// Sets the library path alone; the other project fields keep their defaults.
engine::ProjectPaths projectIn(const QString& libraryPath) {
  engine::ProjectPaths project;
  project.appLibraryPath = libraryPath;
  return project;
}

// A registry that records the order in which registrars are asked for.
class RecordingRegistry : public engine::PluginRegistry {
 public:
  // Adds an entry on every call, even for a repeated name, so a plugin registered twice shows up
  // as a longer list. The registry owns the registrar through a unique_ptr, so the returned
  // pointer stays valid when the vector grows, until the registry is destroyed.
  engine::PluginRegistrar* registrarForPlugin(const char* name) override {
    names.append(QString::fromLatin1(name));
    registrars.push_back(std::make_unique<engine::PluginRegistrar>(names.last(), &messenger, nullptr));
    return registrars.back().get();
  }
  QStringList names;
  engine::Messenger messenger;
  // Declared after messenger so that it is destroyed first: the registrars were given a pointer to
  // that messenger.
  std::vector<std::unique_ptr<engine::PluginRegistrar>> registrars;
};
}  // namespace

// Qt Test runs the private slots in the order of their declaration, calls a slot once per row of
// the matching _data slot, and runs cleanup() after each of these calls.
class RunnerTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The application's start-up, begun by a test that opens its window, ends once its engine is gone.
  void cleanup() { test::drainEventLoop(); }

  void scalesWindowByDpi_data() {
    // The column type must match the QFETCH type exactly, hence the u suffix on the values below.
    QTest::addColumn<unsigned>("dpi");
    QTest::addColumn<WindowRect>("expected");
    QTest::newRow("96") << 96u << WindowRect{10, 10, 1280, 720};
    // The position scales as 10 * 120 / 96 = 12.5 and loses its fraction, while the size comes out
    // whole: 1280 becomes 1600 and 720 becomes 900.
    QTest::newRow("120 truncates 12.5") << 120u << WindowRect{12, 12, 1600, 900};
    QTest::newRow("144") << 144u << WindowRect{15, 15, 1920, 1080};
    // 10 * 168 / 96 is 17.5. Rounding to nearest would give 18, so this row also pins truncation.
    QTest::newRow("168") << 168u << WindowRect{17, 17, 2240, 1260};
  }
  void scalesWindowByDpi() {
    QFETCH(unsigned, dpi);
    QFETCH(WindowRect, expected);
    QCOMPARE(runner::scaleToDpi(WindowRect{10, 10, 1280, 720}, dpi), expected);
  }

  void titleBarRule() {
    QCOMPARE(runner::darkTitleBarFor(0u), std::optional<bool>(true));
    QCOMPARE(runner::darkTitleBarFor(1u), std::optional<bool>(false));
    // No input value must give no decision, which differs from a decision for the light title bar
    // (false).
    QCOMPARE(runner::darkTitleBarFor(std::nullopt), std::optional<bool>());
  }

  void projectRecordPaths() {
    // The separator is passed in, so backslash paths can be checked on a system that uses slashes
    // itself.
    const auto record = runner::buildProjectRecord(L"data", L'\\');
    QCOMPARE(QString::fromStdWString(record.icuDataPath), QStringLiteral("data\\icudtl.dat"));
    QCOMPARE(QString::fromStdWString(record.appLibraryPath), QStringLiteral("data\\app.so"));
    QVERIFY(QString::fromStdWString(record.assetsPath).startsWith(QLatin1String("data\\")));
    QVERIFY(record.entryPointName.empty());
    QCOMPARE(record.engineSetting1, 0);
    QCOMPARE(record.engineSetting2, 0);
  }

  void argumentsKeepCountAndOrder_data() {
    QTest::addColumn<QByteArrayList>("raw");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QByteArrayList{} << QStringList{};
    QTest::newRow("plain and spaced") << QByteArrayList{"a", "b c"} << QStringList{"a", "b c"};
    QTest::newRow("devanagari") << QByteArrayList{"\xe0\xa4\xa8\xe0\xa5\x87\xe0\xa4\xaa\xe0\xa4\xbe\xe0\xa4\xb2"}
                                << QStringList{QString::fromUtf8("नेपाल")};
    // An argument that is not valid UTF-8 turns into an empty string but keeps its place, so "z"
    // is still the third argument.
    QTest::newRow("lone surrogate") << QByteArrayList{"a", "\xed\xa0\x80", "z"} << QStringList{"a", "", "z"};
    // The first byte announces a sequence of three bytes, but only two are present.
    QTest::newRow("truncated sequence") << QByteArrayList{"\xe0\xa4"} << QStringList{""};
    QTest::newRow("overlong slash") << QByteArrayList{"\xc0\xaf", "ok"} << QStringList{"", "ok"};
    // These four bytes would encode U+110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << QByteArrayList{"\xf4\x90\x80\x80"} << QStringList{""};
  }
  void argumentsKeepCountAndOrder() {
    QFETCH(QByteArrayList, raw);
    QFETCH(QStringList, expected);
    std::vector<std::string> input;
    for (const auto& bytes : raw) {
      // Copies the bytes unchanged, so the malformed sequences reach utf8Arguments() undecoded.
      input.push_back(bytes.toStdString());
    }
    QStringList result;
    for (const auto& argument : runner::utf8Arguments(input)) {
      // Decodes as UTF-8. Malformed bytes that got through would turn into replacement characters
      // and not match the expected empty string.
      result.append(QString::fromStdString(argument));
    }
    QCOMPARE(result, expected);
  }

  void pluginsRegisteredOnceInTableOrder() {
    RecordingRegistry registry;
    runner::registerNativePlugins(&registry);
    QStringList expected;
    for (auto name : runner::kPluginRegistrationOrder) {
      // The length is passed along with the pointer, so the conversion does not rely on a
      // terminating null.
      expected.append(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    }
    // Comparing whole lists catches a missing, extra, repeated or misplaced plugin in one step.
    QCOMPARE(registry.names, expected);
    for (const char* channel : {"velto/connectivity", "velto/file_selector", "velto/cloud_core", "velto/remote_config",
                                "velto/secure_storage", "velto/printing", "velto/url_launcher", "velto/raw_printer"}) {
      QVERIFY2(registry.messenger.hasHandler(QString::fromLatin1(channel)), channel);
    }
  }

  // The plugins built as libraries of their own are loaded by the first call on their channel: the
  // program starts without them. The URL launcher is called by nothing else in this suite.
  void sharedPluginLoadedAtFirstCall() {
    const QString library = runner::pluginLibraryDirectory() + QStringLiteral("/libplugin_url_launcher.so");
    // Checked first because a wrong path would also count as "not loaded" below and make that
    // check meaningless.
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    RecordingRegistry registry;
    runner::registerNativePlugins(&registry);
    // Mapping is a property of the whole process, so this holds only while no earlier test has
    // loaded the library. deferredPluginFailures() uses the same library and is declared after
    // this test for that reason to hold.
    QVERIFY(!libraryLoaded(library));
    // The plugin itself answers: the stand-in never knows the methods.
    QCOMPARE(callError(registry.messenger, QStringLiteral("velto/url_launcher"), QStringLiteral("noSuchMethod")),
             QStringLiteral("not-implemented"));
    QVERIFY(libraryLoaded(library));
    QCOMPARE(callError(registry.messenger, QStringLiteral("velto/url_launcher"), QStringLiteral("noSuchMethod")),
             QStringLiteral("not-implemented"));
  }

  void deferredPluginFailures_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("entryPoint");
    const QString libraries = runner::pluginLibraryDirectory();
    // The three rows fail at different stages: the directory does not exist, the library exists
    // but lacks the named function, or the function exists but the plugin does not answer on the
    // requested channel.
    QTest::newRow("no library") << QStringLiteral("/nonexistent") << QStringLiteral("velto/url_launcher")
                                << QStringLiteral("UrlLauncherPluginRegisterWithRegistrar");
    QTest::newRow("no entry point") << libraries << QStringLiteral("velto/url_launcher")
                                    << QStringLiteral("NoSuchPluginRegisterWithRegistrar");
    QTest::newRow("other channel") << libraries << QStringLiteral("velto/not_served")
                                   << QStringLiteral("UrlLauncherPluginRegisterWithRegistrar");
  }

  // A plugin that cannot be loaded or does not serve its channel fails each call, and never loops.
  void deferredPluginFailures() {
    QFETCH(QString, directory);
    QFETCH(QString, channel);
    QFETCH(QString, entryPoint);
    RecordingRegistry registry;
    // These named arrays keep the bytes alive until the test ends. Pointers taken from temporaries
    // would dangle before the calls below are made.
    const QByteArray channelName = channel.toLatin1();
    const QByteArray entryName = entryPoint.toLatin1();
    const runner::DeferredPlugin plugin{channelName.constData(), "libplugin_url_launcher.so", entryName.constData()};
    runner::registerDeferredPlugin(registry.registrarForPlugin("UrlLauncherPlugin"), plugin, directory);
    QVERIFY(registry.messenger.hasHandler(channel));
    // The second call shows that a failed attempt leaves the channel answering with the same
    // error.
    for (int call = 0; call < 2; ++call) {
      QCOMPARE(callError(registry.messenger, channel, QStringLiteral("launch")), QStringLiteral("missing-plugin"));
    }
  }

  void windowFailsWithoutApplication() {
    QTemporaryDir empty;
    runner::ViewHostWindow window(projectIn(empty.filePath(QStringLiteral("app.so"))));
    QVERIFY(!window.openWindow(QStringLiteral("velto"), QPoint(10, 10), QSize(1280, 720)));
    // The view controller outlives the failed opening, but holds no engine.
    QVERIFY(!window.viewController()->engine());
    QVERIFY(!window.nativeWindow() || !window.nativeWindow()->isVisible());
  }

  void windowShownOnlyAfterFirstFrame() {
    runner::ViewHostWindow window(projectIn(buildDir() + QStringLiteral("/data/app.so")));
    QVERIFY(window.openWindow(QStringLiteral("velto"), QPoint(10, 10), QSize(1280, 720)));
    QWidget* native = window.nativeWindow();
    QVERIFY(native);
    QCOMPARE(native->windowTitle(), QStringLiteral("velto"));
    QCOMPARE(native->size(), QSize(1280, 720));
    // The first frame was drawn offscreen during opening, and its callback showed the window.
    QVERIFY(window.viewController()->view()->framesDrawn() >= 1);
    QVERIFY(native->isVisible());
    QCOMPARE(window.viewController()->view()->geometry(), native->rect());
    native->resize(900, 500);
    // Read straight after resize() without running the event loop, so the view has to follow
    // within the resize itself.
    QCOMPARE(window.viewController()->view()->geometry(), QRect(0, 0, 900, 500));
    window.destroyNativeWindow();
    QVERIFY(!window.viewController());
  }

  // The program itself: without data/app.so it ends with 1 and never shows a window; with it, it
  // shows the window and a close ends it with 0.
  void programExitCodes() {
    const QString program = buildDir() + QStringLiteral("/velto_business");
    QTemporaryDir dir;
    // The copy sits in a folder of its own with no data folder beside it, which sets up the
    // failing run.
    QVERIFY(QFile::copy(program, dir.filePath(QStringLiteral("velto_business"))));
    QFile::setPermissions(dir.filePath(QStringLiteral("velto_business")), QFile::permissions(program));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The test never closes the window itself, so the second run depends on this setting to end
    // within the wait.
    env.insert(QStringLiteral("VELTO_RUNNER_CLOSE_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    // Started from another working directory: the data folder is found beside the program only.
    process.setWorkingDirectory(buildDir());
    process.start(dir.filePath(QStringLiteral("velto_business")), {});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(!process.readAllStandardError().contains("first frame"));

    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    QVERIFY(QFile::link(buildDir() + QStringLiteral("/data/app.so"), dir.filePath(QStringLiteral("data/app.so"))));
    // The same QProcess keeps its environment and working directory, so the runs differ only in
    // the data folder and the arguments.
    process.start(dir.filePath(QStringLiteral("velto_business")), {QStringLiteral("a"), QStringLiteral("b c")});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardError().contains("first frame"));
  }
};

VELTO_TEST_CLASS(RunnerTest);
#include "runner_test.moc"
