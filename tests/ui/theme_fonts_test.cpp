// The bundled faces: once registered, each weight of the theme's font draws its text with its own
// face, Latin and Devanagari alike, and no character is left without a glyph.
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "ui_fixture.h"

#include <QGlyphRun>
#include <QRawFont>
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
};

}  // namespace velto

VELTO_TEST_CLASS(ThemeFontsTest);
#include "theme_fonts_test.moc"
