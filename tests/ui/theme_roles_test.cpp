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

 private:
  // A widget of `kind` ("frame", "field", "label" or "button") shown in `parent`, large enough that
  // its fill and its text have pixels of their own colour.
  static QWidget* sharedLooksWidget(const QString& kind, QWidget* parent) {
    QWidget* widget = nullptr;
    if (kind == QStringLiteral("field")) {
      widget = new QLineEdit(parent);
    } else if (kind == QStringLiteral("label")) {
      widget = new QLabel(QStringLiteral("HIH"), parent);
    } else if (kind == QStringLiteral("button")) {
      widget = new QPushButton(QStringLiteral("HIH"), parent);
    } else {
      widget = new QFrame(parent);
    }
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setFont(AppTheme::font(40, QFont::Black));
    widget->resize(200, 60);
    widget->show();
    return widget;
  }

  static inline const QColor kDarkPage{0x33, 0x33, 0x33};  // a fill that is not drawn shows

  // `colour` drawn over `below`.
  static QColor over(const QColor& colour, const QColor& below) {
    const qreal a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + below.redF() * (1 - a)),
                            float(colour.greenF() * a + below.greenF() * (1 - a)),
                            float(colour.blueF() * a + below.blueF() * (1 - a)));
  }

  // Whether two colours are the same but for rounding.
  static bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
  }

  // Whether any pixel of `picture` inside `area` is `colour`.
  static bool shows(const QImage& picture, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (picture.pixelColor(x, y).rgb() == colour.rgb()) {
          return true;
        }
      }
    }
    return false;
  }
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

  // The looks the catalogue, inventory, branch, account and member screens share: a widget with the
  // role (and state) draws the role's colour, as its fill or as its text, and the same widget
  // without the role does not.
  void sharedLooksDrawTheirRole_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("text");
    const auto row = [](const char* name, const char* kind, const char* role, const char* state, const QColor& colour,
                        bool text) {
      QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(role) << QString::fromLatin1(state)
                          << colour << text;
    };
    row("divider", "frame", "divider", "", AppTheme::divider, false);
    row("accent divider", "frame", "divider", "accent", AppTheme::primary, false);
    row("card", "frame", "card", "", AppTheme::surface, false);
    row("page", "frame", "page", "", AppTheme::surface, false);
    row("search field", "field", "searchField", "", AppTheme::lightGreyFill, false);
    row("icon tile", "label", "iconTile", "", AppTheme::withOpacity(AppTheme::primary, 0.12), false);
    row("floating action", "button", "fab", "", AppTheme::primary, false);
    row("trail chip", "button", "trailChip", "", AppTheme::lightGreyFill, false);
    row("picker", "button", "pickerField", "", AppTheme::surface, false);
    row("muted caption", "label", "captionMuted", "", AppTheme::mutedText, true);
    row("text action", "button", "textAction", "", AppTheme::primary, true);
    row("text action, danger", "button", "textAction", "danger", AppTheme::error, true);
  }
  void sharedLooksDrawTheirRole() {
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QFETCH(QString, state);
    QFETCH(QColor, colour);
    QFETCH(bool, text);
    auto window = test::makeWindow(400, 200);
    window->setPalette(QPalette(kDarkPage));
    QWidget* plain = sharedLooksWidget(kind, window.get());
    QWidget* named = sharedLooksWidget(kind, window.get());
    named->move(0, 100);
    AppTheme::setRole(named, role, state);
    QCoreApplication::processEvents();
    const QImage picture = window->grab().toImage();
    if (text) {
      QVERIFY2(shows(picture, named->geometry(), colour), "the role's text colour is not drawn");
      QVERIFY(!shows(picture, plain->geometry(), colour));
      return;
    }
    // A see-through fill shows over the dark page.
    const QColor fill = over(colour, kDarkPage);
    const QPoint inside(named->geometry().right() - 8, named->geometry().center().y() + 12);  // beside the text
    QVERIFY2(near(picture.pixelColor(inside), fill), qPrintable(picture.pixelColor(inside).name()));
    QVERIFY(!near(picture.pixelColor(inside - QPoint(0, 100)), fill));
    if (role == QStringLiteral("card")) {
      const QColor edge = picture.pixelColor(named->geometry().left() + 60, named->geometry().top());
      QVERIFY2(!near(edge, kDarkPage) && !near(edge, fill), "the card's outline is not drawn");
    }
  }

  // A divider, a chip, a text action or a picker whose state changes on screen is drawn in the new
  // state's colour at once, and in the plain one again when the state is taken away.
  void sharedLooksFollowTheirState_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("plainColour");
    QTest::addColumn<QColor>("stateColour");
    const auto row = [](const char* name, const char* kind, const char* role, const char* state, const QColor& plain,
                        const QColor& changed) {
      QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(role) << QString::fromLatin1(state)
                          << plain << changed;
    };
    row("divider", "frame", "divider", "accent", AppTheme::divider, AppTheme::primary);
    row("text action", "button", "textAction", "danger", AppTheme::primary, AppTheme::error);
    row("trail chip", "button", "trailChip", "current", AppTheme::onSurface, AppTheme::primary);
    row("picker, nothing chosen", "button", "pickerField", "empty", AppTheme::onSurface, AppTheme::hintText);
    row("picker, error", "button", "pickerField", "error", AppTheme::inputBorder, AppTheme::error);
    row("picker, nothing chosen and an error", "button", "pickerField", "empty error", AppTheme::onSurface,
        AppTheme::error);
  }
  void sharedLooksFollowTheirState() {
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QFETCH(QString, state);
    QFETCH(QColor, plainColour);
    QFETCH(QColor, stateColour);
    auto window = test::makeWindow(400, 100);
    window->setPalette(QPalette(kDarkPage));
    QWidget* widget = sharedLooksWidget(kind, window.get());
    const auto drawn = [&](const QColor& colour) {
      QCoreApplication::processEvents();
      return shows(window->grab().toImage(), widget->geometry(), colour);
    };
    AppTheme::setRole(widget, role);
    QVERIFY(drawn(plainColour));
    QVERIFY(!drawn(stateColour));
    AppTheme::setRole(widget, role, state);
    QVERIFY(drawn(stateColour));
    QVERIFY(!drawn(plainColour));
    AppTheme::setRole(widget, role);
    QVERIFY(drawn(plainColour));
    QVERIFY(!drawn(stateColour));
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
      QTest::newRow("bottom bar rule") << int(Frame) << QStringLiteral("bottomBar") << QPoint(80, 0)
                                       << AppTheme::divider;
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
