#include "support/await.h"
#include "support/core_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using velto::StorageService;
using velto::test::await;
using velto::test::StorageFixture;

class StorageServiceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void tokensRoundTripAndPartialSave() {
    StorageFixture f;
    await(f.storage().saveTokens(QStringLiteral("a1"), QStringLiteral("r1")));
    await(f.storage().saveTokens(QStringLiteral("a2"), std::nullopt));
    QCOMPARE(await(f.storage().getAccessToken()), std::optional<QString>(QStringLiteral("a2")));
    QCOMPARE(await(f.storage().getRefreshToken()), std::optional<QString>(QStringLiteral("r1")));
    // Tokens live only in the secure store, never in the preferences file.
    QCOMPARE(f.entries.value(QStringLiteral("accessToken")), QStringLiteral("a2"));
    QVERIFY(!f.storage().preferences().contains(QStringLiteral("accessToken")));
  }

  // The access token is read from the secure store once and then kept, as written or cleared here:
  // every request sends it, and each read of the store is a round trip to the system keychain. After
  // a failed write the store is asked again.
  void accessTokenIsReadFromTheStoreOnce() {
    StorageFixture f;
    StorageService& s = f.storage();
    f.entries.insert(QStringLiteral("accessToken"), QStringLiteral("stored"));
    const auto reads = [&f] {
      int count = 0;
      for (const auto& [method, arguments] : f.channel().calls()) {
        count += method == QStringLiteral("read") &&
                 arguments.toMap().value(QStringLiteral("key")) == QStringLiteral("accessToken");
      }
      return count;
    };
    QCOMPARE(await(s.getAccessToken()), std::optional<QString>(QStringLiteral("stored")));
    QCOMPARE(await(s.getAccessToken()), std::optional<QString>(QStringLiteral("stored")));
    QCOMPARE(reads(), 1);

    await(s.saveTokens(QStringLiteral("new"), std::nullopt));
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(await(s.getAccessToken()), std::optional<QString>(QStringLiteral("new")));
    }
    QCOMPARE(f.entries.value(QStringLiteral("accessToken")), QStringLiteral("new"));
    await(s.clearTokens());
    QCOMPARE(await(s.getAccessToken()), std::nullopt);
    QVERIFY(!f.entries.contains(QStringLiteral("accessToken")));
    QCOMPARE(reads(), 1);

    // The write and its one repetition fail: the store is asked again.
    f.entries.insert(QStringLiteral("accessToken"), QStringLiteral("kept"));
    f.channel().failNext(QStringLiteral("write"), 2);
    QVERIFY_THROWS_EXCEPTION(std::exception, await(s.saveTokens(QStringLiteral("lost"), std::nullopt)));
    QCOMPARE(await(s.getAccessToken()), f.entries.contains(QStringLiteral("accessToken"))
                                            ? std::optional<QString>(f.entries.value(QStringLiteral("accessToken")))
                                            : std::nullopt);
    QCOMPARE(reads(), 2);
  }

  void clearTokens_data() {
    QTest::addColumn<QString>("posFlag");  // stored "isPosModeActive", empty for none
    QTest::addColumn<bool>("branchKept");
    QTest::newRow("no POS entry") << QString() << false;
    QTest::newRow("POS off") << QStringLiteral("false") << false;
    QTest::newRow("POS on") << QStringLiteral("true") << true;
    QTest::newRow("POS text not exactly true") << QStringLiteral("TRUE") << false;
  }
  void clearTokens() {
    QFETCH(QString, posFlag);
    QFETCH(bool, branchKept);
    StorageFixture f;
    StorageService& s = f.storage();
    await(s.saveTokens(QStringLiteral("a"), QStringLiteral("r")));
    if (!posFlag.isEmpty()) {
      f.entries.insert(QStringLiteral("isPosModeActive"), posFlag);
    }
    await(s.savePosAdminEmail(QStringLiteral("owner@velto.test")));
    await(s.saveCartSnapshot(QStringLiteral("{\"items\":[]}")));
    await(s.saveBillingDevice(7, QStringLiteral("{}")));
    await(s.saveUserId(12));
    await(s.saveCachedUser(QStringLiteral("{\"id\":12}")));
    await(s.saveSelectedBranch(7));
    await(s.saveCachedBranch(QStringLiteral("{\"id\":7}")));
    await(s.saveShowPaymentPending(true));

    await(s.clearTokens());

    QCOMPARE(await(s.getAccessToken()), std::nullopt);
    QCOMPARE(await(s.getRefreshToken()), std::nullopt);
    QCOMPARE(await(s.getUserId()), std::nullopt);
    QCOMPARE(await(s.getCachedUser()), std::nullopt);
    QCOMPARE(await(s.getSelectedBranch()).has_value(), branchKept);
    QCOMPARE(await(s.getCachedBranch()).has_value(), branchKept);
    // Untouched: POS owner, pending cart, devices, dashboard switch.
    QVERIFY(await(s.getPosAdminEmail()).has_value());
    QVERIFY(await(s.getCartSnapshot()).has_value());
    QVERIFY(await(s.getBillingDevice(7)).has_value());
    QCOMPARE(await(s.getShowPaymentPending()), std::optional<bool>(true));
  }

  void firstLaunchClearsLeftoversOnce() {
    StorageFixture f;
    f.entries.insert(QStringLiteral("accessToken"), QStringLiteral("old"));
    f.entries.insert(QStringLiteral("refreshToken"), QStringLiteral("old-r"));
    f.entries.insert(QStringLiteral("isPosModeActive"), QStringLiteral("true"));
    await(f.storage().saveSelectedBranch(3));
    await(f.storage().clearIfFirstLaunch());
    QVERIFY(!f.entries.contains(QStringLiteral("accessToken")));
    QVERIFY(!f.entries.contains(QStringLiteral("refreshToken")));
    QCOMPARE(await(f.storage().getSelectedBranch()), std::optional<qint64>(3));  // POS flag on
    QCOMPARE(f.storage().preferences().getBool(QStringLiteral("hasLaunchedBefore")), std::optional<bool>(true));

    // The next launch (a new process over the same stores) clears nothing.
    f.entries.insert(QStringLiteral("accessToken"), QStringLiteral("new"));
    auto again = f.reopen();
    await(again->clearIfFirstLaunch());
    QCOMPARE(f.entries.value(QStringLiteral("accessToken")), QStringLiteral("new"));
  }

  void billingDevices() {
    StorageFixture f;
    StorageService& s = f.storage();
    QVERIFY(await(s.getAllBillingDevices()).isEmpty());
    f.entries.insert(QStringLiteral("deviceRegisteredAt"), QStringLiteral("2026-01-01T10:00:00"));
    await(s.clearAllBillingDevices());  // also without any device entry
    QVERIFY(!f.entries.contains(QStringLiteral("deviceRegisteredAt")));

    await(s.saveBillingDevice(7, QStringLiteral("{\"deviceId\":\"A\"}")));
    await(s.saveBillingDevice(12, QStringLiteral("{\"deviceId\":\"B\"}")));
    f.entries.insert(QStringLiteral("BillingDevice_9"), QStringLiteral("{}"));  // other case: not a device
    await(s.saveDeviceRegisteredAt(QStringLiteral("2026-01-02T10:00:00")));
    QVERIFY(f.entries.contains(QStringLiteral("billingDevice_7")));
    QCOMPARE(await(s.getBillingDevice(7)), std::optional<QString>(QStringLiteral("{\"deviceId\":\"A\"}")));
    const auto all = await(s.getAllBillingDevices());
    QCOMPARE(all.keys(), (QStringList{QStringLiteral("billingDevice_12"), QStringLiteral("billingDevice_7")}));
    await(s.clearAllBillingDevices());
    QVERIFY(await(s.getAllBillingDevices()).isEmpty());
    QVERIFY(!f.entries.contains(QStringLiteral("deviceRegisteredAt")));
    QVERIFY(f.entries.contains(QStringLiteral("BillingDevice_9")));
  }

  void posFlagAndPromoTime() {
    StorageFixture f;
    StorageService& s = f.storage();
    QCOMPARE(await(s.isPosModeActive()), false);
    await(s.setPosModeActive(true));
    QCOMPARE(f.entries.value(QStringLiteral("isPosModeActive")), QStringLiteral("true"));
    QCOMPARE(await(s.isPosModeActive()), true);
    await(s.setPosModeActive(false));
    QCOMPARE(f.entries.value(QStringLiteral("isPosModeActive")), QStringLiteral("false"));

    const QDateTime shown(QDate(2026, 5, 1), QTime(9, 30, 15, 250));
    await(s.savePromoShownTime(shown));
    QCOMPARE(await(s.getPromoShownTime()), std::optional<QDateTime>(shown));
    s.preferences().setString(QStringLiteral("promoShownTime"), QStringLiteral("not a date"));
    QCOMPARE(await(s.getPromoShownTime()), std::nullopt);
  }

  void secureWriteRetriesOnce() {
    StorageFixture f;
    f.channel().failNext(QStringLiteral("write"), 1);
    await(f.storage().saveCartSnapshot(QStringLiteral("{}")));
    QCOMPARE(f.entries.value(QStringLiteral("pendingCartSnapshot")), QStringLiteral("{}"));
    QCOMPARE(f.channel().callCount(QStringLiteral("write")), 2);
    QCOMPARE(f.channel().callCount(QStringLiteral("delete")), 1);

    // A second failure reaches the caller: exactly one retry.
    f.channel().clearCalls();
    f.channel().failNext(QStringLiteral("write"), 2);
    QVERIFY_THROWS_EXCEPTION(velto::engine::ChannelError, await(f.storage().setPosModeActive(true)));
    QCOMPARE(f.channel().callCount(QStringLiteral("write")), 2);
  }

  void multiStepStopsAtFirstFailure() {
    StorageFixture f;
    await(f.storage().saveTokens(QStringLiteral("a"), QStringLiteral("r")));
    await(f.storage().saveUserId(5));
    f.channel().failNext(QStringLiteral("delete"), 1);
    QVERIFY_THROWS_EXCEPTION(velto::engine::ChannelError, await(f.storage().clearTokens()));
    // Nothing after the failing first step ran.
    QCOMPARE(await(f.storage().getUserId()), std::optional<qint64>(5));
  }

  void singletonCanBeReplaced() {
    StorageFixture f;
    StorageService::setInstance(&f.storage());
    QCOMPARE(&StorageService::instance(), &f.storage());
    StorageService::setInstance(nullptr);
  }
};

VELTO_TEST_CLASS(StorageServiceTest);
#include "storage_service_test.moc"
