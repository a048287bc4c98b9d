#include "widgets/kit_text.h"

#include "themes/app_theme.h"

#include <QLabel>

namespace velto::kit {

QLabel* text(const QString& value, const QFont& font, const QColor& color, QWidget* parent, bool wrap) {
  auto* label = new QLabel(value, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setWordWrap(wrap);
  AppTheme::setTextColor(label, color);
  return label;
}

QLabel* text(const QString& value, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
  return text(value, AppTheme::font(pixelSize, weight), color, parent);
}

}  // namespace velto::kit
