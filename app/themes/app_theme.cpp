/*
 * Builds the application's look: it registers the bundled fonts, derives a light palette and
 * composes one style sheet whose %role% placeholders are filled with colours at the end. Start-up
 * can go in two stages, applyFirstFrameTheme for font and palette, then applyScreenTheme for the
 * faces and the sheet, while AppTheme::apply does everything at once. Font registration sits
 * behind function-local statics, so each path may ask for it again without loading a face twice.
 * Widgets pick the sheet's rules through the properties that setRole writes, and their own sheets
 * can name the same roles through themed.
 */
#include "themes/app_theme.h"
#include "themes/theme_fonts.h"

#include "core/logging/log_categories.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QResource>
#include <QStyle>
#include <QWidget>
#include <algorithm>

// The kit's resources and the category and menu icon drawings (resource files of this static library).
static void initBundledResources() {
  // A linker may drop the self-registration of resources in a static library, and the ":/velto/"
  // paths would then not resolve; naming them here forces it. The function stands outside the
  // namespace because the macro declares an external function that must be found at global scope.
  Q_INIT_RESOURCE(resources);
  Q_INIT_RESOURCE(catalogue_icons);
}

namespace velto {

namespace {

// The splash, the first frame, draws with the regular and medium Latin faces alone: they are
// registered before it. The others (bold and the Devanagari faces) are registered before the first
// screen after it (each registration parses its whole file, about a millisecond a face).
const char* const kFirstFrameFontFiles[] = {
    ":/velto/fonts/Roboto-Regular.ttf",
    ":/velto/fonts/Roboto-Medium.ttf",
};
const char* const kLaterFontFiles[] = {
    ":/velto/fonts/Roboto-Bold.ttf",
    ":/velto/fonts/NotoSansDevanagari-Regular.ttf",
    ":/velto/fonts/NotoSansDevanagari-Bold.ttf",
};

// A bundled face is registered in place: the resource's bytes live in the library for the rest of
// the process, so the font database reads them where they are. Reading the file would copy it (some
// 300 KB a face) into fresh memory first.
int addBundledFontFace(const QString& file) {
  // Looks the path up in the resource tree without opening a file; a path that is not there gives
  // an invalid resource and takes the fallback below.
  const QResource resource(file);
  // data() returns the bytes as they are stored, so for a compressed resource it would hand the
  // font database something that is not a font. Only an uncompressed one can be used in place.
  if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data()) {
    // fromRawData wraps the bytes without owning them, so the pointer has to stay valid for as
    // long as the face is registered.
    return QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()));
  }
  // Opening the resource by path decompresses it if needed, at the cost of a copy. A file that
  // cannot be loaded gives -1, which registerBundledFonts logs.
  return QFontDatabase::addApplicationFont(file);
}

// Taking the array by reference keeps its length in the type, so the loop needs no separate count
// and both font lists can share the code.
template <std::size_t N>
void registerBundledFonts(const char* const (&files)[N], QStringList& loaded) {
  for (const char* file : files) {
    const int id = addBundledFontFace(QString::fromLatin1(file));
    // A face that fails is logged and skipped, so the ones after it still load.
    if (id < 0) {
      qCWarning(lcTheme) << "could not load bundled font" << file;
      continue;
    }
    // Several files can belong to one family, as a regular and a medium weight do, so a name is
    // added only the first time it is seen. The list therefore holds families in order of
    // registration, not one entry per file.
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
      if (!loaded.contains(family)) {
        loaded << family;
      }
    }
  }
}

// The families registered so far (both calls below add to it once).
QStringList& loadedFontFamilies() {
  // Created on first use and returned by reference, so that both rounds of registration append to
  // the same list.
  static QStringList families;
  return families;
}

// Returns a copy of the list as it stands: until loadRemainingFonts has run, families that only
// the later files bring are absent.
QStringList loadFirstFrameFontFaces() {
  // The initialiser of a local static runs once, on the first call; later calls skip the lambda.
  // The bool carries no information, it just gives the static something to hold.
  static const bool once = [] {
    // Has to come before the registration, whose font paths are read from these resources.
    initBundledResources();
    registerBundledFonts(kFirstFrameFontFiles, loadedFontFamilies());
    // Devanagari text falls back to the bundled Noto face whatever the system has.
    QFont::insertSubstitution(AppTheme::fontFamily(), AppTheme::devanagariFamily());
    return true;
  }();
  Q_UNUSED(once);
  return loadedFontFamilies();
}

