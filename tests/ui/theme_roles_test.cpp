#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "ui_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace velto {

class ThemeRolesTest : public QObject {
  Q_OBJECT

  // The kinds of widget the shared looks are drawn on.
  enum SharedKind { Frame, LineField, TextField, Label, Button };

 private Q_SLOTS:
  void initTestCase() { test::useAppTheme(); }

  // A widget's own sheet names roles; the theme gives each its colour, and leaves other text alone.
  void themedSheets_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one role") << "color: %primary%;"
                              << "color: #6e56cf;";
    QTest::newRow("several, one twice")
        << "border: 1px solid %inputBorder%; color: %focusRing%; background: %inputBorder%;"
        << "border: 1px solid #dadce0; color: #202124; background: #dadce0;";
    QTest::newRow("a name that is a prefix of another") << "%primary% %primaryLight%"
                                                        << "#6e56cf #8e7ce6";
    QTest::newRow("unknown name stays") << "color: %nope%;"
                                        << "color: %nope%;";
    QTest::newRow("placeholders of arg() stay") << "color: %1; width: %2px;"
                                                << "color: %1; width: %2px;";
  }
  void themedSheets() {
    QFETCH(QString, sheet);
    QFETCH(QString, expected);
    QCOMPARE(AppTheme::themed(sheet), expected);
  }

  // Every role the application's sheet names is known to the theme: none is left as text.
  void applicationSheetNamesKnownRolesOnly() {
    const QRegularExpression token(QStringLiteral("%[A-Za-z_]+%"));
    const QRegularExpressionMatch left = token.match(AppTheme::styleSheet());
    QVERIFY2(!left.hasMatch(), qPrintable(left.captured()));
  }

  // A button that names a role is drawn by the theme's sheet: its fill is the role's colour, and
  // the same button without the role keeps the plain look.
  void buttonsDrawTheirRole_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("primary action") << "primaryAction" << false << AppTheme::primary;
    QTest::newRow("filter option") << "filterOption" << false << QColor(Qt::white);
    QTest::newRow("filter option, chosen") << "filterOption" << true << AppTheme::selectedFill;
    QTest::newRow("filter box") << "filterBox" << false << QColor(Qt::white);
  }
  void buttonsDrawTheirRole() {
    QFETCH(QString, role);
    QFETCH(bool, checked);
    QFETCH(QColor, fill);
    auto window = test::makeWindow(400, 200);
    window->setPalette(QPalette(QColor(0x33, 0x33, 0x33)));  // a dark page: a fill that is not drawn shows
    auto* plain = new QPushButton(window.get());
    auto* named = new QPushButton(window.get());
    named->setProperty("role", role);
    for (QPushButton* button : {plain, named}) {
      button->setCheckable(true);
      button->setChecked(checked);
      button->resize(160, 48);
    }
    named->move(0, 100);
    plain->show();
    named->show();
    QCoreApplication::processEvents();
    const QImage picture = window->grab().toImage();
    QCOMPARE(picture.pixelColor(named->geometry().center() + QPoint(0, 12)).rgb(), fill.rgb());
    const QColor border = picture.pixelColor(named->geometry().left() + 60, named->geometry().top());
    QVERIFY2(border.rgb() != QColor(0x33, 0x33, 0x33).rgb(), "the role's border is not drawn");
    if (role != QStringLiteral("filterBox") && role != QStringLiteral("filterOption")) {
      QVERIFY(picture.pixelColor(plain->geometry().center() + QPoint(0, 12)).rgb() != fill.rgb());
    }
  }

  // Looks the kit and the order, checkout, printing, finance and report screens share, drawn on a
  // dark page by a widget with the role and one without: at the probed point the first shows the
  // role's colour and the second does not. A bare field draws no outline (the page shows where a
  // plain field draws its border); a clear page lets the page through a filled widget; a text role
  // gives the widget its text colour.
  void sharedLooksDrawTheirRole_data() {
    const QColor page(0x33, 0x33, 0x33);
    const QPoint centre(80, 24);
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("divider") << int(Frame) << QStringLiteral("divider") << centre << AppTheme::divider;
    QTest::newRow("card") << int(Frame) << QStringLiteral("card") << centre << AppTheme::surface;
    QTest::newRow("card outline") << int(Frame) << QStringLiteral("card") << QPoint(80, 0) << AppTheme::divider;
    QTest::newRow("top bar") << int(Frame) << QStringLiteral("topBar") << centre << AppTheme::surface;
    QTest::newRow("top bar rule") << int(Frame) << QStringLiteral("topBar") << QPoint(80, 47) << AppTheme::divider;
    QTest::newRow("bottom bar rule") << int(Frame) << QStringLiteral("bottomBar") << QPoint(80, 0) << AppTheme::divider;
    QTest::newRow("group bottom bar") << int(Frame) << QStringLiteral("groupBottomBar") << centre
                                      << AppTheme::groupFill;
    QTest::newRow("surface panel") << int(Frame) << QStringLiteral("surfacePanel") << centre << AppTheme::surface;
    QTest::newRow("clear page") << int(Frame) << QStringLiteral("clearPage") << centre << page;
    QTest::newRow("bare line field") << int(LineField) << QStringLiteral("bareField") << QPoint(0, 24) << page;
    QTest::newRow("bare text field") << int(TextField) << QStringLiteral("bareField") << QPoint(0, 24) << page;
    QTest::newRow("boxed field") << int(LineField) << QStringLiteral("boxField") << centre << AppTheme::surface;
    QTest::newRow("muted caption") << int(Label) << QStringLiteral("captionMuted") << QPoint() << AppTheme::mutedText;
    QTest::newRow("error text") << int(Label) << QStringLiteral("errorText") << QPoint() << AppTheme::error;
    QTest::newRow("danger text button") << int(Button) << QStringLiteral("dangerText") << QPoint() << AppTheme::error;
  }
  void sharedLooksDrawTheirRole() {
    QFETCH(int, kind);
    QFETCH(QString, role);
    QFETCH(QPoint, probe);
    QFETCH(QColor, colour);
    auto window = test::makeWindow(400, 200);
    window->setPalette(QPalette(QColor(0x33, 0x33, 0x33)));
    const auto make = [kind](QWidget* parent) -> QWidget* {
      switch (kind) {
        case Frame: {
          // A filled frame: what a role leaves undrawn shows as grey, what it clears shows the page.
          auto* frame = new QFrame(parent);
          frame->setAutoFillBackground(true);
          frame->setPalette(QPalette(QColor(0x55, 0x55, 0x55)));
          return frame;
        }
        case LineField:
          return new QLineEdit(parent);
        case TextField:
          return new QPlainTextEdit(parent);
        case Button:
          return new QPushButton(QStringLiteral("Clear all"), parent);
        default:
          return new QLabel(QStringLiteral("Caption"), parent);
      }
    };
    QWidget* plain = make(window.get());
    QWidget* named = make(window.get());
    named->setProperty("role", role);
    for (QWidget* widget : {plain, named}) {
      widget->resize(160, 48);
      widget->show();
    }
    named->move(0, 100);
    QCoreApplication::processEvents();
    if (kind == Label || kind == Button) {
      const QPalette::ColorRole text = kind == Label ? QPalette::WindowText : QPalette::ButtonText;
      QCOMPARE(named->palette().color(text).rgb(), colour.rgb());
      QVERIFY(plain->palette().color(text).rgb() != colour.rgb());
      return;
    }
    const QImage picture = window->grab().toImage();
    QCOMPARE(picture.pixelColor(named->geometry().topLeft() + probe).rgb(), colour.rgb());
    QVERIFY2(picture.pixelColor(plain->geometry().topLeft() + probe).rgb() != colour.rgb(),
             "the widget without the role looks the same");
  }

  // A role given to a widget already on screen takes effect at once, and so does taking it away.
  void roleChangedOnScreenRedraws() {
    auto window = test::makeWindow(200, 100);
    window->setPalette(QPalette(QColor(0x33, 0x33, 0x33)));
    auto* button = new QPushButton(window.get());
    button->resize(160, 48);
    button->show();
    const auto fillNow = [&] {
      QCoreApplication::processEvents();
      return window->grab().toImage().pixelColor(button->geometry().center() + QPoint(0, 12)).rgb();
    };
    const QRgb plain = fillNow();
    QVERIFY(plain != AppTheme::primary.rgb());
    AppTheme::setRole(button, QStringLiteral("primaryAction"));
    QCOMPARE(fillNow(), AppTheme::primary.rgb());
    AppTheme::setRole(button, QString());
    QCOMPARE(fillNow(), plain);
  }
};

}  // namespace velto

VELTO_TEST_CLASS(ThemeRolesTest);
#include "theme_roles_test.moc"
