/*
 * Turns report presets into names, labels and day counts, maps billing intervals from JSON, and
 * computes sort keys from interval labels. Each preset function is a switch over the same
 * enumerators, so a new preset needs a case in each of them. ReportInput sends the wire name,
 * whereas the billing overview has its own words. A billing interval read here can be reshaped
 * into a sales interval, and its label can be ordered with getSortableDate.
 */
#include "models/report_model/report_model.h"

#include "core/json/json_fields.h"
#include "models/inventory/inventory_fields.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace velto {

namespace {
using json::required;
using json::truncRequired;

const auto kBillingSalesByTypeFields = std::make_tuple(
    required("billType", &BillingSalesByType::billType), required("category", &BillingSalesByType::category),
    required("revenue", &BillingSalesByType::revenue), truncRequired("billCount", &BillingSalesByType::billCount));
const auto kBillingIntervalFields = std::make_tuple(required("date", &BillingTimeSeriesInterval::date),
                                                    required("totalRevenue", &BillingTimeSeriesInterval::totalRevenue),
                                                    required("salesByType", &BillingTimeSeriesInterval::salesByType));

// A piece of an interval label read as a decimal integer; 0 when it is not one (or does not fit 32 bits,
// so that year × 10000 can never overflow).
qint64 sortablePieceValue(const QString& piece) {
  // Only an optional sign followed by ASCII digits passes: "13" is read as 13, while "1st" or an
  // empty piece counts as 0.
  static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
  if (!digits.match(piece).hasMatch()) {
    return 0;
  }
  bool ok = false;
  const int value = piece.toInt(&ok);
  return ok ? value : 0;
}

// Two decimal places each for month and day keep keys in calendar order: 2024, 5 and 13 give
// 20240000 + 500 + 13 = 20240513. The parts are not range-checked here.
qint64 sortableKey(qint64 year, qint64 month, qint64 day) { return year * 10000 + month * 100 + day; }
}  // namespace

QString groupByWireName(GroupBy value) {
  switch (value) {
    case GroupBy::today:
      return QStringLiteral("today");
    case GroupBy::lastWeek:
      return QStringLiteral("lastWeek");
    case GroupBy::lastMonth:
      return QStringLiteral("lastMonth");
    case GroupBy::lastQuarter:
      return QStringLiteral("lastQuarter");
    case GroupBy::lastYear:
      return QStringLiteral("lastYear");
  }
  // Reached only by a value outside the enumerators. With no default case, the compiler can warn
  // about a preset that is not handled.
  return QString();
}

QString groupByBillingName(GroupBy value) {
  switch (value) {
    case GroupBy::today:
      return QStringLiteral("DAY");
    case GroupBy::lastWeek:
      return QStringLiteral("WEEK");
    case GroupBy::lastMonth:
      return QStringLiteral("MONTH");
    case GroupBy::lastQuarter:
      return QStringLiteral("QUARTER");
    case GroupBy::lastYear:
      return QStringLiteral("YEAR");
  }
  return QString();
}

QString groupByLabel(GroupBy value) {
  switch (value) {
    case GroupBy::today:
      return QStringLiteral("Today");
    case GroupBy::lastWeek:
      return QStringLiteral("Last Week");
    case GroupBy::lastMonth:
      return QStringLiteral("Last Month");
    case GroupBy::lastQuarter:
      return QStringLiteral("Last Quarter");
    case GroupBy::lastYear:
      return QStringLiteral("Last Year");
  }
  return QString();
}

// Fixed day counts, not calendar lengths: lastMonth is 30 days back whatever the month.
int groupByDaysBack(GroupBy value) {
  switch (value) {
    case GroupBy::today:
      return 0;
    case GroupBy::lastWeek:
      return 7;
    case GroupBy::lastMonth:
      return 30;
    case GroupBy::lastQuarter:
      return 90;
    case GroupBy::lastYear:
      return 365;
  }
  // The fallback equals the result for today, so a caller cannot tell the two apart.
  return 0;
}

QString toString(GroupBy value) { return QStringLiteral("GroupBy.") + groupByWireName(value); }

QJsonObject ReportInput::toJson() const {
  return QJsonObject{{QStringLiteral("fromDate"), fromDate},
                     {QStringLiteral("toDate"), toDate},
                     {QStringLiteral("groupBy"), groupByWireName(groupBy)}};
}

QString ReportInput::toString() const {
  // The qualifier is needed because the member toString hides the free function here. Passing all
  // three texts to one arg call keeps a "%1" inside a value from being replaced.
  return QStringLiteral("ReportInput(fromDate: %1, toDate: %2, groupBy: %3)")
      .arg(fromDate, toDate, velto::toString(groupBy));
}

SalesOverviewModel BillingTimeSeriesInterval::toSalesOverview() const {
  SalesOverviewModel sales;
  sales.totalRevenue = totalRevenue;
  sales.date = date;
  // Entries keep their order and are neither merged nor summed; the total above is the interval's
  // own figure.
  for (const BillingSalesByType& type : salesByType) {
    sales.salesByType.append(
        SalesByTypeModel{0, type.billType.isEmpty() ? type.category : type.billType, type.revenue, type.billCount});
  }
  return sales;
}

qint64 getSortableDate(const QString& label) {
  const qsizetype space = label.indexOf(QLatin1Char(' '));
  if (space >= 0) {
    const QStringList head = label.left(space).split(QLatin1Char('-'));
    // A first word without a hyphen falls through to the forms below.
    if (head.size() >= 2) {
      QString dayPart = label.mid(space + 1);
      // Cuts at the first space, then at the first hyphen; a missing separator keeps the whole
      // piece. "2024-05 13-19" has the head "2024-05" and the day part "13-19", which becomes
      // "13", so the key is 20240513.
      dayPart =
          dayPart.left(dayPart.indexOf(QLatin1Char(' ')) < 0 ? dayPart.size() : dayPart.indexOf(QLatin1Char(' ')));
      dayPart =
          dayPart.left(dayPart.indexOf(QLatin1Char('-')) < 0 ? dayPart.size() : dayPart.indexOf(QLatin1Char('-')));
      return sortableKey(sortablePieceValue(head.at(0)), sortablePieceValue(head.at(1)), sortablePieceValue(dayPart));
    }
  }
  // The hyphen guarantees the two pieces read below. "2024-05" gives 20240500, and day 0 sorts a
  // month before its own days.
  if (label.size() == 7 && label.contains(QLatin1Char('-'))) {
    const QStringList pieces = label.split(QLatin1Char('-'));
    return sortableKey(sortablePieceValue(pieces.at(0)), sortablePieceValue(pieces.at(1)), 0);
  }
  // Anchored only at the start, so a date followed by a time passes as well.
  static const QRegularExpression calendarDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}"));
  if (!calendarDate.match(label).hasMatch()) {
    return 0;
  }
  const QDateTime read = QDateTime::fromString(label, Qt::ISODateWithMs);
  // Catches text with the right shape but no real date, such as "2024-13-40".
  if (!read.isValid()) {
    return 0;
  }
  // A label without a zone keeps the day as written; one with a zone or offset is counted on its
  // UTC day. "2024-05-13T02:00:00+05:45" is 20:15 UTC the day before, so its key is 20240512.
  const QDate date = read.timeSpec() == Qt::LocalTime ? read.date() : read.toUTC().date();
  return sortableKey(date.year(), date.month(), date.day());
}

VELTO_RECORD_FIELDS(BillingSalesByType, kBillingSalesByTypeFields)
VELTO_RECORD_FIELDS(BillingTimeSeriesInterval, kBillingIntervalFields)

}  // namespace velto