// "#RRGGBB", or "#AARRGGBB" for a colour that lets what is behind it through.
QString hex(const QColor& color) { return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb); }

// The roles a style sheet may name as `%role%`.
const QList<QPair<QString, QColor>>& themeRoles() {
  // Built on the first call and fixed from then on. A colour can be named in a sheet only if it
  // has an entry here: a role without one stays in the text as a literal %name%, which is no
  // colour to the style sheet parser. Names are case-sensitive.
  static const QList<QPair<QString, QColor>> roles{
      {QStringLiteral("primary"), AppTheme::primary},
      {QStringLiteral("onPrimary"), AppTheme::onPrimary},
      {QStringLiteral("error"), AppTheme::error},
      {QStringLiteral("surface"), AppTheme::surface},
      {QStringLiteral("onSurface"), AppTheme::onSurface},
      {QStringLiteral("success"), AppTheme::success},
      {QStringLiteral("info"), AppTheme::info},
      {QStringLiteral("warning"), AppTheme::warning},
      {QStringLiteral("disabledFill"), AppTheme::disabledFill},
      {QStringLiteral("disabledText"), AppTheme::disabledText},
      {QStringLiteral("mutedText"), AppTheme::mutedText},
      {QStringLiteral("hintText"), AppTheme::hintText},
      {QStringLiteral("lightGreyFill"), AppTheme::lightGreyFill},
      {QStringLiteral("divider"), AppTheme::divider},
      {QStringLiteral("inputBorder"), AppTheme::inputBorder},
      {QStringLiteral("inputBorderFocused"), AppTheme::inputBorderFocused},
      {QStringLiteral("focusRing"), AppTheme::focusRing},
      {QStringLiteral("selectedFill"), AppTheme::selectedFill},
      {QStringLiteral("onSelectedFill"), AppTheme::onSelectedFill},
      {QStringLiteral("primaryLight"), AppTheme::primaryLight},
      {QStringLiteral("onPrimaryMuted"), AppTheme::onPrimaryMuted},
      {QStringLiteral("hoverFill"), AppTheme::hoverFill},
      {QStringLiteral("groupFill"), AppTheme::groupFill},
      {QStringLiteral("pageFill"), AppTheme::pageFill},
      {QStringLiteral("alert"), AppTheme::alert},
      {QStringLiteral("action"), AppTheme::action},
      {QStringLiteral("statusGood"), AppTheme::statusGood},
      {QStringLiteral("statusPartial"), AppTheme::statusPartial},
      {QStringLiteral("statusNeutral"), AppTheme::statusNeutral},
      {QStringLiteral("errorContainer"), AppTheme::errorContainer},
      {QStringLiteral("onErrorContainer"), AppTheme::onErrorContainer},
      {QStringLiteral("successContainer"), AppTheme::successContainer},
      {QStringLiteral("pendingContainer"), AppTheme::pendingContainer},
      {QStringLiteral("onPendingContainer"), AppTheme::onPendingContainer},
      {QStringLiteral("activeContainer"), AppTheme::activeContainer},
      {QStringLiteral("onActiveContainer"), AppTheme::onActiveContainer},
      {QStringLiteral("pickupContainer"), AppTheme::pickupContainer},
      {QStringLiteral("onPickupContainer"), AppTheme::onPickupContainer},
      {QStringLiteral("pickupAccent"), AppTheme::pickupAccent},
      {QStringLiteral("slateText"), AppTheme::slateText},
      {QStringLiteral("warningText"), AppTheme::warningText},
      {QStringLiteral("neutralFill"), AppTheme::neutralFill},
      {QStringLiteral("pressedFill"), AppTheme::pressedFill},
      {QStringLiteral("bulletAmber"), AppTheme::bulletAmber},
      {QStringLiteral("summaryFill"), AppTheme::summaryFill},
      {QStringLiteral("successSoft"), AppTheme::successSoft},
      {QStringLiteral("errorSoft"), AppTheme::errorSoft},
      // Catalogue, inventory, branch, accounts, members.
      {QStringLiteral("strongText"), AppTheme::strongText},
      {QStringLiteral("deepOrange"), AppTheme::deepOrange},
      {QStringLiteral("infoContainer"), AppTheme::infoContainer},
      {QStringLiteral("onInfoContainer"), AppTheme::onInfoContainer},
      {QStringLiteral("statusPending"), AppTheme::statusPending},
      {QStringLiteral("pageWash"), AppTheme::pageWash},
      {QStringLiteral("notifyPayment"), AppTheme::notifyPayment},
      {QStringLiteral("notifyPaymentFill"), AppTheme::notifyPaymentFill},
      {QStringLiteral("notifyCreated"), AppTheme::notifyCreated},
      {QStringLiteral("notifyCreatedFill"), AppTheme::notifyCreatedFill},
      {QStringLiteral("notifyProgress"), AppTheme::notifyProgress},
      {QStringLiteral("notifyProgressFill"), AppTheme::notifyProgressFill},
      {QStringLiteral("notifyConfirmed"), AppTheme::notifyConfirmed},
      {QStringLiteral("notifyConfirmedFill"), AppTheme::notifyConfirmedFill},
      // Shared looks: order taking, checkout, printing, finance, reports, shell, kit
      {QStringLiteral("primaryHover"), AppTheme::primaryHover},
      {QStringLiteral("faintText"), AppTheme::faintText},
      {QStringLiteral("recoveryAction"), AppTheme::recoveryAction},
      {QStringLiteral("warningBorder"), AppTheme::warningBorder},
      // Tints: the primary or error colour at an opacity, over whatever is behind.
      {QStringLiteral("selectionFill"), AppTheme::withOpacity(AppTheme::primary, 0.25)},
      {QStringLiteral("primaryTint"), AppTheme::withOpacity(AppTheme::primary, 0.12)},
      {QStringLiteral("primaryWash"), AppTheme::withOpacity(AppTheme::primary, 20 / 255.0)},
      {QStringLiteral("primarySoft"), AppTheme::withOpacity(AppTheme::primary, 0.08)},
      {QStringLiteral("primaryHalf"), AppTheme::withOpacity(AppTheme::primary, 0.5)},
      {QStringLiteral("errorWash"), AppTheme::withOpacity(AppTheme::error, 0.06)},
  };
  return roles;
}

}  // namespace

