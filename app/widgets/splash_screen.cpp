#include "widgets/splash_screen.h"

#include "themes/app_theme.h"
#include "widgets/brand.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

QLabel* splashWhiteLabel(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(AppTheme::themed(QStringLiteral("color: %onPrimary%; background: transparent;")));
  return label;
}

}  // namespace

QWidget* buildBrandHeader(bool taglineVisible, QWidget* parent) {
  auto* header = new QWidget(parent);
  header->setObjectName(QStringLiteral("brand_header"));
  kit::paintBackground(header, Brand::kColor);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(20);
  column->addStretch(1);
  auto* logo = new BrandImage(Brand::kLogo, QSize(240, 200), header);
  logo->setObjectName(QStringLiteral("brand_logo"));
  logo->setAccessibleName(Brand::kName);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  // The tagline's line has one height with or without it, so that the logo stays where it is when
  // the start page follows the splash. Unseen, it is an empty place: no text is laid out for it.
  QWidget* line = nullptr;
  if (taglineVisible) {
    line = splashWhiteLabel(Brand::kTagline, AppTheme::font(18, QFont::Medium), header);
  } else {
    line = new QWidget(header);
  }
  line->setObjectName(QStringLiteral("brand_tagline"));
  line->setFixedHeight(kBrandTaglineHeight);
  column->addWidget(line);
  column->addStretch(1);
  return header;
}

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SplashScreen"));
  kit::paintBackground(this, Brand::kColor);
  auto* column = kit::flushColumn(this);
  column->addWidget(buildBrandHeader(false, this), 7);

  auto* lower = new QWidget(this);
  auto* lowerColumn = new QVBoxLayout(lower);
  lowerColumn->setContentsMargins(24, 0, 24, 32);
  lowerColumn->setSpacing(8);
  lowerColumn->addStretch(1);
  auto* maker = new BrandImage(Brand::kMakerLogo, QSize(40, 40), lower);
  maker->setObjectName(QStringLiteral("maker_logo"));
  maker->setAccessibleName(Brand::kMakerName);
  lowerColumn->addWidget(maker, 0, Qt::AlignHCenter);
  // The line's words come drawn in the picture (the regular face, 13 px): the first frame matches
  // no font.
  auto* line = new BrandImage(Brand::kMakerLinePicture, Brand::kMakerLineSize, lower);
  line->setObjectName(QStringLiteral("maker_line"));
  line->setAccessibleName(Brand::kMakerLine);
  lowerColumn->addWidget(line, 0, Qt::AlignHCenter);
  column->addWidget(lower, 3);
}

}  // namespace velto
