// The report, turnover and activity-log records: strict reading (a bad element drops the whole
// answer), truncation of integers, the interval sort key, the request forms sent to the servers.
#include "blocs/export_bloc/export_event.h"
#include "core/json/json_fields.h"
#include "models/activity_log_model/activity_log_model.h"
#include "models/report_model/report_model.h"
#include "models/report_model/turnover_insight_model.h"
#include "repositories/graphql_answer.h"
#include "repositories/report_repo/report_repo.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace velto;

namespace {

// Text that is not valid JSON, or whose root is no object, gives an empty object and no error. A
// typing mistake in a literal below therefore shows up as missing keys.
QJsonObject reportObjectOf(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// A complete, valid insight that the tests copy and then break in one place. The fractional
// billCount is deliberate input for the truncation check.
const char* kInsightText = R"({"fiscalYear": "2081-82", "totalRevenue": 4500000, "grossRevenue": 4600000,
  "adjustments": 100000, "billCount": 2.9, "adjustmentCount": 1, "vatThreshold": 5000000,
  "ebillingThreshold": 100000000, "cbmsThreshold": 250000000, "vatThresholdPercent": 90,
  "ebillingThresholdPercent": 4.5, "cbmsThresholdPercent": 1.8, "warningLevel": "high",
  "recommendedActions": ["Talk to your tax adviser."]})";

}  // namespace

class ReportRecordsTest : public QObject {
  Q_OBJECT

