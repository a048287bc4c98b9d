/*
 * Draws a white rounded card with a badge and two lines of text stacked in a column. The card
 * paints only its own background and border; the badge and the labels are child widgets that draw
 * themselves over it.
 */
#include "widgets/empty_items_placeholder.h"

#include "themes/app_theme.h"
#include "widgets/app_icons.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velto {

namespace {

class BasketBadge : public QWidget {
 public:
  // The fixed square makes the ellipse drawn over the whole rect a circle.
  explicit BasketBadge(QWidget* parent) : QWidget(parent) { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(AppTheme::primary, 0.08));
    painter.drawEllipse(rect());
    // The icon is centred: (72 - 36) / 2 = 18 on each side.
    AppIcons::paint(painter, AppIcon::ShoppingBasket, QRectF(18, 18, 36, 36), AppTheme::primary);
  }
};

}  // namespace

EmptyItemsPlaceholder::EmptyItemsPlaceholder(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("emptyItemsPlaceholder"));
  // Takes the full width on offer, while the height follows the content.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 32, 24, 32);
  layout->setSpacing(0);
  layout->addWidget(new BasketBadge(this), 0, Qt::AlignHCenter);
  layout->addSpacing(16);
  auto* title = new QLabel(QStringLiteral("No Items yet"), this);
  title->setObjectName(QStringLiteral("title"));
  title->setFont(AppTheme::font(16, QFont::Bold));
  title->setAlignment(Qt::AlignHCenter);
  layout->addWidget(title);
  layout->addSpacing(6);
  auto* subtitle = new QLabel(QStringLiteral("Add items to proceed"), this);
  subtitle->setObjectName(QStringLiteral("subtitle"));
  subtitle->setFont(AppTheme::font(14));
  subtitle->setAlignment(Qt::AlignHCenter);
  AppTheme::setTextColor(subtitle, AppTheme::mutedText);
  layout->addWidget(subtitle);
}

void EmptyItemsPlaceholder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(AppTheme::divider, 1));
  painter.setBrush(Qt::white);
  // The half-pixel inset centres the 1 px border on whole pixels, so it stays sharp and is not cut
  // off at the widget's edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace velto