// Shared looks: catalogue, inventory, branch, accounts, members
namespace {

// Rules the catalogue, inventory, branch, account and member screens pick by "role" (and "state").
QString catalogueLooks() {
  // The pickerField rules match state with ~=, which looks for one word in a space-separated list,
  // so the state "empty error" gets both the hint-coloured text and the error border. Rules with =
  // need the whole value to match. The readingList area has a transparent 2 px border at rest, so
  // its content does not shift when focus colours that border.
  return QStringLiteral(R"(
*[role="page"] { background: %surface%; }
*[role="divider"] { background: %divider%; border: none; }
*[role="divider"][state="accent"] { background: %primary%; }
*[role="card"] { background: %surface%; border: 1px solid %divider%; border-radius: 12px; }
QLabel[role="captionMuted"] { color: %mutedText%; }
QLineEdit[role="searchField"] { background: %lightGreyFill%; border: 1px solid %inputBorder%; border-radius: 10px;
  padding: 0 8px; }
QLineEdit[role="searchField"]:focus { border-color: %primary%; }
QPushButton[role="textAction"] { color: %primary%; background: transparent; border: none; padding: 4px 8px; }
QPushButton[role="textAction"]:focus { border: 2px solid %primary%; border-radius: 6px; }
QPushButton[role="textAction"][state="danger"] { color: %error%; }
QPushButton[role="textAction"][state="danger"]:focus { border-color: %error%; }
QPushButton[role="pickerField"] { text-align: left; padding: 0 12px; background: %surface%;
  border: 1px solid %inputBorder%; border-radius: 10px; color: %onSurface%; }
QPushButton[role="pickerField"]:focus { border: 2px solid %primary%; }
QPushButton[role="pickerField"][state~="empty"] { color: %hintText%; }
QPushButton[role="pickerField"][state~="error"] { border-color: %error%; }
QLineEdit[role="bareField"] { background: transparent; border: none; min-height: 36px; }
QLabel[role="iconTile"] { background: %primaryTint%; border-radius: 10px; }
QAbstractButton[role="fab"] { background: %primary%; color: %onPrimary%; border: none; border-radius: 16px; }
QAbstractButton[role="fab"]:focus { border: 3px solid %onSurface%; }
QScrollArea[role="readingList"] { border: 2px solid transparent; border-radius: 8px; }
QScrollArea[role="readingList"]:focus { border-color: %primary%; }
QPushButton[role="trailChip"] { background: %lightGreyFill%; color: %onSurface%; border: none; border-radius: 14px;
  padding: 4px 12px; }
QPushButton[role="trailChip"][state="current"] { background: %primaryTint%; color: %primary%; }
QPushButton[role="trailChip"]:focus { border: 2px solid %primary%; }
QAbstractButton[role="pictureDisc"] { background: rgba(255, 255, 255, 0.86); border: none; border-radius: 20px; }
QToolButton[role="pictureDisc"]:focus { border: 2px solid %primary%; }
)");
}

}  // namespace
// End of the shared looks of catalogue, inventory, branch, accounts, members

