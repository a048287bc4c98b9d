/*
 * Builds plain-text labels and, from them, a centred notice. The overload taking a size and weight
 * makes a theme font and passes it to the other, so both set up a label the same way. The notice's
 * parts are children of its page, and the returned pointers let a caller change the title and text
 * later.
 */
#include "widgets/kit_text.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto::kit {

QLabel* text(const QString& value, const QFont& font, const QColor& color, QWidget* parent, bool wrap) {
  auto* label = new QLabel(value, parent);
  // QLabel's default format guesses at markup, so a value holding tags would be rendered as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setWordWrap(wrap);
  AppTheme::setTextColor(label, color);
  return label;
}

QLabel* text(const QString& value, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
  return text(value, AppTheme::font(pixelSize, weight), color, parent);
}

Notice notice(const QString& name, AppIcon icon, const QColor& colour, int diameter, const QString& title,
              const QString& body, QWidget* parent, QWidget* below) {
  Notice made{};
  made.page = new QWidget(parent);
  auto* column = new QVBoxLayout(made.page);
  column->setContentsMargins(40, 16, 40, 16);
  column->setSpacing(12);
  // This stretch and the equal one at the end share the spare height, which centres the parts
  // vertically.
  column->addStretch(1);
  auto* circle = new QLabel(made.page);
  circle->setFixedSize(diameter, diameter);
  circle->setAlignment(Qt::AlignCenter);
  QColor tint = colour;
  tint.setAlphaF(0.12);
  // HexArgb keeps the 12 % alpha, which a plain name() would drop. A diameter of 80 gives a radius
  // of 40, a full circle.
  circle->setStyleSheet(AppTheme::themed(QStringLiteral("background: %1; border-radius: %2px;"))
                            .arg(tint.name(QColor::HexArgb))
                            .arg(diameter / 2));
  circle->setPixmap(AppIcons::pixmap(icon, diameter / 2, colour));
  a11y::setPicture(circle);
  column->addWidget(circle, 0, Qt::AlignHCenter);
  made.title = kit::text(title, 18, QFont::Bold, AppTheme::onSurface, made.page);
  made.title->setObjectName(name + QStringLiteral("_title"));
  made.title->setAlignment(Qt::AlignCenter);
  column->addWidget(made.title, 0, Qt::AlignHCenter);
  made.text = kit::text(body, AppTheme::font(14), AppTheme::mutedText, made.page, true);
  made.text->setObjectName(name + QStringLiteral("_text"));
  made.text->setAlignment(Qt::AlignCenter);
  column->addWidget(made.text);  // the full width, so that a wrapped text gets the height it needs
  // The page takes over ownership of the given widget.
  if (below) {
    below->setParent(made.page);
    column->addWidget(below, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return made;
}

}  // namespace velto::kit
