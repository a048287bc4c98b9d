#pragma once

#include <QFont>

class QColor;
class QLabel;
class QString;
class QWidget;

// The kit's text labels: every screen makes its labels here, so that they take the
// theme's font and colour the same way and show outside text as plain text, never as markup.
namespace velto::kit {

// A plain-text label in the theme's font at `pixelSize` and `weight`, in `color`.
QLabel* text(const QString& value, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent);
// A plain-text label in `font` and `color`; `wrap` lets it break between words.
QLabel* text(const QString& value, const QFont& font, const QColor& color, QWidget* parent, bool wrap = false);

}  // namespace velto::kit
