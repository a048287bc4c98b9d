// The bundled faces: once registered, each weight of the theme's font draws its text with its own
// face, Latin and Devanagari alike, and no character is left without a glyph.
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "ui_fixture.h"
#include "widgets/custom_error_widget.h"

#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

namespace velto {

class ThemeFontsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { test::useAppTheme(); }

  void bundledFacesDrawTheirText_data() {
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    const QString roboto = AppTheme::fontFamily();
    const QString devanagari = AppTheme::devanagariFamily();
    QTest::newRow("regular") << int(QFont::Normal) << QStringLiteral("Velto Business") << roboto;
    QTest::newRow("medium") << int(QFont::Medium) << QStringLiteral("Orders 1,250.00") << roboto;
    QTest::newRow("bold") << int(QFont::Bold) << QStringLiteral("Checkout") << roboto;
    QTest::newRow("devanagari") << int(QFont::Normal) << QStringLiteral("नमस्ते") << devanagari;
    QTest::newRow("devanagari bold") << int(QFont::Bold) << QStringLiteral("भुक्तानी") << devanagari;
  }
  void bundledFacesDrawTheirText() {
    QFETCH(int, weight);
    QFETCH(QString, text);
    QFETCH(QString, family);
    const QStringList loaded = AppTheme::loadFonts();
    QVERIFY2(loaded.contains(AppTheme::fontFamily()) && loaded.contains(AppTheme::devanagariFamily()),
             qPrintable(loaded.join(QStringLiteral(", "))));
    QTextLayout layout(text, AppTheme::font(16, QFont::Weight(weight)));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun& run : runs) {
      QCOMPARE(run.rawFont().familyName(), family);
      QCOMPARE(run.rawFont().weight(), weight);
      QVERIFY(!run.glyphIndexes().contains(0));  // glyph 0 is the face's "missing" box
    }
  }

  // The theme's fonts have pixel sizes: scaling one keeps it a pixel size (a point size of a
  // pixel-sized font is -1, and scaling that only logged a warning and left the text as it was).
  void scaledFontsGrowInTheirOwnUnit_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<double>("pointSize");
    QFont points;
    points.setPointSizeF(10);
    QTest::newRow("theme pixels") << AppTheme::font(14) << 1.4 << 20 << -1.0;
    QTest::newRow("theme pixels, rounded") << AppTheme::font(13) << 1.15 << 15 << -1.0;
    QTest::newRow("points") << points << 1.25 << -1 << 12.5;
  }
  void scaledFontsGrowInTheirOwnUnit() {
    QFETCH(QFont, font);
    QFETCH(double, factor);
    QFETCH(int, pixelSize);
    QFETCH(double, pointSize);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QFont scaled = AppTheme::scaled(font, factor);
    QCOMPARE(scaled.pixelSize(), pixelSize);
    QCOMPARE(scaled.pointSizeF(), pointSize);
    QCOMPARE(scaled.families(), font.families());
  }

  // A widget's title drawn larger than its text, as the error view draws it, logs nothing.
  void errorViewTitleIsLargerWithoutWarning() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    CustomErrorWidget view(ErrorDetails{nullptr, QStringLiteral("details"), {}, {}});
    const auto* title = view.findChild<QLabel*>(QStringLiteral("errorTitle"));
    QVERIFY(title);
    QVERIFY2(
        title->font().pixelSize() > view.font().pixelSize(),
        qPrintable(QStringLiteral("%1 px beside %2 px").arg(title->font().pixelSize()).arg(view.font().pixelSize())));
  }
};

}  // namespace velto

VELTO_TEST_CLASS(ThemeFontsTest);
#include "theme_fonts_test.moc"
