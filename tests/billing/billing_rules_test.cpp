/*
 * Fixes the arithmetic and wording of bills: rounding to the paisa, checked conversion to whole
 * numbers, the VAT summary, the choice of invoice type and the amount in words. Most tests are
 * tables of inputs and expected results read by a short body, so a new case is usually just a new
 * row. Amounts are doubles, so the rows gather around halves, where the binary value decides the
 * direction, and around limits. The same limit links two tables: the summary rows reach a taxable
 * amount of 10000 and just above it, and the invoice type rows show what changes there.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "core/services/ird_billing_rules_service.h"
#include "core/utils/money.h"
#include "core/utils/number_to_words.h"
#include "engine/whole_number.h"
#include "support/test_registry.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace velto;

// Test columns look their types up in Qt's meta-type system. The macro specialises a template, so
// it has to stand at global scope, ahead of the code that uses these types as columns.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(velto::InvoiceType)

class BillingRulesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Halves round away from zero, but what counts is the double after multiplying by 100, not the
  // decimal number as written.
  void roundsToCents_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("half a paisa up") << 0.005 << 0.01 << "0.01";
    // 1.005 × 100 comes out just below 100.5 and gives 100, whereas 2.675 × 100 comes out as
    // exactly 267.5 and gives 268. A different way of scaling could change either row.
    QTest::newRow("1.005 is below half in double") << 1.005 << 1.00 << "1.00";
    QTest::newRow("2.675 is exactly half as a product") << 2.675 << 2.68 << "2.68";
    QTest::newRow("negative half away from zero") << -0.025 << -0.03 << "-0.03";
    QTest::newRow("whole") << 1130.0 << 1130.0 << "1130.00";
    // Rounding -0.001 can leave a zero with a minus sign. The number comparison cannot tell the
    // two zeros apart, so the text column is what rules out "-0.00".
    QTest::newRow("tiny negative prints as zero") << -0.001 << 0.0 << "0.00";
    QTest::newRow("below one crore") << 9999999.994 << 9999999.99 << "9999999.99";
  }
  void roundsToCents() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    QFETCH(QString, formatted);
    // QCOMPARE allows a tiny relative difference between doubles, while the text below has to
    // match exactly.
    QCOMPARE(money::roundToCents(value), rounded);
    QCOMPARE(money::formatAmount(value), formatted);
    // The prefix comes before the sign, so -0.025 reads "Rs. -0.03".
    QCOMPARE(money::formatRupees(value), QStringLiteral("Rs. ") + formatted);
  }

  // Amounts become whole numbers only within range: beyond it (or not finite) there is none, never
  // a wrapped or saturated number.
  void convertsWithARangeCheck_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<std::optional<qint64>>("truncated");
    QTest::addColumn<std::optional<qint64>>("rounded");
    QTest::addColumn<std::optional<qint64>>("paisa");
    const std::optional<qint64> none;
    QTest::newRow("zero") << 0.0 << std::optional<qint64>(0) << std::optional<qint64>(0) << std::optional<qint64>(0);
    // Tells the three conversions apart: 2.5 is cut to 2, rounded to 3, and is 250 as paisa. In
    // the negative row cutting goes towards zero and rounding away from it.
    QTest::newRow("half") << 2.5 << std::optional<qint64>(2) << std::optional<qint64>(3) << std::optional<qint64>(250);
    QTest::newRow("negative half") << -2.5 << std::optional<qint64>(-2) << std::optional<qint64>(-3)
                                   << std::optional<qint64>(-250);
    QTest::newRow("a crore") << 1e7 << std::optional<qint64>(10'000'000) << std::optional<qint64>(10'000'000)
                             << std::optional<qint64>(1'000'000'000);
    // Each conversion has its own limit: 10^17 fits a qint64, but a hundred times that is 10^19,
    // above the maximum of about 9.22 × 10^18.
    QTest::newRow("whole, paisa beyond range") << 1e17 << std::optional<qint64>(100'000'000'000'000'000)
                                               << std::optional<qint64>(100'000'000'000'000'000) << none;
    // The largest qint64, 2^63 - 1, has no exact double and becomes 2^63 when converted. A check
    // for "not greater than the maximum" would therefore let this value through, so the upper
    // bound has to exclude 2^63 itself.
    QTest::newRow("2^63") << 9223372036854775808.0 << none << none << none;
    // The range is not symmetric: -2^63 is an exact double and the smallest qint64, so it is
    // accepted, though not as paisa.
    QTest::newRow("-2^63") << -9223372036854775808.0 << std::optional<qint64>(std::numeric_limits<qint64>::min())
                           << std::optional<qint64>(std::numeric_limits<qint64>::min()) << none;
    QTest::newRow("huge") << 1e300 << none << none << none;
    QTest::newRow("infinite") << double(INFINITY) << none << none << none;
    // NaN fails every ordered comparison, so a check that only asks whether a value is too small
    // or too large would miss it.
    QTest::newRow("not a number") << std::nan("") << none << none << none;
  }
  void convertsWithARangeCheck() {
    QFETCH(double, value);
    QFETCH(std::optional<qint64>, truncated);
    QFETCH(std::optional<qint64>, rounded);
    QFETCH(std::optional<qint64>, paisa);
    QCOMPARE(numbers::truncated<qint64>(value), truncated);
    QCOMPARE(numbers::rounded<qint64>(value), rounded);
    QCOMPARE(money::checkedPaisa(value), paisa);
    // toPaisa must agree with checkedPaisa wherever that has a value, and throw wherever it has
    // none.
    if (paisa) {
      QCOMPARE(money::toPaisa(value), *paisa);
    } else {
      QVERIFY_THROWS_EXCEPTION(std::range_error, money::toPaisa(value));
    }
    // The expectation is derived from the truncated column: a value is whole if cutting it changes
    // nothing. 10000000 passes, 2.5 gives none because 2 is not 2.5, and a value out of range
    // gives none as well.
    QCOMPARE(numbers::wholeNumber<qint64>(value), truncated && *truncated == value ? truncated : std::nullopt);
  }

  // The amounts of a bill to the paisa, for VAT-inclusive and exclusive prices, with and without
  // discount, and at half a paisa.
  void calculatesSummary_data() {
    // The first four columns are the inputs, the other five the expected amounts.
    QTest::addColumn<double>("subtotal");
    QTest::addColumn<double>("discount");
    QTest::addColumn<bool>("inclusive");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("expectedSubtotal");
    QTest::addColumn<double>("expectedDiscount");
    QTest::addColumn<double>("taxable");
    QTest::addColumn<double>("vat");
    QTest::addColumn<double>("payable");

    // With inclusive prices the VAT is taken out of the price: 1130 / 1.13 = 1000, the remaining
    // 130 is VAT, and the customer still pays 1130. The next row adds 13 % of 1130, which is
    // 146.90, on top.
    QTest::newRow("1130 inclusive") << 1130.0 << 0.0 << true << 13.0 << 1130.0 << 0.0 << 1000.0 << 130.0 << 1130.0;
    QTest::newRow("1130 exclusive") << 1130.0 << 0.0 << false << 13.0 << 1130.0 << 0.0 << 1130.0 << 146.9 << 1276.9;
    // 100 / 1.13 = 88.4955… rounds to 88.50, and the VAT is the remainder, 11.50. Taking the
    // remainder keeps the two parts adding up to exactly what is paid.
    QTest::newRow("100 inclusive") << 100.0 << 0.0 << true << 13.0 << 100.0 << 0.0 << 88.5 << 11.5 << 100.0;
    QTest::newRow("100 exclusive") << 100.0 << 0.0 << false << 13.0 << 100.0 << 0.0 << 100.0 << 13.0 << 113.0;
    // The discount comes off before VAT is worked out: 1000 - 100 = 900, 900 / 1.13 = 796.46,
    // leaving 103.54 as VAT.
    QTest::newRow("discount inclusive") << 1000.0 << 100.0 << true << 13.0 << 1000.0 << 100.0 << 796.46 << 103.54
                                        << 900.0;
    QTest::newRow("discount exclusive") << 1000.0 << 100.0 << false << 13.0 << 1000.0 << 100.0 << 900.0 << 117.0
                                        << 1017.0;
    // The discount is capped at the subtotal, so 2000 becomes 1500 and no amount falls below zero.
    QTest::newRow("discount above subtotal")
        << 1500.0 << 2000.0 << true << 13.0 << 1500.0 << 1500.0 << 0.0 << 0.0 << 0.0;
    // Only the upper side is capped. A discount of -10 raises the net to 110, with 14.30 VAT on it
    // and 124.30 to pay.
    QTest::newRow("negative discount is kept")
        << 100.0 << -10.0 << false << 13.0 << 100.0 << -10.0 << 110.0 << 14.3 << 124.3;
    // The discount is itself rounded to 0.01 before it is subtracted, so the printed amounts add
    // up: 100.00 - 0.01 = 99.99.
    QTest::newRow("discount of half a paisa")
        << 100.0 << 0.005 << false << 0.0 << 100.0 << 0.01 << 99.99 << 0.0 << 99.99;
    QTest::newRow("subtotal 1.005 rounds down") << 1.005 << 0.0 << false << 0.0 << 1.0 << 0.0 << 1.0 << 0.0 << 1.0;
    // 0.5 × 0.13 = 0.065 exactly half a paisa: the double product 6.5 rounds away from zero.
    QTest::newRow("VAT at half a paisa exclusive") << 0.5 << 0.0 << false << 13.0 << 0.5 << 0.0 << 0.5 << 0.07 << 0.57;
    // 10.5 / 1.13 = 9.2920…; VAT 1.21 carved out of the net.
    QTest::newRow("odd inclusive") << 10.5 << 0.0 << true << 13.0 << 10.5 << 0.0 << 9.29 << 1.21 << 10.5;
    QTest::newRow("rate zero ignores inclusive")
        << 250.456 << 0.0 << true << 0.0 << 250.46 << 0.0 << 250.46 << 0.0 << 250.46;
    // A negative rate must not lower the price, so it counts as no VAT.
    QTest::newRow("negative rate is no VAT") << 200.0 << 0.0 << false << -13.0 << 200.0 << 0.0 << 200.0 << 0.0 << 200.0;
    QTest::newRow("threshold inclusive") << 11300.0 << 0.0 << true << 13.0 << 11300.0 << 0.0 << 10000.0 << 1300.0
                                         << 11300.0;
    // 11300.02 / 1.13 = 10000.0177…, which rounds to 10000.02. Two paisa more in the price are
    // thus enough to lift the taxable amount above 10000, while the row before lands exactly on
    // it.
    QTest::newRow("above threshold inclusive")
        << 11300.02 << 0.0 << true << 13.0 << 11300.02 << 0.0 << 10000.02 << 1300.0 << 11300.02;
  }
  void calculatesSummary() {
    QFETCH(double, subtotal);
    QFETCH(double, discount);
    QFETCH(bool, inclusive);
    QFETCH(double, rate);
    const BillSummaryViewModel summary = IrdBillingRulesService::calculateSummary(
        CheckoutDiscountViewModel{.amount = discount}, inclusive, subtotal, rate);
    QFETCH(double, expectedSubtotal);
    QFETCH(double, expectedDiscount);
    QFETCH(double, taxable);
    QFETCH(double, vat);
    QFETCH(double, payable);
    QCOMPARE(summary.subtotal, expectedSubtotal);
    QCOMPARE(summary.discountAmount, expectedDiscount);
    QCOMPARE(summary.taxableAmount, taxable);
    QCOMPARE(summary.taxAmount, vat);
    QCOMPARE(summary.totalAmountPayable, payable);
    // The rate is reported as it was passed in, even the -13 that produced no VAT.
    QCOMPARE(summary.taxRate, rate);
    QCOMPARE(summary.discountType, QStringLiteral("amount"));
  }

  // Without special care a NaN rate would spread into every amount. It has to act like a rate of
  // zero and leave 100 to pay.
  void rateZeroWhenRateIsNotANumber() {
    const auto summary = IrdBillingRulesService::calculateSummary({}, false, 100.0, std::nan(""));
    QCOMPARE(summary.taxAmount, 0.0);
    QCOMPARE(summary.totalAmountPayable, 100.0);
  }

  // For a VAT seller these rows give standard for a buyer with a PAN however small the bill,
  // retail when cbms is true, and otherwise standard or abbreviated depending on the amount. A PAN
  // seller gets only standard or abbreviated.
  void determinesInvoiceType_data() {
    QTest::addColumn<QString>("billType");
    QTest::addColumn<std::optional<QString>>("pan");
    QTest::addColumn<std::optional<bool>>("cbms");
    QTest::addColumn<double>("taxable");
    QTest::addColumn<InvoiceType>("expected");
    const std::optional<QString> none;
    const std::optional<bool> unknown;
    QTest::newRow("vat buyer pan small") << "vat" << std::optional<QString>("123456789") << std::optional(false) << 10.0
                                         << InvoiceType::standardVat;
    // With cbms true the amount does not matter: 50000 is far above the limit and still gives a
    // retail invoice.
    QTest::newRow("vat cbms no pan above") << "vat" << none << std::optional(true) << 50000.0 << InvoiceType::retailVat;
    QTest::newRow("vat no cbms above") << "vat" << none << std::optional(false) << 10000.02 << InvoiceType::standardVat;
    // The limit itself still belongs to the abbreviated form. Only more than 10000 calls for a
    // standard one, as 10000.02 does in the row before.
    QTest::newRow("vat threshold exactly")
        << "vat" << none << std::optional(false) << 10000.0 << InvoiceType::abbreviatedVat;
    // A cbms flag that is not known counts as false.
    QTest::newRow("vat cbms absent") << "vat" << none << unknown << 500.0 << InvoiceType::abbreviatedVat;
    QTest::newRow("vat empty pan is none")
        << "vat" << std::optional<QString>("") << std::optional(false) << 500.0 << InvoiceType::abbreviatedVat;
    // The PAN is trimmed before it is judged, so blanks alone are no PAN, while one with blanks
    // around it is.
    QTest::newRow("vat blank pan is none")
        << "vat" << std::optional<QString>("   ") << std::optional(false) << 500.0 << InvoiceType::abbreviatedVat;
    QTest::newRow("vat pan with blanks around")
        << "vat" << std::optional<QString>(" 123456789 ") << std::optional(false) << 500.0 << InvoiceType::standardVat;
    // The seller's bill type is compared without regard to case.
    QTest::newRow("VAT in capitals") << "VAT" << none << std::optional(true) << 500.0 << InvoiceType::retailVat;
    QTest::newRow("Vat mixed case") << "Vat" << none << std::optional(false) << 500.0 << InvoiceType::abbreviatedVat;
    QTest::newRow("pan small") << "pan" << none << std::optional(true) << 500.0 << InvoiceType::abbreviatedPan;
    QTest::newRow("pan above") << "pan" << none << std::optional(true) << 20000.0 << InvoiceType::standardPan;
    // The PAN is not checked for length: "1" is enough to make the invoice standard.
    QTest::newRow("pan buyer pan") << "PAN" << std::optional<QString>("1") << unknown << 5.0
                                   << InvoiceType::standardPan;
    QTest::newRow("unknown type") << "" << none << std::optional(true) << 5.0 << InvoiceType::abbreviatedPan;
  }
  void determinesInvoiceType() {
    QFETCH(QString, billType);
    QFETCH(std::optional<QString>, pan);
    QFETCH(std::optional<bool>, cbms);
    QFETCH(double, taxable);
    QFETCH(InvoiceType, expected);
    QCOMPARE(
        IrdBillingRulesService::determineInvoiceType(billType, cbms, CheckoutBuyerInfoViewModel{.pan = pan}, taxable),
        expected);
  }

  void taxRateFollowsBillTypeWithoutCase() {
    QCOMPARE(IrdBillingRulesService::taxRateForBillType(QStringLiteral("vat")), 13.0);
    QCOMPARE(IrdBillingRulesService::taxRateForBillType(QStringLiteral("VAT")), 13.0);
    QCOMPARE(IrdBillingRulesService::taxRateForBillType(QStringLiteral("pan")), 0.0);
    // Case is ignored here but blanks are not: "vat " does not match and gets no VAT, unlike the
    // buyer's PAN, which is trimmed.
    QCOMPARE(IrdBillingRulesService::taxRateForBillType(QStringLiteral("vat ")), 0.0);
  }

  void invoiceTypeTexts() {
    QCOMPARE(invoiceTypeToJson(InvoiceType::standardPan), QStringLiteral("standard_pan"));
    QCOMPARE(invoiceTypeFromJson(QStringLiteral("retail_vat")), std::optional(InvoiceType::retailVat));
    // Reading the stored text is case-sensitive, and an unknown text gives an empty result instead
    // of some default type.
    QCOMPARE(invoiceTypeFromJson(QStringLiteral("RETAIL_VAT")), std::nullopt);
    // The format does not follow from the name of the type: standardPan reports "abbreviated" and
    // standardVat "standard".
    QCOMPARE(invoiceTypeFormat(InvoiceType::standardPan), QStringLiteral("abbreviated"));
    QCOMPARE(invoiceTypeFormat(InvoiceType::standardVat), QStringLiteral("standard"));
    QCOMPARE(invoiceTypeTitle(InvoiceType::retailVat), QStringLiteral("TAX INVOICE"));
    QCOMPARE(invoiceTypeLabel(InvoiceType::abbreviatedPan), QStringLiteral("Abbreviated PAN Invoice"));
    // Pins the numeric value, so reordering the enumerators or inserting one before this will fail
    // here.
    QCOMPARE(static_cast<int>(InvoiceType::abbreviatedPan), 3);
    QCOMPARE(invoiceTypeForStoredBill(QStringLiteral("PAN"), QStringLiteral("Standard")), InvoiceType::standardPan);
    // There is no retail form for a PAN seller, so "retail" becomes abbreviated, just as an
    // unknown category does for a VAT seller below. Both texts are compared without regard to
    // case.
    QCOMPARE(invoiceTypeForStoredBill(QStringLiteral("pan"), QStringLiteral("retail")), InvoiceType::abbreviatedPan);
    QCOMPARE(invoiceTypeForStoredBill(QStringLiteral("vat"), QStringLiteral("RETAIL")), InvoiceType::retailVat);
    QCOMPARE(invoiceTypeForStoredBill(QStringLiteral("Vat"), QStringLiteral("standard")), InvoiceType::standardVat);
    QCOMPARE(invoiceTypeForStoredBill(QStringLiteral("vat"), QStringLiteral("other")), InvoiceType::abbreviatedVat);
  }

  // Numbers are grouped the South Asian way: a lakh is 100,000 and a crore is 100 lakh, or
  // 10,000,000. The paisa part is added only when it is not zero.
  void amountInWords_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");
    QTest::newRow("zero") << 0.0 << "Rupees Zero Only";
    QTest::newRow("paisa only") << 0.75 << "Rupees Zero and Seventy Five Paisa Only";
    QTest::newRow("thousands") << 1234.5 << "Rupees One Thousand Two Hundred Thirty Four and Fifty Paisa Only";
    QTest::newRow("lakh") << 2500000.0 << "Rupees Twenty Five Lakh Only";
    QTest::newRow("crore") << 10000000.0 << "Rupees One Crore Only";
    QTest::newRow("one paisa") << 100.01 << "Rupees One Hundred and One Paisa Only";
    // Crore is the largest unit, so the count in front of it can itself reach the hundreds.
    QTest::newRow("hundred crore") << 1000000000.0 << "Rupees One Hundred Crore Only";
    QTest::newRow("teens and tens") << 1119.2 << "Rupees One Thousand One Hundred Nineteen and Twenty Paisa Only";
    // Uses each group once: 12345678.9 splits into 1 crore, 23 lakh, 45 thousand, 678 and 90
    // paisa.
    QTest::newRow("mixed") << 12345678.9
                           << "Rupees One Crore Twenty Three Lakh Forty Five Thousand Six Hundred Seventy Eight and "
                              "Ninety Paisa Only";
    // Rounded to whole paisa first: never "One Hundred Paisa".
    QTest::newRow("rounds into the rupee") << 1.999 << "Rupees Two Only";
    // 99.996 is 9999.6 paisa, which rounds to 10000 and so to 100 rupees with nothing left over.
    // Splitting off the rupees first would leave 99 and a hundred paisa.
    QTest::newRow("rounds up a hundred") << 99.996 << "Rupees One Hundred Only";
    QTest::newRow("below half a paisa") << 0.004 << "Rupees Zero Only";
    // The sign is spoken once and the rest is worked out from the size of the amount, so the paisa
    // part is not negative too.
    QTest::newRow("negative") << -5.5 << "Rupees Minus Five and Fifty Paisa Only";
  }
  void amountInWords() {
    QFETCH(double, amount);
    QFETCH(QString, words);
    QCOMPARE(NumberToWords::convert(amount), words);
  }
};

VELTO_TEST_CLASS(BillingRulesTest);
#include "billing_rules_test.moc"