// Shared looks: styles, last pass
namespace {

// Rules of the inventory, branch, member, profile, notification, product and icon-picker screens,
// picked by "role" (and "state"). Fills that let the page through are the primary or error colour
// at a given opacity.
QString lastPassLooks() {
  // The choiceBox needs its own rule for error and focus together: the error rule weighs as much
  // as the plain focus rule and comes later, so a focused box in error would otherwise keep the 1
  // px outline. Its right padding of 40 px equals the width of the drop-down area, which keeps the
  // text from running under it.
  return QStringLiteral(R"(
QComboBox[role="choiceBox"] { background: %hoverFill%; border: 1px solid transparent; border-radius: 12px;
  padding: 0 40px 0 12px; }
QComboBox[role="choiceBox"]:focus { border: 2px solid %primary%; }
QComboBox[role="choiceBox"][state="error"] { border: 1px solid %error%; }
QComboBox[role="choiceBox"][state="error"]:focus { border: 2px solid %error%; }
QComboBox[role="choiceBox"]::drop-down { border: none; width: 40px; }
QComboBox[role="choiceBox"]::down-arrow { image: none; width: 0; height: 0; }
QComboBox[role="bareField"] { background: transparent; border: none; padding: 4px; }
QPushButton[role="stepper"] { background: %surface%; border: 1px solid %primary%; border-radius: 8px; }
QPushButton[role="stepper"]:focus { border: 2px solid %primary%; }
QPushButton[role="stepper"]:disabled { border-color: %primaryHalf%; }
QWidget[role="countRow"] { background: %surface%; border: 1px solid %divider%; border-radius: 10px; }
QWidget[role="countRow"][state="edited"] { background: %primaryWash%; border-color: %primary%; }
QPushButton[role="segment"] { background: %surface%; color: black; border: none; }
QPushButton[role="segment"][state="joined"] { border-left: 1px solid %primary%; }
QPushButton[role="segment"]:checked { background: %primary%; color: %onPrimary%; }
QPushButton[role="segment"]:focus { text-decoration: underline; }
QPushButton[role="tabChip"] { background: %lightGreyFill%; color: %onSurface%; border: none; border-radius: 14px;
  padding: 5px 14px; }
QPushButton[role="tabChip"]:checked { background: %primary%; color: %onPrimary%; }
QPushButton[role="tabChip"]:focus { border: 2px solid %onSurface%; }
QPushButton[role="choiceRow"] { text-align: left; padding: 0 14px; background: %surface%; color: %onSurface%;
  border: 1px solid %inputBorder%; border-radius: 10px; }
QPushButton[role="choiceRow"]:checked { background: %primarySoft%; border-color: %primary%; color: %primary%;
  font-weight: bold; }
QPushButton[role="choiceRow"]:focus { border: 2px solid %primary%; }
QPushButton[role="dangerAction"] { background: %errorWash%; color: %error%; border: 1px solid %error%;
  border-radius: 10px; }
QPushButton[role="dangerAction"]:focus { border: 2px solid %error%; }
QWidget[role="imageDot"] { background: rgba(255, 255, 255, 0.5); border-radius: 4px; }
QWidget[role="imageDot"][state="current"] { background: %surface%; }
QLabel[role="unreadDot"] { background: %notifyProgress%; border-radius: 4px; }
)");
}

}  // namespace
// End of the shared looks of the last pass

