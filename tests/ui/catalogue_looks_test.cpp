#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "ui_fixture.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace velto {

// The looks of the catalogue, inventory, branch, account and member screens, drawn from the theme.
class CatalogueLooksTest : public QObject {
  Q_OBJECT

 private:
  // A widget of `kind` ("frame", "field", "combo", "label" or "button") shown in `parent`, large enough that
  // its fill and its text have pixels of their own colour.
  static QWidget* sharedLooksWidget(const QString& kind, QWidget* parent) {
    QWidget* widget = nullptr;
    if (kind == QStringLiteral("field")) {
      widget = new QLineEdit(parent);
    } else if (kind == QStringLiteral("combo")) {
      widget = new QComboBox(parent);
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

 private Q_SLOTS:
  void initTestCase() { test::useAppTheme(); }

  // The looks the catalogue, inventory, branch, account and member screens share: a widget with the
  // role (and state) draws the role's colour, as its fill or as its text, and the same widget
  // without the role does not.
  void catalogueLooksDrawTheirRole_data() {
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
    // Shared looks: styles, last pass. An outline or a line is found anywhere on the widget, as a text is.
    row("choice box", "combo", "choiceBox", "", AppTheme::hoverFill, false);
    row("choice box, error outline", "combo", "choiceBox", "error", AppTheme::error, true);
    row("stepper", "button", "stepper", "", AppTheme::surface, false);
    row("stepper outline", "button", "stepper", "", AppTheme::primary, true);
    row("count row", "frame", "countRow", "", AppTheme::surface, false);
    row("count row, edited", "frame", "countRow", "edited", AppTheme::withOpacity(AppTheme::primary, 20 / 255.0),
        false);
    row("segment", "button", "segment", "", AppTheme::surface, false);
    row("segment after another, parting line", "button", "segment", "joined", AppTheme::primary, true);
    row("tab chip", "button", "tabChip", "", AppTheme::lightGreyFill, false);
    row("choice row", "button", "choiceRow", "", AppTheme::surface, false);
    row("danger action outline", "button", "dangerAction", "", AppTheme::error, true);
    row("picture dot", "frame", "imageDot", "", AppTheme::withOpacity(Qt::white, 0.5), false);
    row("picture dot, current", "frame", "imageDot", "current", AppTheme::surface, false);
    row("unread dot", "label", "unreadDot", "", AppTheme::notifyProgress, false);
  }
  void catalogueLooksDrawTheirRole() {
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
  void catalogueLooksFollowTheirState_data() {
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
    row("count row", "frame", "countRow", "edited", AppTheme::divider, AppTheme::primary);
  }
  void catalogueLooksFollowTheirState() {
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
  }

  // A tab chip, a segment or a choice row is filled as chosen while its button is checked, and as
  // plain again once it is not. The chosen row's light wash lies over the row's own white.
  void checkedLooksFollowTheButton_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QColor>("plainFill");
    QTest::addColumn<QColor>("checkedFill");
    QTest::newRow("tab chip") << "tabChip" << QColor(AppTheme::lightGreyFill) << QColor(AppTheme::primary);
    QTest::newRow("segment") << "segment" << QColor(AppTheme::surface) << QColor(AppTheme::primary);
    QTest::newRow("choice row") << "choiceRow" << QColor(AppTheme::surface)
                                << over(AppTheme::withOpacity(AppTheme::primary, 0.08), AppTheme::surface);
  }
  void checkedLooksFollowTheButton() {
    QFETCH(QString, role);
    QFETCH(QColor, plainFill);
    QFETCH(QColor, checkedFill);
    auto window = test::makeWindow(400, 100);
    window->setPalette(QPalette(kDarkPage));
    auto* button = static_cast<QPushButton*>(sharedLooksWidget(QStringLiteral("button"), window.get()));
    button->setCheckable(true);
    AppTheme::setRole(button, role);
    const auto fill = [&] {
      QCoreApplication::processEvents();
      return window->grab().toImage().pixelColor(button->geometry().right() - 8, button->geometry().center().y() + 12);
    };
    QVERIFY2(near(fill(), plainFill), qPrintable(fill().name()));
    button->setChecked(true);
    QVERIFY2(near(fill(), checkedFill), qPrintable(fill().name()));
    button->setChecked(false);
    QVERIFY2(near(fill(), plainFill), qPrintable(fill().name()));
  }
};

}  // namespace velto

VELTO_TEST_CLASS(CatalogueLooksTest);
#include "catalogue_looks_test.moc"
