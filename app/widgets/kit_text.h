#pragma once

#include "widgets/app_icons.h"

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

// A centred notice where a page has nothing to show: `icon` in a circle `diameter` wide tinted with
// `colour`, a bold title ("<name>_title") and the wrapped muted `body` ("<name>_text"), then `below`
// (a button, say) when given.
struct Notice {
  QWidget* page;
  QLabel* title;
  QLabel* text;
};
Notice notice(const QString& name, AppIcon icon, const QColor& colour, int diameter, const QString& title,
              const QString& body, QWidget* parent, QWidget* below = nullptr);

}  // namespace velto::kit