QString AppTheme::fontFamily() { return QStringLiteral("Roboto"); }

// Qt looks fonts up by family, so this has to be the family name the bundled face reports, spaces
// included, not its file name.
QString AppTheme::devanagariFamily() { return QStringLiteral("Noto Sans Devanagari"); }

// Both steps are guarded, so a repeated call registers nothing and only copies the collected list.
// A face that failed the first time is not tried again.
QStringList AppTheme::loadFonts() {
  loadFirstFrameFontFaces();
  loadRemainingFonts();
  return loadedFontFamilies();
}

void loadRemainingFonts() {
  static const bool once = [] {
    // applyFirstFrameTheme registers no faces, so this may be the first call to do so. It also
    // sets up the resources that the later font files are read from, and installs the Devanagari
    // substitution.
    loadFirstFrameFontFaces();
    registerBundledFonts(kLaterFontFiles, loadedFontFamilies());
    return true;
  }();
  Q_UNUSED(once);
}

void applyFirstFrameTheme(QApplication& app) {
  // The splash lays out no text: the faces are registered after its frame (applyScreenTheme). The
  // application font is a description until text is measured with it.
  app.setFont(AppTheme::font(AppTheme::bodyPixelSize));
  // Set ahead of the style sheet, so a widget shown before applyScreenTheme runs already has the
  // light colours rather than those of the system.
  app.setPalette(AppTheme::lightPalette());
}

void applyScreenTheme() {
  // The faces come before the sheet, so that text laid out once the sheet is applied is measured
  // with the bundled fonts and not with a substitute.
  loadRemainingFonts();
  // Gives null when there is no application object or it is not a QApplication; the sheet is then
  // skipped, though the fonts have been loaded.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Setting an application style sheet makes Qt restyle the existing widgets, which is costly. The
  // check makes a repeated call cheap and leaves a sheet set by AppTheme::apply in place.
  if (app && app->styleSheet().isEmpty()) {
    app->setStyleSheet(AppTheme::styleSheet());
  }
}

// Pixel sizes do not depend on the screen's logical DPI as point sizes do. pixelSize must be above
// 0, since Qt refuses other values.
QFont AppTheme::font(int pixelSize, QFont::Weight weight) {
  QFont font(fontFamily());
  // With both families in the font itself, a character missing from the first is looked for in the
  // second, so mixed Latin and Devanagari text needs no font change.
  font.setFamilies({fontFamily(), devanagariFamily()});
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  // Unhinted glyphs keep their drawn shapes instead of being fitted to the pixel grid.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QFont AppTheme::scaled(QFont font, qreal factor) {
  // A QFont holds its size in one unit and reports -1 for the other, so the first positive value
  // tells which unit to keep. With 14 px and a factor of 1.3, 18.2 rounds to 18; with 0.01 the
  // result would round to 0, so it is raised to 1.
  if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
  } else if (font.pointSizeF() > 0) {
    // Point sizes may be fractional and are not rounded: 10.5 pt at 1.2 becomes 12.6 pt. The
    // factor must be above 0, as Qt refuses a point size of zero or less.
    font.setPointSizeF(font.pointSizeF() * factor);
  }
  return font;
}

const QList<QColor>& AppTheme::chartSeries() {
  // The list has five entries, so valid indexes are 0 to 4 and a chart with more series than that
  // has to reuse colours. The order decides which series gets which colour.
  static const QList<QColor> series{primary, chartOrange, chartGreen, chartViolet, chartPink};
  return series;
}

QColor AppTheme::withOpacity(QColor color, qreal opacity) {
  // Replaces the alpha instead of multiplying it, so a colour that was already translucent loses
  // its former value. The primary colour at 0.25 gets alpha 64 of 255, which hex() writes as
  // #406e56cf.
  color.setAlphaF(opacity);
  return color;
}

