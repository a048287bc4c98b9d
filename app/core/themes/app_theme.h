#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

class QApplication;
class QWidget;

namespace velto {

// The application's one (light) theme: colours, type and shapes every screen and the shared widget
// kit draw with. Widgets that need other colours set their own.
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

  // Registers the bundled fonts once; returns the families that were loaded.
  static QStringList loadFonts();
  static QPalette lightPalette();
  static QString styleSheet();
  // Applies fonts, palette and style sheet to the application.
  static void apply(QApplication& app);
  // Gives `widget` (and its children) a text colour of its own. The application's style sheet sets
  // one text colour for every widget, which outranks palette colours; the widget's own sheet
  // outranks the application's.
  static void setTextColor(QWidget* widget, const QColor& color);

  // `color` with its alpha replaced by `opacity` (0..1).
  static QColor withOpacity(QColor color, qreal opacity);
};

}  // namespace velto
