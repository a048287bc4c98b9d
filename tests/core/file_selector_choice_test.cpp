#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/services/file_selector.h"
#include "engine/messenger.h"
#include "support/await.h"
#include "support/fake_channel.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::FakeChannel;

// A screen's choice of a picture through the file selector channel.
class FileSelectorChoiceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The request names the picture's kinds behind "Choose" and one "Images" filter, with the
  // quality asked for; the path chosen comes back.
  void chosenPictureComesBack() {
    engine::Messenger messenger;
    FakeChannel files(&messenger, QStringLiteral("velto/file_selector"));
    files.on(QStringLiteral("openFile"), [](const QVariant&) { return QVariant(QStringLiteral("/tmp/logo.png")); });
    Providers providers;
    providers.addValue<engine::Messenger>(messenger);

    const QString path = await(FileSelector::chooseImage(
        providers, QStringLiteral("Choose a logo"), QStringList{"png", "jpg"}, lcBranch, QStringLiteral("logo"), 85));
    QCOMPARE(path, QStringLiteral("/tmp/logo.png"));
    QCOMPARE(files.callCount(QStringLiteral("openFile")), 1);
    const QVariantMap asked = files.calls().constFirst().second.toMap();
    QCOMPARE(asked.value(QStringLiteral("title")).toString(), QStringLiteral("Choose a logo"));
    QCOMPARE(asked.value(QStringLiteral("acceptLabel")).toString(), QStringLiteral("Choose"));
    QCOMPARE(asked.value(QStringLiteral("imageQuality")).toInt(), 85);
    const QVariantList filters = asked.value(QStringLiteral("filters")).toList();
    QCOMPARE(filters.size(), 1);
    const QVariantMap filter = filters.constFirst().toMap();
    QCOMPARE(filter.value(QStringLiteral("label")).toString(), QStringLiteral("Images"));
    QCOMPARE(filter.value(QStringLiteral("extensions")).toStringList(), (QStringList{"png", "jpg"}));

    // Without a quality asked for, none is sent.
    files.clearCalls();
    await(FileSelector::chooseImage(providers, QStringLiteral("Choose a photo"), QStringList{"png"}, lcBranch,
                                    QStringLiteral("photo")));
    QVERIFY(!files.calls().constFirst().second.toMap().contains(QStringLiteral("imageQuality")));
  }

  // A failing selector is logged under the caller's category and reads as no choice: the screen
  // goes on as after a cancel, and nothing escapes to the detached task that asked.
  void failingSelectorReadsAsNoChoice() {
    engine::Messenger messenger;
    FakeChannel files(&messenger, QStringLiteral("velto/file_selector"));
    files.on(QStringLiteral("openFile"), [](const QVariant&) { return QVariant(QStringLiteral("/tmp/never.png")); });
    files.failNext(QStringLiteral("openFile"), 1, QStringLiteral("unavailable"));
    Providers providers;
    providers.addValue<engine::Messenger>(messenger);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The photo picker failed: ")));
    QString path = QStringLiteral("unset");
    try {
      path = await(FileSelector::chooseImage(providers, QStringLiteral("Choose a photo"), QStringList{"png"}, lcAuth,
                                             QStringLiteral("photo")));
    } catch (const std::exception& error) {
      QFAIL(qPrintable(QStringLiteral("the failure escaped: %1").arg(QString::fromUtf8(error.what()))));
    }
    QVERIFY(path.isEmpty());
    QCOMPARE(files.callCount(QStringLiteral("openFile")), 1);
  }

  // Without a platform (no messenger) there is nothing to choose.
  void noPlatformNoChoice() {
    Providers providers;
    QVERIFY(await(FileSelector::chooseImage(providers, QStringLiteral("Choose a photo"), QStringList{"png"}, lcAuth,
                                            QStringLiteral("photo")))
                .isEmpty());
  }
};

VELTO_TEST_CLASS(FileSelectorChoiceTest);
#include "file_selector_choice_test.moc"