QPalette AppTheme::lightPalette() {
  QPalette palette;
  // The same colours go to all three groups first, so a window that loses focus does not change
  // its look and no role set here is left to the platform's defaults.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, background);
    palette.setColor(group, QPalette::WindowText, onSurface);
    palette.setColor(group, QPalette::Base, surface);
    palette.setColor(group, QPalette::AlternateBase, lightGreyFill);
    palette.setColor(group, QPalette::Text, onSurface);
    palette.setColor(group, QPalette::Button, surface);
    palette.setColor(group, QPalette::ButtonText, onSurface);
    palette.setColor(group, QPalette::BrightText, onPrimary);
    palette.setColor(group, QPalette::Highlight, primary);
    palette.setColor(group, QPalette::HighlightedText, onPrimary);
    palette.setColor(group, QPalette::Link, primary);
    // darker(120) divides the brightness by 1.2 and keeps the hue, so a visited link still reads
    // as a shade of the primary colour.
    palette.setColor(group, QPalette::LinkVisited, primary.darker(120));
    palette.setColor(group, QPalette::PlaceholderText, hintText);
    // Tooltips are inverted, white on the dark text colour, in line with the QToolTip rule of the
    // style sheet.
    palette.setColor(group, QPalette::ToolTipBase, onSurface);
    palette.setColor(group, QPalette::ToolTipText, Qt::white);
    // Light to Shadow are the shades a style uses for bevels and frames. They run from white
    // through the divider and border greys, so frames drawn by the style match the outlines in the
    // sheet.
    palette.setColor(group, QPalette::Light, Qt::white);
    palette.setColor(group, QPalette::Midlight, divider);
    palette.setColor(group, QPalette::Mid, inputBorder);
    palette.setColor(group, QPalette::Dark, inputBorderFocused);
    // Black with alpha 60 of 255, about 24 %, so that what lies beneath a shadow shows through.
    palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 60));
  }
  // Must follow the loop, which has just given the Disabled group the normal text colours. Only
  // the text roles differ; a disabled control keeps the fills of an enabled one.
  palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
  palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
  return palette;
}

