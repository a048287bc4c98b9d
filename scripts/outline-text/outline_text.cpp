// Prints a line of text in one of the bundled faces as an SVG path ("d" data), so that a picture
// drawn on the first frame carries its words as shapes and needs no font matching at run time.
// Usage: outline-text FONT_FILE PIXEL_SIZE LETTER_SPACING ANCHOR_X BASELINE_Y TEXT
//   ANCHOR_X is the horizontal middle of the line (SVG text-anchor="middle").
// Build: g++ -std=c++20 -fPIC outline_text.cpp $(pkg-config --cflags --libs Qt6Gui) -o outline-text
// and run it with QT_QPA_PLATFORM=offscreen.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>

namespace {

QString number(qreal value) { return QString::number(value, 'f', 2).remove(QRegularExpression("\\.?0+$")); }

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 7) {
    QTextStream(stderr) << "usage: outline-text FONT_FILE PIXEL_SIZE LETTER_SPACING ANCHOR_X BASELINE_Y TEXT\n";
    return 2;
  }
  const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
  if (id < 0) {
    QTextStream(stderr) << "cannot read " << argv[1] << "\n";
    return 1;
  }
  QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
  font.setPixelSize(QString::fromLatin1(argv[2]).toInt());
  font.setLetterSpacing(QFont::AbsoluteSpacing, QString::fromLatin1(argv[3]).toDouble());
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  font.setStyleStrategy(QFont::NoFontMerging);
  const QString text = QString::fromUtf8(argv[6]);
  // SVG's letter-spacing adds the spacing after every glyph, the last one included; the middle is
  // taken of that advance, as a browser does.
  const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
  QPainterPath path;
  path.addText(QString::fromLatin1(argv[4]).toDouble() - advance / 2, QString::fromLatin1(argv[5]).toDouble(), font,
               text);
  QString d;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      d += QStringLiteral("M%1 %2").arg(number(e.x), number(e.y));
    } else if (e.isLineTo()) {
      d += QStringLiteral("L%1 %2").arg(number(e.x), number(e.y));
    } else if (e.isCurveTo()) {
      const QPainterPath::Element c2 = path.elementAt(i + 1);
      const QPainterPath::Element to = path.elementAt(i + 2);
      d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
               .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(to.x), number(to.y));
      i += 2;
    }
  }
  const QFontMetricsF metrics(font);
  QTextStream(stderr) << "advance " << advance << " ascent " << metrics.ascent() << " descent " << metrics.descent()
                      << " height " << metrics.height() << "\n";
  QTextStream(stdout) << d << "\n";
  return 0;
}
