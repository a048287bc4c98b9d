#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

class QApplication;
class QWidget;

namespace velto {

// The application's one (light) theme: colours, type and shapes every screen and the shared widget
// kit draw with. Colours live here only (scripts/check-colours refuses a hex colour elsewhere): code
// names a role (`AppTheme::selectedFill`), a widget's own sheet names it as `%selectedFill%` through
// themed(), and a look several screens share is a rule of the application's sheet that a widget
// picks with its "role" property (`AppTheme::setRole(button, QStringLiteral("primaryAction"))`).
class AppTheme {
 public:
  // Colour scheme.
  static inline const QColor primary{0x6E, 0x56, 0xCF};
  static inline const QColor onPrimary{Qt::white};
  static inline const QColor secondary{0x03, 0xDA, 0xC6};
  static inline const QColor onSecondary{Qt::black};
  static inline const QColor error{0xB0, 0x00, 0x20};
  static inline const QColor onError{Qt::white};
  static inline const QColor surface{Qt::white};
  static inline const QColor onSurface{0x1B, 0x1B, 0x1F};
  static inline const QColor background{Qt::white};
  static inline const QColor onBackground{Qt::black};

  // Colours the kit uses beside the scheme.
  static inline const QColor success{0x2E, 0x7D, 0x32};  // success snackbar
  static inline const QColor info{0x19, 0x76, 0xD2};     // info snackbar
  static inline const QColor warning{0xFF, 0xA0, 0x00};  // amber confirmations
  static inline const QColor disabledFill{0xE0, 0xE0, 0xE0};
  static inline const QColor disabledText{0x9E, 0x9E, 0x9E};
  static inline const QColor mutedText{0x75, 0x75, 0x75};  // secondary texts, icons
  static inline const QColor hintText{0xA0, 0xA4, 0xAB};
  static inline const QColor lightGreyFill{0xF3, 0xF4, 0xF6};  // read-only and search fields
  static inline const QColor divider{0xE8, 0xE9, 0xEC};
  static inline const QColor pageWash{0xF8, 0xF9, 0xFB};  // behind the catalogue's lists of cards

  // Roles the screens share: focus rings, selections, quiet fills and state colours.
  static inline const QColor focusRing{0x20, 0x21, 0x24};       // keyboard focus on filled controls
  static inline const QColor selectedFill{0xEE, 0xEA, 0xFB};    // a chosen option, chip or row
  static inline const QColor onSelectedFill{0x4B, 0x3A, 0x9B};  // text on the selected fill; deep primary
  static inline const QColor primaryLight{0x8E, 0x7C, 0xE6};    // the light end of the primary bar
  static inline const QColor onPrimaryMuted{0xE8, 0xE4, 0xFF};  // quieter text on primary
  static inline const QColor hoverFill{0xF1, 0xF3, 0xF4};       // a flat control under the pointer
  static inline const QColor groupFill{0xFA, 0xFA, 0xFC};       // a group of lines inside a card
  static inline const QColor pageFill{0xF7, 0xF7, 0xFA};        // the page behind cards
  static inline const QColor alert{0xD3, 0x2F, 0x2F};           // counting badges
  static inline const QColor action{0x21, 0x96, 0xF3};          // the blue action (payment, open orders)
  static inline const QColor statusGood{0x4C, 0xAF, 0x50};      // paid, completed
  static inline const QColor statusPartial{0xFF, 0xC1, 0x07};   // partly paid
  static inline const QColor statusNeutral{0x9A, 0xA0, 0xA6};   // no state yet
  // Badges: a text colour on a light fill of the same hue.
  static inline const QColor errorContainer{0xFF, 0xEB, 0xEE};
  static inline const QColor onErrorContainer{0xC6, 0x28, 0x28};
  static inline const QColor successContainer{0xE8, 0xF5, 0xE9};
  static inline const QColor pendingContainer{0xFF, 0xF8, 0xE1};
  static inline const QColor onPendingContainer{0xF5, 0x7F, 0x17};
  static inline const QColor activeContainer{0xE0, 0xF2, 0xF1};
  static inline const QColor onActiveContainer{0x00, 0x79, 0x6B};  // in progress; delivery
  static inline const QColor pickupContainer{0xE0, 0xF7, 0xFA};
  static inline const QColor onPickupContainer{0x00, 0x60, 0x64};
  static inline const QColor pickupAccent{0x00, 0x83, 0x8F};
  static inline const QColor slateText{0x5F, 0x63, 0x68};    // neutral badge text
  static inline const QColor warningText{0xB2, 0x6A, 0x00};  // amber text on white
  static inline const QColor neutralFill{0xEE, 0xEE, 0xEE};  // a quiet button
  static inline const QColor pressedFill{0xF5, 0xF3, 0xFF};  // a card held down
  static inline const QColor bulletAmber{0xFF, 0xB3, 0x00};  // list bullets on cards
  static inline const QColor summaryFill{0xF8, 0xF7, 0xFD};  // a summary box on a sheet
  static inline const QColor successSoft{0x81, 0xC7, 0x84};  // a light success mark
  static inline const QColor errorSoft{0xEF, 0x9A, 0x9A};    // a light error mark

