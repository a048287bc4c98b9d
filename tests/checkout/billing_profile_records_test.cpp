// The billing profile records: strict reading with ids cut to whole numbers, and their JSON form.
#include "core/json/json_fields.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace velto;

namespace {

// Feeds one sample profile through the billing profile model and the repository's set-up mapping.
// The sample goes in through fromJson, is checked field by field, comes out through toJson and is
// read again, so reader and writer are held to the same shape. The refusal table changes one key
// of a fresh copy per row and expects a JsonTypeError. The set-up test needs no sample and
// compares whole wire objects built from the caller's keys.
QJsonObject profileJson() {
  return QJsonDocument::fromJson(R"({"id": 3.9, "branchId": 7, "branch": {"id": 2.5, "externalBranchId": 7,
      "businessId": 1, "name": "Lakeside", "branchCode": null, "attestedVatCopyDisplayed": true},
      "panNumber": "601234567", "vatNumber": null, "businessNameEn": "Lakeside Mart", "businessAddress": "Pokhara",
      "createdBy": 12.7, "setupStatus": "COMPLETED", "billType": "PAN", "isVatInclusive": false,
      "cbmsEnabled": false, "offlineSyncEnabled": true})")
      .object();
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name.
class BillingProfileRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void readsAndWrites() {
    const BranchBillingProfileModel profile = BranchBillingProfileModel::fromJson(profileJson());
    // Fractions are cut, not rounded: 3.9 gives 3, where rounding would give 4. The nested branch
    // id and the optional createdBy follow the same rule.
    QCOMPARE(profile.id, qint64(3));
    QCOMPARE(profile.branch.id, qint64(2));
    QCOMPARE(profile.createdBy, std::optional<qint64>(12));
    QCOMPARE(profile.branch.branchCode, std::nullopt);
    // The sample has no irdBranchRegRef key, while branchCode is an explicit null; both read as
    // nullopt.
    QCOMPARE(profile.branch.irdBranchRegRef, std::nullopt);
    QCOMPARE(profile.branch.attestedVatCopyDisplayed, std::optional<bool>(true));
    const QJsonObject written = profile.toJson();
    // The sample has 13 top-level keys and lacks businessNameNp. Writing adds it as null, which
    // makes 14, so empty optionals are written out instead of dropped.
    QCOMPARE(written.keys().size(), 14);
    QCOMPARE(written["vatNumber"], QJsonValue(QJsonValue::Null));
    QCOMPARE(written["businessNameNp"], QJsonValue(QJsonValue::Null));
    QCOMPARE(written["branch"].toObject()["irdBranchRegRef"], QJsonValue(QJsonValue::Null));
    QCOMPARE(BranchBillingProfileModel::fromJson(written), profile);
  }

  void refusesWhatDoesNotFit_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    // Undefined stands for an absent key, unlike Null, which stays in the object as a value.
    QTest::newRow("missing PAN") << "panNumber" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("null status") << "setupStatus" << QJsonValue(QJsonValue::Null);
    QTest::newRow("id as text") << "id" << QJsonValue("3");
    QTest::newRow("flag as number") << "cbmsEnabled" << QJsonValue(1);
    QTest::newRow("branch missing") << "branch" << QJsonValue(QJsonValue::Undefined);
  }
  void refusesWhatDoesNotFit() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject json = profileJson();
    if (value.isUndefined()) {
      json.remove(key);
    } else {
      json.insert(key, value);
    }
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, BranchBillingProfileModel::fromJson(json));
  }

  // The set-up's wire input from the caller's keys.
  void setupWireInput() {
    const QJsonObject wire = BranchBillingProfileRepo::setupWireInput(QJsonObject{
        {"branchId", 7},
        {"businessNameEn", "Lakeside Mart"},
        {"billType", "VAT"},
        {"cbmsEmail", "ops@lakeside.test"},
        {"brandName", ""},
        {"municipality", " "},
        {"vatNumber", QJsonValue()},
        {"offlineSyncEnabled", true},
    });
    // Whole objects are compared, so a key that should have been dropped fails too. The empty
    // brandName, the null vatNumber and offlineSyncEnabled vanish, while a municipality of one
    // space is kept. cbmsEnabled and attestedVatCopyDisplayed are filled in as false.
    QCOMPARE(wire, (QJsonObject{{"externalBranchId", 7},
                                {"legalNameEn", "Lakeside Mart"},
                                {"isVatRegistered", true},
                                {"cbmsEnabled", false},
                                {"cbmsUsername", "ops@lakeside.test"},
                                {"municipality", " "},
                                {"attestedVatCopyDisplayed", false}}));
    QCOMPARE(BranchBillingProfileRepo::setupWireInput(QJsonObject{{"billType", "pan"}})["isVatRegistered"],
             QJsonValue(false));
    QCOMPARE(BranchBillingProfileRepo::setupWireInput(QJsonObject{})["isVatRegistered"], QJsonValue(false));
  }
};

VELTO_TEST_CLASS(BillingProfileRecordsTest);
#include "billing_profile_records_test.moc"