// Each call composes the text anew, with the base rules first and the shared looks after them. The
// checked check box draws an image from a resource path, so the bundled resources have to be set
// up before the sheet is used; apply and applyScreenTheme see to that by loading the fonts first.
QString AppTheme::styleSheet() {
  // Widgets of the kit draw themselves; the sheet covers the plain Qt widgets screens use
  // directly, with the outlined text-field look and Material-like scroll bars and check boxes.
  QString sheet = QStringLiteral(R"(
QWidget { color: %onSurface%; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {
  background: transparent; border: 1px solid %inputBorder%; border-radius: 10px; padding: 8px 12px;
  selection-background-color: %selectionFill%; selection-color: %onSurface%;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QComboBox:focus { border-color: %inputBorderFocused%; }
QLineEdit:disabled, QPlainTextEdit:disabled { color: %disabledText%; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid %mutedText%; border-radius: 3px; background: white; }
QCheckBox::indicator:checked { border-color: %primary%; background: %primary%;
  image: url(:/velto/icons/check_white.svg); }
QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: #C9CBD0; border-radius: 2px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: #A9ACB3; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }
QScrollBar::handle:horizontal { background: #C9CBD0; border-radius: 2px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QToolTip { color: white; background: %onSurface%; border: none; border-radius: 4px; padding: 4px 8px; }
QMenu { background: white; border: 1px solid %divider%; border-radius: 8px; padding: 4px; }
QMenu::item { padding: 8px 16px; border-radius: 4px; }
QMenu::item:selected { background: %selectionFill%; }
QPushButton[role="filterBox"] { background: white; border: 1px solid %inputBorder%; border-radius: 8px;
  padding: 0 12px; text-align: left; }
QPushButton[role="filterBox"]:focus { border: 2px solid %primary%; }
QPushButton[role="primaryAction"] { background: %primary%; color: white; border-radius: 8px; }
QPushButton[role="primaryAction"]:focus { border: 2px solid %focusRing%; }
QPushButton[role="filterOption"] { background: white; border: 1px solid %inputBorder%; border-radius: 8px;
  color: %focusRing%; }
QPushButton[role="filterOption"]:checked { background: %selectedFill%; border: 1px solid %primary%;
  color: %primary%; font-weight: bold; }
QPushButton[role="filterOption"]:focus { border: 2px solid %primary%; }
)");
  // Shared looks: order taking, checkout, printing, finance, reports, shell, kit
  sheet += QStringLiteral(R"(
QWidget[role="divider"] { background: %divider%; border: none; }
QWidget[role="card"] { background: %surface%; border: 1px solid %divider%; border-radius: 12px; }
QWidget[role="topBar"] { background: %surface%; border-bottom: 1px solid %divider%; }
QWidget[role="bottomBar"] { background: %surface%; border-top: 1px solid %divider%; }
QWidget[role="groupBottomBar"] { background: %groupFill%; border-top: 1px solid %divider%; }
QLineEdit[role="boxField"], QPlainTextEdit[role="boxField"] { background: %surface%; border: 1px solid %inputBorder%;
  border-radius: 10px; padding: 6px 10px; }
QLineEdit[role="boxField"]:focus, QPlainTextEdit[role="boxField"]:focus { border: 2px solid %primary%; }
QWidget[role="surfacePanel"] { background: %surface%; }
QWidget[role="clearPage"] { background: transparent; }
QLineEdit[role="bareField"], QPlainTextEdit[role="bareField"] { background: transparent; border: none; padding: 0; }
QLabel[role="captionMuted"] { color: %mutedText%; }
QLabel[role="errorText"] { color: %error%; }
QPushButton[role="dangerText"] { color: %error%; font-weight: bold; border: none; }
QPushButton[role="dangerText"]:focus { border: 1px solid %error%; }
)");
  // Among selectors of equal weight the later rule wins, property by property, so the order of
  // these pieces matters. QLineEdit[role="bareField"], for one, keeps the padding of 0 from the
  // rules above and gains its min-height of 36px from catalogueLooks.
  sheet += catalogueLooks();
  sheet += lastPassLooks();  // Shared looks: styles, last pass
  // Has to be the last step: text appended after it would keep its placeholders.
  return themed(sheet);
}

// widget must not be null. Leaving out the state clears an earlier one: after "textAction" with
// "danger", a call with "textAction" alone takes the error colour away again.
void AppTheme::setRole(QWidget* widget, const QString& role, const QString& state) {
  // A property that was never set reads as an empty string, so asking for no state on a widget
  // that has none does not count as a change.
  const bool roleChanged = widget->property("role").toString() != role;
  const bool stateChanged = widget->property("state").toString() != state;
  // Spares the re-polish below, so code that refreshes a widget often can call this each time.
  if (!roleChanged && !stateChanged) {
    return;
  }
  widget->setProperty("role", role);
  // An invalid QVariant removes a dynamic property, so the widget ends up with no state at all
  // rather than an empty one.
  widget->setProperty("state", state.isEmpty() ? QVariant() : QVariant(state));
  if (widget->style() != nullptr) {
    // Qt does not match [role="..."] selectors again when a property changes. Unpolishing drops
    // the styling found for the old values and polishing looks the rules up for the new ones, so
    // both properties must be set before this pair.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
  }
  // Asks for a repaint, so the new look shows even if nothing else in the widget has changed.
  widget->update();
}

// Works on its own copy of the sheet. Text between percent signs that names no role is left as it
// is.
QString AppTheme::themed(QString sheet) {
  for (const auto& [name, colour] : themeRoles()) {
    // The closing percent sign keeps %primary% from matching inside %primaryLight%, and the
    // inserted hex colours contain no percent sign, so the order of the roles does not affect the
    // result.
    sheet.replace(QLatin1Char('%') + name + QLatin1Char('%'), hex(colour));
  }
  return sheet;
}

void AppTheme::setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  // Labels draw with WindowText and input fields with Text, so setting both serves either kind of
  // widget.
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
  // Replaces the widget's whole own style sheet, so rules it had before are lost and further ones
  // have to be set afterwards together with the colour. From then on a text colour that a role's
  // rule gives, such as that of "dangerText", no longer shows on this widget.
  widget->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);")
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue())
                            .arg(color.alpha()));
}

// Unlike applyScreenTheme it sets the sheet even when the application already has one. A later
// applyScreenTheme then finds a sheet in place and changes nothing.
void AppTheme::apply(QApplication& app) {
  loadRemainingFonts();
  applyFirstFrameTheme(app);
  // Comes last, so that widgets are restyled with the application's font and palette already in
  // place.
  app.setStyleSheet(styleSheet());
}

}  // namespace velto