  // Shared looks: catalogue, inventory, branch, accounts, members
  static inline const QColor strongText{0x42, 0x42, 0x42};       // a longer text in a darker grey
  static inline const QColor deepOrange{0xE6, 0x51, 0x00};       // text on the pending (amber) fill
  static inline const QColor infoContainer{0xE3, 0xF2, 0xFD};    // a light blue badge fill
  static inline const QColor onInfoContainer{0x15, 0x65, 0xC0};  // text on the light blue fill
  static inline const QColor statusPending{0xFF, 0x98, 0x00};    // pending, invited, archived members
  // Notifications: an icon colour and its tile's fill per kind (payment, created, in progress,
  // confirmed); the in-progress blue also marks an unread notification.
  static inline const QColor notifyPayment{0xFA, 0xAD, 0x14};
  static inline const QColor notifyPaymentFill{0xFF, 0xF7, 0xE6};
  static inline const QColor notifyCreated{0x52, 0xC4, 0x1A};
  static inline const QColor notifyCreatedFill{0xF6, 0xFF, 0xED};
  static inline const QColor notifyProgress{0x18, 0x90, 0xFF};
  static inline const QColor notifyProgressFill{0xE6, 0xF7, 0xFF};
  static inline const QColor notifyConfirmed{0x13, 0xC2, 0xC2};
  static inline const QColor notifyConfirmedFill{0xE6, 0xFF, 0xFB};
  // End of the shared looks of catalogue, inventory, branch, accounts, members

  // Shared looks: order taking, checkout, printing, finance, reports, shell, kit
  static inline const QColor primaryHover{0x5F, 0x48, 0xBD};    // a primary button under the pointer
  static inline const QColor faintText{0xC0, 0xC2, 0xC7};       // days and entries that cannot be chosen
  static inline const QColor recoveryAction{0x1E, 0x4F, 0xD8};  // the way out of an error page
  static inline const QColor warningBorder{0xFF, 0xC8, 0x70};   // the outline of a notice on an amber fill

  // Colours: last pass
  static inline const QColor brand{0x4B, 0x1C, 0xA4};                // the splash and the landing page
  static inline const QColor partialText{0xE6, 0x8A, 0x00};          // a partly paid bill's state, as text
  static inline const QColor onWarningNotice{0x8A, 0x5A, 0x00};      // the text of a notice on the amber fill
  static inline const QColor usbAccent{0xEF, 0x6C, 0x00};            // a printer on USB (one on the network: success)
  static inline const QColor online{0x2E, 0xB8, 0x5C};               // the connected mark on the avatar
  static inline const QColor tableCardFill{0x28, 0x1E, 0x5A, 0x8C};  // a table's card on the order board
  static inline const QColor scrim{0x00, 0x00, 0x00, 0x8A};          // behind a dialog or a sheet: black at 54 %
  // A chart's series, in order (chartSeries()): the primary colour, then these.
  static inline const QColor chartOrange{0xF9, 0x73, 0x16};
  static inline const QColor chartGreen{0x10, 0xB9, 0x81};
  static inline const QColor chartViolet{0x8B, 0x5C, 0xF6};
  static inline const QColor chartPink{0xEC, 0x48, 0x99};
  static const QList<QColor>& chartSeries();
  // Black at `alpha` (0..255): a shadow under a card or a popup, the darkening of a pressed control.
  static QColor shadow(int alpha) { return QColor(0, 0, 0, alpha); }
  // White at `alpha` (0..255): a light wash over a coloured fill (a control on the primary bar).
  static QColor sheen(int alpha) { return QColor(255, 255, 255, alpha); }
  // End of the colours' last pass

  // Text fields: 1 px outlines with 10 px corners.
  static inline const QColor inputBorder{0xDA, 0xDC, 0xE0};
  static inline const QColor inputBorderFocused{0x9A, 0xA0, 0xA6};
  static constexpr int inputRadius = 10;
  static constexpr int inputBorderWidth = 1;

  // Shapes and sizes.
  static constexpr int buttonHeight = 48;
  static constexpr int buttonRadius = 10;
  static constexpr int dialogRadius = 20;
  static constexpr int sheetRadius = 20;
  static constexpr int bodyPixelSize = 14;

  // Font families: the Latin UI face and its Devanagari fallback, both bundled.
  static QString fontFamily();
  static QString devanagariFamily();

  // Font at a pixel size and weight, with the Devanagari fallback.
  static QFont font(int pixelSize = bodyPixelSize, QFont::Weight weight = QFont::Normal);
  // Material type scale (pixel sizes).
  static QFont titleLarge() { return font(22, QFont::Normal); }
  static QFont titleMedium() { return font(16, QFont::Medium); }
  static QFont bodyLarge() { return font(14); }
  static QFont bodyMedium() { return font(14); }
  static QFont bodySmall() { return font(12); }
  static QFont labelLarge() { return font(14); }
  static QFont labelSmall() { return font(11, QFont::Medium); }
  // `font` scaled by `factor` in its own unit: a pixel size stays a pixel size (rounded, at least 1),
  // a point size a point size. A font with neither is returned as it is.
  static QFont scaled(QFont font, qreal factor);

  // Registers the bundled fonts once; returns the families that were loaded.
  static QStringList loadFonts();
  static QPalette lightPalette();
  static QString styleSheet();
  // `sheet` with each `%role%` replaced by the named colour of the theme (`%primary%`,
  // `%focusRing%` …), so that a widget's own sheet names roles instead of colours.
  static QString themed(QString sheet);
  // Applies fonts, palette and style sheet to the application.
  static void apply(QApplication& app);
  // Gives `widget` (and its children) a text colour of its own. The application's style sheet sets
  // one text colour for every widget, which outranks palette colours; the widget's own sheet
  // outranks the application's.
  static void setTextColor(QWidget* widget, const QColor& color);
  // Sets `widget`'s "role" property (and, when given, its "state" property) and re-polishes it when
  // either changed, so that the application's sheet draws the new look at once.
  static void setRole(QWidget* widget, const QString& role, const QString& state = {});

  // `color` with its alpha replaced by `opacity` (0..1).
  static QColor withOpacity(QColor color, qreal opacity);
};

}  // namespace velto
