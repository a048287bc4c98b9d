#include "engine/messenger.h"
#include "engine/view_controller.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace velto;

namespace {
QCoro::Task<QVariant> echo(QString method, QVariant arguments) {
  if (method == QLatin1String("echo")) {
    co_return arguments;
  }
  throw engine::methodNotImplemented(QStringLiteral("test/echo"), method);
}

engine::ProjectPaths appProject() {
  engine::ProjectPaths project;
  project.assetsPath = QStringLiteral("data/velto_assets");
  project.icuDataPath = QStringLiteral("data/icudtl.dat");
  project.appLibraryPath = QStringLiteral("data/app.so");
  project.entryPointArguments = {QStringLiteral("a"), QStringLiteral("b c")};
  return project;
}

QString buildDir() { return qEnvironmentVariable("VELTO_BUILD_DIR"); }
}  // namespace

class EngineTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The application's start-up, begun by a test that loads it, ends once its engine is gone.
  void cleanup() { test::drainEventLoop(); }

  void channelAnswersAndErrors() {
    engine::Messenger messenger;
    messenger.setMethodCallHandler(QStringLiteral("test/echo"), &echo);
    engine::MethodChannel channel(&messenger, QStringLiteral("test/echo"));
    QCOMPARE(test::await(channel.invoke(QStringLiteral("echo"), 42)).toInt(), 42);

    try {
      test::await(channel.invoke(QStringLiteral("nope")));
      QFAIL("a missing method must fail");
    } catch (const engine::ChannelError& error) {
      QCOMPARE(error.code(), QStringLiteral("not-implemented"));
      QVERIFY(QString::fromUtf8(error.what()).contains(QLatin1String("nope")));
    }

    engine::MethodChannel missing(&messenger, QStringLiteral("test/none"));
    try {
      test::await(missing.invoke(QStringLiteral("echo")));
      QFAIL("a missing channel must fail");
    } catch (const engine::ChannelError& error) {
      QCOMPARE(error.code(), QStringLiteral("missing-channel"));
      QVERIFY(QString::fromUtf8(error.what()).contains(QLatin1String("test/none")));
    }
  }

  // A call started before the handler exists is answered once the handler is registered in the
  // same turn of the event loop (calls always cross to native code asynchronously).
  void handlerRegisteredAfterCallStarted() {
    engine::Messenger messenger;
    engine::MethodChannel channel(&messenger, QStringLiteral("test/echo"));
    auto task = channel.invoke(QStringLiteral("echo"), QStringLiteral("late"));
    messenger.setMethodCallHandler(QStringLiteral("test/echo"), &echo);
    QCOMPARE(test::await(std::move(task)).toString(), QStringLiteral("late"));
  }

  void missingLibraryGivesNoEngine() {
    engine::ProjectPaths project = appProject();
    project.appLibraryPath = QStringLiteral("data/absent.so");
    engine::ViewController controller(1280, 720, project, buildDir());
    QVERIFY(!controller.engine());
    QVERIFY(!controller.view());
    QVERIFY(controller.errorString().contains(QLatin1String("absent.so")));
  }

  void libraryWithoutEntryPointGivesNoEngine() {
    engine::ProjectPaths project = appProject();
    project.appLibraryPath = QStringLiteral("lib/libvelto_engine.so");
    engine::ViewController controller(100, 100, project, buildDir());
    QVERIFY(!controller.engine());
    QVERIFY(controller.errorString().contains(QLatin1String("entry point")));
  }

  void runsApplicationAndDrawsFirstFrame() {
    engine::ViewController controller(1280, 720, appProject(), buildDir());
    QVERIFY2(controller.engine(), qPrintable(controller.errorString()));
    QVERIFY(controller.view());
    QCOMPARE(controller.view()->size(), QSize(1280, 720));
    int frames = 0;
    // The first frame is made while the window is hidden: when the owner hears of it (and shows the
    // window), the application's content is laid out over the whole view.
    QList<QRect> content;
    controller.view()->setNextFrameCallback([&] {
      ++frames;
      for (QWidget* child : controller.view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        content.append(child->geometry());
      }
    });
    QVERIFY(!controller.view()->isVisible());
    controller.forceRedraw();
    controller.forceRedraw();
    QCOMPARE(frames, 1);  // the callback runs once and is dropped
    QCOMPARE(content, QList<QRect>{QRect(0, 0, 1280, 720)});

    auto* first = controller.engine()->registrarForPlugin("A");
    auto* again = controller.engine()->registrarForPlugin("A");
    QCOMPARE(first, again);
    QCOMPARE(first->messenger(), controller.engine()->messenger());
    QCOMPARE(first->view(), static_cast<QWidget*>(controller.view()));
  }

  // A font reload (the system's fonts changed, or the application set its font) tells the
  // application but never replaces the font the application chose.
  void fontReloadKeepsApplicationFont() {
    engine::ViewController controller(320, 200, appProject(), buildDir());
    QVERIFY2(controller.engine(), qPrintable(controller.errorString()));
    const QFont before = QApplication::font();
    QFont chosen(QStringLiteral("Velto Test Face"), 17);
    QApplication::setFont(chosen);
    int notified = 0;
    QObject::connect(controller.engine(), &engine::Engine::systemFontsChanged, [&notified] { ++notified; });
    controller.engine()->reloadSystemFonts();
    QCOMPARE(notified, 1);
    QCOMPARE(QApplication::font().family(), chosen.family());
    QCOMPARE(QApplication::font().pointSize(), 17);
    QApplication::setFont(before);
  }
};

VELTO_TEST_CLASS(EngineTest);
#include "engine_test.moc"