 private slots:
  void overviewListsDropTheWholeAnswerForOneBadElement_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("answer");
    // The number of records expected, or -1 where reading must throw. Zero is an ordinary result:
    // an answer without usable records is not a failure.
    QTest::addColumn<int>("kept");
    // The first element is valid and only the second has an unknown status. Reading must throw all
    // the same, so the valid one is not returned on its own.
    QTest::newRow("status outside the six") << "getOrdersOverview"
                                            << R"({"getOrdersOverview": [
        {"date": "2024-05-13", "totalOrders": 1, "avgDuration": 0, "deliveryCount": 0, "dineInCount": 1,
         "statusBreakdown": [{"count": 1, "status": "completed"}]},
        {"date": "2024-05-14", "totalOrders": 1, "avgDuration": 0, "deliveryCount": 0, "dineInCount": 1,
         "statusBreakdown": [{"count": 1, "status": "refunded"}]}]})"
                                            << -1;
    // Text is not converted to a number, even when it holds one, and the fault lies two levels
    // down: a bad nested entry spoils the whole answer too.
    QTest::newRow("count as a string") << "getSalesOverview"
                                       << R"({"getSalesOverview": [{"date": "d",
        "totalRevenue": 1, "salesByType": [{"orderTypeId": 1, "orderTypeName": "Dine In", "revenue": 1,
        "orderCount": "3"}]}]})" << -1;
    // Null and 4 are passed over and one record remains. The strictness applies to the fields of
    // an object, not to list elements of another kind.
    QTest::newRow("elements that are no objects are skipped")
        << "getSalesOverview"
        << R"({"getSalesOverview": [null, 4, {"date": "d", "totalRevenue": 1.5, "salesByType": []}]})" << 1;
    QTest::newRow("root that is no array") << "getSalesOverview"
                                           << R"({"getSalesOverview": {"date": "d"}})" << 0;
    QTest::newRow("root absent") << "getOrdersOverview"
                                 << R"({})" << 0;
  }
  void overviewListsDropTheWholeAnswerForOneBadElement() {
    QFETCH(QString, field);
    QFETCH(QString, answer);
    QFETCH(int, kept);
    const std::optional<QJsonObject> data = reportObjectOf(answer.toUtf8().constData());
    // Wrapped in a lambda so that the reading happens inside the macro that expects the exception,
    // not before it.
    const auto read = [&] {
      // The record type has to be fixed at compile time, so the row's field name chooses between
      // two instantiations. Any other name would be read as sales.
      return field == QLatin1String("getOrdersOverview") ? answerRecords<OrderOverviewModel>(data, field).size()
                                                         : answerRecords<SalesOverviewModel>(data, field).size();
    };
    if (kept < 0) {
      // The repository turns the failure into an empty list.
      QVERIFY_THROWS_EXCEPTION(std::exception, read());
    } else {
      QCOMPARE(read(), kept);
    }
  }

  void integersAreTruncatedAndEveryKeyIsRequired() {
    const OrderOverviewModel overview = OrderOverviewModel::fromJson(reportObjectOf(
        R"({"date": "d", "totalOrders": 3.0, "avgDuration": 12.5, "deliveryCount": 2.9, "dineInCount": -1.5,
            "statusBreakdown": [{"count": 1.99, "status": "pending_payment"}]})"));
    QCOMPARE(overview.totalOrders, 3);
    QCOMPARE(overview.deliveryCount, 2);
    // Truncation goes towards zero: -1.5 becomes -1, where rounding down would give -2.
    QCOMPARE(overview.dineInCount, -1);
    QCOMPARE(overview.statusBreakdown.first().count, 1);
    // The server's word order differs from the enumerator's: pending_payment is read as
    // paymentPending.
    QCOMPARE(overview.statusBreakdown.first().status, OrderStatus::paymentPending);
    // 2^63 does not fit: refused, never converted.
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError,
                             BillingSalesByType::fromJson(reportObjectOf(
                                 R"({"billType": "", "category": "c", "revenue": 1, "billCount": 9.3e18})")));

    const TurnoverInsightModel insight = TurnoverInsightModel::fromJson(reportObjectOf(kInsightText));
    QCOMPARE(insight.billCount, 2);
    QCOMPARE(insight.recommendedActions, QList<QString>{QStringLiteral("Talk to your tax adviser.")});
    // The round trip starts from the model, where billCount is already 2, so the fraction lost on
    // the first read does not make the two differ.
    QCOMPARE(TurnoverInsightModel::fromJson(insight.toJson()), insight);
    // Each broken case starts from a fresh copy of the valid text, so only the one change can
    // cause the exception.
    QJsonObject withoutActions = reportObjectOf(kInsightText);
    withoutActions.remove(QStringLiteral("recommendedActions"));
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, TurnoverInsightModel::fromJson(withoutActions));
    QJsonObject numberAction = reportObjectOf(kInsightText);
    // A number in the list is refused and not turned into the text 1.
    numberAction.insert(QStringLiteral("recommendedActions"), QJsonArray{1});
    QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, TurnoverInsightModel::fromJson(numberAction));
  }

  void auditEntriesReadTheirIdAsTextAndKeepAbsentValuesAbsent() {
    const BillAuditEntry entry = BillAuditEntry::fromJson(reportObjectOf(
        R"({"id": 42, "action": "BILL_CREATED", "billId": 7.8, "branchId": 1, "userId": null,
            "createdAt": "2024-05-13T09:00:00Z"})"));
    QCOMPARE(entry.id, QStringLiteral("42"));
    // Optional integers are truncated like required ones: 7.8 gives 7.
    QCOMPARE(entry.billId, std::optional<qint64>(7));
    // A null value (userId) and missing keys (grandTotal, invoiceNumber) end the same way, as an
    // empty optional and not as 0.
    QVERIFY(!entry.userId && !entry.grandTotal && !entry.invoiceNumber);
    QCOMPARE(BillAuditEntry::fromJson(entry.toJson()), entry);
    QVERIFY(entry.toString().startsWith(QStringLiteral("BillAuditEntry(id: 42, action: BILL_CREATED, billId: 7")));
    QCOMPARE(BillAuditEntry::fromJson(reportObjectOf(R"({"id": "bill-7", "action": "a", "branchId": 1,
        "grandTotal": 113, "createdAt": "t"})"))
                 .grandTotal,
             std::optional<double>(113));
    // In turn: id missing, id null, branchId given as text, createdAt missing. Null is thus
    // accepted for an optional field such as userId but not for a required one.
    for (const char* broken : {R"({"action": "a", "branchId": 1, "createdAt": "t"})",
                               R"({"id": null, "action": "a", "branchId": 1, "createdAt": "t"})",
                               R"({"id": 1, "action": "a", "branchId": "1", "createdAt": "t"})",
                               R"({"id": 1, "action": "a", "branchId": 1})"}) {
      QVERIFY_THROWS_EXCEPTION(json::JsonTypeError, BillAuditEntry::fromJson(reportObjectOf(broken)));
    }
  }

  void intervalLabelsSortByTheirDate_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("key");
    // The key is year * 10000 + month * 100 + day, so comparing numbers compares dates. Parts the
    // label does not give count as 0.
    QTest::newRow("day") << "2024-05-13" << qint64(20240513);
    QTest::newRow("instant") << "2024-05-13T18:30:00Z" << qint64(20240513);
    // With an offset, the day is taken in UTC: 02:00 at +05:45 is 20:15 on the day before, hence
    // 12 and not 13.
    QTest::newRow("offset moves the day") << "2024-05-13T02:00:00+05:45" << qint64(20240512);
    // Without an offset nothing is shifted, so a late hour stays on its own day.
    QTest::newRow("local time") << "2024-05-13T23:30:00" << qint64(20240513);
    // The day part is 0, which sorts a month ahead of every day and week inside it.
    QTest::newRow("month") << "2024-05" << qint64(20240500);
    // The first day of the span counts: 20240500 + 13.
    QTest::newRow("week in a month") << "2024-05 13-19" << qint64(20240513);
    QTest::newRow("day and time with a space") << "2024-05-13 10:00" << qint64(20240500);
    // The quarter adds nothing to the key; only the year is left.
    QTest::newRow("quarter") << "2024-Q2" << qint64(20240000);
    QTest::newRow("words") << "Week 20" << qint64(0);
    // The year does not fit an integer and counts as 0. What remains is month 5 and first day 1:
    // 500 + 1 = 501.
    QTest::newRow("huge year cannot overflow") << "99999999999999999999-05 1-2" << qint64(501);
  }
  void intervalLabelsSortByTheirDate() {
    QFETCH(QString, label);
    QFETCH(qint64, key);
    QCOMPARE(getSortableDate(label), key);
  }

  void requestsCarryTheWireForms() {
    const ReportInput input{QStringLiteral("2024-04-13T00:00:00.000Z"), QStringLiteral("2024-05-13T10:30:00.000Z"),
                            GroupBy::lastQuarter};
    QCOMPARE(input.toJson(), reportObjectOf(R"({"fromDate": "2024-04-13T00:00:00.000Z",
        "toDate": "2024-05-13T10:30:00.000Z", "groupBy": "lastQuarter"})"));
    // This text form has the type name in front and is not what is sent; the request above carries
    // the bare name.
    QCOMPARE(toString(GroupBy::lastWeek), QStringLiteral("GroupBy.lastWeek"));
    QStringList billing;
    // The billing names are compared in the order of kAllGroupBy, so reordering that list or
    // adding a value means changing the expected names too.
    for (GroupBy value : kAllGroupBy) {
      billing.append(groupByBillingName(value));
    }
    QCOMPARE(billing, (QStringList{"DAY", "WEEK", "MONTH", "QUARTER", "YEAR"}));

    StartExport log;
    log.fileName = QStringLiteral("activity_log_bulk_export");
    log.reportType = ExportReportType::activityLog;
    log.branchId = 1;
    log.fiscalYear = QStringLiteral("2081-82");
    log.email = QStringLiteral("a@b.c");
    // Sets the optional to an empty text, which is not the same as leaving it unset. The expected
    // input has no dateFrom, so an empty text must be left out as well.
    log.dateFrom = QString();
    // Called without a key, so none appears in the result. The file name is missing from it too,
    // as it never goes to the server.
    QCOMPARE(exportReportInput(log), reportObjectOf(R"({"branchId": 1, "email": "a@b.c", "fiscalYear": "2081-82",
        "reportType": "ACTIVITY_LOG"})"));
    StartExport returns = log;
    returns.fileName = QStringLiteral("sales_return_bulk_export");
    returns.reportType = ExportReportType::billList;
    returns.branchId = 2;
    returns.dateFrom.reset();
    returns.adjustmentType = QStringLiteral("sales_return");
    returns.dateFrom = QStringLiteral("2024-05-01");
    returns.dateTo = QStringLiteral("2024-05-31");
    returns.status = QStringLiteral("issued");  // never sent
    // Compares the whole object, so a status that slipped in would fail here just as a missing
    // date would.
    QCOMPARE(exportReportInput(returns), reportObjectOf(R"({"adjustmentType": "sales_return", "branchId": 2,
        "dateFrom": "2024-05-01", "dateTo": "2024-05-31", "email": "a@b.c", "fiscalYear": "2081-82",
        "reportType": "BILL_LIST"})"));
    QVERIFY(
        returns.toString().startsWith(QStringLiteral("ExportEvent.startExport(fileName: sales_return_bulk_export, "
                                                     "reportType: ExportReportType.billList")));
  }

  void billedIntervalsBecomeSalesIntervals() {
    const BillingTimeSeriesInterval billed = BillingTimeSeriesInterval::fromJson(reportObjectOf(
        R"({"date": "2024-05", "totalRevenue": 339, "salesByType": [
            {"billType": "", "category": "abbreviated", "revenue": 113, "billCount": 1},
            {"billType": "VAT", "category": "standard", "revenue": 226, "billCount": 2}]})"));
    const SalesOverviewModel sales = billed.toSalesOverview();
    QCOMPARE(sales.date, QStringLiteral("2024-05"));
    QCOMPARE(sales.totalRevenue, 339.0);
    // Billing knows no order type, so the id is 0. The name is billType, or category where
    // billType is empty: the first entry becomes abbreviated, the second VAT and not standard. The
    // bill count takes the place of the order count.
    QCOMPARE(sales.salesByType,
             (QList<SalesByTypeModel>{{0, QStringLiteral("abbreviated"), 113, 1}, {0, QStringLiteral("VAT"), 226, 2}}));
  }
};

VELTO_TEST_CLASS(ReportRecordsTest);
#include "report_records_test.moc"
