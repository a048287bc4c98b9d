/*
 * Checks the receipt generator at two levels: some tests compare its output byte by byte with
 * hand-built commands, others pass it through the test decoder and look at lines, segments and
 * dots. Each test creates its own generator, because a generator remembers the style last sent and
 * earlier calls change what later ones emit. Expected positions assume characters 12 dots wide on
 * a grid of 12 units. Bad widths and unencodable text must throw and leave the collected bytes as
 * they were.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "core/services/escpos/escpos_generator.h"
#include "support/escpos_decoder.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;
using escpos::Align;
using escpos::Generator;
using escpos::PosColumn;
using escpos::Styles;

namespace {

// Builds the command for an absolute position, low byte first: dot 570 is 0x023A, so the command
// ends in 0x3A 0x02.
QByteArray at(int dot) { return QByteArray("\x1b$", 2) + char(dot & 0xff) + char(dot >> 8); }
// Follows the position and style commands and stands before the text, even when that text is
// empty.
const QByteArray kFs("\x1c.", 2);

}  // namespace

class EscPosGeneratorTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Only the style commands that change are sent, in the order alignment, bold, underline, size.
  void textLinesSendStyleChangesOnly() {
    Generator generator;
    const Styles header{
        .align = Align::center, .bold = true, .width = escpos::TextSize::size2, .height = escpos::TextSize::size2};
    generator.text(QStringLiteral("Cafe"), header);
    generator.text(QStringLiteral("Cafe"), header);
    generator.text(QStringLiteral("Title"), Styles{.align = Align::center, .bold = true, .underline = true});
    generator.text(QStringLiteral("x"), Styles{});
    QByteArray expected;
    // The literals are split after \x1b because a hex escape takes in every hex digit that
    // follows, so a directly following "a" or "E" would be swallowed. The lengths are given
    // because a zero byte, as in the next styles, would otherwise end the array early.
    expected += at(0) +
                QByteArray(
                    "\x1b"
                    "a\x01"
                    "\x1b"
                    "E\x01"
                    "\x1d!\x11",
                    9) +
                kFs + "Cafe\n";
    expected += at(0) + kFs + "Cafe\n";
    // Underline goes on and the size returns to normal; centring and bold carry over from the line
    // before, so nothing is sent for them.
    expected += at(0) +
                QByteArray(
                    "\x1b-\x01"
                    "\x1d!\x00",
                    6) +
                kFs + "Title\n";
    expected += at(0) +
                QByteArray(
                    "\x1b"
                    "a\x00"
                    "\x1b"
                    "E\x00"
                    "\x1b-\x00",
                    9) +
                kFs + "x\n";
    QCOMPARE(generator.bytes(), expected);
  }

  // Column positions: start P(a), right-aligned P(b) − 5 − 12n, overflow cut after the column's
  // capacity into continuation rows with empty texts in the other columns.
  void rowsFollowTheGrid() {
    Generator generator;
    const Styles bold{.bold = true};
    const Styles boldRight{.align = Align::right, .bold = true};
    generator.row({PosColumn{QStringLiteral("S.N."), 1, bold}, PosColumn{QStringLiteral("Item"), 5, bold},
                   PosColumn{QStringLiteral("Qty"), 2, boldRight}, PosColumn{QStringLiteral("Rate"), 2, boldRight},
                   PosColumn{QStringLiteral("Total"), 2, boldRight}});
    QByteArray expected;
    expected += at(0) +
                QByteArray(
                    "\x1b"
                    "E\x01",
                    3) +
                kFs + "S.N";
    // Unit boundaries lie at P(u) = 48u − 1 dots, with P(0) = 0: the second column starts at P(1)
    // = 47 and the third ends at P(8) − 5 = 378.
    expected += at(47) + kFs + "Item";
    expected += at(378 - 36) + kFs + "Qty";
    expected += at(474 - 48) + kFs + "Rate";
    expected += at(570 - 60) + kFs + "Total";
    expected += "\n";
    // The first column holds three characters, so the fourth of "S.N." moves here. The empty
    // right-aligned texts have n = 0 and stand at their column's right edge.
    expected += at(0) + kFs + ".";
    expected += at(47) + kFs;
    expected += at(378) + kFs;
    expected += at(474) + kFs;
    expected += at(570) + kFs;
    expected += "\n";
    QCOMPARE(generator.bytes(), expected);
  }

  void rowTextsContinueByBytes() {
    Generator generator;
    generator.row({PosColumn{QStringLiteral("1"), 1, {}},
                   PosColumn{QStringLiteral("Chicken Momo Special Plate"), 5, {}},
                   PosColumn{QStringLiteral("AB"), 6, Styles{.align = Align::center}}});
    const auto lines = test::EscPosDecoder::decode(generator.bytes());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].segments[1].text, QByteArray("Chicken Momo Specia"));
    QCOMPARE(lines[1].segments[1].text, QByteArray("l Plate"));
    QCOMPARE(lines[1].segments[1].dot, 47);
    // Centred in units 6–12: P(6) + (P(12) − 5 − P(6)) / 2 − 6n = 287 + 141.5 − 12, rounded.
    QCOMPARE(lines[0].segments[2].dot, 417);
    // Capacity is (P(b) − 5 − P(a)) / 12 rounded down: for units 1 to 6, (287 − 5 − 47) / 12 =
    // 19.58 gives 19.
    QCOMPARE(generator.columnCapacity(0, 1), 3);
    QCOMPARE(generator.columnCapacity(1, 6), 19);
    QCOMPARE(generator.columnCapacity(10, 12), 7);
    QCOMPARE(generator.columnCapacity(3, 9), 23);
    QCOMPARE(generator.columnCapacity(9, 12), 11);
  }

  void rowWidthsMustFillTheGrid_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("short") << QList<int>{6, 5};
    QTest::newRow("long") << QList<int>{6, 7};
    // This row and the next both add up to 12, so a check of the sum alone would let them through.
    QTest::newRow("zero") << QList<int>{0, 12};
    QTest::newRow("negative") << QList<int>{13, -1};
  }
  void rowWidthsMustFillTheGrid() {
    QFETCH(QList<int>, widths);
    QList<PosColumn> columns;
    for (int width : widths) {
      columns.append(PosColumn{QStringLiteral("a"), width, {}});
    }
    Generator generator;
    QVERIFY_THROWS_EXCEPTION(escpos::EscPosError, generator.row(columns));
    QVERIFY(generator.bytes().isEmpty());
  }

  void qrRulesAndCut() {
    Generator generator;
    generator.hr();
    generator.qrCode(QStringLiteral("AB"));
    generator.cut();
    QByteArray expected = at(0) + kFs + QByteArray(48, '-') + "\n";
    expected += QByteArray(
                    "\x1b"
                    "a\x01",
                    3) +
                kFs;
    expected += QByteArray(
        "\x1d(k\x03\x00"
        "1C\x06",
        8);
    expected += QByteArray(
        "\x1d(k\x03\x00"
        "1E0",
        8);
    // The length field counts what follows it: 1P0 and the two data bytes make 5.
    expected += QByteArray(
        "\x1d(k\x05\x00"
        "1P0AB",
        10);
    expected += QByteArray(
        "\x1d(k\x03\x00"
        "1Q0",
        8);
    expected += QByteArray(5, '\n') + QByteArray("\x1dV0", 3);
    QCOMPARE(generator.bytes(), expected);
  }

  // Texts never carry printer commands: line breaks make lines (or blanks in a column), tabs
  // become blanks and other control characters are dropped.
  void textsCarryNoCommands() {
    Generator generator;
    generator.text(QStringLiteral("Thamel\r\nKathmandu\tNepal\x1b@\x07\n"), Styles{.align = Align::center});
    generator.row({PosColumn{QStringLiteral("1"), 1, {}}, PosColumn{QStringLiteral("Momo\nPlate\x1d"
                                                                                   "V0"),
                                                                    11,
                                                                    {}}});
    const auto lines = test::EscPosDecoder::decode(generator.bytes());  // throws on any stray command
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].plain(), QStringLiteral("Thamel"));
    QCOMPARE(lines[1].plain(), QStringLiteral("Kathmandu Nepal@"));
    QCOMPARE(lines[1].segments[0].style.align, Align::center);
    QCOMPARE(lines[2].segments[1].text, QByteArray("Momo PlateV0"));
  }

  void encodesLatin1Only() {
    // Typographic marks fall back to ASCII look-alikes, while é belongs to Latin-1 and stays one
    // byte, 0xE9.
    QCOMPARE(Generator::encode(QStringLiteral("\u2019\u00b4\u00bb\u2022\u00e9")), QByteArray("''\".\xe9"));
    Generator generator;
    generator.text(QStringLiteral("ok"));
    const QByteArray before = generator.bytes();
    // The first line could be encoded, yet it must not be emitted either: the whole text has to be
    // checked before any byte is added.
    QVERIFY_THROWS_EXCEPTION(escpos::EscPosError, generator.text(QStringLiteral("first\n\u092e\u094b\u092e\u094b")));
    QVERIFY_THROWS_EXCEPTION(escpos::EscPosError, generator.row({PosColumn{QStringLiteral("\u092e"), 12, {}}}));
    QCOMPARE(generator.bytes(), before);
  }
};

VELTO_TEST_CLASS(EscPosGeneratorTest);
#include "escpos_generator_test.moc"
