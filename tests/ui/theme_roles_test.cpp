#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "ui_fixture.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace velto {

class ThemeRolesTest : public QObject {
  Q_OBJECT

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
